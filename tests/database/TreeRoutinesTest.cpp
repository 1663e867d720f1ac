#include "support/RoutinesTest.h"

namespace {

class TreeRoutines : public RoutinesTest
{
protected:
    // 11 > 12 > 13, 11 > 14, and the top classes 15 and 16.
    TreeRoutines()
    {
        Db.Execute(R"(insert into material_class (Material_Class_ID, Material_Class_Father)
                      values (11, 0), (12, 11), (13, 12), (14, 11), (15, 0), (16, 0))");
    }

    std::string Subtree(int id, const QString& separator = "", const QString& condition = "")
    {
        return Answer(Sql(R"(call acc_GetBranch({}, 'Material_Class', 'Material_Class_ID', 'Material_Class_Father', '',
                                                '', 1, 'material_classtype', 'class_sons', 'class_FId', 'class_Id',
                                                {}, {}, @res, @count);
                             select @res, @count)",
                          id, separator, condition));
    }

    std::string Fathers(int id)
    {
        return Answer(Sql(R"(call acc_GetFatherList({}, 'Material_Class_ID', 'Material_Class_Father', 'material_class',
                                                    @res, @count);
                             select @res, @count)",
                          id));
    }

    std::string BranchVariables(int id)
    {
        return Answer(
            Sql(R"(call Acc_GetBranshVariables({}, @bills, @fathers, @series, @subs, @vat, @ref, @just, @count);
                             select @fathers, @subs, @series, @vat, @count)",
                id));
    }
};

TEST_F(TreeRoutines, ASubtreeHoldsTheNodeAndAllBelowIt)
{
    EXPECT_EQ(Subtree(11), "11,12,13,14|4");
    EXPECT_EQ(Subtree(13), "13|1");
    EXPECT_EQ(Subtree(99), "99|1");
    EXPECT_EQ(Subtree(12, "\""), R"("12","13"|2)");
    EXPECT_EQ(Subtree(11, "\"", " and Material_Class_ID in (13, 15)"), R"("13"|1)");
    EXPECT_EQ(Subtree(12, "\"", " and Material_Class_ID in (15)"), "|0");
}

TEST_F(TreeRoutines, OnlyAGroupTakesInItsMembers)
{
    Db.Execute(R"(update material_class set material_classtype = 1 where Material_Class_ID = 15;
                  insert into class_sons (class_FId, class_Id) values (15, 12), (15, 13), (15, 15), (16, 14))");
    EXPECT_EQ(Subtree(15), "15,12,13|3");
    EXPECT_EQ(Subtree(16), "16|1");
}

TEST_F(TreeRoutines, FathersAreListedUpwards)
{
    const auto inLine = [&](int root, int node) {
        return Result(Sql(R"(acc_id_is_in_fatherlist({}, {}, 'Material_Class_ID', 'Material_Class_Father',
                                                     'material_class', @res))",
                          root, node));
    };
    EXPECT_EQ(Fathers(13), "13,12,11|3");
    EXPECT_EQ(inLine(11, 13), "1");
    EXPECT_EQ(inLine(13, 13), "1");
    EXPECT_EQ(inLine(13, 11), "0");
    EXPECT_EQ(inLine(1, 13), "0");
}

TEST_F(TreeRoutines, ACircleOfFathersEnds)
{
    Db.Execute("update material_class set Material_Class_Father = 13 where Material_Class_ID = 11");
    EXPECT_EQ(Subtree(12), "12,11,13,14|4");
    EXPECT_EQ(Fathers(14), "14,11,13,12|4");
}

TEST_F(TreeRoutines, SonCountsChangeOnTheFatherAlone)
{
    const auto change = [&](int id, bool raise) {
        return Answer(
            Sql(R"(call acc_ChangeSonsCount({}, 'material_class', 'Material_Class_ID', 'Material_Class_Father',
                                                      'Class_Sons', {});
                             select group_concat(Class_Sons order by Material_Class_ID)
                             from material_class where Material_Class_ID between 11 and 13)",
                id, int(raise)));
    };
    EXPECT_EQ(change(12, true), "1,0,0");
    EXPECT_EQ(change(14, true), "2,0,0");
    EXPECT_EQ(change(11, true), "2,0,0");
    EXPECT_EQ(change(12, false), "1,0,0");
    EXPECT_EQ(change(13, false), "1,0,0");
}

TEST_F(TreeRoutines, ABranchKnowsItsSeries)
{
    EXPECT_EQ(BranchVariables(0), "(0)|(0)|(0)|0|0");

    AddBranches();
    Db.Execute("insert into branch_matvat (brv_brid, brv_matid) values (1, 1)");
    EXPECT_EQ(BranchVariables(0), "(0)|(0,1,2,3)|(0,1,2,3)|0|3");
    EXPECT_EQ(BranchVariables(1), "(1,0)|(1,2)|(1,0,2)|1|3");
    EXPECT_EQ(BranchVariables(2), "(2,1,0)|(2)|(2,1,0)|1|3");
    EXPECT_EQ(BranchVariables(3), "(3,0)|(3)|(3,0)|0|3");

    Db.Execute("delete from comp_branchs");
    EXPECT_EQ(BranchVariables(0), "(0)|(0)|(0)|0|0");
}

TEST_F(TreeRoutines, ABranchMayReferToTheSourcesOfItsBillTypes)
{
    AddBranches();
    Db.Execute(R"(update comp_branchs set br_bills = '"3","4"' where br_id = 1;
                  update bill_type set btype_refbills = if(BType_ID = 3, '"1","4"', ''))");
    BranchVariables(1);
    EXPECT_EQ(Answer("select @bills, @ref, @just"), R"("3","4"|"1","3","4"|"1")");
    BranchVariables(3);
    EXPECT_EQ(Answer("select @bills, @ref, @just"), "||");
}

TEST_F(TreeRoutines, EverySiteTakesKeysFromItsOwnBlock)
{
    const auto key = [&](int wanted) {
        return Answer(Sql(R"(set @key = {};
                             call acc_GetIdForMultSync(@key, 1, 'Client_ID', 'Client', 0);
                             select @key)",
                          wanted));
    };
    Db.Execute("insert into client (Client_ID) values (7), (20000001)");
    EXPECT_EQ(key(0), "8");
    EXPECT_EQ(key(55), "55");
    Db.Execute("set @GV_Branch_br_id = 2");
    EXPECT_EQ(key(7), "20000002");
    Db.Execute("call acc_SaveOption('SiteNumber', '1', 'branch_a_options')");
    EXPECT_EQ(key(0), "10000001");
}

}  // namespace
