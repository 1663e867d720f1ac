#include "reports/stock/MatlistReport.h"

#include "catalogue/stock/StorFunctions.h"
#include "catalogue/stock/prices/PriceTypes.h"
#include "documents/queries/ReadRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lists.h"
#include "reports/stock/StockLines.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

namespace {

constexpr PeriodControls Dates;
constexpr UnitControl ShownUnit{.Level = 1};
constexpr StockFilterControls Filters{.Materials =
                                          Lookups::Materials.Named("Fram_Mat").WithCompanion("F_MSMats").AtLevel(20),
                                      .Class = Lookups::MaterialClass.Multi().AtLevel(10),
                                      .Store = Lookups::Store.Named("Fram_Store").AtLevel(1),
                                      .MaterialFieldsPage = "TabCustomFields",
                                      .CostCentreColumn = [] { return Sql("bill.cc_id"); }};

constexpr int Cash = 1;

struct UnitPrice
{
    const char* Column;
    int Kind;
    Tag Text;
    int Level = FullDetail;
};

constexpr UnitPrice Prices[] = {
    {"Ut_Sell_Price", PriceKind::Sell, 3260_tag, 5},    {"Ut_BuyPrice", PriceKind::Buy, 3261_tag},
    {"Ut_HG_Price", PriceKind::HalfWholesale, 410_tag}, {"Ut_G_Price", PriceKind::Wholesale, 409_tag},
    {"Ut_Exp_Price", PriceKind::Export, 411_tag},       {"Ut_Dis_Price", PriceKind::Distributor, 412_tag},
};

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Dates.Add(form);
    for (const LookupControl& lookup : {Filters.Materials, Filters.Class, Filters.Store, Lookups::Client})
        lookup.Add(form);
    Filters.Branch.Add(form);
    ShownUnit.Add(form);

    form.Page("TabSheet2", 502_tag);
    Filters.Materials.AddCompanion(form);
    form.Page("Tab_MatSction", 603_tag);
    SectionControls::Add(form);

    AddBillPartyPage(form);

    AddSpecificationAndReservationPages(form);
    form.Page(Filters.MaterialFieldsPage, 194_tag);
    AddCustomFieldFilters(form, CustomCard::Material, "Mats");
    // The measurements and the serial of the stock lines, which this list does not offer.
    form.Lacks(WithoutMeasurements());
}

ReportColumns Columns(const ReportValues&)
{
    ReportColumns columns{KeyColumn("Material_id"),
                          TextColumn("Mat_NAme", 52_tag).AtLevel(5),
                          TextColumn("Material_code", 243_tag),
                          TextColumn("Material_Class_Name", 53_tag).AtLevel(5),
                          TextColumn("ut_name", 501_tag),
                          TextColumn("Material_BarCode", 275_tag),
                          TextColumn("Manufactured_BY", 561_tag),
                          TextColumn("Material_Color", 556_tag),
                          TextColumn("Material_Size", 557_tag),
                          TextColumn("Material_Source", 253_tag),
                          TextColumn("Material_Percent", 558_tag),
                          TextColumn("Material_chemical", 559_tag),
                          TextColumn("Material_Note", 105_tag),
                          TextColumn("Material_expired_Date", 3179_tag)};
    for (const UnitPrice& price : Prices)
        columns << AmountColumn(price.Column, price.Text).AtLevel(price.Level);
    return columns << AmountColumn("mat_ammount", 1306_tag).AtLevel(5);
}

// Any filter on movements keeps the list to the materials that have such a movement.
Sql WhereMoved(const ReportValues& values)
{
    const int payment = values.Integer("Cb_BillPayType");
    Sql filters = Filters.Materials.Read(values).Where("bill_detail.Process_Material_ID");
    filters += WhereStockLines(values, Filters) + Dates.Read(values).Where("bill.Movement_Date");
    filters += SqlIf(payment != 0, Sql("and bill.pay_type = {}", payment == Cash));
    return SqlIf(!filters.IsEmpty(), Sql("and material.Material_id in (select bill_detail.Process_Material_ID {} {})",
                                         FromStockLines(values.Session), filters));
}

ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    Sql sql(R"(select material.Material_id, {} as Mat_NAme, material.Material_code, {} as Material_Class_Name,
                      units.Ut_Name, {} as Material_BarCode, Manufactured_BY, Material_Color, Material_Size,
                      Material_chemical, Material_Source, Material_Percent, Material_Note,
                      if(material.Material_expired_Date = 'Y', {}, {}) as Material_expired_Date,
                      ({}) / units.Ut_Equal as mat_ammount)",
            session.NameColumn("Material_aname", "Material_ename"),
            session.NameColumn("Material_Class_Name", "Material_Class_EName"),
            session.StorFunctions->GetBarcodeField("material.Material_BarCode"), session.Text(3901_tag),
            session.Text(2424_tag), HeldBalance(values, Filters));
    for (const UnitPrice& price : Prices)
        sql += "," + session.Functions->AddPricetoSql(price.Kind, Sql("{}", Identifier(price.Column)), {.addas = true});

    sql += "from material" + JoinChosenUnit(values, ShownUnit);
    sql += "left join material_class on material_class.Material_Class_ID = material.Material_Class_ID";
    sql += WhereVisible(session, {RowsOf::Materials}) + WhereMaterials(values, Filters) + WhereMoved(values);
    sql += "order by" + Sql::Join({ChosenOrder(Filters.Materials.Read(values), "material.Material_id"),
                                   "material.Material_code, material.Material_id"});
    ReportPlan plan;
    plan.Select = sql;
    return plan;
}

}  // namespace

ReportUnit MatlistReport()
{
    return {.Id = 710,
            .Name = 2086_tag,
            .Form = Form,
            .Columns = Columns,
            .Plan = Plan,
            .ScreenControls =
                Dates.Names() + QStringList{Filters.Materials.Name, Filters.Class.Name, Filters.Store.Name}};
}
