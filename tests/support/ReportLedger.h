// The fixture of the reports' tests: one company whose books are written through the real bills, vouchers and paper
// notes, with figures worked out by hand. Today is 20 March 2024, and all days are in that month.
//
// Oil (general class) comes in pieces and boxes of 10 and always costs 5; Rice (class Grain) costs 2. The dollar's rate
// is 2. Samir (group 1) is the client of the delegate Ali, Huda (group Wholesale) that of Omar; so are their bills.
//
//   day  document        party     store  lines                                             total
//    1   FirstPurchase   Supplier  Main   100 oil at 5, 50 rice at 2                         600
//    2   DollarPurchase  Supplier  Main   2 boxes at 25 dollars                              100
//    3   Transfer                  Main   30 oil, to Van
//    4   FirstSale       Samir     Main   10 oil at 10 and 2 as a gift, 5 rice at 4; 20 off  100
//    5   BoxSale         Huda      Van    1 box at 90, less 10 %; due on the 10th, unpaid     81
//    6   CashSale        Samir     Van    3 oil at 10, paid in cash                           30
//    7   SecondSale      Samir     Main   4 oil at 10                                         40
//    8   SalesReturn     Samir     Main   2 oil of SecondSale                                 20
//    9   DollarSale      Huda      Main   10 rice at 2 dollars; number 6, so 5 is missing     40
//   10   PurchaseReturn  Supplier  Main   5 rice at 2                                         10
//   11   Receipt         Samir            cash                                                30
//   12   Cheque          Samir            number 701, due on the 15th, when 25 is collected   40
//   13   Payment         Supplier         cash                                               100
//   14   PaidCheque      Supplier         number 702, due on the 18th, open                  200
//
// Net sales are 271 (291 before the bill's discount): Samir 150, Huda 121. Purchases are 690.
// Balances: Samir 50, Huda 121, Supplier -390. Oil: Main 76, Van 17. Rice: Main 30.
#pragma once

#include "reports/stock/StockLines.h"
#include "support/ReportRun.h"
#include "support/SessionTest.h"

struct PostingValues;
class TBC_Bond;

class ReportLedger : public SessionTest
{
protected:
    ReportLedger();
    ~ReportLedger() override;  // checks the books

    static DateTime March(int day) { return DateTime::FromDate(2024, 3, day); }

    // For what a test adds. Each answers the document's id.
    int SaveBill(int day, TestCompany::Bill bill);
    int SaveVoucher(int day, int type, const QList<PostingValues>& lines);
    // With what the voucher needs beyond its lines.
    int SaveVoucher(DateTime date, int type, const QList<PostingValues>& lines,
                    const std::function<void(TBC_Bond&)>& prepare, bool posted = true);
    // Cash from a client; below 0, to him. A delegate is named on the client's line, as the visit's form names him.
    int SaveReceipt(int day, const TestClient& client, Extended value, int delegate = 0);
    // Likewise; the delegate is the note's.
    int SaveCheque(int day, const TestClient& client, Extended value, int dueDay, int delegate = 0);
    void Collect(int day, int noteId, Extended value);
    // Targets of Ali, Samir and a driver, for grain, and an industry order from FirstSale.
    void AddTargetsAndOrders();
    // Oil becomes tracked by serial numbers, and the oil of FirstPurchase and FirstSale carries one.
    void TrackOilBySerial();
    // A change of the sell price of a material's base unit, logged on the 20th at 10:00.
    void Reprice(const TestMaterial& material, Extended sellPrice);

    FixedClock Clock{March(20)};

    static constexpr int Main = 1;
    const int Van = company.AddStore({.Name = "Van"});
    const int Dollar = company.AddCurrency({.Name = "Dollar", .Rate = 2});
    const int Grain = company.AddClass({.Name = "Grain"});
    const TestMaterial Oil =
        company.AddMaterial({.Name = "Oil", .SellPrice = 10, .BuyPrice = 5, .Units = {{"Box", 10}}});
    const TestMaterial Rice = company.AddMaterial({.Name = "Rice", .Class = Grain, .SellPrice = 4, .BuyPrice = 2});
    const int Ali = company.AddDelegate({.Name = "Ali"});
    const int Omar = company.AddDelegate({.Name = "Omar"});
    const int Wholesale = company.Insert("cust_group", "Group_Code = '2', Group_Name = 'Wholesale'");
    const TestClient Samir = company.AddClient({.Name = "Samir", .Delegate = Ali});
    const TestClient Huda = company.AddClient({.Name = "Huda", .Group = Wholesale, .Delegate = Omar});
    const TestClient Supplier = company.AddClient({.Name = "Supplier", .IsSupplier = true});

    int FirstPurchase = 0, DollarPurchase = 0, Transfer = 0, FirstSale = 0, BoxSale = 0, CashSale = 0, SecondSale = 0,
        SalesReturn = 0, DollarSale = 0, PurchaseReturn = 0;
    int Receipt = 0, Payment = 0;    // vouchers
    int Cheque = 0, PaidCheque = 0;  // paper notes

private:
    void WriteBills();

    int FLastChequeNumber = 700;
};

// While it lives the reports read the lines of every company in ranges of bills at once, as over a large one.
class LinesReadInRanges
{
public:
    LinesReadInRanges() { BillsSharedOutFrom = 1; }
    ~LinesReadInRanges() { BillsSharedOutFrom = FKept; }
    Q_DISABLE_COPY_MOVE(LinesReadInRanges)

private:
    const int FKept = BillsSharedOutFrom;
};

// The same books with what the balance reports tell apart. Each voucher is of 1 March or later but the first:
//
//   day         voucher                      debit                       credit
//   1 January   Opening (an opening entry)   Cash 1000                   Capital 1000
//   16          NorthRent (branch North)     Rent 70, cost centre Shop   Cash 70
//   17          Unposted (not posted)        Rent 15, cost centre Hall   Cash 15
//
// Shop and Hall are under the cost centre Stores. The first day of the books is 1 January.
class AccountLedger : public ReportLedger
{
protected:
    AccountLedger();

    const int North = company.AddBranch({.Name = "North"});
    const int Stores = company.AddCostCentre({.Name = "Stores"});
    const int Shop = company.AddCostCentre({.Name = "Shop", .Father = Stores});
    const int Hall = company.AddCostCentre({.Name = "Hall", .Father = Stores});
    int Opening = 0, NorthRent = 0, Unposted = 0;  // vouchers
};
