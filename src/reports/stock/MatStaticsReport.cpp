#include "reports/stock/MatStaticsReport.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StockSqlText.h"
#include "documents/queries/ReadRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "reports/stock/StockLines.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"

namespace {

constexpr int Summary = 0;
constexpr int Detail = 1;

constexpr PeriodControls Dates;
constexpr ComparisonControls LineAmount{"RzPanel3", "cb_amtCondition", "edt_amount", 128_tag};
constexpr StockFilterControls Filters{.Materials =
                                          Lookups::Materials.Named("Fram_Mat").WithCompanion("F_MSMats").AtLevel(10),
                                      .Class = Lookups::MaterialClass.AtLevel(10),
                                      .Store = Lookups::Store.Named("Fram_Store"),
                                      .MaterialFieldsPage = "PageCustomFieldsSearch",
                                      .CostCentreColumn = [] { return Sql("bill.cc_id"); }};

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Filters.Materials.Add(form);
    Filters.Class.Add(form);
    Filters.Store.Add(form);
    Filters.Client.Add(form);
    Filters.Branch.Add(form);
    form.List("Cb_SearchDepth", 2074_tag, form.Items({{4950_tag, Summary}, {449_tag, Detail}}, {Summary}));
    form.Page("TabSheet2", 51_tag);
    Filters.Materials.AtLevel(20).AddCompanion(form);
    form.Page("Tab_MatSction", 503_tag);
    SectionControls::Add(form);
    form.Page("PageOtherOpts", 143_tag);
    for (const LookupControl& lookup :
         {Lookups::CostCentre, Lookups::ClientGroup, Lookups::MaterialGroup, Lookups::Delegate})
        lookup.Add(form);
    AddBillPayTypeList(form);
    LineAmount.Add(form);
    form.Page("PageItemsSpecSearch", 481_tag);
    SpecificationControls::Add(form);
    form.Page("PageSourcesOptions", 141_tag);
    BillTypesControl.Add(form);
    form.Page("PageSotckOpts", 510_tag);
    ReservationControls::Add(form);
    form.Page(Filters.MaterialFieldsPage, 194_tag);
    AddCustomFieldFilters(form, CustomCard::Material);
    form.Page("PageOther", 3526_tag);
    Dates.Add(form);
    form.Lacks(WithoutMeasurements());
}

bool InDetail(const ReportValues& values)
{
    return values.Integer("Cb_SearchDepth") == Detail;
}

ReportColumns Columns(const ReportValues& values)
{
    const bool detail = InDetail(values);
    const auto text = [](const char* field, Tag tag, int level, bool shown) {
        return TextColumn(field, tag).AtLevel(level).ShowIf(shown);
    };
    const auto number = [](const char* field, Tag tag, int level, bool shown) {
        return AmountColumn(field, tag).AtLevel(level).ShowIf(shown);
    };
    return {
        KeyColumn("rowstyle"), KeyColumn("Material_id"), KeyColumn("Bill_ID"), text("Mat_NAme", 52_tag, 5, true),
        text("Material_code", 243_tag, FullDetail, detail).Hidden().AtLeast(-1),
        text("Mcolor", 556_tag, FullDetail, true).AtLeast(-1), text("Msize", 557_tag, FullDetail, true).AtLeast(-1),
        text("MSource", 253_tag, FullDetail, true).AtLeast(-1), text("MPercent", 558_tag, FullDetail, true).AtLeast(-1),
        text("BType_Name", 165_tag, FullDetail, detail).CheckedList(),
        DateColumn("Movement_Date", 24_tag).AtLevel(5).ShowIf(detail), text("Client_Name", 134_tag, FullDetail, detail),
        text("Ut_Name", 501_tag, FullDetail, detail), text("Storage_Name", 185_tag, FullDetail, detail).CheckedList(),
        number("Price", 2782_tag, FullDetail, detail), number("Amount", 128_tag, 5, detail),
        number("Total", 123_tag, FullDetail, detail), number("Discount", 124_tag, FullDetail, detail),
        number("DiscountPer", 2372_tag, FullDetail, detail), number("TotalInAmount", 524_tag, FullDetail, !detail),
        number("TotalOutAmount", 525_tag, FullDetail, !detail), number("TotalAmount", 6242_tag, 5, !detail),
        number("TotalInBillCount", 3557_tag, FullDetail, !detail),
        number("TotalOutBillCount", 3555_tag, FullDetail, !detail),
        // The rows carry it as they always have, but it is the period's net quantity of the column before: one
        // figure is offered once.
        number("mat_ammount", 1306_tag, 5, false)};
}

// The materials that the form admits, with what the rows show of them.
Sql Materials(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    Sql sql("select material.Material_id as material_id, {} as Mat_NAme, material.Material_code",
            session.NameColumn("Material_aname", "Material_ename"));
    sql += AddMatSpecTextColumns(session, false);
    return sql + "from material" + WhereVisible(session, {RowsOf::Materials}) + WhereMaterials(values, Filters);
}

// The lines of the period that the user may see, of the materials of `materials`, one for each store that they touch.
Sql Lines(const ReportValues& values, const Sql& materials, const Sql& joins = {})
{
    Sql sql = FromStockLines(values.Session, {.Materials = materials, .Joins = joins});
    sql += WhereMovements(values, Filters, Dates.Read(values));
    return sql + LineAmount.Where(values, "bill_detail.Amount");
}

Sql BillCount(int direction)
{
    return Sql("count(distinct if(bill_type.BType_IO = {}, bill.Bill_ID, null))", direction);
}

Sql SummaryRows(const ReportValues& values)
{
    // A transfer comes once for each of its stores, and each takes its own side of it.
    const StockQuantity quantity(values, "(bill_detail.Amount + bill_detail.Mat_Gift)");
    Sql sql("select Matbal_TEMP.material_id as Material_id, {} as mat_ammount, Matbal_TEMP.Mat_NAme,"
            " Matbal_TEMP.Material_code",
            quantity.Net());
    sql += AddMatSpecTextColumns(values.Session, true, "Matbal_TEMP");
    sql += Sql(", {} as TotalOutAmount, {} as TotalInAmount, {} as TotalAmount, {} as TotalInBillCount,"
               " {} as TotalOutBillCount",
               quantity.Out(), quantity.In(), quantity.Net(), BillCount(1), BillCount(-1));
    sql += Lines(values, "Matbal_TEMP");
    return sql + "group by Matbal_TEMP.material_id order by Matbal_TEMP.Material_code, Matbal_TEMP.material_id";
}

// Each material's header, then its lines. The header adds up the values of the lines below it, which are at the cent.
Sql DetailRows(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    const StockQuantity quantity(values, "(bill_detail.Amount + bill_detail.Mat_Gift)");
    // The line's price in its own unit, or 0 where the user may not see it; so are its value and discount then. All
    // three are in the company's currency, a bill in another at its own rate, so that a row and the header's sums
    // hold one currency.
    const auto atHome = [](const Sql& value) {
        return TBc_AccFunctions::CorrectFieldCurrency({value, "bill.Cur_Id", "bill.Cur_Equal"}, {BasicCurrencyId, 1},
                                                      WithoutBulletin);
    };
    const Sql seenPrice = session.user->CorrectPricePrivilage();
    const Sql price = atHome(seenPrice);
    const Sql amount = "(bill_detail.Amount / units.Ut_Equal)";
    // A line's value is what its bill booked for it, after its share of the bill's discount, addition and rounding,
    // at the cent, whatever its price, and 0 where the user may not see its price, as the price is; its discount is its
    // own, a percent of its price times its quantity.
    const Sql value = BookedNet(session, ReportCurrency());
    const Sql gross("({} * {})", price, amount);
    const Sql discount("if({} = 0, 0, {})", seenPrice, atHome("bill_detail.MatDiscount + bill_detail.MatDiscount2"));
    const Sql units = "join units on units.Ut_Id = bill_detail.Unit_ID";

    Sql header("select Matbal_TEMP.material_id as Material_id, {} as mat_ammount, Matbal_TEMP.Mat_NAme,"
               " Matbal_TEMP.Material_code",
               quantity.Net());
    header += AddMatSpecTextColumns(session, true, "Matbal_TEMP");
    header +=
        Sql(R"(, 0 as bill_id, 0 as bill_order, concat({}, '=', {}, ' ', {}, '=', {}) as BType_Name, '' as Client_Name,
                     '' as Ut_Name, '' as Storage_Name, 0.00 as Price, {} as Amount, sum({}) as Total,
                     sum({}) as Discount, sum({}) * 100 / sum({}) as DiscountPer, null as Movement_Date,
                     0 as line_order, 0 as store_order)",
            session.Text(3900_tag), BillCount(1), session.Text(3555_tag), BillCount(-1), quantity.Net(), value,
            discount, discount, gross);
    header += Lines(values, "Matbal_TEMP", units) + "group by Matbal_TEMP.material_id";

    Sql lines("select Matbal_LINES.material_id as Material_id, 0.00 as mat_ammount, '' as Mat_NAme,"
              " '' as Material_code");
    lines += AddMatSpecTextColumns(session, true, "Matbal_LINES");
    // A line of a bill whose client the user may not see names no bill, and is not taken for a header.
    lines += Sql(R"(, if({}, null, bill.Bill_ID) as bill_id, bill.Bill_ID as bill_order, {} as BType_Name,
                    {} as Client_Name, units.Ut_Name, {} as Storage_Name, {} as Price, {} as Amount, {} as Total,
                    {} as Discount, {} * 100 / {} as DiscountPer, bill.Movement_Date,
                    bill_detail.Bill_Detail_ID as line_order, storage.Storage_ID as store_order)",
                 UnseenBillClient(), session.NameColumn("bill_type.BType_Name", "bill_type.BType_EName"),
                 session.NameColumn("client.Client_Name", "client.Client_EName"),
                 session.NameColumn("storage.Storage_Name", "storage.Storage_EName"), price, amount, value, discount,
                 discount, gross);
    lines += Lines(values, "Matbal_LINES", units + JoinBillClient(session));
    // A line comes once for each of its stores, in the order of the stores.
    return Sql(R"(select * from ({} union all {}) statistics
                  order by Material_id, Movement_Date, bill_order, line_order, store_order)",
               header, lines);
}

ReportPlan Plan(const ReportValues& values)
{
    ReportPlan plan;
    // A work table is read once in a statement, so the lines of the detail read a copy.
    plan.Table("Matbal_TEMP", Materials(values), "primary key (material_id)");
    const bool detail = InDetail(values);
    if (detail) {
        plan.Table("Matbal_LINES", Materials(values), "primary key (material_id)");
        plan.Select = DetailRows(values);
    } else {
        plan.Select = SummaryRows(values);
    }
    // The header of each material in red.
    plan.Filling.StylePro = [](const WrittenCell& cell, QJsonObject& written) {
        if (cell.Field.compare("bill_id", Qt::CaseInsensitive) == 0 && !cell.Value.IsNull() &&
            cell.Value.AsInteger() == 0)
            written["rowstyle"] = "color:red;";
    };
    plan.Filling.addtotalssumtojson = false;
    return plan;
}

}  // namespace

ReportUnit MatStaticsReport()
{
    return {.Id = 292, .Name = 9720_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
