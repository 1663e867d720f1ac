// The fixture of tests that need a company: the master database with company 1, and that company's database as the
// template and the migration leave it. Both are made once for the process, and put back before each test.
#pragma once

#include "support/DatabaseTest.h"

class CompanyDatabaseTest : public DatabaseTest
{
public:
    static constexpr int CompanyId = 1;
    static inline const QString CompanyName = "Test company";
    static inline const QString CompanyDatabase = "Account_1";
    static inline const QString MasterDatabase = "account_m";
    static inline const QString AdminName = "admin";
    static inline const QString AdminPassword = "secret";

protected:
    CompanyDatabaseTest();

    // The test's own connections.
    Tconnection Db;
    Tconnection MasterDb;
};

// Makes the master database with company 1, and that company's database, on that server, as the fixture has them.
void MakeTestCompany(const ConnectionSettings& server);

// The rows of database/company/data that tests name.
namespace Template {

enum Account
{
    BalanceSheet = 1,
    ProfitAndLoss = 2,
    Trading = 3,
    Operating = 4,
    Assets = 10,
    CurrentAssets = 12,
    Clients = 13,
    OtherDebtors = 14,
    Cash = 16,
    Bank = 17,
    Stock = 18,
    NotesReceivable = 19,
    VatOnPurchases = 20,
    Capital = 32,
    Suppliers = 35,
    NotesPayable = 36,
    VatOnSales = 37,
    Purchases = 41,
    PurchaseReturns = 42,
    DiscountReceived = 44,
    Sales = 51,
    SalesReturns = 52,
    DiscountAllowed = 53,
    SalesAdditions = 54,
    Gifts = 55,
    Expenses = 60,
    Rent = 62,
    Commissions = 64,
    OtherRevenues = 71,
    CostOfSales = 83,
};

enum BillType
{
    SalesBill = 1,
    PurchaseBill,
    SalesReturnBill,
    PurchaseReturnBill,
    OpeningStockBill,
    StockInBill,
    StockOutBill,
    TransferBill,
};

enum BondType
{
    JournalEntry = 0,
    Receipt,
    Payment,
    DailyVoucher,
    OpeningEntry,
};

constexpr int MainStore = 1;
constexpr int GeneralClass = 1;
constexpr int Cheque = 1;

}  // namespace Template
