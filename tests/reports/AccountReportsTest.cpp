// The statement (63), the client balances (187), the ledger (25), the journal (26) and the paper notes (488).
#include "accounts/vouchers/Bond.h"
#include "session/options/Options.h"
#include "support/Bills.h"
#include "support/ReportLedger.h"

#include <QJsonDocument>

using namespace testing;

namespace {

class AccountReports : public ReportLedger
{
protected:
    ReportAnswer Statement(int client, const ControlValues& values = {})
    {
        return RunReport(session, 63, ControlValues{{"Frame_Acc_Client", client}} + values);
    }
    ReportAnswer Ledger(int account, const ControlValues& values = {})
    {
        return RunReport(session, 25, ControlValues{{"Frame_Acc1", account}} + values);
    }
    ReportAnswer Balances(const ControlValues& values = {}) { return RunReport(session, 187, values); }
    ReportAnswer Journal(const ControlValues& values = {})
    {
        return RunReport(session, 26, ControlValues{{"DFrom", Day(2024, 3, 1)}} + values);
    }
    ReportAnswer Notes(const ControlValues& values = {}) { return RunReport(session, 488, values); }

    int VoucherOf(int bill) { return Db.RunSelect(Sql("select Bill_Bonds_ID from bill where Bill_ID = {}", bill), 0); }

    // Clients share accounts, and Rami shares Samir's.
    TestClient SharingSamirsAccount()
    {
        SetOption("UseSameAccForClients", 1);
        TestClient rami = company.AddClient({.Name = "Rami"});
        rami.Account = Samir.Account;
        Db.Execute(Sql(
            "update client join client_accs using (Client_ID) set Client_Acc_ID = {}, Acc_Id = {} where Client_ID = {}",
            rami.Account, rami.Account, rami.Id));
        return rami;
    }
};

TEST_F(AccountReports, AllAgreeWithTheStoredBalances)
{
    const ReportAnswer balances = Balances({{"ch_ShowOptions", "1,7,8,10,11"}});
    EXPECT_THAT(balances.Numbers("MadeanBal"), ElementsAre(50, 121, 0));
    EXPECT_THAT(balances.Numbers("DaenBal"), ElementsAre(0, 0, 390));
    EXPECT_THAT(balances.Numbers("RemainPnVal"), ElementsAre(-15, 0, 200));
    EXPECT_THAT(balances.Numbers("WithPnBal"), ElementsAre(65, 121, -590));
    EXPECT_EQ(balances.Total("finalbal"), -404);

    for (const auto& [client, balance, open] : {std::tuple{Samir, 50, -15}, {Huda, 121, 0}, {Supplier, -390, 200}}) {
        EXPECT_EQ(company.Balance(client.Account), balance);
        EXPECT_EQ(Ledger(client.Account).Total("total"), balance);
        const ReportAnswer statement = Statement(client);
        EXPECT_EQ(statement.Total("total"), balance);
        EXPECT_EQ(statement.Total("UNcollectedPn"), open);
        EXPECT_EQ(statement.Total("finalbalance"), balance - open);
        const ReportAnswer notes = Notes({{"frm_client", client.Id}});
        EXPECT_EQ(*notes.Total("TotalUnColPay") - *notes.Total("TotalUnColRec"), open);
    }

    const ReportAnswer journal = Journal();
    EXPECT_EQ(journal.Total("madean"),
              Db.RunSelect("select sum(greatest(MM_Val * Cur_Equal, 0)) from acc_moneymoves", 0.0L));
    EXPECT_EQ(journal.Total("daen"), journal.Total("madean"));
    EXPECT_THAT(Journal({{"DFrom", Day(2024, 3, 11)}}).Numbers("madean"),
                ElementsAre(0, 30, 0, 40, 100, 0, 200, 0, 25, 0));

    EXPECT_THAT((FloatArray{company.Stock(Oil, Main), company.Stock(Oil, Van), company.Stock(Rice)}),
                ElementsAre(76, 17, 30));
}

TEST_F(AccountReports, TheStatementListsEachBillWithItsLinesAndDiscount)
{
    const ReportAnswer statement = Statement(Samir);
    EXPECT_EQ(statement.Texts("Recordtype").join(u' '), "3 5 5 6 4 5 3 5 3 5 2 2 8");
    EXPECT_THAT(statement.Numbers("bal"), ElementsAre(100, 0, 0, 0, 100, 0, 140, 0, 120, 0, 90, 50, 50));
    EXPECT_THAT(statement.Numbers("total"), ElementsAre(0, 100, 20, -20, 0, 30, 0, 40, 0, 20, 0, 0, 0));
    EXPECT_EQ(statement.Total("maden"), 140);
    EXPECT_EQ(statement.Total("daen"), 90);
    const QJsonObject oil = statement.Rows()[1].toObject();
    EXPECT_EQ(oil["description"], "Oil");
    EXPECT_EQ(oil["gift"], 2);
    EXPECT_FALSE(oil.contains("bal"));

    SetOption("ShowMadeanDaenInCashBill", 1);
    const ReportAnswer bothSides = Statement(Samir, {{"cb_show_options", "4,8"}});
    EXPECT_EQ(bothSides.Texts("Recordtype").join(u' '), "3 4 7 3 3 2 2 8");
    EXPECT_THAT(bothSides.Numbers("bal"), ElementsAre(100, 130, 100, 140, 120, 90, 50, 50));
}

TEST_F(AccountReports, TheStatementShowsTheAttributesThatTheCompanyKeepsOnLines)
{
    company.Insert("mat_sections", "Sec_Name = 'Shelf'");
    const int red = company.Insert("mat_specdef", "msd_name = 'Red'");
    // The VAT that the line booked, 3 dollars at 2.
    Db.Execute(Sql("update bill_detail set mat_col = 'A~~~~~', bd_colorid = {}, m_length = 1.5, bd_vatval = 3, "
                   "bd_bookvat = 6, bd_curvat = 3 where Bill_ID = {}",
                   red, DollarSale));
    TBC_Options& options = *session.Options;
    options.EnableVat = options.EnabelMultiItemSpecification = true;
    options.ISThereMeasurementUnit = options.IsThereMatSeciotns = true;

    const QJsonObject line = Statement(Huda).Rows()[3].toObject();
    EXPECT_EQ(line["Mat_Col1"], "A");
    EXPECT_EQ(line["Mcolor"], "Red");
    EXPECT_EQ(line["m_length"], "1.5");
    EXPECT_EQ(line["RowVat"], 6);
    EXPECT_EQ(Statement(Huda, {{"cb_show_options", "3,7,8,9,11"}}).Numbers("ItemPrice").value(3), 4);
}

TEST_F(AccountReports, WhatIsEarlierFoldsIntoTheOpeningBalance)
{
    const ControlValues earlier[] = {{{"DFrom", Day(2024, 3, 8)}}, {{"Ebondid", VoucherOf(SecondSale)}}};
    for (const ControlValues& start : earlier) {
        const auto statement = [&](const char* options) {
            return Statement(Samir, start + ControlValues{{"cb_show_options", options}}).Numbers("bal");
        };
        EXPECT_THAT(statement("6,8"), ElementsAre(140, 120, 90, 50, 50));
        EXPECT_THAT(statement("8"), ElementsAre(-20, -50, -90, -90));
        EXPECT_THAT(Ledger(Samir.Account, start).Numbers("bal"), ElementsAre(140, 120, 90, 50));
        EXPECT_EQ(Ledger(Samir.Account, start + ControlValues{{"Ch_showPastBal", false}}).Total("total"), -90);
    }

    const ReportAnswer byAccount = Ledger(Template::Clients, {{"DFrom", Day(2024, 3, 9)}, {"cb_order", 1}});
    EXPECT_THAT(byAccount.Numbers("bal"), ElementsAre(120, 90, 50, 131, 171));
    EXPECT_THAT(byAccount.Numbers("totaldaen"), ElementsAre(0, 30, 70, 70, 70));
    EXPECT_EQ(byAccount.Texts("mm_Date").first(), "");

    const ReportAnswer balances = Balances({{"Frm_Client", Samir.Id}, {"DFrom", Day(2024, 3, 7)}});
    for (const auto& [field, value] : {std::pair{"LastBal", 100},
                                       {"madeen", 40},
                                       {"Daen", 90},
                                       {"LastMadeanmm_Val", 40},
                                       {"LastDaenmm_Val", 20},
                                       {"LastRecmm_Val", 40},
                                       {"LastPaymm_Val", 0}})
        EXPECT_THAT(balances.Numbers(field), ElementsAre(value)) << field;
    // The days of the last bills, which are texts, in the company's date picture as the days of the other columns.
    EXPECT_THAT(balances.Texts("LastMadeanDate"), ElementsAre("07/03/2024"));
    EXPECT_THAT(balances.Texts("LastDaenDate"), ElementsAre("08/03/2024"));
}

TEST_F(AccountReports, UncollectedNotesLeaveTheStatementOneByOne)
{
    SaveCheque(1, Samir, 7, 30);
    EXPECT_THAT(Statement(Samir, {{"DFrom", Day(2024, 3, 12)}, {"cb_show_options", "5,6,8"}}).Numbers("bal"),
                ElementsAre(90, 50, 50));
}

TEST_F(AccountReports, TheStatementMergesEqualLinesAndTheNotesOfASeries)
{
    SaveBill(16, company.NewSale(Huda, {{Rice, 1, 4, 25}, {Oil, 1, 10}, {Rice, 2, 4, 25}}));
    const IdList notes{SaveCheque(17, Huda, 5, 25), SaveCheque(17, Huda, 6, 26)};
    Db.Execute(Sql("update paper_note set pn_mseries = 9 where pn_id in {}", notes));

    const ReportAnswer statement = Statement(Huda, {{"DFrom", Day(2024, 3, 16)}, {"cb_show_options", "7,8,9,10"}});
    EXPECT_THAT(statement.Numbers("Amount"), ElementsAre(0, 3, 1, 0, 0));
    EXPECT_THAT(statement.Numbers("discount2"), ElementsAre(0, 3, 0, 0, 0));
    EXPECT_THAT(statement.Numbers("daen"), ElementsAre(0, 0, 0, 11, 11));
    EXPECT_EQ(statement.Texts("note")[3], "3~4");
}

// What the bill behind a posting names comes before what the posting names itself.
TEST_F(AccountReports, AStatementPostingGoesWithTheDelegateAndCostCentreOfItsBill)
{
    const int shop = company.Insert("acc_costcenter", "CC_Name = 'Shop'");
    const int store = company.Insert("acc_costcenter", "CC_Name = 'Store'");
    Db.Execute(Sql(R"(update bill set cc_id = {} where Bill_ID = {};
                      update acc_moneymoves set mm_delid = {}, MM_CC = {} where MM_Bn_Id = {} and MM_Acc_Id = {};
                      update acc_moneymoves set MM_CC = {} where MM_Bn_Id = {})",
                   store, FirstSale, Omar, shop, VoucherOf(FirstSale), Samir.Account, shop, Receipt));
    const std::pair<ControlValues, QList<double>> cases[] = {
        {{{"frm_del", Omar}}, {}},
        {{{"frm_del", Ali}}, {100, 140, 120, 120}},
        {{{"Frm_cc", shop}}, {-30, -30}},
        {{{"Frm_cc", store}}, {100, 100}},
    };
    for (const auto& [values, balances] : cases)
        EXPECT_EQ(Statement(Samir, values + ControlValues{{"cb_show_options", "8"}}).Numbers("bal"), balances)
            << values[0].first.toStdString();
}

TEST_F(AccountReports, AmountsAreConvertedAtTheRateOfTheirDay)
{
    Db.Execute(Sql(R"(delete from currency_bulletin where cb_curid = {};
                      insert into currency_bulletin values ({}, '2024-03-05', '2024-03-05', 3))",
                   Dollar, Dollar));
    const ControlValues inDollars{{"Frm_Currency", Dollar}};
    EXPECT_EQ(Statement(Huda, inDollars).Total("total"), 27 + 20);
    EXPECT_EQ(Balances(inDollars + ControlValues{{"Frm_Client", Huda.Id}}).Total("balance"), 27 + 20);
    EXPECT_EQ(Ledger(Huda.Account, inDollars + ControlValues{{"Cb_RateType", 1}}).Total("total"), 40.5 + 20);
    EXPECT_EQ(Notes(inDollars).Total("Total"), -80);

    EXPECT_THAT(Statement(Huda, {{"cb_show_options", "1,8"}}).Numbers("bal0"), ElementsAre(27, 47, 0));
    const ReportAnswer apart =
        Ledger(Huda.Account, {{"Ch_ShowAllCur", true}, {"ch_ShowSpecificCur", true}, {"DFrom", Day(2024, 3, 15)}});
    EXPECT_THAT(apart.Numbers("bal"), ElementsAre(81));
    EXPECT_THAT(apart.Numbers("bal0"), ElementsAre(20));
}

TEST_F(AccountReports, EachFilterOfTheLedgerKeepsItsPostings)
{
    Db.Execute(Sql("update acc_moneymoves set mm_audit = 1, MM_Note = '50% paid' where MM_Bn_Id = {}", Receipt));
    const std::pair<ControlValues, int> cases[] = {
        {{}, 171},
        {{{"F_MultiSelect1", QString::number(Samir.Account)}}, 171},
        {{{"cb_audit_ledger", 1}}, -30},
        {{{"cb_status_ledger", 2}}, 0},
        {{{"ENote", "50%"}}, -30},
        {{{"ENote", "50%"}, {"cb_notestate", 1}}, 201},
        {{{"Rb_movementkind", 1}}, -90},
        {{{"edt_frmVal", 81}, {"edt_toval", 99}}, 81},
        {{{"frm_AginstAcc", int(Template::Cash)}}, -30},
        {{{"frm_billdel", Omar}}, 121},
        {{{"frm_billClient", Samir.Id}, {"Cb_BillPayType", 2}}, 120},
        {{{"edt_billid", 6}}, 40},
        {{{"Frm_Bills", ""}}, -70},
        {{{"Frm_bn", ""}, {"Frm_Bills", QString::number(Template::SalesReturnBill)}}, -20},
    };
    for (const auto& [values, total] : cases)
        EXPECT_EQ(Ledger(Template::Clients, values).Total("total"), total) << values.value(0).first.toStdString();
    EXPECT_EQ(Statement(Samir).Total("total"), 50) << "an audited posting counts too";
}

TEST_F(AccountReports, EachFilterOfTheBalancesKeepsItsClients)
{
    Db.Execute(Sql("update client set Client_city = 'Homs' where Client_ID = {}", Huda.Id));
    const std::pair<ControlValues, QString> cases[] = {
        {{{"Frm_CustGrp", Wholesale}}, "Huda"},
        {{{"frm_del", Ali}}, "Samir"},
        {{{"frm_city", "Homs"}}, "Huda"},
        {{{"Frm_acc", int(Template::Clients)}}, "Samir Huda"},
        {{{"Rb_showacctype", 2}}, "Supplier"},
        {{{"CB_MadCon", 4}, {"ED_MadVal", 100}}, "Samir"},
        {{{"CB_DaeCon", 4}, {"ED_DaeVal", -100}}, "Supplier"},
        {{{"ch_ShowOptions", "8,10"}}, "Supplier"},
    };
    for (const auto& [values, names] : cases)
        EXPECT_EQ(Balances(values).Texts("cname").join(u' '), names) << values[0].first.toStdString();

    Db.Execute("update client set salesman_id = 0");
    EXPECT_EQ(Balances({{"frm_del", Omar}}).Total("balance"), 121) << "by the delegate of the bills";
}

TEST_F(AccountReports, TheSubAccountsOfAClientAddUpToItsBalance)
{
    const int second = company.Insert(
        "client_accs", Sql("Client_Id = {}, Acc_Id = {}, Client_acc_Type = 'B'", Samir.Id, Samir.Account));
    Db.Execute(Sql("update acc_moneymoves set Client_accid = {} where MM_Bn_Id = {} and MM_Acc_Id = {}", second,
                   Receipt, Samir.Account));

    const ReportAnswer apart = Balances({{"ch_ShowOptions", "1,7,8"}});
    EXPECT_THAT(apart.Numbers("MadeanBal"), ElementsAre(80, 0, 121, 0));
    EXPECT_THAT(apart.Numbers("DaenBal"), ElementsAre(0, 30, 0, 390));
    const ReportAnswer together = Balances({{"ch_ShowOptions", "1,7,8,10"}});
    EXPECT_THAT(together.Numbers("MadeanBal"), ElementsAre(50, 121, 0));
    EXPECT_EQ(apart.Total("balance"), together.Total("balance"));

    // Without all sub-accounts the statement keeps to the one that the client frame carries.
    const auto statement = [&](int subAccount) {
        TBC_Report report(session, 63);
        report.get_param_search();
        SetControls(report.json, {{"Frame_Acc_Client", Samir.Id}, {"cb_show_options", ""}});
        report.json.GetControl("Frame_Acc_Client")->ControlExtraInt1 = subAccount;
        ReportAnswer answer;
        report.DoSearch(&answer.Document);
        return answer.Numbers("bal");
    };
    EXPECT_THAT(statement(Samir.AccountLink), ElementsAre(100, 140, 120, 80, 80));
    EXPECT_THAT(statement(second), ElementsAre(-30, -30));
    EXPECT_EQ(Statement(Samir).Total("total"), 50);
}

TEST_F(AccountReports, ClientsThatShareAnAccountAreToldApart)
{
    const TestClient rami = SharingSamirsAccount();
    SaveCheque(16, rami, 8, 17);

    EXPECT_EQ(Statement(Samir).Total("finalbalance"), 65);
    EXPECT_EQ(Statement(rami).Total("total"), -8);
    EXPECT_THAT(Balances({{"ch_ShowOptions", "1,5,7,11"}}).Numbers("WithPnBal"), ElementsAre(65, 121, 0));
    EXPECT_EQ(Notes({{"frm_client", rami.Id}}).Total("Total"), 8);
    EXPECT_EQ(Ledger(rami.Account).Texts("Client_Name").last(), "Rami");
}

// The debt ageing keeps to the sub-account that the client frame carries, within the client's account, and only for a
// client whom the user may see: a user kept by his level reads by it nothing of the client above it who shares an
// account, and the rows by sub-account do not name her.
TEST_F(AccountReports, TheAgeingOfASubAccountKeepsToTheUsersClients)
{
    SetOption("ConsiderBondrelationinAG", 1);
    const TestClient rami = SharingSamirsAccount();
    SaveCheque(16, rami, 8, 17);
    const auto ageing = [&](int client, int subAccount) {
        TBC_Report report(session, 712);
        report.get_param_search();
        SetControls(report.json, {{"Frame_Acc_Client", client}});
        report.json.GetControl("Frame_Acc_Client")->ControlExtraInt1 = subAccount;
        ReportAnswer answer;
        report.DoSearch(&answer.Document);
        return answer.Numbers("Bal");
    };
    EXPECT_THAT(ageing(rami, rami.AccountLink), ElementsAre(-8));
    EXPECT_THAT(ageing(Samir, Samir.AccountLink), ElementsAre(50));
    EXPECT_THAT(ageing(Huda, rami.AccountLink), IsEmpty()) << "the sub-account of another client";

    Db.Execute(Sql("update client set per_level = 9 where Client_ID = {}", rami.Id));
    LoginAs(company.AddUser({.Level = 3}));
    EXPECT_THAT(ageing(Samir, Samir.AccountLink), ElementsAre(50));
    for (const int client : {rami.Id, Samir.Id, 0}) {
        SCOPED_TRACE(client);
        EXPECT_THAT(ageing(client, rami.AccountLink), IsEmpty());
    }
    // Unfiltered, her sub-account is a row without her name.
    std::vector<std::pair<QString, double>> shared;
    for (const QJsonValue& row : RunReport(session, 712).Rows()) {
        if (row["Acc_ID"].toVariant().toInt() == Samir.Account)
            shared.emplace_back(row["Client_Name"].toString(), row["Bal"].toDouble());
    }
    EXPECT_THAT(shared, UnorderedElementsAre(Pair("", -8), Pair("Samir", 50)));
}

TEST_F(AccountReports, PaperNotesAreFilteredAndTheirGroupsAddUp)
{
    SaveCheque(16, Huda, 9, 18);
    const ReportAnswer each = Notes();
    EXPECT_THAT(each.Numbers("pn_remainVal"), ElementsAre(15, 200, 9));
    EXPECT_THAT(each.Texts("pn_RestDayCount"), ElementsAre("-5", "-2", "-2"));
    EXPECT_THAT(each.Texts("LastOperationDate"), ElementsAre("2024-03-15", "", ""));
    EXPECT_EQ(each.Total("TotalColRec"), 25);
    EXPECT_EQ(each.Total("Total"), -151);

    EXPECT_THAT(Notes({{"ch_GroupBy", ""}}).Numbers("pn_value"), ElementsAre(-151));
    EXPECT_THAT(Notes({{"ch_GroupBy", "2"}}).Numbers("pn_value"), ElementsAre(40, -191));
    EXPECT_THAT(Notes({{"ch_GroupBy", "4"}}).Numbers("pn_value"), ElementsAre(49, 200));
    EXPECT_THAT(Notes({{"ch_GroupBy", "3,5,6"}}).Numbers("pn_value"), UnorderedElementsAre(40, 9, -200));

    const std::pair<ControlValues, QString> cases[] = {
        {{{"E_R_Id", R"("701","703")"}}, "701 703"},
        {{{"edt_fromid", 702}, {"edt_toid", 702}}, "702"},
        {{{"cb_pntype", 1}}, "702"},
        {{{"edt_toval", 10}}, "703"},
        {{{"DT_Tm", Day(2024, 3, 15)}}, "701"},
        {{{"dt_fp", Day(2024, 3, 15)}}, "703"},
        {{{"frm_OPAcc", 19}}, "701"},
        {{{"cb_pnstat", ""}}, ""},
    };
    for (const auto& [values, numbers] : cases)
        EXPECT_EQ(Notes(values).Texts("pn_number").join(u' '), numbers) << values[0].first.toStdString();
}

// Each column that the note search and the client balances show, or offer to a chart, has a heading of its own, in
// both languages, and a column that the balances show has its figures.
TEST_F(AccountReports, TheNoteSearchAndTheBalancesHeadEachColumnOnceAndFillWhatTheyShow)
{
    const std::pair<int, ControlValues> cases[] = {
        {488, {}},
        {488, {{"ch_GroupBy", "4,5"}}},
        {187, {}},
        {187, {{"ch_ShowOptions", "1,3,4,5,6,7,8,9,10,11,12"}}},
    };
    for (const char* language : {"ar", "en"}) {
        session.SetLang_Code(language);
        for (const auto& [report, values] : cases) {
            const ReportAnswer answer = RunReport(session, report, values);
            SCOPED_TRACE(testing::Message() << language << " " << report);
            ASSERT_FALSE(answer.Rows().isEmpty());
            QHash<QString, QString> headed;
            for (const QJsonValue& column : answer.Document["columns"].toArray()) {
                if (!column["canshow"].toBool())
                    continue;
                const QString heading = column["text"].toString(), field = column["datafield"].toString();
                EXPECT_FALSE(heading.trimmed().isEmpty()) << field.toStdString();
                EXPECT_FALSE(headed.contains(heading))
                    << field.toStdString() << " and " << headed[heading].toStdString() << ": " << heading.toStdString();
                headed.insert(heading, field);
                if (report == 187 && !column["HIDDEN"].toBool()) {
                    EXPECT_TRUE(answer.Rows()[0].toObject().contains(field)) << field.toStdString() << " is empty";
                }
            }
        }
    }
}

TEST_F(AccountReports, AUserSeesNothingAboveHisLevelOrOutsideHisAccounts)
{
    Db.Execute(Sql(R"(update paper_note set pn_prelevel = 2 where pn_id = {};
                      update acc_bonds set per_level = 2 where Bn_Orgin2 in (57, 75) and Bn_OrginId = {};
                      update material set per_level = 2 where Material_ID = {})",
                   Cheque, Cheque, Rice.Id));
    LoginAs(company.AddUser({.Level = 1, .Accounts = {Samir.Account}}));

    const ReportAnswer statement = Statement(Samir);
    EXPECT_EQ(statement.Total("finalbalance"), 90);
    EXPECT_THAT(statement.Texts("description"), Not(Contains("Rice")));
    const ReportAnswer balances = Balances({{"ch_ShowOptions", "1,5,7,8,10,11"}});
    EXPECT_THAT(balances.Numbers("WithPnBal"), ElementsAre(90));
    EXPECT_THAT(balances.Numbers("LastRecmm_Val"), ElementsAre(30));
    EXPECT_EQ(Journal().Total("total"), 90);
    EXPECT_THAT(Notes().Rows(), IsEmpty());

    for (const int client : {Supplier.Id, 0, 999}) {
        EXPECT_THAT(Statement(client).Rows(), IsEmpty());
        EXPECT_EQ(Statement(client).Total("finalbalance"), 0);
    }
}

// Cash is outside the clerk's accounts: he sees the postings against it on accounts that he may see, and not its name.
TEST_F(AccountReports, ACounterAccountOutsideTheUsersAccountsIsNotNamed)
{
    const auto name = [&](int account) {
        return Db.RunSelect(Sql("select Acc_Name from acc_account where Acc_Id = {}", account), QString());
    };
    const QString cash = name(Template::Cash), sales = name(Template::Sales);
    const qsizetype postings = Ledger(Samir.Account).Rows().size();
    IdList accounts = Db.SelectIds("select Acc_Id from acc_account");
    accounts.removeAll(Template::Cash);
    LoginAs(company.AddUser({.Accounts = accounts}));

    const std::pair<ReportAnswer, QString> counters[] = {
        {Ledger(Samir.Account), "RAccName"}, {Journal(), "RAccName"}, {Statement(Samir), "contra"}};
    for (const auto& [answer, field] : counters) {
        SCOPED_TRACE(field.toStdString());
        EXPECT_THAT(answer.Texts(field), Not(Contains(cash)));
        EXPECT_THAT(answer.Texts(field), Contains(sales)) << "the other counter accounts are named";
    }
    EXPECT_EQ(Ledger(Samir.Account).Rows().size(), postings) << "the receipt in cash stays listed";
}

// Van is outside the clerk's stores: the statistics of the bills that have a line of a store or a material count only
// the lines that he may see.
TEST_F(AccountReports, TheStatisticsOfBillLinesCountOnlyTheLinesThatTheUserMaySee)
{
    LoginAs(company.AddUser({.Stores = {Main}}));
    const auto credit = [&](const ControlValues& values) {
        const ReportAnswer answer = RunReport(session, 289, values);
        const qsizetype sales = answer.Texts("Acc_ID").indexOf(QString::number(Template::Sales));
        return sales < 0 ? 0 : answer.Numbers("acc_daen").value(sales);
    };
    EXPECT_THAT(RunReport(session, 289, {{"Fram_Store", Van}}).Rows(), IsEmpty());
    const QString oil = QString::number(Oil.Id);
    EXPECT_GT(credit({{"F_MSMats", oil}}), 0);
    EXPECT_EQ(credit({{"F_MSMats", oil}}), credit({{"F_MSMats", oil}, {"Fram_Store", Main}}));
}

// Huda's oil was sold only from Van, which is outside the clerk's stores: the reports that keep the postings of the
// bills that have a line of a material find none of hers by oil, though they do by rice, sold to her from Main.
TEST_F(AccountReports, TheFiltersByMaterialReadOnlyTheBillLinesThatTheUserMaySee)
{
    LoginAs(company.AddUser({.Stores = {Main}}));
    const QString huda = QString::number(Huda.Account);
    for (const int report : {289, 712, 714}) {
        SCOPED_TRACE(report);
        EXPECT_THAT(RunReport(session, report, {{"F_MSMats", QString::number(Oil.Id)}}).Texts("Acc_ID"),
                    Not(Contains(huda)));
        EXPECT_THAT(RunReport(session, report, {{"F_MSMats", QString::number(Rice.Id)}}).Texts("Acc_ID"),
                    Contains(huda));
    }
}

TEST_F(AccountReports, ABranchSeesOnlyItsOwnDocumentsEvenWithTheFrameCleared)
{
    LoginAsAdmin(company.AddBranch());
    const ControlValues anyBranch{{"frm_bransh", 0}};
    for (const ReportAnswer& answer :
         {Statement(Samir, anyBranch), Balances(anyBranch), Journal(anyBranch), Notes(anyBranch)})
        EXPECT_THAT(answer.Rows(), IsEmpty());
}

// An option written around its check, as an imported file would: a user who may see only the ledger reads no digest
// through it, and a digest is no password.
TEST_F(AccountReports, AStoredAccountNameThatReadsTheUsersShowsNoDigestInTheLedger)
{
    Db.Execute(Sql("call acc_SaveOption('showingAccName', {}, 'a_options')",
                   QuotedSqlStr("(select group_concat(User_Name,0x3a,Password) from user_permissions) as acnc")));
    const QString digest = session.user->GetAdminPwd();
    LoginAs(company.AddUser({.Granted = IdList{25}}));

    ReportAnswer answer;
    EXPECT_REFUSED(answer = Ledger(Samir.Account), 4011);
    EXPECT_FALSE(QJsonDocument(answer.Document).toJson().toUpper().contains(digest.toUtf8()));
    EXPECT_REFUSED(session.authenticate(AdminName, digest), 600);
}

// A posting shows at the cent, a cent that its voucher folds shows nothing and its taker what the voucher came to:
// the client's receipt of 30 with its client posting rewritten as the case gives.
TEST_F(AccountReports, APostingShowsItsValueAtTheCentAndACentOnlyWhereItsVoucherFoldsIt)
{
    struct Case
    {
        const char* Name;
        QList<std::tuple<Extended, const char*, int>> Postings;  // value, mm_curdiff, MM_BD_ID
        double Shown;
    };
    const QList<Case> cases{
        {"at the cent", {{-30, "N", 0}}, 30},
        {"beyond the cent, each on its own", {{-29.992, "N", 0}, {-0.004, "N", 0}, {-0.004, "N", 0}}, 29.99},
        {"a cent at the cent, folded", {{-29.99, "N", 0}, {-0.01, "Y", PostingLink::BasicCents}}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TestClient client = company.AddClient({.Name = c.Name});
        const int voucher = SaveReceipt(16, client, 30);
        const int posting = Db.RunSelect(
            Sql("select MM_Id from acc_moneymoves where MM_Bn_Id = {} and MM_Acc_Id = {}", voucher, client.Account), 0);
        for (int i = 1; i < c.Postings.size(); ++i) {
            Db.Execute(Sql("create temporary table copied select * from acc_moneymoves where MM_Id = {}", posting));
            const auto& [value, curdiff, link] = c.Postings[i];
            Db.Execute(Sql("update copied set MM_Id = 0, MM_Val = {}, mm_curdiff = {}, MM_BD_ID = {}", value,
                           QString(curdiff), link));
            Db.Execute("insert into acc_moneymoves select * from copied; drop temporary table copied");
        }
        const auto& [value, curdiff, link] = c.Postings[0];
        Db.Execute(Sql("update acc_moneymoves set MM_Val = {}, mm_curdiff = {}, MM_BD_ID = {} where MM_Id = {}", value,
                       QString(curdiff), link, posting));
        EXPECT_THAT(Balances({{"Frm_Client", client.Id}}).Numbers("Daen"), ElementsAre(c.Shown));
        EXPECT_THAT(Ledger(client.Account).Numbers("daen"), Contains(c.Shown));
    }
}

}  // namespace
