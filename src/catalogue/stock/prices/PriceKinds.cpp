// The columns of the standard prices, and the lists from which a person chooses a kind of price.
#include "catalogue/stock/StorFunctions.h"
#include "catalogue/stock/prices/PriceSql.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

using namespace PriceKind;

namespace {

Sql WithBranchPrice(const StandardPrice& price, const Sql& unitPrice, bool wanted)
{
    return wanted ? Sql("ifnull({}, {})", price.BranchColumn, unitPrice) : unitPrice;
}

}  // namespace

bool TBc_StorFunctions::CheckIfStandardPr(int kind)
{
    return FindStandardPrice(kind);
}

Sql TBc_StorFunctions::GetPriceFieldByIndex(int kind)
{
    const StandardPrice* price = FindStandardPrice(kind);
    return price ? price->UnitColumn : Sql();
}

Sql TBc_StorFunctions::GetPriceColNameByIndex(int kind, bool checkPermissions) const
{
    return Functions().AddPricetoSql(kind, Sql("units.{}", GetPriceFieldByIndex(kind)),
                                     {.ACheckPricePrivilage = checkPermissions});
}

Sql TBc_StorFunctions::GetStandardPrField(int kind, const StandardPriceField& field) const
{
    const StandardPrice* price = FindStandardPrice(kind);
    if (!price)
        return {};
    const Sql value = WithBranchPrice(*price, Sql("{}.{}", field.UnitTbl, price->UnitColumn), field.AddBranchPrice);
    return field.Currency.Id == 0
               ? value
               : CardPriceIn(field.Currency, value, Functions().GetRoundPRiceExtraDigits(), field.CurTbl);
}

Sql TBc_StorFunctions::AddStandardPricessToSql(const StandardPriceColumns& columns) const
{
    QList<Sql> items;
    for (const StandardPrice& price : StandardPrices()) {
        const Sql value =
            Functions().AddPricetoSql(price.Kind, WithBranchPrice(price, price.UnitColumn, columns.SetBranchPrice),
                                      {.ACheckPricePrivilage = columns.ACheckPricePrivilage});
        items << Sql("{} as {}", CardPriceIn(columns.Currency, value, Functions().GetRoundPRiceExtraDigits()),
                     price.UnitColumn);
    }
    return SqlIf(columns.AddComma, ",") + Sql::Join(items);
}

CodedChoices TBc_StorFunctions::FillListWithPrice(const PriceKindChoices& choices) const
{
    using enum PriceKindSet;
    const auto isOneOf = [&](const QList<PriceKindSet>& sets) { return sets.contains(choices.PrType); };
    const bool extremes = isOneOf({WithExtremes, WithFifo, WithStockCosts});
    const bool buying = extremes || isOneOf({Usual, Buying});
    const bool selling = extremes || isOneOf({Usual, Selling});
    const bool card = isOneOf({UnitCard});
    const bool stockCosts = isOneOf({WithStockCosts, OnlyStockCosts});
    const auto asked = [&](int kind) { return choices.PriceList.contains(kind); };

    CodedChoices list;
    const auto offer = [&](int kind, bool wanted, const QString& caption) {
        // The three kinds that name a client come and go together.
        if (wanted && MaySeePriceKind(FSession, kind == LastBuyFromClient ? LastSellToClient : kind))
            list.append({caption, kind});
    };
    const auto offerOrAsked = [&](int kind, bool wanted, Tag caption) {
        offer(kind, wanted || asked(kind), FSession.Text(caption));
    };

    if (choices.AddNoPrice)
        list.append({choices.NoPriceCap.isEmpty() ? FSession.Text(1709_tag) : choices.NoPriceCap, None});
    offerOrAsked(Buy, buying || card, 402_tag);
    offerOrAsked(Sell, selling || card, 395_tag);
    offerOrAsked(HalfWholesale, selling || card, 410_tag);
    offerOrAsked(Wholesale, selling || card, 2648_tag);
    offerOrAsked(Export, selling || card, 2102_tag);
    offerOrAsked(Distributor, selling || card, 2103_tag);
    offer(LastBuy, buying || asked(LastBuyGross), FSession.Text(3832_tag));
    offer(LastBuyGross, buying || asked(LastBuyGross), FSession.Text(3832_tag) + u'-' + FSession.Text(2781_tag));
    offerOrAsked(LastSell, selling, 3833_tag);
    offer(LastBuyFromClient, choices.addclientsprice, FSession.Text(405_tag, 226_tag, 134_tag));
    offer(LastSellGrossToClient, choices.addclientsprice, FSession.Text(4335_tag));
    offer(LastSellToClient, choices.addclientsprice, FSession.Text(3835_tag));
    offerOrAsked(AverageBuy, buying, 403_tag);
    offer(ActualAverage, choices.WithActualMedBuyPrice || stockCosts, FSession.Text(404_tag));
    offerOrAsked(AverageSell, selling, 396_tag);
    offerOrAsked(HighestBuy, extremes, 407_tag);
    offerOrAsked(LowestBuy, extremes, 406_tag);
    offerOrAsked(HighestSell, extremes, 399_tag);
    offerOrAsked(LowestSell, extremes, 398_tag);
    if (!choices.ExceptCostPrice)
        offerOrAsked(Cost, isOneOf({WithExtremes, WithFifo}), 2502_tag);
    offer(Fifo, isOneOf({WithFifo}) || stockCosts || asked(All), FSession.Text(4804_tag));
    if (choices.AddAllPrices)
        list.append({FSession.Text(23_tag), All});
    return list;
}

QString TBc_StorFunctions::PriceIndexToPriceName(int kind) const
{
    const CodedChoices kinds = FillListWithPrice({.PrType = PriceKindSet::WithFifo,
                                                  .WithActualMedBuyPrice = true,
                                                  .addclientsprice = true,
                                                  .AddAllPrices = true,
                                                  .AddNoPrice = true,
                                                  .NoPriceCap = FSession.Text(7937_tag)});
    const auto found = std::ranges::find(kinds, kind, &CodedChoice::Code);
    return found == kinds.end() ? QString() : found->Text;
}

void TBc_StorFunctions::UpdateUnitsDefaultsBySellings() const
{
    // Ut_Def is 1 for selling, 2 for buying and 3 for both.
    Connection().Execute(R"(
        update units
        join (select Ut_Mat_ID as sold_material, Ut_Id as sold_unit,
                     row_number() over (partition by Ut_Mat_ID order by count(*) desc, Ut_Id) as place
              from units
              join bill_detail on bill_detail.Unit_ID = Ut_Id
              join bill on bill.Bill_ID = bill_detail.Bill_ID
              join bill_type on BType_ID = Bill_Type_ID
              where BType_iO = -1 and WorkasResturn = 'N'
              group by Ut_Mat_ID, Ut_Id) as sales on sold_material = units.Ut_Mat_ID and place = 1
        set Ut_Def = if(Ut_Id = sold_unit, if(Ut_Def = 3, 3, 1), if(Ut_Def in (2, 3), 2, 0)))");
}
