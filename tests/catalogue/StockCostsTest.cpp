#include "support/StockTest.h"

using namespace Template;

class StockCosts : public StockTest
{
protected:
    Extended Before(const StockKey& key, BillPosition bill, CostBeforeBillOptions options = {.ExceptBillItems = true})
    {
        stock.ForgetRecentCosts();
        return stock.GetMatCostPriceBeforeBill(key, pieces, bill, options).Cost;
    }
    Extended LastCost(int material, const Sql& rows = "true")
    {
        return Db.RunSelect(Sql("select max(mat_lastcost) from mat_balancing where mat_id = {} and {}", material, rows),
                            -1.0L);
    }

    const PriceBasis pieces{.Unit = ledger.Piece};
    const PriceBasis boxesInDollars{.Unit = ledger.Box, .Currency = ledger.Dollar, .Rate = 2};
    const StockKey ofRice{.Material = rice};
};

TEST_F(StockCosts, TheAverageWeighsTheBalanceRows)
{
    const CostAndAmount boxes = stock.GetMatCostPrice(Oil(), boxesInDollars, {.GetMatAmount = true});
    EXPECT_FIGURE(boxes.Cost, 35);
    EXPECT_FIGURE(boxes.Amount, 3.1);
    EXPECT_EQ(stock.GetMatCostPrice(ofRice, pieces).Cost, 0);
    EXPECT_FIGURE(stock.getActualMatMedAvg(Oil(), pieces), 7);
    EXPECT_FIGURE(stock.getActualMatMedAvg(Oil(), pieces, {ledger.FirstSale, ledger.Day(3)}), 6);
    EXPECT_FIGURE(stock.getActualMatMedAvg(Oil(), pieces, {0, ledger.Day(2), true, ledger.DollarPurchase}), 5);

    Db.Execute("update mat_balancing set mat_amount = if(storage_id = 1, 0, 3), mat_lastcost = storage_id * 10");
    EXPECT_FIGURE(stock.GetMatCostPrice(Oil(ledger.Van), pieces).Cost, 17.5);
    Options().SeperateMatCostForStor = true;
    EXPECT_FIGURE(stock.GetMatCostPrice(Oil(ledger.Van), pieces).Cost, 20);
}

TEST_F(StockCosts, AReceiptMovesTheRunningAverage)
{
    const CostAndAmount second =
        stock.GetMatCostPriceBeforeBill(Oil(), boxesInDollars, At(ledger.DollarPurchase, 2),
                                        {.ExceptBillItems = true, .AddAmount = 20, .AddAmountPrice = 140});
    EXPECT_FIGURE(second.Cost, 30);
    EXPECT_FIGURE(second.Amount, 20);

    EXPECT_FIGURE(Before(Oil(), At(ledger.LastPurchase, 6)), 6);
    EXPECT_FIGURE(Before(Oil(), At(ledger.LastPurchase, 6), {}), 7);
    EXPECT_FIGURE(Before(Oil(), At(ledger.LastPurchase, 6), {.uptoBillId = ledger.LastPurchase, .uptobilldetailid = 1}),
                  6);
    EXPECT_FIGURE(Before(ofRice, At(99, 9), {.AddAmount = 4, .AddAmountPrice = 10}), 2.5);
    EXPECT_FIGURE(Before(Oil(), At(ledger.FirstPurchase, 1)), 0);
    EXPECT_FIGURE(Before(Oil(), At(ledger.FirstPurchase, 1), {.ExceptBillItems = true, .GetLastCostIfNotExists = true}),
                  5);

    ledger.Post({.Type = SalesBill, .Day = 9, .Quantity = 35});
    EXPECT_FIGURE(Before(Oil(), At(99, 10)), 7) << "the last cost stands without stock";
    EXPECT_FIGURE(Before(Oil(), At(99, 10), {.AddAmount = 10, .AddAmountPrice = 90}), 9);
}

TEST_F(StockCosts, TheSalesOfADayCanBeKeptOutOfItsCost)
{
    ledger.Post({.Type = SalesBill, .Day = 9, .Quantity = 21});
    const CostBeforeBillOptions purchase{.AddAmount = 10, .AddAmountPrice = 111};
    EXPECT_FIGURE(Before(Oil(), At(99, 9), purchase), (70 + 111) / 20.0);
    Options().FixCostDurSameDay = true;
    EXPECT_FIGURE(Before(Oil(), At(99, 9), purchase), 8);
    EXPECT_FIGURE(stock.GetLAstCostBuyPRiceBeforeBill(Oil(), pieces, At(1, 6), true), 10);

    Options().SeperateMatCostForStor = true;
    EXPECT_EQ(stock.GetMatCostPriceBeforeBill(Oil(ledger.Main), pieces, At(99, 4)).Amount, 25);
    EXPECT_EQ(stock.GetMatCostPriceBeforeBill(Oil(ledger.Van), pieces, At(99, 4)).Amount, 10);
}

TEST_F(StockCosts, CallsWithinTwoSecondsBuildOnEachOther)
{
    FixedClock clock(ledger.Day(20));
    const auto addLine = [&] {
        return stock.GetMatCostPriceBeforeBill(ofRice, pieces, At(99, 9), {.AddAmount = 2, .AddAmountPrice = 10}).Cost;
    };
    ledger.Post({.Quantity = 6, .Price = 3, .Cost = 3, .Unit = rice.Unit()});
    EXPECT_FIGURE(addLine(), 3.5);
    clock.Advance(1999);
    EXPECT_FIGURE(addLine(), 3.8);
    clock.Advance(2000);
    EXPECT_FIGURE(addLine(), 3.5);

    const auto last = [&] { return stock.GetLAstCostBuyPRiceBeforeBill(ofRice, pieces, At(99, 9), true); };
    EXPECT_FIGURE(last(), 3);
    ledger.Post({.Quantity = 1, .Price = 4, .Unit = rice.Unit()});
    EXPECT_FIGURE(last(), 3);
    clock.Advance(2000);
    EXPECT_FIGURE(last(), 4);
}

TEST_F(StockCosts, TheLastReceiptGivesItsPriceOrItsCost)
{
    const auto last = [&](BillPosition bill, bool price) {
        return stock.GetLAstCostBuyPRiceBeforeBill(Oil(), boxesInDollars, bill, price);
    };
    EXPECT_FIGURE(last(At(ledger.LastPurchase, 6), true), 35);
    EXPECT_FIGURE(last(At(ledger.LastPurchase, 6), false), 30);
    EXPECT_FIGURE(last(At(ledger.FirstPurchase, 1), true), 25) << "the oldest receipt";

    ledger.Post({.Type = PurchaseReturnBill, .Day = 9, .Quantity = 1, .Price = 8});
    EXPECT_FIGURE(last(At(99, 9), true), 50);
    Options().ReturnBuyEffectCost = true;
    EXPECT_FIGURE(last(At(99, 9), true), 40);
}

TEST_F(StockCosts, ADeletedBillLeavesTheCostOfTheReceiptBefore)
{
    company.Insert("mat_sections", "Sec_Name = 'Shade'");
    LoginAsAdmin();
    Transaction transaction(*session.Connection);
    const auto cost = [&] { return stock.GetMatCostPrice(Oil(), pieces).Cost; };

    stock.UpdateMatLastCostForBill({.bill_id = ledger.LastPurchase, .ExceptBill = ledger.LastPurchase});
    EXPECT_FIGURE(cost(), 6);
    stock.UpdateMatLastCostForBill({.BillTypeList = IdList()});
    stock.UpdateMatLastCostForBill({.FrmDate = ledger.Day(7), .todate = ledger.Day(9)});
    stock.UpdateMatLastCostForBill({.Matid = rice});
    EXPECT_FIGURE(cost(), 6);
    stock.UpdateMatLastCostForBill({.todate = ledger.Day(1), .Matid = ledger.Oil});
    EXPECT_FIGURE(cost(), 7);
}

TEST_F(StockCosts, FifoTakesTheOldestOfWhatIsLeft)
{
    TFiFoList list;
    const auto batches = [&] {
        QStringList items;
        for (const TFiFoRec& batch : list.List)
            items << FloatToStr(batch.Amount) + "x" + FloatToStr(batch.Value);
        return items.join(' ').toStdString();
    };
    const auto now = [&](const StockKey& key, const PriceBasis& basis, FifoRequest request) {
        request.FiFoList = &list;
        return stock.Get_Mat_FifoPriceBeforBill(key, basis, {}, request);
    };

    // 31 on hand: 16 of the dollar purchase, the 5 returned at their cost and the last 10. The transfer is no receipt.
    EXPECT_FIGURE(now(Oil(), pieces, {.RequestAmt = 25}), (16 * 7 + 5 * 6 + 4 * 10) / 25.0);
    EXPECT_EQ(batches(), "16x7 5x6 4x10");
    EXPECT_FIGURE(now(Oil(), pieces, {}), 242 / 31.0);
    EXPECT_FIGURE(now(Oil(), boxesInDollars, {.RequestAmt = 1, .ReversedAmount = 1}), 33);
    EXPECT_EQ(batches(), "0.6x35 0.4x30");
    EXPECT_FIGURE(now(Oil(), pieces, {.RequestAmt = 2, .EffectAVG = true}), 6);
    EXPECT_FIGURE(now(Oil(), pieces, {.RequestAmt = 2, .ReturnAmt = 5}), 6);
    EXPECT_FIGURE(now(Oil(ledger.Van), pieces, {.RequestAmt = 2}), 6);
    EXPECT_EQ(batches(), "");

    EXPECT_FIGURE(stock.Get_Mat_FifoPriceBeforBill(Oil(), pieces, At(ledger.FirstSale, 3), {.RequestAmt = 25}), 5.4);
    EXPECT_FIGURE(
        stock.Get_Mat_FifoPriceBeforBill(Oil(), pieces, At(ledger.FirstSale, 3), {.RequestAmt = 50, .FiFoList = &list}),
        6.4);
    EXPECT_EQ(batches(), "20x5 20x7 5x6 5x10");

    ledger.Post({.Type = SalesBill, .Day = 9, .Quantity = 31});
    EXPECT_FIGURE(now(Oil(), pieces, {.RequestAmt = 1}), 10) << "without stock, the last buying price";
}

// Two lots of rice, 10 at 2 and then 30 at 6, that differ in one part of their key.
struct Separation
{
    const char* Name;
    bool OptionColumns::*Option;
    std::function<void(LedgerLine&, StockKey&, int lot)> Mark;
};

class SeparatedCosts : public StockCosts, public testing::WithParamInterface<Separation>
{
};

TEST_P(SeparatedCosts, EachLotKeepsItsOwnQuantityAndCost)
{
    const Separation& separation = GetParam();
    Db.Execute("insert into mat_specdef (msd_sectionid) values (0), (0)");
    company.AddBranch();
    company.AddBranch();
    if (!separation.Option)
        company.Insert("mat_sections", "Sec_Name = 'Shade'");
    SetOption("EnabelMultiItemSpecification", 1);
    LoginAsAdmin(0);
    if (separation.Option)
        Options().*separation.Option = true;

    StockKey keys[2];
    for (int lot : {1, 2}) {
        const Extended price = lot == 1 ? 2 : 6;
        LedgerLine line{.Day = lot, .Quantity = price * 5, .Price = price, .Cost = price, .Unit = rice.Unit()};
        keys[lot - 1] = {.Material = rice, .Store = ledger.Main};
        separation.Mark(line, keys[lot - 1], lot);
        ledger.Post(line);
    }
    const StockKey& first = keys[0];
    const Sql firstRow("id = {}", stock.GetMAtBalancingINdex(first));

    Db.Execute("update mat_balancing set mat_lastcost = 0");
    stock.UpdateMatLastCostForBill({.Matid = rice});
    EXPECT_FIGURE(stock.GetMatCostPrice(first, pieces).Cost, 2);
    EXPECT_FIGURE(stock.GetMatCostPrice(keys[1], pieces).Cost, 6);
    EXPECT_EQ(stock.Get_mat_balance(first, {ledger.BoxSale + 2}).mat_amount, 10);
    EXPECT_EQ(stock.GetMatAmtBeforCurBill(first, At(99, 9)), 10);
    EXPECT_FIGURE(Before(first, At(99, 9), {.AddAmount = 10, .AddAmountPrice = 40}), 3);
    EXPECT_FIGURE(stock.GetLAstCostBuyPRiceBeforeBill(first, pieces, At(99, 9), true), 2);
    EXPECT_FIGURE(stock.Get_Mat_FifoPrice(first, pieces, {.RequestAmt = 5}), 2);
    EXPECT_FIGURE(stock.Get_Mat_FifoPriceBeforBill(first, pieces, At(99, 9), {.RequestAmt = 5}), 2);

    stock.UpdateMatLastCost(first, 2.5, {.UnitFactor = 1});
    EXPECT_FIGURE(LastCost(rice, firstRow), 2.5);
    EXPECT_FIGURE(LastCost(rice), 6);
}

const Separation Separations[] = {
    {"Store", &OptionColumns::SeperateMatCostForStor,
     [](auto& line, auto& key, int lot) { line.Store = key.Store = lot; }},
    {"Serial", &OptionColumns::SepeateCostBySn,
     [](auto& line, auto& key, int lot) { line.Serial = key.Serial = QString("%1'\\").arg(lot); }},
    {"Colour", &OptionColumns::SepeatecostBySpecifications,
     [](auto& line, auto& key, int lot) { line.Color = key.Spec.ColorId = lot; }},
    {"CostCentre", &OptionColumns::SepeatecostByCC,
     [](auto& line, auto& key, int lot) { line.CostCentre = key.CostCentre = lot; }},
    {"Branch", &OptionColumns::SepeatecostByBr, [](auto& line, auto& key, int lot) { line.Branch = key.Branch = lot; }},
    {"Sections", nullptr,
     [](auto& line, auto& key, int lot) {
         key.Sections[2] = QString::number(lot);
         line.Sections = QString("~~%1~~~").arg(lot);
     }},
};
INSTANTIATE_TEST_SUITE_P(By, SeparatedCosts, testing::ValuesIn(Separations),
                         [](const auto& test) { return test.param.Name; });
