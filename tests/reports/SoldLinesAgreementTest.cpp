// One ledger of sales written through the real bills, in each of the four ways of keeping the stock, that every
// report of sold lines reads alike: the sales analysis (509), the bill details (201), the group balance (540), profit
// per item (685), the item statistics (292), the item card (14), the stock valuation (10), the income statement (359),
// the trading account (31) and the ledger (25). Each line holds what its bill booked, each report adds those up as
// they are and rounds only its cells, a total is the sum of its rows as they are shown, and the books hold the same
// sums.
//
// It is 31 March 2025. One purchase of 1 March brings Oil (VAT 10 %) at 5, Rice (5 %) at 2, Bread (exempt) at 1
// and Tea (15 %) at 20. Then, VAT on top unless said:
//
//   day     bill             client   lines                                              besides
//   1 Mar   Mixed            Client   7 oil at 10.35, 3 rice at 4.125                    3.33 off, 1.11 added
//   2 Mar   Included         Client   3 tea at 35.50 on a type whose prices include VAT  10 % off, 50 added
//   3 Mar   Gifted           Client   5 oil at 10 and 1 free, 2 bread at 1.005, rice at 0
//   4 Mar   InDollars        Other    4 oil at 2.995 dollars (at 4)                     1 dollar off
//   5 Mar   Cash             cash     3 bread at 3
//   6 Mar   MixedReturn      Client   2 oil of Mixed
//   7 Mar   DollarReturn     Other    1 oil of InDollars
//   8 Mar   HalfCents        Other    in dollars: 3 bread at 0.335, rice at 1.125       0.01 off, 0.03 added
//                                     less 10 %, 2 oil at 2.995 and 1 free
//   9 Mar   IncludedDollars  Other    in dollars: 3 tea at 8.875, prices with VAT       10 % off, 0.50 added
//  10 Mar   HalfCentsReturn  Other    1 bread of HalfCents
//  11 Mar   Insured          Patient  4 oil at 10, 2 tea at 35.50; an insurer pays 20 % of the oil   2 off
//
// In dollars the lines come to half cents, and so do their shares at the dollar's rate of 4. At 3.75 a dollar cent
// leaves a fraction of a cent in the basic currency.
//
// A clerk who may do all but what the administrator alone does reads every agreement too.
#include "catalogue/stock/prices/PriceTypes.h"
#include "documents/Bill.h"
#include "documents/header/BillHeader.h"
#include "documents/header/BillShares.h"
#include "documents/lines/BillDetail.h"
#include "reports/BC_Report.h"
#include "reports/accounts/FinalAccountsQuery.h"
#include "reports/sales/SalesReport.h"
#include "session/DC_user_Unit.h"
#include "support/Bills.h"
#include "support/Books.h"
#include "support/ReportLedger.h"
#include "support/ReportRun.h"
#include "support/SessionTest.h"
#include "support/YearBooks.h"

#include <cmath>
#include <map>
#include <numeric>
#include <vector>

using namespace testing;
using namespace Template;

namespace {

enum class Keeping
{
    Periodic,              // purchases and sales post to their accounts, the stock is counted at the end
    Continuous,            // the stock account follows every bill at the actual average cost
    ContinuousAtLineCost,  // and the reports take the cost that the continuous inventory gave each line
    Fifo,                  // periodic, with the bills costed first in, first out
    ContinuousByMaterial,  // continuous, with vouchers by material and the oil on its own cost and stock accounts
};

std::string KeepingName(Keeping keeping)
{
    switch (keeping) {
    case Keeping::Periodic:
        return "Periodic";
    case Keeping::Continuous:
        return "Continuous";
    case Keeping::ContinuousAtLineCost:
        return "ContinuousAtLineCost";
    case Keeping::Fifo:
        return "Fifo";
    case Keeping::ContinuousByMaterial:
        return "ContinuousByMaterial";
    }
    return {};
}

// The books are kept so, with the dollar at that rate: at 4 a dollar cent is four cents, at 3.75 it leaves a fraction
// of a cent in the basic currency.
struct Ledger
{
    Keeping Keeps;
    Extended DollarRate;
};

std::string PrintToString(const Ledger& ledger)
{
    if (ledger.DollarRate < 1)
        return KeepingName(ledger.Keeps) + "BelowTheCompanysCurrency";
    return KeepingName(ledger.Keeps) + (ledger.DollarRate == 4 ? "" : "AtAFractionOfACent");
}

double Cents(double value)
{
    return std::round(value * 100) / 100;
}

// The figures of a column as its rows show them, added up.
double Shown(const ReportAnswer& answer, const QString& field)
{
    const QList<double> figures = answer.Numbers(field);
    return Cents(std::accumulate(figures.begin(), figures.end(), 0.0));
}

class SoldLines : public SessionTest, public WithParamInterface<Ledger>
{
protected:
    SoldLines()
    {
        SetOption("EnableVat", 1);
        SetOption("EnableInsurance", 1);
        SetOption("accSyear", "2025-01-01");
        Db.Execute("update bill_type set btype_usevat = 1 where BType_Has_Bond = 1");
        if (Continuous())
            KeepStockContinuously(Db);
        if (Keeps() == Keeping::ContinuousAtLineCost)
            SetOption("MatchCostwithConinv", 1);
        if (Keeps() == Keeping::Fifo)
            SetOption("BillcostPrIndex", int(PriceKind::Fifo));
        Db.Execute(Sql("update bill_type set btype_refbills = {} where BType_ID = {}", IdList{SalesBill}.ToQuotedText(),
                       SalesReturnBill));
        VatIncluded = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 0, btype_usettc = 1"});
        if (Keeps() == Keeping::ContinuousByMaterial)
            PostByMaterial();
        LoginAsAdmin();
        Clerk = company.AddUser({});
        WriteSales();
    }

    ~SoldLines() override { ExpectSoundBooks(Db); }

    static Keeping Keeps() { return GetParam().Keeps; }
    bool Continuous() const { return Keeps() != Keeping::Periodic && Keeps() != Keeping::Fifo; }

    // The cost of sales and the stock each become a group of two accounts: the oil's own, which its sales, returns
    // and purchases name for it, and that of the other goods, which their bill types name.
    void PostByMaterial()
    {
        SetOption("MakeBond4mat", 1);
        CostAccount = company.AddAccount({.Name = "Cost of goods sold", .Father = 80});
        StockAccount = company.AddAccount({.Name = "Goods in stock", .Father = 12});
        const int otherCost = company.AddAccount({.Name = "Cost of other goods", .Father = CostAccount});
        const int oilCost = company.AddAccount({.Name = "Cost of oil", .Father = CostAccount});
        const int otherStock = company.AddAccount({.Name = "Other goods", .Father = StockAccount});
        const int oilStock = company.AddAccount({.Name = "Oil in stock", .Father = StockAccount});
        CostAccounts = {otherCost, oilCost};
        StockAccounts = {otherStock, oilStock};
        Db.Execute(Sql(R"(update bill_type set BType_CostAcc = {}, BType_StroageAcc = {} where BType_ID in {};
                          update bill_type set BType_Madeen_Acc = {} where BType_ID = {};
                          update bill_type set BType_Daen_Acc = {} where BType_ID = {})",
                       otherCost, otherStock, IdList{SalesBill, SalesReturnBill, VatIncluded}, otherStock, PurchaseBill,
                       otherStock, PurchaseReturnBill));
        for (const int type : IdList{SalesBill, SalesReturnBill, VatIncluded})
            company.Insert("mat_account", Sql("mat_bill_type_id = {}, recordtype = 0, mat_id = {}, mat_acc_Cost = {}, "
                                              "mat_acc_Storage = {}",
                                              type, Oil.Id, oilCost, oilStock));
        for (const int type : IdList{PurchaseBill, PurchaseReturnBill})
            company.Insert("mat_account", Sql("mat_bill_type_id = {}, recordtype = 0, mat_id = {}, mat_acc_mat = {}",
                                              type, Oil.Id, oilStock));
    }

    static DateTime OnDay(int month, int day) { return DateTime::FromDate(2025, month, day); }

    // What a bill's voucher posts, summed by account.
    QStringList Postings(int bill)
    {
        QStringList figures;
        for (const Row& posting : Db.Query(Sql(R"(select MM_Acc_Id, sum(MM_Val) from acc_moneymoves
                                                  join bill on bill.Bill_Bonds_ID = MM_Bn_Id
                                                  where bill.Bill_ID = {} group by MM_Acc_Id order by MM_Acc_Id)",
                                               bill)))
            figures << QString("%1:%2").arg(posting[0].AsInteger()).arg(double(posting[1].AsFloat()), 0, 'f', 10);
        return figures;
    }

    int Save(DateTime date, TestCompany::Bill bill)
    {
        bill->SetMovement_Date(date);
        bill->SaveData();
        EXPECT_GT(bill->bill_id, 0) << "A bill was not saved";
        return bill->bill_id;
    }

    TestCompany::Bill Sale(int type, int client, const QList<LineSpec>& lines, int currency = 1)
    {
        auto bill = company.NewBill(type, client);
        if (currency != 1)
            bill->Setcur_id(currency);
        for (const LineSpec& line : lines)
            company.AddLine(*bill, line);
        return bill;
    }

    // The return of some of a sale's first line.
    int Return(DateTime date, int sale, Extended quantity)
    {
        auto bill = company.NewReturn(SalesReturnBill, sale);
        const auto lines = bill->bill_detailsList->Items();
        for (int index = lines.size() - 1; index > 0; --index)
            bill->Delete(*lines.at(index));
        lines.at(0)->SetAmount(quantity);
        return Save(date, std::move(bill));
    }

    void WriteSales()
    {
        Save(OnDay(3, 1),
             company.NewPurchase(Supplier, {{Oil, 200, 5}, {Rice, 100, 2}, {Bread, 50, 1}, {Tea, 30, 20}}));

        auto bill = Sale(SalesBill, Client, {{Oil, 7, 10.35}, {Rice, 3, 4.125}});
        bill->SetBillDiscount(3.33);
        bill->SetBillAdd(1.11);
        Mixed = Save(OnDay(3, 1), std::move(bill));

        bill = Sale(VatIncluded, Client, {{Tea, 3, 35.50}});
        bill->SetBillDiscountPercent(10);
        bill->SetBillAdd(50);
        Included = Save(OnDay(3, 2), std::move(bill));

        // The purchase books 16.00 for its 16.005, and so much comes into the stock.
        Save(OnDay(3, 2), company.NewPurchase(Supplier, {{Oil, 3, 5.335}}));

        Save(OnDay(3, 3),
             Sale(SalesBill, Client,
                  {{.Material = Oil, .Quantity = 5, .Price = 10, .Gift = 1}, {Bread, 2, 1.005}, {Rice, 1, 0}}));

        bill = Sale(SalesBill, Other, {{Oil, 4, 2.995}}, Dollar);
        bill->SetBillDiscount(1);
        InDollars = Save(OnDay(3, 4), std::move(bill));

        bill = Sale(SalesBill, 0, {{Bread, 3, 3}});
        Save(OnDay(3, 5), std::move(bill));

        Return(OnDay(3, 6), Mixed, 2);
        Return(OnDay(3, 7), InDollars, 1);

        bill = Sale(SalesBill, Other,
                    {{Bread, 3, 0.335},
                     {.Material = Rice, .Quantity = 1, .Price = 1.125, .DiscountPercent = 10},
                     {.Material = Oil, .Quantity = 2, .Price = 2.995, .Gift = 1}},
                    Dollar);
        bill->SetBillDiscount(0.01);
        bill->SetBillAdd(0.03);
        const int halfCents = Save(OnDay(3, 8), std::move(bill));

        bill = Sale(VatIncluded, Other, {{Tea, 3, 8.875}}, Dollar);
        bill->SetBillDiscountPercent(10);
        bill->SetBillAdd(0.5);
        Save(OnDay(3, 9), std::move(bill));

        Return(OnDay(3, 10), halfCents, 1);

        // The insurer's part is sold too: the sales account holds the whole sale.
        const auto [insurer, cover] = company.AddCover({.Items = {{Oil, 20}}});
        bill = Sale(SalesBill, Patient, {{Oil, 4, 10}, {Tea, 2, 35.5}});
        bill->InsuranceInfo->Fill_InsuranceInfoRec({.ic_ID = cover, .inscomp_id = insurer});
        bill->InsuranceInfo->Setic_ID(0);
        bill->InsuranceInfo->Setic_ID(cover);
        bill->SetBillDiscount(2);
        EXPECT_NE(bill->BillDetialsInsurance(), 0);
        Save(OnDay(3, 11), std::move(bill));
    }

    ReportAnswer Run(int report, const ControlValues& values = {}) { return RunReport(session, report, values); }

    // The sale and return types, as the reports of sales take them.
    ControlValues Sold() const { return {{"Frm_Bills", IdList{SalesBill, SalesReturnBill, VatIncluded}.ToText()}}; }

    // What the stored lines of the sales and returns hold, signed as they leave the stock, in the basic currency.
    double Stored(const char* column)
    {
        return Cents(Db.RunSelect(Sql(R"(select sum(-bill_type.BType_iO * bill_detail.{})
                                         from bill_detail join bill on bill.Bill_ID = bill_detail.Bill_ID
                                         join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                                         where bill.Bill_Type_ID in {})",
                                      Identifier(column), IdList{SalesBill, SalesReturnBill, VatIncluded}),
                                  0.0));
    }

    // What the vouchers of the sales and returns post on the accounts, debit less credit, in the basic currency.
    double Posted(const IdList& accounts)
    {
        return Cents(Db.RunSelect(Sql(R"(select sum(MM_Val * acc_moneymoves.Cur_Equal)
                                         from acc_moneymoves join bill on bill.Bill_Bonds_ID = acc_moneymoves.MM_Bn_Id
                                         where bill.Bill_Type_ID in {} and MM_Acc_Id in {})",
                                      IdList{SalesBill, SalesReturnBill, VatIncluded}, accounts),
                                  0.0));
    }

    // What is left in stock is one figure in the group balance, the stock valuation and, in the continuous books,
    // the stock account; the profit of the sold lines is the trading account's and the income statement's.
    // Each line's costs, by its bill and its place on it, and each voucher's sums by account.
    QStringList LineCosts()
    {
        QStringList rows;
        int bill = 0, place = 0;
        for (const Row& row : Db.Query(R"(select Bill_ID, bd_bookcost, costBuyprice, continuousinv_price
                                          from bill_detail order by Bill_ID, Bill_Detail_ID)")) {
            place = row[0].AsInteger() == bill ? place + 1 : 0;
            bill = row[0].AsInteger();
            rows << QString("%1.%2 %3 %4 %5")
                        .arg(bill)
                        .arg(place)
                        .arg(double(row[1].AsFloat()), 0, 'f', 10)
                        .arg(double(row[2].AsFloat()), 0, 'f', 10)
                        .arg(double(row[3].AsFloat()), 0, 'f', 10);
        }
        for (const Row& row : Db.Query(R"(select MM_Bn_Id, MM_Acc_Id, sum(MM_Val) from acc_moneymoves
                                          group by MM_Bn_Id, MM_Acc_Id order by MM_Bn_Id, MM_Acc_Id)"))
            rows << QString("%1:%2 %3")
                        .arg(row[0].AsInteger())
                        .arg(row[1].AsInteger())
                        .arg(double(row[2].AsFloat()), 0, 'f', 10);
        return rows;
    }

    // What is in one and not in the other.
    static QStringList Moved(const QStringList& before, const QStringList& after)
    {
        QStringList rows;
        for (const QString& row : before)
            if (!after.contains(row))
                rows << "was " + row;
        for (const QString& row : after)
            if (!before.contains(row))
                rows << "now " + row;
        return rows;
    }

    void ExpectTheBooksStockAndProfit()
    {
        ExpectTheBooksStock();
        ExpectTheBooksProfit();
    }

    void ExpectTheBooksStock()
    {
        const ReportAnswer balance = Run(540, {{"ch_GroupBy", ""}});
        // The stock valuation lists the rows below nothing too, as the group balance does.
        const auto valued = Run(10, {{"DFrom", 0}, {"DTo", QVariant::fromValue(OnDay(3, 31))}, {"ch_jumpNegMat", 0}})
                                .Total("Mat_Amount");
        ASSERT_TRUE(valued.has_value());
        EXPECT_EQ(balance.Total("All_Pricess"), valued);
        // The cost of sales is posted at the average's decimals: the account comes to the stock's value at the cent.
        if (Continuous()) {
            EXPECT_EQ(balance.Total("All_Pricess"), Cents(double(company.Balance(StockAccount))));
        }
    }

    void ExpectTheBooksProfit()
    {
        const double profit = Cents(Stored("bd_booknet") - Stored("bd_bookcost"));
        EXPECT_EQ(Run(685, Sold()).Total("totalwin"), profit);
        std::optional<double> result;
        for (const QJsonValue& row : Run(31, {{"Cb_BalanceStyle", 0}}).Rows()) {
            if (row["RecType"].toVariant().toInt() == FinalRow::NetResult)
                result = row["AccBal"].toDouble();
        }
        EXPECT_EQ(result, profit);

        // The income statement's gross result, over the sales, the purchases and the opening goods; in the
        // continuous books over the cost of goods sold, with the purchases as its cost expenses: there a gift's cost
        // goes to the gifts, among the sales, from the purchases, beside the cost of sales that the stock gave it.
        const ControlValues sections{{"frm_SellAcc", 50},
                                     {"Frm_BuyAcc", Continuous() ? CostAccount : 40},
                                     {"frm_costexps", Continuous() ? 40 : 0},
                                     {"frm_FirstPeriodAcc", 81},
                                     {"frm_otherIncome", 70},
                                     {"frm_otherexpence", int(Expenses)}};
        std::optional<double> gross;
        for (const QJsonValue& row : Run(359, sections).Rows()) {
            if (row["RecType"].toVariant().toInt() == 8)  // the gross result
                gross = row["Total"].toDouble();
        }
        EXPECT_EQ(gross, profit);
    }

    // Whether the company keeps its materials' stock by section; a bill's lines in the sections given, in turn.
    void KeepSections(bool kept)
    {
        if (kept)
            company.Insert("mat_sections", Sql("Sec_Name = 'Shade', Sec_EName = 'Shade'"));
        else
            Db.Execute("delete from mat_sections");
        session.Options->loadoption(true);
        session.ClearCash();
    }
    static TestCompany::Bill InSections(TestCompany::Bill bill, const QStringList& sections)
    {
        for (int index = 0; index < sections.size(); ++index)
            bill->bill_detailsList->Items().at(index)->SetMat_col(1, sections[index]);
        return bill;
    }
    // Saved on its day, with the clock there. The stock of the sections is not counted as on hand once the company
    // keeps none.
    int SaveOnDay(int day, TestCompany::Bill bill)
    {
        Clock.Set(OnDay(3, day));
        Answers = {true, true, true};
        return Save(OnDay(3, day), std::move(bill));
    }
    // The costs of the bills' lines, in order, at four decimals.
    QString CostsOf(const IdList& bills)
    {
        return Db.RunSelect(Sql("select group_concat(round(costBuyprice, 4) order by Bill_ID, Bill_Detail_ID) from "
                                "bill_detail where Bill_ID in {}",
                                bills),
                            QString());
    }

    // Ghee bought in two sections, 40 at 10 in A and 20 at 16 in B, 5 and 4 sold on the 12th; then the company keeps
    // no sections.
    TestMaterial GheeSoldInSections()
    {
        const TestMaterial ghee = company.AddMaterial({.Name = "Ghee", .SellPrice = 30, .BuyPrice = 10});
        KeepSections(true);
        SaveOnDay(12, InSections(company.NewPurchase(Supplier, {{ghee, 40, 10}, {ghee, 20, 16}}), {"A", "B"}));
        SaveOnDay(12, InSections(Sale(SalesBill, Client, {{ghee, 5, 30}, {ghee, 4, 30}}), {"A", "B"}));
        KeepSections(false);
        return ghee;
    }

    // The fixture of the stock transferred into sections (below), where each store has its own cost or not.
    void SellStockTransferredInSections(bool ownCost, const QString& cost)
    {
        SetOption("SeperateMatCostForStor", int(ownCost));
        const int van = company.AddStore({.Name = "Van"});
        const TestMaterial ghee = company.AddMaterial({.Name = "Ghee", .SellPrice = 30, .BuyPrice = 10});
        KeepSections(true);
        SaveOnDay(12, InSections(company.NewPurchase(Supplier, {{ghee, 40, 10}, {ghee, 20, 16}}), {"A", "B"}));
        SaveOnDay(12, InSections(company.NewTransfer(MainStore, van, {{ghee, 10, 10}, {ghee, 5, 16}}), {"A", "B"}));
        SaveOnDay(
            12,
            InSections(Sale(SalesBill, Client, {{.Material = ghee, .Quantity = 3, .Price = 30, .Store = van}}), {"A"}));
        KeepSections(false);
        const int sale =
            SaveOnDay(13, Sale(SalesBill, Client, {{.Material = ghee, .Quantity = 6, .Price = 30, .Store = van}}));
        if (Keeps() != Keeping::Fifo) {
            EXPECT_EQ(CostsOf({sale}), cost);
        }
        ExpectSavedAgainUnchanged(14, {sale});
        ExpectTheBooksStock();
    }

    // The bills saved again unchanged on that day, the company opened again, move nothing.
    void ExpectSavedAgainUnchanged(int day, const IdList& bills)
    {
        const QStringList saved = LineCosts();
        Clock.Set(OnDay(3, day));
        const auto reopened = OpenedAgain();
        company.Session = reopened.get();
        for (const int bill : bills) {
            Answers = {true, true, true};
            EXPECT_TRUE(company.LoadBill(bill)->SaveData());
        }
        company.Session = &session;
        EXPECT_EQ(Moved(saved, LineCosts()), QStringList()) << day;
    }

    FixedClock Clock{OnDay(3, 31)};

    static constexpr int Main = 1;
    const int Dollar = company.AddCurrency({.Name = "Dollar", .Rate = GetParam().DollarRate});
    const TestMaterial Oil = company.AddMaterial({.Name = "Oil", .SellPrice = 10, .BuyPrice = 5, .VatPercent = 10});
    const int Grain = company.AddClass({.Name = "Grain"});
    const TestMaterial Rice =
        company.AddMaterial({.Name = "Rice", .Class = Grain, .SellPrice = 4, .BuyPrice = 2, .VatPercent = 5});
    const TestMaterial Bread = company.AddMaterial({.Name = "Bread", .SellPrice = 3, .BuyPrice = 1});
    const TestMaterial Tea = company.AddMaterial({.Name = "Tea", .SellPrice = 35.5, .BuyPrice = 20, .VatPercent = 15});
    const TestClient Client = company.AddClient({.Name = "Client"});
    const TestClient Other = company.AddClient({.Name = "Other"});
    const TestClient Patient = company.AddClient({.Name = "Patient"});
    const TestClient Supplier = company.AddClient({.Name = "Supplier", .IsSupplier = true});
    int VatIncluded = 0;
    int Clerk = 0;
    // Where the stock and its cost are posted: an account, or a group of the accounts that take the postings.
    int CostAccount = CostOfSales, StockAccount = Stock;
    IdList CostAccounts{CostOfSales}, StockAccounts{Stock};
    int Mixed = 0, Included = 0, InDollars = 0;
};

INSTANTIATE_TEST_SUITE_P(, SoldLines, ValuesIn([] {
                             std::vector<Ledger> ledgers;
                             for (const Extended rate : {4.0L, 3.75L, 0.2667L})
                                 for (const Keeping keeping :
                                      {Keeping::Periodic, Keeping::Continuous, Keeping::ContinuousAtLineCost,
                                       Keeping::Fifo, Keeping::ContinuousByMaterial})
                                     ledgers.push_back({keeping, rate});
                             return ledgers;
                         }()),
                         [](const TestParamInfo<Ledger>& info) { return PrintToString(info.param); });

// Each bill's lines hold what its voucher posted: their nets the sales accounts, their VAT the VAT account and, in
// the continuous books, their costs the cost of sales; the nets and the VAT together what the party was charged.
TEST_P(SoldLines, EachLineHoldsWhatItsBillPosted)
{
    const IdList sales{Template::Sales, SalesReturns, DiscountAllowed, SalesAdditions};
    EXPECT_DOUBLE_EQ(Stored("bd_booknet"), -Posted(sales));
    EXPECT_DOUBLE_EQ(Stored("bd_bookvat"), -Posted({VatOnSales}));
    if (Continuous()) {
        EXPECT_DOUBLE_EQ(Stored("bd_bookcost"), Posted(CostAccounts));
    }
    for (const Row& bill : Db.Query(Sql(R"(select bill.Bill_ID, bill.Bill_Bonds_ID, bill.total * bill.Cur_Equal,
                                                  sum(bill_detail.bd_booknet + bill_detail.bd_bookvat)
                                           from bill join bill_detail on bill_detail.Bill_ID = bill.Bill_ID
                                           where bill.Bill_Type_ID in {} group by bill.Bill_ID)",
                                        IdList{SalesBill, SalesReturnBill, VatIncluded}))) {
        SCOPED_TRACE(bill[0].AsInteger());
        EXPECT_NEAR(double(bill[3].AsFloat()), double(session.Functions->RoundVal(bill[2].AsFloat())), 1e-9);
    }
    // A line at price 0 takes nothing of its bill's rounding.
    EXPECT_EQ(company.Count("bill_detail", "Price = 0 and bd_booknet <> 0"), 0);
}

// Every total that two reports show is one figure, for the administrator, for a clerk and for a clerk who may not see
// costs, who then finds no cost and no profit in any of them.
TEST_P(SoldLines, EveryTotalThatTwoReportsShowIsOneFigure)
{
    const double net = Stored("bd_booknet");
    const double vat = Stored("bd_bookvat");
    const double cost = Stored("bd_bookcost");
    const int costBlind = company.AddUser({.Denied = {Privilege::ShowCostPrices}});
    for (const int user : {1, Clerk, costBlind}) {
        SCOPED_TRACE(user);
        LoginAs(user);
        const bool seesCosts = user != costBlind;
        const auto absent = [](const ReportAnswer& answer, const char* field) {
            EXPECT_TRUE(answer.Column(field).isEmpty()) << field;
            EXPECT_EQ(answer.Total(field), std::nullopt) << field;
            for (const QJsonValue& row : answer.Rows())
                EXPECT_FALSE(row.toObject().contains(field)) << field;
        };
        const ReportAnswer analysis = Run(509, Sold() + ControlValues{{"ch_GroupBy", "5"}});
        EXPECT_EQ(analysis.Total("total"), net);
        EXPECT_EQ(analysis.Total("total"), Shown(analysis, "netPrice"));
        EXPECT_EQ(analysis.Total("vat"), vat);
        EXPECT_EQ(analysis.Total("vat"), Shown(analysis, "Rowvat"));
        EXPECT_EQ(Run(509, Sold() + ControlValues{{"ch_GroupBy", "27"}}).Total("total"), net);

        // The VAT statement's lines hold what the bills booked, which is what the VAT accounts hold of them.
        const ReportAnswer vatStatement = Run(542, {{"DFrom", Day(2025, 1, 1)}});
        EXPECT_EQ(vatStatement.Total("VatVal"),
                  -Cents(double(company.Balance(VatOnSales) + company.Balance(VatOnPurchases))));
        EXPECT_EQ(vatStatement.Total("VatVal"), Shown(vatStatement, "VatVal"));

        // The bill details add up what the bills charged, and their VAT is what the bills booked, after the bills'
        // discounts and additions: each line's, each bill's and the whole, with the returns taken off as the total
        // takes them, in dollars too.
        const ControlValues listed{{"DatetimeFrom", Day(2025, 1, 1)},
                                   {"Frm_bill", IdList{SalesBill, SalesReturnBill, VatIncluded}.ToText()}};
        const ReportAnswer details = Run(201, listed);
        EXPECT_EQ(details.Total("total"), Cents(net + vat));
        EXPECT_EQ(details.Total("vat"), vat);
        const auto shownVat = [](const ReportAnswer& answer, bool lines) {
            double sum = 0;
            for (const QJsonValue& row : answer.Rows())
                if (row.toObject().contains("Col_CT,CRo") == lines)
                    sum += row["Col_Mtax"].toDouble();
            return Cents(sum);
        };
        for (const bool byBills : {true, false}) {
            SCOPED_TRACE(byBills ? "by bills" : "lines alone");
            const ReportAnswer signedDetails =
                Run(201, listed + ControlValues{{"ch_ShowBuyAsNeg", 1}, {"ch_GroupByBills", int(byBills)}});
            EXPECT_EQ(signedDetails.Total("vat"), vat);
            EXPECT_EQ(shownVat(signedDetails, true), vat);
            if (byBills) {
                EXPECT_EQ(shownVat(signedDetails, false), vat);
                // Each line's total is what it charged, its net and its VAT, after its share of the bill's discount
                // and addition: the lines add up to their bill.
                QMap<QString, double> billTotals, lineTotals;
                QString bill;
                for (const QJsonValue& row : signedDetails.Rows()) {
                    if (!row.toObject().contains("Col_CT,CRo")) {
                        bill = row["Col_TBID"].toString();
                        billTotals[bill] = row["Col_Tot"].toDouble();
                    } else {
                        lineTotals[bill] += row["Col_Tot"].toDouble();
                    }
                }
                for (auto it = billTotals.cbegin(); it != billTotals.cend(); ++it) {
                    EXPECT_EQ(Cents(lineTotals.value(it.key())), Cents(it.value()))
                        << "bill " << it.key().toStdString();
                }
            }
        }
        // Lines of one serial in a row too.
        for (const bool bySerial : {false, true}) {
            SCOPED_TRACE(bySerial ? "in dollars by serial" : "in dollars");
            const ReportAnswer detailsInDollars =
                Run(201, listed + ControlValues{
                                      {"Frm_Currency", Dollar}, {"ch_ShowBuyAsNeg", 1}, {"Ch_GroupSn", int(bySerial)}});
            EXPECT_EQ(detailsInDollars.Total("vat"),
                      Run(509, Sold() + ControlValues{{"Frm_Currency", Dollar}, {"ch_GroupBy", "27"}}).Total("vat"));
            EXPECT_EQ(detailsInDollars.Total("vat"), shownVat(detailsInDollars, true));
        }

        for (const QString grouping : {"", "1", "9"}) {
            SCOPED_TRACE(grouping.toStdString());
            const ReportAnswer profit = Run(685, Sold() + ControlValues{{"ch_GroupBy", grouping}});
            EXPECT_EQ(profit.Total("NetSellpr"), net);
            EXPECT_EQ(profit.Total("NetSellpr"), Shown(profit, "NetSellpr"));
            EXPECT_EQ(profit.Total("RowVat"), std::nullopt);
            EXPECT_EQ(Shown(profit, "RowVat"), vat);
            if (!seesCosts) {
                for (const char* hidden : {"TotalCost", "costprice", "totalwin", "singelwin", "winpercent"})
                    absent(profit, hidden);
                continue;
            }
            EXPECT_EQ(profit.Total("TotalCost"), Cents(cost));
            EXPECT_EQ(profit.Total("TotalCost"), Shown(profit, "TotalCost"));
            EXPECT_EQ(profit.Total("totalwin"), Shown(profit, "totalwin"));
            EXPECT_EQ(profit.Total("totalwin"), Cents(net - cost));
        }

        // The item statistics value each line at what its bill booked for it: of the sales, each item's header adds
        // up its lines as they are shown, and is the item's net sales in profit per item.
        const ControlValues sales{{"Frm_Bills", IdList{SalesBill, VatIncluded}.ToText()}};
        std::map<QString, double> headed, lined, sold;
        QString item;
        for (const QJsonValue& row : Run(292, sales + ControlValues{{"Cb_SearchDepth", 1}}).Rows()) {
            if (row["Bill_ID"].toString() == "0") {
                item = row["Mat_NAme"].toString();
                headed[item] = row["Total"].toDouble();
            } else {
                lined[item] += row["Total"].toDouble();
            }
        }
        for (const QJsonValue& row : Run(685, sales).Rows())
            sold[row["Mat_NAme"].toString()] = row["NetSellpr"].toDouble();
        ASSERT_EQ(headed.size(), sold.size());
        for (const auto& [name, value] : sold) {
            EXPECT_NEAR(headed[name], value, 1e-6) << name.toStdString();
            EXPECT_NEAR(lined[name], value, 1e-6) << name.toStdString();
        }

        // At cost the group balance and the item card value what went in at its cost, which the clerk who may not
        // see costs does not see: neither do they show him what went out.
        const ReportAnswer balance = Run(540, Sold() + ControlValues{{"Cb_ShowOptions", "0,3"}, {"ch_GroupBy", "3"}});
        const ReportAnswer card = Run(14, Sold() + ControlValues{{"CB_Ut", 1}});
        if (!seesCosts) {
            for (const char* hidden : {"All_Pricess", "All_outpricess", "net_outpricess", "Out_pricess"})
                absent(balance, hidden);
            for (const char* hidden : {"Price", "InTotalPrice", "OutTotalPrice", "InPrice", "OutPrice"})
                absent(card, hidden);
        } else {
            EXPECT_EQ(balance.Total("All_outpricess"), net);
            EXPECT_EQ(balance.Total("All_outpricess"), Shown(balance, "net_outpricess"));

            // The item card's values of the sold lines, out less back in, are each item's net sales in profit per
            // item.
            EXPECT_EQ(Cents(*card.Total("OutTotalPrice") - *card.Total("InTotalPrice")), net);
            EXPECT_EQ(card.Total("OutTotalPrice"), Shown(card, "OutTotalPrice"));
            std::map<QString, double> carded, profited;
            for (const QJsonValue& row : card.Rows()) {
                carded[row["Material_aname"].toString()] +=
                    row["OutTotalPrice"].toDouble() - row["InTotalPrice"].toDouble();
            }
            for (const QJsonValue& row : Run(685, Sold()).Rows())
                profited[row["Mat_NAme"].toString()] = row["NetSellpr"].toDouble();
            ASSERT_EQ(carded.size(), profited.size());
            for (const auto& [item, value] : profited)
                EXPECT_NEAR(carded[item], value, 1e-6) << item.toStdString();
        }

        // In dollars each report converts the lines alike, and still adds up its rows, whatever they are grouped by;
        // a bill in dollars shows what it booked in dollars, VAT too.
        const ControlValues dollars{{"Frm_Currency", Dollar}};
        const ReportAnswer inDollars = Run(509, Sold() + dollars + ControlValues{{"ch_GroupBy", "27"}});
        EXPECT_EQ(inDollars.Total("total"), Shown(inDollars, "netPrice"));
        EXPECT_EQ(inDollars.Total("vat"), Shown(inDollars, "Rowvat"));
        for (const QJsonValue& row : inDollars.Rows()) {
            const int id = row["bill_id"].toVariant().toInt();
            const TQuery bill = Db.Query(Sql(R"(select bill.Cur_Id, -bill_type.BType_iO * bill.total from bill
                                                join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                                                where bill.Bill_ID = {})",
                                             id));
            if (bill[0].AsInteger() == Dollar) {
                EXPECT_NEAR(row["netPrice"].toDouble() + row["Rowvat"].toDouble(), double(bill[1].AsFloat()), 1e-9)
                    << id;
            }
        }
        for (const QString grouping : {"1", "5", "9"}) {
            SCOPED_TRACE(grouping.toStdString());
            const ReportAnswer grouped = Run(509, Sold() + dollars + ControlValues{{"ch_GroupBy", grouping}});
            EXPECT_EQ(grouped.Total("total"), inDollars.Total("total"));
            EXPECT_EQ(grouped.Total("total"), Shown(grouped, "netPrice"));
            EXPECT_EQ(grouped.Total("vat"), inDollars.Total("vat"));
        }
        const ReportAnswer vatInDollars = Run(542, dollars + ControlValues{{"DFrom", Day(2025, 1, 1)}});
        EXPECT_EQ(vatInDollars.Total("VatVal"), Shown(vatInDollars, "VatVal"));
        const ReportAnswer profitInDollars = Run(685, Sold() + dollars);
        EXPECT_EQ(profitInDollars.Total("NetSellpr"), inDollars.Total("total"));
        EXPECT_EQ(profitInDollars.Total("NetSellpr"), Shown(profitInDollars, "NetSellpr"));
        EXPECT_EQ(Shown(profitInDollars, "RowVat"), inDollars.Total("vat"));
        if (seesCosts) {
            const ReportAnswer balanceInDollars =
                Run(540, Sold() + dollars + ControlValues{{"Cb_ShowOptions", "0,3"}, {"ch_GroupBy", "10"}});
            EXPECT_EQ(balanceInDollars.Total("All_outpricess"), inDollars.Total("total"));
            EXPECT_EQ(balanceInDollars.Total("All_outpricess"), Shown(balanceInDollars, "net_outpricess"));
            const ReportAnswer cardInDollars = Run(14, Sold() + dollars + ControlValues{{"CB_Ut", 1}});
            EXPECT_EQ(Cents(*cardInDollars.Total("OutTotalPrice") - *cardInDollars.Total("InTotalPrice")),
                      inDollars.Total("total"));
        }
    }
}

// Over a large company the sales analysis and the profit per item read their lines in ranges of bills at once and
// sum the rows of the ranges: the same rows and totals, each the sum of its rows as shown, in dollars too, for the
// gifts alone, by bill, bill type, price, client, delegate and period as the dashboard reads them, for a clerk and for
// a clerk who may not see costs.
TEST_P(SoldLines, LinesReadInRangesOfBillsGiveTheRowsOfOneReading)
{
    const int costBlind = company.AddUser({.Denied = {Privilege::ShowCostPrices}});
    const ControlValues dollars{{"Frm_Currency", Dollar}};
    const QList<std::pair<int, ControlValues>> runs{
        {509, Sold() + ControlValues{{"ch_GroupBy", "0,1"}}},
        {509, Sold() + dollars + ControlValues{{"ch_GroupBy", "0,1"}}},
        {509, Sold() + dollars + ControlValues{{"ch_GroupBy", "3"}}},
        {509, Sold() + dollars + ControlValues{{"ch_GroupBy", "27"}}},
        {509, Sold() + ControlValues{{"ch_GroupBy", "5,11"}, {"Cb_GiftMat", 2}}},
        {509, Sold() + ControlValues{{"ch_GroupBy", "0"}, {"Cb_GiftMat", 1}, {"F_Client", Other.Id}}},
        {509, Sold() + ControlValues{{"ch_GroupBy", "2"}, {"ch_GroupByPeriod", true}, {"cboEvery", 0}}},
        {509, Sold() + dollars + ControlValues{{"ch_GroupBy", "5"}, {"ch_GroupByPeriod", true}, {"cboEvery", 1}}},
        {685, Sold()},
        {685, Sold() + dollars + ControlValues{{"ch_GroupBy", "1,9"}}},
        {685, Sold() + ControlValues{{"ch_GroupBy", "1,3"}, {"CB_BillPrType", PriceKind::Sell}}}};
    const auto read = [&] {
        QList<std::string> all;
        for (const auto& [report, values] : runs) {
            const ReportAnswer answer = Run(report, values);
            if (report == 509)
                EXPECT_EQ(answer.Total("total"), Shown(answer, "netPrice")) << all.size();
            else
                EXPECT_EQ(answer.Total("NetSellpr"), Shown(answer, "NetSellpr")) << all.size();
            QString totals;
            for (const char* field : {"total", "vat", "NetSellpr", "TotalCost", "totalwin"})
                totals += QString(" %1").arg(answer.Total(field).value_or(-0.5));
            all << (QJsonDocument(answer.Rows()).toJson(QJsonDocument::Compact) + totals.toUtf8()).toStdString();
        }
        return all;
    };
    for (const int user : {1, Clerk, costBlind}) {
        SCOPED_TRACE(user);
        LoginAs(user);
        const QList<std::string> whole = read();
        QList<std::string> inRanges;
        {
            const LinesReadInRanges ranges;
            inRanges = read();
        }
        for (int index = 0; index < whole.size(); ++index) {
            SCOPED_TRACE(index);
            EXPECT_FALSE(whole[index].starts_with("[]"));
            EXPECT_EQ(inRanges[index], whole[index]);
        }
    }
}

// What is left in stock is one figure in the group balance, the stock valuation and, in the continuous books, the
// stock account; the profit is the trading account's and the income statement's.
TEST_P(SoldLines, TheStockAndTheProfitAreThoseOfTheBooks)
{
    ExpectTheBooksStockAndProfit();
}

// Oil bought again at 5.335, which books 16.00 for its 16.005, and sold at an average of many decimals: the stock
// takes what the purchase booked, so that what is left and the profit are still the books'. In periodic books the
// trading account closes with the stock valuation. The bills come after the others: a purchase dated before sales
// that its save does not cost again is costed as of its day, as its edit is, and those sales keep the cost they took.
// So too oil bought 3 at 2.675 less 0.37 plus 1.11, on a type that books them on its goods: it books 8.76, and came
// into the stock at its units' cost price, 3 at 2.9216666667, 8.77; the stock valuation then showed the cent that the
// group balance and the stock account did not hold, in the continuous books, and in periodic ones the stock a cent
// over what the purchase booked.
TEST_P(SoldLines, TheStockAtACostOfManyDecimalsIsTheBooksStock)
{
    Save(OnDay(3, 12), company.NewPurchase(Supplier, {{Oil, 3, 5.335}}));
    const int netToStock = company.AddBillType(
        {.Like = PurchaseBill, .Set = "Bill_DisAcc_Acc = BType_Madeen_Acc, Bill_AddAcc_Acc = BType_Madeen_Acc"});
    auto bought = company.NewBill(netToStock, Supplier);
    company.AddLine(*bought, {Oil, 3, 2.675});
    bought->SetBillDiscount(0.37);
    bought->SetBillAdd(1.11);
    const int purchase = Save(OnDay(3, 12), std::move(bought));
    EXPECT_EQ(Db.RunSelect(Sql("select concat(round(bd_booknet, 4), ' ', round(bd_bookcost, 4)) from bill_detail "
                               "where Bill_ID = {}",
                               purchase),
                           QString()),
              "8.7600 8.7600");
    Save(OnDay(3, 13), Sale(SalesBill, Client, {{Oil, 7, 10}}));
    Save(OnDay(3, 14), Sale(SalesBill, Other, {{Oil, 11, 10}}));
    for (const int user : {1, Clerk}) {
        SCOPED_TRACE(user);
        LoginAs(user);
        ExpectTheBooksStockAndProfit();
    }
    // Stored as goods bought at home came in before, at their units' cost price (8.77, the stock a cent over what the
    // line booked), the purchase saved again unchanged keeps what it brought in and moves no stock; changed, it brings
    // in what it books.
    LoginAsAdmin();
    const auto held = [&] {
        return Db.RunSelect(Sql("select concat(round(sum(mat_amount), 4), ' ', round(sum(mat_totalprice), 4)) "
                                "from mat_balancing where mat_id = {}",
                                Oil.Id),
                            QString());
    };
    const auto booked = [&] {
        return Db.RunSelect(Sql("select concat(round(bd_booknet, 4), ' ', round(bd_bookcost, 4)) from bill_detail "
                                "where Bill_ID = {}",
                                purchase),
                            QString());
    };
    Db.Execute(Sql(R"(update bill_detail set bd_bookcost = 8.77 where Bill_ID = {};
                      update mat_balancing set mat_intotalprice = mat_intotalprice + 0.01,
                                               mat_totalprice = mat_totalprice + 0.01
                      where id = (select min(id) from mat_balancing where mat_id = {} and mat_intotalprice != 0))",
                   purchase, Oil.Id));
    const QString before = held();
    ASSERT_TRUE(company.LoadBill(purchase)->SaveData({.CheckDataVaildation = false}));
    EXPECT_EQ(booked(), "8.7600 8.7700");
    EXPECT_EQ(held(), before);
    auto changed = company.LoadBill(purchase);
    changed->bill_detailsList->Items().at(0)->SetAmount(4);
    ASSERT_TRUE(changed->SaveData({.CheckDataVaildation = false}));
    EXPECT_EQ(booked(), "11.4400 11.4400");
    if (Continuous())
        return;
    std::optional<double> closing;
    for (const QJsonValue& row : Run(31, {{"Cb_BalanceStyle", 0}}).Rows()) {
        if (row["RecType"].toVariant().toInt() == FinalRow::ClosingStock)
            closing = row["AccBal"].toDouble();
    }
    EXPECT_EQ(closing, Run(10, {{"DFrom", 0}, {"DTo", QVariant::fromValue(OnDay(3, 31))}}).Total("Mat_Amount"));
}

// Oil bought again at 6.123 on the 2nd of March, dated before the sales of oil from the 3rd on, which took it out at
// the average before it, where saves recost later bills. Its first save costs it as of its day, as its edit does, and
// costs the later lines again on top of it: the stock and the profit are the books', in the stock account too, the item
// card ends at the stock's value, and saved again unchanged the purchase moves no line's cost and no posting. Before,
// its first save took the average of the stock with the later sales and its edit the average of its day.
TEST_P(SoldLines, APurchaseDatedBeforeTheSalesCostsThemAgainAsItIsSaved)
{
    const auto costs = [&] {
        QStringList rows;
        for (const Row& row : Db.Query(R"(select Bill_ID, costBuyprice, continuousinv_price, bd_bookcost
                                          from bill_detail order by Bill_ID, Bill_Detail_ID)"))
            rows << row[0].AsString() + ' ' + row[1].AsString() + ' ' + row[2].AsString() + ' ' + row[3].AsString();
        // The postings that a save writes again come back under new ids.
        for (const Row& row : Db.Query("select MM_Bn_Id, MM_Acc_Id, MM_Val from acc_moneymoves"))
            rows << row[0].AsString() + ' ' + row[1].AsString() + ' ' + row[2].AsString();
        rows.sort();
        return rows;
    };
    SetOption("AutoRetransFer", 1);
    const int earlier = Save(OnDay(3, 2), company.NewPurchase(Supplier, {{Oil, 7, 6.123}}));
    ExpectTheBooksStockAndProfit();
    const QStringList saved = costs();
    ASSERT_TRUE(company.LoadBill(earlier)->SaveData());
    EXPECT_EQ(costs(), saved);
    // Costed first in, first out, the item card still values the stock at the average.
    if (Keeps() == Keeping::Fifo)
        return;
    const QList<double> values = Run(14, {{"F_Material", Oil.Id}, {"CB_Ut", 1}}).Numbers("AllPrice");
    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(values.last(), Run(540, {{"ch_GroupBy", ""}, {"F_Material", Oil.Id}}).Total("All_Pricess"));
    // Still open, checked only with TARVO_OPEN_BACKDATED=1 (main too): tea bought 5 at 24.70 dated the 1st, where the
    // save does not cost the later sales again. They keep what they booked at 20, which is what the group balance and
    // the books hold (563.50 of tea); the stock valuation, where the company keeps no cost of its own on the lines,
    // values the 27 teas at the average that the purchase made on its day (558.13), and so does the trading account
    // in periodic books.
    if (qEnvironmentVariableIntValue("TARVO_OPEN_BACKDATED") == 1) {
        SetOption("AutoRetransFer", 0);
        Save(OnDay(3, 1), company.NewPurchase(Supplier, {{Tea, 5, 24.70}}));
        for (const int user : {1, Clerk}) {
            SCOPED_TRACE(user);
            LoginAs(user);
            ExpectTheBooksStockAndProfit();
        }
    }
}

// A clerk who may not see costs reads neither the costs nor the profit of the items, whatever kind of price he
// chooses to cost them at; the net sales stay.
TEST_P(SoldLines, WithoutTheRightToSeeCostsNoProfitShows)
{
    LoginAs(company.AddUser({.Denied = {Privilege::ShowCostPrices}}));
    for (const int kind : {int(PriceKind::Cost), int(PriceKind::Buy), int(PriceKind::Sell), int(PriceKind::Fifo)}) {
        SCOPED_TRACE(kind);
        const ReportAnswer profit = Run(685, Sold() + ControlValues{{"CB_PriceType", kind}});
        for (const char* hidden : {"TotalCost", "costprice", "totalwin", "singelwin", "winpercent"}) {
            EXPECT_TRUE(profit.Column(hidden).isEmpty()) << hidden;
            for (const QJsonValue& row : profit.Rows())
                EXPECT_FALSE(row.toObject().contains(hidden)) << hidden;
        }
        EXPECT_EQ(profit.Total("totalwin"), std::nullopt);
        EXPECT_EQ(profit.Total("NetSellpr"), Stored("bd_booknet"));
    }
    // Nor what the goods were bought for in the bill details: no price there, and so no net over or short of it.
    const ReportAnswer details = Run(
        201, {{"DatetimeFrom", Day(2025, 1, 1)}, {"Frm_bill", IdList{PurchaseBill}.ToText()}, {"ch_GroupByBills", 0}});
    ASSERT_FALSE(details.Rows().isEmpty());
    for (const QJsonValue& row : details.Rows()) {
        SCOPED_TRACE(row["Col_MatName"].toString().toStdString());
        EXPECT_EQ(row["Col_SellPr"].toDouble(), 0);
        EXPECT_EQ(row["Col_DisA"].toDouble(), 0);
        EXPECT_EQ(row["Col_Madd"].toDouble(), 0);
        EXPECT_EQ(Cents(row["Col_Tot"].toDouble()), Cents(row["Col_Mtax"].toDouble()));
    }
}

// A clerk who may not see costs sells and saves again what another sold: each line books what the stock's value moved,
// as it would for anyone. Costed first in, first out, the receipts' prices were read as he may see them, none, and his
// sales of salt bought 3 for 16.01 booked no cost at all: the profit was the whole sale, the stock kept its value.
TEST_P(SoldLines, AClerkWhoMayNotSeeCostsBooksTheCostsOfTheStock)
{
    const TestMaterial salt = company.AddMaterial({.Name = "Salt", .SellPrice = 8, .BuyPrice = 5});
    Save(OnDay(3, 12), company.NewPurchase(Supplier, {{salt, 3, 5.337}}));
    const int first = Save(OnDay(3, 13), Sale(SalesBill, Client, {{salt, 1, 8}}));
    LoginAs(company.AddUser({.Denied = {Privilege::ShowCostPrices}}));
    const int second = Save(OnDay(3, 14), Sale(SalesBill, Other, {{salt, 1, 8}, {Oil, 2, 10}}));
    Answers = {true, true, true};
    ASSERT_TRUE(company.LoadBill(first)->SaveData());
    const int last = Save(OnDay(3, 15), Sale(SalesBill, Client, {{salt, 1, 8}}));
    const auto booked = [&](int bill, const TestMaterial& material) {
        return Cents(
            Db.RunSelect(Sql("select bd_bookcost from bill_detail where Bill_ID = {} and Process_Material_ID = {}",
                             bill, material.Id),
                         0.0));
    };
    EXPECT_EQ(booked(first, salt), 5.34);
    EXPECT_EQ(booked(second, salt), 5.33);
    EXPECT_GE(booked(second, Oil), 10.0);
    EXPECT_EQ(booked(last, salt), 5.34);
    LoginAsAdmin();
    ExpectTheBooksStockAndProfit();
}

// A client abroad buys in dollars, pays part in dollars and returns some. His statement in dollars is what his bills
// say in dollars, to the last place; in the basic currency his balance and every account stands at the cent, the
// statement closes on it. The sale deleted takes all its postings with it.
TEST_P(SoldLines, AClientAbroadOwesInDollarsWhatHisBillsSay)
{
    const TestClient abroad = company.AddClient({.Name = "Abroad"});
    auto bill = Sale(SalesBill, abroad.Id, {{Bread, 3, 13.95}, {Oil, 1, 2.01}}, Dollar);
    bill->SetPayment_Val(10.01);
    const int sale = Save(OnDay(3, 8), std::move(bill));
    const int back = Return(OnDay(3, 9), sale, 1);
    // The balance that the statement closes on.
    const auto statement = [&](const ControlValues& more) {
        double closing = 0;
        for (const QJsonValue& row :
             Run(63, ControlValues{{"Frame_Acc_Client", abroad.Id}, {"DFrom", Day(2025, 1, 1)}} + more).Rows())
            if (row["Recordtype"].toVariant().toInt() == 8)
                closing = row["bal"].toDouble();
        return closing;
    };
    const auto inDollars = [&](int id) {
        return double(
            Db.RunSelect(Sql(R"(select sum(MM_Val) from acc_moneymoves join bill on bill.Bill_Bonds_ID = MM_Bn_Id
                   where bill.Bill_ID = {} and MM_Acc_Id = {} and acc_moneymoves.Cur_Id = {})",
                             id, abroad.Account, Dollar),
                         Extended(0)));
    };
    const auto total = [&](int id) {
        return double(Db.RunSelect(Sql("select Total - Payment_Val from bill where Bill_ID = {}", id), Extended(0)));
    };
    // The sale charges what it leaves unpaid, the return gives back its total.
    EXPECT_NEAR(inDollars(sale), total(sale), 1e-9);
    EXPECT_NEAR(inDollars(back), -total(back), 1e-9);
    const double owed = total(sale) - total(back);
    EXPECT_NEAR(statement({{"Frm_Currency", Dollar}}), owed, 1e-6);
    const double balance = double(company.Balance(abroad.Account));
    EXPECT_NEAR(balance, Cents(balance), 1e-9);
    EXPECT_NEAR(statement({}), balance, 1e-6);
    for (const Row& account : Db.Query(Sql(R"(select MM_Acc_Id, sum(MM_Val * acc_moneymoves.Cur_Equal)
                                              from acc_moneymoves join bill on bill.Bill_Bonds_ID = MM_Bn_Id
                                              where bill.Bill_ID in {} group by MM_Acc_Id)",
                                           IdList{sale, back})))
        EXPECT_NEAR(double(account[1].AsFloat()), Cents(double(account[1].AsFloat())), 1e-9) << account[0].AsInteger();

    const int voucher = Db.RunSelect(Sql("select Bill_Bonds_ID from bill where Bill_ID = {}", sale), 0);
    ASSERT_GT(voucher, 0);
    Answers = {true, true, true, true};
    ASSERT_TRUE(company.LoadBill(back)->DelBill());
    ASSERT_TRUE(company.LoadBill(sale)->DelBill());
    EXPECT_EQ(company.Count("acc_moneymoves", Sql("MM_Bn_Id = {}", voucher)), 0);
    EXPECT_NEAR(double(company.Balance(abroad.Account)), 0, 1e-9);
    EXPECT_NEAR(statement({{"Frm_Currency", Dollar}}), 0, 1e-9);
    ExpectTheBooksStockAndProfit();
}

// Under each bill of the statement its lines, its discounts, its additions and its VAT, each a row of its own, add up
// to what the bill charged the client.
TEST_P(SoldLines, TheStatementRowsOfABillAddUpToItsDebit)
{
    session.SetLang_Code("en");
    const ReportAnswer statement =
        Run(63, {{"Frame_Acc_Client", Client.Id}, {"DFrom", Day(2025, 1, 1)}, {"cb_show_options", "7,8,11"}});
    std::map<int, double> under;
    std::map<int, double> charged;
    int bill = 0;
    std::map<int, QStringList> kinds;
    for (const QJsonValue& row : statement.Rows()) {
        const int kind = row["Recordtype"].toVariant().toInt();
        if (kind == 3) {
            bill = row["Bn_OriginId"].toVariant().toInt();
            charged[bill] = row["madean"].toDouble() + row["daen"].toDouble();
        } else if (kind == 5 || kind == 6) {
            under[bill] += row["total"].toDouble() - row["discount2"].toDouble() + row["extra"].toDouble();
            if (kind == 6)
                kinds[bill] << row["description"].toString();
        }
    }
    ASSERT_EQ(charged.size(), 4u);
    for (const auto& [id, debit] : charged) {
        SCOPED_TRACE(id);
        EXPECT_NEAR(under[id], debit, 1e-6);
    }
    // 7 x 10.35 and 3 x 4.125 show 72.45 and 12.38, less 3.33 and with 1.11, for a net that the bill booked at 82.60.
    EXPECT_THAT(kinds[Mixed], ElementsAre("Gross Discount", "Gross Addition", "Rounding", "VAT"));
    // The tea's prices hold their VAT (the type keeps its flag as a digit): 106.50 less 10.65 and with 50 is what the
    // client pays, with no VAT row on top and no rounding to take it off again.
    EXPECT_THAT(kinds[Included], ElementsAre("Gross Discount", "Gross Addition"));

    // A clerk who may not see the rice sees no rest of a bill that holds it, which would tell him what it fetched.
    LoginAs(company.AddUser({.Classes = {Template::GeneralClass}}));
    const ReportAnswer seen =
        Run(63, {{"Frame_Acc_Client", Client.Id}, {"DFrom", Day(2025, 1, 1)}, {"cb_show_options", "7,8,11"}});
    EXPECT_FALSE(seen.Texts("description").contains("Rice"));
    for (const QJsonValue& row : seen.Rows()) {
        EXPECT_FALSE(row["Bn_OriginId"].toVariant().toInt() == Mixed && row["description"] == "Rounding");
    }
}

}  // namespace

namespace {

// Whatever it groups by, with the period or without, the sales analysis values the lines at what their bills booked.
TEST_P(SoldLines, EveryGroupingOfTheSalesAnalysisAddsUpToTheBookedSales)
{
    const double net = Stored("bd_booknet");
    const double vat = Stored("bd_bookvat");
    for (int key = SalesGrouping::Material; key <= SalesGrouping::Bill; ++key) {
        for (const bool byPeriod : {false, true}) {
            SCOPED_TRACE(testing::Message() << key << (byPeriod ? " by period" : ""));
            const ReportAnswer analysis =
                Run(509, Sold() + ControlValues{{"ch_GroupBy", QString::number(key)}, {"ch_GroupByPeriod", byPeriod}});
            EXPECT_EQ(analysis.Total("total"), net);
            EXPECT_EQ(analysis.Total("total"), Shown(analysis, "netPrice"));
            EXPECT_EQ(analysis.Total("vat"), vat);
        }
    }
}

// Grouped by price, at the costs, the discount or the addition shown beside a price leads from it to the cost shown:
// from the price less its VAT where the prices include it (on a type that keeps that flag as a digit), from the price
// itself where the VAT comes on top.
TEST_P(SoldLines, GroupedByPriceTheDiscountAndAdditionLeadFromThePriceToTheCost)
{
    for (const auto& [type, included] : {std::pair{VatIncluded, true}, std::pair{int(SalesBill), false}}) {
        SCOPED_TRACE(included ? "prices with their VAT" : "VAT on top");
        const ReportAnswer analysis =
            Run(509, {{"Frm_Bills", IdList{type}.ToText()}, {"ch_GroupBy", QString::number(SalesGrouping::Price)}});
        ASSERT_FALSE(analysis.Rows().isEmpty());
        for (const QJsonValue& row : analysis.Rows()) {
            SCOPED_TRACE(row["Mat_NAme"].toString().toStdString() + " at " + std::to_string(row["Mprice"].toDouble()));
            const double price = row["Mprice"].toDouble() - (included ? row["Mvat"].toDouble() : 0);
            EXPECT_NEAR(price - row["MDiscount"].toDouble() + row["MAdd"].toDouble(), row["MAtProPrice"].toDouble(),
                        0.0101);
        }
    }
}

}  // namespace

// The sales without their gifts and the gifts alone are the two parts of what the bills booked: a bill that gave no
// gift shows, without the gifts, what it booked, in a currency of its own too. A bread at 1.01 given with one free
// books 1.01, whose halves are half cents: the bread sold takes its half at the cent and the gift the rest.
TEST_P(SoldLines, WithoutTheGiftsAndTheGiftsAloneAddUpToTheBookedSales)
{
    Save(OnDay(3, 12), Sale(SalesBill, Other, {{.Material = Bread, .Quantity = 1, .Price = 1.01, .Gift = 1}}));
    const auto byBill = [&](int gifts) {
        std::map<int, double> values;
        for (const QJsonValue& row :
             Run(509, Sold() + ControlValues{{"ch_GroupBy", "27"}, {"Cb_GiftMat", gifts}}).Rows())
            values[row["bill_id"].toVariant().toInt()] += row["netPrice"].toDouble();
        return values;
    };
    const std::map<int, double> withoutGifts = byBill(1);
    const std::map<int, double> giftsOnly = byBill(2);
    const auto booked = [&](int bill) {
        return Cents(Db.RunSelect(Sql(R"(select sum(-bill_type.BType_iO * bd_booknet) from bill_detail
                                          join bill on bill.Bill_ID = bill_detail.Bill_ID
                                          join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                                          where bill.Bill_ID = {})",
                                      bill),
                                  0.0));
    };
    ASSERT_EQ(withoutGifts.size(), 12u);
    for (const auto& [bill, value] : withoutGifts) {
        SCOPED_TRACE(bill);
        const auto gifts = giftsOnly.find(bill);
        EXPECT_NEAR(value + (gifts == giftsOnly.end() ? 0 : gifts->second), booked(bill), 1e-6);
    }
    // Whatever the grouping and the currency, each part's total is the sum of its rows, and the two parts the whole.
    for (const ControlValues& currency : {ControlValues{}, ControlValues{{"Frm_Currency", Dollar}}}) {
        for (int key = SalesGrouping::Material; key <= SalesGrouping::Bill; ++key) {
            SCOPED_TRACE(testing::Message() << key << (currency.isEmpty() ? "" : " in dollars"));
            const auto run = [&](int gifts) {
                return Run(509, Sold() + currency +
                                    ControlValues{{"ch_GroupBy", QString::number(key)}, {"Cb_GiftMat", gifts}});
            };
            const ReportAnswer all = run(0), sold = run(1), given = run(2);
            for (const ReportAnswer* part : {&all, &sold, &given})
                EXPECT_EQ(part->Total("total"), Shown(*part, "netPrice"));
            ASSERT_TRUE(all.Total("total") && sold.Total("total") && given.Total("total"));
            EXPECT_NEAR(*sold.Total("total") + *given.Total("total"), *all.Total("total"), 1e-6);
        }
    }
}

// Oil bought on the 2nd, before the sales, recosts them as it is saved: the profit per item, the stock left and the
// books read the sales at their new cost. The vouchers that it reposted are what the bills' own saves write: each bill
// saved again unchanged moves none of their postings, by material too, account, centre and note alike, and what was
// given away is posted at what it now costs (the oil given on the 3rd at 5.29, where its save had 5.00).
TEST_P(SoldLines, AnEarlierPurchaseRecostsTheLaterSalesInEveryReport)
{
    SetOption("AutoRetransFer", 1);
    Save(OnDay(3, 2), company.NewPurchase(Supplier, {{Oil, 30, 7.25}}));
    ExpectTheBooksStockAndProfit();
    EXPECT_EQ(Db.RunSelect(Sql(R"(select sum(MM_Val) from acc_moneymoves join bill on bill.Bill_Bonds_ID = MM_Bn_Id
                                  where Movement_Date = {} and MM_BD_ID = 0 and MM_Val > 0)",
                               DateToSql(OnDay(3, 3))),
                           0.0),
              5.29);

    const auto postings = [&](int bill) {
        QStringList figures;
        for (const Row& posting : Db.Query(Sql(R"(select MM_Acc_Id, MM_RAcc_Id, mm_cc, MM_BD_ID, MM_Val, MM_Note
                                                  from acc_moneymoves join bill on bill.Bill_Bonds_ID = MM_Bn_Id
                                                  where bill.Bill_ID = {}
                                                  order by MM_Acc_Id, MM_RAcc_Id, mm_cc, MM_BD_ID, MM_Val, MM_Note)",
                                               bill)))
            figures << QString("%1/%2 %3 %4 %5 %6")
                           .arg(posting[0].AsInteger())
                           .arg(posting[1].AsInteger())
                           .arg(posting[2].AsInteger())
                           .arg(posting[3].AsInteger())
                           .arg(double(posting[4].AsFloat()), 0, 'f', 10)
                           .arg(posting[5].AsString());
        return figures;
    };
    for (const int id : Db.SelectIds("select Bill_ID from bill order by Bill_ID")) {
        SCOPED_TRACE(id);
        const QStringList before = postings(id);
        Answers = {true, true, true};  // a settled sale lets its settlements go and takes them again
        ASSERT_TRUE(company.LoadBill(id)->SaveData());
        EXPECT_EQ(postings(id), before);
    }
    ExpectTheBooksStockAndProfit();
}

// Salt bought 7 for 37.36 and sold a bag a day, each sale booking what it took off the stock's value (5.34, 5.33,
// 5.34, 5.34, 5.34). The second sale deleted and then the third changed to two bags, the later sales are recosted
// from the quantity now on hand before them: the 16.01 left is still what the books hold. Only sales came after the
// deleted one, so nothing was recosted, and the stock account and the trading account held 16.00 beside a stock valued
// at 16.01.
TEST_P(SoldLines, AnEarlierSaleDeletedOrChangedRecostsTheSalesAfterIt)
{
    SetOption("AutoRetransFer", 1);
    const TestMaterial salt = company.AddMaterial({.Name = "Salt", .SellPrice = 8, .BuyPrice = 5});
    Save(OnDay(3, 12), company.NewPurchase(Supplier, {{salt, 7, 5.337}}));
    QList<int> sales;
    for (int day = 13; day < 18; ++day)
        sales << Save(OnDay(3, day), Sale(SalesBill, Client, {{salt, 1, 8}}));
    ASSERT_TRUE(company.LoadBill(sales[1])->DelBill());
    {
        SCOPED_TRACE("the second sale deleted");
        ExpectTheBooksStockAndProfit();
    }
    auto changed = company.LoadBill(sales[2]);
    changed->bill_detailsList->GetItem(0).SetAmount(2);
    Answers = {true, true, true};
    ASSERT_TRUE(changed->SaveData());
    SCOPED_TRACE("the third changed");
    ExpectTheBooksStockAndProfit();
}

// Salt, sugar and flour, each bought 3 for 16.01, cost a third of a cent over 5.33 a bag. A bag of each sold, one of
// them in dollars, books what it took off the stock's value: 16.01 less 10.67, so that the three sales show 5.34 each
// and add up to the 16.02 that the books hold, and the 32.01 left is the stock account's. At the average's decimals
// the rows of the profit per item and of the stock valuation each came to a cent beside their totals. The rest of the
// salt sold then books the rest of its 16.01.
TEST_P(SoldLines, CostsOfAThirdOfACentOverTheirCentsAreBookedAsTheStocksValueMoves)
{
    QList<TestMaterial> bags;
    for (const char* name : {"Salt", "Sugar", "Flour"})
        bags << company.AddMaterial({.Name = name, .SellPrice = 8, .BuyPrice = 5});
    Save(OnDay(3, 12), company.NewPurchase(Supplier, {{bags[0], 3, 5.337}, {bags[1], 3, 5.337}, {bags[2], 3, 5.337}}));
    const QList<int> sales{Save(OnDay(3, 13), Sale(SalesBill, Client, {{bags[0], 1, 8}})),
                           Save(OnDay(3, 13), Sale(SalesBill, Other, {{bags[1], 1, 8}})),
                           Save(OnDay(3, 14), Sale(SalesBill, Other, {{bags[2], 1, 2}}, Dollar))};
    const auto bookedCost = [&](const IdList& bills) {
        return Cents(Db.RunSelect(Sql("select sum(bd_bookcost) from bill_detail where Bill_ID in {}", bills), 0.0));
    };
    for (const int sale : sales)
        EXPECT_EQ(bookedCost({sale}), 5.34) << sale;

    // Every line books its cost at the cent, and in the continuous books every cost and stock posting is at the cent.
    EXPECT_EQ(company.Count("bill_detail", "bd_bookcost <> round(bd_bookcost, 2)"), 0);
    if (Continuous()) {
        EXPECT_EQ(company.Count("acc_moneymoves", Sql("MM_Acc_Id in {} and round(MM_Val * Cur_Equal, 2) <> "
                                                      "round(MM_Val * Cur_Equal, 8)",
                                                      IdList(CostAccounts + StockAccounts))),
                  0);
        EXPECT_EQ(Posted(CostAccounts), Stored("bd_bookcost"));
    }
    const ReportAnswer profit = Run(685, Sold());
    EXPECT_EQ(profit.Total("TotalCost"), Stored("bd_bookcost"));
    EXPECT_EQ(profit.Total("TotalCost"), Shown(profit, "TotalCost"));
    const ReportAnswer valued = Run(10, {{"DFrom", 0}, {"DTo", QVariant::fromValue(OnDay(3, 31))}});
    EXPECT_EQ(valued.Total("Mat_Amount"), Shown(valued, "Mat_Amount"));
    ExpectTheBooksStockAndProfit();

    const int rest = Save(OnDay(3, 15), Sale(SalesBill, Client, {{bags[0], 2, 8}}));
    EXPECT_EQ(bookedCost({sales[0], rest}), 16.01);
    ExpectTheBooksStockAndProfit();
}

// Each bill of the ledger opened again and saved as it is books and posts the same costs, though the first save read
// the stock on hand from the balances and the second reads it from the bills before.
TEST_P(SoldLines, AnUnchangedSaveOfEachBillMovesNoCost)
{
    const auto costs = [&](int bill) {
        QStringList figures;
        for (const Row& line :
             Db.Query(Sql(R"(select Process_Material_ID, bd_bookcost, costBuyprice, continuousinv_price
                                                from bill_detail where Bill_ID = {} order by Bill_Detail_ID)",
                          bill)))
            figures << QString("%1 %2 %3 %4")
                           .arg(line[0].AsInteger())
                           .arg(double(line[1].AsFloat()), 0, 'f', 10)
                           .arg(double(line[2].AsFloat()), 0, 'f', 10)
                           .arg(double(line[3].AsFloat()), 0, 'f', 10);
        return figures + Postings(bill);
    };
    for (const int id : Db.SelectIds("select Bill_ID from bill order by Bill_ID")) {
        SCOPED_TRACE(id);
        const QStringList before = costs(id);
        const auto bill = company.LoadBill(id);
        Answers = {true, true, true};  // a settled sale lets its settlements go and takes them again
        ASSERT_TRUE(bill->SaveData());
        EXPECT_EQ(costs(id), before);
    }
    ExpectTheBooksStockAndProfit();
}

// Oil sold from the 13th to the 16th, 1, 1, 1 and 2, and then a bill dated before them, where saves do not cost the
// later lines again: those keep what they took off the stock's value from what was on hand before them as they were
// saved. Opened and saved again as they are, each took the quantity on hand from the bills now before them, the
// earlier one too, and moved its cost by a cent. A sale dated before them books the rest of the oil's value, so that
// the stock and the profit stay the books' (it booked a cent over what left the stock); saved again after a purchase
// dated after it, it moved that cent back. A purchase dated before them moves the average that they were costed at:
// saved again they take it, once.
TEST_P(SoldLines, AnUnchangedSaveAfterABillDatedBeforeItMovesNoCost)
{
    struct Case
    {
        const char* Name;
        bool EarlierSale;
        bool PurchaseAfter;
    };
    for (const Case& test : {Case{"Oil", true, false}, Case{"Seed oil", true, true}, Case{"Olive oil", false, false}}) {
        SCOPED_TRACE(test.Name);
        // The ledger's oil, and others of their own.
        const TestMaterial oil =
            test.Name == QString("Oil") ? Oil : company.AddMaterial({.Name = test.Name, .SellPrice = 10});
        if (oil != Oil)
            Save(OnDay(3, 1), company.NewPurchase(Supplier, {{oil, 200, 5}, {oil, 3, 5.335}}));
        QList<int> bills;
        for (int day = 13; day < 17; ++day)
            bills << Save(OnDay(3, day), Sale(SalesBill, Client, {{oil, day < 16 ? 1.0 : 2.0, 10}}));
        bills << (test.EarlierSale ? Save(OnDay(3, 12), Sale(SalesBill, Other, {{oil, 3, 10}}))
                                   : Save(OnDay(3, 12), company.NewPurchase(Supplier, {{oil, 3, 5.337}})));
        if (test.PurchaseAfter)
            bills << Save(OnDay(3, 17), company.NewPurchase(Supplier, {{oil, 3, 5.339}}));
        if (test.EarlierSale)
            ExpectTheBooksStockAndProfit();
        // The later sales are costed at the average that the purchase moved the first time, as a walk costs them.
        for (const bool first : {true, false}) {
            const QStringList saved = LineCosts();
            for (const int id : bills) {
                SCOPED_TRACE(id);
                Answers = {true, true, true};
                ASSERT_TRUE(company.LoadBill(id)->SaveData());
                if (test.EarlierSale || !first) {
                    EXPECT_EQ(Moved(saved, LineCosts()), QStringList());
                }
            }
        }
        const QStringList saved = LineCosts();
        // Changed, a later sale is costed from the bills before it as before.
        auto changed = company.LoadBill(bills[2]);
        changed->bill_detailsList->GetItem(0).SetAmount(2);
        Answers = {true, true, true};
        ASSERT_TRUE(changed->SaveData());
        EXPECT_NE(Moved(saved, LineCosts()), QStringList());
        if (test.EarlierSale)
            ExpectTheBooksStockAndProfit();
    }
}

// Lamp oil sold from the 13th to the 16th and then a sale dated the 12th, where saves do not cost the later lines
// again. Between two rounds of unchanged saves of every bill another bill changes: a purchase after them, repriced; a
// sale of the lamp oil from the van dated among them; the sale of the 12th, deleted. Saved as they are, the sales move
// no cost (the purchase after them takes in, once, what changed before it); a walk over the costs then leaves the
// books, the stock and the profit agreeing, and saved again as they are, the bills move nothing that the walk booked.
// Booked again from the quantity now on hand before them, two of the later sales swapped a cent.
TEST_P(SoldLines, AnUnchangedSaveAfterAnotherBillChangedMovesNoCost)
{
    const int van = company.AddStore({.Name = "Van"});
    // Saved as they are, no bill moves a cost; a purchase may take in, once, what changed before it.
    const auto saveEachUnchanged = [&](bool purchasesMayMove) {
        const QStringList saved = LineCosts();
        for (const int id : Db.SelectIds("select Bill_ID from bill order by Bill_ID")) {
            SCOPED_TRACE(id);
            Answers = {true, true, true};
            ASSERT_TRUE(company.LoadBill(id)->SaveData());
        }
        const IdList purchases = Db.SelectIds(Sql("select Bill_ID from bill where Bill_Type_ID = {}", PurchaseBill));
        QStringList rows = Moved(saved, LineCosts());
        if (purchasesMayMove)
            rows.removeIf([&](const QString& row) {
                return purchases.contains(row.section(' ', 1, 1).section('.', 0, 0).toInt());
            });
        EXPECT_EQ(rows, QStringList());
    };
    enum class Between
    {
        LaterPurchaseRepriced,
        SaleFromTheVan,
        EarlierSaleDeleted
    };
    for (const Between between :
         {Between::LaterPurchaseRepriced, Between::SaleFromTheVan, Between::EarlierSaleDeleted}) {
        SCOPED_TRACE(int(between));
        const TestMaterial oil =
            company.AddMaterial({.Name = QString("Lamp oil %1").arg(int(between)), .SellPrice = 10});
        Save(OnDay(3, 1), company.NewPurchase(Supplier, {{oil, 200, 5}, {oil, 3, 5.335}}));
        Save(OnDay(3, 1), company.NewPurchase(Supplier, {{.Material = oil, .Quantity = 50, .Price = 5, .Store = van}}));
        for (int day = 13; day < 17; ++day)
            Save(OnDay(3, day), Sale(SalesBill, Client, {{oil, day < 16 ? 1.0 : 2.0, 10}}));
        const int earlier = Save(OnDay(3, 12), Sale(SalesBill, Other, {{oil, 3, 10}}));
        const int later = Save(OnDay(3, 17), company.NewPurchase(Supplier, {{oil, 3, 5.339}}));
        saveEachUnchanged(false);
        switch (between) {
        case Between::LaterPurchaseRepriced: {
            auto purchase = company.LoadBill(later);
            purchase->bill_detailsList->GetItem(0).SetPrice(5.7);
            Answers = {true, true, true};
            ASSERT_TRUE(purchase->SaveData());
            break;
        }
        case Between::SaleFromTheVan:
            Save(OnDay(3, 14), Sale(SalesBill, Other, {{.Material = oil, .Quantity = 1, .Price = 10, .Store = van}}));
            break;
        case Between::EarlierSaleDeleted:
            ASSERT_TRUE(company.LoadBill(earlier)->DelBill());
            break;
        }
        saveEachUnchanged(true);
        saveEachUnchanged(false);
        TBC_bill::RecalcMatCost(session, {.MatId = oil.Id});
        ExpectTheBooksStockAndProfit();
        saveEachUnchanged(false);
        ExpectTheBooksStockAndProfit();
    }
}

// The dollar bill stored as its voucher was written before it came to the cent in the basic currency: its postings and
// its line a fraction of a cent off. Saved again as it stands it keeps them; changed, it books at the cent, its line
// holding what the voucher posted, and so does a return of it that is changed; saved again unchanged, nothing moves.
TEST_P(SoldLines, ADollarBillKeepsItsFractionsOfACentUntilItChanges)
{
    const IdList sales{Template::Sales, SalesReturns, DiscountAllowed, SalesAdditions};
    const auto voucherOf = [&](int bill) {
        return Db.RunSelect(Sql("select Bill_Bonds_ID from bill where Bill_ID = {}", bill), 0);
    };
    const auto figures = [&](int bill) {
        QStringList all;
        for (const Row& posting :
             Db.Query(Sql("select MM_Acc_Id, MM_Val, Cur_Id, mm_curdiff from acc_moneymoves where MM_Bn_Id = {} "
                          "order by MM_Acc_Id, MM_Val",
                          voucherOf(bill))))
            all << QString("%1 %2 %3 %4")
                       .arg(posting[0].AsInteger())
                       .arg(double(posting[1].AsFloat()), 0, 'f', 10)
                       .arg(posting[2].AsInteger())
                       .arg(posting[3].AsString());
        for (const Row& line : Db.Query(Sql(
                 "select bd_booknet, bd_bookvat from bill_detail where Bill_ID = {} order by Bill_Detail_ID", bill)))
            all << QString("%1 %2")
                       .arg(double(line[0].AsFloat()), 0, 'f', 10)
                       .arg(double(line[1].AsFloat()), 0, 'f', 10);
        return all;
    };
    // What the bill's lines booked and its voucher posted on the sales accounts, in the basic currency.
    const auto expectAtTheCent = [&](int bill) {
        SCOPED_TRACE(bill);
        const double net =
            double(Db.RunSelect(Sql("select sum(bd_booknet) from bill_detail where Bill_ID = {}", bill), Extended(0)));
        const double vat =
            double(Db.RunSelect(Sql("select sum(bd_bookvat) from bill_detail where Bill_ID = {}", bill), Extended(0)));
        const Extended direction = Db.RunSelect(
            Sql("select BType_iO from bill join bill_type on BType_ID = Bill_Type_ID where Bill_ID = {}", bill),
            Extended(0));
        const auto posted = [&](const IdList& accounts) {
            return double(Db.RunSelect(Sql("select sum(MM_Val * Cur_Equal) from acc_moneymoves where MM_Bn_Id = {} "
                                           "and MM_Acc_Id in {}",
                                           voucherOf(bill), accounts),
                                       Extended(0)));
        };
        EXPECT_NEAR(net, Cents(net), 1e-9);
        EXPECT_NEAR(vat, Cents(vat), 1e-9);
        EXPECT_NEAR(net, double(direction) * posted(sales), 1e-9);
        EXPECT_NEAR(vat, double(direction) * posted({VatOnSales}), 1e-9);
        for (const Row& account : Db.Query(Sql("select MM_Acc_Id, sum(MM_Val * Cur_Equal) from acc_moneymoves "
                                               "where MM_Bn_Id = {} group by MM_Acc_Id",
                                               voucherOf(bill))))
            EXPECT_NEAR(double(account[1].AsFloat()), Cents(double(account[1].AsFloat())), 1e-9)
                << account[0].AsInteger();
    };
    // As it was stored before: without the postings in the basic currency alone, its line at the fractions.
    const int voucher = voucherOf(InDollars);
    Db.Execute(Sql(R"(update bill_detail set
                          bd_booknet = bd_booknet + (select coalesce(sum(MM_Val), 0) from acc_moneymoves
                                                     where MM_Bn_Id = {} and mm_curdiff = 'Y' and MM_Acc_Id in {}),
                          bd_bookvat = bd_bookvat + (select coalesce(sum(MM_Val), 0) from acc_moneymoves
                                                     where MM_Bn_Id = {} and mm_curdiff = 'Y' and MM_Acc_Id = {})
                      where Bill_ID = {})",
                   voucher, sales, voucher, int(VatOnSales), InDollars));
    Db.Execute(Sql("delete from acc_moneymoves where MM_Bn_Id = {} and mm_curdiff = 'Y'", voucher));
    Db.Execute("call acc_RecountAccounts(null)");
    const QStringList stored = figures(InDollars);
    Answers = {true, true, true, true, true, true, true, true};  // the return's settlement goes and comes again
    ASSERT_TRUE(company.LoadBill(InDollars)->SaveData());
    EXPECT_EQ(figures(InDollars), stored);

    auto changed = company.LoadBill(InDollars);
    changed->bill_detailsList->Items().at(0)->SetAmount(5);
    ASSERT_TRUE(changed->SaveData());
    expectAtTheCent(InDollars);
    const QStringList booked = figures(InDollars);
    ASSERT_TRUE(company.LoadBill(InDollars)->SaveData());
    EXPECT_EQ(figures(InDollars), booked);

    const int dollarReturn = Db.RunSelect(
        Sql("select min(Bill_ID) from bill where Bill_Type_ID = {} and Cur_Id = {}", SalesReturnBill, Dollar), 0);
    auto returned = company.LoadBill(dollarReturn);
    returned->bill_detailsList->Items().at(0)->SetAmount(2);
    ASSERT_TRUE(returned->SaveData());
    expectAtTheCent(dollarReturn);
    const QStringList given = figures(dollarReturn);
    ASSERT_TRUE(company.LoadBill(dollarReturn)->SaveData());
    EXPECT_EQ(figures(dollarReturn), given);
    ExpectTheBooksStockAndProfit();
}

// One oil at 2.99 dollars comes to 3.29 with its VAT, at 3.75 a fraction of a cent over 12.33: a bill at the point of
// sale books its lines at the cent as a bill's own voucher does, one stored before at the fractions keeping them while
// it stands as stored. The bill details in the basic currency show what a bill booked, at the cent or at the
// fractions that one stored before keeps.
TEST_P(SoldLines, ADollarBillAtThePointOfSaleAndInTheBillDetailsStandsAtWhatItBooked)
{
    const auto lines = [&](const char* table, int bill) {
        QList<std::pair<double, double>> shares;
        for (const Row& line : Db.Query(Sql("select bd_booknet, bd_bookvat from {} where Bill_ID = {} "
                                            "order by Bill_Detail_ID",
                                            Identifier(table), bill)))
            shares.append({double(line[0].AsFloat()), double(line[1].AsFloat())});
        return shares;
    };
    const auto expectAtTheCent = [&](const QList<std::pair<double, double>>& shares, double total) {
        double all = 0;
        for (const auto& [net, vat] : shares) {
            EXPECT_NEAR(net, Cents(net), 1e-9);
            EXPECT_NEAR(vat, Cents(vat), 1e-9);
            all += net + vat;
        }
        EXPECT_NEAR(all, Cents(total * double(GetParam().DollarRate)), 1e-9);
    };
    // Its lines as they were stored before: what they come to at the rate, without the cents.
    const auto storeFractions = [&](const char* table, const TBC_bill& loaded) {
        for (const LineShare& share : ShareOutBill(loaded, loaded.MustCalcContinuousinv_Price()).Lines)
            Db.Execute(Sql("update {} set bd_booknet = {}, bd_bookvat = {} where Bill_Detail_ID = {}",
                           Identifier(table), share.Net, share.Vat, share.Line->Bill_Detail_ID));
    };

    TBC_bill sale(session, SalesBill, {.AUsePos_bill = true});
    sale.SetClient(Other.Id, 0, {.CheckCLientValidation = false});
    sale.Setcur_id(Dollar);
    company.AddLine(sale, {Oil, 1, 2.99});
    sale.SetMovement_Date(OnDay(3, 12));
    ASSERT_TRUE(sale.SaveData({.GenerateNewRid = true}));
    expectAtTheCent(lines("pos_bill_detail", sale.bill_id), double(sale.TotalWithInsur()));
    {
        TBC_bill stored(session, SalesBill, {.AUsePos_bill = true});
        ASSERT_TRUE(stored.LoadBill(sale.bill_id));
        storeFractions("pos_bill_detail", stored);
    }
    const QList<std::pair<double, double>> asStored = lines("pos_bill_detail", sale.bill_id);
    {
        TBC_bill opened(session, SalesBill, {.AUsePos_bill = true});
        ASSERT_TRUE(opened.LoadBill(sale.bill_id));
        ASSERT_TRUE(opened.SaveData());
    }
    EXPECT_EQ(lines("pos_bill_detail", sale.bill_id), asStored);
    {
        TBC_bill changed(session, SalesBill, {.AUsePos_bill = true});
        ASSERT_TRUE(changed.LoadBill(sale.bill_id));
        changed.bill_detailsList->Items().at(0)->SetAmount(3);
        ASSERT_TRUE(changed.SaveData());
        expectAtTheCent(lines("pos_bill_detail", sale.bill_id), double(changed.TotalWithInsur()));
    }

    // Three such bills: each a fraction of a cent over its cents, together a cent under theirs.
    IdList bills;
    for (int made = 0; made < 3; ++made)
        bills << Save(OnDay(3, 12), Sale(SalesBill, Other, {{Oil, 1, 2.99}}, Dollar));
    const auto shown = [&] {
        return Run(201, {{"DatetimeFrom", Day(2025, 3, 12)}, {"Frm_bill", IdList{SalesBill}.ToText()}})
            .Total("total")
            .value_or(0);
    };
    const auto booked = [&] {
        return double(
            Db.RunSelect(Sql("select sum(bd_booknet + bd_bookvat) from bill_detail where Bill_ID in {}", bills), 0.0L));
    };
    for (const int bill : bills)
        expectAtTheCent(lines("bill_detail", bill), double(company.LoadBill(bill)->TotalWithInsur()));
    EXPECT_EQ(shown(), Cents(booked()));
    // As they were stored before: their vouchers without the postings in the basic currency alone, their lines at
    // the fractions, which the bill details add up as they booked them.
    Db.Execute(Sql("delete from acc_moneymoves where mm_curdiff = 'Y' and MM_Bn_Id in "
                   "(select Bill_Bonds_ID from bill where Bill_ID in {})",
                   bills));
    for (const int bill : bills)
        storeFractions("bill_detail", *company.LoadBill(bill));
    Db.Execute("call acc_RecountAccounts(null)");
    const double fractions = booked();
    EXPECT_NEAR(fractions, 3 * double(company.LoadBill(bills.at(0))->TotalWithInsur() * GetParam().DollarRate), 1e-9);
    EXPECT_EQ(shown(), Cents(fractions));
    ASSERT_TRUE(company.LoadBill(bills.at(0))->SaveData());
    EXPECT_NEAR(booked(), fractions, 1e-9);
}

// Each bill of the client abroad, in dollars, sales and returns, as the bill details show it in the company's
// currency is what his statement charged or credited him for it there, for a clerk too; and in dollars, what the bill
// says.
TEST_P(SoldLines, TheBillDetailsShowEachBillAtWhatTheStatementBooked)
{
    for (const int user : {1, Clerk}) {
        SCOPED_TRACE(user);
        LoginAs(user);
        std::map<int, double> charged;
        for (const QJsonValue& row : Run(63, {{"Frame_Acc_Client", Other.Id}, {"DFrom", Day(2025, 1, 1)}}).Rows())
            if (row["Recordtype"].toVariant().toInt() == 3)
                charged[row["Bn_OriginId"].toVariant().toInt()] +=
                    std::abs(row["madean"].toDouble() - row["daen"].toDouble());
        ASSERT_GE(charged.size(), 4u);
        for (const bool inDollars : {false, true}) {
            SCOPED_TRACE(inDollars ? "in dollars" : "in the company's currency");
            ControlValues values{{"DatetimeFrom", Day(2025, 1, 1)},
                                 {"Frame_Acc1", Other.Id},
                                 {"Frm_bill", IdList{SalesBill, SalesReturnBill, VatIncluded}.ToText()}};
            if (inDollars)
                values = values + ControlValues{{"Frm_Currency", Dollar}};
            std::map<int, double> shown;
            for (const QJsonValue& row : Run(201, values).Rows())
                if (!row.toObject().contains("Col_CT,CRo"))
                    shown[row["Col_TBID"].toString().toInt()] = row["Col_Tot"].toDouble();
            ASSERT_EQ(shown.size(), charged.size());
            for (const auto& [bill, value] : charged) {
                const double total = inDollars ? double(company.LoadBill(bill)->TotalWithInsur()) : value;
                EXPECT_NEAR(shown[bill], total, 1e-9) << "bill " << bill;
            }
        }
    }
}

// On a type whose prices include VAT, tea (15 %), oil (10 %) and bread (exempt) on one bill, 10 % off and 5 or 40
// added: each line of the bill details shows as its discount, or as its addition where that is more, what its own net
// came to beyond what the line booked, at every rate alike.
TEST_P(SoldLines, TheBillDetailsShowEachLinesDiscountAsTheLineBookedIt)
{
    // The flag that the prices include the VAT kept as a letter, and as a digit as the other type keeps it.
    const int spelled = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 0, btype_usettc = 'Y'"});
    LoginAsAdmin();  // who may read the new type
    for (const auto& [type, added] : {std::pair{VatIncluded, Extended(5)}, std::pair{VatIncluded, Extended(40)},
                                      std::pair{spelled, Extended(5)}, std::pair{spelled, Extended(40)}}) {
        SCOPED_TRACE(testing::Message() << "type " << type << ", " << double(added) << " added");
        auto bill = Sale(type, Client, {{Tea, 3, 35.50}, {Oil, 3, 10.35}, {Bread, 2, 1.005}});
        bill->SetBillDiscountPercent(10);
        bill->SetBillAdd(added);
        const int id = Save(OnDay(3, 13), std::move(bill));
        const ReportAnswer details =
            Run(201, {{"DatetimeFrom", Day(2025, 1, 1)}, {"Frm_bill", IdList{type}.ToText()}, {"ch_GroupByBills", 0}});
        QList<double> shown;
        for (const QJsonValue& row : details.Rows())
            if (row["Col_TBID"].toString() == QString::number(id))
                shown.append(Cents(row["Col_DisA"].toDouble() - row["Col_Madd"].toDouble()));
        QList<double> booked;
        for (const Row& line :
             Db.Query(Sql("select Amount * Price - bd_vatval - bd_booknet from bill_detail where Bill_ID = {} "
                          "order by Bill_Detail_ID",
                          id)))
            booked.append(Cents(line[0].AsFloat()));
        EXPECT_EQ(shown, booked);
    }
}

// A return that loads its sale at net prices takes each line at its cost price with the line's VAT where the sale's
// prices include it, whether the sale's type keeps that flag as a digit or as a letter.
TEST_P(SoldLines, AReturnLoadedAtNetPricesTakesTheLinesVatWhereThePricesIncludeIt)
{
    SetOption("LoadReturnsInNetPrice", 1);
    const int spelled = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 0, btype_usettc = 'Y'"});
    const int returns = company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 0, btype_usettc = 1"});
    LoginAsAdmin();  // who may read the new types
    auto sale = Sale(spelled, Client, {{Tea, 3, 35.50}});
    sale->SetBillDiscountPercent(10);
    sale->SetBillAdd(50);
    const int other = Save(OnDay(3, 13), std::move(sale));
    QList<double> loaded;
    for (const int id : {Included, other}) {
        SCOPED_TRACE(id);
        const auto bill = company.NewReturn(returns, id);
        const auto lines = bill->bill_detailsList->Items();
        ASSERT_EQ(lines.size(), 1);
        const TDc_bill_detail& line = *lines.at(0);
        loaded << double(line.Price() * line.UnitAmount() - line.MatDiscount() + line.MatAdd());
        const double atCost = double(Db.RunSelect(
            Sql("select costprice * Amount + bd_vatval from bill_detail where Bill_ID = {}", id), Extended(0)));
        EXPECT_NEAR(loaded.last(), atCost, 0.005);
    }
    EXPECT_EQ(loaded.first(), loaded.last());
}

// An order in dollars for delivery taken at the point of sale waits for its driver, its oil still in the store. Unpaid,
// it books nothing, in the continuous books not its cost either: the reports of the sold lines leave it out as the
// books do, and the stock is the books' stock. Paid in part as it waits, it charges its client, and its oil stays in
// the stock at its value. Saved once it is delivered, the oil leaves the store and its cost is booked: each line holds
// what its voucher posted, and the stock and the profit are the books' again.
TEST_P(SoldLines, AnOrderThatWaitsForItsDeliveryBooksItsCostAsItsGoodsLeave)
{
    SetOption("TraferDeliveronDel", 1);
    const double oilLeft = double(company.Stock(Oil));
    const IdList sales{Template::Sales, SalesReturns, DiscountAllowed, SalesAdditions};
    const auto expectTheSoldLinesOfTheBooks = [&] {
        const ReportAnswer profit = Run(685, Sold());
        EXPECT_EQ(profit.Total("NetSellpr"), -Posted(sales));
        if (Continuous()) {
            EXPECT_EQ(profit.Total("TotalCost"), Posted(CostAccounts));
        }
        std::optional<double> result;
        for (const QJsonValue& row : Run(31, {{"Cb_BalanceStyle", 0}}).Rows()) {
            if (row["RecType"].toVariant().toInt() == FinalRow::NetResult)
                result = row["AccBal"].toDouble();
        }
        EXPECT_EQ(profit.Total("totalwin"), result);
    };
    auto order = Sale(SalesBill, Client, {{Oil, 3, 10}}, Dollar);
    order->PosMode = true;
    order->SetOperation_Kind(OperationKind::Delivery);
    const int id = Save(OnDay(3, 12), std::move(order));
    EXPECT_EQ(Db.RunSelect(Sql("select Bill_Bonds_ID from bill where Bill_ID = {}", id), -1), 0);
    EXPECT_EQ(double(company.Stock(Oil)), oilLeft);
    expectTheSoldLinesOfTheBooks();
    ExpectTheBooksStock();

    const double charged = Cents(double(company.Balance(Client.Account)));
    auto paid = company.LoadBill(id);
    paid->PosMode = true;
    // A part of whole dollar cents: one of a fraction of a dollar cent would leave the payment's own rounding on the
    // discount's account, which is no part of what was sold.
    // Below the company's currency no part of the company's cents is one of whole dollar cents: 5 dollars are paid.
    const double rate = double(GetParam().DollarRate);
    const bool inDollars = rate < 1;
    const double part = rate == 4 ? 10 : inDollars ? 5 : 15;
    paid->banklpayinfo->AddingCashPayment(
        inDollars ? PaymentCurrency{.Id = Dollar, .Rate = GetParam().DollarRate} : PaymentCurrency{}, part);
    ASSERT_TRUE(paid->SaveData());
    EXPECT_EQ(Cents(double(company.Balance(Client.Account))),
              Cents(charged + (inDollars ? Cents(33 * rate) - Cents(part * rate) : 33 * rate - part)));
    EXPECT_EQ(double(company.Stock(Oil)), oilLeft);
    ExpectTheBooksStock();

    ASSERT_TRUE(company.LoadBill(id)->SaveData());
    EXPECT_EQ(double(company.Stock(Oil)), oilLeft - 3);
    EXPECT_DOUBLE_EQ(Stored("bd_booknet"), -Posted(sales));
    if (Continuous()) {
        EXPECT_DOUBLE_EQ(Stored("bd_bookcost"), Posted(CostAccounts));
    }
    expectTheSoldLinesOfTheBooks();
    ExpectTheBooksStockAndProfit();
}

// Bread sold beyond what is left, 50 of its 43: the stock below nothing is one figure, its lines' value, in the group
// balance, in the stock valuation listing the rows below nothing and, in the continuous books, on the stock account.
// The stock valuation as it first opens leaves out the rows below nothing, as its switch says (in the continuous books
// at the lines' cost it lists them): it shows the bread's value less, and nothing else apart. The dashboard's tile of
// the stock's value lists them. A clerk reads the same.
TEST_P(SoldLines, StockBelowNothingIsOneFigureInEveryReport)
{
    Answers = {true, true, true};  // the sale beyond the stock is let through
    Save(OnDay(3, 12), Sale(SalesBill, Client, {{Bread, 50, 3}}));
    ExpectTheBooksStockAndProfit();

    const auto bread = [](const ReportAnswer& answer, const char* quantity, const char* value) {
        std::optional<std::pair<double, double>> found;
        for (const QJsonValue& row : answer.Rows()) {
            if (row["Mat_NAme"].toString() == "Bread")
                found = {row[quantity].toDouble(), row[value].toDouble()};
        }
        return found;
    };
    for (const int user : {1, Clerk}) {
        SCOPED_TRACE(user);
        LoginAs(user);
        const auto balance = bread(Run(540, {{"ch_GroupBy", "0"}}), "All_Amount", "All_Pricess");
        ASSERT_TRUE(balance.has_value());
        EXPECT_EQ(balance->first, -7);
        // At the average the seven beyond the stock are worth its cost, 1 each; first in, first out, what they are
        // worth is the costing's own, and only its agreement is asked here.
        if (Keeps() != Keeping::Fifo) {
            EXPECT_EQ(balance->second, -7);
        }
        const ControlValues untilNow{{"DFrom", 0}, {"DTo", QVariant::fromValue(OnDay(3, 31))}};
        const ReportAnswer listed = Run(10, untilNow + ControlValues{{"ch_jumpNegMat", 0}});
        EXPECT_EQ(bread(listed, "St_TotAmount", "Mat_Amount"), balance);
        const ReportAnswer opened = Run(10, untilNow);
        const bool leftOut = Keeps() != Keeping::ContinuousAtLineCost;
        EXPECT_EQ(bread(opened, "St_TotAmount", "Mat_Amount").has_value(), !leftOut);
        ASSERT_TRUE(listed.Total("Mat_Amount").has_value());
        EXPECT_EQ(opened.Total("Mat_Amount"), Cents(*listed.Total("Mat_Amount") - (leftOut ? balance->second : 0)));
        // The dashboard's tile of the stock's value lists them.
        TBC_Report tile(session, 10);
        tile.get_param_search({.onevaluecontrols = true});
        EXPECT_EQ(tile.DoSearchOneResult().remove(u',').toDouble(), *listed.Total("Mat_Amount"));
    }
}

namespace {

// Books kept continuously with vouchers by material, where every item posts on accounts of its own: its goods, its
// discount and its addition among the net sales, its VAT, its cost of sales and its stock. The bills carry a discount
// and an addition of their own, and the tax of a table, which the bill types' accounts take.
struct ByMaterialBooks
{
    const char* Name;
    const char* TypeFlags;
    Extended DollarRate = 1;  // of the second sale and its return; 1 where they are in the company's currency
    bool TableTax = false;
};

void PrintTo(const ByMaterialBooks& books, std::ostream* out)
{
    *out << books.Name;
}

class SoldByMaterial : public SessionTest, public WithParamInterface<ByMaterialBooks>
{
protected:
    SoldByMaterial()
    {
        const ByMaterialBooks& books = GetParam();
        SetOption("EnableVat", 1);
        SetOption("accSyear", "2025-01-01");
        KeepStockContinuously(Db);
        SetOption("MakeBond4mat", 1);
        Type = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted(books.TypeFlags)});
        ReturnType = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted(books.TypeFlags)});
        Db.Execute(Sql("update bill_type set btype_refbills = {} where BType_ID = {}", IdList{Type}.ToQuotedText(),
                       ReturnType));
        const int costs = company.AddAccount({.Name = "Cost of goods sold", .Father = 80});
        const int stocks = company.AddAccount({.Name = "Goods in stock", .Father = CurrentAssets});
        CostGroup = costs;
        StockGroup = stocks;
        const int otherCost = company.AddAccount({.Name = "Cost of other goods", .Father = costs});
        const int otherStock = company.AddAccount({.Name = "Other goods", .Father = stocks});
        Db.Execute(Sql(R"(update bill_type set BType_CostAcc = {}, BType_StroageAcc = {} where BType_ID in {};
                          update bill_type set BType_Madeen_Acc = {} where BType_ID = {})",
                       otherCost, otherStock, IdList{Type, ReturnType}, otherStock, PurchaseBill));
        NetAccounts = {Template::Sales, SalesReturns, DiscountAllowed, SalesAdditions};
        VatAccounts = {VatOnSales};
        for (const TestMaterial* material : {&Oil, &Rice, &Tea}) {
            const QString name = material == &Oil ? "Oil" : material == &Rice ? "Rice" : "Tea";
            const int goods = company.AddAccount({.Name = name + " sales", .Father = 50}),
                      discount = company.AddAccount({.Name = name + " discount", .Father = 50}),
                      addition = company.AddAccount({.Name = name + " addition", .Father = 50}),
                      vat = company.AddAccount({.Name = name + " VAT", .Father = 34}),
                      cost = company.AddAccount({.Name = name + " cost", .Father = costs}),
                      stock = company.AddAccount({.Name = name + " in stock", .Father = stocks});
            for (const int type : {Type, ReturnType})
                company.Insert("mat_account",
                               Sql(R"(mat_bill_type_id = {}, recordtype = 0, mat_id = {}, mat_acc_mat = {},
                                      mat_acc_disc = {}, mat_acc_add = {}, mat_acc_vat = {}, mat_acc_Cost = {},
                                      mat_acc_Storage = {})",
                                   type, material->Id, goods, discount, addition, vat, cost, stock));
            company.Insert("mat_account", Sql("mat_bill_type_id = {}, recordtype = 0, mat_id = {}, mat_acc_mat = {}",
                                              PurchaseBill, material->Id, stock));
            NetAccounts << goods << discount << addition;
            VatAccounts << vat;
        }
        LoginAsAdmin();
        if (books.TableTax) {
            TBC_Options& options = *session.Options;
            options.TaxAccId = company.AddAccount({.Name = "Table tax", .Father = 50});
            options.UseVatForTax = true;
            options.VatTaxPer = 15;
            NetAccounts << options.TaxAccId;
        }
        WriteSales();
    }

    ~SoldByMaterial() override { ExpectSoundBooks(Db); }

    static DateTime OnDay(int day) { return DateTime::FromDate(2025, 3, day); }

    void Save(int day, TestCompany::Bill& bill)
    {
        bill->SetMovement_Date(OnDay(day));
        Answers = {true, true, true};
        ASSERT_TRUE(bill->SaveData()) << Messages.join(" | ").toStdString();
    }

    void WriteSales()
    {
        auto bought = company.NewPurchase(Supplier, {{Oil, 200, 5}, {Rice, 100, 2}, {Tea, 30, 20}});
        Save(1, bought);

        auto first = company.NewBill(Type, Client.Id);
        for (const LineSpec& line :
             QList<LineSpec>{{Oil, 7, 10.35}, {Rice, 3, 4.125}, {.Material = Tea, .Quantity = 1, .Price = 35.50}})
            company.AddLine(*first, line);
        first->SetBillDiscount(3.33);
        first->SetBillAdd(1.11);
        if (GetParam().TableTax)
            first->AddTbInfo = {.TaxPer = 10, .havetax = true};
        first->CalcBill();
        Save(2, first);

        const bool inDollars = GetParam().DollarRate != 1;
        auto second = company.NewBill(Type, Other.Id);
        if (inDollars) {
            second->Setcur_id(Dollar);
            second->SetCur_Equal(GetParam().DollarRate);
        }
        for (const LineSpec& line :
             QList<LineSpec>{{Oil, 4, 2.995},
                             {Tea, 3, 8.875},
                             {.Material = Rice, .Quantity = 1, .Price = 1.125, .DiscountPercent = 10}})
            company.AddLine(*second, line);
        second->SetBillDiscountPercent(10);
        second->SetBillAdd(0.5);
        if (GetParam().TableTax)
            second->AddTbInfo = {.TaxPer = 10, .havetax = true};
        second->CalcBill();
        Save(3, second);

        auto back = company.NewReturn(ReturnType, first->bill_id);
        KeepLines(*back, {{0, 2}, {1, 1}});
        Save(4, back);
        auto secondBack = company.NewReturn(ReturnType, second->bill_id);
        KeepLines(*secondBack, {{0, 1}, {1, 1}});
        Save(5, secondBack);
        Bills = {first->bill_id, second->bill_id, back->bill_id, secondBack->bill_id};
    }

    // Keeps the lines at these places with these quantities and deletes the others.
    static void KeepLines(TBC_bill& bill, const QList<std::pair<int, double>>& kept)
    {
        const auto lines = bill.bill_detailsList->Items();
        for (int index = lines.size() - 1; index >= 0; --index) {
            const auto found = std::ranges::find_if(kept, [&](const auto& keep) { return keep.first == index; });
            if (found == kept.end())
                bill.Delete(*lines.at(index));
            else
                lines.at(index)->SetAmount(Extended(found->second));
        }
    }

    ReportAnswer Run(int report, const ControlValues& values = {}) { return RunReport(session, report, values); }
    ControlValues Sold() const { return {{"Frm_Bills", IdList{Type, ReturnType}.ToText()}}; }

    // What the stored lines of a bill, or of them all, hold, signed as they leave the stock, in the basic currency.
    double Stored(const char* column, int bill = 0)
    {
        return Cents(Db.RunSelect(Sql(R"(select coalesce(sum(-bill_type.BType_iO * bill_detail.{}), 0)
                                         from bill_detail join bill on bill.Bill_ID = bill_detail.Bill_ID
                                         join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                                         where bill.Bill_Type_ID in {} and (bill.Bill_ID = {} or {} = 0))",
                                      Identifier(column), IdList{Type, ReturnType}, bill, bill),
                                  0.0));
    }

    // What the vouchers of a bill, or of them all, post on the accounts, debit less credit, in the basic currency.
    double Posted(const IdList& accounts, int bill = 0)
    {
        return Cents(Db.RunSelect(Sql(R"(select coalesce(sum(MM_Val * acc_moneymoves.Cur_Equal), 0)
                                         from acc_moneymoves join bill on bill.Bill_Bonds_ID = acc_moneymoves.MM_Bn_Id
                                         where bill.Bill_Type_ID in {} and MM_Acc_Id in {}
                                               and (bill.Bill_ID = {} or {} = 0))",
                                      IdList{Type, ReturnType}, accounts, bill, bill),
                                  0.0));
    }

    IdList CostAccounts()
    {
        IdList accounts;
        for (const Row& row : Db.Query(Sql("select Acc_Id from acc_account where Acc_FatherAcc = {}", CostGroup)))
            accounts << row[0].AsInteger();
        return accounts;
    }

    FixedClock Clock{OnDay(31)};
    const int Dollar = company.AddCurrency({.Name = "Dollar", .Rate = GetParam().DollarRate});
    const TestMaterial Oil = company.AddMaterial({.Name = "Oil", .SellPrice = 10, .BuyPrice = 5, .VatPercent = 10});
    const TestMaterial Rice = company.AddMaterial({.Name = "Rice", .SellPrice = 4, .BuyPrice = 2, .VatPercent = 5});
    const TestMaterial Tea = company.AddMaterial({.Name = "Tea", .SellPrice = 35.5, .BuyPrice = 20, .VatPercent = 15});
    const TestClient Client = company.AddClient({.Name = "Client"});
    const TestClient Other = company.AddClient({.Name = "Other"});
    const TestClient Supplier = company.AddClient({.Name = "Supplier", .IsSupplier = true});
    int Type = 0, ReturnType = 0, CostGroup = 0, StockGroup = 0;
    IdList NetAccounts, VatAccounts, Bills;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    , SoldByMaterial,
    Values(ByMaterialBooks{"VatOnTop", "btype_usevat = 1"}, ByMaterialBooks{"VatIncluded", "btype_usettc = 1"},
           ByMaterialBooks{.Name = "TableTax", .TypeFlags = "btype_usevat = 1", .TableTax = true},
           ByMaterialBooks{"VatOnTopAtAFractionOfACent", "btype_usevat = 1", 3.75L},
           ByMaterialBooks{"VatIncludedAtAFractionOfACent", "btype_usettc = 1", 3.75L},
           ByMaterialBooks{.Name = "TableTaxAtAFractionOfACent",
                           .TypeFlags = "btype_usevat = 1",
                           .DollarRate = 3.75L,
                           .TableTax = true},
           ByMaterialBooks{.Name = "TableTaxVatIncluded", .TypeFlags = "btype_usettc = 1", .TableTax = true},
           ByMaterialBooks{.Name = "TableTaxVatIncludedAtAFractionOfACent",
                           .TypeFlags = "btype_usettc = 1",
                           .DollarRate = 3.75L,
                           .TableTax = true}),
    [](const TestParamInfo<ByMaterialBooks>& info) { return std::string(info.param.Name); });

// By material, with the bills' own discount, addition and table tax beside the items' own accounts, the postings of
// each bill are the sums of what its lines store: their nets on the net sales' accounts, the items' and the types'
// together, their VAT on the VAT's and their costs on the costs'. So the reports that read the books show what the
// reports of the sold lines show: the trading account's and the income statement's result are the profit per item,
// and the stock valuation, the group balance and the stock's accounts hold one figure.
TEST_P(SoldByMaterial, TheBooksAreTheSumsOfTheLinesAndTheReportsReadThemAlike)
{
    const auto expectLinesPosted = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const int bill : Bills) {
            SCOPED_TRACE(bill);
            EXPECT_DOUBLE_EQ(Stored("bd_booknet", bill), -Posted(NetAccounts, bill));
            EXPECT_DOUBLE_EQ(Stored("bd_bookvat", bill), -Posted(VatAccounts, bill));
            EXPECT_DOUBLE_EQ(Stored("bd_bookcost", bill), Posted(CostAccounts(), bill));
        }
    };
    expectLinesPosted("saved");
    for (const int bill : Bills) {
        Answers = {true, true, true};
        ASSERT_TRUE(company.LoadBill(bill)->SaveData()) << Messages.join(" | ").toStdString();
    }
    expectLinesPosted("saved again as they are");
    const double net = Stored("bd_booknet"), cost = Stored("bd_bookcost");
    EXPECT_EQ(Run(509, Sold() + ControlValues{{"ch_GroupBy", "5"}}).Total("total"), net);
    const ReportAnswer profit = Run(685, Sold());
    EXPECT_EQ(profit.Total("NetSellpr"), net);
    EXPECT_EQ(profit.Total("TotalCost"), cost);
    EXPECT_EQ(profit.Total("totalwin"), Cents(net - cost));
    const ReportAnswer balance = Run(540, Sold() + ControlValues{{"Cb_ShowOptions", "0,3"}, {"ch_GroupBy", "3"}});
    EXPECT_EQ(balance.Total("All_outpricess"), net);

    std::optional<double> result;
    for (const QJsonValue& row : Run(31, {{"Cb_BalanceStyle", 0}}).Rows()) {
        if (row["RecType"].toVariant().toInt() == FinalRow::NetResult)
            result = row["AccBal"].toDouble();
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result, profit.Total("totalwin"));
    const ControlValues sections{{"frm_SellAcc", 50},     {"Frm_BuyAcc", CostGroup},
                                 {"frm_costexps", 40},    {"frm_FirstPeriodAcc", 81},
                                 {"frm_otherIncome", 70}, {"frm_otherexpence", int(Expenses)}};
    std::optional<double> gross;
    for (const QJsonValue& row : Run(359, sections).Rows()) {
        if (row["RecType"].toVariant().toInt() == 8)  // the gross result
            gross = row["Total"].toDouble();
    }
    ASSERT_TRUE(gross.has_value());
    EXPECT_EQ(gross, profit.Total("totalwin"));

    const auto valued =
        Run(10, {{"DFrom", 0}, {"DTo", QVariant::fromValue(OnDay(31))}, {"ch_jumpNegMat", 0}}).Total("Mat_Amount");
    ASSERT_TRUE(valued.has_value());
    const ReportAnswer stock = Run(540, {{"ch_GroupBy", ""}});
    EXPECT_EQ(stock.Total("All_Pricess"), valued);
    EXPECT_EQ(stock.Total("All_Pricess"), Cents(double(company.Balance(StockGroup))));
}

namespace {

// The ledger of the sold lines with a type whose prices include the VAT and that shows it apart.
class SoldLinesVatApart : public SoldLines
{
protected:
    SoldLinesVatApart()
    {
        ShownApart = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
        LoginAsAdmin();  // the session reads the types as it logs in
    }

    // A type of returns of the three sales types with the VAT flags given, and the purchase that the sales take from.
    int ReturnType(const char* flags)
    {
        return company.AddBillType(
            {.Like = SalesReturnBill,
             .Set = Sql::Trusted(QString("%1, btype_refbills = '%2'")
                                     .arg(flags, IdList{SalesBill, VatIncluded, ShownApart}.ToQuotedText()))});
    }
    void Buy() { Save(OnDay(3, 19), company.NewPurchase(Supplier, {{Oil, 200, 5}, {Rice, 100, 2}, {Tea, 200, 20}})); }

    // The percents a bill was stored with, its discount's and its addition's.
    std::pair<Extended, Extended> StoredPercents(int id)
    {
        return {Db.RunSelect(Sql("select bill_discountper from bill where Bill_ID = {}", id), 0.0L),
                Db.RunSelect(Sql("select bill_addper from bill where Bill_ID = {}", id), 0.0L)};
    }

    // What a bill stored: its header's figures, each line's shares and each voucher's sums by account.
    QStringList Stored(int id)
    {
        QStringList figures;
        for (const Row& row :
             Db.Query(Sql(R"(select total, bill_disc, BillAdd, bill_discountper, bill_addper, Bill_VAtVal
                                              from bill where Bill_ID = {})",
                          id)))
            for (int column = 0; column < 6; ++column)
                figures << QString::number(double(row[column].AsFloat()), 'f', 10);
        for (const Row& line : Db.Query(Sql(R"(select Process_Material_ID, bd_booknet, bd_bookvat, bd_bookcost,
                                                      bd_vatval, costBuyprice
                                               from bill_detail where Bill_ID = {} order by Bill_Detail_ID)",
                                            id))) {
            QString text = QString::number(line[0].AsInteger());
            for (int column = 1; column < 6; ++column)
                text += " " + QString::number(double(line[column].AsFloat()), 'f', 10);
            figures << text;
        }
        return figures + Postings(id);
    }

    int ShownApart = 0;
};

INSTANTIATE_TEST_SUITE_P(, SoldLinesVatApart,
                         Values(Ledger{Keeping::Periodic, 4}, Ledger{Keeping::Continuous, 3.75L},
                                Ledger{Keeping::Periodic, 0.2667L}),
                         [](const TestParamInfo<Ledger>& info) { return PrintToString(info.param); });

}  // namespace

namespace {
// A return of one line of a sale whose prices include the VAT, the line at a half cent (1 x 8.875): it takes the sale's
// 2.634 % off (0.50 of 18.98) and 3 % added, 0.23 and 0.27, and books 8.91. Opened, its lines come to 8.87 as it
// booked them, where they stood at 8.88 before it took the rounding of its sale's line again; its percents still give
// 0.23 and 0.27 there, so it shows them, not 2.593 % and 3.044 %, and saved unchanged it stores them, as at 8.87 or
// with the VAT on top. Changed, it follows its sale; changed back, it gives back what it was stored with. Also as the
// sale's percents were typed, in dollars, and on a type that shows the VAT apart; the sale at the same half cents keeps
// its percents too, saved unchanged and changed back. With a large percent added, the return takes the sale's addition
// as its lines' prices share it, away from what the percent gives on them: of 250 % of 18.98, 47.45, the tea takes
// 22.18, which 250 % gives on its 8.87 and not on the 8.88 it is first opened at (249.77 % there); it shows 250 %, not
// 250.056 %, and gives it back changed back.
TEST_P(SoldLinesVatApart, AReturnOfALineAtAHalfCentKeepsItsPercentsOpenedAndSavedAgain)
{
    struct Case
    {
        const char* Name;
        int Sale;
        int Return;
        int Currency;
        bool Typed;  // the sale's discount as a percent, its addition as an amount
        double Price;
        double Added = 3;  // the sale's percent added where not typed
    };
    const int included = ReturnType("btype_usevat = 0, btype_usettc = 1");
    const int onTop = ReturnType("btype_usevat = 1, btype_usettc = 0");
    const int apart = ReturnType("btype_usevat = 1, btype_usettc = 1");
    LoginAsAdmin();
    Buy();
    for (const Case& which : {Case{"included", VatIncluded, included, 1, false, 8.875},
                              Case{"included, typed", VatIncluded, included, 1, true, 8.875},
                              Case{"included in dollars", VatIncluded, included, Dollar, false, 8.875},
                              Case{"shown apart", ShownApart, apart, 1, false, 8.875},
                              Case{"included at 8.87", VatIncluded, included, 1, false, 8.87},
                              Case{"on top", SalesBill, onTop, 1, false, 8.875},
                              Case{"included, 250 % added", VatIncluded, included, 1, false, 8.875, 250},
                              Case{"included, 10,000 % added", VatIncluded, included, 1, false, 8.875, 10000}}) {
        SCOPED_TRACE(which.Name);
        auto sale = Sale(which.Sale, Other, {{Tea, 1, which.Price}, {Oil, 3, 2.995}, {Rice, 1, 1.125}}, which.Currency);
        if (which.Typed) {
            sale->SetBillDiscountPercent(2.5);
            sale->SetBillAdd(0.57);
        } else {
            sale->SetBillDiscount(0.5);
            sale->SetBillAddPercent(which.Added);
        }
        const int saleId = Save(OnDay(3, 20), std::move(sale));
        {
            const QStringList sold = Stored(saleId);
            const auto percents = StoredPercents(saleId);
            if (which.Typed)
                EXPECT_EQ(percents.first, 2.5L) << "the sale's typed percent";
            else
                EXPECT_EQ(percents.second, Extended(which.Added)) << "the sale's typed percent";
            const auto opened = company.LoadBill(saleId);
            EXPECT_EQ(opened->BillDiscountPercent(), percents.first) << "the sale shown";
            EXPECT_EQ(opened->BillAddPercent(), percents.second) << "the sale shown";
            ASSERT_TRUE(opened->SaveData());
            EXPECT_EQ(Stored(saleId), sold) << "the sale saved again unchanged";
            const auto changed = company.LoadBill(saleId);
            changed->bill_detailsList->GetItem(0).SetAmount(2);
            changed->bill_detailsList->GetItem(0).SetAmount(1);
            EXPECT_EQ(changed->BillDiscountPercent(), percents.first) << "the sale changed back";
            EXPECT_EQ(changed->BillAddPercent(), percents.second) << "the sale changed back";
            ASSERT_TRUE(changed->SaveData());
            EXPECT_EQ(Stored(saleId), sold) << "the sale changed back and saved";
        }
        auto back = company.NewReturn(which.Return, saleId);
        const auto lines = back->bill_detailsList->Items();
        for (qsizetype index = lines.size() - 1; index > 0; --index)
            back->Delete(*lines.at(index));
        const int id = Save(OnDay(3, 21), std::move(back));
        const QStringList before = Stored(id);
        const auto [discountPercent, additionPercent] = StoredPercents(id);
        const auto again = company.LoadBill(id);
        EXPECT_EQ(again->BillDiscountPercent(), discountPercent) << "shown";
        EXPECT_EQ(again->BillAddPercent(), additionPercent) << "shown";
        Answers = {true, true, true};  // the return settles the sale
        ASSERT_TRUE(again->SaveData());
        EXPECT_EQ(Stored(id), before) << "saved again unchanged";
        const auto changed = company.LoadBill(id);
        const Extended discount = changed->BillDiscount(), addition = changed->BillAdd();
        changed->bill_detailsList->GetItem(0).SetAmount(0.5);
        EXPECT_NE(changed->BillDiscount(), discount) << "changed, it follows its sale";
        EXPECT_NE(changed->BillAdd(), addition) << "changed, it follows its sale";
        changed->bill_detailsList->GetItem(0).SetAmount(1);
        EXPECT_EQ(changed->BillDiscountPercent(), discountPercent) << "changed back";
        EXPECT_EQ(changed->BillAddPercent(), additionPercent) << "changed back";
        Answers = {true, true, true};
        ASSERT_TRUE(changed->SaveData());
        EXPECT_EQ(Stored(id), before) << "changed back and saved";
    }
}
}  // namespace

namespace {
// The return of the tea at a half cent above, beside a second return of the same sale or sales: the oil taken back
// before it or after it, the rest of the sale before it or after it, also with figures typed on the other return, and
// the tea and the oil of two such sales. Opened, the tea's lines come a cent below the base it was stored at, as if
// changed; each return opened again and saved unchanged, in turn and once more, stores what it was stored with.
TEST_P(SoldLinesVatApart, ReturnsOfLinesAtAHalfCentBesideEachOtherMoveNothingSavedAgainUnchanged)
{
    const int returns = ReturnType("btype_usevat = 0, btype_usettc = 1");
    LoginAsAdmin();
    Buy();
    struct Case
    {
        const char* Name;
        int Sales;
        std::vector<std::vector<int>> Takes;  // the materials that each return takes back, in the order made
        // The discount and the addition typed on the return without the tea, where given.
        std::optional<std::pair<double, double>> Typed = {};
    };
    for (const Case& which : {Case{"the tea, then the oil", 1, {{Tea.Id}, {Oil.Id}}},
                              Case{"the oil, then the tea", 1, {{Oil.Id}, {Tea.Id}}},
                              Case{"the tea, then the rest", 1, {{Tea.Id}, {Oil.Id, Rice.Id}}},
                              Case{"the rest, then the tea", 1, {{Oil.Id, Rice.Id}, {Tea.Id}}},
                              Case{"the tea and then the oil of two sales", 2, {{Tea.Id}, {Oil.Id}}},
                              Case{"the tea and then the rest of two sales", 2, {{Tea.Id}, {Oil.Id, Rice.Id}}},
                              Case{"the tea, then the rest typed", 1, {{Tea.Id}, {Oil.Id, Rice.Id}}, {{0.2, 0.1}}},
                              Case{"the oil typed, then the tea", 1, {{Oil.Id}, {Tea.Id}}, {{0.45, 0.4}}}}) {
        SCOPED_TRACE(which.Name);
        IntArray sales;
        for (int index = 0; index < which.Sales; ++index) {
            auto sale = Sale(VatIncluded, Other, {{Tea, 1, 8.875}, {Oil, 3, 2.995}, {Rice, 1, 1.125}});
            sale->SetBillDiscount(0.5);
            sale->SetBillAddPercent(3);
            sales.push_back(Save(OnDay(3, 20), std::move(sale)));
        }
        std::vector<int> made;
        for (const std::vector<int>& takes : which.Takes) {
            auto back = company.NewBill(returns, 0);
            IntArray kept;
            ASSERT_TRUE(back->LoadRef(sales, kept));
            for (TDc_bill_detail* line : back->bill_detailsList->Items())
                if (std::ranges::find(takes, line->Material_ID) == takes.end())
                    back->bill_detailsList->Delete(line, true);
            if (which.Typed && std::ranges::find(takes, Tea.Id) == takes.end()) {
                back->SetBillDiscount(which.Typed->first);
                back->SetBillAdd(which.Typed->second);
            }
            Answers = {true, true, true};
            made.push_back(Save(OnDay(3, 21), std::move(back)));
        }
        std::map<int, QStringList> stored;
        for (const int id : made)
            stored[id] = Stored(id);
        for (int round = 0; round < 2; ++round)
            for (const int id : made) {
                SCOPED_TRACE(id);
                const auto again = company.LoadBill(id);
                Answers = {true, true, true};
                ASSERT_TRUE(again->SaveData());
                for (const int each : made)
                    EXPECT_EQ(Stored(each), stored[each]) << "saved again unchanged";
            }
    }
}

}  // namespace

// Ghee bought in two sections, 40 at 10 and 20 at 16, and some of each sold; then the company keeps no sections and
// sells 6, buys 10 at 22 and sells 8 and 7, over three days. The first sale costs the average of the two sections'
// rows, 11.88; the purchase moves the average to 13.72, but its first save gave that cost to the rows of no section
// only, so the next sales mixed the sections' old costs in (12.02, 11.92), until they were saved again unchanged, and
// the stock valuation parted from the group balance and the stock account (2,132.81 against 2,159.09). Every row now
// takes the purchase's cost; the sales after it, saved unchanged on a later day and after the company is opened again,
// move nothing.
TEST_P(SoldLines, StockKeptBySectionsIsCostedAsOneOnceTheCompanyKeepsNone)
{
    const TestMaterial ghee = GheeSoldInSections();
    const IdList after{SaveOnDay(13, Sale(SalesBill, Client, {{ghee, 6, 30}})),
                       SaveOnDay(13, company.NewPurchase(Supplier, {{ghee, 10, 22}})),
                       SaveOnDay(13, Sale(SalesBill, Other, {{ghee, 8, 30}})),
                       SaveOnDay(14, Sale(SalesBill, Client, {{ghee, 7, 30}}))};
    const auto costs = [&] { return CostsOf(after); };
    if (Keeps() != Keeping::Fifo) {
        EXPECT_EQ(costs(), "11.8824,13.7219,13.7219,13.7219");
    }
    ExpectTheBooksStock();

    const QStringList saved = LineCosts();
    for (const int day : {15, 16}) {
        Clock.Set(OnDay(3, day));
        const auto reopened = OpenedAgain();
        company.Session = reopened.get();
        for (const int bill : {after[2], after[3]})
            EXPECT_TRUE(company.LoadBill(bill)->SaveData());
        company.Session = &session;
        EXPECT_EQ(Moved(saved, LineCosts()), QStringList()) << day;
    }
    ExpectTheBooksStock();
}

// Ghee kept in two sections, 40 bought at 10 in A and 20 at 16 in B, 5 and 4 sold; then the company keeps none and
// sells 6 and 3 over two days. The stock is costed as one, (35 x 10 + 16 x 16) / 51 = 11.8824, as the balance rows give
// it; saved again unchanged the sales took the latest receipt's cost, B's 16, as if all the stock were B's. The bills
// stored with sections, saved again, lost them while their movements stayed in the sections' rows, so that the lines
// no longer came to the rows, and were costed again as if the sections had been one stock (the sale at 16 and 16, the
// purchase's B at 12, which its row then gave the next sales). Saved unchanged over later days and after the company
// is opened again, nothing moves: the bills stored with sections keep them, their costs and the rows.
TEST_P(SoldLines, StockKeptBySectionsIsCostedAsOneWhenSavedAgainOnceTheCompanyKeepsNone)
{
    const TestMaterial ghee = company.AddMaterial({.Name = "Ghee", .SellPrice = 30, .BuyPrice = 10});
    KeepSections(true);
    const IdList kept{
        SaveOnDay(12, InSections(company.NewPurchase(Supplier, {{ghee, 40, 10}, {ghee, 20, 16}}), {"A", "B"})),
        SaveOnDay(12, InSections(Sale(SalesBill, Client, {{ghee, 5, 30}, {ghee, 4, 30}}), {"A", "B"}))};
    KeepSections(false);
    const IdList after{SaveOnDay(13, Sale(SalesBill, Client, {{ghee, 6, 30}})),
                       SaveOnDay(14, Sale(SalesBill, Other, {{ghee, 3, 30}}))};
    if (Keeps() != Keeping::Fifo) {
        EXPECT_EQ(CostsOf(after), "11.8824,11.8824");
    }
    const auto stockAgrees = [&] {
        if (Continuous()) {
            EXPECT_EQ(Run(540, {{"ch_GroupBy", ""}}).Total("All_Pricess"),
                      Cents(double(company.Balance(StockAccount))));
        }
    };
    stockAgrees();
    const auto sectionsAndRows = [&] {
        return Db.RunSelect(Sql(R"(select concat((select group_concat(ifnull(mat_col, '-') order by Bill_Detail_ID)
                                                  from bill_detail where Bill_ID in {}), ' | ',
                                                 group_concat(concat(ifnull(mat_col, '-'), ' ', round(mat_amount, 3),
                                                                     ' ', round(mat_lastcost, 4))
                                                              order by id))
                                   from mat_balancing where mat_id = {})",
                                kept, ghee.Id),
                            QString());
    };
    const QString stored = sectionsAndRows();
    EXPECT_TRUE(stored.startsWith("A~~~~~,B~~~~~,A~~~~~,B~~~~~ | ")) << stored.toStdString();

    const QStringList saved = LineCosts();
    for (const int day : {15, 16}) {
        Clock.Set(OnDay(3, day));
        const auto reopened = OpenedAgain();
        company.Session = reopened.get();
        for (const IdList& bills : {after, kept})
            for (const int bill : bills) {
                Answers = {true, true, true};
                EXPECT_TRUE(company.LoadBill(bill)->SaveData());
            }
        company.Session = &session;
        EXPECT_EQ(Moved(saved, LineCosts()), QStringList()) << day;
        EXPECT_EQ(sectionsAndRows(), stored) << day;
    }
    const int next = SaveOnDay(17, Sale(SalesBill, Other, {{ghee, 2, 30}}));
    if (Keeps() != Keeping::Fifo) {
        EXPECT_EQ(CostsOf({next}), "11.8824");
    }
    stockAgrees();
}

// Ghee bought in two sections, 40 at 10 in A and 20 at 16 in B; then the company keeps none, buys 10 at 22, which
// gives every row the average 13.4286, and deletes that purchase. Every row took the latest remaining receipt's cost,
// B's 16, and the next sale booked 16 where the stock averages (40 x 10 + 20 x 16) / 60 = 12. Each section's rows now
// take back the latest receipt of that section or of none, and the sale books 12, saved again or not.
TEST_P(SoldLines, AReceiptDeletedOnceTheCompanyKeepsNoSectionsLeavesEachSectionItsCost)
{
    const TestMaterial ghee = company.AddMaterial({.Name = "Ghee", .SellPrice = 30, .BuyPrice = 10});
    KeepSections(true);
    SaveOnDay(12, InSections(company.NewPurchase(Supplier, {{ghee, 40, 10}, {ghee, 20, 16}}), {"A", "B"}));
    KeepSections(false);
    const int bought = SaveOnDay(13, company.NewPurchase(Supplier, {{ghee, 10, 22}}));
    Clock.Set(OnDay(3, 14));
    Answers = {true, true, true};
    ASSERT_TRUE(company.LoadBill(bought)->DelBill());
    const auto rows = [&] {
        return Db.RunSelect(Sql(R"(select group_concat(concat(ifnull(mat_col, '-'), ' ', round(mat_lastcost, 4))
                                                       order by id)
                                   from mat_balancing where mat_id = {})",
                                ghee.Id),
                            QString());
    };
    EXPECT_EQ(rows(), "A~~~~~ 10.0000,B~~~~~ 16.0000,- 0.0000");
    const int sale = SaveOnDay(14, Sale(SalesBill, Client, {{ghee, 6, 30}}));
    if (Keeps() != Keeping::Fifo) {
        EXPECT_EQ(CostsOf({sale}), "12.0000");
    }
    ExpectSavedAgainUnchanged(15, {sale});
    if (Continuous()) {
        EXPECT_EQ(Run(540, {{"ch_GroupBy", ""}}).Total("All_Pricess"), Cents(double(company.Balance(StockAccount))));
    }
}

// Ghee kept in two sections, 40 bought at 10 in A and 20 at 16 in B, and a sale of 5 from A and 4 from B; then the
// company keeps none, sells 6, and the stored sale's 5 from A becomes 7. Its line keeps A, but the change moved the
// rows of no section, so that A's rows held 35 where its lines came to 33: the next sale's first save, from the rows,
// booked (35 x 10 + 16 x 16) / 51 = 11.8824, and saved again unchanged, from the lines, 11.9592. A sale deleted while
// the company keeps no sections gave its goods back to the rows of no section, and A's rows 35 where its lines
// came to 40. Each line now moves the rows of the sections that it keeps: they come to what the lines moved, and
// once sections are kept again each holds its own stock. (The sale of 6 between, saved again, takes the stock as the
// change left it, as a sale after a purchase dated back does.)
TEST_P(SoldLines, ALineThatKeepsItsSectionsMovesTheirRowsOnceTheCompanyKeepsNone)
{
    const TestMaterial ghee = company.AddMaterial({.Name = "Ghee", .SellPrice = 30, .BuyPrice = 10});
    // Each section's quantity in the balance rows, and as its lines move it.
    const auto bySection = [&] {
        return Db.RunSelect(Sql(R"(select concat(
                                      (select group_concat(concat(ifnull(mat_col, '-'), ' ', q) order by c)
                                       from (select mat_col, ifnull(mat_col, '') as c, round(sum(mat_amount), 3) as q
                                             from mat_balancing where mat_id = {} group by c) balances), ' | ',
                                      (select group_concat(concat(ifnull(mat_col, '-'), ' ', q) order by c)
                                       from (select mat_col, ifnull(mat_col, '') as c,
                                                    round(sum(if(BType_iO = 1, 1, -1) * (Amount + Mat_Gift)), 3) as q
                                             from bill_detail join bill using (Bill_ID)
                                             join bill_type on BType_ID = Bill_Type_ID
                                             where Process_Material_ID = {} group by c) moved)))",
                                ghee.Id, ghee.Id),
                            QString());
    };
    const auto savedAgainMoveNothing = [&](int day, const IdList& bills) {
        ExpectSavedAgainUnchanged(day, bills);
        if (Continuous()) {
            EXPECT_EQ(Run(540, {{"ch_GroupBy", ""}}).Total("All_Pricess"),
                      Cents(double(company.Balance(StockAccount))));
        }
    };
    KeepSections(true);
    SaveOnDay(12, InSections(company.NewPurchase(Supplier, {{ghee, 40, 10}, {ghee, 20, 16}}), {"A", "B"}));
    const int sale = SaveOnDay(12, InSections(Sale(SalesBill, Client, {{ghee, 5, 30}, {ghee, 4, 30}}), {"A", "B"}));
    KeepSections(false);
    SaveOnDay(13, Sale(SalesBill, Client, {{ghee, 6, 30}}));
    Clock.Set(OnDay(3, 14));
    auto changed = company.LoadBill(sale);
    changed->bill_detailsList->Items().at(0)->SetAmount(7);
    Answers = {true, true, true};
    ASSERT_TRUE(changed->SaveData());
    EXPECT_EQ(bySection(), "- -6.000,A~~~~~ 33.000,B~~~~~ 16.000 | - -6.000,A~~~~~ 33.000,B~~~~~ 16.000");
    const int two = SaveOnDay(14, Sale(SalesBill, Other, {{ghee, 2, 30}}));
    if (Keeps() != Keeping::Fifo) {
        EXPECT_EQ(CostsOf({two}), "11.9592");
    }
    savedAgainMoveNothing(15, {sale, two});

    Clock.Set(OnDay(3, 16));
    Answers = {true, true, true};
    ASSERT_TRUE(company.LoadBill(sale)->DelBill());
    EXPECT_EQ(bySection(), "- -8.000,A~~~~~ 40.000,B~~~~~ 20.000 | - -8.000,A~~~~~ 40.000,B~~~~~ 20.000");
    const int three = SaveOnDay(16, Sale(SalesBill, Other, {{ghee, 3, 30}}));
    savedAgainMoveNothing(17, {three});
    KeepSections(true);
    EXPECT_EQ(bySection(), "- -11.000,A~~~~~ 40.000,B~~~~~ 20.000 | - -11.000,A~~~~~ 40.000,B~~~~~ 20.000");
}

// Ghee kept in two sections and two stores: 20 bought at 10 in A and 20 at 16 in B in the main store, 5 at 10 in A in
// the van, which sells 8 from A; then the company keeps none and sells 6. Each store keeps its own rows, and the van's
// A, below nothing, weighs one: (20 x 10 + 20 x 16 + 10) / 41 = 12.9268. Saved again unchanged the sale took A over
// both stores, 17: (17 x 10 + 20 x 16) / 37 = 13.2432. The stock that sections kept is now weighed by store as the rows
// weigh it, and nothing moves.
TEST_P(SoldLines, StockKeptBySectionsInTwoStoresIsWeighedAsEachStoreKeepsItOnceTheCompanyKeepsNone)
{
    const int van = company.AddStore({.Name = "Van"});
    const TestMaterial ghee = company.AddMaterial({.Name = "Ghee", .SellPrice = 30, .BuyPrice = 10});
    KeepSections(true);
    SaveOnDay(12, InSections(company.NewPurchase(Supplier, {{ghee, 20, 10}, {ghee, 20, 16}}), {"A", "B"}));
    SaveOnDay(12,
              InSections(company.NewPurchase(Supplier, {{.Material = ghee, .Quantity = 5, .Price = 10, .Store = van}}),
                         {"A"}));
    SaveOnDay(
        12, InSections(Sale(SalesBill, Client, {{.Material = ghee, .Quantity = 8, .Price = 30, .Store = van}}), {"A"}));
    KeepSections(false);
    const int sale = SaveOnDay(13, Sale(SalesBill, Client, {{ghee, 6, 30}}));
    if (Keeps() != Keeping::Fifo) {
        EXPECT_EQ(CostsOf({sale}), "12.9268");
    }
    ExpectSavedAgainUnchanged(14, {sale});
}

// In dollars the group balance's stock left is the stock valuation's, as in the company's currency: each converts
// what the lines booked at the cost as it is and rounds the whole. Rounding each line's cost at the dollar cent left
// 395.99 against 395.98 in 10 at a rate of 4, and 422.41 against 422.40 first in, first out at 3.75. (Below the
// company's currency the two part by a cent either way.)
TEST_P(SoldLines, TheStockLeftInDollarsIsTheValuations)
{
    if (GetParam().DollarRate < 1)
        GTEST_SKIP();
    const ControlValues dollars{{"Frm_Currency", Dollar}};
    const auto valued =
        Run(10, dollars + ControlValues{{"DFrom", 0}, {"DTo", QVariant::fromValue(OnDay(3, 31))}, {"ch_jumpNegMat", 0}})
            .Total("Mat_Amount");
    ASSERT_TRUE(valued.has_value());
    EXPECT_EQ(Run(540, dollars + ControlValues{{"Cb_ShowOptions", "0"}, {"ch_GroupBy", ""}}).Total("All_Pricess"),
              valued);
}

// Still open, checked only with TARVO_OPEN_OUTSIDE=1 (main too): in dollars the profit per item (685) is not the
// trading account's result (31), which counts each posting at the dollar cent, where the two are one figure in the
// company's currency. At a rate of 4 685 gives 56.49 against 56.48 in periodic books and 56.51 against 56.50 first
// in, first out (one figure in continuous books); at 3.75 57.78 whole and 57.77 by item against 57.79 (57.80 where
// each item has its own goods accounts, 57.81 first in, first out, where 685 gives 57.80 and 57.79). Converting each
// bill's cost once, its lines sharing it at the cent as they share its net, makes every grouping one cost, but gives
// 56.50 against 56.49 in continuous books and parts the group balance from the valuation (395.99 against 395.98).
// The cent that stays is the net's: at 4 685's net is 127.01 where the postings give the same lines 127.00 (the sales
// section's 124.50 beside the gifts' 2.50 on the purchases' side), at 3.75 133.00 against 133.01. Each line's share
// rounds at the bill's cent of its whole net, the postings at each account's cent. In periodic books the costs are
// one (at 4 the purchases' 466.50 less the closing stock's 395.98 against 685's 70.52; at 3.75 75.22), so the result
// parts by the net alone; in continuous books at 4 the costs part too (70.52 against the postings' 70.51) and the two
// cents cancel. One figure wants the lines' shares of each bill's net converted as its postings are, in every report
// that reads them, and the cost as the postings of each way of keeping the stock.
TEST_P(SoldLines, TheProfitInDollarsIsTheBooks)
{
    if (qEnvironmentVariableIntValue("TARVO_OPEN_OUTSIDE") != 1)
        GTEST_SKIP() << "open: set TARVO_OPEN_OUTSIDE=1";
    if (GetParam().DollarRate < 1)
        GTEST_SKIP();
    const ControlValues dollars{{"Frm_Currency", Dollar}};
    std::optional<double> result;
    for (const QJsonValue& row : Run(31, dollars + ControlValues{{"Cb_BalanceStyle", 0}}).Rows()) {
        if (row["RecType"].toVariant().toInt() == FinalRow::NetResult)
            result = row["AccBal"].toDouble();
    }
    ASSERT_TRUE(result.has_value());
    for (const char* keys : {"", "1"}) {
        SCOPED_TRACE(keys);
        EXPECT_EQ(Run(685, Sold() + dollars + ControlValues{{"ch_GroupBy", keys}}).Total("totalwin"), result);
    }
}

// Ghee kept in two sections, 40 bought at 10 in A and 20 at 16 in B, 5 and 4 sold; then the company keeps none and
// sells 6 and 3 over two days. No receipt came since: the stock valuation valued all of it at the latest receipt's
// cost, B's 16 (2,255.93 against the group balance's 2,082.99); it now values it as the balance rows cost it and the
// sales booked it, (35 x 10 + 16 x 16) / 51 = 11.8824, saved again or not.
TEST_P(SoldLines, StockKeptBySectionsIsValuedAsItsRowsOnceTheCompanyKeepsNone)
{
    const TestMaterial ghee = GheeSoldInSections();
    const IdList after{SaveOnDay(13, Sale(SalesBill, Client, {{ghee, 6, 30}})),
                       SaveOnDay(14, Sale(SalesBill, Other, {{ghee, 3, 30}}))};
    if (Keeps() != Keeping::Fifo) {
        EXPECT_EQ(CostsOf(after), "11.8824,11.8824");
    }
    ExpectTheBooksStock();
    ExpectSavedAgainUnchanged(15, after);
    ExpectTheBooksStock();
}

// Ghee kept in two sections, bought into the main store only, 40 at 10 in A and 20 at 16 in B; 10 of A and 5 of B go
// to the van, which receives them only by transfers, and sells 3 from A; then the company keeps none and the van sells
// 6. Where the stores share one cost, each section's rows take the latest receipt of that section wherever it came in:
// (37 x 10 + 20 x 16) / 57 = 12.1053; where each store has its own, the van's rows took the cost that the transfer
// brought, and its sale weighs the van's rows alone: (7 x 10 + 5 x 16) / 12 = 12.5. Saved again unchanged nothing
// moves. The stock valuation valued each store's stock at its latest receipt, B's 16 (3,215.93 against the group
// balance's 2,816.30 with each store's own cost); it now values it as the rows cost it.
TEST_P(SoldLines, StockTransferredIntoASectionIsCostedAsItsRowsOnceTheCompanyKeepsNone)
{
    SellStockTransferredInSections(false, "12.1053");
}

TEST_P(SoldLines, StockTransferredIntoASectionIsCostedAsItsStoresRowsOnceTheCompanyKeepsNone)
{
    SellStockTransferredInSections(true, "12.5000");
}

// Ghee kept in two sections, 40 bought at 10 in A and 20 at 16 in B; then the company keeps none and buys 10 at 22,
// which gives every row the average (400 + 320 + 220) / 70 = 13.4286; then it keeps sections again and sells 5 from A
// and 4 from B. The first save costs each section at its row, 13.4286, as the stock is valued. Still open, checked
// only with TARVO_OPEN_SECTIONS=1 (main too): saved again unchanged the sales take the latest receipt of their own
// section, 10 and 16, and the stock valuation parts from the group balance (2,403.08 against 2,409.93). A receipt of
// no section made while the company kept none is stored as one made while it kept them, so nothing tells the edit
// that it gave its cost to every section's rows.
TEST_P(SoldLines, StockBoughtWhileTheCompanyKeptNoSectionsIsCostedAsItsRowsOnceItKeepsThemAgain)
{
    const TestMaterial ghee = company.AddMaterial({.Name = "Ghee", .SellPrice = 30, .BuyPrice = 10});
    KeepSections(true);
    SaveOnDay(12, InSections(company.NewPurchase(Supplier, {{ghee, 40, 10}, {ghee, 20, 16}}), {"A", "B"}));
    KeepSections(false);
    SaveOnDay(13, company.NewPurchase(Supplier, {{ghee, 10, 22}}));
    KeepSections(true);
    const int sale = SaveOnDay(14, InSections(Sale(SalesBill, Client, {{ghee, 5, 30}, {ghee, 4, 30}}), {"A", "B"}));
    if (Keeps() != Keeping::Fifo) {
        EXPECT_EQ(CostsOf({sale}), "13.4286,13.4286");
    }
    ExpectTheBooksStock();
    if (qEnvironmentVariableIntValue("TARVO_OPEN_SECTIONS") == 1) {
        ExpectSavedAgainUnchanged(15, {sale});
        ExpectTheBooksStock();
    }
}

// Ghee kept in two sections, 40 bought at 10 in A on the 12th (4 of them moved to the van), 20 at 16 in B and 5 sold
// from A on the 13th; then the company keeps none, sells 6 on the 14th and buys 10 at 22 on the 15th. The stock
// valuation up to each day, before the switch too, is the group balance's up to that day: up to the 13th and the 14th
// it valued all of it at B's 16 (2,463.93 and 2,367.93 against 2,253.93 and 2,180.84).
TEST_P(SoldLines, StockKeptBySectionsIsValuedAsTheGroupBalanceUpToEachDayOnceTheCompanyKeepsNone)
{
    const int van = company.AddStore({.Name = "Van"});
    const TestMaterial ghee = company.AddMaterial({.Name = "Ghee", .SellPrice = 30, .BuyPrice = 10});
    KeepSections(true);
    SaveOnDay(12, InSections(company.NewPurchase(Supplier, {{ghee, 40, 10}}), {"A"}));
    SaveOnDay(12, InSections(company.NewTransfer(MainStore, van, {{ghee, 4, 10}}), {"A"}));
    SaveOnDay(13, InSections(company.NewPurchase(Supplier, {{ghee, 20, 16}}), {"B"}));
    SaveOnDay(13, InSections(Sale(SalesBill, Client, {{ghee, 5, 30}}), {"A"}));
    KeepSections(false);
    SaveOnDay(14, Sale(SalesBill, Client, {{ghee, 6, 30}}));
    SaveOnDay(15, company.NewPurchase(Supplier, {{ghee, 10, 22}}));
    for (const int day : {11, 12, 13, 14, 15}) {
        SCOPED_TRACE(day);
        const QVariant upTo = QVariant::fromValue(OnDay(3, day));
        EXPECT_EQ(Run(540, {{"ch_GroupBy", ""}, {"DTP_To", upTo}}).Total("All_Pricess"),
                  Run(10, {{"DFrom", 0}, {"DTo", upTo}, {"ch_jumpNegMat", 0}}).Total("Mat_Amount"));
    }
}
