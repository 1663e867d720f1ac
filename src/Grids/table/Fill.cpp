// Filling a grid from a dataset or from a report's JSON result.
#include "Grids/GridLayout.h"
#include "Grids/QorvanStringGrid.h"
#include "Grids/table/GridValues.h"
#include "core/sql/DataSet.h"

#include <QThread>

#include <unordered_map>

namespace {

// Stores what the server sent as it is wherever that is the column's own form already, which is nearly always.
QString StoredText(const TQorvanGridCol& col, const DbValue& value)
{
    if (value.IsNull())
        return {};
    const FieldKind kind = value.Kind();
    const TColDataType type = col.DataType();
    if (kind == FieldKind::Date || kind == FieldKind::DateTime || kind == FieldKind::Time) {
        const std::string_view raw = value.Raw();
        const TColDataType sent = kind == FieldKind::Date ? dtDate : kind == FieldKind::Time ? dtTime : dtDatetime;
        if (sent == type && !raw.starts_with("1899") && !raw.starts_with("0000"))
            return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
        const QString stored = GridValues::StoredMoment(value.AsDateTime(), col.IsTemporal() ? type : sent);
        return col.IsTemporal() ? stored : value.AsString();
    }
    const bool normal = kind == FieldKind::Integer ? col.IsNumeric() : kind == FieldKind::Float && type == dtFloat;
    QString text = value.AsString();
    return normal || type == dtString ? text : col.Normalize(text).value_or(text);
}

// Most columns of a list repeat a few values (classes, stores, days, flags); their rows share one text, which saves an
// allocation per cell and the memory of it. A column whose values seldom repeat soon stops looking.
class SharedTexts
{
public:
    template <typename Make>
    QString Get(std::string_view raw, Make make)
    {
        constexpr std::size_t Longest = 40;
        constexpr int Trial = 2048;
        constexpr std::size_t Most = 8192;
        if (!FOn || raw.size() > Longest)
            return make();
        const auto [text, added] = FTexts.try_emplace(raw);
        if (added)
            text->second = make();
        else
            ++FHits;
        if ((++FLookups == Trial && FHits < Trial / 4) || FTexts.size() > Most) {
            FOn = false;
            return std::exchange(FTexts, {}).at(raw);
        }
        return text->second;
    }

private:
    // The keys point into the dataset, which outlives the fill.
    std::unordered_map<std::string_view, QString> FTexts;
    int FLookups = 0;
    int FHits = 0;
    bool FOn = true;
};

QString StoredText(const TQorvanGridCol& col, const QJsonValue& value)
{
    if (value.isBool())
        return QString::number(value.toBool());
    if (value.isDouble())
        return col.TextOf(value.toInteger() != 0 ? Extended(value.toInteger()) : FromDouble(value.toDouble()));
    // Dates arrive written in the company's calendar, and stay as they are.
    const QString text = value.toString();
    return col.IsTemporal() && !GridValues::ParseStoredMoment(text) ? text : col.Normalize(text).value_or(text);
}

// A row's "rowstyle" is a piece of a style sheet, such as "color:red;font-style:bold".
TQorvanGridLegend LegendOfStyle(const QString& style)
{
    TQorvanGridLegend legend{.Name = style};
    for (const QString& declaration : style.split(u';')) {
        const QString property = declaration.section(u':', 0, 0).trimmed();
        const QString value = declaration.section(u':', 1).trimmed();
        if (property == "color")
            legend.FontColor = QColor::fromString(value);
        else if (property.startsWith("background"))
            legend.BackColor = QColor::fromString(value);
        else if (value == "bold")
            legend.IsBold = true;
    }
    return legend;
}

enum ReportFieldType
{
    ReportText = 1,
    ReportInteger,
    ReportAmount,
    ReportDate,
    ReportBoolean,
    ReportRate
};

TColDataType DataTypeOf(int fieldType)
{
    switch (fieldType) {
    case ReportInteger:
        return dtInteger;
    case ReportAmount:
    case ReportRate:
        return dtFloat;
    case ReportDate:
        return dtDate;
    case ReportBoolean:
        return dtBoolean;
    default:
        return dtString;
    }
}

QString DisplayFormatOf(const QJsonObject& field, const TQorvanGridCol& col, const QString& amounts)
{
    const QString format = field["format"].toString();
    if (col.IsTemporal() || format.contains(u'0') || format.contains(u'#'))
        return format;
    // A rate has more decimals than the amounts to which the host rounds.
    if (field["itype"].toInt() == ReportRate)
        return "#,##0.##########";
    return field["itype"].toInt() == ReportAmount && col.DisplayFormat.isEmpty() ? amounts : col.DisplayFormat;
}

// True when the caller is a worker, whose job now waits for the main thread.
template <typename Job>
bool HandedToMainThread(TQorvanStringGrid& grid, Job job)
{
    return QThread::currentThread() != grid.thread() && QMetaObject::invokeMethod(&grid, job, Qt::QueuedConnection);
}

}  // namespace

void TQorvanStringGrid::Fill(GridFillSource source, int count, const std::function<void(TQorvanGridRow&, int)>& fillRow)
{
    constexpr int ProgressStep = 256;
    const GridHooks& hooks = GridHooks::Registry();
    const GridUpdate update(*this);
    RemoveAllRows();
    hooks.BeforeFill.Fire(*this, source);

    FRows.reserve(FFixedRows + count);
    int done = 0;
    for (; done < count; ++done) {
        if (done % ProgressStep == 0 && !OnFillProgress.Fire(count, done))
            break;
        if (done > 0) {
            FRows.push_back(MakeRow(RowCount()));
            FVisibleRows.reset();
        }
        fillRow(*FRows.back(), done);
    }
    if (done == count)
        hooks.AfterFill.Fire(*this, source);

    DoSort();
    if (IsFilterd())
        RefreshFilter();
}

void TQorvanStringGrid::FillFromDataTable(const DataSet& dataSet)
{
    if (!dataSet.Active())
        EStringGrid::RaiseExp("Can not fill grid from closed dataset");
    if (HandedToMainThread(*this, [this, dataSet] { FillFromDataTable(dataSet); }))
        return;

    struct Field
    {
        const TQorvanGridCol* Col;
        int Index;
        SharedTexts Texts;
    };
    std::vector<Field> fields;
    for (const auto& col : FCols)
        if (const int field = dataSet.FieldIndex(col->Name()); field >= 0)
            fields.push_back({col.get(), field, {}});

    DataSet cursor = dataSet;
    Fill({.Rows = &cursor}, cursor.RecordCount(), [&](TQorvanGridRow& row, int position) {
        cursor.SetPosition(position);
        const ::Row record = cursor.Current();
        for (Field& field : fields) {
            const DbValue value = record[field.Index];
            if (!value.IsNull())
                row.Store(*field.Col, field.Texts.Get(value.Raw(), [&] { return StoredText(*field.Col, value); }));
        }
        GridHooks::Registry().RowFilled.Fire(row, {.Rows = &cursor});
    });
}

void TQorvanStringGrid::FillFromSuperO(const QJsonObject& result)
{
    if (HandedToMainThread(*this, [this, result] { FillFromSuperO(result); }))
        return;
    const QJsonArray data = result["DATA"].toArray();
    QHash<QString, const TQorvanGridCol*> colOfKey;
    Fill({.Json = &result}, int(data.size()), [&](TQorvanGridRow& row, int position) {
        const QJsonObject record = data[position].toObject();
        for (auto member = record.begin(); member != record.end(); ++member) {
            auto col = colOfKey.find(member.key());
            if (col == colOfKey.end())
                col = colOfKey.insert(member.key(), ColByName(member.key()));
            if (*col)
                row.Store(**col, StoredText(**col, QJsonValue(member.value())));
        }
        if (const QString style = record["rowstyle"].toString(); !style.isEmpty())
            row.SetLegend(LegendByName(style) ? LegendByName(style) : AddLegend(LegendOfStyle(style)));
        GridHooks::Registry().RowFilled.Fire(row, {.Json = &record});
    });
}

void TQorvanStringGrid::InitAndFillSuperO(const QJsonObject& result)
{
    if (HandedToMainThread(*this, [this, result] { InitAndFillSuperO(result); }))
        return;
    const GridUpdate update(*this);
    FLayout->Capture();
    BuildColsFromSuperO(result);
    FillFromSuperO(result);

    // The given widths suit a smaller font than a touch screen's: no column starts too narrow for its texts.
    constexpr int WidestAtStart = 360;
    for (const auto& col : FCols)
        if (col->IsDataCol())
            col->FWidth = col->OrginalWidth =
                std::max(col->OrginalWidth, std::min(ContentWidth(*col, true), WidestAtStart));
    FLayout->Apply();
}

void TQorvanStringGrid::BuildColsFromSuperO(const QJsonObject& result)
{
    const bool numbered = RowNumCol() >= 0;
    ClearData();
    SetColCount(0);
    if (numbered)
        AddRowNumCell();

    QHash<QString, QJsonObject> fields;
    for (const QJsonValue& field : result["datafields"].toArray())
        fields.insert(field["name"].toString(), field.toObject());

    for (const QJsonValue& column : result["columns"].toArray()) {
        const QString name = column["datafield"].toString();
        if (ColByName(name))
            continue;
        const QJsonObject field = fields.value(name);
        TQorvanGridCol* col =
            AddCol({.Name = name,
                    .Title = column["text"].toString(),
                    .Width = std::max({column["width"].toVariant().toInt(), column["minwidth"].toInt(), 0}),
                    .DataType = DataTypeOf(field["itype"].toInt()),
                    .ReadOnly = true,
                    .Hidden = !column["canshow"].toBool(true)});
        col->FVisible = col->OrginalVisible = !column["HIDDEN"].toBool();
        col->FSticky = column["pinned"].toBool();
        col->AllowFilter = column["filterable"].toBool(true);
        col->DisplayFormat = DisplayFormatOf(field, *col, AmountFormat);
        // "right" and "left" only say where reading starts, which the grid knows by itself.
        if (column["cellsalign"].toString() == "center" && !col->IsNumeric())
            col->TextAlign = Qt::AlignHCenter;
    }
}
