#include "reports/stock/MostActiveItemsReport.h"

#include "documents/queries/ReadRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "reports/stock/StockLines.h"
#include "session/BC_Usersession.h"

namespace {

// The items of Cb_MostActiveItemsBy, and what each ranks by.
enum Measure
{
    Lines = 0,
    OutLines = 1,
    InLines = 2,
    OutQuantity = 3,
    InQuantity = 4,
};

constexpr PeriodControls Dates;
constexpr StockFilterControls Filters{.Materials =
                                          Lookups::Materials.Named("Fram_Mat").WithCompanion("F_MSMats").AtLevel(20),
                                      .Class = Lookups::MaterialClass.Multi().AtLevel(5),
                                      .Store = Lookups::Store.Named("Fram_Store"),
                                      .MaterialFieldsPage = "TabCustomFields",
                                      .CostCentreColumn = [] { return Sql("bill.cc_id"); }};

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Filters.Class.Add(form);
    Filters.Store.Add(form);
    Filters.Client.Add(form);
    Filters.Branch.Add(form);
    form.Integer("SP_RecCount", 3608_tag, 5);
    form.Page("TabSheet2", 51_tag);
    Filters.Materials.AddCompanion(form);
    form.Page("Tab_MatSction", 503_tag);
    SectionControls::Add(form);
    form.Page("PageSourcesOptions", 141_tag);
    BillTypesControl.Add(form);
    form.Page("TabOtherOptions", 143_tag);
    for (const LookupControl& lookup :
         {Lookups::CostCentre, Lookups::ClientGroup, Lookups::MaterialGroup, Lookups::Delegate})
        lookup.Add(form);
    AddBillPayTypeList(form);
    form.List("Cb_MostActiveItemsBy", 2081_tag,
              form.Items({{1458_tag, Lines},
                          {3555_tag, OutLines},
                          {3557_tag, InLines},
                          {525_tag, OutQuantity},
                          {524_tag, InQuantity}},
                         {Lines}));
    AddSpecificationAndReservationPages(form);
    form.Page(Filters.MaterialFieldsPage, 194_tag);
    AddCustomFieldFilters(form, CustomCard::Material);
    form.Page("PageOther", 3526_tag);
    Dates.Add(form);
    form.Lacks(WithoutMeasurements({"Fram_Mat"}));
}

ReportColumns Columns(const ReportValues&)
{
    return {KeyColumn("Material_id"),
            TextColumn("Mat_NAme", 52_tag).AtLevel(5),
            TextColumn("Material_code", 243_tag),
            AmountColumn("TotalInAmount", 524_tag),
            AmountColumn("TotalOutAmount", 525_tag).AtLevel(5),
            IntegerColumn("TotalInBillCount", 3557_tag),
            IntegerColumn("TotalOutBillCount", 3555_tag).AtLevel(5),
            AmountColumn("mat_ammount", 1306_tag).AtLevel(5)};
}

// The materials that the form admits, with their balance of today in the stores of the branch that the user may see.
Sql Materials(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    Sql balance = R"(select ifnull(sum(mat_balancing.mat_amount), 0)
                     from mat_balancing join storage on storage.Storage_ID = mat_balancing.storage_id
                     where mat_balancing.mat_id = material.Material_id)";
    balance += WhereStoredBalanceStores(values, Filters, false);
    return Sql(R"(select material.Material_id as material_id, {} as Mat_NAme, material.Material_code,
                         ({}) as mat_ammount
                  from material)",
               session.NameColumn("Material_aname", "Material_ename"), balance) +
           WhereVisible(session, {RowsOf::Materials}) + WhereMaterials(values, Filters);
}

Sql Ranking(int measure)
{
    switch (measure) {
    case Lines:
        return "BillCount desc,";
    case OutLines:
        return "TotalOutBillCount desc,";
    case InLines:
        return "TotalInBillCount desc,";
    case OutQuantity:
        return "TotalOutAmount desc,";
    case InQuantity:
        return "TotalInAmount desc,";
    default:
        return {};
    }
}

ReportPlan Plan(const ReportValues& values)
{
    ReportPlan plan;
    plan.Table("Matbal_TEMP", Materials(values), "primary key (material_id)");
    // A line comes once for each store that it touches, and a transfer takes on each its own side.
    const StockQuantity quantity(values, "(bill_detail.Amount + bill_detail.Mat_Gift)");
    plan.Select = Sql(R"(select Matbal_TEMP.material_id as Material_id, Matbal_TEMP.Mat_NAme, Matbal_TEMP.mat_ammount,
                                {} as TotalOutAmount, {} as TotalInAmount,
                                sum(bill_type.BType_IO = 1) as TotalInBillCount,
                                sum(bill_type.BType_IO = -1) as TotalOutBillCount, count(*) as BillCount,
                                Matbal_TEMP.Material_code)",
                      quantity.Out(), quantity.In());
    plan.Select += FromStockLines(values.Session, "Matbal_TEMP") + WhereMovements(values, Filters, Dates.Read(values));
    plan.Select += Sql("group by Matbal_TEMP.material_id order by {} Matbal_TEMP.Material_code limit {}",
                       Ranking(values.Integer("Cb_MostActiveItemsBy")), std::max(0, values.Integer("SP_RecCount", 5)));
    plan.Filling.addtotalssumtojson = false;
    return plan;
}

}  // namespace

ReportUnit MostActiveItemsReport()
{
    return {.Id = 708, .Name = 9721_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
