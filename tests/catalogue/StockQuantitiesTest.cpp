#include "support/StockTest.h"

using namespace Template;

namespace {

// "store:amount", with "#serial" and "@day of expiry" where there is one.
std::string Shown(const TMatDividArr& batches)
{
    QStringList items;
    for (const Mat_Amt& batch : batches)
        items << QString("%1:%2").arg(batch.Storage_ID).arg(FloatToStr(batch.Material_Amount)) +
                     (batch.m_Sn.isEmpty() ? QString() : "#" + batch.m_Sn) +
                     (batch.Expire_Date.IsZero() ? QString() : "@" + QString::number(batch.Expire_Date.Day()));
    return items.join(' ').toStdString();
}

}  // namespace

class StockQuantities : public StockTest
{
protected:
    int PostBatch(int type, int day, Extended quantity, int expiryDay)
    {
        return ledger.Post({.Type = type,
                            .Day = day,
                            .Quantity = quantity,
                            .Unit = rice.Unit(),
                            .Set = Sql("Expire_Date = {}", DateToSql(ledger.Day(expiryDay)))});
    }
};

TEST_F(StockQuantities, LinesAndBalanceRowsAgree)
{
    EXPECT_EQ(stock.GetmatAmount(ledger.Oil), 31);
    EXPECT_EQ(stock.GetmatAmount(ledger.Oil, ledger.DollarPurchase, {ledger.LastPurchase}), -19);
    EXPECT_EQ(stock.Material_Amount_In_Storage(Oil()), 31);
    EXPECT_EQ(stock.Material_Amount_In_Storage(Oil(ledger.Main)), 26);
    EXPECT_EQ(stock.Material_Amount_In_Storage(Oil(ledger.Main), {ledger.FirstSale, ledger.Transfer}), 51);
    EXPECT_EQ(stock.Get_mat_balance(Oil(0)).mat_amount, 0);
    EXPECT_EQ(Shown(stock.Material_Amount_In_Part({.Mat_ID = ledger.Oil, .UpDate = ledger.Day(4)})), "1:15 2:10");

    Db.Execute(Sql("update storage set Storage_father_ID = {} where Storage_ID = {}", ledger.Main, ledger.Van));
    EXPECT_EQ(stock.Material_Amount_In_Storage(Oil(ledger.Main)), 26) << "the store tree is remembered";
    session.ClearCash();
    EXPECT_EQ(stock.Material_Amount_In_Storage(Oil(ledger.Main)), 31);
}

TEST_F(StockQuantities, BeforeABillRunsByDateThenIdThenLine)
{
    ledger.Post({.Day = 2, .Quantity = 100});  // entered last, dated early
    ledger.Post({.Type = SalesBill, .Quantity = 1, .Bill = ledger.FirstSale});
    const int secondLine = int(Db.maxindex("bill_detail", "Bill_Detail_ID"));

    EXPECT_EQ(stock.GetMatAmtBeforCurBill(Oil(), At(ledger.DollarPurchase, 2)), 20);
    EXPECT_EQ(stock.GetMatAmtBeforCurBill(Oil(), At(ledger.FirstSale, 3)), 140);
    EXPECT_EQ(stock.GetMatAmtBeforCurBill(Oil(), At(ledger.FirstSale, 3), {.BeforeBDId = secondLine}), 125);
    EXPECT_EQ(stock.GetMatAmtBeforCurBill(Oil(), At(999, 1)), 20);
    EXPECT_EQ(stock.GetMatAmtBeforCurBill(Oil(ledger.Van), At(ledger.BoxSale, 8), {.unit_id = ledger.Box}), 1);

    // The components that production takes are left out where the company keeps production apart.
    ledger.Post({.Type = SalesBill, .Day = 9, .Quantity = 2, .Set = "Process_Id = 1"});
    const auto now = [&] {
        return std::pair(stock.GetMatAmtBeforCurBill(Oil(), At(999, 10)),
                         Shown(stock.Material_Amount_In_Part({.Mat_ID = ledger.Oil, .UpDate = ledger.Day(10)})));
    };
    EXPECT_EQ(now(), std::pair(130.0L, std::string("1:125 2:5")));
    Options().DEF_HASManf = false;
    EXPECT_EQ(now(), std::pair(128.0L, std::string("1:123 2:5")));
}

TEST_F(StockQuantities, AShortWindowGrowsOverLaterReceiptsOnly)
{
    const auto widened = [&](Extended request) {
        const StockWindow window = stock.CorrectBillIdForRequestAMt(Oil(ledger.Main), {At(ledger.FirstSale, 3), 40},
                                                                    request, ledger.FirstSale);
        return std::tuple(window.Position.Bill, window.Position.Date.Day(), int(window.CurAmt),
                          int(window.ReservedAmt));
    };
    EXPECT_EQ(widened(40), std::tuple(ledger.FirstSale, 3, 40, 0));
    EXPECT_EQ(widened(52), std::tuple(ledger.LastPurchase + 1, 6, 55, 7));
    EXPECT_EQ(widened(90), std::tuple(ledger.LastPurchase, 6, 55, 0));
}

TEST_F(StockQuantities, ANeedIsTakenFromTheEarliestExpiry)
{
    PostBatch(PurchaseBill, 1, 5, 15);
    PostBatch(PurchaseBill, 2, 19, 25);
    PostBatch(PurchaseBill, 3, 13, 20);
    PostBatch(SalesBill, 4, 7, 15);  // two more than that batch had
    const BatchFilter filter{.Mat_ID = rice, .Expire = true};
    const TMatDividArr batches = stock.Material_Amount_In_Part(filter);
    ASSERT_EQ(Shown(batches), "1:13@20 1:17@25");
    EXPECT_EQ(batches[0].Material_AName, "Rice");

    const auto split = [&](AmountSplit need) {
        need.Batches = filter;
        need.Store_ID = ledger.Main;
        return Shown(stock.Amount_Divider(need));
    };
    EXPECT_EQ(split({.Amount = 15}), "1:13@20 1:2@25");
    EXPECT_EQ(split({.Amount = 35}), "1:13@20 1:17@25");
    EXPECT_EQ(split({.Amount = 35, .AmDiv = true}), "1:13@20 1:17@25 -1:5");
    EXPECT_EQ(split({.Amount = 15, .MAtAr = {batches[0]}}), "1:15@25");
    EXPECT_EQ(split({.Amount = 15, .CheckIfamountAvilable = true}), "1:17@25");
    EXPECT_EQ(split({.Amount = 20, .CurMatExp = ledger.Day(25), .CheckIfamountAvilable = true}), "1:17@25 1:3@20");
    Options().PreventCommaForQty = true;
    EXPECT_EQ(split({.Amount = 30, .UtEqual = 12, .AmDiv = true}), "1:12@20 1:12@25");
}

TEST_F(StockQuantities, EachSerialNumberIsABatchOfItsOwn)
{
    for (const char* serial : {"10", "9", "11"})
        ledger.Post({.Quantity = 1, .Price = 80, .Unit = rice.Unit(), .Serial = serial, .Set = "bd_sellprice = 95"});
    const int sale = ledger.Post({.Type = SalesBill, .Quantity = 1, .Unit = rice.Unit(), .Serial = "11"});
    ledger.Post({.Type = TransferBill, .Quantity = 1, .ToStore = ledger.Van, .Unit = rice.Unit(), .Serial = "10"});
    Options().SetSnPriceFromBuyBills = true;

    const BatchFilter filter{.Mat_ID = rice, .UpDate = ledger.Day(9), .HasSn = true};
    const TMatDividArr batches = stock.Material_Amount_In_Part(filter);
    ASSERT_EQ(Shown(batches), "1:1#9 2:1#10");
    EXPECT_EQ(std::pair(batches[0].Mat_Price, batches[0].MatBuyPrice), std::pair(95.0L, 80.0L));
    EXPECT_EQ(Shown(stock.Amount_Divider({.Batches = filter, .Amount = 2, .CurMatSn = "10", .JustSn = true})),
              "2:1#10");

    EXPECT_EQ(stock.GetSnAmount({.Material = rice, .Serial = "10"}), 1);
    EXPECT_EQ(stock.GetSnAmount({.Material = rice, .Store = ledger.Main, .Serial = "10"}), 0);
    EXPECT_EQ(stock.GetSnAmount({.Material = rice, .Serial = "11"}), 0);
    EXPECT_EQ(stock.GetSnAmount({.Material = rice, .Serial = "11"}, {sale}), 1);

    EXPECT_FALSE(stock.GetMatBySn("11"));
    Options().UseSnForMatSearch = true;
    EXPECT_EQ(stock.GetMatBySn("11").value().Materials, IdList({rice, rice}));
}

TEST_F(StockQuantities, StoreLimitsFallBackToTheCard)
{
    Db.Execute(Sql("update material set Material_Min = 3; insert into mat_limits set ml_matid = {}, ml_strid = {}, "
                   "ml_minlimit = 8",
                   rice.Id, ledger.Van));
    LoginAsAdmin();
    const LimitChoice least{.MInLimit = true, .GetFrmItemCardIfNoLimit = true};
    EXPECT_EQ(stock.GetMatMinMaxLimt(rice, ledger.Van, least), 8);
    EXPECT_EQ(stock.GetMatMinMaxLimt(rice, ledger.Main, least), 3);
    EXPECT_EQ(stock.GetMatMinMaxLimt(rice, ledger.Main, {.MInLimit = true, .DefVal = -1}), -1);

    const auto joined = [&](const LimitJoin& join) {
        return Db.RunSelect(Sql("select sum(ml_minlimit) from material {}", stock.addMatLimitTb(join)), 0);
    };
    EXPECT_EQ(joined({"Material_id", true, ledger.Van}), 8);
    EXPECT_EQ(joined({"Material_id", true}), 0);
    EXPECT_EQ(joined({.MatIdField = "Material_id", .StorageField = Sql("{}", ledger.Van)}), 8);
}

TEST_F(StockQuantities, AnOrderClosesWhenEveryLineIsDeliveredAsOrdered)
{
    const int order =
        company.Insert("cust_or", Sql("Order_Type = {}, Client_accid = {}", company.Insert("or_type", "Ortype_IO = 1"),
                                      ledger.Client.AccountLink));
    company.Insert("or_detail", Sql("Or_ID = {}, Process_Material_ID = {}, Amount = 10, m_count = 5, CalcUt_id = 1, "
                                    "Mat_Col2 = 'b'",
                                    order, rice.Id));
    company.Insert("mat_sections", "Sec_Name = 'Shade'");
    LoginAsAdmin();
    const auto deliver = [&](Extended quantity, int color) {
        const int bill = ledger.Post(
            {.Type = SalesBill, .Quantity = quantity, .Unit = rice.Unit(), .Sections = "~b~~~~", .Color = color});
        Db.Execute(Sql("update bill set Bill_Orgin = 1, Bill_OrginId = {} where Bill_ID = {}", order, bill));
    };
    TQuery left = Db.CreateQuery();

    deliver(4, 0);
    deliver(6, 7);
    EXPECT_FALSE(stock.CheckOrderStatus(order, &left));
    EXPECT_EQ(left["subMat"].AsFloat(), 6);
    EXPECT_EQ(left["m_count"].AsFloat(), 3);
    EXPECT_EQ(left["utname"].AsString(), "Piece");

    deliver(6, 0);
    EXPECT_TRUE(stock.CheckOrderStatus(order));
    EXPECT_EQ(company.Count("cust_or", "IS_Get = 'Y'"), 1);

    deliver(1, 0);
    Options().MatSecAsVariableut = true;
    EXPECT_FALSE(stock.CheckOrderStatus(order, &left));
    EXPECT_EQ(left["subMat"].AsFloat(), -1);
}
