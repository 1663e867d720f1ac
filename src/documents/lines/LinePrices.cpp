// Where the price of a line comes from.
#include "documents/lines/LineContext.h"
#include "documents/lines/LineSplitter.h"
#include "documents/parts/BillOrigins.h"

void TDc_bill_detail::SetPrice(Extended value)
{
    if (value == FPrice)
        return;
    if (!FBill.Permission_AllowPriceEdit())
        return Fire(LineEvent::Price);
    DoSetPrice(value);
    CheckWarnings({.Price = true});
    CheckOffers();
    for (const auto& serial : SnList)
        serial->SetPrice(value);
}

void TDc_bill_detail::SetTotalPrice(Extended value)
{
    if (value == FTotalPrice)
        return;
    if (FBill.Permission_AllowPriceEdit())
        SetPrice(PerUnit(value));
    else
        Fire(LineEvent::TotalPrice);
}

void TDc_bill_detail::DoSetPrice(Extended value)
{
    if (value == FPrice)
        return;
    CalcBracket bracket(FBill);
    Change(FPrice, value, LineEvent::Price);
    CalcTotalPrice();
    ApplyCalcEquation();
}

void TDc_bill_detail::Setcostprice(Extended value)
{
    Change(Fcostprice, value, LineEvent::CostPrice);
}

void TDc_bill_detail::Setbd_buynewval(Extended value)
{
    if (value == Fbd_buynewval)
        return;
    if (Type().BType_workasdiscountbill)
        Fbd_buynewval = value;
    Fire(LineEvent::NewBuyValue);
}

void TDc_bill_detail::SetDefaultPrice()
{
    if (LoadOriginPrice())
        return;
    StockKey key = Key();
    key.Sections = {};
    const Extended price = TBC_bill::GetDefaultItemPriceForBill(
        Session(), {.Prtype = FBill.GetPrType(),
                    .BillPrType = Type().Pr_Type,
                    .Key = key,
                    .Basis = Basis(),
                    .clientId = FBill.Client_ID(),
                    .MatServiceId = FMat_serviceId,
                    .ACheckPricePrivilage = FBill.Permission_AllowPriceShow(),
                    .Vat = {Mat_VatUsePercent, Fbd_vatper, VatFixedVal()},
                    .UserTTc = Type().btype_usettc,
                    .VatIndex = FBill.bill_vatstat(),
                    .MaterialCurrency = {cur_id, Cur_Equal},
                    .Prices = {Ut_BuyPrice, Ut_Sell_Price, Ut_HG_Price, Ut_G_Price, Ut_Exp_Price, Ut_Dis_Price}});
    DoSetPrice(price + SelectQuestionsPrice());
}

bool TDc_bill_detail::LoadOriginPrice()
{
    const IdList& origins = FBill.BillOriginList->BillOriginList;
    if (Type().BType_refloadbillitems || origins.isEmpty())
        return false;
    // The origins are looked up where they are kept: those of a sale at the point of sale in its own tables, whose
    // numbers bills elsewhere may bear too.
    const Extended price = FBill.Connection().RunSelect(
        Sql(R"(select Price from {} where Process_Material_ID = {} and Unit_ID = {} and Bill_ID in {}
               order by Bill_Detail_ID limit 1)",
            FBill.GetBillDetTb(FBill.Bill_Orgin == BillOrigin::PosBill), Material_ID, FUnit_ID, origins),
        0.0L);
    if (price != 0)
        DoSetPrice(price);
    return price != 0;
}

void TDc_bill_detail::RefreshPriceBySpec()
{
    const int kind = FBill.GetPrType();
    if (IsOutBill() && (kind == PriceKind::Fifo || kind == PriceKind::ActualAverage))
        SetDefaultPrice();
}

namespace {

// What the material's earlier lines take, in base units. All lines come before one that is not added yet.
Extended TakenBefore(const TDc_bill_detail& line)
{
    Extended taken = 0;
    for (const auto& other : *line.ParentList()) {
        if (other.get() == &line)
            break;
        if (other->Material_ID == line.Material_ID && !other->ProcessParent)
            taken += other->TotalAmount();
    }
    return taken;
}

}  // namespace

void TDc_bill_detail::ApplyPriceStrategy(int kind)
{
    if (Material_ID < 1)
        return;
    CalcBracket bracket(FBill);
    const bool fifo = kind == PriceKind::Fifo;
    StockKey key = Key();
    key.Sections = {};
    TFiFoList batches;
    const int own = FBill.IdElsewhere();
    DoSetPrice(Stock().GetMatPriceWithPS(kind, key, Basis(),
                                         {.requestAmt = UnitTotalAmount(),
                                          .ClientId = FBill.Client_ID(),
                                          .IgnorBillId = own,
                                          .CurrentBillMOvementDAta = FBill.Movement_Date(),
                                          .FiFoList = &batches,
                                          .BeforBillId = own,
                                          .ReversedAmount = fifo && FParentList ? InUnits(TakenBefore(*this)) : 0}));
    if (!fifo || batches.count() < 2 || !FParentList)
        return;

    LineSplitter splitter(*this);
    for (int batch = 0; batch < batches.count(); ++batch) {
        TDc_bill_detail& part = splitter.Next();
        batch + 1 < batches.count() ? splitter.Give(InBaseUnits(batches.GetAmount(batch))) : splitter.GiveRest();
        part.DoSetPrice(batches.GetValue(batch));
    }
    splitter.Finish();
}

void TDc_bill_detail::CorrectFifo()
{
    if (Type().Pr_Type == PriceKind::Fifo)
        ApplyPriceStrategy(PriceKind::Fifo);
}

bool TDc_bill_detail::CheckIfAutoBringSellPr() const
{
    return (Type().BType_brxchange || Type().ISXchange()) && Options().SetSnPriceFromBuyBills && !Type().IsInBill();
}

void TDc_bill_detail::SetAutoSellPrice()
{
    if (CheckIfAutoBringSellPr() && !Fm_sn.isEmpty()) {
        const StockKey key{
            .Material = Material_ID, .Serial = Fm_sn, .CostCentre = cc_id(), .Branch = FBill.bill_brid()};
        DoSetbd_sellprice(Stock().GetMatLastPrice(
            PriceKind::LastBuy, key, Basis(),
            {.GetCostPrice = false, .IgnorPricePrivilage = true, .SpecificField = "bd_sellprice"}));
    } else if (Options().SetSnPriceFromBuyBills && Type().IsInBill() && material_hassn && Fbd_sellprice == 0) {
        DoSetbd_sellprice(Ut_Sell_Price);
    }
}

void TDc_bill_detail::Setbd_sellprice(Extended value)
{
    if (!CheckIfAutoBringSellPr())
        DoSetbd_sellprice(value);
    else if (value != Fbd_sellprice)
        Fire(LineEvent::SellPrice);
}

void TDc_bill_detail::DoSetbd_sellprice(Extended value)
{
    if (value == Fbd_sellprice)
        return;
    if (material_hassn)
        Fbd_sellprice = value;
    Fire(LineEvent::SellPrice);
}
