#include "reports/pos/RestaurantSalesReport.h"

#include "catalogue/stock/StorFunctions.h"
#include "reports/ReportRights.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lookups.h"
#include "reports/pos/PosControls.h"
#include "reports/pos/RestaurantLog.h"
#include "reports/sales/BillSource.h"
#include "reports/stock/StockLines.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

constexpr PeriodControls Dates{.Start = PeriodStart::Today};
constexpr CurrencyControl Currency;
constexpr BranchControl Branch{.Level = 20};
constexpr DocumentTypesControl BillTypes{.Kind = DocumentTypes::SalesAndReturns};
constexpr auto Section = LookupControl{"F_Section", 256_tag, SearchTag::RestaurantSections}.AtLevel(10);
constexpr auto Waiter = Lookups::Waiter.AtLevel(20);
constexpr auto Delegate = Lookups::Delegate.Named("frm_del").AtLevel(30);
constexpr auto CostCentre = Lookups::CostCentre.Captioned(1327_tag);
constexpr const char* FromTime = "Dtp_FrmTme";
constexpr const char* ToTime = "Dtp_Totime";

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    form.OpenGroup("GroupBox1", GroupLayout::Box, 24_tag);
    PeriodControls{.Start = PeriodStart::Today, .Group = nullptr}.Add(form);
    form.Time(FromTime, 5253_tag, Now(), {.Level = 20, .Enabled = false});
    form.Time(ToTime, 812_tag, Now(), {.Level = 20, .Enabled = false});
    form.CloseGroup();
    AddPayKindList(form);
    AddPayMethodList(form);
    AddOperationKindList(form);
    form.Integer("Edt_Tbid", 184_tag);
    form.Page("PageSourcesOptions", 141_tag);
    BillTypes.Add(form);
    form.Page("TabSheet3", 189_tag);
    Section.Add(form);
    Lookups::User.Add(form);
    Waiter.Add(form);
    Lookups::Driver.Add(form);
    Currency.Add(form);
    Delegate.Add(form);
    CostCentre.Add(form);
    Branch.Add(form);
}

ReportColumns Columns(const ReportValues&)
{
    return {KeyColumn("RowType_ID"), TextColumn("col_operation", 3784_tag).AtLevel(5),
            TextColumn("col_note", 105_tag).AtLevel(5)};
}

// A bill's lines' own discounts for the whole line, of the lines that the user may see. Nothing for a user who sees
// every store: the discount then reads the lines once, inside its rounding.
Sql LinesOwnDiscount(const Tu_session& session, const PosControls::BillInSight& inSight)
{
    if (inSight.Stores.IsEmpty())
        return {};
    const Sql own = session.StorFunctions->GetBillItemDiscount({.GetRowTotal = true});
    return inSight.Value(Sql("(select sum({}) from {} where bill_detail.Bill_ID = bill.Bill_ID)", own, inSight.Lines),
                         own);
}

// The part of the bill's own discount that the lines the user may see took, as its save shared it out.
Sql BillDiscountPart(const PosControls::BillInSight& inSight)
{
    if (inSight.Stores.IsEmpty())
        return {};
    const Sql weight =
        PosControls::DiscountWeight("(select units.Ut_Equal from units where units.Ut_Id = bill_detail.Unit_ID)");
    return inSight.Value("1", Sql("{} / nullif((select sum({}) from {} where bill_detail.Bill_ID = bill.Bill_ID), 0)",
                                  weight, weight, inSight.Lines));
}

// The bills of the form's filters, one row each, with their values in the report's currency and signed as sales.
// Each value is the bill's at the cent, as it books it (in another currency, as its parts convert there), so that
// every figure of the page adds up bills as they are, and each bill is what the reports of its lines give it. A bill's
// discount is its own with its lines' own, as its discount account takes them and its table's row keeps them: the
// lines' own at the cent, as the bill books them.
Sql Bills(const ReportValues& values, const BillTables& tables, const ReportCurrency& currency, int digits)
{
    const Tu_session& session = values.Session;
    const PosControls::BillInSight inSight(session, tables.Lines);
    const Sql total = session.StorFunctions->CorrectBilltotalPrivilage();
    const Sql discount = PosControls::BookedDiscount(session, tables.Lines, LinesOwnDiscount(session, inSight),
                                                     BillDiscountPart(inSight));
    const auto signedAsSale = [](const Sql& value) { return Sql("{} * bill_type.BType_iO * -1", value); };
    const auto sale = [&](const Sql& value) {
        return signedAsSale(TDc_Functions::RoundValSql(currency.OfBill(value), digits));
    };
    const auto booked = [&](const Sql& whole, const Sql& lines) {
        return signedAsSale(inSight.Value(whole, lines, digits));
    };
    Sql sql(R"(select bill.Bill_ID as bill_id, {} as BTotal, bill.Pay_Type, add_tb.tb_Closedt, bill.TB_ID,
                      bill.Operation_Kind, {} as bill_disc, {} as bill_vatval,
                      {} * bill_type.BType_iO * -1 as BCurTotal, bill.Cur_Id as BillCurId,
                      currency.Cur_Name as BillCurName, bill.User_ID, bill.Cur_Id, bill.Cur_Equal,
                      add_tb.Addtb_id is not null as HasTable, add_tb.tb_opendt, add_tb.garcon_id, add_tb.Person_num,
                      add_tb.section_taxval, add_tb.bill_taxVal
               from {}
               join bill_type on bill_type.BType_ID = bill.Bill_Type_ID {}
               join currency on currency.Cur_id = bill.Cur_Id
               left join tb on tb.TB_ID = bill.TB_ID
               left join {} on add_tb.Bill_id = bill.Bill_ID
               where bill.Bill_ID > 0)",
            booked(currency.OfBookedBill(total),
                   Sql("{} + {}", BookedNet(session, currency), BookedVat(session, currency))),
            sale(discount), booked(currency.OfBookedBillVat("bill.Bill_VAtVal"), BookedVat(session, currency)), total,
            tables.Bills, currency.Join("bill.Movement_Date"), tables.Tables);
    sql += BillTypes.Where(values, "bill_type.BType_ID");
    sql += Dates.Read(values).Where("bill.Movement_Date");
    sql += Section.Read(values).Where("tb.TB_SecID");
    sql += WherePayKind(values);
    if (const int table = values.Integer("Edt_Tbid"))
        sql += Sql("and tb.TB_Code = {}", QString::number(table));
    if (const int driver = values.Integer(Lookups::Driver.Name))
        sql += Sql("and exists (select 1 from {} where bill_delivery.bdel_Billid = bill.Bill_ID "
                   "and bill_delivery.Bdel_DriverId = {})",
                   tables.Deliveries, driver);
    sql += Lookups::User.Read(values).Where("bill.User_ID");
    sql += Delegate.Read(values).Where("bill.Del_id");
    sql += WhereOperationKind(values);
    // A bill with two payments of the kind is still one bill.
    sql += WherePayMethod(values, tables);
    sql += Waiter.Read(values).Where("add_tb.garcon_id");
    if (const DateTime from = values.Time(FromTime); !from.IsZero())
        sql += Sql("and bill.Create_Time >= {}", TimeToSql(from));
    if (const DateTime to = values.Time(ToTime); !to.IsZero())
        sql += Sql("and bill.Create_Time <= {}", TimeToSql(to));
    sql += CostCentre.Read(values).Where("bill.cc_id");
    sql += RightsConditions(session, {RowsOf::Bills}) + inSight.Where();
    return sql + Branch.Read(values).Where("bill.bill_brid");
}

// Bills without a table, or whose table is closed.
constexpr SqlConstant Finished = "(sales_bills.TB_ID = 0 or sales_bills.tb_Closedt is not null)";
constexpr SqlConstant ClosedTable = "(sales_bills.HasTable and sales_bills.tb_Closedt is not null)";

// One pass over the lines of the listed bills in stores that the user may see (a line's store is the one it takes
// from, else the one it puts into): the lines, with their bills, their types, their units and their stores, and the
// condition of their stores; with their materials, where `withMaterials`.
Sql LinesInSight(const ReportValues& values, const BillTables& tables, const ReportCurrency& currency,
                 bool withMaterials)
{
    const Tu_session& session = values.Session;
    return Sql(R"(from {} join sales_bills on sales_bills.bill_id = bill_detail.Bill_ID
                  join {} on bill.Bill_ID = bill_detail.Bill_ID
                  join bill_type on bill_type.BType_ID = bill.Bill_Type_ID {}
                  join units units1 on units1.Ut_Id = bill_detail.Unit_ID
                  join storage on storage.Storage_ID = if(bill_detail.Store_From_ID != 0, bill_detail.Store_From_ID,
                                                          bill_detail.Store_To_ID)
                  {}
                  where true {} {})",
               tables.Lines, tables.Bills, currency.Join("bill.Movement_Date"),
               SqlIf(withMaterials, "join material on material.Material_id = bill_detail.Process_Material_ID"),
               RightsConditions(session, {RowsOf::Stores}),
               SqlIf(!session.Options->DEF_HASManf, "and bill_detail.Process_Id = 0"));
}

// By material class, the sales of the finished bills in materials the user may see, at what each line booked.
Sql ClassLines(const ReportValues& values, const BillTables& tables, const ReportCurrency& currency)
{
    const Tu_session& session = values.Session;
    const Sql sold("{} and bill_detail.Amount != 0 {}", Sql(Finished), RightsConditions(session, {RowsOf::Materials}));
    return Sql(R"(select material.Material_Class_ID, sum(if({}, -bill_type.BType_iO * {}, 0)) as SoldValue,
                         max({}) as Sold
                  {}
                  group by material.Material_Class_ID)",
               sold, BookedNet(session, currency), sold, LinesInSight(values, tables, currency, true));
}

// The gifts of all bills, whatever their materials, each bill's at the cent, as 724 lists them.
Sql GiftLines(const ReportValues& values, const BillTables& tables, const ReportCurrency& currency, int digits)
{
    return Sql(R"(select bill_detail.Bill_ID as bill_id, {} as GiftValue
                  {} and bill_detail.Mat_Gift != 0
                  group by bill_detail.Bill_ID)",
               TDc_Functions::RoundValSql(
                   Sql("sum({})", PosControls::PricedValue(values.Session, currency, "bill_detail.Mat_Gift")), digits),
               LinesInSight(values, tables, currency, false));
}

// The first and the last order of any line of the listed bills, open tables included.
Sql SaleTime(const BillTables& tables, SqlConstant aggregate)
{
    return Sql("(select {}(bill_detail.Bill_CreateTime) from {} join sales_bills on sales_bills.bill_id = "
               "bill_detail.Bill_ID)",
               Sql(aggregate), tables.Lines);
}

Sql Figures(const ReportValues& values, const BillTables& tables, const ReportCurrency& currency, int digits)
{
    const Tu_session& session = values.Session;
    const Sql finished = Sql(Finished);
    const Sql closed = Sql(ClosedTable);
    const auto sum = [&](const Sql& condition, const Sql& value) {
        return TDc_Functions::RoundValSql(Sql("ifnull(sum(if({}, {}, 0)), 0)", condition, value), digits);
    };
    const auto count = [&](const Sql& condition) { return Sql("ifnull(sum(if({}, 1, 0)), 0)", condition); };
    const auto orderKind = [&](int kind) {
        return sum(Sql("{} and sales_bills.TB_ID = 0 and sales_bills.Operation_Kind = {}", finished, kind),
                   "sales_bills.BTotal");
    };
    const RestaurantLogFilter deleted{.Dates = Dates.Read(values),
                                      .Currency = currency,
                                      .Waiter = Waiter.Read(values).Id(),
                                      .Branch = Branch.Read(values),
                                      .User = Lookups::User.Read(values).Id(),
                                      .TableCode = values.Integer("Edt_Tbid"),
                                      .Delegate = Delegate.Read(values).Id()};
    const Sql cash("{} and sales_bills.Pay_Type = 'Y'", finished);
    const Sql credit("{} and sales_bills.Pay_Type != 'Y'", finished);

    QList<Sql> columns{
        Sql("{} as FirstSale", SaleTime(tables, "min")),
        Sql("{} as LastSale", SaleTime(tables, "max")),
        Sql("{} as CashBillsCount", count(cash)),
        Sql("{} as CashBillsVal", sum(cash, "sales_bills.BTotal")),
        Sql("{} as LaterBillsCount", count(credit)),
        Sql("{} as LaterBillsVal", sum(credit, "sales_bills.BTotal")),
        Sql("{} as BillsCount", count(finished)),
        Sql("{} as BillsVal", sum(finished, "sales_bills.BTotal")),
        Sql("{} as DeletedItems", TDc_Functions::RoundValSql(DeletedItemsValue(session, deleted), digits)),
        Sql("(select {} from sales_gifts) as Gifts", TDc_Functions::RoundValSql("ifnull(sum(GiftValue), 0)", digits)),
        Sql("{} as TBBillsVal", sum(Sql("{} and sales_bills.TB_ID != 0", finished), "sales_bills.BTotal")),
        Sql("{} as op_ExtrernalBillsVal", orderKind(0)),
        Sql("{} as op_intrernalBillsVal", orderKind(1)),
        Sql("{} as op_deliverBillsVal", orderKind(2)),
        Sql("{} as op_LaterBillsVal", orderKind(3)),
        Sql("{} as bill_vatval", sum(finished, "sales_bills.bill_vatval")),
        Sql("{} as bill_taxVal", sum(finished, "ifnull(sales_bills.bill_taxVal, 0)")),
        Sql("{} as section_taxval", sum(finished, "ifnull(sales_bills.section_taxval, 0)")),
        Sql("{} as bill_disc", sum(finished, "sales_bills.bill_disc")),
        Sql("{} as OpendTb", count("(sales_bills.HasTable and sales_bills.tb_Closedt is null)")),
        Sql("{} as OpendTbBillsVal",
            sum("(sales_bills.HasTable and sales_bills.tb_Closedt is null)", "sales_bills.BTotal")),
        Sql("{} as TableBillsVal",
            TDc_Functions::RoundValSql("sum(if(sales_bills.HasTable, sales_bills.BTotal, null))", digits)),
        Sql("ifnull(sum(if({}, ifnull(sales_bills.Person_num, 1), 0)), 0) as ClientCount", finished),
        Sql("{} as BillAvg",
            TDc_Functions::RoundValSql(Sql("ifnull(avg(if({}, sales_bills.BTotal, null)), 0)", finished), digits)),
        Sql("count(distinct if({}, sales_bills.TB_ID, null)) as UsedTbCount", closed),
        Sql(R"(avg(if({}, floor((unix_timestamp(sales_bills.tb_Closedt) - unix_timestamp(sales_bills.tb_opendt)) / 60),
                      null)) as TbUseTimeAVG)",
            closed),
        Sql("min(if({}, sales_bills.tb_opendt, null)) as FirstTbOpen", closed),
        Sql("max(if({}, sales_bills.tb_Closedt, null)) as LastTbClose", closed),
        Sql(R"((select count(*) from sales_bills where {} group by sales_bills.TB_ID order by count(*), sales_bills.TB_ID
                limit 1) as FewestBills)",
            closed),
    };
    return Sql("select {} from sales_bills", Sql::Join(columns));
}

// The lines of the lists, each with its kind, its label, its value and where it goes in its list.
Sql Lists(const ReportValues& values, const BillTables& tables, int digits)
{
    using namespace SalesLine;
    const Tu_session& session = values.Session;
    const Sql finished = Sql(Finished);
    // Without payment lines a cash bill was paid at once in its own currency, and a credit bill paid nothing. Such
    // bills fall in with the payment lines of the first kind, whose name they then take.
    Sql sql(R"(select * from (
        select {} as Kind, ifnull(max(paytype.Pt_name), 'Cash') as Label,
               {} as Value,
               max(if(bill_paymentsdet.bp_id is null, sales_bills.BillCurName, paycurrency.Cur_Name)) as Currency,
               ifnull(bill_paymentsdet.bp_type, 1) * 1000000 + if(bill_paymentsdet.bp_id is null, sales_bills.BillCurId,
                                                                  bill_paymentsdet.bp_curid) as Place, '' as Code
        from sales_bills
        left join {} on bill_paymentsdet.bp_bill_id = sales_bills.bill_id
        left join paytype on paytype.pt_id = bill_paymentsdet.bp_type
        left join currency paycurrency on paycurrency.Cur_id = bill_paymentsdet.bp_curid
        where {}
        group by Place) payments where Value != 0
        union all
        select {}, {}, {}, '', min(sales_bills.bill_id), ''
        from sales_bills join user_permissions on user_permissions.User_Permissions_ID = sales_bills.User_ID
        where {} group by sales_bills.User_ID
        union all
        select {}, {}, {}, '', min(sales_bills.bill_id), ''
        from sales_bills join garcon on garcon.garcon_ID = sales_bills.garcon_id
        where {} group by sales_bills.garcon_id
        union all
        select {}, {}, {}, '', 0, material_class.Material_Class_Code
        from sales_classes join material_class on material_class.Material_Class_ID = sales_classes.Material_Class_ID
        where sales_classes.Sold
        order by Kind, Place, Code, Label)",
            Collection,
            TDc_Functions::RoundValSql(
                "sum(if(bill_paymentsdet.bp_id is null, if(sales_bills.Pay_Type = 'Y', sales_bills.BCurTotal, 0), "
                "bill_paymentsdet.bp_val))",
                digits),
            tables.Payments, finished, UserSales,
            TBC_user::ShownNameColumn(session, "sales_bills.User_ID", "user_permissions.Name"),
            TDc_Functions::RoundValSql("sum(sales_bills.BTotal)", digits), finished, WaiterSales,
            session.NameColumn("garcon.garcon_Name", "garcon.garcon_EName"),
            TDc_Functions::RoundValSql("sum(sales_bills.BTotal)", digits), finished, ClassSales,
            session.NameColumn("material_class.Material_Class_Name", "material_class.Material_Class_EName"),
            TDc_Functions::RoundValSql("sales_classes.SoldValue", digits));
    return sql;
}

QString Number(const DbValue& value, int digits)
{
    return value.IsNull() ? QString() : QString::number(double(value.AsFloat()), 'f', digits);
}

// The lines in the order of the page.
void Fill(ReportResult& result, const ReportRows& rows, int digits)
{
    using namespace SalesLine;
    const Tu_session& session = result.Session;
    const Row figures = *rows.Main.begin();
    const auto line = [&](int kind, const QString& label, const QString& value) {
        QJsonObject& written = result.AddData();
        written["RowType_ID"] = kind;
        written["col_operation"] = label;
        written["col_note"] = value;
    };
    const auto separator = [&] { line(Separator, {}, {}); };
    const auto text = [&](const char* field) {
        return figures[field].IsNull() ? QString() : figures[field].AsString();
    };
    const auto amount = [&](const char* field) { return Number(figures[field], digits); };
    const auto integer = [&](const char* field) { return QString::number(figures[field].AsInt64()); };
    const auto isZero = [&](const char* field) { return figures[field].AsFloat() == 0; };
    const auto listed = [&](int kind) {
        QList<Row> found;
        for (const Row& row : rows.Second)
            if (row["Kind"].AsInteger() == kind)
                found << row;
        return found;
    };

    line(FirstSale, session.Text(7624_tag), text("FirstSale"));
    line(LastSale, session.Text(7625_tag), text("LastSale"));
    separator();
    line(CashCount, session.Text(3650_tag), integer("CashBillsCount"));
    line(CashValue, session.Text(7626_tag), amount("CashBillsVal"));
    line(CreditCount, session.Text(3649_tag), integer("LaterBillsCount"));
    line(CreditValue, session.Text(7627_tag), amount("LaterBillsVal"));
    line(BillCount, session.Text(198_tag), integer("BillsCount"));
    line(BillValue, session.Text(4388_tag), amount("BillsVal"));
    separator();
    line(DeletedItems, session.Text(7628_tag), amount("DeletedItems"));
    line(Gifts, session.Text(2538_tag), amount("Gifts"));
    separator();
    line(OrderKindsHeading, session.Text(7629_tag), {});
    for (const auto& [tag, field] : QList<std::pair<Tag, const char*>>{{1228_tag, "TBBillsVal"},
                                                                       {3038_tag, "op_ExtrernalBillsVal"},
                                                                       {3039_tag, "op_intrernalBillsVal"},
                                                                       {2138_tag, "op_deliverBillsVal"},
                                                                       {2134_tag, "op_LaterBillsVal"}})
        if (!isZero(field))
            line(OrderKind, session.Text(tag), amount(field));
    separator();
    line(CollectionsHeading, session.Text(7630_tag), {});
    for (const Row& row : listed(Collection))
        line(Collection, row["Label"].AsString(), Number(row["Value"], digits) + ' ' + row["Currency"].AsString());
    separator();
    line(UsersHeading, session.Text(7631_tag), {});
    for (const Row& row : listed(UserSales))
        line(UserSales, row["Label"].AsString(), Number(row["Value"], digits));
    if (const QList<Row> waiters = listed(WaiterSales); !waiters.isEmpty()) {
        separator();
        line(WaitersHeading, session.Text(7632_tag), {});
        for (const Row& row : waiters)
            line(WaiterSales, row["Label"].AsString(), Number(row["Value"], digits));
    }
    separator();
    line(ClassesHeading, session.Text(7633_tag), {});
    for (const Row& row : listed(ClassSales))
        line(ClassSales, row["Label"].AsString(), Number(row["Value"], digits));
    const QList<std::tuple<int, Tag, const char*>> taxes{{Vat, 3748_tag, "bill_vatval"},
                                                         {BillTax, 2242_tag, "bill_taxVal"},
                                                         {SectionTax, 2246_tag, "section_taxval"},
                                                         {Discount, 613_tag, "bill_disc"}};
    if (std::ranges::any_of(taxes, [&](const auto& tax) { return !isZero(std::get<2>(tax)); }))
        separator();
    for (const auto& [kind, tag, field] : taxes)
        if (!isZero(field))
            line(kind, session.Text(tag), amount(field));
    if (!isZero("OpendTb")) {
        separator();
        line(OpenTablesHeading, session.Text(7634_tag), {});
        line(OpenTables, session.Text(7635_tag), integer("OpendTb"));
        line(OpenTablesValue, session.Text(7636_tag), amount("OpendTbBillsVal"));
    }
    if (!figures["TableBillsVal"].IsNull())
        line(TableBillsValue, session.Text(7637_tag), amount("TableBillsVal"));
    separator();
    line(Guests, session.Text(7638_tag), integer("ClientCount"));
    line(AverageBill, session.Text(7639_tag), amount("BillAvg"));
    line(UsedTables, session.Text(7640_tag), integer("UsedTbCount"));
    if (!figures["FewestBills"].IsNull())
        line(FewestBillsOfATable, session.Text(7641_tag), integer("FewestBills"));
    const QString minutes = figures["TbUseTimeAVG"].IsNull()
                                ? QString()
                                : QString::number(qint64(std::ceil(double(figures["TbUseTimeAVG"].AsFloat()))));
    line(AverageTableTime, session.Text(7642_tag), minutes + session.Text(759_tag));
    line(FirstOpening, session.Text(7643_tag), text("FirstTbOpen"));
    line(LastClosing, session.Text(7644_tag), text("LastTbClose"));
}

ReportPlan Plan(const ReportValues& values)
{
    ReportCurrency currency = Currency.Read(values);
    const BillTables tables = BillTables::OfPointOfSale(values.Session);
    currency.Lines = values.Session.StorFunctions->GetPOsBillDettblName(tables.PointOfSale);
    const int digits = values.Session.Functions->GetRoundPriceDigits();
    ReportPlan plan;
    plan.Table("sales_bills", Bills(values, tables, currency, digits), "primary key (bill_id)");
    plan.Table("sales_classes", ClassLines(values, tables, currency), "primary key (Material_Class_ID)");
    plan.Table("sales_gifts", GiftLines(values, tables, currency, digits), "primary key (bill_id)");
    plan.Select = Figures(values, tables, currency, digits);
    plan.Second = Lists(values, tables, digits);
    plan.Fill = [digits](ReportResult& result, const ReportRows& rows) { Fill(result, rows, digits); };
    return plan;
}

}  // namespace

ReportUnit RestaurantSalesReport()
{
    return {.Id = 688, .Name = 9658_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
