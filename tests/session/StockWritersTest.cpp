#include "session/writers/StockWriters.h"
#include "session/writers/UnitWriters.h"
#include "support/SessionTest.h"

using StockWriters = SessionTest;

TEST_F(StockWriters, MovementsAccumulateOnTheRowOfTheirKey)
{
    const int oil = company.AddMaterial();
    StockKey key{.Material = oil, .Store = 1, .Spec = {.ColorId = 4}, .Serial = "S'1"};
    const int row = insup_mat_balancing(
        session, {.Key = key, .InAmount = 10, .InTotalPrice = 50, .WriteTotals = true, .LastCost = 5});
    key.Serial = "S2";
    EXPECT_EQ(insup_mat_balancing(session, {.Key = key, .OutAmount = 4, .OutTotalPrice = 20, .WriteTotals = true}),
              row);
    QList<Sql> queued;
    insup_mat_balancing(session, {.OutAmount = 9, .Amount = -1, .BalanceId = row}, &queued);
    EXPECT_EQ(company.Stock(oil), 6);
    Db.Execute(Sql::Join(queued, "\n"));
    EXPECT_EQ(company.Count("mat_balancing",
                            R"(mat_amount = 5 and mat_inamount = 10 and mat_outamount = 4 and mat_totalprice = 30
                                                and mat_lastcost = 5 and mat_col is null and mat_colorid = 0)"),
              1);

    company.Insert("mat_sections", "Sec_Name = 'Batch'");
    SetOption("SepeateCostBySn", 1);
    key.Sections = {"a~b", "c"};
    const int batch = insup_mat_balancing(session, {.Key = key, .InAmount = 1});
    EXPECT_EQ(insup_mat_balancing(session, {.Key = key, .InAmount = 1}), batch);
    EXPECT_EQ(company.Count("mat_balancing", "mat_amount = 2 and mat_col = 'ab~c~~~~' and matbal_sn = 'S2'"), 1);
}

// A value finer than the columns keep is put in as the column keeps it, so that taking it back again leaves the totals
// as they were: 1.00000000005 in and out, rounded with the sums, had left 0.0000000001.
TEST_F(StockWriters, AMovementTakenBackLeavesTheTotalsAsTheyWere)
{
    const StockKey key{.Material = company.AddMaterial(), .Store = 1};
    const int row =
        insup_mat_balancing(session, {.Key = key, .InAmount = 3, .InTotalPrice = 7.5L, .WriteTotals = true});
    for (const Extended value : {1.00000000005L, 2.00000000015L, 0.33333333333333L}) {
        insup_mat_balancing(session, {.Key = key, .InAmount = 1, .InTotalPrice = value, .WriteTotals = true});
        insup_mat_balancing(session, {.Key = key, .InAmount = -1, .InTotalPrice = -value, .WriteTotals = true});
    }
    EXPECT_EQ(Db.RunSelect(Sql("select concat(mat_amount, ' ', mat_intotalprice, ' ', mat_totalprice) "
                               "from mat_balancing where id = {}",
                               row),
                           QString()),
              "3.0000000000 7.5000000000 7.5000000000");
}

// Movements of several rows at once write what they would write one by one, and only where every row exists once.
TEST_F(StockWriters, MovementsOfSeveralRowsGoTogetherOnlyWhereEachRowExistsOnce)
{
    const int oil = company.AddMaterial();
    const int rice = company.AddMaterial();
    const int tea = company.AddMaterial();
    for (const int material : {oil, rice})
        insup_mat_balancing(
            session,
            {.Key = {.Material = material, .Store = 1}, .InAmount = 10, .InTotalPrice = 50, .WriteTotals = true});
    const auto rows = [&] {
        return Db.SelectTexts(Sql(R"(select concat_ws('/', 1e0 * mat_amount, 1e0 * mat_inamount, 1e0 * mat_outamount,
                                                1e0 * mat_intotalprice, 1e0 * mat_outtotalprice, 1e0 * mat_totalprice,
                                                1e0 * mat_statstic)
                                     from mat_balancing where mat_id in ({}, {}, {}) order by mat_id)",
                                  oil, rice, tea));
    };

    EXPECT_TRUE(insup_mat_balancings(
        session, {{.Key = {.Material = oil, .Store = 1}, .OutAmount = 4, .OutTotalPrice = 20.5, .WriteTotals = true},
                  {.Key = {.Material = rice, .Store = 1}, .OutAmount = 1.25, .Statistic = -2}}));
    EXPECT_EQ(rows(), QStringList({"6/10/4/50/20.5/29.5/0", "8.75/10/0/50/0/50/0"}));

    const QStringList before = rows();
    EXPECT_FALSE(insup_mat_balancings(session, {{.Key = {.Material = oil, .Store = 1}, .OutAmount = 1},
                                                {.Key = {.Material = tea, .Store = 1}, .InAmount = 1}}));
    EXPECT_FALSE(insup_mat_balancings(session, {{.Key = {.Material = oil, .Store = 1}, .OutAmount = 1},
                                                {.Key = {.Material = oil, .Store = 1}, .OutAmount = 1}}));
    EXPECT_EQ(rows(), before);
}

TEST_F(StockWriters, RequiredAmountsAddUpAndNeverFallBelowZero)
{
    const auto require = [&](Extended amount) {
        return insup_required_mat(session, {.rm_mat_id = 7, .rm_str_id = 1, .rm_amount = amount});
    };
    const int id = require(3);
    EXPECT_EQ(require(2), id);
    EXPECT_EQ(require(0), 0);
    EXPECT_EQ(require(-6), 0);
    EXPECT_EQ(Db.RunSelect("select sum(rm_amount) from required_mat", 0), 5);
}

TEST_F(StockWriters, OnlyAChangeOfPriceIsLogged)
{
    const TestMaterial oil = company.AddMaterial({.SellPrice = 10});
    const UnitRecord unit{{.Ut_Sell_Price = 12}, oil.Unit()};
    for (int times = 0; times < 2; ++times)
        insup_units(session, Myedit, unit, {.PricesOnly = true, .LogReprice = true, .RepriceId = 3});
    EXPECT_EQ(company.Count("units", "Ut_Sell_Price = 12 and Ut_Name = 'Piece'"), 1);
    EXPECT_EQ(company.Count("mat_reprice_det"), 1);
    EXPECT_EQ(
        company.Count("mat_reprice_det", Sql("mat_oldsellprice = 10 and mat_sellprice = 12 and mat_id = {}", oil.Id)),
        1);
}
