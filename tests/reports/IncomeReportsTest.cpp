// The income statement (359), the cash flow (361) and the VAT statement (542) on one year of books written through the
// real bills and vouchers (support/YearBooks.h has the figures), and their agreement with the final accounts, the stock
// valuation and the ledger.
#include "accounts/vouchers/Postings.h"
#include "reports/accounts/FinalAccountsQuery.h"
#include "reports/stock/StockValuation.h"
#include "session/AccountException.h"
#include "session/options/Options.h"
#include "support/Bills.h"
#include "support/Books.h"
#include "support/ReportRun.h"
#include "support/YearBooks.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <numeric>

using namespace testing;

namespace {

enum IncomeRow
{
    SalesHeading = 1,
    CostOfSales,
    OpeningStock,
    PurchasesHeading,
    OperatingStock = 6,
    ClosingStock,
    GrossResult,
    OtherExpensesHeading = 10,
    NetResult,
};

enum CashFlowRow
{
    Opening = 1,
    MoneyIn = 3,
    MoneyOut,
    InTotal,
    OutTotal = 8,
    NetFlow,
    Closing,
};

std::optional<double> Field(const ReportAnswer& answer, int kind, const QString& field)
{
    for (const QJsonValue& row : answer.Rows()) {
        if (row["RecType"].toVariant().toInt() == kind)
            return row[field].toDouble();
    }
    return std::nullopt;
}

auto Near(double expected)
{
    return Optional(DoubleNear(expected, 1e-6));
}

// The ledger's balance (debit less credit) of accounts, each with all below it, over the year or up to a day.
double LedgerBalance(Tu_session& session, const IdList& accounts, QVariant to = {})
{
    double balance = 0;
    for (const int account : accounts) {
        ControlValues values{{"Frame_Acc1", account}};
        if (to.isValid())
            values.append({"DTo", to});
        balance += RunReport(session, 25, values).Total("total").value_or(0);
    }
    return balance;
}

template <class Books>
class IncomeFigures : public Books
{
protected:
    // The sections of the final accounts: net sales, net purchases (or, in the continuous books, the cost of sales),
    // the opening goods, revenues and expenses.
    ReportAnswer Income(ControlValues values = {})
    {
        const bool periodic = this->Mode == YearBooks::Inventory::Periodic;
        values = ControlValues{{"frm_SellAcc", 50},
                               {"Frm_BuyAcc", periodic ? 40 : int(Template::CostOfSales)},
                               {"frm_FirstPeriodAcc", periodic ? 81 : 0},
                               {"frm_otherIncome", 70},
                               {"frm_otherexpence", int(Template::Expenses)}} +
                 values;
        return RunReport(this->session, 359, values);
    }
};

using BothModes = Types<YearBooks, ContinuousYearBooks>;
TYPED_TEST_SUITE(IncomeFigures, BothModes);

// Gross and net result are those of the trading account and of profit and loss, and the closing stock is report 10's.
TYPED_TEST(IncomeFigures, ResultsAgreeWithTheFinalAccountsAndTheStock)
{
    auto& session = this->session;
    const ReportAnswer income = this->Income();
    EXPECT_THAT(Field(income, SalesHeading, "Total"), Near(1720));
    EXPECT_THAT(Field(income, CostOfSales, "Total"), Near(840));
    EXPECT_THAT(Field(income, GrossResult, "Total"), Near(this->GrossProfit));
    EXPECT_THAT(Field(income, NetResult, "Total"), Near(this->NetProfit));

    const ControlValues finals{{"Cb_BalanceStyle", 0}};
    const ReportAnswer trading = RunReport(session, 31, finals);
    const ReportAnswer profitAndLoss = RunReport(session, 32, finals);
    EXPECT_THAT(Field(income, GrossResult, "Total"), Field(trading, FinalRow::NetResult, "AccBal"));
    EXPECT_THAT(Field(income, NetResult, "Total"), Field(profitAndLoss, FinalRow::NetResult, "AccBal"));

    const auto stock =
        RunReport(session, 10, {{"DFrom", 0}, {"DTo", QVariant::fromValue(this->LastDay)}}).Total("Mat_Amount");
    if (this->Mode == YearBooks::Inventory::Periodic) {
        EXPECT_THAT(Field(income, ClosingStock, "Sub0"), Near(this->ClosingStockValue));
        EXPECT_THAT(Field(income, ClosingStock, "Sub0"), stock);
        EXPECT_THAT(Field(income, OpeningStock, "Sub0"), Near(this->OpeningStockValue));
        // The opening stock valued on the day before the first gives the same.
        const ReportAnswer valued = this->Income({{"ch_firstperiodmat", true}, {"frm_FirstPeriodAcc", 0}});
        EXPECT_THAT(Field(valued, OpeningStock, "Sub0"), Near(this->OpeningStockValue));
        const DateTime before = this->FirstDay.AddDays(-1);
        EXPECT_THAT(Field(valued, OpeningStock, "Sub0"),
                    RunReport(session, 10, {{"DFrom", 0}, {"DTo", QVariant::fromValue(before)}}).Total("Mat_Amount"));
        EXPECT_THAT(Field(valued, GrossResult, "Total"), Near(this->GrossProfit));
    } else {
        // The stock controls keep their defaults: no stock is valued, the cost of sales is in the books.
        EXPECT_EQ(Field(income, ClosingStock, "Sub0"), std::nullopt);
        EXPECT_EQ(Field(income, OperatingStock, "Sub0"), std::nullopt);
        // The form hides them, and they change nothing however a caller fills them.
        const ControlValues hidden{{"ch_firstperiodmat", true},
                                   {"Ch_lastper", false},
                                   {"Ch_lastperEmp", false},
                                   {"ed_lastperval", 99},
                                   {"ed_lastpervalEmp", 7}};
        EXPECT_EQ(this->Income(hidden).Rows(), income.Rows());
        // A remembered first-period goods account still gives the opening stock: its balance in the books.
        const ReportAnswer remembered = this->Income({{"frm_FirstPeriodAcc", int(Template::Stock)}});
        const double balance = LedgerBalance(session, {Template::Stock});
        ASSERT_NE(balance, 0);
        EXPECT_THAT(Field(remembered, OpeningStock, "Sub0"), Near(balance));
    }
    // A second run counts nothing twice.
    EXPECT_EQ(this->Income().Rows(), income.Rows());
}

class IncomeStatement : public YearBooks
{
protected:
    ReportAnswer Income(ControlValues values = {})
    {
        values = ControlValues{{"frm_SellAcc", 50},
                               {"Frm_BuyAcc", 40},
                               {"frm_FirstPeriodAcc", 81},
                               {"frm_otherIncome", 70},
                               {"frm_otherexpence", int(Template::Expenses)}} +
                 values;
        return RunReport(session, 359, values);
    }
};

// Without an account below the trading account there is no operating stock: the trading account's own stock does not
// stand in for it, to be taken off the cost of sales twice.
TEST_F(IncomeStatement, TradingAccountWithoutOperatingAccountCountsItsStockOnce)
{
    Db.Execute("update acc_account set Acc_FatherAcc = null where Acc_Id = 4");
    Db.Execute("update acc_account set Acc_Sons = 0 where Acc_Id = 3");
    const ReportAnswer income = Income({{"Ch_lastperEmp", false}});
    EXPECT_EQ(Field(income, OperatingStock, "Sub0"), std::nullopt);
    EXPECT_THAT(Field(income, ClosingStock, "Sub0"), Near(ClosingStockValue));
    EXPECT_THAT(Field(income, GrossResult, "Total"), Near(GrossProfit));
}

// Stock below zero is left out store by store, as in the trading account.
TEST_F(IncomeStatement, NegativeStockIsLeftOutStoreByStore)
{
    const int van = company.AddStore({.Name = "Van"});
    Answers << true;  // sent though the Van has none
    SaveBill(OnDay(12, 20), company.NewTransfer(van, Main, {{Rice, 20, 2}}));
    const ReportAnswer income = Income({{"Ch_lastperEmp", false}, {"ch_ignorNegMat", true}});
    EXPECT_THAT(Field(income, ClosingStock, "Sub0"), Near(ClosingStockValue + 40));
    EXPECT_THAT(Field(income, GrossResult, "Total"), Near(GrossProfit + 40));
}

// The breakdown shows the accounts of each section over the levels, and a typed stock stands as it is.
TEST_F(IncomeStatement, LevelsBreakDownTheSectionsAndTypedStockIsKept)
{
    session.SetLang_Code("en");
    const ReportAnswer income = Income({{"Edit_Level", 3}, {"Ch_lastper", true}, {"ed_lastperval", 900}});
    // Net sales stand at the first level and Sales below them, with the credit shown positive.
    int salesRows = 0;
    for (const QJsonValue& row : income.Rows()) {
        if (row["RecType"].toVariant().toInt() == 0 && row["Acc_Id"].toVariant().toInt() == Template::Sales) {
            EXPECT_THAT(row["Sub1"].toDouble(), DoubleNear(1820, 1e-6));
            ++salesRows;
        }
    }
    EXPECT_EQ(salesRows, 1);
    EXPECT_THAT(Field(income, ClosingStock, "Sub0"), Near(900));
    EXPECT_THAT(Field(income, GrossResult, "Total"), Near(GrossProfit + 30));
    EXPECT_THAT(income.Column("Sub2").value("datafield"), Eq(QJsonValue("Sub2")));
    EXPECT_THAT(Income({{"ch_enabletreelevel", false}}).Column("Sub1"), IsEmpty());
}

// A cost centre holds for every figure of the statement: the opening goods, written without one, are left out with the
// sales and purchases, and of the expenses only the rent is left.
TEST_F(IncomeStatement, CostCentreHoldsForTheOpeningStockToo)
{
    const ReportAnswer income = Income({{"frm_cc", Shop}, {"Ch_lastper", true}});
    EXPECT_EQ(Field(income, IncomeRow::OpeningStock, "Sub0"), std::nullopt);
    EXPECT_THAT(Field(income, SalesHeading, "Total"), Near(0));
    EXPECT_THAT(Field(income, CostOfSales, "Total"), Near(0));
    EXPECT_THAT(Field(income, OtherExpensesHeading, "Sub0"), Near(600));
    EXPECT_THAT(Field(income, NetResult, "Total"), Near(-600));
}

// The accounts are remembered before the checks, so that a run that fails them keeps them too.
TEST_F(IncomeStatement, ChoicesAreRememberedAlsoWhenTheChecksFail)
{
    EXPECT_THROW(Income({{"frm_otherexpence", 0}, {"frm_otherIncome", 71}}), EAccountException);
    EXPECT_EQ(session.Options->GetOption("IncomlstSell", "none"), "50");
    EXPECT_EQ(session.Options->GetOption("Incomlstotherinc", "none"), "71");
    EXPECT_EQ(session.Options->GetOption("Incomlstoexps", "none"), "0");
    TBC_Report report(session, 359);
    report.get_param_search();
    EXPECT_EQ(report.json.GetControl("frm_SellAcc")->value().toInt(), 50);
}

// The books' vouchers name no counter account; this payment does, on both sides.
class CashFlow : public YearBooks
{
protected:
    CashFlow()
    {
        SaveVoucher(
            OnDay(11, 20), Template::Payment,
            {{.FMM_Acc_Id = GeneralExpenses, .FMM_Val = 50, .Fmm_RAcc_id = Template::Cash, .Fmm_racc_autoset = false},
             {.FMM_Acc_Id = Template::Cash,
              .FMM_Val = -50,
              .Fmm_RAcc_id = GeneralExpenses,
              .Fmm_racc_autoset = false}});
    }

    static constexpr int GeneralExpenses = 63;

    // The money-out rows' totals by name.
    static std::map<QString, double> Out(const ReportAnswer& flow)
    {
        std::map<QString, double> rows;
        for (const QJsonValue& row : flow.Rows()) {
            if (row["RecType"].toVariant().toInt() == MoneyOut)
                rows[row["acc_name"].toString()] += row["Total"].toDouble();
        }
        return rows;
    }

    ReportAnswer Flow(ControlValues values = {})
    {
        values = ControlValues{{"MutilIncomeAccs", QString("%1,%2").arg(Template::Cash).arg(Template::Bank)},
                               {"DT_Frm", QVariant::fromValue(FirstDay)},
                               {"Dt_To", QVariant::fromValue(LastDay)},
                               {"cboEvery", 1},
                               {"edtEvery", 3}} +
                 values;
        return RunReport(session, 361, values);
    }

    void ExpectPeriodsChain(const ReportAnswer& flow)
    {
        for (int i = 0; i + 1 < 4; ++i)
            EXPECT_THAT(Field(flow, Opening, QString("Sub%1").arg(i + 1)),
                        Field(flow, Closing, QString("Sub%1").arg(i)))
                << i;
        // Money out shows positive, and the net flow is in less out.
        for (int i = 0; i < 4; ++i) {
            const QString sub = QString("Sub%1").arg(i);
            EXPECT_THAT(Field(flow, NetFlow, sub),
                        Near(Field(flow, InTotal, sub).value_or(0) - Field(flow, OutTotal, sub).value_or(0)));
        }
    }
};

// Each quarter closes at the next one's opening, and the last closes at the cash accounts' balance in the ledger; with
// a level chosen the postings without a counter account stay in, as "Other".
TEST_F(CashFlow, QuartersChainAndCloseAtTheLedgerBalance)
{
    const double cash = LedgerBalance(session, {Template::Cash, Template::Bank});
    EXPECT_THAT(cash, DoubleNear(CashBalance + BankBalance - 50, 1e-6));
    session.SetLang_Code("en");
    const ReportAnswer flow = Flow();
    const double other = 1700 + 2042;  // what went out without a counter account
    EXPECT_THAT(Out(flow), UnorderedElementsAre(Pair("General expenses", DoubleNear(50, 1e-6)),
                                                Pair("Other", DoubleNear(other, 1e-6))));
    ExpectPeriodsChain(flow);
    EXPECT_THAT(Field(flow, Opening, "Sub0"), Near(0));
    EXPECT_THAT(Field(flow, Closing, "Sub3"), Near(cash));

    const ReportAnswer levelled = Flow({{"Ch_TreeLeve", true}, {"Edit_Level", 1}});
    ExpectPeriodsChain(levelled);
    EXPECT_THAT(Field(levelled, Closing, "Sub3"), Near(cash));
    EXPECT_THAT(Field(levelled, InTotal, "Total"), Field(flow, InTotal, "Total"));
    EXPECT_THAT(Field(levelled, OutTotal, "Total"), Field(flow, OutTotal, "Total"));
    EXPECT_THAT(Out(levelled),
                UnorderedElementsAre(Pair("Expenses", DoubleNear(50, 1e-6)), Pair("Other", DoubleNear(other, 1e-6))));
    EXPECT_EQ(session.Options->GetOption("MutilIncomeAccs", "none"),
              QString("%1,%2").arg(Template::Cash).arg(Template::Bank));
}

// A counter account that the user may not see is neither named nor sent by its id: its money is in the row of the
// postings without one.
TEST_F(CashFlow, ACounterAccountBeyondTheUsersRightsIsNotTold)
{
    session.SetLang_Code("en");
    // Nor is the account above one, at the level chosen.
    const int expenses = Db.RunSelect(Sql(R"(select father.Acc_Id from acc_account father join acc_account own
                                             on father.acc_domain = substring_index(own.acc_domain, '.', 1)
                                             where own.Acc_Id = {})",
                                          GeneralExpenses),
                                      0);
    LoginAs(company.AddUser(
        {.Accounts = Db.SelectIds(Sql("select Acc_Id from acc_account where Acc_Id not in {}", IdList{expenses}))}));
    const ReportAnswer levelled = Flow({{"Ch_TreeLeve", true}, {"Edit_Level", 1}});
    EXPECT_THAT(Out(levelled), Not(Contains(Key("Expenses"))));
    EXPECT_THAT(Out(levelled), Contains(Pair("Other", DoubleNear(1700 + 2042 + 50, 1e-6))));

    LoginAs(company.AddUser(
        {.Accounts = Db.SelectIds(Sql("select Acc_Id from acc_account where Acc_Id <> {}", GeneralExpenses))}));
    const ReportAnswer flow =
        Flow({{"DT_Frm", QVariant::fromValue(OnDay(11, 20))}, {"Dt_To", QVariant::fromValue(OnDay(11, 20))}});
    EXPECT_THAT(Out(flow), Contains(Pair("Other", Ge(50))));
    EXPECT_THAT(Out(flow), Not(Contains(Key("General expenses"))));
    for (const QJsonValue& row : flow.Rows())
        EXPECT_NE(row["Acc_Id"].toVariant().toInt(), GeneralExpenses)
            << QJsonDocument(row.toObject()).toJson().toStdString();
}

class VatStatement : public YearBooks
{
protected:
    ReportAnswer Vat(ControlValues values = {})
    {
        return RunReport(session, 542, ControlValues{{"DFrom", QVariant::fromValue(FirstDay)}} + values);
    }

    static double Column(const ReportAnswer& answer, const QString& caption)
    {
        const QJsonArray columns = answer.Document["columns"].toArray();
        for (const QJsonValue& column : columns) {
            if (column["text"].toString() == caption) {
                double sum = 0;
                for (const double value : answer.Numbers(column["datafield"].toString()))
                    sum += value;
                return sum;
            }
        }
        ADD_FAILURE() << "no column " << caption.toStdString();
        return 0;
    }
};

// The VAT statement's total is its last kind column, and the VAT accounts' credit less debit in the ledger, before the
// tax is paid and after; the payment has no rate, so no goods value, and its VAT counts.
TEST_F(VatStatement, TotalAgreesWithTheVatAccounts)
{
    session.SetLang_Code("en");
    for (const DateTime to : {OnDay(11, 30), LastDay}) {
        SCOPED_TRACE(to == LastDay ? "the year" : "before the payment");
        const ReportAnswer vat = Vat({{"DTo", QVariant::fromValue(to)}});
        const double accounts =
            -LedgerBalance(session, {Template::VatOnSales, Template::VatOnPurchases}, QVariant::fromValue(to));
        EXPECT_THAT(vat.Total("VatVal"), Near(accounts));
        EXPECT_THAT(Column(vat, "VAT value"), DoubleNear(accounts, 1e-6));
        EXPECT_THAT(Column(vat, "10 %"), DoubleNear(150 - 10 - 100, 1e-6));
        EXPECT_THAT(Column(vat, "Goods value 10 %"), DoubleNear(1500 - 100 - 1000, 1e-6));
        EXPECT_THAT(Column(vat, "5 %"), DoubleNear(10 - 10 + 2, 1e-6));
    }
    EXPECT_THAT(Vat({{"DTo", QVariant::fromValue(OnDay(11, 30))}}).Total("VatVal"), Near(SalesVat - PurchaseVat));
    EXPECT_THAT(Vat().Total("VatVal"), Near(0));
}

// A rate new to the books has its columns, with its sums, in the very next run.
TEST_F(VatStatement, NewRateGetsItsColumnsInTheNextRun)
{
    session.SetLang_Code("en");
    EXPECT_THAT(Vat().Column("vatField0").value("text"), Eq(QJsonValue("5 %")));
    const TestMaterial salt = company.AddMaterial({.Name = "Salt", .SellPrice = 10, .BuyPrice = 5, .VatPercent = 20});
    SaveBill(OnDay(12, 19), company.NewPurchase(Supplier, {{salt, 5, 5}}));
    SaveBill(OnDay(12, 20), company.NewSale(Client, {{salt, 3, 10}}));
    const ReportAnswer vat = Vat();
    EXPECT_THAT(Column(vat, "20 %"), DoubleNear(6 - 5, 1e-6));
    EXPECT_THAT(Column(vat, "Goods value 20 %"), DoubleNear(30 - 25, 1e-6));
    EXPECT_THAT(Column(vat, "10 %"), DoubleNear(40, 1e-6));
    EXPECT_THAT(vat.Total("VatVal"), Near(1));
}

// Without the kind columns each row is of one rate and shows it; the bill VAT states chosen are read as numbers.
TEST_F(VatStatement, RowsShowTheirRateAndStatesFilterTheBills)
{
    const ReportAnswer byDirection = Vat({{"ch_GroupBy", "2"}});
    EXPECT_THAT(byDirection.Texts("VatPer"), IsSupersetOf({"10%", "5%"}));
    double total = 0;
    for (const double vat : byDirection.Numbers("VatVal"))
        total += vat;
    EXPECT_THAT(total, DoubleNear(0, 1e-6));
    // The payment of the tax, a voucher at no rate, keeps its VAT and has no goods value.
    double paid = 0;
    int payments = 0;
    for (const QJsonValue& row : Vat({{"ch_GroupBy", "3"}}).Rows()) {
        if (row["recordtype"].toVariant().toInt() == 2) {
            EXPECT_EQ(row["Mat_Val"].toDouble(), 0);
            paid += row["VatVal"].toDouble();
            ++payments;
        }
    }
    EXPECT_GT(payments, 0);
    EXPECT_THAT(paid, DoubleNear(-VatPayment, 1e-6));
    EXPECT_THAT(Vat({{"Cb_BillTaxType", "0"}}).Total("VatVal"), Near(0));
    // No bill has state 1: only the voucher's VAT is left.
    EXPECT_THAT(Vat({{"Cb_BillTaxType", "1"}}).Total("VatVal"), Near(-(SalesVat - PurchaseVat)));
}

// Grouped by material, by class or by bill, the rows add up to the same goods value and VAT as by direction, and each
// material's row carries its name, quantity and unit.
TEST_F(VatStatement, GroupingsKeepTheSums)
{
    session.SetLang_Code("en");
    const auto sum = [](const QList<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0); };
    const ReportAnswer byDirection = Vat({{"ch_GroupBy", "2"}});
    for (const QString grouping : {"4", "5", "3", "2,4", "4,5,6"}) {
        SCOPED_TRACE(grouping.toStdString());
        const ReportAnswer vat = Vat({{"ch_GroupBy", grouping}});
        EXPECT_THAT(sum(vat.Numbers("Mat_Val")), DoubleNear(sum(byDirection.Numbers("Mat_Val")), 1e-6));
        EXPECT_THAT(sum(vat.Numbers("VatVal")), DoubleNear(sum(byDirection.Numbers("VatVal")), 1e-6));
    }
    int materials = 0;
    for (const QJsonValue& row : Vat({{"ch_GroupBy", "4"}}).Rows()) {
        if (row["recordtype"].toVariant().toInt() != 1)
            continue;
        ++materials;
        EXPECT_FALSE(row["Mat_NAme"].toString().isEmpty());
        EXPECT_FALSE(row["Ut_Name"].toString().isEmpty());
        EXPECT_NE(row["Mat_Amount"].toDouble(), 0) << row["Mat_NAme"].toString().toStdString();
    }
    EXPECT_GT(materials, 1);
}

// The tax of a whole bill bears VAT of its own where the company charges it: its rows count with the lines' at their
// rate, and the statement still agrees with the VAT accounts.
TEST_F(VatStatement, BillTaxRowsCountAtTheirRate)
{
    session.SetLang_Code("en");
    TBC_Options& options = *session.Options;
    options.TaxAccId = company.AddAccount();
    options.UseVatForTax = true;
    options.VatTaxPer = 10;
    auto bill = company.NewSale(Client, {{Oil, 10, 10}});
    bill->AddTbInfo = {.TaxPer = 20, .havetax = true};
    SaveBill(OnDay(12, 20), std::move(bill));

    const ReportAnswer vat = Vat();
    const double accounts = -LedgerBalance(session, {Template::VatOnSales, Template::VatOnPurchases});
    EXPECT_THAT(accounts, DoubleNear(10 + 2, 1e-6));  // the lines' VAT and the tax's
    EXPECT_THAT(vat.Total("VatVal"), Near(accounts));
    EXPECT_THAT(Column(vat, "VAT value"), DoubleNear(accounts, 1e-6));
    EXPECT_THAT(Column(vat, "10 %"), DoubleNear(150 - 10 - 100 + 10 + 2, 1e-6));
    EXPECT_THAT(Column(vat, "Goods value 10 %"), DoubleNear(1500 - 100 - 1000 + 100 + 20, 1e-6));

    // By material the tax is a row of its own, once per bill.
    int taxRows = 0;
    for (const QJsonValue& row : Vat({{"ch_GroupBy", "4"}}).Rows()) {
        if (row["Mat_NAme"].toString().endsWith(" VAT")) {
            ++taxRows;
            EXPECT_THAT(row["Mat_Val"].toDouble(), DoubleNear(20, 1e-6));
            EXPECT_THAT(row["VatVal"].toDouble(), DoubleNear(2, 1e-6));
            EXPECT_THAT(row["VatPer"].toString(), Eq("10%"));
        }
    }
    EXPECT_EQ(taxRows, 1);
    // Without the option the tax bears no VAT: no such row.
    options.UseVatForTax = false;
    for (const QJsonValue& row : Vat({{"ch_GroupBy", "4"}}).Rows())
        EXPECT_FALSE(row["Mat_NAme"].toString().endsWith(" VAT"));
}

// Where the prices include the VAT, an addition beyond what the lines' prices can carry the VAT of carries the rest of
// it itself: 3 x 11.00 and an addition of 500 hold 533 * 10 / 110 = 48.45, of which the lines carry 3.00. The statement
// counts it as the VAT accounts do, with the goods value that the client pays without it.
TEST_F(VatStatement, TheVatThatAnAdditionCarriesCounts)
{
    session.SetLang_Code("en");
    const double before = -LedgerBalance(session, {Template::VatOnSales, Template::VatOnPurchases});
    const double goodsBefore = Column(Vat(), "Goods value 10 %");
    const int type = company.AddBillType({.Like = Template::SalesBill, .Set = "btype_usevat = 0, btype_usettc = 1"});
    LoginAsAdmin();
    auto bill = company.NewBill(type, Client, {{Oil, 3, 11}});
    bill->SetBillAdd(500);
    SaveBill(OnDay(12, 20), std::move(bill));

    const double accounts = -LedgerBalance(session, {Template::VatOnSales, Template::VatOnPurchases});
    EXPECT_THAT(accounts - before, DoubleNear(48.45, 1e-6));
    const ReportAnswer vat = Vat();
    EXPECT_THAT(vat.Total("VatVal"), Near(accounts));
    EXPECT_THAT(Column(vat, "VAT value"), DoubleNear(accounts, 1e-6));
    EXPECT_THAT(Column(vat, "Goods value 10 %") - goodsBefore, DoubleNear(533 - 48.45, 1e-6));

    // Goods at two rates, 11.00 at 10 % (1.00 of VAT) and 10.50 at 5 % (0.50): the addition carries its own VAT at the
    // rates of the lines, each rate's part goes to its own rate, and every grouping keeps the sums of the VAT accounts.
    const double fivesBefore = Column(vat, "5 %"), tensBefore = Column(vat, "10 %");
    auto mixed = company.NewBill(type, Client, {{Oil, 1, 11}, {Rice, 1, 10.5}});
    mixed->SetBillAdd(600);
    ASSERT_EQ(mixed->AdditionVatByRate().size(), 2u);
    const auto rateVat = [&](Extended rate) {
        for (const RateVat& part : mixed->AdditionVatByRate())
            if (part.Rate == rate)
                return double(part.Vat);
        return 0.0;
    };
    const double tens = rateVat(10), fives = rateVat(5);
    EXPECT_GT(tens, 0);
    EXPECT_GT(fives, 0);
    EXPECT_NEAR(tens + fives, double(mixed->AdditionVat()), 1e-9);
    const double mixedVat = double(mixed->BillVat());
    SaveBill(OnDay(12, 21), std::move(mixed));
    const double all = -LedgerBalance(session, {Template::VatOnSales, Template::VatOnPurchases});
    EXPECT_THAT(all - accounts, DoubleNear(mixedVat, 1e-6));
    const ReportAnswer both = Vat();
    EXPECT_THAT(both.Total("VatVal"), Near(all));
    EXPECT_THAT(Column(both, "10 %") + Column(both, "5 %") - tensBefore - fivesBefore, DoubleNear(mixedVat, 1e-6));
    EXPECT_THAT(Column(both, "10 %") - tensBefore, DoubleNear(1 + tens, 1e-6));
    EXPECT_THAT(Column(both, "5 %") - fivesBefore, DoubleNear(0.5 + fives, 1e-6));
    for (const QString grouping : {"2", "3", "4", "5", "2,4"}) {
        SCOPED_TRACE(grouping.toStdString());
        double sum = 0;
        for (const double value : Vat({{"ch_GroupBy", grouping}}).Numbers("VatVal"))
            sum += value;
        EXPECT_THAT(sum, DoubleNear(all, 1e-6));
    }
}

// With a collection account the statement keeps the bills paid on it within its dates. The sales post on the client's
// account through their own vouchers.
TEST_F(VatStatement, CollectionAccountKeepsTheBillsPaidOnIt)
{
    const auto vat = [&](ControlValues values) {
        return Vat(ControlValues{{"DTo", QVariant::fromValue(OnDay(11, 30))}, {"Frame_CollectAcc", Client.Account}} +
                   values);
    };
    EXPECT_THAT(vat({}).Total("VatVal"), Near(160 - 10));
    EXPECT_THAT(vat({{"D_CollectTo", QVariant::fromValue(OnDay(3, 31))}}).Total("VatVal"), Near(160));
    EXPECT_THAT(vat({{"D_CollectFrom", QVariant::fromValue(OnDay(4, 1))}}).Total("VatVal"), Near(-10));
    // The bill's own conditions hold in the collection too: only the sales' type passes.
    EXPECT_THAT(vat({{"Frm_Bills", QString::number(Template::SalesBill)}}).Total("VatVal"), Near(160));

    // By bill, only the client's bills are left, in the order they were paid.
    QList<int> bills;
    for (const QJsonValue& row : vat({{"ch_GroupBy", "3"}}).Rows()) {
        if (row["recordtype"].toVariant().toInt() == 1 && !bills.contains(row["bill_id"].toVariant().toInt()))
            bills << row["bill_id"].toVariant().toInt();
    }
    EXPECT_THAT(bills, ElementsAre(Sale, ExemptSale, SalesReturn));
}

}  // namespace
