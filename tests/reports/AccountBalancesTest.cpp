// The trial balance (30), the client search (186), the account statistics (289), the balances across branches (704)
// and the debt ageing (712), on the books of AccountLedger.
#include "reports/BC_Report.h"
#include "session/AccountException.h"
#include "support/Bills.h"
#include "support/ReportLedger.h"

#include <numeric>

using namespace testing;

namespace {

constexpr int ShowBalancesPrivilege = 371;
// The items of the list of voucher states.
constexpr int AnyState = 0, PostedOnly = 1, UnpostedOnly = 2;

class AccountBalances : public AccountLedger
{
protected:
    ReportAnswer TrialBalance(const ControlValues& values = {}) { return RunReport(session, 30, values); }
    ReportAnswer ClientSearch(const ControlValues& values = {}) { return RunReport(session, 186, values); }
    ReportAnswer Statistics(const ControlValues& values = {}) { return RunReport(session, 289, values); }
    ReportAnswer AcrossBranches(const ControlValues& values = {}) { return RunReport(session, 704, values); }
    ReportAnswer Ageing(const ControlValues& values = {}) { return RunReport(session, 712, values); }
    ReportAnswer Balances(const ControlValues& values = {}) { return RunReport(session, 28, values); }
    ReportAnswer Inactive(const ControlValues& values = {}) { return RunReport(session, 711, values); }
    ReportAnswer CollectionRate(const ControlValues& values = {}) { return RunReport(session, 713, values); }
    ReportAnswer Comparison(const ControlValues& values = {}) { return RunReport(session, 714, values); }

    // The same run on a form that lacks a control, as a caller of the report may send it.
    ReportAnswer Without(int id, const QString& control, const ControlValues& values = {})
    {
        TBC_Report report(session, id);
        report.get_param_search();
        SetControls(report.json, values);
        TJsonControl* lacking = report.json.GetControl(control);
        EXPECT_NE(lacking, nullptr) << control.toStdString();
        if (lacking != nullptr)
            lacking->Controlname = "LACKING";
        ReportAnswer answer;
        report.DoSearch(&answer.Document);
        return answer;
    }

    // Of the comparison: the debit row is 0, the credit row 1, the balance row 2.
    static double Compared(const ReportAnswer& answer, int account, int kind, const QString& field)
    {
        for (const QJsonValue& row : answer.Rows()) {
            if (row["Acc_ID"].toVariant().toInt() == account && row["Acc_ValTypeID"].toVariant().toInt() == kind)
                return row[field].toVariant().toDouble();
        }
        return std::nan("");
    }

    // A field of the row whose key field has that value; NaN when there is none.
    static double Field(const ReportAnswer& answer, const QString& key, int id, const QString& field)
    {
        for (const QJsonValue& row : answer.Rows()) {
            if (row[key].toVariant().toInt() == id && row[key].toVariant().toString() != "")
                return row[field].toVariant().toDouble();
        }
        return std::nan("");
    }
    static double Balance(const ReportAnswer& trial, int account)
    {
        return Field(trial, "Acc_ID", account, "MAllBal") - Field(trial, "Acc_ID", account, "DAllBal");
    }
    static QList<int> Ids(const ReportAnswer& answer, const QString& key)
    {
        QList<int> ids;
        for (const QJsonValue& row : answer.Rows())
            ids << row[key].toVariant().toInt();
        return ids;
    }

    QList<int> Leaves() const
    {
        using namespace Template;
        return {Samir.Account, Huda.Account, Supplier.Account, NotesReceivable, NotesPayable, Cash,
                Capital,       Purchases,    PurchaseReturns,  Sales,           SalesReturns, DiscountAllowed,
                Gifts,         Rent};
    }
};

TEST_F(AccountBalances, TheReportsAgreeOnEveryLeafAndParent)
{
    const ReportAnswer trial = TrialBalance({{"ch_Options", "1,3,4"}});
    const ReportAnswer statistics = Statistics();
    const ReportAnswer ageing = Ageing();
    const ReportAnswer branches = AcrossBranches();
    const ReportAnswer balances = Balances();
    const ReportAnswer rates = CollectionRate();
    const ReportAnswer comparison = Comparison();
    const ReportAnswer chart = RunReport(session, 21);
    for (const int account : Leaves()) {
        const double stored = company.Balance(account);
        EXPECT_EQ(Field(chart, "Acc_Id", account, "acc_balance"), stored) << account;
        EXPECT_EQ(Compared(comparison, account, 2, "totalbal"), stored) << account;
        EXPECT_EQ(Field(balances, "MM_Acc_ID", account, "madeenb") - Field(balances, "MM_Acc_ID", account, "Daenb"),
                  stored)
            << account;
        EXPECT_EQ(Field(rates, "Acc_ID", account, "acc_balace"), stored) << account;
        EXPECT_EQ(Balance(trial, account), stored) << account;
        EXPECT_EQ(Field(statistics, "Acc_ID", account, "acc_balace"), stored) << account;
        EXPECT_EQ(Field(ageing, "Acc_ID", account, "Bal"), stored) << account;
        const ReportAnswer ledger = RunReport(session, 25, {{"Frame_Acc1", account}, {"cb_status_ledger", PostedOnly}});
        EXPECT_EQ(ledger.Total("total"), stored) << account;
    }
    const ReportAnswer clientBalances = RunReport(session, 187);
    for (const TestClient& client : {Samir, Huda, Supplier}) {
        const ReportAnswer statement = RunReport(session, 63, {{"Frame_Acc_Client", client.Id}});
        EXPECT_EQ(statement.Total("total"), company.Balance(client.Account));
        EXPECT_EQ(Field(clientBalances, "client_id", client.Id, "MadeanBal") -
                      Field(clientBalances, "client_id", client.Id, "DaenBal"),
                  company.Balance(client.Account));
        EXPECT_EQ(Field(ClientSearch(), "Client_ID", client.Id, "Client_Balance"), company.Balance(client.Account));
    }
    // The row totals of the cross table, whose first column is the account's name.
    QHash<QString, double> crossTotals;
    for (const QJsonValue& row : branches.Rows())
        crossTotals[row["acc_name"].toString()] = row[session.Text(3037_tag)].toDouble();
    for (const int account : Leaves()) {
        const QString name =
            Db.RunSelect(Sql("select acc_name from acc_account where Acc_Id = {}", account), QString());
        EXPECT_EQ(crossTotals[name], company.Balance(account)) << account;
    }
    EXPECT_EQ(crossTotals[session.Text(3037_tag)], 0);

    // Each parent carries its sons, at every level, and the movements balance.
    const QList<std::pair<int, QList<int>>> families{
        {Template::Clients, {Samir.Account, Huda.Account}},
        {Template::CurrentAssets, {Template::Clients, Template::NotesReceivable}},
        {Template::Assets, {Template::CurrentAssets, 15}},
    };
    for (const auto& [father, sons] : families) {
        for (const char* field : {"Madean", "Daen", "MAllBal"}) {
            double sum = 0;
            for (const int son : sons)
                sum += Field(trial, "Acc_ID", son, field);
            EXPECT_EQ(Field(trial, "Acc_ID", father, field), sum) << father << field;
        }
    }
    EXPECT_EQ(trial.Total("totalmaden"), trial.Total("totaldaen"));
    EXPECT_EQ(trial.Total("balancemaden"), trial.Total("balancedaen"));
    EXPECT_EQ(trial.Total("balance"), 0);
}

// The chart and the trial balance give their rows also to a caller that asks for the totals alone.
TEST_F(AccountBalances, TheChartAndTheTrialBalanceAlwaysGiveTheirRows)
{
    for (const auto& [id, rows] : {std::pair{21, true}, {30, true}, {289, false}}) {
        TBC_Report report(session, id);
        report.get_param_search();
        QJsonObject result;
        ASSERT_TRUE(report.DoSearch(&result, {.AFillData = false}));
        EXPECT_EQ(result["DATA"].toArray().isEmpty(), !rows) << id;
    }
}

TEST_F(AccountBalances, WhatIsEarlierIsTheOpeningBalanceEverywhere)
{
    const ControlValues fromTheEighth{{"DFrom", Day(2024, 3, 8)}};
    const ReportAnswer trial = TrialBalance(fromTheEighth);
    const ReportAnswer statistics = Statistics(fromTheEighth);
    const ReportAnswer balances = RunReport(session, 187, {{"Frm_Client", Samir.Id}, {"DFrom", Day(2024, 3, 8)}});
    const ReportAnswer periodSums = Balances(fromTheEighth);
    const ReportAnswer rates = CollectionRate(fromTheEighth);
    const ReportAnswer comparison = Comparison(fromTheEighth);
    EXPECT_EQ(Field(trial, "Acc_ID", Samir.Account, "MOldBal"), 140);
    EXPECT_EQ(Compared(comparison, Samir.Account, 2, "Prevbal"), 140);
    EXPECT_EQ(
        RunReport(session, 25, {{"Frame_Acc1", Samir.Account}, {"DFrom", Day(2024, 3, 8)}}).Numbers("bal").value(0),
        140);
    EXPECT_EQ(
        RunReport(session, 63, {{"Frame_Acc_Client", Samir.Id}, {"DFrom", Day(2024, 3, 8)}, {"cb_show_options", "6,8"}})
            .Numbers("bal")
            .value(0),
        140);
    EXPECT_EQ(Compared(comparison, Samir.Account, 0, "AccPeriod0"), 0);
    EXPECT_EQ(Compared(comparison, Samir.Account, 1, "AccPeriod0"), 90);
    EXPECT_EQ(Compared(comparison, Samir.Account, 2, "totalbal"), 50);
    EXPECT_EQ(Field(statistics, "Acc_ID", Samir.Account, "acc_oldbalace"), 140);
    EXPECT_THAT(balances.Numbers("LastBal"), ElementsAre(140));
    for (const auto& [trialField, statisticsField, balancesField, value] :
         {std::tuple{"Madean", "acc_madean", "madeen", 0}, {"Daen", "acc_daen", "Daen", 90}}) {
        EXPECT_EQ(Field(trial, "Acc_ID", Samir.Account, trialField), value);
        EXPECT_EQ(Field(statistics, "Acc_ID", Samir.Account, statisticsField), value);
        EXPECT_THAT(balances.Numbers(balancesField), ElementsAre(value));
        EXPECT_EQ(Field(periodSums, "MM_Acc_ID", Samir.Account, balancesField), value);
        EXPECT_EQ(Field(rates, "Acc_ID", Samir.Account, statisticsField), value);
    }

    // The opening voucher of the books is a balance of its own, apart from what is merely earlier.
    const ReportAnswer first = TrialBalance({{"DFrom", Day(2024, 3, 5)}, {"ch_Options", "1,2"}});
    EXPECT_EQ(Field(first, "Acc_ID", Template::Cash, "MFirstBal"), 1000);
    EXPECT_EQ(Field(first, "Acc_ID", Template::Capital, "DFirstBal"), 1000);
    EXPECT_EQ(Field(first, "Acc_ID", Template::Cash, "MOldBal"), 0);
    EXPECT_EQ(Field(first, "Acc_ID", Samir.Account, "MOldBal"), 100);
    EXPECT_EQ(first.Total("totalmaden"), first.Total("totaldaen"));

    // Without the earlier balance nothing before the period is read.
    const ReportAnswer period = TrialBalance({{"DFrom", Day(2024, 3, 8)}, {"ch_Options", "3"}});
    EXPECT_EQ(Balance(period, Samir.Account), -90);
    EXPECT_TRUE(std::isnan(Field(period, "Acc_ID", Template::Capital, "MAllBal")));
}

TEST_F(AccountBalances, TheTrialBalanceRollsUpToALevelAndFoldsClients)
{
    using namespace Template;
    const ReportAnswer level = TrialBalance({{"Ch_TreeLeve", true}, {"Edit_Level", 2}, {"ch_Options", "1"}});
    EXPECT_EQ(Balance(level, CurrentAssets), 186);
    EXPECT_TRUE(std::isnan(Field(level, "Acc_ID", Assets, "MAllBal")));
    EXPECT_TRUE(std::isnan(Field(level, "Acc_ID", Samir.Account, "MAllBal")));
    EXPECT_EQ(level.Total("totalmaden"), level.Total("totaldaen"));

    // The fathers of clients stand in for them, as leaves, also in the totals.
    const ReportAnswer folded = TrialBalance({{"ch_Options", "1,8"}});
    EXPECT_EQ(Balance(folded, Template::Clients), 171);
    EXPECT_EQ(Balance(folded, Template::Suppliers), -390);
    EXPECT_EQ(Field(folded, "Acc_ID", Template::Clients, "Acc_Sons"), 0);
    EXPECT_TRUE(std::isnan(Field(folded, "Acc_ID", Samir.Account, "MAllBal")));
    EXPECT_EQ(folded.Total("balance"), 0);

    // A range of codes: the clients' accounts begin with 121, the notes receivable are 124.
    const ReportAnswer range = TrialBalance({{"frm_from", Template::Clients}, {"frm_to", Template::NotesReceivable}});
    EXPECT_THAT(Ids(range, "Acc_ID"),
                ElementsAre(Template::Clients, Samir.Account, Huda.Account, Template::NotesReceivable));

    // An account chosen together with its father counts once.
    const ReportAnswer chosen = TrialBalance(
        {{"Frm_Acc", Template::Clients}, {"F_MultiSelect1", QString::number(Samir.Account)}, {"ch_Options", "1,3"}});
    EXPECT_THAT(Ids(chosen, "Acc_ID"), ElementsAre(Template::Clients, Samir.Account, Huda.Account));
    EXPECT_EQ(Balance(chosen, Template::Clients), 171);
    EXPECT_EQ(Balance(chosen, Samir.Account), 50);
    EXPECT_EQ(chosen.Total("totalmaden"), 261);
}

TEST_F(AccountBalances, TheTrialBalanceSplitsByStateCentreCurrencyAndPeriod)
{
    using namespace Template;
    EXPECT_EQ(Balance(TrialBalance(), Rent), 70);
    EXPECT_EQ(Balance(TrialBalance({{"cb_status_ledger", AnyState}}), Rent), 85);
    EXPECT_EQ(Balance(TrialBalance({{"cb_status_ledger", UnpostedOnly}}), Rent), 15);
    // A form without the list reads every voucher.
    EXPECT_EQ(Balance(Without(30, "cb_status_ledger"), Rent), 85);

    const ReportAnswer centres =
        TrialBalance({{"ch_Options", "1,7"}, {"Ch_CCTreeLeve", true}, {"edt_CCLevel", 1}, {"frm_cc", Stores}});
    EXPECT_THAT(centres.Texts("CC_Name"), Each(Eq("Stores")));
    EXPECT_EQ(Balance(centres, Rent), 70);

    const ReportAnswer dollars = TrialBalance({{"F_MultiSelectCur", QString::number(Dollar)}});
    EXPECT_EQ(Field(dollars, "Acc_ID", Huda.Account, "Mval0"), 121);
    EXPECT_EQ(Field(dollars, "Acc_ID", Huda.Account, "Mval1"), 60.5);
    EXPECT_EQ(Field(dollars, "Acc_ID", Supplier.Account, "Dval1"), 195);
    // Without currency columns, the postings in their own currency only leave the balances whole.
    EXPECT_EQ(Balance(TrialBalance({{"Frm_Currency", 0}, {"ch_Options", "1,9"}}), Huda.Account), 121);

    const ReportAnswer months = TrialBalance({{"ch_GroupByPeriod", true}, {"cbshow", "1,0"}});
    EXPECT_EQ(Field(months, "Acc_ID", Cash, "period0"), 1000);
    EXPECT_EQ(Field(months, "Acc_ID", Cash, "period1"), 1000);
    EXPECT_EQ(Field(months, "Acc_ID", Cash, "period4"), 85);
    EXPECT_EQ(Field(months, "Acc_ID", Cash, "period5"), -85);
    EXPECT_EQ(months.Column("period5")["text"].toString().startsWith(session.Text(82_tag)), true);
    // A form without the list of lengths splits by months too.
    EXPECT_EQ(Without(30, "cboEvery", {{"ch_GroupByPeriod", true}, {"cbshow", "1,0"}}).Document, months.Document);

    // A column for each of some hundreds of days is refused before the server is asked.
    EXPECT_THROW(TrialBalance({{"DFrom", Day(2022, 1, 1)}, {"ch_GroupByPeriod", true}, {"cboEvery", 0}}),
                 EAccountException);
}

TEST_F(AccountBalances, TheCrossTableHasABranchForEachColumnAndTotals)
{
    const ReportAnswer branches = AcrossBranches();
    const QJsonObject rent = branches.Rows()[13].toObject();
    EXPECT_EQ(rent["acc_name"],
              Db.RunSelect(Sql("select acc_name from acc_account where Acc_Id = {}", Template::Rent), QString()));
    EXPECT_EQ(rent["North"].toDouble(), 70);
    EXPECT_EQ(branches.Rows().last()["rowstyle"], "color:red");

    const ReportAnswer accountsFirst = AcrossBranches({{"cb_viewMod", 1}, {"Frame_Acc1", Samir.Account}});
    ASSERT_EQ(accountsFirst.Rows().size(), 2);
    EXPECT_EQ(accountsFirst.Rows()[0].toObject()["Samir"].toDouble(), 50);

    const ReportAnswer level = AcrossBranches({{"ch_enableAccslevel", true}, {"Edit_AccsLevel", 1}, {"cb_viewMod", 1}});
    EXPECT_EQ(level.Rows().last()[session.Text(3037_tag)].toDouble(), 0);
    // Without the edit the level is the first.
    const ControlValues byLevel{{"ch_enableAccslevel", true}, {"cb_viewMod", 1}};
    EXPECT_EQ(Without(704, "Edit_AccsLevel", byLevel).Document, AcrossBranches(byLevel).Document);
}

// The cross table of a work table: user texts become distinct labels within the limits of a name.
TEST_F(AccountBalances, TheCrossTableRoutineTakesAnyNames)
{
    const QString longName = QString(70, u'x');
    Db.Execute(Sql(R"(create temporary table pivot_source (col_name text, col_id int, col_order int, row_name text,
                                                          row_id int, row_order int, amount decimal(28, 10));
                      insert into pivot_source values ('Same', 1, 1, 'a', 1, 1, 5), ('same', 2, 2, 'a', 1, 1, 7),
                                                      ('', 3, 3, 'b', 2, 2, 1), ({}, 4, 4, 'b', 2, 2, 2),
                                                      ({}, 5, 5, 'b', 2, 2, 3), ('a`b''c\\', 6, 6, 'b', 2, 2, 4), ({}, 7, 7, 'b', 2, 2, 0))",
                   longName, longName, QString::fromUtf8("Shop \xF0\x9F\x8F\xAA")));
    const auto pivot = [&](bool totals) {
        return Db.Query(Sql("call acc_pivot_tables('col_name', 'col_id', 'col_order', 'row_name', 'row_id', "
                            "'row_order', 'amount', 'pivot_source', {}, 'Total')",
                            int(totals)));
    };
    TQuery crossed = pivot(true);
    QStringList names;
    for (int i = 0; i < crossed.FieldCount(); ++i)
        names << crossed.Fields[i].FieldName;
    EXPECT_THAT(names, ElementsAre("row_name", "Same", "same (2)", "3", QString(64, u'x'), QString(60, u'x') + " (2)",
                                   "a`b'c\\", "Shop", "Total"));
    EXPECT_EQ(crossed.RecordCount(), 3);
    EXPECT_EQ(crossed.RowAt(2)[8].AsFloat(), 22);
    EXPECT_EQ(crossed.RowAt(0)[3].IsNull(), true);
    // Without totals there is neither a column nor a row of them.
    const TQuery plain = pivot(false);
    EXPECT_EQ(plain.FieldCount(), 8);
    EXPECT_EQ(plain.RecordCount(), 2);

    Db.Execute("delete from pivot_source");
    EXPECT_EQ(pivot(true).RecordCount(), 0);
}

TEST_F(AccountBalances, TheClientSearchFindsAndLeavesOutTheBalanceWithoutTheRight)
{
    for (const int points : {3, 4})
        company.Insert("client_points",
                       Sql("Client_Id = {}, Point_Num = {}, cp_date = '2024-03-10'", Samir.Id, points));
    Db.Execute(Sql("update client set Client_MaxVal = 40, Client_F_Name = 'Samir al-Haddad' where Client_ID = {};"
                   "update client set Client_MaxVal = 300 where Client_ID = {}",
                   Samir.Id, Supplier.Id));
    company.Insert("client_points",
                   Sql("Client_Id = {}, Point_Num = -2, cp_origin = 1, cp_date = '2024-03-20'", Huda.Id));
    const ReportAnswer all = ClientSearch();
    EXPECT_THAT(all.Numbers("ClientPoints"), ElementsAre(7, -2, 0));
    const ReportAnswer points = RunReport(session, 844);
    EXPECT_THAT(points.Texts("Client_Name"), ElementsAre("Samir", "Huda"));
    EXPECT_THAT(points.Numbers("ClientPoints"), ElementsAre(7, -2));
    EXPECT_EQ(points.Total("ClientPoints"), 5);
    EXPECT_THAT(RunReport(session, 844, {{"ch_GroupBy", "0"}}).Numbers("ClientPoints"), ElementsAre(3, 4, -2));
    EXPECT_THAT(ClientSearch({{"Ch_ShowOverLimitClients", true}}).Texts("Client_Name"),
                ElementsAre("Samir", "Supplier"));
    EXPECT_THAT(ClientSearch({{"cb_type", 2}}).Texts("Client_Name"), ElementsAre("Supplier"));
    EXPECT_THAT(ClientSearch({{"Edt_clientname", " Hadd "}}).Texts("Client_Name"), ElementsAre("Samir"));
    EXPECT_THAT(ClientSearch({{"Fram_Group", Wholesale}}).Texts("Client_Name"), ElementsAre("Huda"));

    LoginAs(company.AddUser({.Denied = {ShowBalancesPrivilege}}));
    const ReportAnswer hidden = ClientSearch();
    EXPECT_EQ(hidden.Rows().size(), 3);
    for (const QJsonValue& row : hidden.Rows())
        EXPECT_FALSE(row.toObject().contains("Client_Balance"));
    EXPECT_TRUE(hidden.Column("Client_Balance").isEmpty());
}

TEST_F(AccountBalances, TheStatisticsListEachVoucherWithARunningBalance)
{
    const ReportAnswer vouchers =
        Statistics({{"Cb_SearchDepth", 1}, {"DFrom", Day(2024, 3, 10)}, {"Frame_Acc1", Samir.Account}});
    EXPECT_THAT(vouchers.Numbers("acc_balace"), ElementsAre(50, -30, -70));
    EXPECT_THAT(vouchers.Numbers("acc_oldbalace"), ElementsAre(120, 0, 0));
    EXPECT_THAT(vouchers.Texts("rowstyle"), ElementsAre("color:antiquewhite;", "", ""));
    EXPECT_THAT(vouchers.Texts("Bn_Tid"), ElementsAre("", "1", "1"));

    EXPECT_THAT(Statistics({{"ch_ViewAccs", "1"}}).Numbers("acc_balace"), Each(Ge(0)));
    // Materials and stores keep the vouchers of the bills that move them.
    EXPECT_THAT(
        Statistics({{"F_MSMats", QString::number(Rice.Id)}, {"Frame_Acc1", Huda.Account}}).Numbers("acc_balace"),
        ElementsAre(40));
    EXPECT_THAT(Statistics({{"Fram_Store", Van}, {"Frame_Acc1", Huda.Account}}).Numbers("acc_balace"), ElementsAre(81));
}

TEST_F(AccountBalances, TheAgeingSettlesTheOldestDebtsFirst)
{
    const ControlValues fives{{"Cb_PeriodType", 1}, {"Edt_PeriodLength", 5}, {"Edt_PeriodCount", 2}};
    const ReportAnswer days = Ageing(fives);
    EXPECT_THAT(days.Texts("Acc_ID").mid(0, 2),
                ElementsAre(QString::number(Samir.Account), QString::number(Huda.Account)));
    for (const auto& [account, f1, f2, f3] : {std::tuple{Samir.Account, 0, 0, 50}, {Huda.Account, 0, 0, 121}}) {
        EXPECT_EQ(Field(days, "Acc_ID", account, "f1"), f1);
        EXPECT_EQ(Field(days, "Acc_ID", account, "f2"), f2);
        EXPECT_EQ(Field(days, "Acc_ID", account, "f3"), f3);
    }
    EXPECT_EQ(Field(days, "Acc_ID", Supplier.Account, "f3"), -390);
    EXPECT_EQ(days.Column("f3")["text"].toString(), session.Text(3434_tag) + " 10 " + session.Text(570_tag));

    // A delegate with clients of his own narrows the accounts chosen; one without stands for the clients of his bills,
    // whose accounts join the chosen ones.
    EXPECT_THAT(Ids(Ageing({{"frm_Del", Ali}, {"Frame_Acc1", Huda.Account}}), "Acc_ID"), IsEmpty());
    const int driver = company.AddDelegate({.Name = "Driver"});
    Db.Execute(Sql("update bill set Del_id = {} where Bill_ID = {}", driver, BoxSale));
    EXPECT_THAT(Ids(Ageing({{"frm_Del", driver}}), "Acc_ID"), ElementsAre(Huda.Account));
    EXPECT_THAT(Ids(Ageing({{"frm_Del", driver}, {"Frame_Acc1", Samir.Account}}), "Acc_ID"),
                ElementsAre(Samir.Account, Huda.Account));
    EXPECT_THAT(Ids(Ageing({{"frm_Del", company.AddDelegate({.Name = "Idle"})}}), "Acc_ID"), IsEmpty());

    // A debt of the report's day is young in months too.
    SaveBill(20, company.NewSale(Samir, {{Oil, 3, 10}}));
    const ReportAnswer months = Ageing();
    EXPECT_EQ(Field(months, "Acc_ID", Samir.Account, "Bal"), 80);
    EXPECT_EQ(Field(months, "Acc_ID", Samir.Account, "f1"), 80);
    EXPECT_EQ(Field(Ageing(ControlValues{{"DTo", Day(2024, 3, 19)}}), "Acc_ID", Samir.Account, "f1"), 50);
}

// A receipt of the report's day that a relation ties to a young sale is kept for that sale alone.
TEST_F(AccountBalances, ARelatedCreditOfTheReportDayIsWithheldOnce)
{
    SetOption("ConsiderBondrelationinAG", 1);
    const int sale = SaveBill(18, company.NewSale(Samir, {{Oil, 3, 10}}));
    const int receipt = SaveReceipt(20, Samir, 30);
    company.Insert(
        "bond_relations",
        Sql("br_fbn_id = (select Bill_Bonds_ID from bill where Bill_ID = {}), br_sbn_id = {}, br_value = 30, "
            "br_accid = {}, br_Client_accid = {}, br_Cur_id = 1, br_Cur_equal = 1",
            sale, receipt, Samir.Account, Samir.AccountLink));
    const ReportAnswer days = Ageing({{"Cb_PeriodType", 1}, {"Edt_PeriodLength", 5}, {"Edt_PeriodCount", 2}});
    EXPECT_EQ(Field(days, "Acc_ID", Samir.Account, "Bal"), 50);
    EXPECT_EQ(Field(days, "Acc_ID", Samir.Account, "f1"), 0);
    EXPECT_EQ(Field(days, "Acc_ID", Samir.Account, "f3"), 50);
}

TEST_F(AccountBalances, TheComparisonRollsUpToALevelOnOneConnection)
{
    const ReportAnswer level = Comparison({{"ch_enableAcclevel", true}, {"edt_Acclevel", 2}, {"ch_JustBalance", true}});
    EXPECT_EQ(Field(level, "Acc_ID", Template::CurrentAssets, "totalbal"), 186);
    EXPECT_TRUE(std::isnan(Field(level, "Acc_ID", Samir.Account, "totalbal")));
    const ReportAnswer chosen = Comparison({{"Frame_Acc1", Template::Clients},
                                            {"F_MSAccs", QString::number(Samir.Account)},
                                            {"ch_enableAcclevel", true},
                                            {"edt_Acclevel", 3}});
    // The father and its son chosen together: the son's postings count once in the father's row.
    EXPECT_THAT(chosen.Numbers("totalbal"), ElementsAre(261, 90, 171));
    for (const auto& [id, values] :
         std::vector<std::pair<int, ControlValues>>{{714, {{"ch_enableAcclevel", true}, {"edt_Acclevel", 2}}},
                                                    {534, {{"ch_enableacctreelevel", true}, {"Edit_Level", 1}}}}) {
        EXPECT_EQ(RunReportThreaded(session, id, values), RunReport(session, id, values).Document) << id;
    }
    // No account at all gives no row, not an error.
    EXPECT_THAT(Comparison({{"ch_enableAcclevel", true},
                            {"DFrom", Day(2023, 1, 1)},
                            {"DTo", Day(2023, 2, 1)},
                            {"Ch_showPastBal", false}})
                    .Rows(),
                IsEmpty());
}

TEST_F(AccountBalances, AnAccountIsEitherActiveOrInactive)
{
    const ControlValues lateMarch{{"DFrom", Day(2024, 3, 16)}};
    const QList<int> active = Ids(Statistics(lateMarch + ControlValues{{"Ch_showPastBal", false}}), "Acc_ID");
    const QList<int> inactive = Ids(Inactive(lateMarch), "Acc_ID");
    EXPECT_THAT(active, UnorderedElementsAre(Template::Cash, Template::Rent));
    for (const int account : Leaves())
        EXPECT_NE(active.contains(account), inactive.contains(account)) << account;
    EXPECT_TRUE(inactive.contains(Template::Bank));
    EXPECT_EQ(Field(Inactive(lateMarch), "Acc_ID", Samir.Account, "acc_balace"), 50);
    EXPECT_FALSE(
        Ids(Inactive({{"DFrom", Day(2024, 3, 16)}, {"Ch_HideEmptyAccs", true}}), "Acc_ID").contains(Template::Bank));
    // An unposted voucher is a movement too.
    EXPECT_FALSE(Ids(Inactive({{"DFrom", Day(2024, 3, 17)}}), "Acc_ID").contains(Template::Rent));
}

TEST_F(AccountBalances, TheCollectionRateKeepsTheBalancesTickedAndPostedVouchers)
{
    const ReportAnswer rates = CollectionRate();
    EXPECT_EQ(Field(rates, "Acc_ID", Samir.Account, "acc_CollectPercent"), 64.29);
    EXPECT_EQ(Field(rates, "Acc_ID", Template::Capital, "acc_CollectPercent"), 100);
    EXPECT_EQ(Field(rates, "Acc_ID", Template::Rent, "acc_balace"), 70);
    EXPECT_THAT(CollectionRate({{"ch_ViewAccs", "1"}}).Numbers("acc_balace"), Each(Gt(0)));
    EXPECT_THAT(CollectionRate({{"ch_ViewAccs", "0"}}).Numbers("acc_balace"), Each(Lt(0)));
}

// A tile is named as the column whose figures it adds up: beside the movements of the columns "Debit" and "Credit",
// the tiles of each side sum the balances of that side, and the balance net of the uncollected notes is the final one.
// No column bears the name of a tile that does not add it up.
TEST_F(AccountBalances, EachTileOfTheBalancesIsNamedAsTheColumnItSums)
{
    const ReportAnswer clients = RunReport(session, 187, {{"ch_ShowOptions", "1,7,8,10,11"}});
    const ReportAnswer accounts = Balances();
    const auto sum = [](const ReportAnswer& answer, const QString& column) {
        const QList<double> figures = answer.Numbers(column);
        return std::accumulate(figures.begin(), figures.end(), 0.0);
    };
    const std::tuple<const ReportAnswer&, const char*, const char*> tiles[] = {
        {clients, "madean", "MadeanBal"},   {clients, "daen", "DaenBal"},    {clients, "uncollectedpn", "RemainPnVal"},
        {clients, "finalbal", "WithPnBal"}, {accounts, "madean", "madeenb"}, {accounts, "daen", "Daenb"}};
    for (const auto& [answer, tile, column] : tiles) {
        SCOPED_TRACE(column);
        EXPECT_EQ(answer.TotalCaption(tile), answer.Column(column)["text"].toString());
        EXPECT_EQ(answer.Total(tile), sum(answer, column));
    }
    for (const ReportAnswer* answer : {&clients, &accounts}) {
        for (const QJsonValue total : answer->Document["totals"].toArray()) {
            for (const QJsonValue column : answer->Document["columns"].toArray()) {
                if (column["text"] != total["controlcaption"])
                    continue;
                const QString field = column["datafield"].toString();
                EXPECT_EQ(answer->Total(total["controlname"].toString()), sum(*answer, field)) << field.toStdString();
            }
        }
    }
    // The filter's limits on each side's balance name the figure as its column and its tile do, here and in the
    // client balances.
    for (const auto& [answer, report, limits] :
         {std::tuple{&clients, 187, std::pair{"MadeanBal", "DaenBal"}}, {&accounts, 28, {"madeenb", "Daenb"}}}) {
        SCOPED_TRACE(report);
        TBC_Report form(session, report);
        form.get_param_search();
        EXPECT_EQ(form.json.GetControl("CB_MadCon")->ControlCaption, answer->Column(limits.first)["text"].toString());
        EXPECT_EQ(form.json.GetControl("CB_DaeCon")->ControlCaption, answer->Column(limits.second)["text"].toString());
        EXPECT_EQ(answer->TotalCaption("madean"), form.json.GetControl("CB_MadCon")->ControlCaption);
    }
    // Samir owes 50 and Huda 121, and the supplier is owed 390, whatever the movements on each side.
    EXPECT_EQ(clients.Total("madean"), 171);
    EXPECT_EQ(clients.Total("daen"), 390);
    EXPECT_NE(clients.Total("uncollectedpn"), 0);
    EXPECT_NE(clients.TotalCaption("madean"), clients.Column("madeen")["text"].toString());
}

TEST_F(AccountBalances, TheBalancesGroupByCentreBranchAndPeriod)
{
    const ReportAnswer whole = Balances({{"ch_GroupBy", ""}, {"CH_ShowZeroBal", true}});
    ASSERT_EQ(whole.Rows().size(), 1);
    EXPECT_EQ(whole.Numbers("madeen")[0], whole.Numbers("Daen")[0]);

    const ReportAnswer centres = Balances({{"ch_GroupBy", "1,2"}, {"Frame_Acc1", Template::Expenses}});
    EXPECT_THAT(centres.Texts("cc_Name"), ElementsAre("Shop"));
    EXPECT_THAT(centres.Numbers("madeenb"), ElementsAre(70));

    const ReportAnswer months =
        Balances({{"ch_GroupBy", "1"}, {"ch_GroupByPeriod", true}, {"edtEvery", 1}, {"Frame_Acc1", Template::Cash}});
    EXPECT_THAT(months.Texts("Sdate"), ElementsAre("2024-01-01", "2024-03-01"));
    EXPECT_THAT(months.Numbers("madeenb"), ElementsAre(1000, 0));
    EXPECT_THAT(months.Numbers("Daenb"), ElementsAre(0, 85));
    EXPECT_EQ(months.Total("total"), 915);
    // The form's periods are of thirty months.
    const ReportAnswer thirty =
        Balances({{"ch_GroupBy", "1"}, {"ch_GroupByPeriod", true}, {"Frame_Acc1", Template::Cash}});
    EXPECT_THAT(thirty.Texts("Sdate"), ElementsAre("2024-01-01"));
    EXPECT_THAT(thirty.Numbers("madeenb"), ElementsAre(915));

    EXPECT_THAT(Balances({{"ED_MadVal", 100}, {"CB_MadCon", 2}}).Numbers("madeenb"), Each(AnyOf(Eq(0), Gt(100))));
    EXPECT_THAT(Balances({{"Rb_showacctype", 2}}).Numbers("madeenb"), Each(Eq(0)));
}

TEST_F(AccountBalances, EachBillIsWhatIsPaidOfItAndWhatRemains)
{
    company.Insert(
        "bond_relations",
        Sql("br_fbn_id = (select Bill_Bonds_ID from bill where Bill_ID = {}), br_sbn_id = {}, br_value = 30, "
            "br_accid = {}, br_Client_accid = {}, br_Cur_id = 1, br_Cur_equal = 1",
            FirstSale, Receipt, Samir.Account, Samir.AccountLink));
    const ReportAnswer bills = RunReport(session, 859, {{"cb_PaidType", 0}});
    // The sales return settles the second sale by itself; the purchase return is owed by the supplier.
    EXPECT_THAT(bills.Texts("bill_id"),
                ElementsAre(QString::number(FirstSale), QString::number(BoxSale), QString::number(CashSale),
                            QString::number(SecondSale), QString::number(DollarSale), QString::number(PurchaseReturn)));
    EXPECT_THAT(bills.Numbers("orginalVal"), ElementsAre(100, 81, 30, 40, 40, 10));
    EXPECT_THAT(bills.Numbers("PaymentVal"), ElementsAre(30, 0, 30, 20, 0, 0));
    EXPECT_THAT(bills.Numbers("remainval"), ElementsAre(70, 81, 0, 20, 40, 10));
    EXPECT_EQ(bills.Total("orginalVal"), *bills.Total("PaymentVal") + *bills.Total("remainval"));
    EXPECT_THAT(RunReport(session, 859).Numbers("remainval"), Each(Gt(0)));

    const ReportAnswer payments = RunReport(session, 859, {{"ch_showpaymentdetails", true}, {"F_Client", Samir.Id}});
    EXPECT_THAT(payments.Texts("RecrodType"), ElementsAre("0", "1", "0", "1"));
    EXPECT_THAT(payments.Numbers("orginalVal"), ElementsAre(100, 30, 40, 20));
    EXPECT_EQ(payments.Total("orginalVal"), 140);

    const ReportAnswer byClient = RunReport(session, 859, {{"ch_GroupBy", "3"}, {"cb_PaidType", 0}});
    EXPECT_THAT(byClient.Texts("Client_Name"), UnorderedElementsAre("Samir", "Huda", "Supplier"));
    EXPECT_THAT(byClient.Numbers("remainval"), UnorderedElementsAre(90, 121, 10));

    // The form ends on today; a caller that sends no end date sets no bound.
    Db.Execute(Sql("update bill set Movement_Date = {} where Bill_ID = {}", DateToSql(March(25)), BoxSale));
    EXPECT_FALSE(RunReport(session, 859).Texts("bill_id").contains(QString::number(BoxSale)));
    EXPECT_TRUE(Without(859, "DTP_To").Texts("bill_id").contains(QString::number(BoxSale)));
}

TEST_F(AccountBalances, ACollationSetsEachLineAgainstItsPostings)
{
    using namespace Template;
    const int budget = company.Insert("acc_collation", "acol_name = 'Budget'");
    const int march = company.Insert("acc_periods", "acper_name = 'March', acper_sdate = '2024-03-01', "
                                                    "acper_esdate = '2024-03-31'");
    for (const auto& [account, period, debit, credit] :
         {std::tuple{Rent, 0, 100, 0}, {Cash, march, 0, 200}, {Sales, 0, 0, 0}, {Expenses, 0, 50, 0}}) {
        company.Insert("acc_collation_det",
                       Sql("acold_acolid = {}, acold_accid = {}, acold_acperid = {}, acold_Mval = {}, acold_Dval = {}, "
                           "acold_curid = 1",
                           budget, account, NullIfZero(period), debit, credit));
    }
    const ReportAnswer lines = RunReport(session, 534);
    EXPECT_THAT(lines.Numbers("acper_Val"), ElementsAre(70, 170, 320, 70));
    EXPECT_THAT(lines.Numbers("acper_Sub"), ElementsAre(30, 30, -320, -20));
    // A line of no value has no share, and the lines after it are whole.
    EXPECT_THAT(lines.Texts("acper_Percent"), ElementsAre("70", "85", "0", "140"));
    // The actual debits are the trial balance's.
    EXPECT_EQ(lines.Numbers("acper_Val")[0], Field(TrialBalance(), "Acc_ID", Rent, "Madean"));

    const ReportAnswer rolled = RunReport(session, 534, {{"ch_enableacctreelevel", true}, {"Edit_Level", 1}});
    EXPECT_EQ(Field(rolled, "Acc_ID", Expenses, "val"), 150);
    EXPECT_EQ(Field(rolled, "Acc_ID", Expenses, "acper_Val"), 140);
    EXPECT_NEAR(Field(rolled, "Acc_ID", Expenses, "acper_Percent"), 93.33, 0.01);
}

// Notes and references are compared as they were typed, whatever quotes and backslashes they hold.
TEST_F(AccountBalances, TheVoucherSearchFindsTypedTextsAsTheyStand)
{
    Db.Execute(Sql("update acc_bonds set Bn_Note = {} where Bn_Id = {}", QString("rent \\' or ''='"), NorthRent));
    const ControlValues allDays{{"DFrom", Day(2024, 1, 1)}};
    const ReportAnswer all = RunReport(session, 302, allDays);
    EXPECT_EQ(Field(all, "Bn_ID", NorthRent, "bntotal"), 70);
    EXPECT_EQ(Field(all, "Bn_ID", Unposted, "bntotal"), 15);
    // The vouchers of the cheques themselves belong to no type of the lists.
    EXPECT_EQ(all.Rows().size(), Db.RunSelect("select count(*) from acc_bonds where Bn_Orgin2 <> 57", 0));
    const ReportAnswer noted = RunReport(session, 302, allDays + ControlValues{{"ENote", "\\' or ''='"}});
    EXPECT_THAT(Ids(noted, "Bn_ID"), ElementsAre(NorthRent));
    EXPECT_THAT(RunReport(session, 302, allDays + ControlValues{{"edt_bnRid", "\\' or 1=1 -- "}}).Rows(), IsEmpty());
    EXPECT_EQ(
        RunReport(session, 302, allDays + ControlValues{{"ENote", "\\' or ''='"}, {"cb_notestate", 1}}).Rows().size(),
        all.Rows().size() - 1);
}

TEST_F(AccountBalances, ARestrictedUserGetsNoOtherAccountOrBranch)
{
    LoginAs(company.AddUser({.Level = 1, .Accounts = {Samir.Account}}));
    for (const ReportAnswer& answer : {TrialBalance({{"ch_Options", "1,3"}}), Statistics(), Ageing(), CollectionRate()})
        EXPECT_THAT(Ids(answer, "Acc_ID"), ElementsAre(Samir.Account));
    EXPECT_THAT(Ids(Balances(), "MM_Acc_ID"), ElementsAre(Samir.Account));
    const ReportAnswer branches = AcrossBranches();
    EXPECT_THAT(branches.Texts("acc_name"), ElementsAre("Samir", session.Text(3037_tag)));

    // The rent was booked on the shop, which this user may not see.
    LoginAs(company.AddUser({.CostCentres = {Hall}}));
    for (const ReportAnswer& answer : {TrialBalance(), Statistics(), Ageing(), CollectionRate()})
        EXPECT_FALSE(Ids(answer, "Acc_ID").contains(Template::Rent));
    EXPECT_EQ(Field(Statistics(), "Acc_ID", Template::Cash, "acc_balace"), 915);

    LoginAsAdmin(North);
    const ReportAnswer north = TrialBalance({{"frm_bransh", 0}, {"ch_Options", "1"}});
    EXPECT_THAT(Ids(north, "Acc_ID"), UnorderedElementsAre(Template::Cash, Template::Rent));
    EXPECT_EQ(Balance(north, Template::Rent), 70);
}

}  // namespace
