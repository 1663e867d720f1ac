// The trading account, profit and loss and the balance sheet on one year of books written through the real bills and
// vouchers (support/YearBooks.h has the figures).
#include "reports/stock/StockValuation.h"
#include "support/Books.h"
#include "support/YearBooks.h"

using namespace testing;

namespace {

template <class Books>
class YearFigures : public Books
{
};

using BothModes = Types<YearBooks, ContinuousYearBooks>;
TYPED_TEST_SUITE(YearFigures, BothModes);

TYPED_TEST(YearFigures, BooksHoldTheFiguresWorkedOutByHand)
{
    using namespace Template;
    auto& company = this->company;
    EXPECT_THAT(company.Balance(Cash), IsAmount(this->CashBalance));
    EXPECT_THAT(company.Balance(Bank), IsAmount(this->BankBalance));
    EXPECT_THAT(company.Balance(this->Client.Account), IsAmount(870));
    EXPECT_THAT(company.Balance(this->Supplier.Account), IsAmount(-518));
    EXPECT_THAT(company.Balance(VatOnSales), IsAmount(0));
    EXPECT_THAT(company.Balance(VatOnPurchases), IsAmount(0));
    EXPECT_THAT(company.Balance(Capital), IsAmount(-5500));
    EXPECT_THAT(company.Balance(Sales), IsAmount(-1820));
    EXPECT_THAT(company.Balance(SalesReturns), IsAmount(100));
    EXPECT_THAT(company.Balance(Rent), IsAmount(600));
    EXPECT_THAT(company.Balance(Commissions), IsAmount(300));
    EXPECT_THAT(company.Balance(OtherRevenues), IsAmount(-80));
    EXPECT_EQ(company.Stock(this->Oil), 160);
    EXPECT_EQ(company.Stock(this->Rice), 30);
    EXPECT_EQ(company.Stock(this->Bread), 10);
    if (this->Mode == YearBooks::Inventory::Continuous) {
        EXPECT_THAT(company.Balance(Stock), IsAmount(this->ClosingStockValue));
        EXPECT_THAT(company.Balance(CostOfSales), IsAmount(840));
    } else {
        EXPECT_THAT(company.Balance(Purchases), IsAmount(1250));
        EXPECT_THAT(company.Balance(PurchaseReturns), IsAmount(-40));
        EXPECT_THAT(company.Balance(81), IsAmount(this->OpeningStockValue));
    }
    auto& session = this->session;
    EXPECT_THAT(StockValue(session, {.Dates = {.To = this->LastDay}}), IsAmount(this->ClosingStockValue));
    EXPECT_THAT(StockValue(session, {.Dates = {.To = this->FirstDay.AddDays(-1)}}), IsAmount(this->OpeningStockValue));
}

}  // namespace
