#include "support/RoutinesTest.h"

namespace {

using namespace Template;

struct Account
{
    int Id = 0;
    bool Insert = true;
    QString Code = "9001";
    QString Name = "Till";
    int Father = OtherDebtors;
    int Final = BalanceSheet;
    int Currency = 1;
    QString Uuid = "getnewuuid";
    bool Imported = false;
};

struct Posting
{
    int Account;
    Extended Value;
    int Currency = 1;
    Extended Rate = 1;
    bool Posted = true;
    bool Difference = false;
    DateTime Date = {};
};

class LedgerRoutines : public RoutinesTest
{
protected:
    // Sends stale totals and a stale son count, as a card that was open for a while does.
    int Save(const Account& account)
    {
        return std::stoi(
            Result(Sql(R"(acc_insup_account({}, {}, {}, {}, {}, {}, 0, 9, 'N', 99, null, 1, 0, {}, '', 2, 2,
                                                         0, 99, -99, 0, '', 0, {}, 1, {}, 1, 0, {}, @res))",
                       int(account.Insert), account.Id, account.Code, account.Name, account.Father, account.Final,
                       account.Currency, account.Uuid, int(account.Imported), QString::number(account.Currency))));
    }

    // Adds the account, and answers what an update of it sends.
    Account Add(Account account)
    {
        account.Id = Save(account);
        account.Insert = false;
        return account;
    }

    int Post(int voucher, const Posting& posting)
    {
        return Db.Insert(
            Sql(R"(call acc_insup_acc_moneymoves(0, {}, {}, {}, 0, '', 0, {}, {}, 0, 'N', 0, {}, '', 0, 0, 0,
                                                              'N', {}, {}, 0, 0))",
                voucher, posting.Account, posting.Value, posting.Currency, posting.Rate, DateToSql(posting.Date),
                int(posting.Difference), int(posting.Posted)));
    }

    int Voucher(const QList<Posting>& postings, int level = 0)
    {
        const int id =
            Db.Insert(Sql("insert into acc_bonds (Bn_Date, bn_isposted, per_level) values ('2024-05-10', {}, {})",
                          postings.isEmpty() || postings[0].Posted, level));
        for (const Posting& posting : postings)
            Post(id, posting);
        return id;
    }

    std::string Columns(int account, const Sql& columns)
    {
        return Answer(Sql("select {} from acc_account where Acc_Id = {}", columns, account));
    }
    std::string Totals(int account) { return Columns(account, "acc_madeanBal, acc_daenBal, Acc_Balance"); }
    std::string Delete(int account) { return Result(Sql("acc_delete_account({}, @res)", account)); }

    std::string WholeChart()
    {
        return Answer(
            R"(select group_concat(concat_ws(' ', acc_domain, Acc_Sons, acc_madeanBal, acc_daenBal, Acc_Balance)
                                             order by Acc_Id)
                         from acc_account)");
    }

    // What the routines kept step by step is what a count from scratch gives.
    void ExpectChartInStep()
    {
        const std::string kept = WholeChart();
        Db.Execute(R"(update acc_account set acc_domain = null, Acc_Sons = 7, acc_madeanBal = 1, Acc_Balance = 1;
                      call acc_init_cnsts; call acc_checkacctree(1))");
        EXPECT_EQ(WholeChart(), kept);
    }
};

TEST_F(LedgerRoutines, ANewAccountTakesItsPlaceInTheChart)
{
    Db.Execute(Sql("update acc_account set acc_brid = 3 where Acc_Id = {}", OtherDebtors));
    EXPECT_EQ(Save({.Id = 500, .Code = QString(47, '9'), .Final = 0}), 500);
    EXPECT_EQ(Columns(500, "acc_domain, Acc_Sons, Acc_Balance, Acc_FinalAcc, acc_brid, length(acc_uuid)"),
              "10.12.14.500|0|0|1|3|36");
    EXPECT_EQ(Columns(OtherDebtors, "Acc_Sons"), "1");

    const int top = Save({.Code = "8", .Name = "Memoranda", .Father = 0});
    EXPECT_EQ(Columns(top, "Acc_FatherAcc, acc_domain"), "NULL|" + std::to_string(top));
    ExpectChartInStep();
}

TEST_F(LedgerRoutines, EveryRefusalOfASaveHasItsCode)
{
    const Account taken = Add({.Code = "7001", .Name = "Taken", .Uuid = "u-1"});
    Voucher({{Cash, 5}});
    const std::pair<Account, int> cases[] = {
        {{.Name = " "}, -1},
        {{.Code = ""}, -2},
        {{.Name = "Taken"}, -3},
        {{.Father = 999}, -4},
        {{.Father = 0, .Final = 0}, -5},
        {{.Final = Cash}, -5},
        {{.Id = Assets, .Insert = false, .Father = taken.Id}, -6},
        {{.Id = taken.Id, .Insert = false, .Father = taken.Id}, -6},
        {{.Father = Cash}, -7},
        {{.Code = "7001"}, -8},
        {{.Id = 999, .Insert = false}, -9},
        {{.Currency = 9}, -9},
        {{.Id = taken.Id}, -10},
        {{.Uuid = "u-1"}, -10},
    };
    const std::string before = WholeChart();
    for (const auto& [account, code] : cases)
        EXPECT_EQ(Save(account), code);
    EXPECT_EQ(WholeChart(), before);

    EXPECT_EQ(Save(taken), taken.Id);
    EXPECT_GT(Save({.Name = "Taken", .Imported = true}), 0);
}

TEST_F(LedgerRoutines, PostingsReachEveryAccountAboveAndLeaveExactly)
{
    const int first = Voucher({{Cash, 100.1L}, {Bank, -30}, {Sales, -70.1L}});
    const int second = Voucher({{Cash, 0.2L}, {Sales, -0.2L}});
    EXPECT_EQ(Totals(Cash), "100.3|0|100.3");
    EXPECT_EQ(Totals(Assets), "100.3|-30|70.3");
    EXPECT_EQ(Totals(Sales), "0|-70.3|-70.3");
    ExpectChartInStep();

    // An edit has rewritten the header by the time the old postings go.
    Db.Execute(Sql(R"(insert into acc_mmdet (mmdet_mm_id) select MM_Id from acc_moneymoves;
                      update acc_bonds set bn_isposted = 'N' where Bn_Id = {};
                      call acc_delete_bonddetatis({}))",
                   first, first));
    EXPECT_EQ(Totals(Assets), "0.2|0|0.2");
    EXPECT_EQ(Answer("select (select count(*) from acc_moneymoves), count(*) from acc_mmdet"), "2|2");

    Db.Execute(Sql("call acc_delete_bonddetatis({})", second));
    EXPECT_EQ(Totals(Assets), "0|0|0");
}

TEST_F(LedgerRoutines, OnlyPostedVouchersCountAndOnlyOnce)
{
    const int draft =
        Voucher({{.Account = Cash, .Value = 40, .Posted = false}, {.Account = Sales, .Value = -40, .Posted = false}});
    Voucher({{Cash, 1000}}, 1000);
    EXPECT_EQ(Totals(Cash), "0|0|0");
    EXPECT_EQ(Answer(Sql("select acc_is_acc_inmoneymoves({}), acc_is_acc_inmoneymoves({})", Sales, Bank)), "1|0");

    Db.Execute(Sql("call acc_SetBnPosted({}); call acc_SetBnPosted({})", draft, draft));
    EXPECT_EQ(Totals(Cash), "40|0|40");
    EXPECT_EQ(Totals(Sales), "0|-40|-40");
    ExpectChartInStep();
}

TEST_F(LedgerRoutines, APostingAnswersItsKeyAndTakesTheVouchersDateWhenItHasNone)
{
    const int voucher = Voucher({});
    const int undated = Post(voucher, {Cash, 1});
    const int dated = Post(voucher, {.Account = Cash, .Value = 2, .Date = DateTime::FromDate(2024, 6, 1)});
    EXPECT_EQ(Answer(Sql("select group_concat(mm_date order by MM_Val) from acc_moneymoves where MM_Id in {}",
                         QList<int>{undated, dated})),
              "2024-05-10,2024-06-01");

    ExpectDatabaseError(Raised);
    EXPECT_THROW(Post(voucher, {999, 1}), EDatabaseError);
    EXPECT_THROW(Post(voucher + 1, {Cash, 1}), EDatabaseError);
}

TEST_F(LedgerRoutines, EachAccountCountsInItsOwnCurrency)
{
    const int dollar = AddCurrency(5);
    const int till = Save({.Currency = dollar});
    Db.Execute(Sql("call Acc_UpdateCurrBulletin({}, 4, '2024-05-01', 1)", dollar));

    const int voucher = Voucher({{till, 10, dollar, 3},
                                 {till, -8},
                                 {.Account = till, .Value = -5, .Date = DateTime::FromDate(2024, 4, 30)},
                                 {.Account = till, .Value = 7, .Difference = true}});
    EXPECT_EQ(Totals(till), "10|-3|7");
    EXPECT_EQ(Totals(OtherDebtors), "37|-13|24");
    ExpectChartInStep();

    Db.Execute(
        Sql("call Acc_UpdateCurrBulletin({}, 9, '2024-05-01', 1); call acc_delete_bonddetatis({})", dollar, voucher));
    EXPECT_EQ(Totals(till), "0|0|0");
    EXPECT_EQ(Totals(OtherDebtors), "0|0|0");
}

TEST_F(LedgerRoutines, AnAccountTakesItsSubtreeAndItsBalanceAlong)
{
    Account group = Add({});
    Account till = Add({.Code = "90011", .Name = "Till one", .Father = group.Id});
    const int voucher = Voucher({{till.Id, 60}, {Cash, -10}});

    group.Father = Expenses;
    ASSERT_EQ(Save(group), group.Id);
    EXPECT_EQ(Columns(till.Id, "acc_domain"), QString("60.%1.%2").arg(group.Id).arg(till.Id).toStdString());
    EXPECT_EQ(Totals(Expenses), "60|0|60");
    EXPECT_EQ(Totals(Assets), "0|-10|-10");

    till.Currency = AddCurrency(4);
    ASSERT_EQ(Save(till), till.Id);
    EXPECT_EQ(Totals(till.Id), "15|0|15");
    EXPECT_EQ(Totals(group.Id), "60|0|60");
    ExpectChartInStep();

    Db.Execute(Sql("call acc_delete_bonddetatis({})", voucher));
    EXPECT_EQ(Answer("select count(*) from acc_account where acc_madeanBal <> 0 or acc_daenBal <> 0"), "0");
}

TEST_F(LedgerRoutines, PostingAndDeletingReadNoOtherPostings)
{
    const auto rowsRead = [&] {
        const Sql counter = R"(select sum(variable_value) from information_schema.session_status
                               where variable_name like 'handler_read%')";
        const int before = Db.RunSelect(counter, 0);
        Db.Execute(Sql("call acc_delete_bonddetatis({})", Voucher({{Cash, 5}, {Sales, -5}})));
        return Db.RunSelect(counter, 0) - before;
    };
    Db.Execute(Sql(R"(insert into acc_bonds (Bn_Id, bn_isposted) select seq, 'Y' from seq_1_to_3000;
                      insert into acc_moneymoves (MM_Bn_Id, MM_Acc_Id, MM_Val) select seq, {}, 1 from seq_1_to_3000;
                      insert into acc_mmdet (mmdet_mm_id) select MM_Id from acc_moneymoves;
                      call acc_checkacctree(1))",
                   Cash));
    EXPECT_LT(rowsRead(), 1000);
    EXPECT_EQ(Totals(Assets), "3000|0|3000");
}

TEST_F(LedgerRoutines, AnAccountInUseIsNotDeleted)
{
    const int id = Save({.Id = 500});
    const std::pair<Sql, const char*> uses[] = {
        {"insert into acc_account (Acc_FatherAcc) values (500)", "-1"},
        {"insert into acc_moneymoves (MM_Acc_Id) values (500)", "-2"},
        {"update storage set Final_Acc = 500", "-3"},
        {"insert into client (Client_Acc_ID) values (500)", "-4"},
        {"update bill_type set BType_vat_Acc = 500", "-5"},
        {"update bond_type set bn_defacc = 500", "-6"},
        {"insert into delegate (del_Acc_ID) values (500)", "-7"},
        {"insert into bill (Bill_Dean_Acc) values (500)", "-8"},
        {"insert into mat_account (mat_acc_gift) values (500)", "-9"},
        {"call acc_insup_acc_sons(1, 0, 14, 500, 100, 0, '', @res)", "-10"},
        {"insert into banks (bank_accid) values (500)", "-11"},
        {"update paytype set pt_accid = 500", "-12"},
        {"call acc_SaveOption('ClientAcc', '500', 'a_options')", "-13"},
        {"insert into installment (Ins_AccId) values (500)", "-14"},
    };
    for (const auto& [use, code] : uses) {
        Transaction undone(Db);
        Db.Execute(use);
        EXPECT_EQ(Delete(id), code);
    }

    EXPECT_EQ(Result("acc_insup_acc_sons(1, 70, 500, 16, 60, 0, '', @res)"), "70");
    EXPECT_EQ(Result("acc_insup_acc_sons(1, 70, 500, 17, 40, 0, '', @res)"), "71");
    Db.Execute("insert into cc_acc (cc_id, Acc_Id, Persent) values (1, 500, 100)");
    EXPECT_EQ(Delete(id), "1");
    EXPECT_EQ(Answer("select (select count(*) from acc_sons), count(*) from cc_acc"), "0|0");
    EXPECT_EQ(Delete(id), "0");
    ExpectChartInStep();
}

TEST_F(LedgerRoutines, LevelsStartAgainUnderAnotherFinalAccount)
{
    const int group = Save({.Final = Trading});
    const int leaf = Save({.Code = "90011", .Name = "Leaf", .Father = group, .Final = Trading});
    const auto level = [&](int account, int final) {
        return Answer(Sql("select Acc_GetSunLevelForSpecificFinalAcc({}, {})", account, final));
    };
    EXPECT_EQ(level(Assets, BalanceSheet), "1");
    EXPECT_EQ(level(OtherDebtors, BalanceSheet), "3");
    EXPECT_EQ(level(group, Trading), "1");
    EXPECT_EQ(level(leaf, Trading), "2");
    EXPECT_EQ(level(999, Trading), "0");
}

}  // namespace
