// Figures that end on half a cent, bought on the 19th, each of its own material: the bill details, the item card and
// the stock valuation show each at the cent that the program rounds it to, a tie to the even cent, and so agree.
#include "accounts/AccFunctions.h"
#include "catalogue/Client.h"
#include "catalogue/stock/prices/PriceTypes.h"
#include "core/sql/WorkTables.h"
#include "reports/ReportColumn.h"
#include "session/Dc_Functions.h"
#include "session/records/Periods.h"
#include "support/Bills.h"
#include "support/ReportLedger.h"

using namespace testing;

namespace {

enum Report
{
    Valuation = 10,
    ItemCard = 14,
    BillDetails = 201,
};

struct HalfCent
{
    const char* Name;
    double Bought;  // at the price, on one purchase
    const char* Price;
    double Sold;  // afterwards, beyond the stock
    double Shown;
};

// What is left of each, valued at its cost, which is what its purchase booked: a half cent up and down to the even
// cent, on both sides of zero.
const HalfCent Cases[] = {
    {"Flour", 3, "81.225", 0, 243.68},
    {"Sugar", 3, "87.525", 0, 262.58},
    {"Salt", 1, "0.125", 0, 0.12},
    {"Yeast", 3, "0.125", 0, 0.38},
    {"Honey", 5, "1.001", 0, 5.00},
    {"Tea", 2, "3.0075", 0, 6.02},
    {"Gold", 1, "123456789012.345", 0, 123456789012.34},
    {"Mint", 1, "0.535", 6, -2.70},
    {"Sage", 1, "0.045", 2, -0.04},
};

class HalfCents : public ReportLedger
{
protected:
    HalfCents()
    {
        for (const HalfCent& half : Cases) {
            const double price = QString(half.Price).toDouble();
            const TestMaterial material =
                company.AddMaterial({.Name = half.Name, .SellPrice = price * 2, .BuyPrice = price});
            Materials.push_back(material);
            Purchases.push_back(SaveBill(19, company.NewPurchase(Supplier, {{material, half.Bought, price}})));
            if (half.Sold != 0) {
                Answers << true;  // to sell what the store lacks
                SaveBill(19, company.NewSale(Samir, {{material, half.Sold, price * 2}}));
            }
        }
    }

    // The price as the database holds it and the program reads it.
    static Extended Price(const HalfCent& half) { return StrToFloatDef(QString(half.Price), 0); }

    ReportAnswer Run(int report, const ControlValues& values = {}) { return RunReport(session, report, values); }

    // Each material's row of the valuation at the price kind.
    std::map<QString, QJsonObject> Valued(int kind)
    {
        const ReportAnswer valued = Run(Valuation, {{"chk_IgnorZeroBalance", false},
                                                    {"ch_jumpNegMat", false},
                                                    {"ch_GroupBy", "0"},
                                                    {"Cb_Ut", 1},
                                                    {"Frm_PrType1", kind}});
        std::map<QString, QJsonObject> rows;
        for (const QJsonValue& row : valued.Rows())
            rows[row["Mat_NAme"].toString()] = row.toObject();
        return rows;
    }

    const TBc_Functions& functions = *session.Functions;
    QList<TestMaterial> Materials;
    QList<int> Purchases;
};

TEST_F(HalfCents, EveryReportShowsAFigureAtTheCentThatTheProgramRoundsItTo)
{
    const std::map<QString, QJsonObject> atCost = Valued(PriceKind::Cost);
    const std::map<QString, QJsonObject> atAverage = Valued(PriceKind::AverageBuy);
    for (qsizetype i = 0; i < Materials.size(); ++i) {
        const HalfCent& half = Cases[i];
        SCOPED_TRACE(half.Name);
        const Extended left = Extended(half.Bought) - Extended(half.Sold);
        const Extended booked = functions.RoundVal(Extended(half.Bought) * Price(half));
        const Extended value = half.Sold != 0 ? left * booked / Extended(half.Bought) : booked;
        ASSERT_EQ(double(functions.RoundVal(value)), half.Shown);

        // The card values what is left at the cost of its last row, the valuation at the lines' costs.
        const ReportAnswer card = Run(ItemCard, {{"F_Material", Materials[i].Id}, {"CB_Ut", 1}});
        ASSERT_FALSE(card.Numbers("AllPrice").isEmpty());
        EXPECT_EQ(card.Numbers("AllPrice").last(), half.Shown);
        ASSERT_TRUE(atCost.contains(half.Name));
        EXPECT_EQ(atCost.at(half.Name)["Mat_Amount"].toDouble(), half.Shown);

        // The average price of the balance, of what the purchase booked at the cent, is kept to the quantities'
        // decimals, and rounds there as the program does.
        ASSERT_TRUE(atAverage.contains(half.Name));
        const Extended average = functions.RoundCount(booked / Extended(half.Bought));
        EXPECT_EQ(atAverage.at(half.Name)["ItemsPr"].toDouble(), double(average));
        EXPECT_EQ(atAverage.at(half.Name)["Mat_Amount"].toDouble(), double(functions.RoundVal(left * average)));
    }
}

// The purchases' lines and bills in the bill details: the line's total, the bill's and the one that the bill keeps
// are one figure, and with purchases shown below zero the same figure below zero.
TEST_F(HalfCents, TheBillDetailsShowALineAsItsBillDoes)
{
    for (const bool negative : {false, true}) {
        SCOPED_TRACE(negative ? "purchases below zero" : "as they are");
        const ReportAnswer details = Run(BillDetails, {{"DatetimeFrom", Day(2024, 3, 19)},
                                                       {"DateTimeTo", Day(2024, 3, 19)},
                                                       {"Frm_bill", QString::number(Template::PurchaseBill)},
                                                       {"ch_ShowBuyAsNeg", negative}});
        std::map<QString, std::pair<double, double>> shown;  // the line's total and its bill's
        double bill = 0;
        for (const QJsonValue& row : details.Rows()) {
            if (row["Col_MatName"].toString().isEmpty())
                bill = row["Col_Tot"].toDouble();
            else
                shown[row["Col_MatName"].toString()] = {row["Col_Tot"].toDouble(), bill};
        }
        for (qsizetype i = 0; i < Materials.size(); ++i) {
            const HalfCent& half = Cases[i];
            SCOPED_TRACE(half.Name);
            const double expected = double(functions.RoundVal(Extended(half.Bought) * Price(half)));
            const double stored = Db.RunSelect(Sql("select Total from bill where Bill_ID = {}", Purchases[i]), 0.0);
            EXPECT_EQ(stored, expected);
            ASSERT_TRUE(shown.contains(half.Name));
            EXPECT_EQ(shown[half.Name].first, negative ? -expected : expected);
            EXPECT_EQ(shown[half.Name].second, negative ? -expected : expected);
        }
    }
}

}  // namespace

namespace {

// A receipt of half a cent from a client of her own: the row of the statement and its totals show one figure.
TEST_F(HalfCents, AStatementShowsAPostingAsItsTotals)
{
    const TestClient nour = company.AddClient({.Name = "Nour"});
    SaveReceipt(19, nour, 0.125);
    SaveReceipt(19, nour, 0.375);
    const ReportAnswer statement = RunReport(session, 63, {{"Frame_Acc_Client", nour.Id}});
    QList<double> received;
    for (const QJsonValue& row : statement.Rows()) {
        if (row["daen"].toDouble() != 0 && row["description"].toString() != session.Text(1130_tag))
            received << row["daen"].toDouble();
    }
    EXPECT_THAT(received, ElementsAre(0.12, 0.38));
    EXPECT_EQ(statement.Total("daen"), 0.5);
}

}  // namespace

namespace {

// The grid shows a figure of money at the company's decimals with its own picture, which takes a half up: a figure
// that came unrounded would show there a half cent otherwise than in the reports. Every figure of money that the
// reports of these books write in their rows is at a cent already (the totals are written as text, rounded).
TEST_F(HalfCents, NoReportLeavesAHalfCentToTheGrid)
{
    const TestClient nour = company.AddClient({.Name = "Nour"});
    SaveReceipt(19, nour, 0.125);
    const std::pair<int, ControlValues> runs[] = {
        {63, {{"Frame_Acc_Client", nour.Id}}},
        {BillDetails, {{"DatetimeFrom", Day(2024, 3, 19)}, {"DateTimeTo", Day(2024, 3, 19)}}},
        {ItemCard, {{"F_Material", Materials[0].Id}, {"CB_Ut", 1}}},
        {ItemCard, {{"F_Material", Materials[7].Id}, {"CB_Ut", 1}}},
        {Valuation, {{"chk_IgnorZeroBalance", false}, {"ch_GroupBy", "0"}, {"Cb_Ut", 1}}},
        {509, {}},
        {540, {}},
        {685, {}},
    };
    for (const auto& [report, values] : runs) {
        SCOPED_TRACE(report);
        const ReportAnswer answer = Run(report, values);
        int checked = 0;
        for (const QJsonValue& field : answer.Document["datafields"].toArray()) {
            if (field["itype"].toInt() != int(ColumnType::Amount))
                continue;
            const QString name = field["name"].toString();
            for (const QJsonValue& row : answer.Rows()) {
                if (row[name].isDouble()) {
                    ++checked;
                    EXPECT_EQ(row[name].toDouble(), double(functions.RoundVal(row[name].toDouble())))
                        << name.toStdString();
                }
            }
        }
        EXPECT_GT(checked, 0) << "figures of money";
    }
}

}  // namespace

namespace {

// A sale of 10.09 in a currency at half the basic one is 5.045 in the basic currency: the client's last debit, his
// figures and the reports of his books show it at the even cent, 5.04, as his posting rounds in the program.
TEST_F(HalfCents, ASaleOfAHalfCentInTheBasicCurrencyShowsOneFigureEverywhere)
{
    const int lira = company.AddCurrency({.Name = "Lira", .Rate = 0.5});
    const TestClient rania = company.AddClient({.Name = "Rania"});
    auto bill = company.NewSale(rania);
    bill->Setcur_id(lira);
    company.AddLine(*bill, {Materials[0], 1, 10.09});
    bill->PaymentCondition->SetPaymentConditionVal({.pc_count = 6});
    bill->PaymentCondition->MaturityDate = March(25);
    Answers << true;  // to sell what the store lacks
    SaveBill(19, std::move(bill));
    const double shown = 5.04;
    ASSERT_EQ(double(functions.RoundVal(Extended(10.09) * 0.5)), shown);

    const LastMoveFilter last{.AccMtype = MoveKind::BillDebit, .CurAccId = rania.Account};
    EXPECT_EQ(double(session.AccFunctions->GetLastAccMove(last).Value), shown);
    WorkTables tables(*session.Connection);
    session.AccFunctions->GetLastAccMoveTbl(tables, "last_moves", {.CurAccId = rania.Account, .GroupByAcc = true});
    EXPECT_EQ(session.Connection->RunSelect("select mm_Val from last_moves", 0.0), shown);

    const ReportAnswer balances = Run(187, {{"Frm_Client", rania.Id}});
    EXPECT_THAT(balances.Numbers("LastMadeanmm_Val"), ElementsAre(shown));
    EXPECT_THAT(balances.Numbers("madeen"), ElementsAre(shown));
    EXPECT_THAT(Run(25, {{"Frame_Acc1", rania.Account}}).Numbers("madean"), Contains(shown));
    EXPECT_THAT(Run(63, {{"Frame_Acc_Client", rania.Id}}).Numbers("madean"), Contains(shown));
    const ReportAnswer details = Run(BillDetails, {{"DatetimeFrom", Day(2024, 3, 19)},
                                                   {"DateTimeTo", Day(2024, 3, 19)},
                                                   {"Frm_bill", QString::number(Template::SalesBill)}});
    EXPECT_THAT(details.Numbers("Col_Tot"), Contains(shown));
    const ReportAnswer due = Run(524, {{"F_Client", rania.Id}});
    EXPECT_THAT(due.Numbers("orginalVal"), ElementsAre(shown));
    EXPECT_THAT(due.Numbers("remainval"), ElementsAre(shown));

    // The client's card: his sales, and the discount that his turnover earns.
    const TBC_Client client(session, rania);
    EXPECT_EQ(double(client.TotalSales(Period::ThisMonth, BasicCurrencyId)), shown);
    Db.Execute(R"(insert into clientdsiclass (cdc_FromVal, cdc_ToVal, cdc_collection, cdc_per)
                  values (5, 5.044, 0, 3), (5.045, 6, 0, 7))");
    SetOption("ClientDisok", 1);
    EXPECT_EQ(double(session.AccFunctions->GetClientDisCountByClasses(
                  {.Client_id = rania.Id, .Acc_id = rania.Account, .CurDate = March(20)})),
              3);

    // A cash sale, which the statement shows on both sides where the company asks for it.
    SetOption("ClientDisok", 0);
    auto cash = company.NewSale(rania);
    cash->Setcur_id(lira);
    company.AddLine(*cash, {Materials[1], 1, 10.09});
    cash->Setpay_type(true);
    Answers << true;
    SaveBill(19, std::move(cash));
    SetOption("ShowMadeanDaenInCashBill", 1);
    const ReportAnswer bothSides = Run(63, {{"Frame_Acc_Client", rania.Id}, {"cb_show_options", "4,8"}});
    EXPECT_THAT(bothSides.Numbers("madean"), AllOf(Contains(shown).Times(2), Not(Contains(5.05))));
    EXPECT_THAT(bothSides.Numbers("daen"), AllOf(Contains(shown), Not(Contains(5.05))));
}

}  // namespace
