#include "reports/controls/StockControls.h"

#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lists.h"
#include "reports/controls/Lookups.h"
#include "reports/form/ReportValues.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

struct SpecificationFrame
{
    const char* Name;
    Tag Text;
    int Section;
};

constexpr SpecificationFrame SpecificationFrames[] = {
    {"frm_color", 556_tag, SpecSection::Color},           {"frm_size", 557_tag, SpecSection::Size},
    {"frm_source", 253_tag, SpecSection::Source},         {"frm_percent", 558_tag, SpecSection::Percent},
    {"frm_chemical", 559_tag, SpecSection::Chemical},     {"frm_note", 494_tag, SpecSection::Note},
    {"frm_manuComp", 561_tag, SpecSection::Manufacturer},
};

constexpr LookupControl CalculationUnit{"frm_calcUt", 504_tag, SearchTag::CalculationUnits};
constexpr ComparisonControls Length{"RzPanel19", "cb_lenoperation", "edt_Length", 506_tag};
constexpr ComparisonControls Width{"RzPanel20", "cb_widthoperation", "edt_Width", 508_tag};
constexpr ComparisonControls Height{"RzPanel24", "cb_Heighoperation", "edt_Height", 509_tag};

QString SectionFrame(int index)
{
    return QStringLiteral("frm_sec%1").arg(index + 1);
}

Sql WhereTransferred(int state, const Sql& isPending)
{
    constexpr int Transferred = 1;
    constexpr int Pending = 2;
    return SqlIf(state == Transferred, Sql("and not ({})", isPending)) +
           SqlIf(state == Pending, Sql("and ({})", isPending));
}

}  // namespace

void SpecificationControls::Add(ReportForm& form)
{
    for (const SpecificationFrame& frame : SpecificationFrames)
        form.Frame(frame.Name, frame.Text, SearchTag::Specifications, {.Id = 0, .Int1 = frame.Section});
    Lookups::Supplier.Add(form);
}

SpecFilter SpecificationControls::Read(const ReportValues& values)
{
    const auto chosen = [&](const char* frame) { return SpecValue{values.Integer(frame), values.Text(frame)}; };
    return {.Color = chosen("frm_color"),
            .Size = chosen("frm_size"),
            .Source = chosen("frm_source"),
            .Percent = chosen("frm_percent"),
            .ChecmicalTxt = values.Text("frm_chemical"),
            .NoteTxt = values.Text("frm_note"),
            .ManuCompTxt = values.Text("frm_manuComp"),
            .MatSupid = values.Integer(Lookups::Supplier.Name)};
}

Sql SpecificationControls::WhereCard(const ReportValues& values)
{
    return values.Session.StorFunctions->AddMatSpecificationConditionByFram(false, Read(values));
}

Sql SpecificationControls::WhereLine(const ReportValues& values)
{
    return values.Session.StorFunctions->AddMatSpecificationConditionByFram(true, Read(values));
}

void SectionControls::Add(ReportForm& form)
{
    const TBc_StorFunctions& stock = *form.Session.StorFunctions;
    const bool inUse = stock.CheckMatSection();
    for (const Row& section : stock.GetMatSection()) {
        const int index = section["Sec_Index"].AsInteger();
        const QString name = section["Sec_Name"].AsString();
        form.Frame(SectionFrame(index), name, SearchTag::SectionTexts,
                   {.Visible = inUse, .Id = 0, .Int1 = index, .Str1 = name});
    }
}

SectionValues SectionControls::Read(const ReportValues& values)
{
    // The frames of the sections that the company has, as Add made them.
    SectionValues sections;
    for (const Row& section : values.MaterialSections()) {
        const int index = section["Sec_Index"].AsInteger();
        if (index >= 0 && index < std::ssize(sections))
            sections[index] = values.Text(SectionFrame(index));
    }
    return sections;
}

Sql SectionControls::Where(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    return session.Options->MatSecAsVariableut ? Sql() : session.StorFunctions->addmatcolcondition(Read(values));
}

void ReservationControls::Add(ReportForm& form)
{
    const ControlOptions options{.Visible = form.Session.Options->UseResSotck};
    form.CheckBox("ch_IgnorBuyRes", 511_tag, false, options);
    form.CheckBox("ch_IgnorSellRes", 513_tag, false, options);
    form.CheckBox("Ch_IgnorSellResBills", 512_tag, false, options);
}

Sql ReservationControls::Where(const ReportValues& values)
{
    return AddBillOriginCondition({.ExcludeInOfOrigin = values.Flag("ch_IgnorBuyRes"),
                                   .ExcludeOutOfOrigin = values.Flag("Ch_IgnorSellResBills")});
}

Sql ReservationControls::Received(const ReportValues& values, const Sql& quantity)
{
    return ZeroForOriginSql(quantity, values.Flag("ch_IgnorSellRes"));
}

void MeasurementControls::Add(ReportForm& form)
{
    const bool inUse = form.Session.Options->ISThereMeasurementUnit;
    CalculationUnit.Add(form, inUse);
    for (const ComparisonControls& dimension : {Length, Width, Height})
        dimension.Add(form, inUse);
}

QStringList MeasurementControls::ComparisonLists()
{
    return {Length.List, Width.List, Height.List};
}

Sql MeasurementControls::Where(const ReportValues& values)
{
    return CalculationUnit.Read(values).Where("bill_detail.CalcUt_id") + Length.Where(values, "bill_detail.m_length") +
           Width.Where(values, "bill_detail.m_width") + Height.Where(values, "bill_detail.m_height");
}

void UnitControl::Add(ReportForm& form, bool visible) const
{
    form.List(Name, 501_tag, FillUnitsList(form, Selected, {.AddFirstUnit = WithFirstUnit}),
              {.Level = Level, .Visible = visible});
}

int UnitControl::Read(const ReportValues& values) const
{
    return std::max(1, values.Integer(Name));
}

Sql UnitControl::Where(const ReportValues& values, const Sql& units) const
{
    return Clause("and", TDc_Functions::Get_SQl_SpecialUnitOrder(Read(values), units));
}

Sql LineQuantity(const ReportValues& values)
{
    if (values.Flag("CH_StatisticsUT"))
        return "bill_detail.Statistics_Amount";
    return LineQuantity(values.Integer("Cb_GiftMat"));
}

Sql LineQuantity(int giftChoice)
{
    constexpr int WithoutGifts = 1;
    constexpr int GiftsOnly = 2;
    switch (giftChoice) {
    case WithoutGifts:
        return "bill_detail.Amount";
    case GiftsOnly:
        return "bill_detail.Mat_Gift";
    default:
        return "(bill_detail.Amount + bill_detail.Mat_Gift)";
    }
}

void TransferControls::Add(ReportForm& form)
{
    form.List("cb_StorTransferStat", 376_tag, FillStoreTransferStatusList(form));
    form.List("cb_AccTransferStat", 3153_tag, FillAccTransferStatusList(form));
}

Sql TransferControls::WhereStore(const ReportValues& values)
{
    return WhereTransferred(values.Integer("cb_StorTransferStat"),
                            "bill_type.BType_autoeffectstor <> 'Y' and bill_type.BType_Has_Store = 1 "
                            "and bill_detail.Store_From_ID + bill_detail.Store_To_ID = 0");
}

Sql TransferControls::WhereAccounts(const ReportValues& values)
{
    return WhereTransferred(
        values.Integer("cb_AccTransferStat"),
        "bill_type.BType_autogeneratebn <> 'Y' and bill_type.BType_Has_Bond = 1 and bill.Bill_Bonds_ID = 0");
}

const std::array<SpecificationColumn, 4> SpecificationColumns{
    {{&TBC_Options::ThereISColor, "Mcolor", "col_matColor", 556_tag},
     {&TBC_Options::ThereISSize, "Msize", "col_matSize", 557_tag},
     {&TBC_Options::ThereISSource, "MSource", "col_matSource", 253_tag},
     {&TBC_Options::ThereISPercent, "MPercent", "col_matPercent", 558_tag}}};
