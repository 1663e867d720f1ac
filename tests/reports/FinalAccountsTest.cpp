// The trading account, profit and loss and the balance sheet on one year of books written through the real bills and
// vouchers (support/YearBooks.h has the figures).
#include "accounts/vouchers/Bond.h"
#include "reports/BC_Report.h"
#include "reports/accounts/FinalAccountsQuery.h"
#include "reports/stock/StockValuation.h"
#include "session/Branch.h"
#include "session/options/Options.h"
#include "support/Bills.h"
#include "support/Books.h"
#include "support/ReportRun.h"
#include "support/YearBooks.h"

#include <QJsonObject>

using namespace testing;

namespace {

enum Report
{
    Trading = 31,
    ProfitAndLoss = 32,
    BalanceSheet = 33,
    Operating = 293,
};

// The amount of the first row of that kind, or of the row of that account, wherever it stands.
std::optional<double> AmountOf(const ReportAnswer& answer, int kind, int account = -1, const QString& field = "AccBal")
{
    for (const QJsonValue& row : answer.Rows()) {
        if (row["RecType"].toInt() == kind && (account < 0 || row["Acc_Id"].toInt() == account)) {
            double amount = row[field].toDouble();
            for (int level = 1; field == "AccBal" && level <= 3; ++level)
                amount += row["Sub" + QString::number(level)].toDouble();
            return amount;
        }
    }
    return std::nullopt;
}

std::optional<double> HeadingOf(const ReportAnswer& answer, const QString& name, const QString& field)
{
    for (const QJsonValue& row : answer.Rows()) {
        if (row["RecType"].toInt() == FinalRow::Heading && row["Acnc"].toString() == name)
            return row[field].toDouble();
    }
    return std::nullopt;
}

template <class Books>
class YearFigures : public Books
{
protected:
    ReportAnswer Run(int report, ControlValues values = {})
    {
        values = ControlValues{{"Cb_BalanceStyle", 0}, {"ch_enabletreelevel", true}, {"Edit_Level", 3}} + values;
        if (report == BalanceSheet)
            values << std::pair<QString, QVariant>{"Frm_asset", Template::Assets}
                   << std::pair<QString, QVariant>{"frm_lastpermotAcc", Template::Stock};
        return RunReport(this->session, report, values);
    }
};

using BothModes = Types<YearBooks, ContinuousYearBooks>;
TYPED_TEST_SUITE(YearFigures, BothModes);

TYPED_TEST(YearFigures, BooksHoldTheFiguresWorkedOutByHand)
{
    using namespace Template;
    auto& company = this->company;
    EXPECT_THAT(company.Balance(Cash), IsAmount(this->CashBalance));
    EXPECT_THAT(company.Balance(Bank), IsAmount(this->BankBalance));
    EXPECT_THAT(company.Balance(this->Client.Account), IsAmount(870));
    EXPECT_THAT(company.Balance(this->Supplier.Account), IsAmount(-518));
    EXPECT_THAT(company.Balance(VatOnSales), IsAmount(0));
    EXPECT_THAT(company.Balance(VatOnPurchases), IsAmount(0));
    EXPECT_THAT(company.Balance(Capital), IsAmount(-5500));
    EXPECT_THAT(company.Balance(Sales), IsAmount(-1820));
    EXPECT_THAT(company.Balance(SalesReturns), IsAmount(100));
    EXPECT_THAT(company.Balance(Rent), IsAmount(600));
    EXPECT_THAT(company.Balance(Commissions), IsAmount(300));
    EXPECT_THAT(company.Balance(OtherRevenues), IsAmount(-80));
    EXPECT_EQ(company.Stock(this->Oil), 160);
    EXPECT_EQ(company.Stock(this->Rice), 30);
    EXPECT_EQ(company.Stock(this->Bread), 10);
    if (this->Mode == YearBooks::Inventory::Continuous) {
        EXPECT_THAT(company.Balance(Stock), IsAmount(this->ClosingStockValue));
        EXPECT_THAT(company.Balance(CostOfSales), IsAmount(840));
    } else {
        EXPECT_THAT(company.Balance(Purchases), IsAmount(1250));
        EXPECT_THAT(company.Balance(PurchaseReturns), IsAmount(-40));
        EXPECT_THAT(company.Balance(81), IsAmount(this->OpeningStockValue));
    }
    auto& session = this->session;
    EXPECT_THAT(StockValue(session, {.Dates = {.To = this->LastDay}}), IsAmount(this->ClosingStockValue));
    EXPECT_THAT(StockValue(session, {.Dates = {.To = this->FirstDay.AddDays(-1)}}), IsAmount(this->OpeningStockValue));
}

// Each final account passes its result to the next, and the stock is the valuation's.
TYPED_TEST(YearFigures, FinalAccountsAgreeWithEachOtherAndWithTheStock)
{
    auto& session = this->session;
    const ReportAnswer trading = this->Run(Trading);
    const ReportAnswer profitAndLoss = this->Run(ProfitAndLoss);
    const ReportAnswer balanceSheet = this->Run(BalanceSheet);

    // A profit is on the credit side, shown with its sign turned.
    EXPECT_THAT(AmountOf(trading, FinalRow::NetResult), Optional(DoubleNear(this->GrossProfit, 1e-6)));
    EXPECT_THAT(AmountOf(profitAndLoss, FinalRow::NextProfit), AmountOf(trading, FinalRow::NetResult));
    EXPECT_THAT(AmountOf(profitAndLoss, FinalRow::NetResult), Optional(DoubleNear(this->NetProfit, 1e-6)));
    EXPECT_THAT(AmountOf(balanceSheet, FinalRow::NextProfit), AmountOf(profitAndLoss, FinalRow::NetResult));
    EXPECT_THAT(AmountOf(balanceSheet, FinalRow::DebitTotal), Optional(DoubleNear(this->TotalAssets, 1e-6)));
    EXPECT_THAT(AmountOf(balanceSheet, FinalRow::CreditTotal), Optional(DoubleNear(-this->TotalAssets, 1e-6)));

    const Extended closing = StockValue(session, {.Dates = {.To = this->LastDay}});
    EXPECT_THAT(AmountOf(balanceSheet, FinalRow::DebitAccount, Template::Stock), Optional(DoubleNear(closing, 1e-6)));
    if (this->Mode == YearBooks::Inventory::Periodic) {
        EXPECT_THAT(AmountOf(trading, FinalRow::ClosingStock), Optional(DoubleNear(closing, 1e-6)));
        const ReportAnswer opening = this->Run(Trading, {{"ch_firstperiodmat", true}});
        EXPECT_THAT(AmountOf(opening, FinalRow::TradingOpeningStock),
                    Optional(DoubleNear(StockValue(session, {.Dates = {.To = this->FirstDay.AddDays(-1)}}), 1e-6)));
        EXPECT_THAT(AmountOf(opening, FinalRow::TradingOpeningStock),
                    Optional(DoubleNear(this->OpeningStockValue, 1e-6)));
    } else {
        // The stock is in the books; the form asks for no valuation.
        EXPECT_EQ(AmountOf(trading, FinalRow::ClosingStock), std::nullopt);
        EXPECT_THAT(AmountOf(trading, FinalRow::DebitAccount, Template::CostOfSales), Optional(DoubleNear(840, 1e-6)));
        // The stock controls that the form hides change nothing, however a caller fills them.
        const ControlValues hidden{{"ch_firstperiodmat", true},
                                   {"Ch_lastper", false},
                                   {"Ch_lastperEmp", false},
                                   {"ed_lastperval", 99},
                                   {"ed_lastpervalEmp", 7}};
        EXPECT_EQ(this->Run(Trading, hidden).Rows(), trading.Rows());
        EXPECT_EQ(this->Run(ProfitAndLoss, hidden).Rows(), profitAndLoss.Rows());
        EXPECT_EQ(this->Run(BalanceSheet, hidden).Rows(), balanceSheet.Rows());
    }

    // A second run counts nothing twice.
    EXPECT_EQ(this->Run(BalanceSheet).Rows(), balanceSheet.Rows());
}

// The form of each report, in both kinds of books.
TYPED_TEST(YearFigures, FormsShowTheStockControlsThatTheBooksNeed)
{
    const bool continuous = this->Mode == YearBooks::Inventory::Continuous;
    const struct
    {
        int Report;
        bool TradingClosing, BalanceAccounts;
        QList<int> Styles;
    } forms[] = {
        {Trading, !continuous, false, {0, 1}},
        {ProfitAndLoss, !continuous, false, {0, 1}},
        {BalanceSheet, !continuous, true, {0, 1, 2}},
        {Operating, false, false, {0, 1}},
    };
    for (const auto& expected : forms) {
        SCOPED_TRACE(expected.Report);
        TBC_Report report(this->session, expected.Report);
        report.get_param_search();
        const TJsonHelper& form = report.json;
        EXPECT_EQ(form.GetControl("Ch_lastper")->visible(), expected.TradingClosing);
        EXPECT_EQ(form.GetControl("ed_lastperval")->visible(), expected.TradingClosing);
        for (const char* name : {"ch_firstperiodmat", "Frm_PrFirstPeriod", "Ch_lastperEmp", "Frm_PrType2"})
            EXPECT_EQ(form.GetControl(name)->visible(), !continuous) << name;
        // Opening and closing stock alike are valued at cost unless the user chooses otherwise.
        for (const char* name : {"Frm_PrFirstPeriod", "Frm_PrType1", "Frm_PrType2"})
            EXPECT_TRUE(form.GetControl(name)->IsItemChecked(PriceKind::Cost)) << name;
        // Without a valuation the entered closing stock (0) is taken.
        EXPECT_EQ(form.GetControl("Ch_lastper")->GetBoolVal(), continuous);
        EXPECT_EQ(form.GetControl("Ch_lastperEmp")->GetBoolVal(), continuous);
        for (const char* name : {"Frm_asset", "frm_lastpermotAcc", "frm_shortLiabilities"})
            EXPECT_EQ(form.GetControl(name)->visible(), expected.BalanceAccounts) << name;
        const TJsonControl& styles = *form.GetControl("Cb_BalanceStyle");
        EXPECT_EQ(styles.ItemCount(), expected.Styles.size());
        for (const int style : expected.Styles)
            EXPECT_NE(styles.itembyval(style), nullptr) << style;
        EXPECT_EQ(form.GetControl("frm_finalacc")->value().toInt(),
                  expected.Report == BalanceSheet    ? Template::BalanceSheet
                  : expected.Report == ProfitAndLoss ? Template::ProfitAndLoss
                  : expected.Report == Trading       ? Template::Trading
                                                     : Template::Operating);
    }
}

class FinalAccounts : public YearBooks
{
protected:
    ReportAnswer Run(int report, ControlValues values = {})
    {
        if (report == BalanceSheet)
            values << std::pair<QString, QVariant>{"Frm_asset", Template::Assets}
                   << std::pair<QString, QVariant>{"frm_lastpermotAcc", Template::Stock};
        return RunReport(session, report, values);
    }

    QString Option(const QString& key, OptionTable table = OptionTable::Company)
    {
        return session.Options->GetOption(key, "none", table);
    }
};

// Stock below zero is left out store by store: rice sent from the empty Van to Main is 50 in Main and -20 in the
// Van; the Van's is left out, Main's counts whole.
TEST_F(FinalAccounts, NegativeStockIsLeftOutStoreByStore)
{
    const int van = company.AddStore({.Name = "Van"});
    Answers << true;  // sent though the Van has none
    SaveBill(OnDay(12, 20), company.NewTransfer(van, Main, {{Rice, 20, 2}}));
    const ControlValues deep{{"Cb_BalanceStyle", 0}, {"ch_enabletreelevel", true}, {"Edit_Level", 3}};
    EXPECT_THAT(AmountOf(Run(Trading, deep), FinalRow::ClosingStock), Optional(DoubleNear(ClosingStockValue, 1e-6)));
    const ReportAnswer leftOut = Run(Trading, deep + ControlValues{{"ch_ignorNegMat", true}});
    EXPECT_THAT(AmountOf(leftOut, FinalRow::ClosingStock), Optional(DoubleNear(ClosingStockValue + 40, 1e-6)));
    EXPECT_THAT(AmountOf(leftOut, FinalRow::NetResult), Optional(DoubleNear(GrossProfit + 40, 1e-6)));
}

TEST_F(FinalAccounts, TwoSidesShowTheLargerTotalOnBoth)
{
    const ReportAnswer trading = Run(Trading, {{"Cb_BalanceStyle", 1}});
    EXPECT_THAT(AmountOf(trading, FinalRow::Totals), Optional(DoubleNear(2590, 1e-6)));  // 1820 + 870 - 100 ...
    EXPECT_THAT(AmountOf(trading, FinalRow::Totals, -1, "AccBal2"), AmountOf(trading, FinalRow::Totals));
    EXPECT_THAT(AmountOf(trading, FinalRow::NetResult), Optional(DoubleNear(GrossProfit, 1e-6)));
}

// The analysis with the chart's groups: each heading sums its accounts wherever their amounts stand.
TEST_F(FinalAccounts, BalanceSheetAnalysisHeadingsAddUp)
{
    const auto analysis = [&](DateTime to) {
        return Run(BalanceSheet, {{"Cb_BalanceStyle", 2},
                                  {"Dt_To", QVariant::fromValue(to)},
                                  {"frm_shortasset", Template::CurrentAssets},
                                  {"frm_Liabilities", 30},
                                  {"frm_shortLiabilities", 34}});
    };
    session.SetLang_Code("en");
    const ReportAnswer year = analysis(LastDay);
    EXPECT_THAT(HeadingOf(year, "Fixed assets", "AccBal"), Optional(DoubleNear(4338, 1e-6)));
    EXPECT_THAT(HeadingOf(year, "Current assets", "Sub1"), Optional(DoubleNear(1740, 1e-6)));
    EXPECT_THAT(HeadingOf(year, "Current liabilities", "Sub1"), Optional(DoubleNear(-518, 1e-6)));
    EXPECT_THAT(HeadingOf(year, "Working capital", "AccBal"), Optional(DoubleNear(1222, 1e-6)));
    EXPECT_THAT(HeadingOf(year, "Gross assets", "SubTotal"), Optional(DoubleNear(5560, 1e-6)));
    EXPECT_THAT(HeadingOf(year, "Long-term liabilities", "AccBal"), Optional(DoubleNear(-5500, 1e-6)));
    EXPECT_THAT(HeadingOf(year, "Gross Long-term liabilities", "SubTotal"), Optional(DoubleNear(-5560, 1e-6)));

    // On the first day profit and loss has nothing to pass on; the liabilities are still the capital.
    const ReportAnswer firstDay = analysis(FirstDay);
    EXPECT_EQ(AmountOf(firstDay, FinalRow::NextProfit), std::nullopt);
    EXPECT_THAT(HeadingOf(firstDay, "Gross Long-term liabilities", "SubTotal"), Optional(DoubleNear(-5500, 1e-6)));
}

// Without the final account that should close into it, an account takes no result and no stock of another.
TEST_F(FinalAccounts, ChainThatEndsEarlyCountsNothingTwice)
{
    Db.Execute("update acc_account set Acc_FatherAcc = null where Acc_Id = 4");  // operating
    EXPECT_THAT(AmountOf(Run(Trading, {{"Cb_BalanceStyle", 0}}), FinalRow::NetResult),
                Optional(DoubleNear(GrossProfit, 1e-6)));

    Db.Execute("update acc_account set Acc_FatherAcc = null, Acc_FinalAcc = 0 where Acc_Id = 3");  // trading
    const ReportAnswer profitAndLoss = Run(ProfitAndLoss, {{"Cb_BalanceStyle", 0}});
    EXPECT_EQ(AmountOf(profitAndLoss, FinalRow::NextProfit), std::nullopt);
    EXPECT_EQ(AmountOf(profitAndLoss, FinalRow::NextLoss), std::nullopt);
    // 600 + 300 - 80, a loss on the debit side.
    EXPECT_THAT(AmountOf(profitAndLoss, FinalRow::NetResult), Optional(DoubleNear(820, 1e-6)));
}

TEST_F(FinalAccounts, NextAccountNamesKeepTheirQuotes)
{
    Db.Execute("update acc_account set Acc_ename = 'Trader''s account' where Acc_Id = 3");
    session.SetLang_Code("en");
    for (const QJsonValue& row : Run(ProfitAndLoss, {{"Cb_BalanceStyle", 0}}).Rows()) {
        if (row["RecType"].toInt() == FinalRow::NextProfit) {
            EXPECT_EQ(row["Acnc"].toString(), "Trader's account");
        }
    }
}

TEST_F(FinalAccounts, OnlyARunThatPassesItsChecksRemembersItsAccounts)
{
    Run(BalanceSheet, {{"Cb_BalanceStyle", 0}});
    EXPECT_EQ(Option("lastpermotAccID", OptionTable::Branch), QString::number(Template::Stock));
    EXPECT_EQ(Option("BalanceAsset"), QString::number(Template::Assets));
    EXPECT_EQ(Option("balancesheetShowindex"), "0");

    // The closing stock has no account to go to; then the analysis lacks its groups.
    EXPECT_REFUSED(RunReport(session, BalanceSheet,
                             {{"Frm_asset", Template::Cash}, {"frm_lastpermotAcc", 0}, {"Cb_BalanceStyle", 1}}),
                   1160);
    EXPECT_REFUSED(Run(BalanceSheet, {{"Frm_asset", Template::Cash}, {"Cb_BalanceStyle", 2}}), 1160);
    EXPECT_EQ(Option("BalanceAsset"), QString::number(Template::Assets));
    EXPECT_EQ(Option("balancesheetShowindex"), "0");
}

QStringList Fields(const ReportAnswer& answer)
{
    QStringList fields;
    for (const QJsonValue& column : answer.Document["columns"].toArray())
        fields << column["datafield"].toString();
    return fields;
}

// The level columns follow the tree and column levels: a column level of 1 under a deeper tree is raised to 2.
TEST_F(FinalAccounts, ColumnsFollowTheStyleAndTheLevels)
{
    const QStringList keys{"Acc_Id", "RecType", "RecDir"};
    const struct
    {
        int Style, Tree, Columns;  // 0: the box unticked
        QStringList Fields;
    } cases[] = {
        {0, 0, 0, keys + QStringList{"AccBal", "Acc_Code", "Acnc"}},
        {0, 3, 0, keys + QStringList{"AccBal", "Sub1", "Sub2", "Acc_Code", "Acnc"}},
        {0, 3, 1, keys + QStringList{"AccBal", "Sub1", "Acc_Code", "Acnc"}},
        {0, 3, 2, keys + QStringList{"AccBal", "Sub1", "Acc_Code", "Acnc"}},
        {1, 2, 0,
         keys + QStringList{"Acc_Id2", "RecType2", "RecDir2", "AccBal", "Sub1", "Acc_Code", "Acnc", "AccBal2", "SubB1",
                            "Acc_Code2", "Acnc2"}},
        {2, 2, 0, keys + QStringList{"Acc_Code", "Acnc", "Sub1", "Sub2", "AccBal", "SubTotal"}},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(QString("style %1, levels %2 and %3")
                         .arg(expected.Style)
                         .arg(expected.Tree)
                         .arg(expected.Columns)
                         .toStdString());
        ControlValues values{{"Cb_BalanceStyle", expected.Style},
                             {"ch_enabletreelevel", expected.Tree > 0},
                             {"Edit_Level", std::max(expected.Tree, 1)},
                             {"ch_enableBrlevel", expected.Columns > 0},
                             {"Edit_BrLevel", std::max(expected.Columns, 1)}};
        if (expected.Style == 2)
            values << ControlValues{
                {"frm_shortasset", Template::CurrentAssets}, {"frm_Liabilities", 30}, {"frm_shortLiabilities", 34}};
        EXPECT_EQ(Fields(Run(BalanceSheet, values)), expected.Fields);
    }

    // A column level of 0 is the first: the deeper amounts stand in Sub1, not nowhere.
    const ReportAnswer noColumn = Run(Trading, {{"Cb_BalanceStyle", 0},
                                                {"ch_enabletreelevel", true},
                                                {"Edit_Level", 3},
                                                {"ch_enableBrlevel", true},
                                                {"Edit_BrLevel", 0}});
    EXPECT_TRUE(Fields(noColumn).contains("Sub1"));
    EXPECT_THAT(AmountOf(noColumn, FinalRow::DebitAccount, Template::Purchases), Optional(DoubleNear(1250, 1e-6)));
}

// A closing stock entered for an operating account that the chart lacks enters nothing: the sheet still balances.
TEST_F(FinalAccounts, EnteredOperatingStockCountsOnlyWithItsAccount)
{
    const ControlValues entered{{"Cb_BalanceStyle", 0},
                                {"Ch_lastperEmp", true},
                                {"ed_lastpervalEmp", 30},
                                {"frm_lastperEmpAcc", Template::Stock}};
    const ReportAnswer withAccount = Run(BalanceSheet, entered);
    EXPECT_THAT(AmountOf(withAccount, FinalRow::DebitTotal), Optional(DoubleNear(TotalAssets + 30, 1e-6)));
    EXPECT_THAT(AmountOf(withAccount, FinalRow::CreditTotal), Optional(DoubleNear(-TotalAssets - 30, 1e-6)));

    Db.Execute("update acc_account set Acc_FatherAcc = null where Acc_Id = 4");  // operating
    const ReportAnswer without = Run(BalanceSheet, entered);
    EXPECT_THAT(AmountOf(without, FinalRow::DebitTotal), Optional(DoubleNear(TotalAssets, 1e-6)));
    EXPECT_THAT(AmountOf(without, FinalRow::CreditTotal), Optional(DoubleNear(-TotalAssets, 1e-6)));
}

bool HasAccount(const ReportAnswer& answer, int account)
{
    for (const QJsonValue& row : answer.Rows()) {
        if (row["Acc_Id"].toInt() == account)
            return true;
    }
    return false;
}

// The filters of the form: cost centre, the price kind of the stock, and accounts whose balance comes to 0.
TEST_F(FinalAccounts, FiltersOfTheFormReachThePostingsAndTheStock)
{
    const ControlValues deep{{"Cb_BalanceStyle", 0}, {"ch_enabletreelevel", true}, {"Edit_Level", 3}};

    // The shop paid the rent and sold nothing of its own: profit and loss is the rent alone, a loss.
    const ReportAnswer shop = Run(ProfitAndLoss, deep + ControlValues{{"Frm_cc", Shop}});
    EXPECT_TRUE(HasAccount(shop, Template::Rent));
    EXPECT_FALSE(HasAccount(shop, Template::Commissions));
    EXPECT_THAT(AmountOf(shop, FinalRow::NetResult),
                Optional(DoubleNear(600 - StockValue(session, {.Dates = {.To = LastDay}, .CostCentre = Shop}), 1e-6)));

    // At sell prices: oil 160 x 10, rice 30 x 4, bread 10 x 3.
    const ReportAnswer atSellPrices = Run(Trading, deep + ControlValues{{"Frm_PrType1", PriceKind::Sell}});
    EXPECT_THAT(AmountOf(atSellPrices, FinalRow::ClosingStock), Optional(DoubleNear(1750, 1e-6)));
    EXPECT_THAT(AmountOf(atSellPrices, FinalRow::NetResult), Optional(DoubleNear(GrossProfit + 1750 - 870, 1e-6)));

    // In a currency at 2 to the basic one, postings and stock alike.
    const int dollar = company.AddCurrency({.Name = "Dollar", .Rate = 2});
    const ReportAnswer inDollars = Run(Trading, deep + ControlValues{{"Frm_Currency", dollar}, {"Cb_RateType", 1}});
    EXPECT_THAT(AmountOf(inDollars, FinalRow::ClosingStock), Optional(DoubleNear(870 / 2.0, 1e-6)));
    EXPECT_THAT(AmountOf(inDollars, FinalRow::NetResult), Optional(DoubleNear(GrossProfit / 2, 1e-6)));
    // At 4 dated over the first half year, the postings of the trading account take it, and the closing stock the
    // rate of the last day: (1720 - 500 - 1250 + 40) / 4 + 870 / 2.
    company.Insert("Currency_Bulletin",
                   Sql("cb_curid = {}, cb_CurEqaul = 4, cb_Sdate = '2025-01-01', cb_Edate = '2025-06-30'", dollar));
    const ReportAnswer dated = Run(Trading, deep + ControlValues{{"Frm_Currency", dollar}, {"Cb_RateType", 0}});
    EXPECT_THAT(AmountOf(dated, FinalRow::ClosingStock), Optional(DoubleNear(870 / 2.0, 1e-6)));
    EXPECT_THAT(AmountOf(dated, FinalRow::NetResult), Optional(DoubleNear(10 / 4.0 + 870 / 2.0, 1e-6)));

    // The VAT accounts come to 0 at the end of the year.
    EXPECT_FALSE(HasAccount(Run(BalanceSheet, deep), Template::VatOnSales));
    const ReportAnswer withZero = Run(BalanceSheet, deep + ControlValues{{"ch_Options", "3,4"}});
    EXPECT_THAT(AmountOf(withZero, FinalRow::CreditAccount, Template::VatOnSales), Optional(DoubleNear(0, 1e-6)));
    EXPECT_THAT(AmountOf(withZero, FinalRow::DebitTotal), Optional(DoubleNear(TotalAssets, 1e-6)));
}

// A run on its own gives the net result that the report shows, its chain and its filters included; a profit is
// below 0, the report shows it with its sign turned.
TEST_F(FinalAccounts, ResultOnItsOwnAgreesWithTheReport)
{
    const ControlValues deep{{"Cb_BalanceStyle", 0}, {"ch_enabletreelevel", true}, {"Edit_Level", 3}};
    for (const int costCentre : {0, Shop}) {
        SCOPED_TRACE(costCentre);
        const FinalAccountsFilter filter{.FinalAccount = Template::ProfitAndLoss,
                                         .Code = FinalAccountCode::ProfitAndLoss,
                                         .Postings = {.Dates = {.To = LastDay}, .State = PostedState::Posted},
                                         .CostCentre = costCentre,
                                         .TradingClosing = {.Valued = true}};
        const ReportAnswer report = Run(ProfitAndLoss, deep + ControlValues{{"Frm_cc", costCentre}});
        EXPECT_THAT(AmountOf(report, FinalRow::NetResult),
                    Optional(DoubleNear(std::abs(double(FinalAccountResult(session, filter))), 1e-6)));
    }
    EXPECT_THAT(
        double(FinalAccountResult(session, {.FinalAccount = Template::ProfitAndLoss,
                                            .Code = FinalAccountCode::ProfitAndLoss,
                                            .Postings = {.Dates = {.To = LastDay}, .State = PostedState::Posted},
                                            .TradingClosing = {.Valued = true}})),
        DoubleNear(-NetProfit, 1e-6));
}

// A branch offers its own final accounts, the balance sheet's too.
TEST_F(FinalAccounts, FormOffersTheBranchFinalAccounts)
{
    const int north = company.AddBranch({.Name = "North", .Set = "br_fbalance = 3, br_fmot = 4"});
    LoginAsAdmin(north);
    for (const auto& [report, account] : {std::pair{BalanceSheet, 3}, std::pair{Trading, 4}}) {
        TBC_Report form(session, report);
        form.get_param_search();
        EXPECT_EQ(form.json.GetControl("frm_finalacc")->value().toInt(), account) << report;
    }
}

// The operating account of a workshop: its own store and its wages. Its result passes to the trading account, and its
// stock is the valuation's of the workshop.
class OperatingBooks : public FinalAccounts
{
protected:
    OperatingBooks()
    {
        SaveBill(OnDay(3, 1), company.NewTransfer(Main, Workshop, {{Oil, 20, 5}}));
        SaveVoucher(OnDay(7, 10), Template::Payment, {{Wages, 50}, {Template::Cash, -50}});
    }

    // Report 10 for the stores of that final account.
    double StockReport(int finalAccount, QVariant to)
    {
        double value = 0;
        for (const double amount :
             RunReport(session, 10, {{"frm_finalacc", finalAccount}, {"DFrom", Day(2024, 1, 1)}, {"DTo", to}})
                 .Numbers("Mat_Amount"))
            value += amount;
        return value;
    }

    const int Workshop = company.AddStore({.Name = "Workshop", .Set = "Final_Acc = 4"});
    const int Wages = company.AddAccount({.Name = "Wages", .Father = Template::Expenses, .Set = "Acc_FinalAcc = 4"});
};

TEST_F(OperatingBooks, OperatingResultAndStockAgreeWithTradingAndTheValuation)
{
    const ControlValues oneList{{"Cb_BalanceStyle", 0}, {"ch_enabletreelevel", true}, {"Edit_Level", 3}};
    const ControlValues valued = oneList + ControlValues{{"ch_firstperiodmat", true}};
    const ReportAnswer operating = Run(Operating, valued);
    // Wages 50 against the workshop's closing stock of 20 oil at 5: a profit of 50, always on the credit side.
    EXPECT_THAT(AmountOf(operating, FinalRow::DebitAccount, Wages), Optional(DoubleNear(50, 1e-6)));
    EXPECT_THAT(AmountOf(operating, FinalRow::ClosingStock), Optional(DoubleNear(100, 1e-6)));
    EXPECT_THAT(StockReport(Template::Operating, Day(2025, 12, 31)), DoubleNear(100, 1e-6));
    EXPECT_EQ(AmountOf(operating, FinalRow::OperatingOpeningStock), std::nullopt);
    EXPECT_THAT(AmountOf(operating, FinalRow::NetResult), Optional(DoubleNear(50, 1e-6)));

    // From June the workshop opens with the stock it held on 31 May; the year's result is then a loss of the wages.
    const ReportAnswer fromJune = Run(Operating, valued + ControlValues{{"DT_Frm", Day(2025, 6, 1)}});
    EXPECT_THAT(AmountOf(fromJune, FinalRow::OperatingOpeningStock), Optional(DoubleNear(100, 1e-6)));
    EXPECT_THAT(StockReport(Template::Operating, Day(2025, 5, 31)), DoubleNear(100, 1e-6));
    EXPECT_THAT(AmountOf(fromJune, FinalRow::NetResult), Optional(DoubleNear(-50, 1e-6)));

    // The trading account takes the operating result and values only its own store (the books hold its opening stock).
    const ReportAnswer trading = Run(Trading, oneList);
    EXPECT_THAT(AmountOf(trading, FinalRow::NextProfit), AmountOf(operating, FinalRow::NetResult));
    EXPECT_THAT(AmountOf(trading, FinalRow::ClosingStock), Optional(DoubleNear(770, 1e-6)));
    EXPECT_THAT(StockReport(Template::Trading, Day(2025, 12, 31)), DoubleNear(770, 1e-6));
    EXPECT_THAT(AmountOf(trading, FinalRow::NetResult), Optional(DoubleNear(GrossProfit - 100 + 50, 1e-6)));
    const ReportAnswer profitAndLoss = Run(ProfitAndLoss, oneList);
    EXPECT_THAT(AmountOf(profitAndLoss, FinalRow::NextProfit), AmountOf(trading, FinalRow::NetResult));
    EXPECT_THAT(AmountOf(profitAndLoss, FinalRow::NetResult), Optional(DoubleNear(NetProfit - 50, 1e-6)));

    // Both closing stocks go to the stock account; the sheet balances on 6078 less the wages paid in cash.
    const ReportAnswer balanceSheet =
        Run(BalanceSheet, oneList + ControlValues{{"frm_lastperEmpAcc", Template::Stock}});
    EXPECT_THAT(AmountOf(balanceSheet, FinalRow::DebitAccount, Template::Stock), Optional(DoubleNear(870, 1e-6)));
    EXPECT_THAT(AmountOf(balanceSheet, FinalRow::NextProfit), AmountOf(profitAndLoss, FinalRow::NetResult));
    EXPECT_THAT(AmountOf(balanceSheet, FinalRow::DebitTotal), Optional(DoubleNear(TotalAssets - 50, 1e-6)));
    EXPECT_THAT(AmountOf(balanceSheet, FinalRow::CreditTotal), Optional(DoubleNear(50 - TotalAssets, 1e-6)));
    // Without the account that receives it, the operating stock stops the balance sheet.
    EXPECT_REFUSED(Run(BalanceSheet, {{"Cb_BalanceStyle", 0}, {"frm_lastperEmpAcc", 0}}), 1160);
}

}  // namespace
