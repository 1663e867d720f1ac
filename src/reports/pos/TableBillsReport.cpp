#include "reports/pos/TableBillsReport.h"

#include "catalogue/stock/StorFunctions.h"
#include "reports/ReportRights.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lookups.h"
#include "reports/pos/PosControls.h"
#include "reports/sales/BillSource.h"
#include "reports/stock/StockLines.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

constexpr PeriodControls Dates{.Group = nullptr};
constexpr CurrencyControl Currency;
constexpr BranchControl Branch{.Level = 20};
constexpr auto Material = Lookups::Material.AtLevel(30);
constexpr auto MaterialClass = Lookups::MaterialClass.AtLevel(30);
constexpr auto Waiter = Lookups::Waiter.AtLevel(30);
constexpr const char* FromTime = "Dtp_FrmTme";
constexpr const char* ToTime = "Dtp_Totime";

// The values of Cb_Gift and Cb_Discount.
enum WithOrWithout
{
    Either = 0,
    With = 1,
    Without = 2,
};

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    form.OpenGroup("GroupBox1", GroupLayout::Box, 6851_tag);
    Dates.Add(form);
    form.Time(FromTime, 5253_tag, Now(), {.Level = 20, .Enabled = false});
    form.Time(ToTime, 812_tag, Now(), {.Level = 20, .Enabled = false});
    form.CloseGroup();
    Material.Add(form);
    MaterialClass.Add(form);
    Lookups::Client.Add(form);
    Waiter.Add(form);
    Currency.Add(form);
    Lookups::User.Add(form);
    Branch.Add(form);

    form.Page("TabOtherOptions", 143_tag);
    AddPayKindList(form);
    const QList<ReportChoice> withOrWithout{{181_tag, Either}, {3901_tag, With}, {8176_tag, Without}};
    form.List("Cb_Gift", 3004_tag, form.Items(withOrWithout, {Either}));
    form.List("Cb_Discount", 613_tag, form.Items(withOrWithout, {Either}));
    PosControls::AddBillNumbers(form);
    form.Integer("Edt_Tbid", 184_tag);
}

ReportColumns Columns(const ReportValues& values)
{
    const TBC_Options& options = *values.Session.Options;
    return {KeyColumn("bill_id"),
            TextColumn("tb_code", 1787_tag).AtLevel(5),
            TextColumn("bill_tid", 176_tag).Hidden(),
            TextColumn("btype_name", 178_tag),
            TextColumn("Client_Name", 134_tag).Hidden(),
            TextColumn("garcon_Name", 192_tag).Hidden(),
            DateColumn("Movement_Date", 24_tag).AtLevel(5),
            TextColumn("pT", 177_tag),
            TextColumn("Use_Time", 5645_tag),
            AmountColumn("total", 3037_tag).AtLevel(5),
            AmountColumn("gift", 3004_tag),
            AmountColumn("bill_disc", 613_tag),
            AmountColumn("BillVat", 3748_tag).ShowIf(options.EnableVat),
            AmountColumn("BillTax", 3745_tag).ShowIf(options.restax != 0)};
}

Sql WithOrWithoutCondition(int choice, SqlConstant with, SqlConstant without)
{
    return choice == Either ? Sql() : choice == With ? Sql(with) : Sql(without);
}

Sql Conditions(const ReportValues& values, const Sql& lines)
{
    const Tu_session& session = values.Session;
    Sql sql = Material.Read(values).Where("bill_detail.Process_Material_ID");
    sql += Branch.Read(values).Where("bill.bill_brid");
    sql += Lookups::Client.Read(values).Where("bill.Client_ID");
    sql += WherePayKind(values);
    sql += WithOrWithoutCondition(values.Integer("Cb_Discount"), "and add_tb.discount_val != 0",
                                  "and add_tb.discount_val = 0");
    sql += WithOrWithoutCondition(values.Integer("Cb_Gift"), "and bill_detail.Mat_Gift != 0",
                                  "and bill_detail.Mat_Gift = 0");
    sql += PosControls::WhereBillNumbers(values);
    if (const int table = values.Integer("Edt_Tbid"))
        sql += Sql("and tb.TB_Code = {}", QString::number(table));
    sql += Dates.Read(values).Where("bill.Movement_Date");
    // Of the time of day alone, whatever the day.
    if (const DateTime from = values.Time(FromTime); !from.IsZero())
        sql += Sql("and time(add_tb.tb_opendt) >= {}", TimeToSql(from));
    if (const DateTime to = values.Time(ToTime); !to.IsZero())
        sql += Sql("and time(add_tb.tb_opendt) <= {}", TimeToSql(to));
    sql += MaterialClass.Read(values).Where("bill_detail.Process_Material_ID");
    sql += Lookups::User.Read(values).Where("bill.User_ID");
    sql += Waiter.Read(values).Where("add_tb.garcon_id");
    // As 688 counts it: to a user kept to some stores, with its lines in those stores.
    return sql + RightsConditions(session, {RowsOf::Bills, RowsOf::BillLines}) +
           PosControls::BillInSight(session, lines).Where();
}

ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    ReportCurrency currency = Currency.Read(values);
    const BillTables tables = BillTables::OfPointOfSale(session);
    currency.Lines = session.StorFunctions->GetPOsBillDettblName(tables.PointOfSale);
    const int digits = session.Functions->GetRoundPriceDigits();
    const PosControls::BillInSight inSight(session, tables.Lines);
    // A bill's discount is what it booked, as 688 counts it. Where the form's items, classes or gifts, or the user's
    // stores, keep some of its lines, those lines' own count, and the part of the bill's own that its save shared out
    // to them.
    const Sql allLines(R"((select count(*) from {} where bill_detail.Bill_ID = bill.Bill_ID))", tables.Lines);
    const Sql allWeight(R"((select sum({}) from {} join units on units.Ut_Id = bill_detail.Unit_ID
                            where bill_detail.Bill_ID = bill.Bill_ID))",
                        PosControls::DiscountWeight("units.Ut_Equal"), tables.Lines);
    const Sql ownPart("if(count(*) = {}, 1, ifnull(sum({}) / nullif({}, 0), 0))", allLines,
                      PosControls::DiscountWeight("units1.Ut_Equal"), allWeight);
    const Sql discount = PosControls::BookedDiscount(
        session, tables.Lines, Sql("sum({})", session.StorFunctions->GetBillItemDiscount({.GetRowTotal = true})),
        ownPart);

    Sql bills(
        R"(
        select bill.Bill_ID, {} as unseen, bill.Movement_Date, {} as btype_name, {} as Client_Name, {} as garcon_Name,
               bill.bill_tid, bill.bill_cdatetime, if(bill.Pay_Type = 'Y', {}, {}) as pT, tb.TB_Code as tb_code,
               concat(ceil((unix_timestamp(ifnull(add_tb.tb_Closedt, {})) - unix_timestamp(add_tb.tb_opendt)) / 60),
                      ' ', {}) as Use_Time,
               {} as total, {} as BillVat,
               ifnull({}, 0) as bill_disc,
               {} as BillTax, ifnull({}, 0) as gift
        from {}
        join bill_type on bill_type.BType_ID = bill.Bill_Type_ID {}
        join currency on currency.Cur_id = bill.Cur_Id
        join {} on add_tb.Bill_id = bill.Bill_ID
        join {} on bill_detail.Bill_ID = bill.Bill_ID
        join units units1 on units1.Ut_Id = bill_detail.Unit_ID
        join tb on tb.TB_ID = bill.TB_ID
        {}
        left join garcon on garcon.garcon_ID = add_tb.garcon_id
        where bill.Bill_ID > 0)",
        UnseenBillClient(), session.NameColumn("bill_type.BType_Name", "bill_type.BType_EName"),
        session.NameColumn("client.Client_Name", "client.Client_EName"),
        session.NameColumn("garcon.garcon_Name", "garcon.garcon_EName"), session.Text(351_tag), session.Text(2135_tag),
        Now(), session.Text(759_tag),
        inSight.Value(currency.OfBookedBill(session.StorFunctions->CorrectBilltotalPrivilage()),
                      Sql("{} + {}", BookedNet(session, currency), BookedVat(session, currency)), digits),
        inSight.Value(currency.OfBookedBillVat("bill.Bill_VAtVal"), BookedVat(session, currency), digits),
        Sql("{} * bill_type.BType_iO * -1", TDc_Functions::RoundValSql(currency.OfBill(discount), digits)),
        currency.OfBill("add_tb.bill_taxVal"),
        TDc_Functions::RoundValSql(Sql("sum({})", PosControls::PricedValue(session, currency, "bill_detail.Mat_Gift")),
                                   digits),
        tables.Bills, currency.Join("bill.Movement_Date"), tables.Tables, tables.Lines, JoinBillClient(session));
    bills += Conditions(values, tables.Lines) + "group by bill.Bill_ID";
    // The bills of clients whom the user may not see are one row without a bill, as a report of lines holds them.
    ReportPlan plan;
    plan.Select = Sql(R"(
        select if(bills.unseen, 0, min(bills.Bill_ID)) as Bill_ID, if(bills.unseen, null, min(bills.Movement_Date))
                   as Movement_Date,
               if(bills.unseen, '', min(bills.btype_name)) as btype_name, if(bills.unseen, '', min(bills.Client_Name))
                   as Client_Name,
               if(bills.unseen, '', min(bills.garcon_Name)) as garcon_Name,
               if(bills.unseen, '', min(bills.bill_tid)) as bill_tid,
               if(bills.unseen, null, min(bills.bill_cdatetime)) as bill_cdatetime,
               if(bills.unseen, '', min(bills.pT)) as pT, if(bills.unseen, '', min(bills.tb_code)) as tb_code,
               if(bills.unseen, '', min(bills.Use_Time)) as Use_Time, sum(bills.total) as total,
               sum(bills.BillVat) as BillVat, sum(bills.bill_disc) as bill_disc, sum(bills.BillTax) as BillTax,
               sum(bills.gift) as gift
        from ({}) bills
        group by if(bills.unseen, 0, bills.Bill_ID), bills.unseen
        order by Bill_ID)",
                      bills);
    return plan;
}

}  // namespace

ReportUnit TableBillsReport()
{
    return {.Id = 724, .Name = 9657_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
