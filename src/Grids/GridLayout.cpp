#include "Grids/GridLayout.h"

#include "Grids/QorvanStringGrid.h"
#include "core/MultiLangString.h"
#include "core/QorvanApp.h"

#include <QScopedValueRollback>

namespace {

const QString StorageClass = "TQorvanStringGrid";

int Language()
{
    return AccApplication ? AccApplication->Lang_Id : 0;
}

TMultiLangString TitlesOf(const QJsonObject& entry)
{
    TMultiLangString titles;
    titles.SetAsJSONStr(QJsonDocument(entry["Titles"].toArray()).toJson());
    return titles;
}

qsizetype EntryOf(const QJsonArray& entries, const TQorvanGridCol& col)
{
    const auto isNamed = [&](const QJsonValue& entry) {
        return entry["Name"].toString().compare(col.Name(), Qt::CaseInsensitive) == 0;
    };
    return std::find_if(entries.begin(), entries.end(), isNamed) - entries.begin();
}

bool IsKept(const TQorvanGridCol& col)
{
    return col.IsDataCol() && !col.Name().isEmpty();
}

std::optional<StorageKey> KeyOf(const TQorvanStringGrid& grid, const TssClassSaveOptions& options)
{
    const TssSaveParameters& parameters = grid.SaveOptions.SaveParameters;
    if (grid.objectName().isEmpty() || !options.DBConnection ||
        (parameters.IncludeParameters & spUser && options.UserID == 0))
        return {};
    return StorageKey{grid.objectName(), grid.Layout().WindowName(), "Layout"};
}

}  // namespace

QString GridLayout::WindowName()
{
    if (const QString& given = FGrid.SaveOptions.SaveParameters.WindowName; !given.isEmpty())
        return given;
    const QWidget* window = FGrid.window();
    if (FWindowName.isEmpty())
        FWindowName = window->objectName().isEmpty() ? window->metaObject()->className() : window->objectName();
    return FWindowName;
}

QJsonObject GridLayout::AsJSON()
{
    for (auto* element : FGrid.findChildren<TQorvanGridSaveElement*>(Qt::FindDirectChildrenOnly))
        element->Save();
    Capture();
    GridHooks::Registry().SavingLayout.Fire(FGrid, FJson);
    return FJson;
}

void GridLayout::SetAsJSON(const QJsonObject& json)
{
    const QScopedValueRollback guard(FLoading, true);
    FJson = json;
    Apply();
    for (auto* element : FGrid.findChildren<TQorvanGridSaveElement*>(Qt::FindDirectChildrenOnly))
        element->Load();
}

// Only differences are kept, so that a default which the program changes later still reaches the user.
QJsonObject GridLayout::Captured(const TQorvanGridCol& col, QJsonObject entry)
{
    const auto keep = [&](const char* key, bool differs, const QJsonValue& value) {
        entry.insert(QLatin1String(key), differs ? value : QJsonValue(QJsonValue::Undefined));
    };
    TMultiLangString titles = TitlesOf(entry);
    titles.SetStr(Language(), col.Title() == col.OrginalTitle ? QString() : col.Title());
    entry["Name"] = col.Name();
    entry["Group"] = col.ColGroupTitle();
    entry["Sticky"] = col.StickyCol();
    entry["Skip"] = col.SkipCol;
    keep("Titles", !titles.ToJson().isEmpty(), titles.ToJson());
    keep("Width", col.FWidth != col.OrginalWidth, col.FWidth);
    keep("Visible", col.FVisible != col.OrginalVisible, col.FVisible);
    // A user column is made again when the layout loads, after the program's columns of that day, so its first place
    // says nothing: its place is always kept.
    keep("Index", col.ColIndex() != col.OrginalIndex || col.IsUserCol(), col.ColIndex());
    keep("Values", !col.FAdditional.isEmpty(), col.FAdditional);
    return entry;
}

void GridLayout::Capture()
{
    QJsonArray entries = FJson["Columns"].toArray();
    for (const TQorvanGridCol* col : FGrid.Cols()) {
        if (!IsKept(*col))
            continue;
        const qsizetype at = EntryOf(entries, *col);
        if (at == entries.size())
            entries.append(QJsonObject());
        if (col->IsDeleted())
            entries.removeAt(at);
        else
            entries[at] = Captured(*col, entries[at].toObject());
    }
    FJson["Columns"] = entries;
}

void GridLayout::ApplyTo(TQorvanGridCol& col, const QJsonObject& entry)
{
    if (const QString title = TitlesOf(entry).GetStr(Language()); !title.isEmpty())
        col.FTitle = title;
    if (const double width = entry["Width"].toDouble(); width > 0)
        col.FWidth = std::min(width, 20000.0);
    col.FVisible = entry["Visible"].toBool(col.FVisible);
    col.FGroupTitle = entry["Group"].toString(col.FGroupTitle);
    col.FSticky = entry["Sticky"].toBool(col.FSticky);
    col.SkipCol = entry["Skip"].toBool(col.SkipCol);
    col.FAdditional = entry["Values"].toObject(col.FAdditional);
}

void GridLayout::Apply()
{
    const QScopedValueRollback guard(FLoading, true);
    GridHooks::Registry().LoadingLayout.Fire(FGrid, FJson);
    const QJsonArray entries = FJson["Columns"].toArray();
    QHash<const TQorvanGridCol*, int> places;
    for (TQorvanGridCol* col : FGrid.Cols()) {
        const QJsonObject entry = IsKept(*col) ? entries.at(EntryOf(entries, *col)).toObject() : QJsonObject();
        ApplyTo(*col, entry);
        places[col] = entry["Index"].toInt(entry.isEmpty() ? col->ColIndex() : col->OrginalIndex);
    }
    FGrid.ArrangeCols([&](const TQorvanGridCol& col) { return places[&col]; });
    FGrid.FitColsToWidth();
    FGrid.Refresh();
}

QJsonObject GridLayout::Element(const QString& name) const
{
    return FJson["Elements"][name].toObject();
}

void GridLayout::SetElement(const QString& name, const QJsonObject& element)
{
    QJsonObject elements = FJson["Elements"].toObject();
    elements[name] = element;
    FJson["Elements"] = elements;
}

Tconnection* TQorvanStringGrid::GetMyConnection() const
{
    if (Connection)
        return Connection;
    if (Tconnection* shared = Defaults().ClassSaveOptions.DBConnection)
        return shared;
    return AccApplication ? AccApplication->Connection : nullptr;
}

TssClassSaveOptions TQorvanStringGrid::StorageOptions() const
{
    TssClassSaveOptions options = Defaults().ClassSaveOptions;
    options.DBConnection = GetMyConnection();
    if (options.UserID == 0 && AccApplication)
        options.UserID = AccApplication->User_Info.UserID;
    return options;
}

void TQorvanStringGrid::SaveGrid()
{
    const TssClassSaveOptions options = StorageOptions();
    const auto key = KeyOf(*this, options);
    if (!key)
        return;
    TQorvanClassStorage storage(StorageClass, options);
    storage.SetValue(SaveOptions.SaveParameters, *key, QJsonDocument(FLayout->AsJSON()).toJson(QJsonDocument::Compact));
    storage.Commit();
}

void TQorvanStringGrid::LoadGrid()
{
    const TssClassSaveOptions options = StorageOptions();
    const auto key = KeyOf(*this, options);
    if (!key)
        return;
    const QString stored = TQorvanClassStorage(StorageClass, options).GetValue(SaveOptions.SaveParameters, *key);
    if (const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8()); document.isObject())
        FLayout->SetAsJSON(document.object());
}

bool TQorvanStringGrid::IsLoading() const
{
    return FLayout->IsLoading();
}
