// The last sale price that the next bill offers: the price of the unit that the client was given, as the bill's type
// states prices, with the line's own discount and addition but none of the bill's.
#include "catalogue/stock/StorFunctions.h"
#include "catalogue/stock/prices/PriceTypes.h"
#include "session/BC_Usersession.h"
#include "session/options/Options.h"
#include "support/SavedBillTest.h"

using namespace Template;

namespace {

class LastSalePrice : public SavedBillTest
{
protected:
    LastSalePrice()
    {
        SetOption("EnableVat", 1);
        Included = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 0, btype_usettc = 1"});
        OnTop = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1"});
        LoginAsAdmin();
        Save(OpeningStockBill, NoClient, {{tea, 100, 20}});
    }

    Extended Offered(int kind)
    {
        return session.StorFunctions->GetMatPriceWithPS(kind, {.Material = tea.Id}, {.Unit = tea.Unit()},
                                                        {.ClientId = client.Id});
    }

    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .SellPrice = 35.5, .BuyPrice = 20, .VatPercent = 15});
    int Included = 0, OnTop = 0;
};

TEST_F(LastSalePrice, IsTheUnitsPriceWithoutTheBillsDiscountOrAddition)
{
    struct Case
    {
        const char* Name;
        bool VatIncluded;
        Extended DiscountPercent, Addition, LineDiscountPercent;
        Extended Offered;
    };
    for (const Case& sale :
         {Case{"plain", false, 0, 0, 0, 35.50}, Case{"the bill's discount and addition", false, 10, 5000, 0, 35.50},
          Case{"prices with their VAT", true, 10, 5000, 0, 35.50},
          Case{"prices with their VAT, without an addition", true, 10, 0, 0, 35.50},
          Case{"the line's own discount", false, 10, 50, 20, 28.40}}) {
        SCOPED_TRACE(sale.Name);
        Bill bill = company.NewBill(
            sale.VatIncluded ? Included : OnTop, client,
            {{.Material = tea, .Quantity = 3, .Price = 35.50, .DiscountPercent = double(sale.LineDiscountPercent)}});
        if (sale.DiscountPercent != 0)
            bill->SetBillDiscountPercent(sale.DiscountPercent);
        if (sale.Addition != 0)
            bill->SetBillAdd(sale.Addition);
        ASSERT_TRUE(bill->SaveData());
        for (const int kind : {int(PriceKind::LastSell), int(PriceKind::LastSellToClient)})
            EXPECT_AMOUNT(Offered(kind), double(sale.Offered)) << kind;
        EXPECT_AMOUNT(Offered(PriceKind::LastSellGrossToClient), 35.50);
    }
}

}  // namespace

namespace {

// A line of tea 3 x 35.50 changed as each case says, sold alone on its bill with 10 % off the bill.
struct LineCase
{
    const char* Name;
    bool VatIncluded;
    std::function<void(TDc_bill_detail&)> Change;
    Extended Offered;
};

}  // namespace

// The line's own discounts and addition come off or on the price of each unit, where the prices include the VAT too;
// a gift beside the sold units gives them no other price.
TEST_F(LastSalePrice, TakesTheLinesOwnFiguresOfEachKind)
{
    for (const LineCase& sale : {
             LineCase{"own discount, prices with their VAT", true, [](TDc_bill_detail& l) { l.Setbd_dicountper(20); },
                      28.40},
             LineCase{"second discount", false,
                      [](TDc_bill_detail& l) {
                          l.Setbd_dicountper(20);
                          l.Setbd_dicountper2(10);
                      },
                      25.56},
             LineCase{"second discount, prices with their VAT", true,
                      [](TDc_bill_detail& l) {
                          l.Setbd_dicountper(20);
                          l.Setbd_dicountper2(10);
                      },
                      25.56},
             LineCase{"own addition", false, [](TDc_bill_detail& l) { l.SetMatAdd(3); }, 36.50},
             LineCase{"own addition, prices with their VAT", true, [](TDc_bill_detail& l) { l.SetMatAdd(3); }, 36.50},
             LineCase{"a gift beside", false, [](TDc_bill_detail& l) { l.SetUnitGift(1); }, 35.50},
             LineCase{"a gift beside, prices with their VAT", true, [](TDc_bill_detail& l) { l.SetUnitGift(1); },
                      35.50},
         }) {
        SCOPED_TRACE(sale.Name);
        Bill bill = company.NewBill(sale.VatIncluded ? Included : OnTop, client, {{tea, 3, 35.50}});
        sale.Change(Line(*bill, 0));
        bill->SetBillDiscountPercent(10);
        ASSERT_TRUE(bill->SaveData());
        for (const int kind : {int(PriceKind::LastSell), int(PriceKind::LastSellToClient)})
            EXPECT_AMOUNT(Offered(kind), double(sale.Offered)) << kind;
    }
}

// Sold by the carton of 12 or in dollars, the price offered is that of the unit asked for, in the currency asked for.
TEST_F(LastSalePrice, IsOfTheUnitAndCurrencyAskedFor)
{
    const TestMaterial box =
        company.AddMaterial({.Name = "Box", .SellPrice = 10, .Units = {{.Name = "Carton", .Factor = 12}}});
    const int dollar = company.AddCurrency({.Rate = 3.75});
    for (const bool included : {false, true}) {
        SCOPED_TRACE(included);
        Bill bill = company.NewBill(included ? Included : OnTop, client,
                                    {{.Material = box, .Quantity = 2, .Price = 96, .DiscountPercent = 25, .Unit = 1}});
        bill->SetBillDiscountPercent(10);
        ASSERT_TRUE(bill->SaveData());
        const auto offered = [&](int unit, int currency, Extended rate) {
            return session.StorFunctions->GetMatPriceWithPS(
                PriceKind::LastSell, {.Material = box.Id},
                {.Unit = box.Units[unit], .Currency = currency, .Rate = rate}, {.ClientId = client.Id});
        };
        EXPECT_AMOUNT(offered(1, 1, 1), 72);
        EXPECT_AMOUNT(offered(0, 1, 1), 6);
        EXPECT_AMOUNT(offered(1, dollar, 3.75), 19.20);

        Bill abroad = company.NewBill(included ? Included : OnTop, client, {});
        abroad->Setcur_id(dollar);
        company.AddLine(*abroad, {.Material = box, .Quantity = 1, .Price = 8, .DiscountPercent = 10});
        abroad->SetBillDiscountPercent(10);
        ASSERT_TRUE(abroad->SaveData());
        EXPECT_AMOUNT(offered(0, dollar, 3.75), 7.20);
        EXPECT_AMOUNT(offered(0, 1, 1), 27);
        EXPECT_AMOUNT(offered(1, 1, 1), 324);
    }
}
