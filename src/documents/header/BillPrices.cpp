// The default price, discount and VAT of a material on a bill.
#include "documents/header/BillParts.h"

namespace {

// An amount of the material's card in the bill's currency; the query joins the material's `currency`.
Sql InBillCurrency(const Tu_session& session, const Sql& amount, int currency, Extended rate)
{
    return Sql("round({}, {})",
               TDc_AccFunctions::CorrectFieldCurrency({amount, "currency.Cur_id", "currency.Cur_Equal"},
                                                      {currency, rate}, WithoutBulletin),
               session.Functions->GetRoundDigit({.UseExtendedRound = true}));
}

MaterialVat VatOf(const Row& row)
{
    return {row["mat_usevatper"].As<bool>(), row["mat_vatper"].AsFloat(), row["VatVal"].AsFloat()};
}

void ReadCard(Tu_session& session, ItemPriceRequest& request)
{
    const bool service = request.MatServiceId != 0;
    const auto converted = [&](const Sql& amount) {
        return InBillCurrency(session, amount, request.Basis.Currency, request.Basis.Rate);
    };
    const auto either = [&](const Sql& ofUnit, const Sql& ofService) {
        return converted(service ? ofService : ofUnit);
    };
    const auto guarded = [&](int kind, const Sql& column) {
        return converted(
            session.Functions->AddPricetoSql(kind, column, {.ACheckPricePrivilage = request.ACheckPricePrivilage}));
    };
    const TQuery card = session.Connection->Query(Sql(
        R"(select material.Cur_Id, currency.Cur_Equal, Ut_Equal, mat_vatper, mat_usevatper, {} as VatVal,
                  {} as Buy, {} as Sell, {} as HalfWholesale, {} as Wholesale, {} as Export, {} as Distributor
           from material join units on Ut_Mat_ID = material.Material_ID
                         join currency on material.Cur_Id = currency.Cur_id {}
           where material.Material_ID = {} and units.Ut_Id = {})",
        converted("mat_vatper"), either("Ut_BuyPrice", "Matserv_Buyprice"),
        either("Ut_Sell_Price", "Matserv_sellprcie"), either("Ut_HG_Price", "Matserv_hg_price"),
        either("Ut_G_Price", "Matserv_g_price"), guarded(PriceKind::Export, "Ut_Exp_Price"),
        guarded(PriceKind::Distributor, "Ut_Dis_Price"),
        SqlIf(service, Sql("join mat_service on mat_service.Matserv_id = {}", request.MatServiceId)),
        request.Key.Material, request.Basis.Unit));
    for (const Row& row : card) {
        request.MaterialCurrency = {row["Cur_Id"].As<int>(), row["Cur_Equal"].AsFloat()};
        request.Prices = {row["Buy"].AsFloat(),       row["Sell"].AsFloat(),   row["HalfWholesale"].AsFloat(),
                          row["Wholesale"].AsFloat(), row["Export"].AsFloat(), row["Distributor"].AsFloat()};
        request.Vat = VatOf(row);
        request.Basis.UnitFactor = row["Ut_Equal"].AsFloat();
    }
}

// What the very item was bought for, or was marked to be sold at; 0 where that does not apply.
Extended SerialPrice(Tu_session& session, const ItemPriceRequest& request)
{
    using namespace PriceKind;
    static const QList<int> sellingKinds{Sell,       HalfWholesale,    Wholesale, AverageSell, HighestSell,
                                         LowestSell, LastSellToClient, Export,    Distributor, LastSellGrossToClient};
    const TBC_Options& options = *session.Options;
    if (!(options.UseSnBuyPrice || options.SetSnPriceFromBuyBills) || request.Key.Serial.isEmpty() ||
        !sellingKinds.contains(request.Prtype))
        return 0;
    const Extended price = session.StorFunctions->GetMatLastPrice(
        LastBuy, request.Key, request.Basis,
        {.IgnorPricePrivilage = true, .SpecificField = SqlIf(options.SetSnPriceFromBuyBills, "bd_sellprice")});
    return options.SnPriceMargin == 0 ? price
                                      : session.Functions->RoundVal(price + price * options.SnPriceMargin / 100);
}

Extended ListPrice(Tu_session& session, const ItemPriceRequest& request)
{
    switch (request.Prtype) {
    case PriceKind::Buy:
        return request.Prices.Buy;
    case PriceKind::Sell:
        return request.Prices.Sell;
    case PriceKind::HalfWholesale:
        return request.Prices.HalfWholesale;
    case PriceKind::Wholesale:
        return request.Prices.Wholesale;
    case PriceKind::Export:
        return request.Prices.Export;
    case PriceKind::Distributor:
        return request.Prices.Distributor;
    default:
        return session.StorFunctions->GetMatPriceWithPS(request.Prtype, request.Key, request.Basis,
                                                        {.ClientId = request.clientId,
                                                         .IgnorPricePrivilage = !request.ACheckPricePrivilage,
                                                         .SecondaryPrtype = request.BillPrType});
    }
}

QHash<int, MaterialVat> VatOfMaterials(const TBC_bill& bill, const IdList& materials)
{
    const Tu_session& session = bill.Session();
    const Sql rate = bill.UseReturantVat() ? Sql("{}", bill.Options().ResVatPer) : "mat_vatper";
    const TQuery cards = bill.Connection().Query(Sql(
        R"(select Material_ID, {} as mat_vatper, {} as mat_usevatper, {} as VatVal, currency.Cur_id, currency.Cur_Equal
               from material join currency on material.Cur_Id = currency.Cur_id
               where Material_ID in {})",
        rate, bill.UseReturantVat() ? Sql("'Y'") : Sql("mat_usevatper"),
        InBillCurrency(session, rate, bill.cur_id(), bill.Cur_Equal()), materials));
    QHash<int, MaterialVat> vat;
    for (const Row& card : cards) {
        const int material = card["Material_ID"].As<int>();
        vat[material] = session.StorFunctions
                            ->GetBranshSpecialVat(bill.bill_brid(), material,
                                                  {card["Cur_id"].As<int>(), card["Cur_Equal"].AsFloat()},
                                                  {bill.cur_id(), bill.Cur_Equal()})
                            .value_or(VatOf(card));
    }
    return vat;
}

}  // namespace

int TBC_bill::GetPrType() const
{
    return Client_ID() != 0 && FClient->ClientPrType != PriceKind::None ? FClient->ClientPrType : bill_type->Pr_Type;
}

Extended TBC_bill::GetDefaultItemPriceForBill(Tu_session& session, ItemPriceRequest request)
{
    if (request.MaterialCurrency.Id == 0 || request.MatServiceId != 0)
        ReadCard(session, request);

    Extended price = SerialPrice(session, request);
    if (price == 0)
        price = session.StorFunctions->CheckclientspecialPr({.Mid = request.Key.Material,
                                                             .MaterialCurrency = request.MaterialCurrency,
                                                             .ClinetId = request.clientId,
                                                             .DefVal = ListPrice(session, request),
                                                             .Pr_type = request.Prtype,
                                                             .Brid = request.Key.Branch},
                                                            request.Basis);
    if (!request.UserTTc || request.VatIndex == 0)
        return price;
    const Extended vat = GetVatValForTTCMat(session, {.UsePercent = request.Vat.mat_usevatper,
                                                      .MatVal = price,
                                                      .VatPer = request.Vat.mat_vatper,
                                                      .MatVatFixedVal = request.Vat.VAtVal,
                                                      .UtEQual = session.StorFunctions->UnitFactor(request.Basis)});
    return std::max(0.0L, session.Functions->RoundVal(price - vat));
}

Extended TBC_bill::GetClientMatDiscount(Tu_session& session, int materialId, int clientId, int classId)
{
    if (materialId == 0 || clientId == 0)
        return 0;
    if (classId == 0)
        classId = session.StorFunctions->GetMatClassID(materialId);
    return session.Connection->RunSelect(Sql(R"(select DiscountVal from clientdiscount
                                                where clientid = {} and ((mattype = 1 and matid = {}) or (mattype = 2 and matid = {}))
                                                order by mattype limit 1)",
                                             clientId, materialId, classId),
                                         0.0L);
}

MaterialDiscount TBC_bill::GetMatDiscountforbill(Tu_session& session, const ItemDiscountRequest& request)
{
    MaterialDiscount discount{.Value = request.InitVal};
    const auto applyClientRule = [&] {
        if (discount.Value == 0)
            discount.Value = GetClientMatDiscount(session, request.mid, request.clientId, request.MatClassId);
        if (discount.Value == 0)
            discount.Value = request.ClientDiscount;
    };
    const bool clientFirst = session.Options->DiscPeriority == 1;
    if (clientFirst)
        applyClientRule();
    if (discount.Value == 0)
        discount = session.StorFunctions->GetMatDiscount(request.mid, request.Campaign);
    if (discount.DiscountId == 0 && !clientFirst)
        applyClientRule();
    return discount;
}

bool TBC_bill::UseReturantVat() const
{
    return PosMode && Options().ResVatPer != 0 && (TB_ID != 0 || FOperation_Kind == OperationKind::DineIn);
}

void TBC_bill::ReloadItemsVat(bool reSetPriceForTTc)
{
    if ((!bill_type->btype_usevat && !bill_type->btype_usettc) || bill_detailsList->Count() == 0)
        return;
    const CalcBracket bracket(*this);
    if (Fbill_vatstat != 0) {
        for (TDc_bill_detail* line : bill_detailsList->Items())
            line->ClearVat();
        return;
    }

    IdList materials;
    for (const auto& line : *bill_detailsList)
        materials.Add(line->Material_ID);
    const QHash<int, MaterialVat> vatOf = VatOfMaterials(*this, materials);
    for (TDc_bill_detail* line : bill_detailsList->Items()) {
        const MaterialVat vat = vatOf.value(line->Material_ID, {.mat_usevatper = false});
        line->Mat_VatUsePercent = vat.mat_usevatper;
        line->DoSetbd_vatper(vat.mat_vatper);
        line->Setbd_vatval(line->Amount() * vat.VAtVal);
        line->FVatFixedVal = vat.VAtVal;
        if (bill_type->btype_usettc && reSetPriceForTTc)
            line->SetDefaultPrice();
    }
}

void TBC_bill::InsuranceChanged()
{
    if (!FEnabelEvent)
        return;
    const CalcBracket bracket(*this);
    for (const auto& line : *bill_detailsList)
        line->SetDefaultInsurance();
}

void TBC_bill::SetClientDiscountPercent(Extended percent)
{
    if (percent == ClientDiscountPercent())
        return;
    if (Client_ID() != 0) {
        const CalcBracket bracket(*this);
        const Extended old = Round(std::exchange(FClient->ClientDisAcc_Acc, percent));
        RepriceForNewClient(Client_ID(), old);
        for (TDc_bill_detail* line : bill_detailsList->Items())
            if (Round(line->bd_dicountper()) == old)
                line->Setbd_dicountper(percent);
    }
    FireBillEvent(BillEvent::ClientDiscount);
}

void TBC_bill::RepriceForNewClient(int oldClient, Extended oldDiscountPercent)
{
    if ((bill_id != 0 && !SetClientDiscountInEditMode) || bill_detailsList->Count() == 0)
        return;
    IdList materials, classes;
    for (const auto& line : *bill_detailsList) {
        materials.Add(line->Material_ID);
        classes.Add(line->Material_Class_ID);
    }
    const TBc_StorFunctions& stock = *FSession.StorFunctions;
    const bool reprice = stock.CheckIfBillMustRePriceForNewClient(materials, oldClient, Client_ID());
    const bool rediscount = stock.CheckIfBillMustReDiscountForNewClient(materials, classes, oldClient, Client_ID());

    const CalcBracket bracket(*this);
    for (TDc_bill_detail* line : bill_detailsList->Items()) {
        if (reprice)
            line->SetDefaultPrice();
        // A discount that was entered by hand stays.
        if (rediscount && (line->bd_dicountper() == 0 ||
                           line->bd_dicountper() == line->GetDefaultDiscount(0, oldClient, oldDiscountPercent).Value)) {
            line->DoSetbd_dicountper(0);
            line->SetDefaultDiscount();
        }
    }
}
