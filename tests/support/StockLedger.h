// A small stock ledger whose figures are worked out by hand, written by plain SQL: bills, lines and balance rows, but
// no vouchers. Log in again after making it. Post adds further bills; StockLedger(company, false) starts without any.
//
// Oil comes in pieces and in boxes of 10. The dollar's rate is 2. All days are in March 2024.
//
//   day  bill            store         quantity          price       on hand   average cost
//    1   FirstPurchase   Main          20 pieces         5             20        5
//    2   DollarPurchase  Main          2 boxes           35 dollars    40        6    (7 a piece)
//    3   FirstSale       Main          12 + 3 as gift    10            25        6
//    4   Transfer        Main to Van   10                              25        6
//    5   SalesReturn     Main          5                 10            30        6
//    6   LastPurchase    Main          10                10            40        7
//    7   PurchaseReturn  Main          4                 10            36        7
//    8   BoxSale         Van           half a box        120           31        7
//
// So Main holds 26 and Van 5. The card sells a piece at 11 and buys it at 4.
#pragma once

#include "support/company/TestCompany.h"

struct LedgerLine
{
    int Type = Template::PurchaseBill;
    int Day = 1;
    Extended Quantity = 0;  // in the line's unit
    Extended Price = 0;     // gross and net, for one such unit in the bill's currency
    Extended Cost = 0;      // the average after the line, for a base unit in the base currency; 0 keeps the last one
    int Store = 0;          // 0: Main
    int ToStore = 0;        // of a transfer
    int Unit = 0;           // 0: a piece of oil
    Extended Gift = 0;      // in base units
    bool InDollars = false;
    int Client = 0;
    int Branch = 0;
    // The rest of the balance key.
    QString Serial = {};
    QString Sections = {};  // packed
    int Color = 0;
    int CostCentre = 0;
    int Bill = 0;  // adds the line to this bill
    Sql Set = {};  // of the line
};

class StockLedger
{
public:
    explicit StockLedger(TestCompany& company, bool withBills = true);

    // Answers the bill's id. Stores share their costs, as they do while no option separates them.
    int Post(LedgerLine line);
    static DateTime Day(int day) { return DateTime::FromDate(2024, 3, day); }

    static constexpr Extended DollarRate = 2;
    static constexpr int Main = 1;
    const int Van;
    const int Dollar;
    const TestMaterial Oil;
    const int Piece;
    const int Box;
    const TestClient Client;    // of the sales and their return
    const TestClient Supplier;  // of the purchases and theirs
    int FirstPurchase = 0, DollarPurchase = 0, FirstSale = 0, Transfer = 0, SalesReturn = 0, LastPurchase = 0,
        PurchaseReturn = 0, BoxSale = 0;

private:
    void Move(const LedgerLine& line, int material, int store, Extended amount, Extended value, bool onBuySide);

    TestCompany& FCompany;
    Extended FCost = 0;
};
