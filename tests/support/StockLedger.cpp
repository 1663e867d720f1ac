#include "support/StockLedger.h"
#include "core/QorvanGlobalProcs.h"

namespace {

Sql SectionsOf(const LedgerLine& line)
{
    return line.Sections.isEmpty() ? "null" : QuotedSqlStr(line.Sections);
}

// The balance rows of the line's key, in all stores.
Sql RowsOf(const LedgerLine& line, int material)
{
    return Sql(
        "mat_id = {} and matbal_sn = {} and mat_col <=> {} and mat_colorid = {} and mat_cc = {} and mat_brid = {}",
        material, line.Serial, SectionsOf(line), line.Color, line.CostCentre, line.Branch);
}

}  // namespace

StockLedger::StockLedger(TestCompany& company, bool withBills)
    : Van(company.AddStore({.Name = "Van"})), Dollar(company.AddCurrency({.Name = "Dollar", .Rate = DollarRate})),
      Oil(company.AddMaterial({.Name = "Oil", .SellPrice = 11, .BuyPrice = 4, .Units = {{"Box", 10}}})),
      Piece(Oil.Units[0]), Box(Oil.Units[1]), Client(company.AddClient()),
      Supplier(company.AddClient({.IsSupplier = true})), FCompany(company)
{
    if (!withBills)
        return;
    using namespace Template;
    FirstPurchase = Post({.Day = 1, .Quantity = 20, .Price = 5, .Cost = 5, .Client = Supplier});
    DollarPurchase =
        Post({.Day = 2, .Quantity = 2, .Price = 35, .Cost = 6, .Unit = Box, .InDollars = true, .Client = Supplier});
    FirstSale = Post({.Type = SalesBill, .Day = 3, .Quantity = 12, .Price = 10, .Gift = 3, .Client = Client});
    Transfer = Post({.Type = TransferBill, .Day = 4, .Quantity = 10, .Price = 6, .ToStore = Van});
    SalesReturn = Post({.Type = SalesReturnBill, .Day = 5, .Quantity = 5, .Price = 10, .Client = Client});
    LastPurchase = Post({.Day = 6, .Quantity = 10, .Price = 10, .Cost = 7, .Client = Supplier});
    PurchaseReturn = Post({.Type = PurchaseReturnBill, .Day = 7, .Quantity = 4, .Price = 10, .Client = Supplier});
    BoxSale =
        Post({.Type = SalesBill, .Day = 8, .Quantity = 0.5, .Price = 120, .Store = Van, .Unit = Box, .Client = Client});
}

int StockLedger::Post(LedgerLine line)
{
    Tconnection& db = FCompany.Db;
    line.Store = line.Store ? line.Store : Main;
    line.Unit = line.Unit ? line.Unit : Piece;
    FCost = line.Cost != 0 ? line.Cost : FCost;

    const TQuery facts = db.Query(Sql("select Ut_Mat_ID, Ut_Equal, BType_iO, WorkasResturn from units, bill_type "
                                      "where Ut_Id = {} and BType_ID = {}",
                                      line.Unit, line.Type));
    const int material = facts[0].AsInteger();
    const Extended factor = facts[1].AsFloat();
    const bool entersStore = facts[2].AsInteger() == 1;
    const bool isReturn = facts[3].AsBoolean();
    const int from = entersStore ? 0 : line.Store;
    const int to = entersStore ? line.Store : line.ToStore;
    const Extended rate = line.InDollars ? DollarRate : 1;

    if (line.Bill == 0)
        line.Bill = FCompany.Insert(
            "bill",
            Sql(R"(Bill_Type_ID = {}, bill_tid = {}, Movement_Date = {}, Cur_Id = {}, Cur_Equal = {},
                           Client_ID = {}, bill_brid = {}, cc_id = {}, User_ID = 1)",
                line.Type, db.maxindex("bill", "bill_tid", "Bill_Type_ID", line.Type) + 1, DateToSql(Day(line.Day)),
                line.InDollars ? Dollar : 1, rate, line.Client, line.Branch, line.CostCentre));
    db.Execute(Sql("update bill set total = total + {} where Bill_ID = {}", line.Quantity * line.Price, line.Bill));
    const int id = FCompany.Insert(
        "bill_detail",
        Sql(R"(Bill_ID = {}, Process_Material_ID = {}, Unit_ID = {}, Amount = {}, Mat_Gift = {},
                              Price = {}, costprice = {}, costBuyprice = {}, Store_From_ID = {}, Store_To_ID = {},
                              m_sn = {}, mat_col = {}, bd_colorid = {}, mat_cc = {})",
            line.Bill, material, line.Unit, line.Quantity * factor, line.Gift, line.Price, line.Price,
            FCost * factor / rate, from, to, line.Serial, SectionsOf(line), line.Color, line.CostCentre));
    if (!line.Set.IsEmpty())
        db.Execute(Sql("update bill_detail set {} where Bill_Detail_ID = {}", line.Set, id));

    const Extended amount = line.Quantity * factor + line.Gift;
    Extended value = line.Price * rate * amount / factor;
    // Goods bought come in at what their purchase booked, at the cent, which the line keeps.
    if (entersStore && !isReturn && from == 0) {
        value = RoundToDigits(line.Price * amount / factor, -2) * rate;
        db.Execute(Sql("update bill_detail set bd_bookcost = {} where Bill_Detail_ID = {}", value, id));
    }
    if (from != 0)
        Move(line, material, from, -amount, -value, isReturn);
    if (to != 0) {
        Move(line, material, to, amount, value, !isReturn);
        db.Execute(Sql("update mat_balancing set mat_lastcost = {} where {}", FCost, RowsOf(line, material)));
    }
    return line.Bill;
}

void StockLedger::Move(const LedgerLine& line, int material, int store, Extended amount, Extended value, bool onBuySide)
{
    const Sql row("{} and storage_id = {}", RowsOf(line, material), store);
    if (FCompany.Count("mat_balancing", row) == 0)
        FCompany.Insert("mat_balancing",
                        Sql(R"(mat_id = {}, storage_id = {}, matbal_sn = {}, mat_col = {},
                                                mat_colorid = {}, mat_cc = {}, mat_brid = {})",
                            material, store, line.Serial, SectionsOf(line), line.Color, line.CostCentre, line.Branch));
    const Sql side =
        onBuySide
            ? Sql("mat_inamount = mat_inamount + {}, mat_intotalprice = mat_intotalprice + {}", amount, value)
            : Sql("mat_outamount = mat_outamount + {}, mat_outtotalprice = mat_outtotalprice + {}", -amount, -value);
    FCompany.Db.Execute(
        Sql("update mat_balancing set mat_amount = mat_amount + {}, mat_totalprice = mat_totalprice + {}, {} where {}",
            amount, value, side, row));
}
