// One year of a small trading company, 2025, written through the real bills and vouchers, for the reports that close
// the books: the trading account, profit and loss, the balance sheet, the income statement, the cash flow and the VAT
// statement. Today is 31 December 2025; the books start on 1 January 2025. All goods are in the store Main.
//
// Oil bears VAT at 10 % and always costs 5, Rice at 5 % and costs 2, Bread is exempt and costs 1. The cards of oil and
// rice name other buy prices (6 and 2.50), so that a valuation at the card's price cannot pass for one at cost. Bills
// add the VAT to their lines. Client is the only client, Supplier the only supplier.
//
//   date     document        party     lines                                          goods    VAT   total
//   31 Dec   OpeningStock              100 oil at 5 (an opening-stock bill, no voucher)   500
//   1 Jan    Opening         an opening entry: Cash 5000 and the stock 500 against Capital 5500; the stock is
//                            Opening goods in the periodic books, Stock in the continuous ones
//   10 Feb   Purchase        Supplier  200 oil at 5, 100 rice at 2, 50 bread at 1         1250    110    1360
//   5 Mar    Sale            Client    150 oil at 10, 50 rice at 4                        1700    160    1860
//   12 Apr   ExemptSale      Client    40 bread at 3                                       120      0     120
//   20 May   SalesReturn     Client    10 oil of Sale                                      100     10     110
//   15 Jun   PurchaseReturn  Supplier  20 rice at 2                                         40      2      42
//   30 Jun   Receipt         Client    cash                                                               1000
//   31 Jul   Payment         Supplier  cash                                                                800
//   31 Aug   RentPaid        Rent 600, cost centre Shop, in cash
//   30 Sep   CommissionPaid  Commissions 300, cost centre Office, in cash
//   15 Oct   OtherIncome     Other revenues 80, in cash
//   1 Nov    ToBank          2000 from Cash to Bank
//   15 Dec   VatPaid         VAT on sales 150 against VAT on purchases 108 and Cash 42
//
// Stock at the end of the year, at cost: oil 160 (800), rice 30 (60), bread 10 (10), together 870; on 31 December
// 2024, 500. Sales 1820, sales returns 100, purchases 1250, purchase returns 40. The cost of what was sold is
// 500 + 1250 - 40 - 870 = 840. In the continuous books purchases and their returns post to Stock, and sales and
// their returns book the cost of sales, 150 x 5 + 50 x 2 + 40 x 1 - 10 x 5 = 840; Stock ends at 870.
//
//   trading account    net sales 1720 - cost of sales 840                    = gross profit 880
//   profit and loss    880 + other revenues 80 - rent 600 - commissions 300  = net profit 60
//   balance sheet      Cash 2338, Bank 2000, Client 870, stock 870           = 6078 assets
//                      Capital 5500, Supplier 518, profit 60                 = 6078 liabilities
//   VAT                on sales 160 - 10 = 150, on purchases 110 - 2 = 108, paid 42: both accounts end at 0
//
// The cash accounts (Cash and Bank) together end at 4338.
#pragma once

#include "support/SessionTest.h"

struct PostingValues;

// Purchases go to the stock at their price; sales and their returns move the cost, the actual average, between stock
// and cost of sales.
void KeepStockContinuously(Tconnection& db);

class YearBooks : public SessionTest
{
protected:
    enum class Inventory
    {
        Periodic,    // purchases and sales post to their accounts, the stock is counted at the end
        Continuous,  // the stock account follows every bill
    };

    explicit YearBooks(Inventory inventory = Inventory::Periodic);
    ~YearBooks() override;  // checks the books

    static DateTime OnDay(int month, int day, int year = 2025) { return DateTime::FromDate(year, month, day); }
    static inline const DateTime FirstDay = DateTime::FromDate(2025, 1, 1);
    static inline const DateTime LastDay = DateTime::FromDate(2025, 12, 31);

    // For what a test adds. Each answers the document's id.
    int SaveBill(DateTime date, TestCompany::Bill bill);
    int SaveVoucher(DateTime date, int type, const QList<PostingValues>& lines);

    FixedClock Clock{OnDay(12, 31)};

    const Inventory Mode;
    static constexpr int Main = 1;
    const TestMaterial Oil = company.AddMaterial({.Name = "Oil", .SellPrice = 10, .BuyPrice = 6, .VatPercent = 10});
    const TestMaterial Rice = company.AddMaterial({.Name = "Rice", .SellPrice = 4, .BuyPrice = 2.5, .VatPercent = 5});
    const TestMaterial Bread = company.AddMaterial({.Name = "Bread", .SellPrice = 3, .BuyPrice = 1});
    const TestClient Client = company.AddClient({.Name = "Client"});
    const TestClient Supplier = company.AddClient({.Name = "Supplier", .IsSupplier = true});
    const int Shop = company.AddCostCentre({.Name = "Shop"});
    const int Office = company.AddCostCentre({.Name = "Office"});

    int OpeningStock = 0, Purchase = 0, Sale = 0, ExemptSale = 0, SalesReturn = 0, PurchaseReturn = 0;  // bills
    int Opening = 0, Receipt = 0, Payment = 0, RentPaid = 0, CommissionPaid = 0, OtherIncome = 0, ToBank = 0,
        VatPaid = 0;  // vouchers

    // The figures of the header.
    static constexpr double OpeningStockValue = 500, ClosingStockValue = 870;
    static constexpr double GrossProfit = 880, NetProfit = 60, TotalAssets = 6078;
    static constexpr double CashBalance = 2338, BankBalance = 2000;
    static constexpr double SalesVat = 150, PurchaseVat = 108, VatPayment = 42;
};

class ContinuousYearBooks : public YearBooks
{
protected:
    ContinuousYearBooks() : YearBooks(Inventory::Continuous) {}
};
