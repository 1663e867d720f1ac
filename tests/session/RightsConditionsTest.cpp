// What a restricted user gets back from real rows.
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "support/SessionTest.h"

using testing::ElementsAre;
using testing::IsEmpty;

class RightsConditions : public SessionTest
{
protected:
    // Branch 2 lies under branch 1; branch 3 stands apart. The cards of these tests have ids from 100.
    RightsConditions()
    {
        Db.Execute(R"(
            insert into comp_branchs (br_id, br_fatherid, br_bills, br_bonds, br_Pn, br_pos, br_orders)
            values (1, 0, '"1","3"', '"1","2"', '', '"100","101"', '"100"'), (2, 1, '', '', '', '', ''), (3, 0, '', '', '', '', '');
            insert into user_permissions (User_Permissions_ID, Name, User_Name, Password, Is_Active, per_level)
            values (5, 'Sami', 'sami', upper(md5('word')), 'Y', 1))");
    }

    void LogIn(int branch, const Sql& rights = "per_level = 1")
    {
        Db.Execute(Sql("update user_permissions set {} where User_Permissions_ID = 5", rights));
        ASSERT_TRUE(session.authenticate("sami", "word", branch));
    }

    IdList Ids(const Sql& table, const Sql& id, const Sql& condition, int least = 100)
    {
        return Db.SelectIds(Sql("select {} from {} where {} >= {} {} order by 1", id, table, id, least, condition));
    }

    const TBc_Functions& functions = *session.Functions;
};

TEST_F(RightsConditions, AccountsAndClients)
{
    Db.Execute(R"(insert into acc_account (Acc_Id, acc_brid, per_level, Acc_IsFreez, Acc_Type)
                  values (100, 0, 0, 'N', 0), (101, 2, 1, 'Y', 0), (102, 3, 0, 'N', 0), (103, 1, 2, 'N', 0),
                         (104, 1, 0, 'N', 0), (105, 0, 0, 'N', 1);
                  insert into client (Client_ID, Client_Acc_ID, client_brid, per_level)
                  select Acc_Id, Acc_Id, acc_brid, per_level from acc_account where Acc_Id >= 100)");
    const auto accounts = [&](AccountScope scope) {
        return Ids("acc_account", "Acc_Id", functions.AddGeneralAccCondtions(scope));
    };
    const auto clients = [&] { return Ids("client", "Client_ID", functions.AddGeneralCLientCondtions()); };

    LogIn(0);
    EXPECT_THAT(accounts({}), ElementsAre(100, 101, 102, 104, 105));

    LogIn(1, "Perm_AccCard = '100,101,102,103'");
    EXPECT_THAT(accounts({}), ElementsAre(100, 101, 105));
    EXPECT_THAT(accounts({.FilterDisActiveItems = true}), ElementsAre(100, 105));
    EXPECT_THAT(accounts({.AddPerLevelCondition = false}), ElementsAre(100, 101, 103, 104, 105));
    EXPECT_THAT(clients(), ElementsAre(100, 101));
}

TEST_F(RightsConditions, StoresCostCentresClassesAndMaterials)
{
    // In each tree 101 to 103 lie under the branch's 100; 102 is of a higher level and 103 is not permitted.
    Db.Execute(R"(
        insert into storage (Storage_ID, Storage_father_ID, per_level)
        values (100, 0, 0), (101, 100, 0), (102, 100, 2), (103, 100, 0), (104, 0, 0);
        insert into acc_costcenter (CC_Id, cc_Fatherid, per_level)
        select Storage_ID, Storage_father_ID, per_level from storage where Storage_ID >= 100;
        insert into material_class (Material_Class_ID, Material_Class_Father, per_level)
        select CC_Id, cc_Fatherid, per_level from acc_costcenter;
        insert into material (Material_id, Material_Class_ID, per_level, mat_isfrez)
        select CC_Id, CC_Id, per_level, if(CC_Id = 101, 'Y', 'N') from acc_costcenter;
        update comp_branchs set br_sotre = '100', br_cc = 100, br_Class = '100' where br_id = 1)");
    LogIn(1, "Perm_StorCard = '100,101,102,104', Perm_CcCard = Perm_StorCard, Perm_ClassCard = Perm_StorCard");

    EXPECT_THAT(Ids("storage", "Storage_ID", functions.AddGeneralStorCondtions()), ElementsAre(100, 101));
    EXPECT_THAT(Ids("storage", "Storage_ID", functions.AddGeneralStorCondtions({.Brid = 3})),
                ElementsAre(100, 101, 104));
    EXPECT_THAT(Ids("acc_costcenter", "CC_Id", functions.AddGeneralCCCondtions()), ElementsAre(100, 101));
    EXPECT_THAT(Ids("material_class", "Material_Class_ID", functions.AddGeneralClassCondtions()),
                ElementsAre(100, 101));
    EXPECT_THAT(Ids("material", "Material_id", functions.AddGeneralMatCondtions()), ElementsAre(100, 101));
    EXPECT_THAT(Ids("material", "Material_id",
                    functions.AddGeneralMatCondtions({.FilterDisActiveItems = true, .AddPerLevelCondition = false})),
                ElementsAre(100, 102));
}

TEST_F(RightsConditions, BillLinesOfPermittedStores)
{
    Db.Execute(R"(insert into bill_detail (Bill_Detail_ID, Store_From_ID, Store_To_ID, bd_delvstor)
                  values (100, 7, 0, 7), (101, 0, 7, 0), (102, 0, 0, 0), (103, 8, 0, 8), (104, 7, 0, 8), (105, 0, 8, 0),
                         (106, 0, 0, 7), (107, 0, 0, 8))");
    LogIn(0, "Perm_StorCard = '7'");
    EXPECT_THAT(Ids("bill_detail", "Bill_Detail_ID", functions.AddGeneralBillDetailsCondtions()),
                ElementsAre(100, 101, 106));
    EXPECT_THAT(Ids("bill_detail", "Bill_Detail_ID",
                    functions.AddGeneralBillDetailsCondtions("bill_detail", StorelessLines::Shown)),
                ElementsAre(100, 101, 102, 106));
}

TEST_F(RightsConditions, PeopleBranchesAndPaymentTypes)
{
    Db.Execute(R"(insert into delegate (Del_ID, del_brid) values (100, 0), (101, 1), (102, 3);
                  insert into driver (driver_id, driver_brid) select Del_ID, del_brid from delegate;
                  insert into user_permissions (User_Permissions_ID, user_brid) select Del_ID, del_brid from delegate;
                  insert into paytype (pt_id, Pt_brid, pt_type) select Del_ID, del_brid, 1 from delegate)");
    LogIn(1, "Perm_BranchCard = '1,3'");
    const auto delegates = [&] { return Ids("delegate", "Del_ID", functions.AddGeneralDelegateCondtions()); };
    const auto payTypes = [&] { return Ids("paytype", "pt_id", functions.AddGeneralPayTypeCondtions()); };

    EXPECT_THAT(delegates(), ElementsAre(100, 101));
    EXPECT_THAT(payTypes(), ElementsAre(100, 101));
    EXPECT_THAT(Ids("driver", "driver_id", functions.AddGeneralDriverCondtions()), ElementsAre(100, 101));
    EXPECT_THAT(Ids("user_permissions", "User_Permissions_ID", functions.AddGeneralUserCondtions()),
                ElementsAre(100, 101));
    EXPECT_THAT(Ids("comp_branchs", "br_id", functions.AddGeneralBranchCondtions(), 0), ElementsAre(1));
    EXPECT_THAT(Ids("comp_branchs", "br_id", functions.AddGeneralBranchCondtions({.FilterBranches = false}), 0),
                ElementsAre(1, 3));

    session.Options->Cur_Use_PosProperty = "1";
    session.Options->Cur_PosDel = 101;
    session.Options->Cur_Paytypes = {100, 102};
    EXPECT_THAT(delegates(), ElementsAre(101));
    EXPECT_THAT(payTypes(), ElementsAre(100));
}

TEST_F(RightsConditions, DocumentTypesNeedBothTheBranchAndTheUser)
{
    Db.Execute(R"(insert into pos (id) values (100), (101), (102);
                  insert into or_type (Ortype_Id) values (100), (101);
                  insert into permission_details (user_id, per_type, per_type_det, permission)
                  values (5, 1, 3, '0'), (5, 2, 2, '0'), (5, 4, 100, '0'))");
    LogIn(1);
    const auto bills = [&](BillTypeScope scope) {
        return Ids("bill_type", "BType_ID", functions.AddBranshBill(scope), 0);
    };

    EXPECT_THAT(bills({}), ElementsAre(1));
    EXPECT_THAT(bills({.addUserPermissions = false}), ElementsAre(1, 3));
    EXPECT_THAT(Ids("bond_type", "bn_typeid", functions.AddBranshBn(), 0), ElementsAre(1));
    EXPECT_THAT(Ids("paper_notetype", "pnt_id", functions.AddBranshPn("pnt_id"), 0), IsEmpty());
    EXPECT_THAT(Ids("or_type", "Ortype_Id", functions.AddBranshOrder()), IsEmpty());
    EXPECT_THAT(Ids("or_type", "Ortype_Id", functions.AddBranshOrder(false)), ElementsAre(100));
    session.Options->Cur_Pospos = 101;
    EXPECT_THAT(Ids("pos", "id", functions.AddBranshPos()), ElementsAre(100, 101));
    EXPECT_THAT(Ids("pos", "id", functions.AddBranshPos(true)), ElementsAre(101));

    Db.Execute(R"(insert into permission_details (user_id, per_type, per_type_det, permission)
                  select 5, 1, BType_ID, '0' from bill_type where BType_ID != 3;
                  update bill_type set btype_refbills = if(BType_ID = 1, '"2"', ''))");
    LogIn(1);
    EXPECT_THAT(bills({}), IsEmpty());
    EXPECT_THAT(bills({.GetRefBillType = true}), ElementsAre(2));
}

TEST_F(RightsConditions, PricesAreHiddenWithoutTheirPrivilege)
{
    LogIn(0, "Permision = concat(repeat('0', 435), '1')");
    const auto price = [&](int kind, bool check) {
        const Sql column = functions.AddPricetoSql(kind, "price", {.addas = true, .ACheckPricePrivilage = check});
        return Db.Query(Sql("select {} from (select 7 as price) prices", column))["price"].AsInteger();
    };
    EXPECT_EQ(price(1, true), 7);
    EXPECT_EQ(price(0, true), 0);
    EXPECT_EQ(price(9, true), 0);
    EXPECT_EQ(price(0, false), 7);
}

TEST_F(RightsConditions, ATemplateReplacesTheRightsOfItsFollowers)
{
    Db.Execute(
        R"(insert into user_pertemplate (template_ID, Permision, per_level, Perm_StorCard) values (2, '101', 2, '7');
                  insert into user_permissions (User_Permissions_ID, user_tempid, autoupdate_template) values (6, 2, 'N');
                  update user_permissions set user_tempid = 2, autoupdate_template = 'Y' where User_Permissions_ID = 5;
                  insert into permission_details (user_id, per_type, per_type_det, permission) values (-2, 1, 1, '01'), (5, 1, 2, '0'))");
    const auto rights = [&](int user) {
        return Db.RunSelect(Sql(R"(select concat_ws(' ', Permision, per_level, Perm_StorCard,
                                                    (select group_concat(permission) from permission_details where user_id = {}))
                                   from user_permissions where User_Permissions_ID = {})",
                                user, user),
                            "");
    };
    functions.updateuserTemplate(2);
    EXPECT_EQ(rights(5), "101 2 7 01");
    EXPECT_NE(rights(6), rights(5));

    functions.applytemplatetouser(5, -5);
    functions.applytemplatetouser(6, -5);
    EXPECT_EQ(rights(6), "101 2 7 01");
}
