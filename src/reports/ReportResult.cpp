// Fills a result from a query.
#include "reports/ReportResult.h"

#include "platform/Pictures.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/Languages.h"
#include "session/options/Options.h"

#include <QRegularExpression>

namespace {

struct ServedColumn
{
    QString Key;
    int Index;
    ColumnType Type;
};

QList<ServedColumn> Served(const ReportColumns& columns, const DataSet& rows)
{
    QList<ServedColumn> served;
    for (const ReportColumn& column : columns) {
        int index = rows.FieldIndex(column.Field);
        if (index < 0)
            index = rows.FieldIndex(QString(column.Field).replace(u'_', u' '));
        if (index >= 0 && column.Type != ColumnType::NoData)
            served.append({column.Field, index, column.Type});
    }
    return served;
}

bool Same(const DbValue& left, const DbValue& right)
{
    return left.IsNull() == right.IsNull() && left.Raw() == right.Raw();
}

// Writes the cells of the rows. Neighbouring rows mostly agree in many fields (the same material, store or branch),
// and a value costs far more to write into an object than to compare, so a row starts as a copy of the cells of the
// row before and only the cells whose value changed are written again. An object keeps the bytes of a text that was
// replaced, and its copies keep them too, so once those outgrow half of what the row holds, a row is written whole.
class RowWriter
{
public:
    RowWriter(const ReportResult& result, const QList<ServedColumn>& served) : FResult(result)
    {
        for (const ServedColumn& column : served)
            FBlank.insert(column.Key, QJsonValue());
        // A key given twice keeps the later column's value, as when the row is written key by key.
        for (const ServedColumn& column : served) {
            const qsizetype place = std::distance(FBlank.constBegin(), FBlank.constFind(column.Key));
            const auto same = std::ranges::find(FCells, place, &Cell::Place);
            const bool text = !IsNumber(column.Type);
            (same == FCells.end() ? FCells.emplace_back() : *same) = {place, column.Index, column.Type, text};
        }
        for (auto key = FBlank.constBegin(); key != FBlank.constEnd(); ++key)
            FKeyBytes += TextBytes(std::size_t(key.key().size()));
    }

    void Write(const Row& row, QJsonObject& written)
    {
        const bool whole = !FWritten || FReplacedBytes > FHeldBytes / 2;
        if (whole) {
            FReplacedBytes = 0;
            FHeldBytes = FKeyBytes;
        }
        written = whole ? FBlank : FLast;
        QJsonObject::iterator first;
        bool detached = false;
        for (Cell& cell : FCells) {
            const DbValue value = row[cell.Index];
            if (!whole && Same(value, cell.Last))
                continue;
            if (!detached) {
                first = written.begin();
                detached = true;
            }
            (first + cell.Place).value() = FResult.Cell(value, cell.Type);
            if (cell.Text) {
                if (!whole) {
                    FReplacedBytes += TextBytes(cell.Last.Raw().size());
                    FHeldBytes -= TextBytes(cell.Last.Raw().size());
                }
                FHeldBytes += TextBytes(value.Raw().size());
            }
            cell.Last = value;
        }
        FLast = written;
        FWritten = true;
    }

private:
    struct Cell
    {
        qsizetype Place;
        int Index;
        ColumnType Type;
        bool Text;  // held in the object's bytes, where numbers are held in its entries
        DbValue Last = {};
    };

    static bool IsNumber(ColumnType type)
    {
        return type == ColumnType::Integer || type == ColumnType::Amount || type == ColumnType::Rate ||
               type == ColumnType::Boolean;
    }

    // About what an object spends on a text of that many bytes.
    static std::size_t TextBytes(std::size_t size) { return size + 16; }

    const ReportResult& FResult;
    QJsonObject FBlank;
    std::vector<Cell> FCells;
    std::size_t FKeyBytes = 0;
    // The cells of the row before, as they were written; the callbacks change their own copy.
    QJsonObject FLast;
    bool FWritten = false;
    std::size_t FHeldBytes = 0;
    std::size_t FReplacedBytes = 0;
};

class RunningSum
{
public:
    // `shown` rounds a value as its cell shows it, so that the total is the sum of the rows that the report shows.
    RunningSum(TRepTotal& total, const DataSet& rows, const TDc_Functions* shown)
        : FTotal(total), FField(rows.FieldIndex(total.fieldname)), FGroupField(IndexOf(total.OnChangeField, rows)),
          FConditionField(IndexOf(total.ConditionField, rows)), FShown(shown)
    {
    }

    void Add(const Row& row)
    {
        if (FField < 0 || (FConditionField >= 0 && row[FConditionField].AsString() != FTotal.ConditionFieldVal))
            return;
        const Extended value = FShown ? FShown->RoundVal(row[FField].AsFloat()) : row[FField].AsFloat();
        if (FGroupField >= 0) {
            // The same bytes are the same group; other bytes may still read as the same text.
            const DbValue group = row[FGroupField];
            bool same = FGrouped && Same(group, FGroupValue);
            if (!same) {
                QString text = group.AsString();
                same = text == FGroup;
                FGroup = std::move(text);
            }
            FGroupValue = group;
            FGrouped = true;
            if (same)
                FTotal.res -= FLastValue;
            FLastValue = value;
        }
        FTotal.res += value;
    }

private:
    static int IndexOf(const QString& field, const DataSet& rows)
    {
        return field.isEmpty() ? -1 : rows.FieldIndex(field);
    }

    TRepTotal& FTotal;
    int FField;
    int FGroupField;
    int FConditionField;
    const TDc_Functions* FShown;
    QString FGroup;
    DbValue FGroupValue;
    bool FGrouped = false;
    Extended FLastValue = 0;
};

ColumnType TypeOf(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
        return ColumnType::Integer;
    case FieldKind::Float:
        return ColumnType::Amount;
    case FieldKind::Date:
        return ColumnType::Date;
    default:
        return ColumnType::Text;
    }
}

}  // namespace

void ReportResult::AddTotal(const QString& name, const Caption& caption, const QString& text)
{
    Totals.append({name, caption.In(Session), text});
}

void ReportResult::AddTotal(const QString& name, const Caption& caption, Extended value)
{
    AddTotal(name, caption, Session.Functions->Format_price_thousand(value));
}

void ReportResult::AddCount(const QString& name, const Caption& caption, qint64 count)
{
    // The picture of prices, each of its sections without its places.
    static const QRegularExpression places(R"(\.[0#]*)");
    AddTotal(name, caption,
             FormatFloat(QString(Session.Options->Format_price_thousand).remove(places), Extended(count)));
}

QJsonValue ReportResult::Cell(Extended amount) const
{
    return double(Session.Functions->RoundVal(amount));
}

QJsonValue ReportResult::Cell(const DbValue& value, ColumnType type) const
{
    const TBc_Functions& functions = *Session.Functions;
    switch (type) {
    case ColumnType::Integer:
        return value.AsInt64();
    case ColumnType::Amount:
        return Cell(value.AsFloat());
    case ColumnType::Rate:
        return double(functions.RoundVal(value.AsFloat(), {.AForCurrencyEqual = true}));
    case ColumnType::Boolean:
        return value.AsBoolean();
    case ColumnType::Date:
        return Session.Options->UseHijriDate ? functions.Date2Str(value.AsDateTime()) : value.AsString();
    default:
        return value.AsString();
    }
}

TRepTotals ReportResult::QryRepToJsonByCol(const TQuery& query, const RowFilling& filling)
{
    const QList<ServedColumn> served = FFillData ? Served(Columns, query) : QList<ServedColumn>();
    TRepTotals sums = filling.columnsumtotal;
    TRepTotals kept = filling.totalsarray;
    std::vector<RunningSum> running;
    for (TRepTotal& sum : sums) {
        const bool amount = std::ranges::any_of(Columns, [&](const ReportColumn& column) {
            return column.Type == ColumnType::Amount &&
                   (column.Field.compare(sum.fieldname, Qt::CaseInsensitive) == 0 ||
                    QString(column.Field).replace(u'_', u' ').compare(sum.fieldname, Qt::CaseInsensitive) == 0);
        });
        running.emplace_back(sum, query, amount ? Session.Functions.get() : nullptr);
    }

    // Every row has the same keys: unless a style callback may add others as it goes, they are written together.
    const bool together = !filling.StylePro;
    RowWriter writer(*this, together ? served : QList<ServedColumn>());

    const int rowCount = query.RecordCount();
    for (int index = 0; index < rowCount; ++index) {
        if (query.IsCancelled())
            return {};
        const Row row = query.RowAt(index);
        QJsonObject unwanted;
        QJsonObject& written = FFillData ? AddData() : unwanted;
        if (together)
            writer.Write(row, written);
        int position = 0;
        for (const ServedColumn& column : together ? QList<ServedColumn>() : served) {
            const DbValue value = row[column.Index];
            written.insert(column.Key, Cell(value, column.Type));
            filling.StylePro({index, position++, rowCount, int(served.size()), column.Key, value}, written);
        }
        if (filling.TotalPro)
            filling.TotalPro(kept, row);
        if (filling.generalpro)
            filling.generalpro(row, written);
        for (RunningSum& sum : running)
            sum.Add(row);
    }

    const TRepTotals shown =
        (filling.addtotalssumtojson ? sums : TRepTotals()) + (filling.addtotalarraytojson ? kept : TRepTotals());
    for (const TRepTotal& total : shown)
        AddTotal(total.fieldname, total.fieldcaption, total.res);
    return sums + kept;
}

TRepTotals ReportResult::QryRepToJsonByQry(const TQuery& query, const RowFilling& filling)
{
    const QString side = Session.Languages && !Session.Languages->RTL_Layout() ? "left" : "right";
    AddRefColumn("rowstyle");
    for (int index = 0; index < query.FieldCount(); ++index) {
        const TField& field = query.Fields[index];
        ReportColumn column =
            ReportColumn{QString(field.FieldName).replace(u' ', u'_'), field.FieldName, TypeOf(field.Kind)}.Aligned(
                side);
        if (filling.ColPro)
            filling.ColPro(column, index, query.FieldCount());
        AddColumn(column);
    }
    return QryRepToJsonByCol(query, filling);
}
