// The point-of-sale and restaurant reports on one day of a restaurant, with figures worked out by hand.
#include "core/QorvanGlobalProcs.h"
#include "documents/Bill.h"
#include "migration/Migration.h"
#include "migration/Steps.h"
#include "reports/pos/PosLog.h"
#include "reports/pos/RestaurantSalesReport.h"
#include "session/options/Options.h"
#include "support/RestaurantLedger.h"

#include <cmath>
#include <map>

using namespace testing;

namespace {

struct SalesLineValue
{
    int Kind;
    QString Label;
    QString Value;
};

class PosReports : public RestaurantLedger
{
protected:
    PosReports() : RestaurantLedger(false) {}

    // Of that one day, unless the values say otherwise.
    ReportAnswer Run(int report, const ControlValues& values = {})
    {
        ControlValues all{{"DTP_From", Day(2024, 3, 20)}, {"DTP_To", Day(2024, 3, 20)}};
        for (const auto& value : values) {
            all.removeIf([&](const auto& set) { return set.first == value.first; });
            all << value;
        }
        return RunReport(session, report, all);
    }

    QList<SalesLineValue> Sales(const ControlValues& values = {})
    {
        QList<SalesLineValue> lines;
        for (const QJsonValue& row : Run(688, values).Rows())
            lines.append({row["RowType_ID"].toInt(), row["col_operation"].toString(), row["col_note"].toString()});
        return lines;
    }

    // The value of the one line of that kind, as a number.
    static double Figure(const QList<SalesLineValue>& lines, int kind)
    {
        QList<double> found;
        for (const SalesLineValue& line : lines)
            if (line.Kind == kind)
                found << line.Value.toDouble();
        EXPECT_EQ(found.size(), 1) << "line kind " << kind;
        return found.value(0, -1);
    }

    static QStringList Listed(const QList<SalesLineValue>& lines, int kind)
    {
        QStringList found;
        for (const SalesLineValue& line : lines)
            if (line.Kind == kind)
                found << line.Label + " " + line.Value;
        return found;
    }

    QString Text(Tag tag) const { return session.Text(tag); }
    QString Basic() { return Db.RunSelect("select Cur_Name from currency where Cur_id = 1", QString()); }
    QString Cash() { return Db.RunSelect("select Pt_name from paytype where pt_id = 1", QString()); }
};

TEST_F(PosReports, RestaurantSalesOfTheDay)
{
    using namespace SalesLine;
    const QList<SalesLineValue> all = Sales({{"frm_bransh", 0}});
    const std::vector<std::pair<int, double>> figures{
        {CashCount, 4},        {CashValue, 34},    {CreditCount, 1},    {CreditValue, 27}, {BillCount, 5},
        {BillValue, 61},       {DeletedItems, 24}, {Gifts, 4},          {OpenTables, 1},   {OpenTablesValue, 4},
        {TableBillsValue, 65}, {Guests, 9},        {AverageBill, 12.2}, {UsedTables, 3},   {FewestBillsOfATable, 1}};
    for (const auto& [kind, value] : figures)
        EXPECT_DOUBLE_EQ(Figure(all, kind), value) << "line kind " << kind;
    EXPECT_THAT(Listed(all, OrderKind),
                ElementsAre(Text(1228_tag) + " 61.00", Text(3038_tag) + " -10.00", Text(3039_tag) + " 10.00"));
    // The refund has no payment line: it gives back cash, and lowers the cash collected.
    EXPECT_THAT(Listed(all, Collection), ElementsAre(Cash() + " 24.00 " + Basic(), Cash() + " 5.00 Dollar"));
    // Whole minutes of 50, 90 and 30, rounded up.
    EXPECT_EQ(Listed(all, AverageTableTime), QStringList{Text(7642_tag) + " 57" + Text(759_tag)});
    EXPECT_THAT(Listed(all, WaiterSales), ElementsAre("Karim 34.00", "Lina 27.00"));
    // The oil sold for 57: Family's three less their 10 %.
    const QStringList classes = Listed(all, ClassSales);
    ASSERT_EQ(classes.size(), 2);
    EXPECT_TRUE(classes[0].endsWith(" 57.00"));
    EXPECT_EQ(classes[1], "Grain 4.00");
    EXPECT_EQ(Listed(all, SalesLine::FirstSale), QStringList{Text(7624_tag) + " 2024-03-20 12:00:00"});
    EXPECT_EQ(Listed(all, LastClosing), QStringList{Text(7644_tag) + " 2024-03-20 15:30:00"});

    const QList<SalesLineValue> north = Sales({{"frm_bransh", North}});
    EXPECT_DOUBLE_EQ(Figure(north, BillValue), 10);
    EXPECT_DOUBLE_EQ(Figure(north, DeletedItems), 20);
}

TEST_F(PosReports, RestaurantSalesFilters)
{
    using namespace SalesLine;
    // Lunch has two cash payment lines, and counts once.
    EXPECT_DOUBLE_EQ(Figure(Sales({{"cb_PayMethod", 1}}), BillCount), 4);
    // The bill types are ids, whatever else the text holds.
    EXPECT_DOUBLE_EQ(Figure(Sales({{"Frm_Bills", "1"}}), BillValue), 71);
    EXPECT_DOUBLE_EQ(Figure(Sales({{"Frm_Bills", "1,3"}}), BillValue), 61);
    EXPECT_DOUBLE_EQ(Figure(Sales({{"Frm_Bills", "1); drop table pos_bill; select (1"}}), BillCount), 0);
    EXPECT_DOUBLE_EQ(Figure(Sales({{"Frm_Bills", ""}}), BillCount), 0);
    EXPECT_DOUBLE_EQ(Figure(Sales({{"frm_garson", Lina}}), BillValue), 27);
    EXPECT_DOUBLE_EQ(Figure(Sales({{"Cb_BillPayType", 2}}), BillValue), 27);
    EXPECT_DOUBLE_EQ(Figure(Sales({{"Edt_Tbid", 12}}), OpenTablesValue), 4);
    EXPECT_GT(company.Count("pos_bill"), 0);
}

// A material above the user's level leaves its class out of the sales by class, but not its gift, nor the time of its
// order: the bills' own values count them too.
TEST_F(PosReports, RestaurantSalesOfAMaterialAboveTheUser)
{
    using namespace SalesLine;
    Db.Execute(Sql("update material set per_level = 5 where Material_id = {}", Rice.Id));
    LoginAs(company.AddUser({.Level = 1}));
    const QList<SalesLineValue> sales = Sales({{"frm_bransh", 0}});
    EXPECT_DOUBLE_EQ(Figure(sales, Gifts), 4);
    EXPECT_DOUBLE_EQ(Figure(sales, BillValue), 61);
    EXPECT_EQ(Listed(sales, SalesLine::FirstSale), QStringList{Text(7624_tag) + " 2024-03-20 12:00:00"});
    EXPECT_EQ(Listed(sales, SalesLine::LastSale), QStringList{Text(7625_tag) + " 2024-03-20 19:00:00"});
    const QStringList classes = Listed(sales, ClassSales);
    ASSERT_EQ(classes.size(), 1);
    EXPECT_TRUE(classes[0].endsWith(" 57.00"));
}

// On a type whose prices include the VAT (its flag kept as a digit), the discount of a line given 10 % off is that
// 10 % of its price: 3 teas at 35.50 less 10.65, with no VAT in it.
TEST_F(PosReports, AnItemDiscountOnPricesWithTheirVatIsThatOfThePrice)
{
    SetOption("EnableVat", 1);
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .SellPrice = 35.5, .VatPercent = 15});
    const int included =
        company.AddBillType({.Like = Template::SalesBill, .Set = "btype_usevat = 0, btype_usettc = 1"});
    LoginAsAdmin();    // who may read the new type
    Answers = {true};  // the tea is sold out of no stock
    Pos.Serve({.Type = included,
               .Lines = {{.Material = tea, .Quantity = 3, .Price = 35.50, .DiscountPercent = 10}},
               .Opened = At(18),
               .PointOfSale = Front});
    QList<QJsonObject> teas;
    for (const QJsonValue& row : Run(853, {{"frm_bransh", 0}}).Rows())
        if (row["Mat_NAme"].toString() == "Tea")
            teas << row.toObject();
    ASSERT_EQ(teas.size(), 1);
    EXPECT_NEAR(teas[0]["RowDiscount"].toDouble(), 10.65, 0.005);
    EXPECT_NEAR(teas[0]["MDiscountper"].toDouble(), 10, 0.005);
}

// 688 counts what 724 lists, what 853 and 509 sum over the lines, and what 733 lists as deleted.
TEST_F(PosReports, TheReportsAgree)
{
    using namespace SalesLine;
    const QList<SalesLineValue> sales = Sales({{"frm_bransh", 0}});
    const ReportAnswer tables = Run(724, {{"frm_bransh", 0}});
    EXPECT_THAT(tables.Texts("tb_code"), ElementsAre("1", "2", "12", "21"));
    EXPECT_THAT(tables.Numbers("total"), ElementsAre(24, 27, 4, 10));
    double tableTotal = 0;
    for (const double total : tables.Numbers("total"))
        tableTotal += total;
    EXPECT_DOUBLE_EQ(Figure(sales, TableBillsValue), tableTotal);

    // The gift of Dinner lowers the price of its rice by half, which counts as a discount too.
    const ReportAnswer discounts = Run(853, {{"frm_bransh", 0}});
    EXPECT_THAT(discounts.Numbers("MDiscountper"), ElementsAre(10, 50));
    const QJsonObject line = discounts.Rows()[0].toObject();
    EXPECT_DOUBLE_EQ(line["Mprice"].toDouble() * line["Amount"].toDouble() - line["RowDiscount"].toDouble(), 27);
    EXPECT_DOUBLE_EQ(line["MDiscountper"].toDouble(), 10);
    EXPECT_EQ(line["admin"].toString(),
              Db.RunSelect("select Name from user_permissions where User_Permissions_ID = 1", QString()));

    const ReportAnswer analysis =
        RunReport(session, 509, {{"cb_BillSource", 1}, {"DTP_From", Day(2024, 3, 20)}, {"DTP_To", Day(2024, 3, 20)}});
    EXPECT_EQ(analysis.Total("total"), Figure(sales, BillValue) + Figure(sales, OpenTablesValue));

    double deleted = 0;
    for (const double total : Run(733, {{"frm_bransh", 0}}).Numbers("total"))
        deleted += total;
    EXPECT_DOUBLE_EQ(Figure(sales, DeletedItems), deleted);
}

// A branch chosen, or a user kept to a branch, sees no row of another branch's bills, though the bill sits in a left
// join of the log. A bill that the user may not see leaves its log rows listed, with its own columns empty.
TEST_F(PosReports, BranchesFilterTheLogRows)
{
    EXPECT_THAT(Run(733, {{"frm_bransh", 0}}).Numbers("total"), ElementsAre(4, 20));
    EXPECT_THAT(Run(733, {{"frm_bransh", North}}).Numbers("total"), ElementsAre(20));
    EXPECT_THAT(Run(783, {{"frm_bransh", North}}).Rows(), IsEmpty());

    Db.Execute(Sql("update pos_bill set per_level = 3 where Bill_ID in {}", IdList{Family.Id, Lunch.Id}));
    LoginAs(company.AddUser({.Level = 1}));
    for (const int report : {726, 787}) {
        SCOPED_TRACE(report);
        const ReportAnswer rows = Run(report);
        EXPECT_THAT(rows.Texts("bill_tid"), ElementsAre(""));
        EXPECT_THAT(rows.Texts("btype_name"), ElementsAre(""));
    }
    EXPECT_THAT(Run(726).Texts("mat_name"), ElementsAre("Oil"));
    EXPECT_THAT(Run(733, {{"frm_bransh", 0}}).Numbers("total"), ElementsAre(4, 20));
    EXPECT_DOUBLE_EQ(Figure(Sales({{"frm_bransh", 0}}), SalesLine::DeletedItems), 24);
    EXPECT_THAT(Run(734).Rows(), SizeIs(2));

    LoginAs(company.AddUser({.Branch = North}), North);
    EXPECT_THAT(Run(733).Numbers("total"), ElementsAre(20));
    EXPECT_THAT(Run(783).Rows(), IsEmpty());
    EXPECT_THAT(Run(734).Rows(), IsEmpty());
    EXPECT_DOUBLE_EQ(Figure(Sales(), SalesLine::BillValue), 10);
}

// A row whose bill the user may not see keeps its value in that bill's currency: only the bill's columns go.
TEST_F(PosReports, ARowOfABillOutOfSightIsConvertedAtItsBillsRate)
{
    Db.Execute(Sql("update pos_bill set Cur_Id = {}, Cur_Equal = 2, per_level = 3 where Bill_ID in {}", Dollar,
                   IdList{Lunch.Id, Takeaway.Id}));
    const auto expectDoubled = [&] {
        EXPECT_THAT(Run(733, {{"frm_bransh", 0}}).Numbers("total"), ElementsAre(8, 20));
        EXPECT_THAT(Run(785).Numbers("total"), ElementsAre(16));
        EXPECT_DOUBLE_EQ(Figure(Sales({{"frm_bransh", 0}}), SalesLine::DeletedItems), 28);
    };
    expectDoubled();
    LoginAs(company.AddUser({.Level = 1}));
    EXPECT_EQ(Run(733, {{"frm_bransh", 0}}).Texts("bill_tid").value(0), "");
    EXPECT_THAT(Run(785).Texts("bill_tid"), ElementsAre(""));
    expectDoubled();
}

// Quantities are not money: the report's currency leaves them as they are, while prices are converted.
TEST_F(PosReports, QuantitiesStayInPiecesInAnyCurrency)
{
    const ReportAnswer pos = Run(784, {{"Frm_Currency", Dollar}});
    EXPECT_THAT(pos.Numbers("oldQnt"), ElementsAre(3));
    EXPECT_THAT(pos.Numbers("newQnt"), ElementsAre(1));
    const ReportAnswer tables = Run(735, {{"Frm_Currency", Dollar}});
    EXPECT_THAT(tables.Numbers("oldQnt"), ElementsAre(1));
    EXPECT_THAT(tables.Numbers("newQnt"), ElementsAre(2));
    EXPECT_THAT(Run(785, {{"Frm_Currency", Dollar}}).Numbers("total"), ElementsAre(4));
    EXPECT_THAT(Run(785).Numbers("total"), ElementsAre(8));
    EXPECT_THAT(Run(783).Numbers("oldprice"), ElementsAre(12));
}

TEST_F(PosReports, RestaurantLogs)
{
    const ReportAnswer printed = Run(725);
    EXPECT_THAT(printed.Texts("OnPrintStat"), ElementsAre(Text(4766_tag)));
    EXPECT_THAT(printed.Numbers("total"), ElementsAre(24));
    EXPECT_THAT(Run(725, {{"Cb_OnPrintstat", 3}}).Rows(), IsEmpty());
    EXPECT_THAT(Run(727).Texts("Operationcap"), ElementsAre(Text(1248_tag)));
    EXPECT_THAT(Run(727, {{"Cb_OperationType", 2}}).Rows(), IsEmpty());
    EXPECT_THAT(Run(729).Texts("newtb_code"), ElementsAre("12"));
    EXPECT_THAT(Run(732).Numbers("totalAfter"), ElementsAre(24));
    EXPECT_THAT(Run(734).Texts("mat_name"), ElementsAre("Oil", "Rice"));
    EXPECT_THAT(Run(734, {{"Edt_Tbid", 2}}).Rows(), IsEmpty());
    // A table code is text: 1 is not 12.
    EXPECT_THAT(Run(733, {{"Edt_Tbid", 1}, {"frm_bransh", 0}}).Numbers("total"), ElementsAre(4));
    EXPECT_THAT(Run(733, {{"edt_FrmBillTid", 100}, {"frm_bransh", 0}}).Rows(), IsEmpty());
    EXPECT_THAT(Run(730).Texts("tb_code"), ElementsAre("7"));
    const ReportAnswer temporary = Run(731);
    EXPECT_THAT(temporary.Texts("tb_code"), ElementsAre("7"));
    EXPECT_THAT(temporary.Texts("closerml_datetime"), ElementsAre("2024-03-20 18:40:00"));
    EXPECT_THAT(temporary.Texts("BillCount"), ElementsAre("0"));
}

TEST_F(PosReports, PointOfSaleLogs)
{
    const ReportAnswer approvals = Run(787);
    EXPECT_THAT(approvals.Texts("note"), ElementsAre(Text(1106_tag)));
    Pos.Log(Takeaway,
            PosEntry{.Action = PosAction::OperationApproved, .PointOfSale = Front, .Subject = 999, .At = At(16, 5)});
    EXPECT_THAT(Run(787).Texts("note"), ElementsAre(Text(1106_tag), ""));

    const ReportAnswer returns = Run(786);
    EXPECT_TRUE(returns.Texts("SourceBill_tid").value(0).endsWith(":1"));
    EXPECT_THAT(returns.Texts("ReplaceBill_tid"), ElementsAre(""));
    EXPECT_THAT(Run(786, {{"Cb_RetType", 1}}).Rows(), SizeIs(1));
    EXPECT_THAT(Run(786, {{"Cb_RetType", 2}}).Rows(), IsEmpty());
    EXPECT_THAT(Run(785, {{"F_Client", Samir.Id}}).Rows(), IsEmpty());
    EXPECT_THAT(Run(783, {{"frm_pos", Front}}).Rows(), SizeIs(1));
}

TEST_F(PosReports, ItemDiscountsShowTheSpecificationsThatLinesKeep)
{
    EXPECT_TRUE(Run(853).Column("Mcolor").isEmpty());
    session.Options->ThereISColor = true;
    const ReportAnswer discounts = Run(853);
    EXPECT_FALSE(discounts.Column("Mcolor").isEmpty());
    EXPECT_TRUE(discounts.Rows()[0].toObject().contains("Mcolor"));
    EXPECT_TRUE(discounts.Column("Msize").isEmpty());
}

TEST_F(PosReports, PrintMonitor)
{
    Pos.Queue(Lunch, {.Printer = "Elsewhere", .State = 4, .Queued = At(12, 7)}, 99);
    // The form starts at the failed jobs.
    const ReportAnswer failed = Run(872, {{"Dtp_FrmTme", 0}});
    EXPECT_THAT(failed.Texts("printername"), ElementsAre("Bar", "Kitchen"));
    EXPECT_THAT(failed.Texts("info_print_except"), ElementsAre("Out of paper", ""));
    EXPECT_THAT(failed.Texts("tb_code"), ElementsAre("2", "12"));
    EXPECT_THAT(Run(872, {{"Dtp_FrmTme", 0}, {"Cb_Printstat", 0}}).Texts("printername"),
                ElementsAre("Kitchen", "Bar", "Kitchen"));
    EXPECT_THAT(Run(872, {{"Dtp_FrmTme", 0}, {"Cb_Printstat", 1}}).Texts("info_print_printdt"), ElementsAre(Ne("")));
    EXPECT_THAT(Run(872, {{"Dtp_FrmTme", 0}, {"Cb_Printstat", 0}, {"Edt_Tbid", 1}}).Texts("tb_code"), ElementsAre("1"));
    EXPECT_THAT(Run(872, {{"Dtp_FrmTme", 0}, {"Cb_Printstat", 0}, {"frm_users", Cashier}}).Texts("tb_code"),
                ElementsAre("12"));
    EXPECT_THAT(Run(872, {{"Dtp_FrmTme", QVariant::fromValue(DateTime::FromTime(13, 0, 0))}, {"Cb_Printstat", 0}})
                    .Texts("tb_code"),
                ElementsAre("2", "12"));

    // The monitor lists its jobs even when only the columns are asked for.
    TBC_Report report(session, 872);
    report.get_param_search();
    SetControls(report.json, {{"DTP_From", Day(2024, 3, 20)}, {"DTP_To", Day(2024, 3, 20)}, {"Dtp_FrmTme", 0}});
    ReportAnswer header;
    ASSERT_TRUE(report.DoSearch(&header.Document, {.AFillData = false}));
    EXPECT_THAT(header.Texts("printername"), ElementsAre("Bar", "Kitchen"));
}

}  // namespace

namespace {

// A day of the points of sale beside the restaurant's, 19 March, with what its bills book beyond plain prices: VAT on
// top and included, the bill's discount and addition, a line's own discount, a gift, a line at price 0, and a bill in
// a currency at 3.75, where a cent of it is a fraction of a cent here.
class PosSoldLines : public PosReports
{
protected:
    PosSoldLines()
    {
        SetOption("EnableVat", 1);
        Db.Execute("update bill_type set btype_usevat = 1 where BType_Has_Bond = 1");
        Included = company.AddBillType({.Like = Template::SalesBill, .Set = "btype_usevat = 0, btype_usettc = 1"});
        LoginAsAdmin();
        Answers = QList<bool>(8, true);  // the tea is sold out of no stock
        const auto day = [](int hour) { return March(19).At(DateTime::FromTime(hour, 0, 0)); };
        Pos.Serve({.Table = Table1,
                   .Waiter = Karim,
                   .Lines = {{Oil, 7, 10.35}, {Tea, 3, 35.50}},
                   .Opened = day(12),
                   .Closed = day(13),
                   .PointOfSale = Front,
                   .Discount = 3.33,
                   .Addition = 1.11});
        Pos.Serve({.Type = Included,
                   .Table = Table2,
                   .Waiter = Lina,
                   .Lines = {{Tea, 3, 35.50}},
                   .Opened = day(13),
                   .Closed = day(14),
                   .Cash = false,
                   .Client = Samir,
                   .PointOfSale = Front,
                   .DiscountPercent = 10,
                   .Addition = 50});
        Pos.Serve({.Table = Table12,
                   .Waiter = Karim,
                   .Lines = {{.Material = Oil, .Quantity = 5, .Price = 10, .Gift = 1},
                             {Rice, 2, 1.005},
                             {.Material = Oil, .Quantity = 3, .Price = 10, .DiscountPercent = 10},
                             {Tea, 1, 0}},
                   .Opened = day(15),
                   .Closed = day(16),
                   .PointOfSale = Front});
        Pos.Serve({.Table = Table21,
                   .Waiter = Lina,
                   .Lines = {{Oil, 4, 2.995}, {Tea, 1, 8.875}},
                   .Opened = day(17),
                   .Closed = day(18),
                   .PointOfSale = Front,
                   .Currency = Dinar,
                   .Discount = 1});
        Pos.Serve({.Lines = {{Oil, 3, 2.675}}, .Opened = day(18), .PointOfSale = Front, .Currency = Dinar});
        Pos.Serve({.Lines = {{Oil, 3, 2.675}},
                   .Opened = day(19),
                   .Cash = false,
                   .Client = Samir,
                   .PointOfSale = Front,
                   .Currency = Dinar});
        Answers.clear();
    }

    ReportAnswer OfTheDay(int report, const ControlValues& values = {})
    {
        return Run(report,
                   ControlValues{{"DTP_From", Day(2024, 3, 19)}, {"DTP_To", Day(2024, 3, 19)}, {"frm_bransh", 0}} +
                       values);
    }

    ReportAnswer Analysis(const QString& grouping, const ControlValues& values = {})
    {
        return OfTheDay(
            509,
            ControlValues{{"cb_BillSource", 1},
                          {"ch_GroupBy", grouping},
                          {"Frm_Bills", IdList{Template::SalesBill, Template::SalesReturnBill, Included}.ToText()}} +
                values);
    }

    // The sales of each class, as 688 lists them and as 509 gives them.
    std::pair<QStringList, QStringList> Classes(const ControlValues& values = {})
    {
        QList<SalesLineValue> sales;
        for (const QJsonValue& row : OfTheDay(688, values).Rows())
            sales.append({row["RowType_ID"].toInt(), row["col_operation"].toString(), row["col_note"].toString()});
        QStringList analysis;
        for (const QJsonValue& row : Analysis("2", values).Rows())
            analysis << row["Material_Class_Name"].toString() + " " +
                            QString::number(row["netPrice"].toDouble(), 'f', 2);
        return {Listed(sales, SalesLine::ClassSales), analysis};
    }

    // 688's discount of the day, and the sum of 724's rows of it at the cent.
    double DaysDiscount(const ControlValues& values)
    {
        QList<SalesLineValue> sales;
        for (const QJsonValue& row : OfTheDay(688, values).Rows())
            sales.append({row["RowType_ID"].toInt(), row["col_operation"].toString(), row["col_note"].toString()});
        return Figure(sales, SalesLine::Discount);
    }
    double TableBillsDiscount(const ControlValues& values)
    {
        double sum = 0;
        for (const double value : OfTheDay(724, values).Numbers("bill_disc"))
            sum += value;
        return std::round(sum * 100) / 100;
    }

    // 688's figures by the kind of their line; a figure of nothing is not shown, and reads 0.
    std::map<int, double> DaysFigures(const ControlValues& values)
    {
        std::map<int, double> figures;
        for (const QJsonValue& row : OfTheDay(688, values).Rows())
            figures[row["RowType_ID"].toInt()] = row["col_note"].toString().toDouble();
        return figures;
    }
    // A bill at table 7 in the evening of the day, 1.00 off, its lines in the stores that they name.
    ServedBill ServeAtSeven(int waiter, const QList<LineSpec>& lines)
    {
        return Pos.Serve({.Table = Table7,
                          .Waiter = waiter,
                          .Lines = lines,
                          .Opened = March(19).At(DateTime::FromTime(20, 0, 0)),
                          .Closed = March(19).At(DateTime::FromTime(21, 0, 0)),
                          .PointOfSale = Front,
                          .Discount = 1});
    }
    // A column of 724's rows summed at the cent.
    static double Sum(const QList<double>& values)
    {
        double total = 0;
        for (const double value : values)
            total += value;
        return std::round(total * 100) / 100;
    }

    const TestMaterial Tea = company.AddMaterial({.Name = "Tea", .SellPrice = 35.5, .BuyPrice = 20, .VatPercent = 15});
    const int Dinar = company.AddCurrency({.Name = "Dinar", .Rate = 3.75});
    int Included = 0;
};

// Each figure of 688 is the sum of its bills as they booked them, at the cent, and so the sum of its parts: cash and
// credit, the order kinds, the users, the waiters; its classes are what 509 gives each class of the same lines, and
// with its VAT they come to the bills' value, which is 509's. 724 lists each table bill at what 509 gives it. In the
// dinar a bill of 8.02 books 30.08 here, two of them 60.16, not 60.15. The same for a clerk.
TEST_F(PosSoldLines, TheDaysFiguresAreItsBillsAsBookedAndThoseOf509)
{
    using namespace SalesLine;
    for (const int user : {1, company.AddUser({})}) {
        SCOPED_TRACE(user);
        LoginAs(user);
        QList<SalesLineValue> sales;
        for (const QJsonValue& row : OfTheDay(688).Rows())
            sales.append({row["RowType_ID"].toInt(), row["col_operation"].toString(), row["col_note"].toString()});
        const auto sum = [&](int kind) {
            double total = 0;
            for (const SalesLineValue& line : sales)
                if (line.Kind == kind)
                    total += line.Value.toDouble();
            return std::round(total * 100) / 100;
        };
        EXPECT_DOUBLE_EQ(Figure(sales, BillValue), 556.77);
        EXPECT_DOUBLE_EQ(Figure(sales, CashValue), 380.84);
        EXPECT_DOUBLE_EQ(Figure(sales, CreditValue), 175.93);
        EXPECT_THAT(Listed(sales, OrderKind), ElementsAre(Text(1228_tag) + " 496.61", Text(3038_tag) + " 60.16"));
        EXPECT_DOUBLE_EQ(sum(UserSales), 556.77);
        EXPECT_THAT(Listed(sales, WaiterSales), ElementsAre("Karim 271.52", "Lina 225.09"));
        EXPECT_DOUBLE_EQ(Figure(sales, Vat), 39.56);

        const ReportAnswer byClass = Analysis("2");
        const auto [listed, classes] = Classes();
        EXPECT_EQ(listed, classes);
        const auto [listedInDinars, inDinars] = Classes({{"Frm_Currency", Dinar}});
        EXPECT_EQ(listedInDinars, inDinars);
        EXPECT_EQ(inDinars.size(), 2);
        ASSERT_EQ(classes.size(), 2);
        EXPECT_TRUE(classes[0].endsWith(" 515.20"));
        EXPECT_EQ(classes[1], "Grain 2.01");
        EXPECT_DOUBLE_EQ(sum(ClassSales) + Figure(sales, Vat), Figure(sales, BillValue));
        EXPECT_DOUBLE_EQ(*byClass.Total("total") + *byClass.Total("vat"), Figure(sales, BillValue));

        std::map<QString, double> booked;
        for (const QJsonValue& row : Analysis("27").Rows())
            booked[row["bill_id"].toString()] = row["netPrice"].toDouble() + row["Rowvat"].toDouble();
        const ReportAnswer tables = OfTheDay(724);
        ASSERT_EQ(tables.Rows().size(), 4);
        for (const QJsonValue& row : tables.Rows())
            EXPECT_NEAR(row["total"].toDouble(), booked[row["bill_id"].toString()], 0.001)
                << row["bill_id"].toString().toStdString();
        EXPECT_DOUBLE_EQ(Figure(sales, TableBillsValue), 496.61);
    }
}

// A clerk reads the day's figures that the sales analysis gives him: 688 counts a bill of a client whom he may not see,
// as 509 keeps its lines without the client, and a bill with a line of a store that he may not see at what its other
// lines booked, as 509 leaves that line out. With a table bill of 2 oils from the main store and a tea from the van,
// the day's bills are 586.98 to a clerk kept from Samir (411.05 when 688 dropped Samir's bills), 576.77 to a clerk of
// the main store (556.77 when 688 dropped the table bill) and the tea's 10.21 to a clerk of the van (nothing).
TEST_F(PosSoldLines, AClerkKeptFromAClientReadsTheDaysFiguresThatTheSalesAnalysisGivesHim)
{
    using namespace SalesLine;
    Answers = {true};  // the tea is sold out of no stock in the van
    Pos.Serve({.Table = Table7,
               .Waiter = Karim,
               .Lines = {{Oil, 2, 10}, {.Material = Tea, .Quantity = 1, .Price = 8.875, .Store = Van}},
               .Opened = March(19).At(DateTime::FromTime(20, 0, 0)),
               .Closed = March(19).At(DateTime::FromTime(21, 0, 0)),
               .PointOfSale = Front});
    Answers.clear();
    const TestClient other = company.AddClient({.Name = "Other"});
    struct Clerk
    {
        UserSpec User;
        double Bills, Cash, Credit;
    };
    for (const Clerk& clerk :
         {Clerk{{.Accounts = {other.Account}}, 586.98, 411.05, 175.93},
          Clerk{{.Stores = {Main}}, 576.77, 400.84, 175.93}, Clerk{{.Stores = {Van}}, 10.21, 10.21, 0}}) {
        LoginAs(company.AddUser(clerk.User));
        SCOPED_TRACE(clerk.Bills);
        QList<SalesLineValue> sales;
        for (const QJsonValue& row : OfTheDay(688).Rows())
            sales.append({row["RowType_ID"].toInt(), row["col_operation"].toString(), row["col_note"].toString()});
        const ReportAnswer byClass = Analysis("2");
        const auto [listed, classes] = Classes();
        EXPECT_EQ(listed, classes);
        EXPECT_DOUBLE_EQ(*byClass.Total("total") + *byClass.Total("vat"), Figure(sales, BillValue));
        EXPECT_DOUBLE_EQ(Figure(sales, BillValue), clerk.Bills);
        EXPECT_DOUBLE_EQ(Figure(sales, CashValue), clerk.Cash);
        EXPECT_DOUBLE_EQ(Figure(sales, CreditValue), clerk.Credit);
        EXPECT_DOUBLE_EQ(*byClass.Total("vat"), Figure(sales, Vat));
    }
}

// A period grouping left open at both ends of the point-of-sale bills spans the days of those bills, not of the
// ordinary ones: the restaurant's day of 20 March is a day of its own, whatever the ordinary bills of 1 to 10 March.
TEST_F(PosReports, ThePeriodsOfPointOfSaleBillsLeftOpenAreTheirOwnDays)
{
    const ReportAnswer days = RunReport(session, 509,
                                        {{"cb_BillSource", 1},
                                         {"ch_GroupBy", ""},
                                         {"ch_GroupByPeriod", true},
                                         {"edtEvery", 1},
                                         {"cboEvery", 0},
                                         {"DTP_From", 0},
                                         {"DTP_To", 0}});
    EXPECT_THAT(days.Texts("frmdate"), ElementsAre("2024-03-20"));
    EXPECT_THAT(days.Texts("Todate"), ElementsAre("2024-03-20"));
}

// A bill's discount stands in its table's row as a percent of its lines, which 724 shows: the 3.33 off the first
// bill at table 1, beside its lines' own, as 688 counts it, when new and after an unchanged save. A new bill gave its
// row none of it, and its first unchanged save all of it: 0.00 and then 3.33.
TEST_F(PosSoldLines, ABillsDiscountStandsInItsTableRowAsWhenSavedAgainUnchanged)
{
    using namespace SalesLine;
    const auto discounts = [&] {
        QList<SalesLineValue> sales;
        for (const QJsonValue& row : OfTheDay(688, {{"Edt_Tbid", 1}}).Rows())
            sales.append({row["RowType_ID"].toInt(), row["col_operation"].toString(), row["col_note"].toString()});
        return std::pair{OfTheDay(724, {{"Edt_Tbid", 1}}).Numbers("bill_disc"), Figure(sales, Discount)};
    };
    EXPECT_EQ(discounts(), std::pair(QList<double>{3.33}, 3.33));
    const int id = Db.RunSelect("select min(Bill_ID) from pos_bill where Movement_Date = '2024-03-19'", 0);
    TBC_bill opened(session, Template::SalesBill, {.AUsePos_bill = true});
    ASSERT_TRUE(opened.LoadBill(id));
    Answers = {true};  // the tea is sold out of no stock
    EXPECT_TRUE(opened.SaveData());
    EXPECT_EQ(discounts(), std::pair(QList<double>{3.33}, 3.33));
}

}  // namespace

namespace {

// In another currency than the bill's, a bill counts as its parts convert, each at the cent there: its lines' net and
// their VAT as 509 gives them, and what it books beside them. A tea of 10.06 and its 1.51 VAT are 2.68 and 0.40 dinars,
// 3.08, where its whole 11.57 is 3.09: 688's bill values, its classes with their VAT, and 724's row of the bill are
// 509's 3.08. A dinar bill counts in dinars as it charged them.
TEST_F(PosSoldLines, InAnotherCurrencyEachBillIsItsPartsThereAs509GivesThem)
{
    using namespace SalesLine;
    Answers = {true};  // the tea is sold out of no stock
    Pos.Serve({.Table = Table1,
               .Waiter = Karim,
               .Lines = {{Tea, 1, 10.06}},
               .Opened = March(19).At(DateTime::FromTime(20, 0, 0)),
               .Closed = March(19).At(DateTime::FromTime(21, 0, 0)),
               .PointOfSale = Front});
    Answers.clear();
    for (const int user : {1, company.AddUser({})}) {
        SCOPED_TRACE(user);
        LoginAs(user);
        const ControlValues dinars{{"Frm_Currency", Dinar}};
        QList<SalesLineValue> sales;
        for (const QJsonValue& row : OfTheDay(688, dinars).Rows())
            sales.append({row["RowType_ID"].toInt(), row["col_operation"].toString(), row["col_note"].toString()});
        double classes = 0;
        for (const SalesLineValue& line : sales)
            if (line.Kind == ClassSales)
                classes += line.Value.toDouble();
        const ReportAnswer byClass = Analysis("2", dinars);
        const double analysed = std::round((*byClass.Total("total") + *byClass.Total("vat")) * 100) / 100;
        EXPECT_DOUBLE_EQ(Figure(sales, BillValue), analysed);
        EXPECT_DOUBLE_EQ(Figure(sales, Vat), *byClass.Total("vat"));
        EXPECT_DOUBLE_EQ(std::round((classes + Figure(sales, Vat)) * 100) / 100, Figure(sales, BillValue));
        EXPECT_DOUBLE_EQ(std::round((Figure(sales, CashValue) + Figure(sales, CreditValue)) * 100) / 100,
                         Figure(sales, BillValue));

        std::map<QString, double> booked;
        for (const QJsonValue& row : Analysis("27", dinars).Rows())
            booked[row["bill_id"].toString()] = row["netPrice"].toDouble() + row["Rowvat"].toDouble();
        const ReportAnswer tables = OfTheDay(724, dinars);
        ASSERT_EQ(tables.Rows().size(), 5);
        for (const QJsonValue& row : tables.Rows())
            EXPECT_NEAR(row["total"].toDouble(), booked[row["bill_id"].toString()], 0.001)
                << row["bill_id"].toString().toStdString();
        EXPECT_NEAR(tables.Rows().last()["total"].toDouble(), 3.08, 0.001);
    }
}

}  // namespace

namespace {

// 853 reads what each line booked: the oil and the tea of the dinar bill at table 21, 1 dinar off, come to 42.79 and
// 31.69 here, as they booked them, and to 11.41 and 8.45 dinars, as the bill charged them. Their discounts are what
// their prices give beyond that: 2.135 and 1.59125, where the discount shared out by weight at read time gave 2.15 and
// 1.60, and 42.775 for the oil. The other lines are as before, the gift counted as a discount. The same for a clerk.
TEST_F(PosSoldLines, ItemDiscountsAreWhatEachLinesPriceGivesBeyondWhatItBooked)
{
    const QString dinarBill =
        QString::number(Db.RunSelect(Sql("select Bill_ID from pos_bill where TB_ID = {}", Table21), 0));
    struct Case
    {
        const char* Currency;
        ControlValues Values;
        Extended Rate;
        QList<double> Discounts;  // of the rows in their order, as shown
        double Oil, Tea;          // the dinar bill's lines, as they booked
    };
    const QList<Case> cases{{"home", {}, 3.75, {0.90, 1.32, 8.33, 3.00, 2.14, 1.59}, 42.79, 31.69},
                            {"dinar", {{"Frm_Currency", Dinar}}, 1, {0.24, 0.35, 2.22, 0.80, 0.57, 0.42}, 11.41, 8.45}};
    for (const int user : {1, company.AddUser({})}) {
        LoginAs(user);
        for (const Case& c : cases) {
            SCOPED_TRACE(QString("user %1, %2").arg(user).arg(c.Currency).toStdString());
            const ReportAnswer discounts = OfTheDay(853, c.Values);
            EXPECT_THAT(discounts.Numbers("RowDiscount"), Pointwise(DoubleNear(0.001), c.Discounts));
            EXPECT_THAT(discounts.Numbers("MDiscountper"), Contains(10));
            for (const QJsonValue& value : discounts.Rows()) {
                const QJsonObject row = value.toObject();
                if (row["bill_id"].toString() != dinarBill)
                    continue;
                const bool oil = row["Mat_NAme"].toString() == "Oil";
                const double gross = double(c.Rate) * (oil ? 4 * 2.995 : 8.875);
                // Shown at the cent, the discount is within half a cent of what it is.
                EXPECT_NEAR(gross - row["RowDiscount"].toDouble(), oil ? c.Oil : c.Tea, 0.0051)
                    << row["Mat_NAme"].toString().toStdString();
            }
        }
    }
}

}  // namespace

namespace {

// 688's discount is its bills' own with their lines' own, as 724 shows each table bill's and the discount account
// takes them: the 3.00 off the oils of table 12, and the 7.10 off two teas at table 7 on the type whose prices include
// the VAT beside that bill's 2, count as 724 lists them. It counted the bills' own alone: 19.73 for 724's 29.83, and
// nothing at table 12. So in dinars, and for a clerk.
TEST_F(PosSoldLines, TheDaysDiscountIsThatOfItsBillsWithTheirLinesOwnAs724ListsThem)
{
    using namespace SalesLine;
    Answers = {true};  // the tea is sold out of no stock
    Pos.Serve({.Type = Included,
               .Table = Table7,
               .Waiter = Lina,
               .Lines = {{.Material = Tea, .Quantity = 2, .Price = 35.50, .DiscountPercent = 10}},
               .Opened = March(19).At(DateTime::FromTime(20, 0, 0)),
               .Closed = March(19).At(DateTime::FromTime(21, 0, 0)),
               .PointOfSale = Front,
               .Discount = 2});
    Answers.clear();
    const auto discount = [&](const ControlValues& values) { return DaysDiscount(values); };
    const auto listed = [&](const ControlValues& values) { return TableBillsDiscount(values); };
    for (const int user : {1, company.AddUser({})}) {
        LoginAs(user);
        for (const ControlValues& currency : {ControlValues{}, ControlValues{{"Frm_Currency", Dinar}}}) {
            SCOPED_TRACE(QString("user %1, currency %2").arg(user).arg(currency.size()).toStdString());
            EXPECT_DOUBLE_EQ(discount(currency), listed(currency));
            EXPECT_DOUBLE_EQ(discount(currency + ControlValues{{"Edt_Tbid", 12}}),
                             listed(currency + ControlValues{{"Edt_Tbid", 12}}));
        }
        EXPECT_DOUBLE_EQ(discount({}), 29.83);
        EXPECT_DOUBLE_EQ(discount({{"Edt_Tbid", 12}}), 3);
        EXPECT_DOUBLE_EQ(discount({{"Edt_Tbid", 7}}), 9.10);
    }
}

}  // namespace

namespace {

// A restaurant that posts its bills at once writes ordinary bills.
class PostedTableBills : public RestaurantLedger
{
protected:
    PostedTableBills() : RestaurantLedger(true) {}

    // Every bill loaded and saved again as it stands.
    void SaveAllAgain()
    {
        for (const Row& row : Db.Query("select Bill_ID from bill order by Bill_ID")) {
            auto bill = company.LoadBill(row[0].AsInteger());
            Answers = QList<bool>(4, true);
            ASSERT_TRUE(bill->SaveData()) << row[0].AsInteger();
            Answers.clear();
        }
    }

    // The bills as they were stored before their headers kept their own discount: none on the header, and the
    // table's percent of the lines' own.
    void AsStoredBeforeTheStep()
    {
        std::map<int, Extended> linesOwn;
        for (const Row& row : Db.Query("select Bill_ID from add_tb order by Bill_ID")) {
            const auto bill = company.LoadBill(row[0].AsInteger());
            linesOwn[row[0].AsInteger()] = PercentOf(bill->LinesTotalAsPriced(), bill->LinesDiscountAsPriced());
        }
        Db.Execute("update bill set bill_disc = 0");
        for (const auto& [bill, percent] : linesOwn)
            Db.Execute(Sql("update add_tb set discount_val = {} where Bill_id = {}", percent, bill));
    }

    // Step 016, run `times` times over.
    void RunTheStep(int times = 1)
    {
        MigrationPlan plan = CompanyPlan();
        std::erase_if(plan.Steps, [](const MigrationStep& step) { return step.Id != 16; });
        ASSERT_EQ(plan.Steps.size(), 1u);
        for (int run = 0; run < times; ++run) {
            Migration migration(Db, {"step_test_done", plan.Steps});
            for (const Migration::Job& job : migration.StepJobs())
                job();
            Db.Execute("drop table step_test_done");
        }
    }
};

// A table bill of a restaurant that posts at once shows its own discount beside its lines' own in 724 and 688, as the
// bill of a point of sale does: 3.33 off the bill and 3.00 off three oils, 6.33, where both showed the 3.00 alone
// (688 nothing before it counted the lines' own). So when the bill is saved again unchanged, and for a clerk.
TEST_F(PostedTableBills, ABillsOwnDiscountShowsInTheTableBillsAndTheDaysSales)
{
    using namespace SalesLine;
    LoginAsAdmin();
    Answers = {true};  // the oil is sold out of no stock
    const ServedBill bill =
        Pos.Serve({.Table = Table1,
                   .Waiter = Karim,
                   .Lines = {{Oil, 7, 10.35}, {.Material = Oil, .Quantity = 3, .Price = 10, .DiscountPercent = 10}},
                   .Opened = March(19).At(DateTime::FromTime(12, 0, 0)),
                   .Closed = March(19).At(DateTime::FromTime(13, 0, 0)),
                   .PointOfSale = Front,
                   .Discount = 3.33});
    Answers.clear();
    const ControlValues day{{"DTP_From", Day(2024, 3, 19)}, {"DTP_To", Day(2024, 3, 19)}, {"frm_bransh", 0}};
    const auto discounts = [&] {
        double sales = 0;
        for (const QJsonValue& row : RunReport(session, 688, day).Rows())
            if (row["RowType_ID"].toInt() == Discount)
                sales = row["col_note"].toString().toDouble();
        return std::pair{RunReport(session, 724, day).Numbers("bill_disc"), sales};
    };
    for (const int user : {1, company.AddUser({})}) {
        LoginAs(user);
        EXPECT_EQ(discounts(), std::pair(QList<double>{6.33}, 6.33));
    }
    LoginAsAdmin();
    TBC_bill opened(session, Template::SalesBill);
    ASSERT_TRUE(opened.LoadBill(bill.Id));
    EXPECT_DOUBLE_EQ(double(opened.BillDiscount()), 3.33);
    Answers = {true};
    EXPECT_TRUE(opened.SaveData());
    EXPECT_EQ(discounts(), std::pair(QList<double>{6.33}, 6.33));
}

}  // namespace

namespace {

// The step gives the bills of a restaurant that posts at once, stored before their headers kept their own discount,
// what the save now writes: each bill's own discount, and its table's percent with it beside its lines' own. So 688
// and 724 show it at once, and the bills saved again unchanged move nothing. The bills: 3.33 off beside 10 % off three
// oils; 10 % off teas whose prices include the VAT, 50 added; 1 dinar off at 3.75 and 0.07 off at 0.2667 (its lines
// 5.025 and 1.005, 6.03 together), at tables; a bill taken away 2 off; a return 0.50 off; and ordinary bills.
TEST_F(PostedTableBills, TheStepGivesTheBillsStoredBeforeTheirOwnDiscountAsTheSaveWritesIt)
{
    using namespace SalesLine;
    SetOption("EnableVat", 1);
    const int included =
        company.AddBillType({.Like = Template::SalesBill, .Set = "btype_usevat = 0, btype_usettc = 1"});
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .SellPrice = 35.5, .VatPercent = 15});
    const int dinar = company.AddCurrency({.Name = "Dinar", .Rate = 3.75});
    const int lira = company.AddCurrency({.Name = "Lira", .Rate = 0.2667});
    LoginAsAdmin();
    const auto day = [](int hour) { return March(19).At(DateTime::FromTime(hour, 0, 0)); };
    Answers = QList<bool>(12, true);  // sold out of no stock
    Pos.Serve({.Table = Table1,
               .Waiter = Karim,
               .Lines = {{Oil, 7, 10.35}, {.Material = Oil, .Quantity = 3, .Price = 10, .DiscountPercent = 10}},
               .Opened = day(12),
               .Closed = day(13),
               .PointOfSale = Front,
               .Discount = 3.33});
    Pos.Serve({.Type = included,
               .Table = Table2,
               .Waiter = Lina,
               .Lines = {{tea, 3, 35.50}, {Rice, 1, 0}},
               .Opened = day(13),
               .Closed = day(14),
               .PointOfSale = Front,
               .DiscountPercent = 10,
               .Addition = 50});
    Pos.Serve({.Table = Table21,
               .Waiter = Lina,
               .Lines = {{Oil, 4, 2.995}, {tea, 1, 8.875}},
               .Opened = day(14),
               .Closed = day(15),
               .PointOfSale = Front,
               .Currency = dinar,
               .Discount = 1});
    Pos.Serve({.Table = Table12,
               .Waiter = Karim,
               .Lines = {{.Material = Oil, .Quantity = 5, .Price = 1.005, .Gift = 1}, {Rice, 3, 0.335}},
               .Opened = day(15),
               .Closed = day(16),
               .PointOfSale = Front,
               .Currency = lira,
               .Discount = 0.07});
    Pos.Serve({.Lines = {{Oil, 3, 2.675}}, .Opened = day(16), .PointOfSale = Front, .Discount = 2});
    Pos.Serve({.Type = Template::SalesReturnBill,
               .Lines = {{Oil, 1, 10.35}},
               .Opened = day(17),
               .PointOfSale = Front,
               .Discount = 0.5});
    Answers.clear();
    // Ordinary bills beside them: 12.5 % typed off teas of 26.625, at home and in dollars, and a purchase 0.35 off.
    for (const int currency : {1, Dollar}) {
        auto sale = company.NewSale(Samir);
        sale->Setcur_id(currency);
        company.AddLine(*sale, {tea, 3, 8.875});
        sale->SetBillDiscountPercent(12.5);
        Answers = QList<bool>(4, true);
        ASSERT_TRUE(sale->SaveData());
    }
    auto purchase = company.NewPurchase(Supplier, {{Oil, 3, 4.005}});
    purchase->SetBillDiscount(0.35);
    ASSERT_TRUE(purchase->SaveData());
    Answers.clear();

    const ControlValues day19{{"DTP_From", Day(2024, 3, 19)}, {"DTP_To", Day(2024, 3, 19)}, {"frm_bransh", 0}};
    const auto shown = [&] {
        QStringList figures;
        for (const ControlValues& currency : {ControlValues{}, ControlValues{{"Frm_Currency", dinar}}}) {
            for (const QJsonValue& row : RunReport(session, 688, day19 + currency).Rows())
                if (row["RowType_ID"].toInt() == Discount)
                    figures << row["col_note"].toString();
            for (const double value : RunReport(session, 724, day19 + currency).Numbers("bill_disc"))
                figures << QString::number(value, 'f', 2);
        }
        return figures;
    };
    const auto stored = [&] {
        QStringList rows;
        for (const Row& row : Db.Query(R"(select concat_ws(' ', bill.Bill_ID, bill.bill_disc, add_tb.discount_val)
                                          from bill left join add_tb on add_tb.Bill_id = bill.Bill_ID
                                          order by bill.Bill_ID)"))
            rows << row[0].AsString();
        return rows;
    };
    const QStringList saved = stored(), figures = shown();
    EXPECT_THAT(figures, Contains("6.33"));
    SaveAllAgain();
    ASSERT_EQ(stored(), saved);

    AsStoredBeforeTheStep();
    ASSERT_NE(stored(), saved);

    RunTheStep(2);
    const QStringList stepped = stored();
    ASSERT_EQ(stepped.size(), saved.size());
    for (qsizetype index = 0; index < saved.size(); ++index) {
        const QStringList mine = stepped[index].split(' '), theirs = saved[index].split(' ');
        ASSERT_EQ(mine.size(), theirs.size()) << saved[index].toStdString();
        for (qsizetype column = 0; column < mine.size(); ++column)
            EXPECT_NEAR(mine[column].toDouble(), theirs[column].toDouble(), 1e-8) << saved[index].toStdString();
    }
    EXPECT_EQ(shown(), figures);
    SaveAllAgain();
    EXPECT_EQ(stored(), stepped);
}

}  // namespace

namespace {

// A line's own discount at a fraction of a cent counts in 688 as its bill booked it, at the cent: 12.5 % off three oils
// at 10.005 in dinars, 3.751875, books 3.75 beside the bill's 3.33, 26.55 here as 724 lists it, where 688 gave 26.56;
// a return at a table of 2 oils at 10.35 less 5 %, 1.035, books 1.04 beside its 0.50, 5.78 here for 5.76 (each table
// with the bill it had). So the day's discount is the sum of 724's rows here, in dinars and at 0.2667, for a table
// alone, and for a clerk.
TEST_F(PosSoldLines, ALinesDiscountAtAFractionOfACentCountsInTheDaysAsItsBillBookedIt)
{
    using namespace SalesLine;
    const int lira = company.AddCurrency({.Name = "Lira", .Rate = 0.2667});
    const auto day = [](int hour) { return March(19).At(DateTime::FromTime(hour, 0, 0)); };
    Answers = QList<bool>(4, true);  // sold out of no stock
    Pos.Serve({.Table = Table1,
               .Waiter = Karim,
               .Lines = {{Oil, 7, 10.35}, {.Material = Oil, .Quantity = 3, .Price = 10.005, .DiscountPercent = 12.5}},
               .Opened = day(20),
               .Closed = day(21),
               .PointOfSale = Front,
               .Currency = Dinar,
               .Discount = 3.33});
    Pos.Serve({.Type = Template::SalesReturnBill,
               .Table = Table12,
               .Waiter = Karim,
               .Lines = {{.Material = Oil, .Quantity = 2, .Price = 10.35, .DiscountPercent = 5}},
               .Opened = day(21),
               .Closed = day(22),
               .PointOfSale = Front,
               .Currency = Dinar,
               .Discount = 0.5});
    Answers.clear();
    const auto discount = [&](const ControlValues& values) { return DaysDiscount(values); };
    const auto listed = [&](const ControlValues& values) { return TableBillsDiscount(values); };
    for (const int user : {1, company.AddUser({})}) {
        LoginAs(user);
        for (const int currency : {1, Dinar, lira})
            for (const int table : {0, 1, 12}) {
                SCOPED_TRACE(
                    QString("user %1, currency %2, table %3").arg(user).arg(currency).arg(table).toStdString());
                const ControlValues values{{"Frm_Currency", currency}, {"Edt_Tbid", table}};
                EXPECT_DOUBLE_EQ(discount(values), listed(values));
            }
        EXPECT_DOUBLE_EQ(discount({{"Edt_Tbid", 1}}), 3.33 + 26.55);
        EXPECT_DOUBLE_EQ(discount({{"Edt_Tbid", 12}}), 3 - 5.78);
    }
}

}  // namespace

namespace {

// 724 lists each table bill's discount as the bill booked it, as 688 counts it: 0.02 dinars off oils and a tea of
// 20.855 are 0.075 here, 0.08, where the table's percent of the lines gave 0.0749999 and 0.07. So the day's discount
// is the sum of 724's rows at home, in dinars and at 0.2667, at each table and for a clerk. The items of the form keep
// the lines' own of the lines kept: the rice of table 12 takes none of the 3.00 off its oils (0.07 before).
TEST_F(PosSoldLines, EachTableBillsDiscountIsWhatItBookedAs688CountsIt)
{
    const int lira = company.AddCurrency({.Name = "Lira", .Rate = 0.2667});
    Answers = {true};  // the tea is sold out of no stock
    const ServedBill tie = Pos.Serve({.Table = Table7,
                                      .Waiter = Lina,
                                      .Lines = {{Oil, 4, 2.995}, {Tea, 1, 8.875}},
                                      .Opened = March(19).At(DateTime::FromTime(20, 0, 0)),
                                      .Closed = March(19).At(DateTime::FromTime(21, 0, 0)),
                                      .PointOfSale = Front,
                                      .Currency = Dinar,
                                      .Discount = 0.02});
    Answers.clear();
    const QString tieId = QString::number(tie.Id);
    for (const int user : {1, company.AddUser({})}) {
        LoginAs(user);
        for (const int currency : {1, Dinar, lira})
            for (const int table : {0, 1, 7, 12, 21}) {
                SCOPED_TRACE(
                    QString("user %1, currency %2, table %3").arg(user).arg(currency).arg(table).toStdString());
                const ControlValues values{{"Frm_Currency", currency}, {"Edt_Tbid", table}};
                EXPECT_DOUBLE_EQ(DaysDiscount(values), TableBillsDiscount(values));
            }
        const ReportAnswer atSeven = OfTheDay(724, {{"Edt_Tbid", 7}});
        ASSERT_EQ(atSeven.Rows().size(), 1);
        EXPECT_EQ(atSeven.Rows().first()["bill_id"].toString(), tieId);
        EXPECT_DOUBLE_EQ(atSeven.Numbers("bill_disc").value(0), 0.08);
        EXPECT_DOUBLE_EQ(OfTheDay(724, {{"Edt_Tbid", 7}, {"Frm_Currency", Dinar}}).Numbers("bill_disc").value(0), 0.02);
        EXPECT_THAT(OfTheDay(724, {{"Edt_Tbid", 12}}).Numbers("bill_disc"), ElementsAre(3));
        EXPECT_THAT(OfTheDay(724, {{"Edt_Tbid", 12}, {"F_Material", Rice.Id}}).Numbers("bill_disc"), ElementsAre(0));
    }
}

}  // namespace

namespace {

// 853 lists the lines that booked less than their prices give, as its figures read them: of 99.00 and 1.00 with 0.02
// off, the oil's 0.02, where the rice was listed too with nothing off (its 0.0002 of the discount rounds away); of
// 99.00 and three at 1.005 with 0.01 off, neither, where both were listed at 0.00 (the oil books 99.00, the rice's
// 3.015 books 3.01 by the bill's rounding alone). In lira the oil's 0.02 lira is listed as the bill booked it, though
// it is below a cent here. So in dinars and for a clerk.
TEST_F(PosSoldLines, ItemDiscountsListTheLinesThatBookedLessThanTheirPrices)
{
    const int lira = company.AddCurrency({.Name = "Lira", .Rate = 0.2667});
    const auto at = [](int hour) { return March(19).At(DateTime::FromTime(hour, 0, 0)); };
    const QList<ServedBill> bills{
        Pos.Serve({.Lines = {{Oil, 1, 99}, {Rice, 1, 1}}, .Opened = at(20), .PointOfSale = Front, .Discount = 0.02}),
        Pos.Serve(
            {.Lines = {{Oil, 1, 99}, {Rice, 3, 1.005}}, .Opened = at(21), .PointOfSale = Front, .Discount = 0.01}),
        Pos.Serve({.Lines = {{Oil, 1, 99}, {Rice, 1, 1}},
                   .Opened = at(22),
                   .PointOfSale = Front,
                   .Currency = lira,
                   .Discount = 0.02})};
    for (const int user : {1, company.AddUser({})}) {
        LoginAs(user);
        for (const int currency : {1, Dinar}) {
            SCOPED_TRACE(QString("user %1, currency %2").arg(user).arg(currency).toStdString());
            std::map<int, QStringList> listed;
            for (const QJsonValue& row : OfTheDay(853, {{"Frm_Currency", currency}}).Rows())
                listed[row["bill_id"].toString().toInt()] << row["Mat_NAme"].toString();
            EXPECT_EQ(listed.size(), 5u);  // the three bills of the day with discounts, and two of these
            EXPECT_EQ(listed[bills[0].Id], QStringList{"Oil"});
            EXPECT_FALSE(listed.contains(bills[1].Id));
            EXPECT_EQ(listed[bills[2].Id], QStringList{"Oil"});
        }
    }
}

}  // namespace

namespace {

// 688's gifts are its bills' gifts as 724 lists each table bill's: at their prices, converted at the rate of the bill's
// day, each bill's at the cent. With the dinar at 4 on the day and 3.75 today, the gift of table 12, an oil at 10, is
// 2.50 dinars in both, where 688 gave 2.67 at today's rate; two rices of 1.005 given at table 7 on two bills are 1.00
// each, 2.00 in both, where 688 gave 2.01. So at each table, in lira, and for a clerk.
TEST_F(PosSoldLines, TheDaysGiftsAreThoseOfItsBillsAs724ListsThem)
{
    using namespace SalesLine;
    const int lira = company.AddCurrency({.Name = "Lira", .Rate = 0.2667});
    company.Insert("Currency_Bulletin",
                   Sql("cb_curid = {}, cb_CurEqaul = 4, cb_Sdate = '2024-03-19', cb_Edate = '2024-03-19'", Dinar));
    for (const int hour : {20, 21})
        Pos.Serve({.Table = Table7,
                   .Waiter = Lina,
                   .Lines = {{.Material = Rice, .Quantity = 1, .Price = 1.005, .Gift = 1}},
                   .Opened = March(19).At(DateTime::FromTime(hour, 0, 0)),
                   .Closed = March(19).At(DateTime::FromTime(hour, 30, 0)),
                   .PointOfSale = Front});
    const auto gifts = [&](const ControlValues& values) {
        QList<SalesLineValue> sales;
        for (const QJsonValue& row : OfTheDay(688, values).Rows())
            sales.append({row["RowType_ID"].toInt(), row["col_operation"].toString(), row["col_note"].toString()});
        return Figure(sales, Gifts);
    };
    const auto listed = [&](const ControlValues& values) {
        double sum = 0;
        for (const double value : OfTheDay(724, values).Numbers("gift"))
            sum += value;
        return std::round(sum * 100) / 100;
    };
    for (const int user : {1, company.AddUser({})}) {
        LoginAs(user);
        for (const int currency : {1, Dinar, lira})
            for (const int table : {0, 7, 12}) {
                SCOPED_TRACE(
                    QString("user %1, currency %2, table %3").arg(user).arg(currency).arg(table).toStdString());
                const ControlValues values{{"Frm_Currency", currency}, {"Edt_Tbid", table}};
                EXPECT_DOUBLE_EQ(gifts(values), listed(values));
            }
        EXPECT_DOUBLE_EQ(gifts({{"Frm_Currency", Dinar}, {"Edt_Tbid", 12}}), 2.50);
        EXPECT_DOUBLE_EQ(gifts({{"Edt_Tbid", 7}}), 2.00);
    }
}

}  // namespace

namespace {

// The step gives bills stored before their headers kept their own discount what the save writes where an offer on the
// total gave all or part of it, also once the offer gives another percent, and on brief bills, whose goods may book it
// net, at tables too: 102.17 of the offer alone, 2 % of 5,108.51, 3.33 typed on a brief bill that books its goods net,
// and its table's 4.637 % with the 3.00 off its oils. Each keeps them when the step has run, and a save of it unchanged
// moves nothing.
TEST_F(PostedTableBills, TheStepGivesBillsOfOffersAndBriefBillsTheirOwnDiscountAsTheSaveWritesIt)
{
    LoginAsAdmin();
    company.AddOfferOnTheTotal(2, 3000, 9999.99);
    session.Options->TherePosTotalDiscount = true;
    SetOption("TherePosTotalDiscount", 1);
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .SellPrice = 35.5});
    struct Case
    {
        const char* Name;
        const char* Type;
        double Percent, Discount, Addition;
    };
    const QList<Case> cases{
        {"offer alone", "BType_AppliePOsDiscount = 'Y'", 0, 0, 5000},
        {"offer and a percent", "BType_AppliePOsDiscount = 'Y'", 10, 0, 5000},
        {"offer and a discount", "BType_AppliePOsDiscount = 'Y'", 0, 3.33, 5000},
        {"brief", "BType_briefbill = 'Y'", 0, 3.33, 0},
        {"brief at a percent", "BType_briefbill = 'Y'", 12.5, 0, 1.11},
        {"brief net", "BType_briefbill = 'Y', BType_tranmatnet = 'Y'", 0, 3.33, 0},
        {"brief net at a percent", "BType_briefbill = 'Y', BType_tranmatnet = 'Y'", 12.5, 0, 1.11},
        {"brief net with the offer", "BType_briefbill = 'Y', BType_tranmatnet = 'Y', BType_AppliePOsDiscount = 'Y'", 0,
         1, 5000},
    };
    QMap<int, QString> names;
    for (const Case& c : cases) {
        const int type = company.AddBillType({.Set = Sql::Trusted(c.Type)});
        auto bill = company.NewBill(type, Samir, {{tea, 3, 35.5}, {Oil, 2, 1.005}});
        if (c.Percent != 0)
            bill->SetBillDiscountPercent(c.Percent);
        if (c.Discount != 0)
            bill->SetBillDiscount(c.Discount);
        if (c.Addition != 0)
            bill->SetBillAdd(c.Addition);
        Answers = QList<bool>(4, true);
        ASSERT_TRUE(bill->SaveData()) << c.Name;
        Answers.clear();
        names[bill->bill_id] = c.Name;
    }
    // At tables: of the brief type that books its goods net, 3.33 off beside 10 % off three oils; of the type of the
    // offers, 50 added and 2 % of it all off by the offer.
    Answers = QList<bool>(4, true);  // sold out of no stock
    for (const Case& c : {cases[5], cases[0]}) {
        const int type = company.AddBillType({.Set = Sql::Trusted(c.Type)});
        const ServedBill bill =
            Pos.Serve({.Type = type,
                       .Table = Table1,
                       .Waiter = Karim,
                       .Lines = {{tea, 3, 35.5}, {.Material = Oil, .Quantity = 3, .Price = 10, .DiscountPercent = 10}},
                       .Opened = March(19).At(DateTime::FromTime(12, 0, 0)),
                       .Closed = March(19).At(DateTime::FromTime(13, 0, 0)),
                       .PointOfSale = Front,
                       .Discount = c.Discount,
                       .Addition = c.Addition});
        names[bill.Id] = QString("%1 at a table").arg(c.Name);
    }
    Answers.clear();
    const auto stored = [&] {
        QStringList rows;
        for (const Row& row : Db.Query(R"(select bill.Bill_ID, bill.bill_disc, add_tb.discount_val
                                          from bill left join add_tb on add_tb.Bill_id = bill.Bill_ID
                                          order by bill.Bill_ID)"))
            rows << QString("%1 %2 %3")
                        .arg(names.value(row[0].AsInteger(), row[0].AsString()))
                        .arg(double(row[1].AsFloat()), 0, 'f', 6)
                        .arg(row[2].IsNull() ? -1 : double(row[2].AsFloat()), 0, 'f', 6);
        return rows;
    };
    const QStringList saved = stored();
    // The offer now gives 5 %: a stored bill keeps what its own offer gave.
    Db.Execute("update posdiscount set pdis_per = 5");
    SaveAllAgain();
    ASSERT_EQ(stored(), saved);
    AsStoredBeforeTheStep();
    ASSERT_NE(stored(), saved);

    RunTheStep();
    EXPECT_EQ(stored(), saved);
    SaveAllAgain();
    EXPECT_EQ(stored(), saved);
}

}  // namespace

namespace {

// A table bill of a type above the user's level shows the user no figure of its own: its total and its gifts are 0
// in 724, and so is its discount, the 2.00 off it as the 3.00 off its oils, as 724 priced it before and as 688 counts
// it. Where the user may see the type, 5.00 in both.
TEST_F(PosSoldLines, ABillOfATypeAboveTheUsersLevelShowsNoDiscountOfItsOwn)
{
    const int above = company.AddBillType({.Like = Template::SalesBill, .Set = "per_level = 2"});
    Answers = {true};  // sold out of no stock
    Pos.Serve({.Type = above,
               .Table = Table7,
               .Waiter = Lina,
               .Lines = {{Oil, 4, 2.995}, {.Material = Oil, .Quantity = 3, .Price = 10, .DiscountPercent = 10}},
               .Opened = March(19).At(DateTime::FromTime(20, 0, 0)),
               .Closed = March(19).At(DateTime::FromTime(21, 0, 0)),
               .PointOfSale = Front,
               .Discount = 2});
    Answers.clear();
    for (const auto& [user, discount] : {std::pair{1, 5.0}, std::pair{company.AddUser({.Level = 1}), 0.0}}) {
        LoginAs(user);
        SCOPED_TRACE(user);
        const ReportAnswer rows = OfTheDay(724, {{"Edt_Tbid", 7}});
        ASSERT_EQ(rows.Rows().size(), 1);
        EXPECT_DOUBLE_EQ(rows.Numbers("bill_disc").value(0), discount);
        if (discount == 0) {
            EXPECT_DOUBLE_EQ(rows.Numbers("total").value(0), 0);
            EXPECT_DOUBLE_EQ(rows.Numbers("gift").value(0), 0);
        }
        // 688 leaves out a discount of 0.
        QStringList listed;
        for (const QJsonValue& row : OfTheDay(688, {{"Edt_Tbid", 7}}).Rows())
            if (row["RowType_ID"].toInt() == SalesLine::Discount)
                listed << row["col_note"].toString();
        EXPECT_EQ(listed, discount == 0 ? QStringList() : QStringList{"5.00"});
        EXPECT_DOUBLE_EQ(DaysDiscount({}), TableBillsDiscount({}));
    }
}

}  // namespace

namespace {

// A line of free units alone, a rice of no units with a gift of one at 4 dinars beside 3 oils at 2.675 and 0.37
// dinars off the bill, books nothing: 853 does not list it, as it sold no unit to take a discount off, and the oils
// take the whole of the bill's discount, 0.375 dinars of their 8.025 (7.65 booked), 1.40 at home (28.69 of 30.09).
// They showed 2.92 dinars, as the rice took 2.54 of the bill's 7.65.
TEST_F(PosSoldLines, ItemDiscountsLeaveOutALineOfAGiftAloneAndGiveTheRestTheBillsDiscount)
{
    Answers = QList<bool>(8, true);
    Pos.Serve({.Lines = {{Oil, 3, 2.675}, {.Material = Rice, .Quantity = 0, .Price = 4, .Gift = 1}},
               .Opened = March(19).At(DateTime::FromTime(20, 0, 0)),
               .PointOfSale = Front,
               .Currency = Dinar,
               .Discount = 0.37});
    Answers.clear();
    const QString bill = QString::number(Db.RunSelect(Sql("select max(Bill_ID) from pos_bill"), 0));
    for (const int user : {1, company.AddUser({})}) {
        LoginAs(user);
        for (const auto& [values, discount] : {std::pair{ControlValues{}, 30.09375 - 28.69},
                                               std::pair{ControlValues{{"Frm_Currency", Dinar}}, 8.025 - 7.65}}) {
            SCOPED_TRACE(QString("user %1, %2").arg(user).arg(values.size()).toStdString());
            QStringList listed;
            for (const QJsonValue& value : OfTheDay(853, values).Rows()) {
                const QJsonObject row = value.toObject();
                if (row["bill_id"].toString() != bill)
                    continue;
                listed << row["Mat_NAme"].toString();
                EXPECT_NEAR(row["RowDiscount"].toDouble(), discount, 0.0051);
            }
            EXPECT_EQ(listed, QStringList{"Oil"});
        }
    }
}

}  // namespace

namespace {

// A table bill of oils from the main store and rices from the van, with a gift of each and 1.00 off: 688 leaves it out
// for a clerk kept to either store, as the reports of a bill by its header do, and 724 listed it to both, whole: to
// the clerk of the main store 527.61 of table bills, 24.00 of gifts and 21.73 off where 688 gave 496.61, 10.00 and
// 20.73; to the clerk of the van, who may see no line of the day, the day's five table bills. 724 now lists the bills
// that 688 counts, for the clerk of one store as for one of both.
TEST_F(PosSoldLines, AClerkKeptToSomeStoresIsShownTheTableBillsThatTheDaysSalesCount)
{
    using namespace SalesLine;
    Answers = QList<bool>(4, true);  // the rice is sold out of no stock in the van
    const ServedBill mixed =
        ServeAtSeven(Lina, {{.Material = Oil, .Quantity = 2, .Price = 10, .Gift = 1},
                            {.Material = Rice, .Quantity = 3, .Price = 4, .Gift = 1, .Store = Van}});
    Answers.clear();
    struct Seen
    {
        int Rows;
        double Total, Gifts, Discount;
    };
    const auto days = [&](const ControlValues& values) -> Seen {
        std::map<int, double> figures = DaysFigures(values);
        return {-1, figures[TableBillsValue], figures[Gifts], figures[Discount]};
    };
    const auto listed = [&](const ControlValues& values) -> Seen {
        const ReportAnswer tables = OfTheDay(724, values);
        return {int(tables.Rows().size()), Sum(tables.Numbers("total")), Sum(tables.Numbers("gift")),
                Sum(tables.Numbers("bill_disc"))};
    };
    struct Case
    {
        IdList Stores;
        Seen Expected;
    };
    // The bill at table 7 is a clerk's as far as its lines are: the oil 19.37 of its 1.00 off, and 0.62 of it
    // (20 of its 32), the rice 11.63 and 0.38.
    for (const Case& clerk : {Case{{}, {5, 527.61, 24, 21.73}}, Case{{Main, Van}, {5, 527.61, 24, 21.73}},
                              Case{{Main}, {5, 515.98, 20, 21.35}}, Case{{Van}, {1, 11.63, 4, 0.38}}}) {
        LoginAs(company.AddUser({.Stores = clerk.Stores}));
        for (const int table : {0, 7}) {
            SCOPED_TRACE(QString("stores %1, table %2").arg(clerk.Stores.ToText()).arg(table).toStdString());
            const ControlValues values{{"Edt_Tbid", table}};
            const Seen shown = listed(values);
            const Seen counted = days(values);
            EXPECT_DOUBLE_EQ(shown.Total, counted.Total);
            EXPECT_DOUBLE_EQ(shown.Gifts, counted.Gifts);
            EXPECT_DOUBLE_EQ(shown.Discount, counted.Discount);
            if (table == 0) {
                EXPECT_EQ(shown.Rows, clerk.Expected.Rows);
                EXPECT_DOUBLE_EQ(shown.Total, clerk.Expected.Total);
                EXPECT_DOUBLE_EQ(shown.Gifts, clerk.Expected.Gifts);
                EXPECT_DOUBLE_EQ(shown.Discount, clerk.Expected.Discount);
            }
        }
        const ReportAnswer seven = OfTheDay(724, {{"Edt_Tbid", 7}});
        ASSERT_EQ(seven.Rows().size(), 1);
        EXPECT_EQ(seven.Rows().first()["bill_id"].toString().toInt(), mixed.Id);
    }
}

}  // namespace

namespace {

// 688 has no filter of items, classes or gifts, and counts each bill whole; 724 keeps the lines of those filters alone
// in its gifts and discount. Under every filter that both have they show the table bills alike: their value, gifts,
// discount and VAT, by user, waiter, kind of payment, branch, currency and table, and for a clerk kept to one store.
TEST_F(PosSoldLines, TheTableBillsAndTheDaysSalesAgreeUnderEveryFilterThatBothHave)
{
    using namespace SalesLine;
    const QList<ControlValues> filters{{},
                                       {{"frm_users", 1}},
                                       {{"frm_users", Cashier}},
                                       {{"frm_garson", Karim}},
                                       {{"frm_garson", Lina}},
                                       {{"Cb_BillPayType", 1}},
                                       {{"Cb_BillPayType", 2}},
                                       {{"frm_bransh", North}},
                                       {{"Frm_Currency", Dinar}},
                                       {{"Edt_Tbid", 21}}};
    Answers = {true};  // the rice is sold out of no stock in the van
    ServeAtSeven(Karim, {{.Material = Oil, .Quantity = 2, .Price = 10, .Gift = 1},
                         {.Material = Rice, .Quantity = 3, .Price = 4, .Store = Van}});
    Answers.clear();
    for (const int user : {1, company.AddUser({.Stores = {Main}})}) {
        LoginAs(user);
        for (const ControlValues& values : filters) {
            SCOPED_TRACE(QString("user %1, %2 = %3")
                             .arg(user)
                             .arg(values.isEmpty() ? QString() : values.first().first)
                             .arg(values.isEmpty() ? QString() : values.first().second.toString())
                             .toStdString());
            std::map<int, double> days = DaysFigures(values);
            const ReportAnswer listed = OfTheDay(724, values);
            EXPECT_DOUBLE_EQ(days[TableBillsValue], Sum(listed.Numbers("total")));
            EXPECT_DOUBLE_EQ(days[Gifts], Sum(listed.Numbers("gift")));
            EXPECT_DOUBLE_EQ(days[Discount], Sum(listed.Numbers("bill_disc")));
            EXPECT_DOUBLE_EQ(days[Vat], Sum(listed.Numbers("BillVat")));
        }
    }
}

}  // namespace

namespace {

// A clerk of one store reads the part of a bill's discount that its save gave the lines he may see. Oil 2 x 10 at 50 %
// off its line, rice 3 x 4 from the van, 1.00 off the bill: the save gives the oil 0.45 of it (10 of 22) and the rice
// 0.55, so that each clerk's total and discount come to his lines' prices. Shared by the prices at read time (20 of
// 32), the oil's clerk read 9.55 and 10.62 off, the rice's 11.45 and 0.38.
TEST_F(PosSoldLines, AClerkOfOneStoreReadsThePartOfTheDiscountThatHisLinesBooked)
{
    using namespace SalesLine;
    Answers = QList<bool>(4, true);  // the rice is sold out of no stock in the van
    ServeAtSeven(Lina, {{.Material = Oil, .Quantity = 2, .Price = 10, .DiscountPercent = 50},
                        {.Material = Rice, .Quantity = 3, .Price = 4, .Store = Van}});
    Answers.clear();
    struct Case
    {
        IdList Stores;
        double Total, Discount;
    };
    for (const Case& clerk : {Case{{}, 21, 11}, Case{{Main}, 9.55, 10.45}, Case{{Van}, 11.45, 0.55}}) {
        LoginAs(company.AddUser({.Stores = clerk.Stores}));
        SCOPED_TRACE(clerk.Total);
        const ControlValues values{{"Edt_Tbid", 7}};
        const ReportAnswer tables = OfTheDay(724, values);
        std::map<int, double> figures = DaysFigures(values);
        EXPECT_DOUBLE_EQ(Sum(tables.Numbers("total")), clerk.Total);
        EXPECT_DOUBLE_EQ(Sum(tables.Numbers("bill_disc")), clerk.Discount);
        EXPECT_DOUBLE_EQ(figures[TableBillsValue], clerk.Total);
        EXPECT_DOUBLE_EQ(figures[Discount], clerk.Discount);
    }
}

}  // namespace

namespace {

// A clerk kept from Samir is given the table bills that 688 counts, but no bill of Samir by itself: 724 holds them in
// one row without a bill, number, table, waiter or time, as the sales analysis holds such lines, and its total is
// still 688's. It listed Samir's bill at table 2 by its number and time.
TEST_F(PosSoldLines, AClerkKeptFromAClientIsListedNoTableBillOfHisByItself)
{
    const ReportAnswer all = OfTheDay(724);
    QList<int> samirs;
    for (const QJsonValue& row : all.Rows())
        if (row["Client_Name"].toString() == "Samir")
            samirs << row["bill_id"].toString().toInt();
    ASSERT_EQ(samirs.size(), 1);
    const TestClient other = company.AddClient({.Name = "Other"});
    LoginAs(company.AddUser({.Accounts = {other.Account}}));
    const ReportAnswer seen = OfTheDay(724);
    int withoutBill = 0;
    for (const QJsonValue& row : seen.Rows()) {
        const int bill = row["bill_id"].toString().toInt();
        EXPECT_FALSE(samirs.contains(bill)) << bill;
        if (bill == 0) {
            ++withoutBill;
            EXPECT_EQ(row["bill_tid"].toString(), "");
            EXPECT_EQ(row["tb_code"].toString(), "");
            EXPECT_EQ(row["garcon_Name"].toString(), "");
            EXPECT_EQ(row["Client_Name"].toString(), "");
        }
    }
    EXPECT_EQ(withoutBill, 1);
    EXPECT_EQ(seen.Rows().size(), all.Rows().size());
    EXPECT_DOUBLE_EQ(Sum(seen.Numbers("total")), Sum(all.Numbers("total")));
    EXPECT_DOUBLE_EQ(Sum(seen.Numbers("total")), DaysFigures({})[SalesLine::TableBillsValue]);
}

}  // namespace
