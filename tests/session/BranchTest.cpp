#include "session/Branch.h"
#include "session/options/Options.h"
#include "support/SessionTest.h"

using testing::ElementsAre;

// The main branch, North with its sub-branch Hill, and South.
class Branches : public SessionTest
{
protected:
    IdList Visible(const Sql& select, const Sql& condition)
    {
        return Db.SelectIds(Sql("{} where true {} order by 1", select, condition));
    }

    TBC_branch& branch = *session.Branch;
    const int north = company.AddBranch({.BillTypes = IdList{1, 15}, .CashAccount = Template::Bank});
    const int hill = company.AddBranch({.Father = north, .BillTypes = IdList{1, 2}});
    const int south = company.AddBranch({.Name = "South", .BillTypes = IdList{2}, .CashAccount = 14});
};

TEST_F(Branches, DocumentsAreSeenDownwardsAndCardsAlongTheWholeLine)
{
    const Sql all = "select br_id from comp_branchs";
    LoginAsAdmin();
    EXPECT_EQ(
        Visible(all, branch.addbranshConditionToSql("br_id") + branch.adbranshConditionForCardToSql("br_id")).size(),
        4);
    EXPECT_THAT(Visible(all, branch.addbranshSonsoSql(north, "br_id")), ElementsAre(north, hill));
    EXPECT_THAT(Visible(all, branch.adbranshConditionForCardToSql(hill, "br_id")), ElementsAre(0, north, hill));

    LoginAsAdmin(hill);
    EXPECT_THAT(Visible(all, branch.AddBranchConditionForBranch("comp_branchs")), ElementsAre(hill));
    EXPECT_THAT(Visible(all, branch.addbranshConditionToSql("br_id", "or br_name = 'South'")),
                ElementsAre(hill, south));
    EXPECT_THAT(Visible(all, branch.adbranshConditionForCardToSql("br_id")), ElementsAre(0, north, hill));
}

TEST_F(Branches, StoresClassesAndCentresIncludeTheirSonsAndThePointOfSaleNarrowsThem)
{
    const int depot = company.AddStore(), shelf = company.AddStore({.Father = depot});
    const int food = company.AddClass(), oils = company.AddClass({.Father = food});
    const int fleet = company.AddCostCentre(), van = company.AddCostCentre({.Father = fleet});
    company.AddCostCentre();
    const int oil = company.AddMaterial({.Class = oils}), soap = company.AddMaterial();
    company.AddMaterial({.Class = oils});
    const int shop =
        company.AddBranch({.Stores = {depot}, .Classes = {food}, .Materials = {oil, soap}, .CostCentre = fleet});
    const auto stores = [&](int branchId) {
        return Visible("select Storage_ID from storage",
                       branch.AddBranchConditionForStor("storage", "Storage_ID", branchId));
    };
    const auto classes = [&] {
        return Visible("select Material_Class_ID from material_class",
                       branch.AddBranchConditionForClass("Material_Class_ID"));
    };
    EXPECT_THAT(stores(shop), ElementsAre(depot, shelf));

    LoginAsAdmin(shop);
    EXPECT_THAT(stores(0), ElementsAre(depot, shelf));
    EXPECT_THAT(classes(), ElementsAre(food, oils));
    EXPECT_THAT(Visible("select CC_Id from acc_costcenter", branch.AddBranchConditionForCC("acc_costcenter")),
                ElementsAre(fleet, van));
    EXPECT_THAT(Visible("select Material_id from material", branch.AddBranchConditionForMat("material.Material_id")),
                ElementsAre(oil));

    session.Options->Cur_Use_PosProperty = "1";
    session.Options->Cur_PosStor = {Template::MainStore, shelf};
    session.Options->Cur_PosClasses = {Template::GeneralClass, oils};
    EXPECT_THAT(stores(0), ElementsAre(shelf));
    EXPECT_THAT(classes(), ElementsAre(oils));
}

TEST_F(Branches, TransactionsNeedABranchThatIsOpenToThem)
{
    LoginAsAdmin(north);
    EXPECT_REFUSED(branch.CheckTransActionOverBranch(0), 1326);
    EXPECT_TRUE(branch.CheckTransActionOverBranch(north));

    session.Options->LockMainBranch = true;
    EXPECT_REFUSED(branch.CheckTransActionOverBranch(north), 1327);
    EXPECT_TRUE(branch.CheckTransActionOverBranch(hill));

    session.Options->Cur_BranchId = south;
    session.Options->Cur_BranchSonsArr = {south};
    EXPECT_REFUSED(branch.CheckTransActionOverBranch(hill), 1327);
}

TEST_F(Branches, GiveTheDefaultsOfTypesAndAccounts)
{
    LoginAsAdmin();
    EXPECT_THAT(branch.GetDefBranchesForType(BranchRecordType::Bill, 2), ElementsAre(south, hill));
    EXPECT_EQ(branch.GetDefBranshForTypeSessionBranchIfMultiDefaults(BranchRecordType::Bill, 2), 0);
    EXPECT_FALSE(branch.CheckIfBranchHaveBillType(north, 5));
    EXPECT_TRUE(branch.CheckIfBranchHaveBillType(north, 15));
    EXPECT_EQ(branch.GetFinallAccForBransh(0, FinalAccountType::ProfitAndLoss), Template::ProfitAndLoss);
    EXPECT_EQ(branch.GetFinallAccForBransh(south, FinalAccountType::Trading), Template::Trading);
    EXPECT_EQ(branch.GetCompanyBranchList(CompanyId).RecordCount(), 4);

    LoginAsAdmin(north);
    EXPECT_EQ(branch.GetDefBranshForTypeSessionBranchIfMultiDefaults(BranchRecordType::Bill, 2), hill);
    EXPECT_EQ(branch.GetDefBranshForType(BranchRecordType::Bill, 7), north);
    EXPECT_EQ(branch.GetDefaultCashAccForBranch(0, Template::Cash), Template::Cash);
    EXPECT_EQ(branch.GetDefaultCashAccForBranch(hill, Template::Cash), Template::Bank);
    EXPECT_EQ(branch.GetDefaultCashAccForBranch(south, Template::Cash), 14);
    EXPECT_EQ(branch.GetDefSectionBransh(company.Insert("section", Sql("sec_brid = {}", hill))), hill);
}

TEST_F(Branches, SpecialVatIsTheBranchsOwnOrItsFathers)
{
    company.Insert("branch_matvat", Sql("brv_brid = {}, brv_matid = 1, brv_vatper = 5", north));
    company.Insert("branch_matvat", Sql("brv_brid = {}, brv_matid = 2, brv_vatper = 5", north));
    company.Insert("branch_matvat", Sql("brv_brid = {}, brv_matid = 2, brv_vatval = 3", hill));
    LoginAsAdmin(hill);
    session.Options->EnableVat = true;

    EXPECT_TRUE(branch.GetBranshSpecialVatIsUsePecent(0, 1, false));
    EXPECT_FALSE(branch.GetBranshSpecialVatIsUsePecent(0, 2, true));
    EXPECT_TRUE(branch.GetBranshSpecialVatIsUsePecent(north, 2, false));
    EXPECT_FALSE(branch.GetBranshSpecialVatIsUsePecent(south, 1, false));
}
