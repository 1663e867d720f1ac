// The statement (63) of a client abroad, whose bills are in pounds at 3.75: their vouchers come to the cent in the
// basic currency by postings of their own, which the rows of the bills take, so that the rows add up to the balance.
//
//   day  document  lines, in pounds                  besides
//   16   Sale      3 oil at 13.95, 1 rice at 2.21    10.01 paid: 165.225 and 37.5375, 127.68 owed at the cent
//   17   Return    1 oil of Sale                     52.3125, 52.31 at the cent
//   18   Receipt   7.32 pounds                       27.45
//   19   Local     2 oil at 10, in the basic one     5 paid
#include "accounts/AccFunctions.h"
#include "accounts/vouchers/Postings.h"
#include "catalogue/Client.h"
#include "documents/Bill.h"
#include "documents/lines/BillDetail.h"
#include "support/Bills.h"
#include "support/ReportLedger.h"

#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <tuple>

using namespace testing;

namespace {

class ForeignStatement : public ReportLedger
{
protected:
    ForeignStatement()
    {
        auto bill = company.NewSale(Abroad, {{Oil, 3, 13.95}, {Rice, 1, 2.21}});
        bill->Setcur_id(Pound);
        bill->SetPayment_Val(10.01);
        Sale = SaveBill(16, std::move(bill));
        auto back = company.NewReturn(Template::SalesReturnBill, Sale);
        const auto lines = back->bill_detailsList->Items();
        back->Delete(*lines.at(1));
        lines.at(0)->SetAmount(1);
        SaveBill(17, std::move(back));
        SaveVoucher(18, Template::Receipt,
                    {{.FMM_Acc_Id = Abroad.Account,
                      .FMM_Val = -7.32,
                      .FCur_Id = Pound,
                      .FCur_Equal = 3.75,
                      .FClient_accid = Abroad.AccountLink,
                      .Fmm_RAcc_id = Template::Cash},
                     {.FMM_Acc_Id = Template::Cash, .FMM_Val = 7.32, .FCur_Id = Pound, .FCur_Equal = 3.75}});
        bill = company.NewSale(Abroad, {{Oil, 2, 10}});
        bill->SetPayment_Val(5);
        Local = SaveBill(19, std::move(bill));
    }

    // A receipt of 3.03 pounds on a day of March, in two rows of cash.
    void SaveReceiptInCents(int day)
    {
        const auto cash = [&](double pounds) {
            return PostingValues{.FMM_Acc_Id = Template::Cash, .FMM_Val = pounds, .FCur_Id = Pound, .FCur_Equal = 3.75};
        };
        SaveVoucher(day, Template::Receipt,
                    {{.FMM_Acc_Id = Abroad.Account,
                      .FMM_Val = -3.03,
                      .FCur_Id = Pound,
                      .FCur_Equal = 3.75,
                      .FClient_accid = Abroad.AccountLink,
                      .Fmm_RAcc_id = Template::Cash},
                     cash(1.01),
                     cash(2.02)});
    }

    ReportAnswer Statement(const ControlValues& values)
    {
        return RunReport(session, 63, ControlValues{{"Frame_Acc_Client", Abroad.Id}} + values);
    }

    const int Pound = company.AddCurrency({.Name = "Pound", .Rate = 3.75});
    const TestClient Abroad = company.AddClient({.Name = "Abroad"});
    int Sale = 0, Local = 0;
};

double Cents(double value)
{
    return std::round(value * 100) / 100;
}

double Sum(const QList<double>& values)
{
    return Cents(std::accumulate(values.begin(), values.end(), 0.0));
}

// In the basic currency and in pounds, with the bills' lines or without, or with what was written in the currency
// alone, in both languages and for a clerk who sees the client's account alone: every row of a voucher shows a figure,
// none is the cents of a bill, and the rows as shown add up to the balance that the statement closes on and the books
// hold.
TEST_F(ForeignStatement, TheRowsAddUpToTheBalance)
{
    const double balance = double(company.Balance(Abroad.Account));
    ASSERT_DOUBLE_EQ(balance, Cents(balance));
    ASSERT_NEAR(balance, 165.22 - 37.54 - 52.31 - 27.45 + 20 - 5, 1e-9);
    struct Case
    {
        const char* Options;
        bool InPounds;
        double Closing;
    };
    const Case cases[] = {
        {"8", false, balance},
        {"7,8,11", false, balance},
        {"1,8", false, balance},
        {"2,8", false, 15},  // the local sale alone
        {"8", true, 44.06 - 10.01 - 13.95 - 7.32 + 15 / 3.75},
        {"2,7,8,11", true, 44.06 - 10.01 - 13.95 - 7.32},
    };
    const int clerk = company.AddUser({.Level = 1, .Accounts = {Abroad.Account}});
    for (const char* language : {"ar", "en", "clerk"}) {
        if (language == std::string_view("clerk"))
            LoginAs(clerk);
        else
            session.SetLang_Code(language);
        for (const Case& test : cases) {
            SCOPED_TRACE(testing::Message()
                         << language << " options " << test.Options << (test.InPounds ? " in pounds" : ""));
            ControlValues values{{"cb_show_options", test.Options}};
            if (test.InPounds)
                values.append({"Frm_Currency", Pound});
            const ReportAnswer statement = Statement(values);
            double shown = 0, closing = 0;
            // Under a bill its lines, discounts and rounding add up to its row.
            std::map<int, double> charged, under;
            for (const QJsonValue& row : statement.Rows()) {
                const int kind = row["Recordtype"].toVariant().toInt();
                const int bill = row["Bn_OriginId"].toVariant().toInt();
                EXPECT_NE(row["note"].toString(), session.Text(7893_tag));
                if (kind == 8)
                    closing = row["bal"].toDouble();
                if (kind == 3)
                    charged[bill] += row["madean"].toDouble() + row["daen"].toDouble();
                if (kind == 5 || kind == 6)
                    under[bill] += row["total"].toDouble() - row["discount2"].toDouble() + row["extra"].toDouble();
                if (kind != 2 && kind != 3 && kind != 7)
                    continue;
                const double value = row["madean"].toDouble() - row["daen"].toDouble();
                EXPECT_NE(value, 0) << row["MM_Id"].toString().toStdString();
                shown += value;
                EXPECT_NEAR(row["bal"].toDouble(), Cents(shown), 1e-9);
            }
            for (const auto& [bill, lines] : under)
                EXPECT_NEAR(Cents(lines), charged[bill], 1e-9) << bill;
            EXPECT_EQ(under.empty(), QString(test.Options).split(',').indexOf("7") < 0);
            EXPECT_NEAR(Cents(shown), test.Closing, 1e-9);
            EXPECT_NEAR(closing, test.Closing, 1e-9);
            EXPECT_NEAR(*statement.Total("total"), test.Closing, 1e-9);
        }
    }
    // Rows in pounds that show nothing beside the currencies' columns still count in the balance, their cents too.
    EXPECT_NEAR(*Statement({{"cb_show_options", "1,2,8"}}).Total("total"), balance, 1e-9);
}

// The sale's row shows what its voucher charges the client at the cent beside its payment; the local sale shows its
// own figures, where clients share accounts too.
TEST_F(ForeignStatement, ABillsRowTakesItsCents)
{
    // A second sale as the first, whose cents would leave the balance a cent off without them.
    auto bill = company.NewSale(Abroad, {{Oil, 3, 13.95}, {Rice, 1, 2.21}});
    bill->Setcur_id(Pound);
    bill->SetPayment_Val(10.01);
    const int again = SaveBill(20, std::move(bill));
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "clients share accounts" : "");
        SetOption("UseSameAccForClients", int(shared));
        const ReportAnswer statement = Statement({{"cb_show_options", "8"}});
        std::map<int, QList<double>> byBill;
        for (const QJsonValue& row : statement.Rows())
            byBill[row["Bn_OriginId"].toVariant().toInt()] << row["madean"].toDouble() - row["daen"].toDouble();
        EXPECT_THAT(byBill[Sale], ElementsAre(165.22, -37.54));
        EXPECT_THAT(byBill[again], ElementsAre(165.22, -37.54));
        EXPECT_THAT(byBill[Local], ElementsAre(20, -5));
        EXPECT_NEAR(*statement.Total("total"), double(company.Balance(Abroad.Account)), 1e-9);
    }
}

// The cents on the client's account are his sub-account's, as the rest of his bill: where clients share accounts, the
// statement by his sub-account, the debt ageing by it and the client balances come to what the books hold.
TEST_F(ForeignStatement, TheCentsAreOfTheClientsSubAccount)
{
    // A second sale as the first, whose cents would leave the balance a cent off without them.
    auto bill = company.NewSale(Abroad, {{Oil, 3, 13.95}, {Rice, 1, 2.21}});
    bill->Setcur_id(Pound);
    bill->SetPayment_Val(10.01);
    SaveBill(20, std::move(bill));
    EXPECT_EQ(Db.RunSelect(Sql("select count(*) from acc_moneymoves where MM_Acc_Id = {} and Client_accid <> {}",
                               Abroad.Account, Abroad.AccountLink),
                           -1),
              0);
    const double balance = double(company.Balance(Abroad.Account));
    const auto bySubAccount = [&](int report, const ControlValues& values) {
        TBC_Report run(session, report);
        run.get_param_search();
        SetControls(run.json, ControlValues{{"Frame_Acc_Client", Abroad.Id}} + values);
        run.json.GetControl("Frame_Acc_Client")->ControlExtraInt1 = Abroad.AccountLink;
        ReportAnswer answer;
        run.DoSearch(&answer.Document);
        return answer;
    };
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "clients share accounts" : "");
        SetOption("UseSameAccForClients", int(shared));
        EXPECT_NEAR(*bySubAccount(63, {{"cb_show_options", ""}}).Total("total"), balance, 1e-9);
        const ReportAnswer later = bySubAccount(63, {{"cb_show_options", "6,7"}, {"DFrom", Day(2024, 3, 17)}});
        EXPECT_NEAR(later.Numbers("bal").value(0), 165.22 - 37.54, 1e-9) << "the sale before the start";
        EXPECT_NEAR(*later.Total("total"), balance, 1e-9);
        EXPECT_THAT(bySubAccount(712, {}).Numbers("Bal"), ElementsAre(DoubleNear(balance, 1e-9)));
        const ReportAnswer balances = RunReport(session, 187, {{"Frm_Client", Abroad.Id}});
        EXPECT_THAT(balances.Numbers("MadeanBal"), ElementsAre(DoubleNear(balance, 1e-9)));
    }
}

// The ledger (25) of each account that the vouchers post on: its rows of a voucher take their cents too, and the rows
// as shown add up to what the books hold on it.
TEST_F(ForeignStatement, TheLedgerRowsAddUpToTheBooks)
{
    for (const int account : {Abroad.Account, int(Template::Cash), int(Template::Sales), int(Template::SalesReturns)}) {
        SCOPED_TRACE(account);
        const ReportAnswer ledger = RunReport(session, 25, {{"Frame_Acc1", account}});
        double shown = 0;
        for (const QJsonValue& row : ledger.Rows()) {
            EXPECT_NE(row["MM_Note"].toString(), session.Text(7893_tag));
            const double value = row["madean"].toDouble() - row["daen"].toDouble();
            EXPECT_NE(value, 0);
            shown += value;
            EXPECT_NEAR(row["bal"].toDouble(), Cents(shown), 1e-9);
        }
        EXPECT_NEAR(Cents(shown), double(company.Balance(account)), 1e-9);
        EXPECT_NEAR(*ledger.Total("total"), double(company.Balance(account)), 1e-9);
    }
    const ReportAnswer inPounds = RunReport(session, 25, {{"Frame_Acc1", Abroad.Account}, {"Frm_Currency", Pound}});
    EXPECT_THAT(inPounds.Numbers("bal"), ElementsAre(44.06, 34.05, 20.1, 12.78, 18.11, 16.78));
}

// The debit and the credit side of each account, and of all of them, are one figure in the trial balance (30), the
// ledger (25), the journal (26), the account balances (28), the account statistics (289) and collection rates (713),
// the client balances (187) and the statement (63): the sums
// of the rows as the ledger shows them, a bill's cents folded into its rows, in the basic currency and in pounds, and
// for a clerk who sees the client's account alone. A receipt in pounds whose rows come to fractions of a cent is
// brought to the cent by cents of its own, and its sides are one figure in each; the balances stay those of the
// postings.
TEST_F(ForeignStatement, TheSidesAreOneFigureInEachReport)
{
    SaveReceiptInCents(20);
    const ControlValues month{{"DFrom", Day(2024, 3, 1)}, {"DTo", Day(2024, 3, 31)}};
    // The receipt's day alone, where its rows are the only ones.
    const ControlValues day{{"DFrom", Day(2024, 3, 20)}, {"DTo", Day(2024, 3, 20)}};
    const auto sides = [](const ReportAnswer& answer, const char* debit, const char* credit) {
        return std::pair{answer.Total(debit).value_or(-1), answer.Total(credit).value_or(-1)};
    };
    const int clerk = company.AddUser({.Level = 1, .Accounts = {Abroad.Account}});
    for (const bool restricted : {false, true}) {
        if (restricted)
            LoginAs(clerk);
        for (const bool inPounds : {false, true})
            for (const ControlValues* period : {&month, &day}) {
                const bool receiptAlone = period == &day;
                SCOPED_TRACE(testing::Message() << (restricted ? "clerk " : "") << (inPounds ? "in pounds " : "")
                                                << (receiptAlone ? "the receipt's day" : ""));
                ControlValues values = *period;
                if (inPounds)
                    values.append({"Frm_Currency", Pound});
                const ReportAnswer trial = RunReport(session, 30, values);
                ASSERT_FALSE(trial.Rows().isEmpty());
                const auto daySides = sides(trial, "totalmaden", "totaldaen");
                EXPECT_EQ(daySides, sides(RunReport(session, 26, values), "madean", "daen"));
                if (receiptAlone && !restricted) {
                    EXPECT_EQ(daySides, std::pair(inPounds ? 3.03 : 11.36, inPounds ? 3.03 : 11.36));
                }
                std::set<int> accounts;
                for (const QJsonValue& row : trial.Rows()) {
                    const int account = row["Acc_ID"].toVariant().toInt();
                    accounts.insert(account);
                    SCOPED_TRACE(account);
                    const std::pair debitAndCredit{row["Madean"].toDouble(), row["Daen"].toDouble()};
                    // What the period moved is what the balance moved by, in the company's currency.
                    if (!inPounds) {
                        EXPECT_EQ(Cents(debitAndCredit.first - debitAndCredit.second),
                                  Cents(row["MAllBal"].toDouble() - row["DAllBal"].toDouble() -
                                        row["MOldBal"].toDouble() + row["DOldBal"].toDouble()));
                    }
                    if (receiptAlone) {
                        // The accounts' own reports open the day with what went before.
                        if (account == Abroad.Account) {
                            EXPECT_EQ(debitAndCredit, std::pair(0.0, inPounds ? 3.03 : 11.36));
                        }
                        continue;
                    }
                    EXPECT_EQ(debitAndCredit,
                              sides(RunReport(session, 25, values + ControlValues{{"Frame_Acc1", account}}), "madean",
                                    "daen"));
                    // By each account below it.
                    const ReportAnswer balances =
                        RunReport(session, 28, values + ControlValues{{"Frame_Acc1", account}});
                    EXPECT_EQ(debitAndCredit,
                              std::pair(Sum(balances.Numbers("madeen")), Sum(balances.Numbers("Daen"))));
                    // A posting account's balance is that of its postings, which the sides as shown can stand a
                    // cent from (of a father, each row's balance is shown at the cent).
                    if (balances.Rows().size() == 1) {
                        EXPECT_EQ(Cents(row["MAllBal"].toDouble() - row["DAllBal"].toDouble()),
                                  Cents(Sum(balances.Numbers("madeenb")) - Sum(balances.Numbers("Daenb"))));
                    }
                    for (const int statistics : {289, 713}) {
                        const ReportAnswer answer =
                            RunReport(session, statistics, values + ControlValues{{"Frame_Acc1", account}});
                        EXPECT_EQ(debitAndCredit,
                                  std::pair(Sum(answer.Numbers("acc_madean")), Sum(answer.Numbers("acc_daen"))))
                            << statistics;
                    }
                    if (account != Abroad.Account)
                        continue;
                    const ReportAnswer clients =
                        RunReport(session, 187, values + ControlValues{{"Frm_Client", Abroad.Id}});
                    EXPECT_THAT(clients.Numbers("madeen"), ElementsAre(debitAndCredit.first));
                    EXPECT_THAT(clients.Numbers("Daen"), ElementsAre(debitAndCredit.second));
                    const ReportAnswer statement = Statement(values + ControlValues{{"cb_show_options", "8"}});
                    EXPECT_EQ(debitAndCredit, sides(statement, "maden", "daen"));
                }
                EXPECT_EQ(accounts.contains(int(Template::Cash)), !restricted);
            }
    }
    // Its rows at the cent, the cash's largest taking what the two come to there.
    LoginAsAdmin();
    const ReportAnswer journal = RunReport(session, 26, day);
    EXPECT_THAT(journal.Numbers("madean"), UnorderedElementsAre(0, 3.79, 7.57));
    EXPECT_THAT(journal.Numbers("daen"), UnorderedElementsAre(11.36, 0, 0));
}

// The other reports that show the sides of the accounts' postings show them as the ledger (25) does, over books where
// two sales in pounds and a receipt in pounds, its cash in two cost centres, come to the cent by cents of their own:
// the comparison between periods (714), the cash flow (361) and the inactive accounts (711), their balances too, the
// client search's balance (186); the account balances (28) of what was written in the basic currency alone as the
// ledger of that alone, which drops the cents of the bills in pounds; and the trial balance (30) and the account
// balances (28) by cost centre as the ledger of each centre.
TEST_F(ForeignStatement, TheOtherReportsShowTheLedgersSides)
{
    auto bill = company.NewSale(Abroad, {{Oil, 3, 13.95}, {Rice, 1, 2.21}});
    bill->Setcur_id(Pound);
    bill->SetPayment_Val(10.01);
    SaveBill(20, std::move(bill));
    const int site = company.AddCostCentre({.Name = "Site"});
    const int front = company.AddCostCentre({.Name = "Front", .Father = site});
    const int back = company.AddCostCentre({.Name = "Back", .Father = site});
    const auto cash = [&](double pounds, int centre) {
        return PostingValues{
            .FMM_Acc_Id = Template::Cash, .FMM_Val = pounds, .FMM_CC = centre, .FCur_Id = Pound, .FCur_Equal = 3.75};
    };
    SaveVoucher(20, Template::Receipt,
                {{.FMM_Acc_Id = Abroad.Account,
                  .FMM_Val = -1.07,
                  .FCur_Id = Pound,
                  .FCur_Equal = 3.75,
                  .FClient_accid = Abroad.AccountLink,
                  .Fmm_RAcc_id = Template::Cash},
                 cash(1.01, front),
                 cash(0.03, back),
                 cash(0.03, back)});
    ASSERT_GT(Db.RunSelect(Sql("select count(*) from acc_moneymoves where mm_curdiff = 'Y' and MM_Acc_Id = {}",
                               int(Template::Cash)),
                           0),
              0);
    session.Options->Permission_ShowAccBalance = true;
    const ControlValues month{{"DFrom", Day(2024, 3, 1)}, {"DTo", Day(2024, 3, 31)}};
    const auto sides = [](const ReportAnswer& answer, const char* debit, const char* credit) {
        return std::pair{answer.Total(debit).value_or(-1), answer.Total(credit).value_or(-1)};
    };
    const auto ledger = [&](int account, const ControlValues& values) {
        return sides(RunReport(session, 25, month + ControlValues{{"Frame_Acc1", account}} + values), "madean", "daen");
    };
    struct Row
    {
        const char* Report;
        std::pair<double, double> Sides;
        double Balance;
    };
    for (const int account : {Abroad.Account, int(Template::Cash), int(Template::Sales), int(Template::SalesReturns)}) {
        SCOPED_TRACE(account);
        const std::pair<double, double> shown = ledger(account, {});
        const double balance = double(company.Balance(account));
        ASSERT_NE(shown.first + shown.second, 0);
        QList<Row> rows;

        const ReportAnswer comparison = RunReport(session, 714, month + ControlValues{{"Frame_Acc1", account}});
        std::map<int, double> byKind;
        for (const QJsonValue& row : comparison.Rows())
            byKind[row["Acc_ValTypeID"].toVariant().toInt()] = row["totalbal"].toDouble();
        rows << Row{"714", {byKind[0], byKind[1]}, byKind[2]};

        const ReportAnswer flow = RunReport(
            session, 361,
            {{"DT_Frm", Day(2024, 3, 1)}, {"Dt_To", Day(2024, 3, 31)}, {"MutilIncomeAccs", QString::number(account)}});
        std::map<int, double> totals;
        for (const QJsonValue& row : flow.Rows()) {
            const int kind = row["RecType"].toVariant().toInt();
            if (kind == 3 || kind == 4) {
                EXPECT_NE(row["Total"].toDouble(), 0) << row["acc_name"].toString().toStdString();
            }
            totals[kind] = row["Sub0"].toDouble();
        }
        rows << Row{"361", {totals[5], totals[8]}, totals[10]};

        // Before the month nothing moved: every account is inactive, with all its postings.
        const ReportAnswer inactive =
            RunReport(session, 711, {{"DFrom", Day(2024, 2, 1)}, {"DTo", Day(2024, 2, 28)}, {"Frame_Acc1", account}});
        for (const QJsonValue& row : inactive.Rows())
            if (row["Acc_ID"].toVariant().toInt() == account)
                rows << Row{
                    "711", {row["acc_madean"].toDouble(), row["acc_daen"].toDouble()}, row["acc_balace"].toDouble()};

        for (const Row& row : rows) {
            SCOPED_TRACE(row.Report);
            EXPECT_EQ(row.Sides, shown);
            EXPECT_NEAR(row.Balance, balance, 1e-9);
        }
        EXPECT_EQ(rows.size(), 3);
    }

    const ReportAnswer clients = RunReport(session, 186, {});
    bool found = false;
    for (const QJsonValue& row : clients.Rows())
        if (row["Client_ID"].toVariant().toInt() == Abroad.Id) {
            found = true;
            EXPECT_NEAR(Cents(row["Client_Balance"].toDouble()), double(company.Balance(Abroad.Account)), 1e-9);
        }
    EXPECT_TRUE(found);

    // What was written in the basic currency alone: the local sale, and none of the cents of those in pounds.
    for (const int account : {Abroad.Account, int(Template::Cash), int(Template::Sales)}) {
        SCOPED_TRACE(account);
        const ControlValues own{{"Frame_Acc1", account}, {"ch_ShowSpecificCur", 1}};
        const std::pair<double, double> shown = ledger(account, {{"ch_ShowSpecificCur", 1}});
        const ReportAnswer balances = RunReport(session, 28, month + own);
        EXPECT_EQ(std::pair(Sum(balances.Numbers("madeen")), Sum(balances.Numbers("Daen"))), shown);
        EXPECT_EQ(Sum(balances.Numbers("madeenb")) - Sum(balances.Numbers("Daenb")), Cents(shown.first - shown.second));
    }

    // The cash of each cost centre, the receipt's cents with the row of their centre, or of its ancestor at a level.
    for (const bool rolled : {false, true}) {
        SCOPED_TRACE(rolled ? "rolled up" : "");
        ControlValues values = month + ControlValues{{"ch_Options", "1,3,7"}};
        if (rolled)
            values << std::pair{QString("Ch_CCTreeLeve"), QVariant(1)}
                   << std::pair{QString("edt_CCLevel"), QVariant(1)};
        const ReportAnswer byCentre = RunReport(session, 30, values);
        std::set<int> centres;
        for (const QJsonValue& row : byCentre.Rows()) {
            if (row["Acc_ID"].toVariant().toInt() != int(Template::Cash))
                continue;
            const int centre = row["CC_Id"].toVariant().toInt();
            if (centre == 0)
                continue;
            SCOPED_TRACE(centre);
            centres.insert(centre);
            EXPECT_EQ(std::pair(row["Madean"].toDouble(), row["Daen"].toDouble()),
                      ledger(Template::Cash, {{"Frm_cc", centre}}));
        }
        EXPECT_EQ(centres, (rolled ? std::set{site} : std::set{front, back}));
    }
    // The account balances (28) by account and cost centre alike.
    const ReportAnswer balances = RunReport(session, 28, month + ControlValues{{"ch_GroupBy", "1,2"}});
    std::set<int> centres;
    for (const QJsonValue& row : balances.Rows()) {
        const int centre = row["MM_CC"].toVariant().toInt();
        if (row["MM_Acc_ID"].toVariant().toInt() != int(Template::Cash) || centre == 0)
            continue;
        SCOPED_TRACE(centre);
        centres.insert(centre);
        EXPECT_EQ(std::pair(row["madeen"].toDouble(), row["Daen"].toDouble()),
                  ledger(Template::Cash, {{"Frm_cc", centre}}));
    }
    EXPECT_EQ(centres, (std::set{front, back}));
}

// The comparison between periods (714) by three days from the 5th to the 19th, in the basic currency and in pounds at a
// rate dated over some of those days: each column shows the sides that the ledger (25) shows over its days, at the
// edges of the periods and on a day of several vouchers too, and the balances of the columns add up to the last one to
// their rounding.
TEST_F(ForeignStatement, TheComparisonsColumnsAreTheLedgersOverTheirDays)
{
    company.Insert("Currency_Bulletin", Sql("cb_curid = {}, cb_CurEqaul = 4.12345678912345, cb_Sdate = '2024-03-10', "
                                            "cb_Edate = '2024-03-17'",
                                            Pound));
    SaveReceiptInCents(16);
    const QList<int> accounts{Abroad.Account, int(Template::Cash), int(Template::Sales), Samir.Account};
    // The periods' last days, the day before the range first.
    const QList<int> ends{4, 7, 10, 13, 16, 19};
    for (const bool inPounds : {false, true}) {
        SCOPED_TRACE(inPounds ? "in pounds" : "");
        const ControlValues currency = inPounds ? ControlValues{{"Frm_Currency", Pound}} : ControlValues{};
        const ReportAnswer comparison = RunReport(
            session, 714,
            currency +
                ControlValues{{"DFrom", Day(2024, 3, 5)}, {"DTo", Day(2024, 3, 19)}, {"cboEvery", 0}, {"edtEvery", 3}});
        // Each account's sides in the ledger from before the books to each end.
        std::map<int, QList<std::pair<double, double>>> upTo;
        for (const int account : accounts)
            for (const int end : ends) {
                const ReportAnswer ledger = RunReport(session, 25,
                                                      currency + ControlValues{{"Frame_Acc1", account},
                                                                               {"DFrom", Day(2024, 1, 1)},
                                                                               {"DTo", Day(2024, 3, end)}});
                upTo[account] << std::pair{ledger.Total("madean").value_or(0), ledger.Total("daen").value_or(0)};
            }
        std::set<int> seen;
        for (const QJsonValue& row : comparison.Rows()) {
            const int account = row["Acc_ID"].toVariant().toInt();
            if (!upTo.contains(account))
                continue;
            seen.insert(account);
            const int kind = row["Acc_ValTypeID"].toVariant().toInt();
            SCOPED_TRACE(testing::Message() << account << " kind " << kind);
            const QList<std::pair<double, double>>& sides = upTo[account];
            QList<double> columns{row["Prevbal"].toDouble()};
            for (int i = 0; i + 1 < ends.size(); ++i)
                columns << row[QString("AccPeriod%1").arg(i)].toDouble();
            EXPECT_FALSE(row.toObject().contains(QString("AccPeriod%1").arg(ends.size() - 1)));
            // Each balance shown at the cent, of the postings' values in pounds.
            if (kind == 2) {
                EXPECT_NEAR(Sum(columns), row["totalbal"].toDouble(), 0.005 * columns.size() + 1e-9);
                continue;
            }
            const auto side = [&](int i) { return kind == 0 ? sides[i].first : sides[i].second; };
            EXPECT_EQ(columns[0], side(0));
            for (int i = 1; i < ends.size(); ++i)
                EXPECT_EQ(columns[i], Cents(side(i) - side(i - 1))) << "to the " << ends[i];
            EXPECT_EQ(row["totalbal"].toDouble(), side(ends.size() - 1));
        }
        EXPECT_EQ(seen.size(), accounts.size());
    }
}

// In pounds each posting counts at the cent, as its row shows it: two more local sales of 20, 5.3333 pounds each, show
// 5.33 twice, and the balance that the ledger (25) runs and closes on, the statement (63), the debt ageing (712), the
// client balances (187) and the client's balance in the books are the sum of the rows, 27.44. Before, the ledger's
// rows added up to 27.44 beside a balance of 27.45, which the others showed, and the books held 27.4467.
TEST_F(ForeignStatement, ABalanceInPoundsIsTheSumOfTheRows)
{
    for (int i = 0; i < 2; ++i)
        SaveBill(20, company.NewSale(Abroad, {{Oil, 2, 10}}));
    const double rows = 16.78 + 5.33 + 5.33;
    const ControlValues inPounds{{"Frm_Currency", Pound}};
    const ReportAnswer ledger = RunReport(session, 25, ControlValues{{"Frame_Acc1", Abroad.Account}} + inPounds);
    EXPECT_THAT(ledger.Numbers("bal").mid(5), ElementsAre(16.78, 22.11, DoubleNear(rows, 1e-9)));
    const struct
    {
        const char* Figure;
        double Shown;
    } figures[] = {
        {"ledger", *ledger.Total("total")},
        {"statement", *Statement(ControlValues{{"cb_show_options", "8"}} + inPounds).Total("total")},
        {"ageing",
         RunReport(session, 712, ControlValues{{"Frame_Acc_Client", Abroad.Id}} + inPounds).Numbers("Bal").value(0)},
        {"balances",
         RunReport(session, 187, ControlValues{{"Frm_Client", Abroad.Id}} + inPounds).Numbers("MadeanBal").value(0)},
        {"books",
         double(session.AccFunctions->Teacher_BookF({.Acc_ID = Abroad.Account, .Pr_Id = Pound, .GetPostedBn = true}))},
    };
    for (const auto& figure : figures)
        EXPECT_NEAR(figure.Shown, rows, 1e-9) << figure.Figure;
}

// A client whose account is kept in pounds, paid three times 20 in the basic currency: 5.33 pounds a row in the ledger
// (25) in pounds, 15.99 together. The balance in the account's own currency that the client balances (187) and the
// trial balance (30) show beside theirs is that sum too (16 before, the sum of the unrounded conversions), as are the
// debt ageing in the accounts' own currencies and the client's card.
TEST_F(ForeignStatement, ABalanceInTheAccountsOwnCurrencyIsTheSumOfTheLedgersRows)
{
    const TestClient overseas = company.AddClient({.Name = "Overseas", .Currency = Pound});
    for (int day = 16; day <= 18; ++day)
        SaveVoucher(day, Template::Receipt,
                    {{.FMM_Acc_Id = overseas.Account,
                      .FMM_Val = -20,
                      .FClient_accid = overseas.AccountLink,
                      .Fmm_RAcc_id = Template::Cash},
                     {.FMM_Acc_Id = Template::Cash, .FMM_Val = 20}});
    const double rows = -3 * 5.33;
    const ReportAnswer ledger = RunReport(session, 25, {{"Frame_Acc1", overseas.Account}, {"Frm_Currency", Pound}});
    ASSERT_THAT(ledger.Numbers("bal"), ElementsAre(-5.33, -10.66, DoubleNear(rows, 1e-9)));
    const ReportAnswer balances =
        RunReport(session, 187, {{"Frm_Client", overseas.Id}, {"ch_ShowOptions", "1,3,4,5,6,7,8,9,10,12"}});
    EXPECT_THAT(balances.Numbers("CurBalance"), ElementsAre(DoubleNear(rows, 1e-9))) << "client balances";
    const ReportAnswer trial = RunReport(session, 30, {{"ch_Options", "1,3,6"}});
    std::optional<double> own;
    for (const QJsonValue& row : trial.Rows()) {
        if (row["Acc_ID"].toVariant().toInt() == overseas.Account)
            own = row["CurBalance"].toDouble();
    }
    ASSERT_TRUE(own) << "the account's row in the trial balance";
    EXPECT_NEAR(*own, rows, 1e-9) << "trial balance";
    // The debt ageing in each account's own currency and the client's card agree with them.
    EXPECT_THAT(RunReport(session, 712, {{"Frame_Acc_Client", overseas.Id}, {"Ch_ShowAccCur", true}}).Numbers("Bal"),
                ElementsAre(DoubleNear(rows, 1e-9)))
        << "ageing";
    EXPECT_NEAR(double(TBC_Client(session, overseas.Id).GetClientBalance()), rows, 1e-9) << "client card";
}

// Under a parent kept in pounds, an account in the basic currency that received 10 twice and one in marks at 3 that
// received 7 and 3.33 marks: in the trial balance (30) each shows its balance in its own currency, and the parent the
// sons' balances converted each as a whole into pounds, 20 / 3.75 + 10.33 * 3 / 3.75 = 13.5973, 13.60 as its account
// holds it; rounded to the cent son by son it came to 13.59, a figure that neither the books nor its ledger in pounds
// (25, each posting at the cent) show. A budget line in pounds on a client sets against it the debits that his ledger
// in pounds shows, 15.99 for three sales of 20. Before, the budget counted 16.
TEST_F(ForeignStatement, FiguresInAnAccountsOwnCurrencyAreTheLedgersInIt)
{
    const int mark = company.AddCurrency({.Name = "Mark", .Rate = 3});
    const int parent = company.AddAccount({.Name = "Kept in pounds", .Currency = Pound});
    const int first = company.AddAccount({.Name = "First", .Father = parent});
    const int second = company.AddAccount({.Name = "Second", .Father = parent, .Currency = mark});
    for (const auto& [account, value, currency, rate] :
         {std::tuple{first, 10.0, 1, 1.0}, {first, 10.0, 1, 1.0}, {second, 7.0, mark, 3.0}, {second, 3.33, mark, 3.0}})
        SaveVoucher(16, Template::Receipt,
                    {{.FMM_Acc_Id = account,
                      .FMM_Val = -value,
                      .FCur_Id = currency,
                      .FCur_Equal = rate,
                      .Fmm_RAcc_id = Template::Cash},
                     {.FMM_Acc_Id = Template::Cash, .FMM_Val = value, .FCur_Id = currency, .FCur_Equal = rate}});
    ASSERT_NEAR(double(company.Balance(parent)), -(20 / 3.75 + 10.33 * 3 / 3.75), 1e-6);
    ASSERT_NEAR(*RunReport(session, 25, {{"Frame_Acc1", parent}, {"Frm_Currency", Pound}}).Total("total"), -13.6, 1e-9);
    std::map<int, double> own;
    for (const QJsonValue& row : RunReport(session, 30, {{"ch_Options", "1,3,6"}}).Rows())
        own[row["Acc_ID"].toVariant().toInt()] = row["CurBalance"].toDouble();
    EXPECT_NEAR(own[parent], -13.6, 1e-9) << "trial balance";
    EXPECT_NEAR(own[first], -20, 1e-9);
    EXPECT_NEAR(own[second], -10.33, 1e-9);

    const TestClient budgeted = company.AddClient({.Name = "Budgeted"});
    for (int day = 16; day <= 18; ++day)
        SaveBill(day, company.NewSale(budgeted, {{Oil, 2, 10}}));
    const int budget = company.Insert("acc_collation", "acol_name = 'Budget'");
    company.Insert("acc_collation_det", Sql("acold_acolid = {}, acold_accid = {}, acold_Mval = 20, acold_Dval = 0, "
                                            "acold_curid = {}",
                                            budget, budgeted.Account, Pound));
    const ReportAnswer debits = RunReport(session, 25, {{"Frame_Acc1", budgeted.Account}, {"Frm_Currency", Pound}});
    ASSERT_NEAR(*debits.Total("madean"), 15.99, 1e-9);
    const ReportAnswer collation = RunReport(session, 534);
    EXPECT_THAT(collation.Numbers("acper_Val"), ElementsAre(DoubleNear(15.99, 1e-9)));
    EXPECT_THAT(collation.Numbers("acper_Sub"), ElementsAre(DoubleNear(4.01, 1e-9)));
}

// A sale in pounds whose lines are in two cost centres, the largest line in one and the sale's cents on its sales in
// the other, and a sale of the same lines at home: the trial balance (30) and the account balances (28) by cost centre
// show the sales of each centre as the ledger (25) of that centre shows them, the cents in the row of their own centre
// and not in the account's largest row; and the account balances of what was written in the basic currency alone, by
// cost centre, as the ledger of that alone, without the cents of the sale in pounds.
TEST_F(ForeignStatement, ByCostCentreABillsCentsStayInTheirCentre)
{
    const int front = company.AddCostCentre({.Name = "Front"});
    const int back = company.AddCostCentre({.Name = "Back"});
    SetOption("MakeBond4mat", 1);
    Db.Execute(Sql("update bill_type set CC_const4goods = 'Y' where BType_ID = {}", int(Template::SalesBill)));
    for (const bool inPounds : {true, false}) {
        auto bill = company.NewSale(Abroad, {{Rice, 1, 2.21}, {Oil, 3, 13.95}, {Oil, 1, 1.07}});
        if (inPounds)
            bill->Setcur_id(Pound);
        const auto lines = bill->bill_detailsList->Items();
        lines.at(0)->Setbd_ccid(back);
        lines.at(1)->Setbd_ccid(front);
        lines.at(2)->Setbd_ccid(back);
        SaveBill(20, std::move(bill));
    }
    ASSERT_EQ(
        Db.RunSelect(
            Sql("select MM_CC from acc_moneymoves where mm_curdiff = 'Y' and MM_Acc_Id = {} order by MM_Id desc limit 1",
                int(Template::Sales)),
            0),
        back);
    const ControlValues month{{"DFrom", Day(2024, 3, 1)}, {"DTo", Day(2024, 3, 31)}};
    const auto ledger = [&](int account, const ControlValues& values) {
        const ReportAnswer rows = RunReport(session, 25, month + ControlValues{{"Frame_Acc1", account}} + values);
        return std::pair{rows.Total("madean").value_or(-1), rows.Total("daen").value_or(-1)};
    };
    const ReportAnswer trial = RunReport(session, 30, month + ControlValues{{"ch_Options", "1,3,7"}});
    const ReportAnswer balances = RunReport(session, 28, month + ControlValues{{"ch_GroupBy", "1,2"}});
    const ReportAnswer own =
        RunReport(session, 28, month + ControlValues{{"ch_GroupBy", "1,2"}, {"ch_ShowSpecificCur", 1}});
    const int account = Template::Sales;
    for (const int centre : {front, back}) {
        SCOPED_TRACE(centre);
        const auto row = [&](const ReportAnswer& answer, const char* accountId, const char* centreId, const char* debit,
                             const char* credit) {
            std::optional<std::pair<double, double>> found;
            for (const QJsonValue& shown : answer.Rows())
                if (shown[accountId].toVariant().toInt() == account && shown[centreId].toVariant().toInt() == centre)
                    found = std::pair{shown[debit].toDouble(), shown[credit].toDouble()};
            return found.value_or(std::pair{0.0, 0.0});
        };
        const std::pair<double, double> shown = ledger(account, {{"Frm_cc", centre}});
        ASSERT_NE(shown.first + shown.second, 0);
        EXPECT_EQ(row(trial, "Acc_ID", "CC_Id", "Madean", "Daen"), shown) << "trial balance";
        EXPECT_EQ(row(balances, "MM_Acc_ID", "MM_CC", "madeen", "Daen"), shown) << "account balances";
        EXPECT_EQ(row(own, "MM_Acc_ID", "MM_CC", "madeen", "Daen"),
                  ledger(account, {{"Frm_cc", centre}, {"ch_ShowSpecificCur", 1}}))
            << "account balances of the basic currency alone";
    }
}

}  // namespace

// In a currency at 0.2667, where a cent of the basic one is almost four of its cents: a sale of oil 3 x 2.995 and rice
// 2 x 1.005 with 1.00 off and 2.50 paid, the return of an oil, a receipt of 3.03. In that currency, with the bills'
// lines or without, each bill's rows show what it charged there, its lines under it add up to its row, and the rows
// as shown add up to the balance that the statement closes on: what the bills charged less what was paid.
TEST_F(ForeignStatement, AtARateBelowOneTheRowsShowWhatTheBillsChargedInTheirCurrency)
{
    const int riyal = company.AddCurrency({.Name = "Riyal", .Rate = 0.2667L});
    const TestClient far = company.AddClient({.Name = "Far"});
    auto bill = company.NewSale(far, {{Oil, 3, 2.995}, {Rice, 2, 1.005}});
    bill->Setcur_id(riyal);
    bill->SetBillDiscount(1);
    bill->SetPayment_Val(2.5);
    const int sale = SaveBill(16, std::move(bill));
    auto back = company.NewReturn(Template::SalesReturnBill, sale);
    const auto lines = back->bill_detailsList->Items();
    back->Delete(*lines.at(1));
    lines.at(0)->SetAmount(1);
    const int returned = SaveBill(17, std::move(back));
    SaveVoucher(18, Template::Receipt,
                {{.FMM_Acc_Id = far.Account,
                  .FMM_Val = -3.03,
                  .FCur_Id = riyal,
                  .FCur_Equal = 0.2667L,
                  .FClient_accid = far.AccountLink,
                  .Fmm_RAcc_id = Template::Cash},
                 {.FMM_Acc_Id = Template::Cash, .FMM_Val = 3.03, .FCur_Id = riyal, .FCur_Equal = 0.2667L}});
    std::map<int, double> total;
    for (const Row& row : Db.Query(Sql("select Bill_ID, total from bill where Bill_ID in {}", IdList{sale, returned})))
        total[row[0].AsInteger()] = Cents(double(row[1].AsFloat()));
    const double owed = Cents(total[sale] - 2.5 - total[returned] - 3.03);
    for (const char* options : {"8", "2,7,8,11"}) {
        SCOPED_TRACE(options);
        const ReportAnswer statement = RunReport(
            session, 63, {{"Frame_Acc_Client", far.Id}, {"cb_show_options", options}, {"Frm_Currency", riyal}});
        double shown = 0, closing = 0;
        std::map<int, double> charged, under;
        for (const QJsonValue& row : statement.Rows()) {
            const int kind = row["Recordtype"].toVariant().toInt();
            const int of = row["Bn_OriginId"].toVariant().toInt();
            if (kind == 8)
                closing = row["bal"].toDouble();
            if (kind == 3)
                charged[of] += row["madean"].toDouble() + row["daen"].toDouble();
            if (kind == 5 || kind == 6)
                under[of] += row["total"].toDouble() - row["discount2"].toDouble() + row["extra"].toDouble();
            if (kind != 2 && kind != 3 && kind != 7)
                continue;
            shown += row["madean"].toDouble() - row["daen"].toDouble();
            EXPECT_NEAR(row["bal"].toDouble(), Cents(shown), 1e-9);
        }
        for (const auto& [of, figure] : under)
            EXPECT_NEAR(Cents(figure), charged[of], 1e-9) << of;
        if (QString(options).contains('7')) {
            EXPECT_NEAR(charged[sale], total[sale], 1e-9);
            EXPECT_NEAR(charged[returned], total[returned], 1e-9);
        }
        EXPECT_NEAR(Cents(shown), owed, 1e-9);
        EXPECT_NEAR(closing, owed, 1e-9);
        EXPECT_NEAR(*statement.Total("total"), owed, 1e-9);
    }
}
