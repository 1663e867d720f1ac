#include "catalogue/BarcodeLayouts.h"

#include "catalogue/stock/StorFunctions.h"
#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"

#include <cmath>

namespace {

constexpr auto ItemFields = std::tuple{
    Field{"bc_type", &TDc_BarcodeItem::Fieldtype},    Field{"bc_startcode", &TDc_BarcodeItem::StartCode},
    Field{"bc_endcode", &TDc_BarcodeItem::EndCode},   Field{"bc_StartIndex", &TDc_BarcodeItem::StartIndex},
    Field{"bc_EndIndex", &TDc_BarcodeItem::EndIndex}, Field{"bc_length", &TDc_BarcodeItem::Length},
};

// Where the code occurs for the n-th time; -1 when it does not.
qsizetype Occurrence(const QString& text, const QString& code, int n)
{
    qsizetype at = -1;
    for (; n > 0; --n) {
        at = text.indexOf(code, at + 1);
        if (at < 0)
            break;
    }
    return at;
}

// The code between two parts ends the one and starts the other, whichever of them names it.
void ShareSeparator(TDc_BarcodeItem& previous, TDc_BarcodeItem& item)
{
    bool shared = false;
    if (!item.StartCode.isEmpty()) {
        shared = previous.EndCode.isEmpty() && previous.StartCode.isEmpty();
        if (previous.EndCode.isEmpty())
            previous.EndCode = item.StartCode;
    } else if (!item.EndCode.isEmpty() || !previous.EndCode.isEmpty()) {
        item.StartCode = previous.EndCode;
        shared = true;
    }
    item.Order = shared ? item.Order - 1 : previous.Order + 1;
}

QList<TDc_BarcodeItem> LoadItems(Tconnection& connection, int groupId, bool relateNeighbours)
{
    QList<TDc_BarcodeItem> items;
    int lastPosition = 0;
    for (const Row& row :
         connection.Query(Sql("select * from barcode_combination where Bc_groupid = {} order by id", groupId))) {
        TDc_BarcodeItem item{.Order = int(items.size()) + 1};
        LoadFields(item, row, ItemFields);
        if (relateNeighbours && !items.isEmpty())
            ShareSeparator(items.last(), item);
        if (relateNeighbours && item.StartCode.isEmpty() && item.EndCode.isEmpty() && item.StartIndex == 0 &&
            item.EndIndex == 0 && item.Length > 0) {
            item.StartIndex = lastPosition + 1;
            item.EndIndex = lastPosition += item.Length;
        }
        items << item;
    }
    return items;
}

// Gathers the values of one label.
class LabelReader
{
public:
    LabelReader(const Tu_session& session, ScannedLabel blank) : FSession(session), FLabel(std::move(blank)) {}

    // False for a malformed value.
    bool Read(BarcodePart part, const QString& text);
    ScannedLabel Finish();

private:
    static bool ReadNumber(const QString& text, Extended& value);
    static bool AddDecimals(const QString& text, Extended& value);
    void ReadSpec(const QString& text, int section, QString& code, int& id, QString& name) const;

    const Tu_session& FSession;
    ScannedLabel FLabel;
    QString FYear;
    int FMonth = 0;
    int FDay = 0;
};

bool LabelReader::Read(BarcodePart part, const QString& text)
{
    TMatSpec& spec = FLabel.MatSpec;
    switch (part) {
    case BarcodePart::Weight:
        return ReadNumber(text, FLabel.CurWieght);
    case BarcodePart::Price:
        return ReadNumber(text, FLabel.Price);
    case BarcodePart::Total:
        return ReadNumber(text, FLabel.totalPrice);
    case BarcodePart::Quantity:
        return ReadNumber(text, FLabel.SQuan);
    case BarcodePart::Length:
        return ReadNumber(text, FLabel.MatDiminstion.Length);
    case BarcodePart::Width:
        return ReadNumber(text, FLabel.MatDiminstion.Width);
    case BarcodePart::Height:
        return ReadNumber(text, FLabel.MatDiminstion.Height);
    case BarcodePart::WeightDecimals:
        return AddDecimals(text, FLabel.CurWieght);
    case BarcodePart::PriceDecimals:
        return AddDecimals(text, FLabel.Price);
    case BarcodePart::TotalDecimals:
        return AddDecimals(text, FLabel.totalPrice);
    case BarcodePart::ExpiryYear:
        FYear = text;
        return StrToIntDef(text, 0) != 0;
    case BarcodePart::ExpiryMonth:
        FMonth = StrToIntDef(text, 0);
        return FMonth != 0 && FMonth <= 12;
    case BarcodePart::ExpiryDay:
        FDay = StrToIntDef(text, 0);
        return FDay != 0 && FDay <= 31;
    case BarcodePart::MaterialCode:
        FLabel.CurBarcode = text;
        FLabel.Matched = true;
        break;
    case BarcodePart::SerialNumber:
        FLabel.Sn = text;
        break;
    case BarcodePart::Reference:
        FLabel.refval = text;
        break;
    case BarcodePart::Color:
        ReadSpec(text, SpecSection::Color, spec.ColorCode, spec.ColorId, spec.color);
        break;
    case BarcodePart::Size:
        ReadSpec(text, SpecSection::Size, spec.SizeCode, spec.SizeId, spec.Size);
        break;
    case BarcodePart::Source:
        ReadSpec(text, SpecSection::Source, spec.SourceCode, spec.SourceId, spec.Source);
        break;
    case BarcodePart::Percent:
        ReadSpec(text, SpecSection::Percent, spec.PercentCode, spec.PercentId, spec.Percent);
        break;
    case BarcodePart::None:
        break;
    }
    return true;
}

bool LabelReader::ReadNumber(const QString& text, Extended& value)
{
    value = StrToFloatDef(text, -1);
    return value != -1;
}

bool LabelReader::AddDecimals(const QString& text, Extended& value)
{
    Extended decimals = 0;
    if (!ReadNumber(text, decimals))
        return false;
    value += decimals / std::pow(10.0L, text.size());
    return true;
}

void LabelReader::ReadSpec(const QString& text, int section, QString& code, int& id, QString& name) const
{
    const SpecValue found = FSession.StorFunctions->GetSepcByCode(text, section);
    code = text;
    id = found.Id;
    name = found.Name;
}

ScannedLabel LabelReader::Finish()
{
    if (!FYear.isEmpty() && FMonth != 0 && FDay != 0) {
        const int thisYear = Today().Year();
        const QString year = QString::number(thisYear).left(std::max<qsizetype>(0, 4 - FYear.size())) + FYear;
        const QDate date(StrToIntDef(year, thisYear), FMonth, FDay);
        if (date.year() > 0 && date.year() <= 9999)
            FLabel.ExpireDate = DateTime(date);
    }
    return FLabel;
}

}  // namespace

QString TDc_BarcodeItem::Extract(const QString& barcode) const
{
    qsizetype from = 0;
    qsizetype to = barcode.size();
    if (!StartCode.isEmpty()) {
        from = Occurrence(barcode, StartCode, Order) + 1;
        if (from == 0)
            return {};
    }
    if (!EndCode.isEmpty()) {
        if (const qsizetype end = Occurrence(barcode, EndCode, Order + (EndCode == StartCode)); end >= 0)
            to = end;
    } else if (StartCode.isEmpty() && StartIndex != 0 && EndIndex != 0) {
        from = std::max(0, StartIndex - 1);
        to = EndIndex;
    }
    const QString value = barcode.mid(from, std::max<qsizetype>(0, to - from));
    return Length > 0 ? value.left(Length) : value;
}

void TDc_BarcodeCompinationList::LoadAll(bool manipulateMutilRecords)
{
    Clear();
    for (const Row& row : FSession.Connection->Query("select * from barcode_groups order by bgroup_id")) {
        const int id = row["bgroup_id"].AsInteger();
        FList.append({id, row["bgroup_name"].AsString(), row["bgroup_startcode"].AsString(),
                      LoadItems(*FSession.Connection, id, manipulateMutilRecords)});
    }
}

const TDc_BarcodeCompination* TDc_BarcodeCompinationList::GetCompinationForBarcode(const QString& barcode) const
{
    if (barcode.trimmed().isEmpty())
        return nullptr;
    const TDc_BarcodeCompination* catchAll = nullptr;
    for (const TDc_BarcodeCompination& layout : FList) {
        if (layout.bgroup_startcode.isEmpty())
            catchAll = &layout;
        else if (barcode.startsWith(layout.bgroup_startcode, Qt::CaseInsensitive))
            return &layout;
    }
    return catchAll;
}

ScannedLabel TDc_BarcodeCompinationList::sparateMat_wigth(const QString& barcode, const TMatSpec& spec) const
{
    const ScannedLabel plain{.CurBarcode = barcode, .MatSpec = spec};
    const TDc_BarcodeCompination* layout = GetCompinationForBarcode(barcode);
    if (!layout)
        return plain;
    LabelReader reader(FSession, plain);
    for (const TDc_BarcodeItem& item : layout->Items) {
        if (const QString text = item.Extract(barcode); !text.isEmpty() && !reader.Read(item.Fieldtype, text))
            return plain;
    }
    return reader.Finish();
}
