// What a new bill line asks about its material, in the large company against the small: the sell price for the client,
// the campaign discount, the cost and the stock.
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "catalogue/stock/StorFunctions.h"

namespace {

constexpr int MaterialsAsked = 200;

void AskPriceAndStock(const TBc_StorFunctions& stock, const StockKey& key, const PriceBasis& basis)
{
    const Extended cardPrice = stock.GetMatPriceWithPS(PriceKind::Sell, key, basis);
    const Extended price = stock.CheckclientspecialPr(
        {.Mid = key.Material, .ClinetId = BenchCompany::RegularClient, .DefVal = cardPrice, .Pr_type = PriceKind::Sell},
        basis);
    stock.GetMatDiscount(key.Material, {.prtpe = PriceKind::Sell});
    const Extended cost = stock.GetMatPriceWithPS(PriceKind::ActualAverage, key, basis);
    if (cost <= 0 || price <= cost || stock.Material_Amount_In_Storage(key) <= 0)
        throw Exception("A material lacks its price or its stock");
}

// This one reads the material's own lines, of which the large company has ten times as many.
void AskLastPrice(const TBc_StorFunctions& stock, const StockKey& key, const PriceBasis& basis)
{
    if (stock.GetMatPriceWithPS(PriceKind::LastSell, key, basis) <= 0)
        throw Exception("A material lacks its last price");
}

void CompareCompanies(const QString& name, void (*ask)(const TBc_StorFunctions&, const StockKey&, const PriceBasis&))
{
    const auto askIn = [ask](CompanySize size) {
        return [ask, &stock = *BenchSession(size).StorFunctions] {
            for (int material = 1; material <= MaterialsAsked; ++material)
                ask(stock, {.Material = material, .Store = 1}, {.Unit = BenchCompany::PieceOf(material)});
        };
    };
    const auto small = askIn(CompanySize::Small);
    Compare(name, askIn(CompanySize::Large), small);
}

const Benchmark Price("price", [] {
    CompareCompanies("price", AskPriceAndStock);
    CompareCompanies("price-last", AskLastPrice);
});

}  // namespace
