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
