#include "catalogue/Units.h"
#include "core/sql/WorkTables.h"
#include "support/StockTest.h"

using namespace PriceKind;
using namespace Template;
using testing::ElementsAre;

namespace {

class Prices : public StockTest
{
protected:
    Extended Price(int kind, const PriceOptions& options = {}) const { return Price(kind, Oil(), options); }
    Extended Price(int kind, const StockKey& key, const PriceOptions& options) const
    {
        return stock.GetMatPriceWithPS(kind, key, {.Unit = ledger.Piece}, options);
    }

    // "key:price" for each row, through the work table.
    QStringList Listed(const PriceListSql& list)
    {
        WorkTables tables(*session.Connection);
        list.CreateTable(tables);
        QStringList rows;
        for (const Row& row :
             session.Connection->Query(Sql("select {}, MP from MatPr_temp order by 1", list.Keys.last())))
            rows << (list.Keys.size() > 1 ? row[0].AsString() + u':' : QString()) + row[1].AsString();
        return rows;
    }

    void SetBranchPrice(int branch, Extended sellPrice, int currency = 1)
    {
        company.Insert("branch_matprice", Sql("brp_brid = {}, brp_utid = {}, brp_curid = {}, brp_sellprice = {}",
                                              branch, ledger.Piece, currency, sellPrice));
    }

    int AddCampaign(const Sql& header, const Sql& line)
    {
        const int id = company.Insert(
            "mat_discount",
            "discount_start_date = curdate() - interval 3 day, discount_end_date = curdate(), discount_prtype = -10");
        Db.Execute(Sql("update mat_discount set {} where discount_id = {}", header, id));
        Db.Execute(Sql("insert into mat_discount_det set discount_id = {}, {}", id, line));
        return id;
    }
};

TEST_F(Prices, EveryKindInBothUnitsAndCurrencies)
{
    Db.Execute(R"(update units set Ut_HG_Price = 9 * Ut_Equal, Ut_G_Price = 8 * Ut_Equal, Ut_Exp_Price = 14 * Ut_Equal,
                                   Ut_Dis_Price = 13 * Ut_Equal)");
    // The averages count the transfer on both sides: 360 for 56 pieces in, 220 for 25 out.
    const std::map<int, double> ofPiece{
        {Buy, 4},
        {Sell, 11},
        {HalfWholesale, 9},
        {Wholesale, 8},
        {Export, 14},
        {Distributor, 13},
        {LastBuy, 10},
        {LastBuyGross, 10},
        {LastBuyFromClient, 10},
        {LastSell, 12},
        {LastSellToClient, 12},
        {LastSellGrossToClient, 12},
        {AverageBuy, 360.0 / 56},
        {AverageSell, 8.8},
        {HighestBuy, 10},
        {LowestBuy, 5},
        {HighestSell, 12},
        {LowestSell, 10},
        {ActualAverage, 7},
        {Cost, 0},
        {LastReceiptCost, 0},
        {23, 0},
        {-5, 0},
    };
    for (const auto& [kind, price] : ofPiece) {
        SCOPED_TRACE(kind);
        const double precision = kind == AverageBuy ? 0.0005 : 1e-9;
        EXPECT_NEAR(double(Price(kind)), price, precision);
        EXPECT_NEAR(double(stock.GetMatPriceWithPS(kind, Oil(), {ledger.Box, ledger.Dollar, 2})), price * 10 / 2,
                    precision);
    }
    // Before the first sale, 30 pieces are the 20 at 5 and 10 of those at 7.
    EXPECT_FIGURE(
        Price(Fifo, {.requestAmt = 30, .IgnorBillId = ledger.FirstSale, .CurrentBillMOvementDAta = ledger.Day(3)}),
        170.0 / 30);

    TBC_mat_unit box(session);
    box.getunit_byid(ledger.Box);
    EXPECT_THAT((QList{box.PSLBPrice(), box.PSLSPrice(), box.PSActualMedBuyPrice(), box.PSMSPrice(), box.PSMBPrice(),
                       box.PSMaxSellPrice(), box.PSMinBuyPrice()}),
                ElementsAre(100, 120, 70, 88, IsAmount(64.286L), 120, 50));
}

TEST_F(Prices, LastPriceFollowsDateBillAndClient)
{
    EXPECT_FIGURE(Price(LastBuy, {.Uptodate = ledger.Day(5)}), 7);
    EXPECT_FIGURE(Price(LastBuy, {.IgnorBillId = ledger.LastPurchase}), 7);
    EXPECT_FIGURE(Price(HighestBuy, {.IgnorBillId = ledger.LastPurchase}), 7);

    const int other = company.AddClient();
    EXPECT_FIGURE(Price(LastSellToClient, {.ClientId = other}), 0);
    EXPECT_FIGURE(Price(LastSellToClient, {.ClientId = other, .SecondaryPrtype = Sell}), 11);
    EXPECT_FIGURE(Price(LastSell, {.ClientId = other}), 12);

    const int sale = ledger.Post({.Type = SalesBill, .Day = 7, .Quantity = 1, .Price = 30, .Client = other});
    ledger.Post({.Type = SalesBill, .Quantity = 2, .Price = 20, .Bill = sale, .Set = "costprice = 18, bd_vatval = 4"});
    EXPECT_FIGURE(Price(LastSell), 12);  // the later day, not the later bill
    // The price of the unit, not the line's net share of its bill (18), whether the prices hold the VAT or not.
    EXPECT_FIGURE(Price(LastSellToClient, {.ClientId = other}), 20);
    EXPECT_FIGURE(Price(LastSellGrossToClient, {.ClientId = other}), 20);
    Db.Execute("update bill_type set btype_usettc = 'Y'");
    EXPECT_FIGURE(Price(LastSellToClient, {.ClientId = other}), 20);

    ledger.Post({.Day = 9, .Price = 50, .Gift = 2});
    ledger.Post({.Day = 10, .Price = 60});
    EXPECT_FIGURE(Price(LastBuy), 50);
    EXPECT_FIGURE(Price(HighestBuy), 10);
}

TEST_F(Prices, LastYearsBooksAnswerWhenThisYearsCannot)
{
    Tconnection old(EmptyDatabase("last year"));
    for (const Sql& table : QList<Sql>{"bill", "bill_detail", "bill_type", "units", "currency_bulletin"})
        old.Execute(Sql("create table {} as select * from {}.{}", table, Identifier(CompanyDatabase), table));
    Db.Execute("delete from bill_detail");
    EXPECT_FIGURE(Price(LastBuy), 0);

    Options().LastYearFile = "last year";
    EXPECT_FIGURE(Price(LastBuy), 10);
    EXPECT_FIGURE(stock.GetMatLastPrice(LastBuy, Oil(), {.Unit = ledger.Piece}, {.TryLastYear = false}), 0);
}

TEST_F(Prices, OptionsThatSeparateCostsNarrowTheHistory)
{
    const int centre = company.AddCostCentre();
    const int branch = company.AddBranch();
    ledger.Post({.Day = 1,
                 .Quantity = 1,
                 .Price = 3,
                 .Store = ledger.Van,
                 .Branch = branch,
                 .Serial = "A'1",
                 .CostCentre = centre,
                 .Set = "bd_sellprice = 33"});
    const StockKey key{.Material = ledger.Oil, .Serial = "A'1", .CostCentre = centre, .Branch = branch};

    for (bool* option : {&Options().SepeateCostBySn, &Options().SepeatecostByCC, &Options().SepeatecostByBr}) {
        *option = true;
        EXPECT_FIGURE(Price(AverageBuy, key, {}), 3);
        *option = false;
    }
    Options().SeperateMatCostForStor = true;
    EXPECT_FIGURE(Price(AverageBuy, Oil(ledger.Van), {}), 5.727);  // 63 for 11

    Options().SepeatecostByCC = true;
    EXPECT_FIGURE(Price(LastBuy, {.Material = ledger.Oil, .CostCentre = centre}, {}), 3);
    EXPECT_FIGURE(Price(LowestBuy), 5);

    EXPECT_FIGURE(Price(Sell, key, {}), 11);
    Options().SetSnPriceFromBuyBills = true;
    EXPECT_FIGURE(Price(Sell, key, {}), 33);
}

TEST_F(Prices, PrivilegesHidePricesAndTheirKinds)
{
    const auto kinds = [&](const PriceKindChoices& choices) {
        QList<int> codes;
        for (const CodedChoice& choice : stock.FillListWithPrice(choices))
            codes << choice.Code;
        return codes;
    };
    EXPECT_THAT(kinds({.PrType = PriceKindSet::Buying, .AddNoPrice = true, .PriceList = {Sell, All}}),
                ElementsAre(-1, 0, 1, 4, 21, 6, 12));
    EXPECT_THAT(kinds({.PrType = PriceKindSet::WithFifo,
                       .WithActualMedBuyPrice = true,
                       .addclientsprice = true,
                       .AddAllPrices = true}),
                ElementsAre(0, 1, 2, 3, 17, 18, 4, 21, 5, 14, 22, 15, 6, 16, 7, 8, 9, 10, 11, 13, 12, -10));

    LoginAs(company.AddUser({.Denied = {436, 440, 441, 442, 444, 448}}));
    for (const int kind : {Sell, LastSell, AverageBuy, ActualAverage, HighestBuy}) {
        EXPECT_FIGURE(Price(kind), 0) << kind;
        EXPECT_EQ(Price(kind, {.IgnorPricePrivilage = true}) != 0, kind != Sell) << kind;
        EXPECT_EQ(stock.PriceIndexToPriceName(kind), "");
    }
    EXPECT_FIGURE(Price(LastBuy), 0);  // a net purchase price is a cost
    EXPECT_THAT(kinds({.PrType = PriceKindSet::UnitCard}), ElementsAre(0, 2, 3, 17, 18));

    const TQuery card = Db.Query(
        Sql(R"(select {} as stored {} from units
                                        join currency on Cur_id = 1 left join branch_matprice on brp_utid = Ut_Id
                                        where Ut_Id = {})",
            stock.GetStandardPrField(Sell, {.Currency = {ledger.Dollar, 2}, .AddBranchPrice = true}),
            stock.AddStandardPricessToSql({.Currency = {ledger.Dollar, 2}, .AddComma = true, .SetBranchPrice = true}),
            ledger.Piece));
    EXPECT_FIGURE(card["stored"].AsFloat(), 5.5);
    EXPECT_FIGURE(card["Ut_BuyPrice"].AsFloat(), 2);
    EXPECT_FIGURE(card["Ut_Sell_Price"].AsFloat(), 0);
}

TEST_F(Prices, ClientBeforeGroupBeforeBranchBeforeFatherBeforeCard)
{
    const int father = company.AddBranch();
    const int branch = company.AddBranch({.Father = father});
    const auto price = [&] {
        const Extended card = Price(Sell, {.Material = ledger.Oil, .Branch = branch}, {});
        return stock.CheckclientspecialPr({ledger.Oil, {ledger.Dollar, 2}, ledger.Client, card, Sell, branch},
                                          {.Unit = ledger.Piece});
    };
    const auto agree = [&](const Sql& with) {
        company.Insert("clientspecialpr", Sql("cps_matid = {}, cps_utid = {}, {}", ledger.Oil.Id, ledger.Piece, with));
    };

    EXPECT_FIGURE(price(), 11);
    SetBranchPrice(father, 6, ledger.Dollar);
    EXPECT_FIGURE(price(), 12);
    SetBranchPrice(branch, 13);
    agree("cps_groupid = 2, cps_price = 99");
    EXPECT_FIGURE(price(), 13);
    EXPECT_FALSE(stock.CheckIfBillMustRePriceForNewClient({ledger.Oil}, 0, ledger.Client));
    agree("cps_groupid = 1, cps_price = 7");
    EXPECT_FIGURE(price(), 14);
    EXPECT_TRUE(stock.CheckIfBillMustRePriceForNewClient({ledger.Oil}, ledger.Client, 0));
    EXPECT_FALSE(stock.CheckIfBillMustRePriceForNewClient({rice}, 0, ledger.Client));
    agree(Sql("cps_clientid = {}, cps_price = 0", ledger.Client.Id));
    EXPECT_FIGURE(price(), 0);

    EXPECT_FIGURE(Price(Sell), 11);
    LoginAsAdmin(branch);
    EXPECT_FIGURE(Price(Sell), 13);
    EXPECT_FIGURE(Price(Buy), 4);  // the branch left it at 0
}

TEST_F(Prices, BranchVatReplacesTheMaterialsOwn)
{
    const int father = company.AddBranch();
    const int branch = company.AddBranch({.Father = father});
    const auto vat = [&](int material) { return stock.GetBranshSpecialVat(branch, material, {2, 1500}, {1, 1}); };
    Options().EnableVat = true;
    EXPECT_FALSE(vat(ledger.Oil));

    company.Insert("branch_matvat", Sql("brv_brid = {}, brv_matid = {}, brv_vatval = 2.5", father, ledger.Oil.Id));
    EXPECT_EQ(vat(ledger.Oil), (MaterialVat{false, 2.5, 3750}));
    EXPECT_EQ(vat(rice), (MaterialVat{true, 0, 0}));
    company.Insert("branch_matvat", Sql("brv_brid = {}, brv_matid = {}, brv_vatper = 15", branch, ledger.Oil.Id));
    EXPECT_EQ(vat(ledger.Oil), (MaterialVat{true, 15, 0}));
    Options().EnableVat = false;
    EXPECT_FALSE(vat(ledger.Oil));
}

TEST_F(Prices, TheMostSpecificCampaignOfTheHourWins)
{
    const Sql ofOil("mat_id = {}, mat_discount_per = 5", ledger.Oil.Id);
    const auto discount = [&](int pos = 0) {
        return stock.GetMatDiscount(ledger.Oil, {.posid = pos, .prtpe = Sell, .BillCurEqual = 4, .ItemUtEQual = 12});
    };
    const auto at = [&](int hour) {
        session.Connection->Execute(Sql("set timestamp = unix_timestamp(curdate() + interval {} hour)", hour));
        return discount().DiscountId;
    };

    AddCampaign("discount_end_date = curdate() - interval 1 day", ofOil);
    AddCampaign("discount_prtype = 3", ofOil);
    EXPECT_EQ(discount(), MaterialDiscount{});

    Db.Execute(Sql("insert into material_class_relations set material_id = {}, class_id = 77", ledger.Oil.Id));
    const int ofClass = AddCampaign("discount_posid = 0", "mat_type = 2, mat_id = 77, mat_discount_val = 2");
    EXPECT_EQ(discount(), (MaterialDiscount{6, ofClass, true}));

    const int atTill = AddCampaign("discount_posid = 3", ofOil);
    const int night = AddCampaign("discount_start_time = '22:00', discount_end_time = '02:00'", ofOil);
    const int noon = AddCampaign("discount_start_time = '12:00', discount_end_time = '14:00'", ofOil);
    EXPECT_THAT((QList{at(3), at(14), at(21), at(23), at(1)}), ElementsAre(ofClass, noon, ofClass, night, night));
    EXPECT_EQ(discount(3), (MaterialDiscount{5, atTill, false}));

    EXPECT_FALSE(stock.CheckIfBillMustReDiscountForNewClient({ledger.Oil}, {77}, 0, ledger.Client));
    company.Insert("clientdiscount", Sql("ClientId = {}, MatType = 2, matid = 77", ledger.Client.Id));
    EXPECT_TRUE(stock.CheckIfBillMustReDiscountForNewClient({ledger.Oil}, {77}, 0, ledger.Client));
    EXPECT_FALSE(stock.CheckIfBillMustReDiscountForNewClient({ledger.Oil}, {77}, ledger.Client, ledger.Client));
}

TEST_F(Prices, ListsGiveOneRowForEachMaterial)
{
    EXPECT_THAT(Listed(stock.getLastPriceslist(LastBuy, {})), ElementsAre("10"));
    EXPECT_THAT(Listed(stock.getLastPriceslist(LastBuyGross, {}, {.UptoDAte = ledger.Day(5)})), ElementsAre("7"));
    EXPECT_THAT(Listed(stock.getLastPriceslist(LastSell, {.matid = ledger.Oil})), ElementsAre("12"));
    EXPECT_THAT(Listed(stock.getLastPriceslist(LastReceiptCost, {})), ElementsAre("7"));
    EXPECT_THAT(Listed(stock.GetMedPriceList(AverageSell, {.Currency = {ledger.Dollar, 2}})), ElementsAre("4.4"));
    EXPECT_THAT(Listed(stock.GetActualMedPriceList({}, false)), ElementsAre("7"));
    EXPECT_THAT(Listed(stock.GetMaxMinPricePriceslist(LowestBuy, {})), ElementsAre("5"));
    EXPECT_THAT(Listed(stock.GetMaxMinPricePriceslist(HighestSell, {.ConDitionMateriaTb = "material"})),
                ElementsAre("12"));
    EXPECT_THAT(Listed(stock.GetMaxMinPricePriceslist(HighestSell, {.MultiMat = IdList{rice}})), ElementsAre());
    EXPECT_THAT(Listed(stock.getLastPriceslist(LastBuy, {.BillTypes = IdList{OpeningStockBill}})), ElementsAre());

    Db.Execute(Sql("delete from currency_bulletin; insert into currency_bulletin set cb_curid = {}, cb_CurEqaul = 5",
                   ledger.Dollar));
    const PriceListFilter inDollars{.Currency = {ledger.Dollar, 2}};
    EXPECT_THAT(Listed(stock.getLastPriceslist(LastBuy, inDollars)), ElementsAre("2"));
    EXPECT_THAT(Listed(stock.getLastPriceslist(LastBuy, inDollars, {.UseGivenRate = true})), ElementsAre("5"));
}

TEST_F(Prices, ListsKeepKeysApartAndHiddenStoresOut)
{
    Options().SeperateMatCostForStor = true;
    const QString van = QString::number(ledger.Van);
    EXPECT_THAT(Listed(stock.getLastPriceslist(LastSell, {})), ElementsAre("1:10", van + ":12"));
    EXPECT_THAT(Listed(stock.getLastPriceslist(LastReceiptCost, {})), ElementsAre("1:7", van + ":6"));
    EXPECT_THAT(Listed(stock.GetActualMedPriceList({}, true)), ElementsAre("1:7", van + ":7"));
    const int branch = company.AddBranch({.Stores = {ledger.Van}});
    EXPECT_THAT(Listed(stock.GetMedPriceList(AverageBuy, {.brid = branch, .CheckPermissions = true})),
                ElementsAre(van + ":6"));

    ledger.Post({.Day = 1, .Quantity = 1, .Price = 3, .Serial = "S"});
    PriceListFilter all{.SeperateSn = true};
    all.SeperateColor = all.SeperateSize = all.SeperateSource = all.SeperatePercent = all.SeperateCC = all.SeperateBr =
        true;
    EXPECT_EQ(Listed(stock.getLastPriceslist(LastBuy, all)).size(), 2);
    EXPECT_EQ(Listed(stock.GetMaxMinPricePriceslist(HighestBuy, all)).size(), 2);
    EXPECT_EQ(Listed(stock.GetMedPriceList(AverageBuy, all)).size(), 3);

    Options().UseStorLimit = true;
    const TQuery limits =
        Db.Query(Sql("select {} {} from (select 5 as ml_maxlimit, null as ml_minlimit) as store",
                     stock.GetMatMax({"9"}), stock.GetMatMin({.FIeld = "2", .asfield = "least", .AddComma = true})));
    EXPECT_EQ(limits[0].AsInteger(), 5);
    EXPECT_EQ(limits["least"].AsInteger(), 2);
}

TEST_F(Prices, TheMostSoldUnitBecomesTheOneForSelling)
{
    ledger.Post({.Type = SalesBill, .Quantity = 1, .Unit = ledger.Box});
    Db.Execute("update units set Ut_Def = if(UT_Order = 1, 3, 0)");
    stock.UpdateUnitsDefaultsBySellings();
    EXPECT_THAT(Db.SelectIds("select Ut_Def from units order by Ut_Id"), ElementsAre(2, 1, 3));
}

}  // namespace
