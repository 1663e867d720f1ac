#include "reports/stock/MatBalReport.h"

#include "catalogue/stock/StorFunctions.h"
#include "reports/ReportUnit.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lists.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/options/Options.h"

using namespace MatBal;

namespace {

// The custom field of the bill lines that the field screen offers, where the company has it.
constexpr const char* ShownLineField = "BILLDETAILSCUSTOMFIELD_1COMBO";

TControlItems GroupingItems(const ReportForm& form)
{
    const Tu_session& session = form.Session;
    QList<ReportChoice> choices{{52_tag, Material}, {501_tag, Unit},    {53_tag, Class},
                                {185_tag, Store},   {3179_tag, Expiry}, {248_tag, Serial}};
    for (const ReportChoice& choice :
         QList<ReportChoice>{{556_tag, Color}, {557_tag, Size}, {253_tag, Source}, {558_tag, Percent}}) {
        if (session.Options->EnabelMultiItemSpecification && session.StorFunctions->HasSpecValues(choice.Value - Color))
            choices << choice;
    }
    choices.append({296_tag, Supplier});
    if (session.Options->ISThereMeasurementUnit)
        choices.append({504_tag, Dimensions});
    if (session.Branch->IsThereBranches())
        choices.append({61_tag, Branch});
    return form.Items(choices, {Material, Store});
}

void AddSearchPages(ReportForm& form)
{
    form.Page("PageSearchOts", 133_tag);
    for (const LookupControl& lookup : {Filters.Materials, Filters.Class, Filters.Store, Lookups::Client})
        lookup.Add(form);
    Filters.Branch.Add(form);
    ShownUnit.Add(form);
    form.List("cb_show", 5550_tag, form.Items({{2070_tag, 0}, {502_tag, 1}, {4949_tag, 2}}, {0}),
              {.Visible = !form.OneValue});

    form.Page("PageAdvanced", 189_tag);
    Filters.Materials.AtLevel(20).AddCompanion(form);
    form.Page("PageItemsSection", 503_tag);
    SectionControls::Add(form);

    form.Page("PageOtherOpts", 143_tag);
    for (const LookupControl& lookup : {Lookups::CostCentre, Lookups::ClientGroup, Lookups::MaterialGroup})
        lookup.Add(form);
    form.Frame("frm_Sn", 248_tag, SearchTag::Serials);
    form.Text("edt_rid", 107_tag);
    Lookups::Delegate.Add(form);
    form.List("Cb_GiftMat", 2071_tag, Selecting(FillGiftList(form), {0}));
}

void AddDisplayOptions(ReportForm& form)
{
    const bool shown = !form.OneValue;
    MatBal::GroupingList.Add(form, GroupingItems(form), shown);
    form.CheckBox(WithoutPrevious, 2068_tag, false, {.Level = 20, .Visible = shown});
    form.CheckBox(NonZeroOnly, 1834_tag, false, {.Visible = shown});
    form.CheckBox("chk_IgnorEmptyItems", 2092_tag, false, {.Visible = shown});
    form.CheckBox("CH_StatisticsUT", 516_tag, false, {.Visible = shown && form.Session.Options->ISThereStatisticsUnit});
    form.CheckBox("Ch_GetBeginAmount", 7551_tag, false, {.Visible = shown});
}

void Form(ReportForm& form)
{
    AddSearchPages(form);
    form.Page("PageItemsSpecSearch", 481_tag);
    SpecificationControls::Add(form);
    form.Page("PageSourcesOptions", 141_tag);
    BillTypesControl.Add(form);
    form.Page("PageItemsMeasurmentsSearch", 504_tag);
    MeasurementControls::Add(form);
    form.Page("PageSotckOpts", 510_tag);
    ReservationControls::Add(form);
    form.Page("PageOther", 3526_tag);
    PeriodControls{}.Add(form);
    AddDisplayOptions(form);
    AddStockCustomFieldPages(form, Filters);
}

ReportColumns GroupColumns(const ReportValues& values)
{
    const auto text = [&](const char* field, Tag caption, Grouping grouping) {
        return TextColumn(field, caption).AtLevel(5).ShowIf(IsGroupedBy(values, grouping));
    };
    const bool hasStatistics = values.Session.Options->ISThereStatisticsUnit;
    return {text("Material_aname", 52_tag, Material),
            text("Material_Code", 243_tag, Material).AtLevel(FullDetail),
            text("barcode", 275_tag, Material).AtLevel(FullDetail),
            text("Ut_Name", 501_tag, Material).AtLevel(FullDetail),
            text("m_sn", 248_tag, Serial),
            DateColumn("Expire_Date", 3179_tag).AtLevel(5).ShowIf(IsGroupedBy(values, Expiry)),
            text("Mcolor", 556_tag, Color),
            text("Msize", 557_tag, Size),
            text("MSource", 253_tag, Source),
            text("MPercent", 558_tag, Percent),
            text("MSupName", 296_tag, Supplier),
            text("m_length", 506_tag, Dimensions),
            text("m_width", 508_tag, Dimensions),
            text("m_height", 509_tag, Dimensions),
            text("m_count", 278_tag, Dimensions),
            TextColumn("Material_unit2", 566_tag).ShowIf(hasStatistics && IsGroupedBy(values, Material)),
            AmountColumn("Sat_AAmount", 3180_tag).ShowIf(hasStatistics),
            text("Material_Class_Name", 53_tag, Class),
            text("br_name", 61_tag, Branch).AtLevel(FullDetail),
            text("Storage_Name", 185_tag, Store).CheckedList()};
}

ReportColumns Columns(const ReportValues& values)
{
    ReportColumns columns;
    for (const char* key :
         {"Is_Process", "process_material_id", "Storage_ID", "ut_id", "Mcolorid", "Msizeid", "MPercentid", "MSourceid"})
        columns << KeyColumn(key);
    columns << GroupColumns(values);

    const bool byMaterial = IsGroupedBy(values, Material);
    for (const Row& section : values.Session.StorFunctions->GetMatSection()) {
        const QString field = QStringLiteral("Mat_Col%1").arg(section["Sec_Index"].AsInteger() + 1);
        columns << TextColumn(field, section["Sec_Name"].AsString()).ShowIf(byMaterial);
    }
    columns << CustomFieldColumns(values.Session, CustomCard::Material, byMaterial);

    return columns + ReportColumns{AmountColumn("St_beginAMount", 1443_tag).ShowIf(values.Flag("Ch_GetBeginAmount")),
                                   AmountColumn("St_BInAmount", 3894_tag).Hidden(),
                                   AmountColumn("St_BOutAmount", 3895_tag).Hidden(),
                                   AmountColumn("St_BAmount", 1305_tag),
                                   AmountColumn("St_InAmount", 3896_tag).Hidden(),
                                   AmountColumn("St_OutAmount", 3897_tag).Hidden(),
                                   AmountColumn("St_Amount", 1306_tag),
                                   AmountColumn("St_AAmount", 123_tag).AtLevel(5)};
}

}  // namespace

bool MatBal::IsGroupedBy(const ReportValues& values, int grouping)
{
    return GroupingList.By(values, grouping) || (grouping == Material && IsGroupedBy(values, Unit));
}

ReportUnit MatBalReport()
{
    return {.Id = 13,
            .Name = 510_tag,
            .Form = Form,
            .Columns = Columns,
            .Plan = Plan,
            .OneValueTotal = "St_AAmount",
            .TileParameters = QList{Filters.Materials.Tile("item"), Filters.Class.Tile("class"),
                                    Filters.Store.Tile("store"), Lookups::Client.Tile("client")} +
                              PeriodControls().Tiles(),
            .ScreenControls =
                PeriodControls().Names() + MeasurementControls::ComparisonLists() +
                QStringList{Filters.Materials.Name, Filters.Class.Name, Filters.Store.Name, Filters.Branch.Name,
                            ShownUnit.Name, WithoutPrevious, NonZeroOnly, ShownLineField}};
}
