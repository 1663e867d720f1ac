#include "Grids/extensions/ExpressionCols.h"

#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/GridExpression.h"
#include "Grids/table/GridValues.h"
#include "core/ui/QorvanFrame.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QUuid>

namespace {

const QStringList Prefixes{"_PRE_", "_MIN_", "_MAX_", "_SUM_", "_AVG_", "_BOX_"};
const QStringList DateParts{"DAY", "MONTH", "YEAR", "COUNT"};

// A quoted reference taken apart: "_SUM_day#YEAR" is the prefix "_SUM_", the column "day" and the part "YEAR".
struct Reference
{
    QString Prefix;
    QString ColName;
    QString Part;
};

std::optional<Reference> ReferenceOf(const QString& token)
{
    if (token.size() < 3 || !token.startsWith(u'"') || !token.endsWith(u'"'))
        return {};
    Reference ref;
    QString inner = token.mid(1, token.size() - 2);
    for (const QString& prefix : Prefixes)
        if (inner.startsWith(prefix)) {
            ref.Prefix = prefix;
            inner.remove(0, prefix.size());
            break;
        }
    if (const qsizetype hash = inner.lastIndexOf(u'#'); hash > 0 && DateParts.contains(inner.mid(hash + 1))) {
        ref.Part = inner.mid(hash + 1);
        inner.truncate(hash);
    }
    ref.ColName = inner;
    return ref;
}

// The grid's listener: a changed cell works out again the expression columns that read its column.
struct ExpressionWatch : TQorvanGridObject
{
    explicit ExpressionWatch(TQorvanStringGrid& grid) : TQorvanGridObject(grid)
    {
        grid.OnCellChanged.Add([this](const GridCellChange& change) { Changed(change); }, this);
        grid.OnAfterDeleteRow.Add([this](int) { RowsChanged(); }, this);
        grid.OnAfterInsertRow.Add([this](int) { RowsChanged(); }, this);
    }

    void Changed(const GridCellChange& change);
    void RowsChanged()
    {
        if (!Quiet)
            ExpressionCols::RefreshAll(Grid);
    }

    bool Quiet = false;
};

std::vector<TQorvanGridExpressionCol*> ExpressionColsOf(const TQorvanStringGrid& grid)
{
    std::vector<TQorvanGridExpressionCol*> cols;
    for (TQorvanGridCol* col : grid.Cols())
        if (auto* expression = dynamic_cast<TQorvanGridExpressionCol*>(col); expression && !expression->IsDeleted())
            cols.push_back(expression);
    return cols;
}

// Those that other expression columns read come first; a circle is broken where it closes.
std::vector<TQorvanGridExpressionCol*> InOrder(std::vector<TQorvanGridExpressionCol*> cols)
{
    std::vector<TQorvanGridExpressionCol*> ordered;
    std::set<TQorvanGridExpressionCol*> placed, visiting;
    const std::function<void(TQorvanGridExpressionCol*)> place = [&](TQorvanGridExpressionCol* col) {
        if (placed.contains(col) || visiting.contains(col))
            return;
        visiting.insert(col);
        for (TQorvanGridCol* read : col->ReferencedCols())
            if (auto* expression = dynamic_cast<TQorvanGridExpressionCol*>(read);
                expression && std::ranges::find(cols, expression) != cols.end())
                place(expression);
        visiting.erase(col);
        placed.insert(col);
        ordered.push_back(col);
    };
    for (TQorvanGridExpressionCol* col : cols)
        place(col);
    return ordered;
}

void ExpressionWatch::Changed(const GridCellChange& change)
{
    if (Quiet || Grid.IsLoading())
        return;
    std::vector<TQorvanGridExpressionCol*> readers;
    for (TQorvanGridExpressionCol* col : ExpressionColsOf(Grid))
        if (col != &change.Col && col->RefersTo(change.Col))
            readers.push_back(col);
    if (readers.empty())
        return;
    const QScopedValueRollback quiet(Quiet, true);
    GridUpdate update(Grid);
    for (TQorvanGridExpressionCol* col : InOrder(readers)) {
        bool wholeColumn = col->ReadsOtherRows();
        for (const TQorvanGridCol* read : col->ReferencedCols())
            if (const auto* expression = dynamic_cast<const TQorvanGridExpressionCol*>(read))
                wholeColumn = wholeColumn || expression->ReadsOtherRows();
        if (wholeColumn)
            col->RefreshAllValues();
        else
            col->RefreshRowValue(change.Row.Row());
    }
}

template <typename Col>
Col* AddOfClass(TQorvanStringGrid& grid, const QString& name, const QString& title, TColDataType type)
{
    const TQorvanStringGrid::ColClass before =
        std::exchange(grid.DefualtColClass, [] { return std::unique_ptr<TQorvanGridCol>(new Col); });
    const auto restore = qScopeGuard([&] { grid.DefualtColClass = before; });
    auto* col = static_cast<Col*>(grid.AddCol({.Name = name, .Title = title, .DataType = type, .ReadOnly = true}));
    col->OrginalTitle = title;
    col->CreatedBy = TQorvanGridCol::cbPrivateUser;
    grid.Attached<ExpressionWatch>();
    return col;
}

}  // namespace

// What one pass over the rows shares: the figures of the columns and the rows' places among the visible ones.
struct TQorvanGridExpressionCol::Context
{
    explicit Context(TQorvanStringGrid& grid) : Grid(grid)
    {
        const TQorvanGridRowList& visible = grid.VisibleRows();
        for (size_t at = 0; at < visible.size(); ++at)
            Previous[visible[at]] = at ? visible[at - 1] : nullptr;
    }

    const GridFigures& Figures(const TQorvanGridCol& col)
    {
        auto found = FiguresOf.find(&col);
        if (found == FiguresOf.end())
            found = FiguresOf.emplace(&col, col.GetStatistics().All).first;
        return found->second;
    }

    std::optional<double> Resolve(const QString& token, const TQorvanGridRow& row)
    {
        const auto ref = ReferenceOf(token);
        if (!ref)
            return {};
        if (ref->Prefix == "_BOX_") {
            for (TQorvanFrame* frame : Grid.window()->findChildren<TQorvanFrame*>())
                if (frame->objectName() == ref->ColName)
                    return GridValues::ParseNumber(frame->TXTValue()).value_or(0);
            return {};
        }
        TQorvanGridCol* col = Grid.ColByName(ref->ColName);
        if (!col || col->IsDeleted())
            return {};
        const auto valueIn = [&](const TQorvanGridRow* of) -> double {
            return of ? col->Value(of->Text(*col)).value_or(0) : 0;
        };
        double value = 0;
        const auto previous = Previous.find(&row);
        if (ref->Prefix.isEmpty())
            value = valueIn(&row);
        else if (ref->Prefix == "_PRE_")
            value = valueIn(previous == Previous.end() ? nullptr : previous->second);
        else if (ref->Prefix == "_MIN_")
            value = Figures(*col).Min;
        else if (ref->Prefix == "_MAX_")
            value = Figures(*col).Max;
        else if (ref->Prefix == "_SUM_")
            value = Figures(*col).Total;
        else
            value = Figures(*col).Avg();
        if (ref->Part.isEmpty())
            return value;
        // A date up to 100 days after the start of the calendar is no date: parts of it are 0, and it counts as today.
        const DateTime today = Today();
        const bool empty = value <= 100;
        if (ref->Part == "COUNT")
            return empty ? 0 : DateTime::FromDays(value).DaysTo(today);
        if (empty)
            return 0;
        const DateTime moment = DateTime::FromDays(value);
        return ref->Part == "DAY" ? moment.Day() : ref->Part == "MONTH" ? moment.Month() : moment.Year();
    }

    TQorvanStringGrid& Grid;
    std::map<const TQorvanGridRow*, const TQorvanGridRow*> Previous;
    std::map<const TQorvanGridCol*, GridFigures> FiguresOf;
    std::map<QString, std::shared_ptr<GridExpression>> Compiled;  // nothing for a text that is no expression

    std::shared_ptr<GridExpression> Compile(const QString& text)
    {
        auto found = Compiled.find(text);
        if (found == Compiled.end()) {
            std::shared_ptr<GridExpression> expression;
            try {
                expression = std::make_shared<GridExpression>(text);
            } catch (const GridExpressionError&) {
            }
            found = Compiled.emplace(text, expression).first;
        }
        return found->second;
    }

    std::optional<double> Evaluate(const QString& text, const TQorvanGridRow& row,
                                   const GridExpression::Resolver& extra = {})
    {
        const auto expression = Compile(text);
        if (!expression)
            return {};
        try {
            return expression->Evaluate([&](const QString& name) {
                const auto value = Resolve(name, row);
                return value || !extra ? value : extra(name);
            });
        } catch (const GridExpressionError&) {
            return {};
        }
    }
};

// The expression column

void TQorvanGridExpressionCol::SetExper(const QString& exper)
{
    TakeExper(exper);
    RefreshAllValues();
}

void TQorvanGridExpressionCol::TakeExper(const QString& exper)
{
    FExper = exper.trimmed();
    FNames.clear();
    try {
        FNames = GridExpression(FExper).Names();
    } catch (const GridExpressionError&) {
    }
}

std::optional<QString> TQorvanGridExpressionCol::Calculate(TQorvanGridRow& row, Context& context)
{
    const auto value = context.Evaluate(FExper, row);
    return value ? std::optional(TextOf(*value)) : std::nullopt;
}

// A row that holds nothing but worked-out values stays empty, so that it still counts as free.
QString TQorvanGridExpressionCol::ValueFor(TQorvanGridRow& row, Context& context)
{
    const bool blank = std::ranges::all_of(Grid().Cols(), [&](const TQorvanGridCol* col) {
        return !col->IsDataCol() || dynamic_cast<const TQorvanGridExpressionCol*>(col) || row.Text(*col).isEmpty();
    });
    return blank ? QString() : Calculate(row, context).value_or(QString());
}

void TQorvanGridExpressionCol::RefreshRowValue(int row)
{
    TQorvanGridRow* rowObj = Grid().GetRowObject(row);
    if (!rowObj || row < Grid().FirstDataRow() || IsDeleted())
        return;
    Context context(Grid());
    Grid().WriteCellValue(ColIndex(), row, false, ValueFor(*rowObj, context));
}

void TQorvanGridExpressionCol::RefreshAllValues()
{
    TQorvanStringGrid& grid = Grid();
    if (IsDeleted() || ColIndex() < 0)
        return;
    auto& watch = grid.Attached<ExpressionWatch>();
    GridUpdate update(grid);
    std::vector<TQorvanGridExpressionCol*> readers;
    if (!watch.Quiet)
        for (TQorvanGridExpressionCol* col : ExpressionColsOf(grid))
            if (col != this && col->RefersTo(*this))
                readers.push_back(col);
    const QScopedValueRollback quiet(watch.Quiet, true);
    Context context(grid);
    for (int row = grid.FirstDataRow(); row <= grid.LastDataRow(); ++row)
        grid.WriteCellValue(ColIndex(), row, false, ValueFor(*grid.GetRowObject(row), context));
    for (TQorvanGridExpressionCol* col : InOrder(readers))
        col->RefreshAllValues();
}

TQorvanGridColList TQorvanGridExpressionCol::ReferencedCols() const
{
    TQorvanGridColList cols;
    for (const QString& name : FNames)
        if (const auto ref = ReferenceOf(name); ref && ref->Prefix != "_BOX_")
            if (TQorvanGridCol* col = Grid().ColByName(ref->ColName); col && !std::ranges::count(cols, col))
                cols.push_back(col);
    return cols;
}

bool TQorvanGridExpressionCol::RefersTo(const TQorvanGridCol& target) const
{
    std::set<const TQorvanGridCol*> seen{this};
    std::vector<const TQorvanGridExpressionCol*> pending{this};
    while (!pending.empty()) {
        const TQorvanGridExpressionCol* col = pending.back();
        pending.pop_back();
        for (const TQorvanGridCol* read : col->ReferencedCols()) {
            if (read == &target)
                return true;
            if (const auto* expression = dynamic_cast<const TQorvanGridExpressionCol*>(read);
                expression && seen.insert(expression).second)
                pending.push_back(expression);
        }
    }
    return false;
}

bool TQorvanGridExpressionCol::ReadsOtherRows() const
{
    return std::ranges::any_of(FNames, [](const QString& name) {
        const auto ref = ReferenceOf(name);
        return ref && !ref->Prefix.isEmpty() && ref->Prefix != "_BOX_";
    });
}

QJsonObject TQorvanGridExpressionCol::AsJSON() const
{
    return {{"Exper", FExper}};
}

void TQorvanGridExpressionCol::SetAsJSON(const QJsonObject& json)
{
    TakeExper(json["Exper"].toString());
}

// Yes or no

std::optional<QString> TQorvanGridBooleanExperCol::Calculate(TQorvanGridRow& row, Context& context)
{
    const auto value = context.Evaluate(FExper, row);
    return value ? std::optional(QString(*value != 0 ? "1" : "0")) : std::nullopt;
}

QJsonObject TQorvanGridBooleanExperCol::AsJSON() const
{
    QJsonObject json = TQorvanGridExpressionCol::AsJSON();
    json["TrueIcon"] = int(TrueIcon);
    json["FalseIcon"] = int(FalseIcon);
    json["DrawFalseIcon"] = DrawFalseIcon;
    return json;
}

void TQorvanGridBooleanExperCol::SetAsJSON(const QJsonObject& json)
{
    TQorvanGridExpressionCol::SetAsJSON(json);
    TrueIcon = TQorvanPNGIcon(json["TrueIcon"].toInt(pngCheckedCheckbox));
    FalseIcon = TQorvanPNGIcon(json["FalseIcon"].toInt(pngUncheckedCheckbox));
    DrawFalseIcon = json["DrawFalseIcon"].toBool();
}

// Cases

namespace {

// Column names in braces, as the cases keep them.
QStringList BracedNames(const QString& text)
{
    QStringList names;
    for (qsizetype at = text.indexOf(u'{'); at >= 0; at = text.indexOf(u'{', at + 1))
        if (const qsizetype end = text.indexOf(u'}', at); end > at)
            names << text.mid(at + 1, end - at - 1);
    return names;
}

QString ComposeText(const QString& text, const TQorvanStringGrid& grid, const TQorvanGridRow& row)
{
    QString composed = text;
    for (const QString& name : BracedNames(text))
        if (const TQorvanGridCol* col = grid.ColByName(name))
            composed.replace(u'{' + name + u'}', col->DisplayText(row));
    return composed;
}

}  // namespace

TQorvanGridCol* TQorvanGridMultiCaseCol::LookupCol() const
{
    TQorvanGridCol* col = FLookupCol.isEmpty() ? nullptr : Grid().ColByName(FLookupCol);
    return col && !col->IsDeleted() ? col : nullptr;
}

void TQorvanGridMultiCaseCol::SetLookupCol(TQorvanGridCol* col)
{
    FLookupCol = col ? col->Name() : QString();
}

void TQorvanGridMultiCaseCol::SetResultType(TColDataType type)
{
    FResultType = type == dtFloat ? dtFloat : dtString;
    SetDataType(FResultType);
}

TQorvanGridMultiCaseCol::TColCase& TQorvanGridMultiCaseCol::AddCase(TColCase::TCompareType compareType,
                                                                    const QString& experStr,
                                                                    const QString& valueExperStr,
                                                                    const QColor& backColor, TGridIconStatus iconStatus,
                                                                    TQorvanPNGIcon iconType)
{
    TColCase added;
    added.CompareType = compareType;
    added.ExperStr = experStr;
    added.ResultExperStr = valueExperStr;
    added.BackColor = backColor;
    added.IconStatus = iconStatus;
    added.IconType = iconType;
    return ColCases.emplace_back(added);
}

TQorvanGridColList TQorvanGridMultiCaseCol::ReferencedCols() const
{
    TQorvanGridColList cols;
    const auto add = [&](TQorvanGridCol* col) {
        if (col && col != this && !std::ranges::count(cols, col))
            cols.push_back(col);
    };
    add(LookupCol());
    for (const TColCase& colCase : ColCases)
        for (const QString& name : BracedNames(colCase.ExperStr + colCase.ResultExperStr))
            add(Grid().ColByName(name));
    return cols;
}

std::optional<QString> TQorvanGridMultiCaseCol::Calculate(TQorvanGridRow& row, Context& context)
{
    TQorvanStringGrid& grid = Grid();
    TQorvanGridCell& cell = row.Cell(*this);
    cell.SetColor({});
    cell.SetFontColor({});
    cell.SetFontSize(fsNormal);
    cell.SetIcon({}, isNone);
    const TQorvanGridCol* lookup = LookupCol();
    if (!lookup)
        return {};
    const auto braced = [&](const QString& name) -> std::optional<double> {
        if (name.size() < 3 || !name.startsWith(u'{'))
            return {};
        const TQorvanGridCol* col = grid.ColByName(name.mid(1, name.size() - 2));
        return col ? std::optional(col->Value(row.Text(*col)).value_or(0)) : std::nullopt;
    };
    const QString lookupText = lookup->DisplayText(row);
    const double lookupValue = lookup->Value(row.Text(*lookup)).value_or(0);
    for (const TColCase& colCase : ColCases) {
        bool meets = false;
        using enum TColCase::TCompareType;
        if (colCase.CompareType >= ctContain) {
            const QString wanted = ComposeText(colCase.ExperStr, grid, row);
            meets = colCase.CompareType == ctStrEqual
                        ? lookupText.compare(wanted, Qt::CaseInsensitive) == 0
                        : lookupText.contains(wanted, Qt::CaseInsensitive) == (colCase.CompareType == ctContain);
        } else {
            const auto bound = context.Evaluate(colCase.ExperStr, row, braced);
            if (!bound)
                continue;
            switch (colCase.CompareType) {
            case ctEqual:
                meets = lookupValue == *bound;
                break;
            case ctNotEqual:
                meets = lookupValue != *bound;
                break;
            case ctLargerEqual:
                meets = lookupValue >= *bound;
                break;
            case ctLarger:
                meets = lookupValue > *bound;
                break;
            case ctSmallerEqual:
                meets = lookupValue <= *bound;
                break;
            default:
                meets = lookupValue < *bound;
            }
        }
        if (!meets)
            continue;
        cell.SetColor(colCase.BackColor);
        cell.SetFontColor(colCase.FontColor);
        cell.SetFontSize(colCase.FontSize);
        if (colCase.IconStatus != isNone)
            cell.SetIcon(colCase.IconType, colCase.IconStatus, colCase.IconSize);
        if (FResultType == dtString)
            return ComposeText(colCase.ResultExperStr, grid, row);
        const auto value = context.Evaluate(colCase.ResultExperStr, row, braced);
        return value ? std::optional(TextOf(*value)) : std::nullopt;
    }
    return {};
}

QJsonObject TQorvanGridMultiCaseCol::AsJSON() const
{
    QJsonArray cases;
    for (const TColCase& colCase : ColCases)
        cases << QJsonObject{{"CompareType", int(colCase.CompareType)},
                             {"ExperStr", colCase.ExperStr},
                             {"ResultExperStr", colCase.ResultExperStr},
                             {"BackColor", colCase.BackColor.isValid() ? colCase.BackColor.name() : QString()},
                             {"FontColor", colCase.FontColor.isValid() ? colCase.FontColor.name() : QString()},
                             {"FontSize", int(colCase.FontSize)},
                             {"IconStatus", int(colCase.IconStatus)},
                             {"IconType", int(colCase.IconType)},
                             {"IconSize", int(colCase.IconSize)}};
    return {{"LookupCol", FLookupCol}, {"ResultType", int(FResultType)}, {"Cases", cases}};
}

void TQorvanGridMultiCaseCol::SetAsJSON(const QJsonObject& json)
{
    FLookupCol = json["LookupCol"].toString();
    SetResultType(TColDataType(json["ResultType"].toInt(dtString)));
    ColCases.clear();
    const auto colour = [](const QJsonValue& value) {
        const QString name = value.toString();
        return name.isEmpty() ? QColor() : QColor(name);
    };
    for (const QJsonValue value : json["Cases"].toArray()) {
        const QJsonObject entry = value.toObject();
        TColCase colCase;
        colCase.CompareType = TColCase::TCompareType(std::clamp(entry["CompareType"].toInt(), 0, 8));
        colCase.ExperStr = entry["ExperStr"].toString();
        colCase.ResultExperStr = entry["ResultExperStr"].toString();
        colCase.BackColor = colour(entry["BackColor"]);
        colCase.FontColor = colour(entry["FontColor"]);
        colCase.FontSize = TGridFontSize(std::clamp(entry["FontSize"].toInt(fsNormal), 0, 3));
        colCase.IconStatus = TGridIconStatus(std::clamp(entry["IconStatus"].toInt(isNone), 0, 3));
        colCase.IconType = TQorvanPNGIcon(entry["IconType"].toInt());
        colCase.IconSize = TQorvanPNGSize(std::clamp(entry["IconSize"].toInt(size24), 0, 3));
        ColCases.push_back(colCase);
    }
}

// Making, refreshing and keeping them

TQorvanGridExpressionCol* ExpressionCols::AddExperCol(TQorvanStringGrid& grid, const QString& name,
                                                      const QString& title, const QString& exper)
{
    auto* col = AddOfClass<TQorvanGridExpressionCol>(grid, name, title, dtFloat);
    col->SetExper(exper);
    return col;
}

TQorvanGridBooleanExperCol* ExpressionCols::AddBoolExperCol(TQorvanStringGrid& grid, const QString& name,
                                                            const QString& title, const QString& exper,
                                                            TQorvanPNGIcon trueIcon, TQorvanPNGIcon falseIcon,
                                                            bool drawFalseIcon)
{
    auto* col = AddOfClass<TQorvanGridBooleanExperCol>(grid, name, title, dtBoolean);
    col->TrueIcon = trueIcon;
    col->FalseIcon = falseIcon;
    col->DrawFalseIcon = drawFalseIcon;
    col->SetExper(exper);
    return col;
}

TQorvanGridMultiCaseCol* ExpressionCols::AddMultiCaseCol(TQorvanStringGrid& grid, const QString& name,
                                                         const QString& title, const QJsonObject& json)
{
    auto* col = AddOfClass<TQorvanGridMultiCaseCol>(grid, name, title, dtString);
    col->SetAsJSON(json);
    col->RefreshAllValues();
    return col;
}

QString ExpressionCols::QuotedReference(const QString& prefix, const QString& refName)
{
    return u'"' + prefix + refName + u'"';
}

std::vector<std::optional<double>>
ExpressionCols::ReferenceValues(TQorvanStringGrid& grid, const QStringList& references, const TQorvanGridRow& row)
{
    TQorvanGridExpressionCol::Context context(grid);
    std::vector<std::optional<double>> values;
    for (const QString& reference : references)
        values.push_back(context.Resolve(reference, row));
    return values;
}

void ExpressionCols::RefreshAll(TQorvanStringGrid& grid)
{
    const std::vector<TQorvanGridExpressionCol*> cols = ExpressionColsOf(grid);
    if (cols.empty())
        return;
    auto& watch = grid.Attached<ExpressionWatch>();
    const QScopedValueRollback quiet(watch.Quiet, true);
    GridUpdate update(grid);
    for (TQorvanGridExpressionCol* col : InOrder(cols))
        col->RefreshAllValues();
}

QString ExpressionCols::NewColName()
{
    return "ExperCol_" + QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
}

QJsonObject ExpressionCols::LayoutEntry(const TQorvanGridCol& col, const QString& className, const QJsonValue& colJson)
{
    return {{"Name", col.Name()},
            {"Title", col.OrginalTitle},
            {"Class", className},
            {"CreatedUser", col.CreatedUser},
            {"CreatedBy", int(col.CreatedBy)},
            {"ColJSON", colJson}};
}

void ExpressionCols::TakeCreator(TQorvanGridCol& col, const QJsonObject& entry)
{
    col.CreatedUser = entry["CreatedUser"].toInt();
    col.CreatedBy =
        TQorvanGridCol::TCreatedBy(std::clamp(entry["CreatedBy"].toInt(TQorvanGridCol::cbPrivateUser), 1, 2));
}

void ExpressionCols::SaveLayout(TQorvanStringGrid& grid, QJsonObject& layout)
{
    QJsonArray cols;
    for (const TQorvanGridExpressionCol* col : ExpressionColsOf(grid))
        cols << LayoutEntry(*col, col->ClassName(), col->AsJSON());
    if (cols.isEmpty())
        layout.remove("ExperCols");
    else
        layout["ExperCols"] = cols;
}

void ExpressionCols::LoadLayout(TQorvanStringGrid& grid, const QJsonObject& layout)
{
    std::vector<TQorvanGridExpressionCol*> made;
    for (const QJsonValue value : layout["ExperCols"].toArray()) {
        const QJsonObject entry = value.toObject();
        const QString name = entry["Name"].toString();
        const QString kind = entry["Class"].toString();
        if (name.isEmpty() || grid.ColByName(name))
            continue;
        TQorvanGridExpressionCol* col = nullptr;
        const QString title = entry["Title"].toString();
        if (kind == "TQorvanGridExpressionCol")
            col = AddOfClass<TQorvanGridExpressionCol>(grid, name, title, dtFloat);
        else if (kind == "TQorvanGridBooleanExperCol")
            col = AddOfClass<TQorvanGridBooleanExperCol>(grid, name, title, dtBoolean);
        else if (kind == "TQorvanGridMultiCaseCol")
            col = AddOfClass<TQorvanGridMultiCaseCol>(grid, name, title, dtString);
        else
            continue;
        col->SetAsJSON(entry["ColJSON"].toObject());
        TakeCreator(*col, entry);
        made.push_back(col);
    }
    if (!made.empty())
        RefreshAll(grid);
}
