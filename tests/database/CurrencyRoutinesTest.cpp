#include "support/RoutinesTest.h"

// Saving and deleting a currency are tested through its class, in session/RecordsTest.cpp.
namespace {

class CurrencyRoutines : public RoutinesTest
{
protected:
    std::string Rates(int currency)
    {
        return Answer(
            Sql(R"(select group_concat(ifnull(cb_Sdate, ''), '..', ifnull(cb_Edate, ''), ' ', round(cb_CurEqaul)
                                                 order by cb_Sdate separator ', ')
                             from currency_bulletin where cb_curid = {})",
                currency));
    }
};

TEST_F(CurrencyRoutines, ANewRateEndsTheOneBeforeAndStopsAtTheNext)
{
    Db.Execute(R"(call Acc_UpdateCurrBulletin(2, 10, '2024-01-01', 1);
                  call Acc_UpdateCurrBulletin(3, 77, '2024-01-15', 1);
                  call Acc_UpdateCurrBulletin(2, 30, '2024-03-01', 1);
                  call Acc_UpdateCurrBulletin(2, 19, '2024-02-01', 1);
                  call Acc_UpdateCurrBulletin(2, 20, '2024-02-01', 1))");

    EXPECT_EQ(Rates(2), "2024-01-01..2024-01-31 10, 2024-02-01..2024-02-29 20, 2024-03-01.. 30");
    EXPECT_EQ(Rates(3), "2024-01-15.. 77");
}

TEST_F(CurrencyRoutines, RebuildingLeavesNoGapAndNoOverlap)
{
    Db.Execute(R"(insert into currency_bulletin (cb_curid, cb_Sdate, cb_Edate, cb_CurEqaul)
                  values (2, null, null, 5), (2, '2024-01-01', '2024-01-05', 10), (2, '2024-01-01', null, 10),
                         (2, '2024-02-01', '2024-02-02', 20), (3, null, null, 7), (3, null, null, 7);
                  call Acc_ReBuildCurrBulletin)");

    EXPECT_EQ(Rates(2), "..2023-12-31 5, 2024-01-01..2024-01-31 10, 2024-02-01.. 20");
    EXPECT_EQ(Rates(3), ".. 7");
}

}  // namespace
