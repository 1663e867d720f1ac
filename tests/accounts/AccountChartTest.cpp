// The chart of accounts, cost centres, and the codes of both.
#include "accounts/AccountChart.h"
#include "accounts/CostCentre.h"
#include "accounts/TreeCodes.h"
#include "support/SessionTest.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

class AccountChart : public SessionTest
{
protected:
    int AddAccount(const QString& code, int father, const AccountSaveOptions& options = {})
    {
        account.Clear();
        account.SetClassExternalEvents(session.Host());
        account.Acc_Code = code;
        account.Acc_Name = "Account " + code;
        account.Acc_FatherAcc = father;
        return account.insert(options);
    }

    QString CodeOf(int id) { return TDC_acc_chart::get_acc_Code(id, Db); }

    TBC_acc_chart account{session};
};

class CostCentres : public SessionTest
{
protected:
    int AddCentre(const QString& code, int father = 0)
    {
        centre.Clear();
        centre.cc_Code = code;
        centre.CC_Name = "Centre " + code;
        centre.cc_Fatherid = father;
        centre.SaveData(MyInsert);
        return centre.CC_Id;
    }

    QStringList Codes() { return Db.SelectTexts("select cc_Code from acc_costcenter order by CC_Id"); }

    TDC_cc centre{session};
};

}  // namespace

TEST_F(AccountChart, NextCodes)
{
    const struct
    {
        const char* Father;
        QStringList Children;
        const char* FromWidest;
        const char* FromNarrowest;
    } cases[] = {
        {"12", {}, "121", "121"},
        {"12", {"1201", "1202"}, "1203", "1203"},
        {"12", {"1299"}, "12100", "12100"},
        {"1", {"11", "1005"}, "1006", "12"},
        {"77", {}, "772", "772"},  // 771 is another father's
        {"01", {"011"}, "012", "012"},
        {"5", QStringList(12, ""), "501", "501"},
        {"5", {"500000000000000000000009"}, "500000000000000000000010", "500000000000000000000010"},
    };
    for (const auto& row : cases) {
        Db.Execute("delete from acc_costcenter; insert into acc_costcenter set cc_Code = '771'");
        const int father = company.Insert("acc_costcenter", Sql("cc_Code = {}", QString(row.Father)));
        for (const QString& code : row.Children)
            company.Insert("acc_costcenter", Sql("cc_Code = {}, cc_Fatherid = {}", code, father));
        EXPECT_EQ(GenerateTreeCode(Db, Coded::CostCentres, father).toStdString(), row.FromWidest);
        EXPECT_EQ(GenerateTreeCode(Db, {Tree::CostCentres, "cc_Code"}, father).toStdString(), row.FromNarrowest);
    }
    EXPECT_EQ(TDC_acc_chart::GeneratCode(-1, Db), "8");
    Db.Execute("delete from acc_costcenter");
    EXPECT_EQ(TDC_cc(session).GeneratCCCode(0), "1");
}

TEST_F(AccountChart, StoresAreRecodedBehindTheirSiblings)
{
    Db.Execute("update storage set storage_code = '4'");
    company.AddStore({.Father = Template::MainStore, .Set = "storage_code = ''"});
    RebuildStorageCodes(Db, 0);
    EXPECT_THAT(Db.SelectTexts("select storage_code from storage order by Storage_ID"), ElementsAre("5", "51"));
}

TEST_F(AccountChart, ADistributiveAccountIsSavedLoadedAndDeletedWithItsMembersAndLogged)
{
    SetOption("EnableTranactionLog", 1);
    const int centre = company.AddCostCentre({.Name = "North"});
    account.Acc_Code = "9";
    account.Acc_Name = "Owners' shares";
    account.Acc_Type = AccountType::Distributive;
    account.acc_maxval = 12.5;
    account.acc_vatper = 5;
    account.add_son() = {.Acc_Id = Template::Cash, .Acc_Per = 60, .acc_ccid = centre};
    account.add_son() = {.Acc_Id = Template::Bank, .Acc_Per = 40};
    const int id = account.insert();

    TBC_acc_chart loaded(session);
    ASSERT_TRUE(loaded.SetAccInfo(id));
    loaded.Get(0).Acc_Per = 55.5;
    loaded.update();
    loaded.SetAccInfo(id);
    EXPECT_EQ(std::tuple(loaded.Acc_Name, loaded.acc_maxval, loaded.acc_vatper, loaded.acc_curlist, loaded.soncount()),
              std::tuple(account.Acc_Name, 12.5L, 5.0L, IntArray{1}, 2));
    EXPECT_EQ(loaded.Get(0).Acc_Per, 55.5);
    EXPECT_EQ(loaded.Get(0).acc_ccname, "North");
    EXPECT_TRUE(loaded.Get(1).Acc_name.contains("المصرف"));

    EXPECT_TRUE(loaded.Delete());
    EXPECT_EQ(company.Count("acc_sons"), 0);
    EXPECT_THAT(Db.SelectIds(Sql("select tran_type from transactions_log where tran_uuid = {} order by trlg_id",
                                 loaded.acc_uuid)),
                ElementsAre(1, 2, 3));
}

TEST_F(AccountChart, SavingAnAccountWithoutACurrencyListKeepsItsCurrency)
{
    const int dollar = company.AddCurrency({.Rate = 100});
    account.SetAccInfo(company.AddAccount({.Currency = dollar}));
    account.update();
    EXPECT_EQ(company.Count("acc_account", Sql("Cur_Id = {}", dollar)), 1);
}

TEST_F(AccountChart, RefusalsLeaveTheObjectUsable)
{
    EXPECT_REFUSED(account.Delete(), 400);
    EXPECT_REFUSED(AddAccount("131", Template::Clients), 427);
    account.Acc_Code = "1211";
    EXPECT_GT(account.insert(), 0);

    account.SetAccInfo(Template::CurrentAssets);
    account.Acc_FatherAcc = Template::Clients;
    EXPECT_REFUSED(account.update(), 425);
    EXPECT_EQ(account.Acc_Id, Template::CurrentAssets);
    EXPECT_REFUSED(account.Delete(), 400);
    account.SetAccInfo(company.AddClient().Account);
    EXPECT_REFUSED(account.Delete(), 403);
    account.SetAccInfo(company.AddAccount({.Set = "Acc_Type = 14"}));
    EXPECT_REFUSED(account.Delete(), 421);

    account.SetAccInfo(Template::Bank);
    account.Set_prev_acc();
    EXPECT_EQ(account.Acc_Id, Template::Cash);
}

TEST_F(AccountChart, ACodeOfAnotherLengthOffersToRenumberTheSiblings)
{
    const AccountSaveOptions renumbering{.ReEncodeAccCode = true};
    const int second = AddAccount("121007", Template::Clients, renumbering);
    const int first = AddAccount("121004", Template::Clients, renumbering);
    const int grandson = AddAccount("1210049", first, renumbering);
    Answers = {true};
    const int last = AddAccount("1210", Template::Clients, renumbering);
    EXPECT_EQ(account.Acc_Code, "1213");
    EXPECT_THAT((QStringList{CodeOf(first), CodeOf(grandson), CodeOf(second), CodeOf(last)}),
                ElementsAre("1211", "12111", "1212", "1213"));

    LoginAs(company.AddUser({.Denied = {667}}));
    Answers = {true};
    EXPECT_EQ(CodeOf(AddAccount("121999", Template::Clients, renumbering)), "121999");
}

TEST_F(AccountChart, ANewCodeAndLevelReachTheSonsOnlyWhenAgreed)
{
    account.SetClassExternalEvents(session.Host());
    for (const bool agreed : {false, true}) {
        account.SetAccInfo(15);
        account.Acc_Code = agreed ? "18" : "19";
        account.per_level = agreed ? 2 : 1;
        Answers = {agreed, agreed};
        account.update({.ReEncodeAccCode = true});
        EXPECT_EQ(CodeOf(Template::Bank), agreed ? "182" : "132");
        EXPECT_EQ(company.Count("acc_account", "per_level > 0"), agreed ? 3 : 1);
    }
}

TEST_F(AccountChart, ACardsAccountGetsAFreeNameCodeAndId)
{
    CardAccount card{
        .accname = "Sami", .acc_FatherId = Template::Clients, .acctype = AccountType::Client, .Acc_id = 500};
    EXPECT_EQ(TBC_acc_chart::Insert_acc_for_card(session, card), 500);
    TBC_acc_chart::Insert_acc_for_card(session, card);
    account.SetAccInfo(TBC_acc_chart::Insert_acc_for_card(session, card));
    EXPECT_EQ(std::tuple(account.Acc_Name, account.Acc_Code, account.Acc_FinalAcc),
              std::tuple("Sami 1 1", "1213", int(Template::BalanceSheet)));
}

TEST_F(CostCentres, AGroupStoresEachOtherMemberOnce)
{
    const int member = AddCentre("1");
    const int group = AddCentre("2");
    centre.cc_type = TDC_cc::GroupType;
    EXPECT_REFUSED(centre.SaveData(Myedit), 4303);
    centre.SubCCs = {member, group, member, 0};
    centre.SaveData(Myedit);
    centre.Load(group);
    EXPECT_THAT(centre.SubCCs, ElementsAre(member));

    centre.cc_type = 0;
    centre.SaveData(Myedit);
    EXPECT_EQ(company.Count("cc_sons"), 0);
}

TEST_F(CostCentres, RulesOfSavingAndDeleting)
{
    EXPECT_REFUSED(centre.SaveData(MyInsert), 4301);
    EXPECT_REFUSED(AddCentre(""), 243);
    const int father = AddCentre("1");
    EXPECT_REFUSED(AddCentre("1"), 4302);
    const int son = AddCentre("11", father);
    centre.Clear(true);
    EXPECT_EQ(centre.cc_Code, "12");

    centre.Load(father);
    centre.cc_Fatherid = son;
    EXPECT_REFUSED(centre.SaveData(Myedit), 4304);
    EXPECT_REFUSED(centre.Delete(), 4304);
    company.Insert("acc_sons", Sql("acc_ccid = {}", son));
    EXPECT_REFUSED(centre.Delete(), 4305);
    Db.Execute(Sql("delete from acc_sons; insert into acc_moneymoves set mm_cc = {}", son));
    centre.Load(son);
    EXPECT_REFUSED(centre.Delete(), 4305);

    Db.Execute("delete from acc_moneymoves");
    EXPECT_TRUE(centre.Delete());
    centre.Load(father);
    EXPECT_EQ(centre.cc_Sons, 0);
    EXPECT_THAT(Codes(), ElementsAre("1"));
}

TEST_F(CostCentres, RenumberingAfterAnEditMovesTheEditedCentreAndNoOther)
{
    const int father = AddCentre("1");
    const int edited = AddCentre("11", father);
    AddCentre("12", father);
    AddCentre("2");
    SetOption("ReEncodeAccCode", 1);
    centre.SetClassExternalEvents(session.Host().DialogMsg);

    centre.Load(edited);
    centre.SaveData(Myedit);
    centre.cc_Code = "1001";
    Answers = {true};
    centre.SaveData(Myedit);
    EXPECT_THAT(Codes(), ElementsAre("1", "12", "11", "2"));
    EXPECT_EQ(centre.cc_Code, "12");
}
