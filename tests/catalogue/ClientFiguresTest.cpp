#include "catalogue/Client.h"
#include "session/records/Periods.h"
#include "support/StockTest.h"

using namespace Template;

namespace {

class ClientFigures : public StockTest
{
protected:
    void Pay(Extended value, int daysAgo)
    {
        const Sql day("curdate() - interval {} day", daysAgo);
        const int voucher = company.Insert("acc_bonds", Sql("Bn_Type = 1, bn_isposted = 'Y', Bn_Date = {}", day));
        company.Insert("acc_moneymoves", Sql("MM_Bn_Id = {}, MM_Acc_Id = {}, MM_Val = {}, mm_date = {}", voucher,
                                             ledger.Client.Account, -value, day));
    }

    static QString Rows(const TQuery& query)
    {
        QStringList rows;
        for (const Row& row : query)
            rows << row[0].AsString() + u'=' + row[1].AsString();
        return rows.join(u' ');
    }

    TBC_Client customer{session, ledger.Client};
    TBC_Client supplier{session, ledger.Supplier};
};

TEST_F(ClientFigures, ReturnsLowerTheFiguresOfBothSides)
{
    const FixedClock clock(ledger.Day(20));
    ledger.Post({.Type = SalesBill, .Quantity = 39, .Price = 10, .Client = company.AddClient()});

    EXPECT_FIGURE(customer.TotalSales(Period::ThisMonth), 120 - 50 + 60);
    EXPECT_FIGURE(supplier.TotalSales(Period::ThisMonth), 100 + 140 + 100 - 40);
    EXPECT_FIGURE(supplier.TotalSales(Period::ThisMonth, ledger.Dollar), 150);
    EXPECT_FIGURE(customer.TotalSales(Period::Today), 0);
    EXPECT_FIGURE(customer.SizeOfClientForTheOthers(Period::ThisMonth), 25);
    EXPECT_FIGURE(customer.SizeOfClientForTheOthers(Period::Today), 0);

    ledger.Post({.Type = SalesReturnBill, .Quantity = 1, .Unit = rice.Unit(), .Client = ledger.Client});
    EXPECT_EQ(Rows(customer.BestItems(5, Period::ThisMonth)), "Oil=15");
    EXPECT_EQ(Rows(supplier.BestItems(5, Period::ThisMonth)), "Oil=46");

    Db.Execute(Sql("update bill set Movement_Date = '2023-11-30' where Bill_ID = {}", ledger.BoxSale));
    EXPECT_EQ(Rows(customer.TotalSalesChart(0)), "11/2023=60 3/2024=70");
    EXPECT_EQ(Rows(customer.TotalSalesChart(1)), "2023=60 2024=70");
}

TEST_F(ClientFigures, LastYearIsInTheseBooksOnlyWhenTheyAreOld)
{
    const FixedClock clock(ledger.Day(20).AddYears(1));
    Options().AccFileStartDate = Today().AddDays(-401);
    EXPECT_FIGURE(customer.LastYearTotalSales(Period::ThisMonth), 130);
    Options().AccFileStartDate = Today().AddDays(-400);
    EXPECT_FIGURE(customer.LastYearTotalSales(Period::ThisMonth), 0);
    Options().LastYearFile = CompanyDatabase;
    EXPECT_FIGURE(customer.LastYearTotalSales(Period::ThisMonth), 130);
}

TEST_F(ClientFigures, TimesAreToldInWords)
{
    Db.Execute("update bill set Movement_Date = curdate() - interval 45 day");
    EXPECT_EQ(customer.GetLastBillInterval(), "1 شهر و15 يوم");
    Pay(10, 400);
    EXPECT_EQ(customer.GetCustomerFrom(), "1 سنة و 1 شهر و10 يوم");
    EXPECT_EQ(customer.GetPaymentsAvgPeriod(), "");

    for (const int daysAgo : {390, 390, 360})
        Pay(10, daysAgo);
    Pay(-5, 0);
    UseEnglish();
    EXPECT_EQ(customer.GetPaymentsAvgPeriod(), "20 days");
    EXPECT_FIGURE(customer.GetClientBalance(), -35);
}

}  // namespace
