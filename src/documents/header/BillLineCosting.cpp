// Spreads the bill's discount and addition over its lines, which gives each its net cost and its VAT.
#include "core/QorvanGlobalProcs.h"
#include "documents/header/BillParts.h"

class TBC_bill::LineCosting
{
public:
    LineCosting(TBC_bill& bill, Extended linesTotal)
        : FBill(bill), FByMeasure(bill.bill_type->BType_calccosttype != 0),
          FDiscount(bill.FBillDiscount - bill.FBillAdd),
          FCostDiscount(FDiscount + bill.bill_type->BType_iO * bill.OtherAccountsList->GetNoCostEffectTotal()),
          FBase(FByMeasure ? bill.FTotalDistributCostFieldVal
                           : linesTotal + bill.FBillDetialsAdd - bill.FBillDetialsDiscount),
          FByQuantity(bill.FBillDetialsTotalAmt != 0 && (FByMeasure ? FBase : linesTotal) == 0)
    {
    }

    void Run()
    {
        // Without a discount to spread, every share is 0.
        Extended shared = 0;
        if (FCostDiscount != 0)
            for (const auto& line : *FBill.bill_detailsList)
                if (SharesDiscount(*line))
                    shared += FBill.RoundExt(UnitShare(*line, FCostDiscount, 0) * line->UnitAmount());
        const Extended remainder = FBill.Round(FCostDiscount - shared);
        const TDc_bill_detail* taker = remainder != 0 ? TakerOf(remainder) : nullptr;
        for (const auto& line : *FBill.bill_detailsList)
            if (!line->ProcessParent)
                Cost(*line, line.get() == taker ? remainder : 0);
    }

private:
    static bool SharesDiscount(const TDc_bill_detail& line)
    {
        return line.Material_ID != 0 && !line.ProcessParent && line.Amount() > 0;
    }

    Extended Measure(const TDc_bill_detail& line) const
    {
        return FByMeasure ? line.CostCalcMeasure() : line.NetPrice();
    }

    Extended UnitShare(const TDc_bill_detail& line, Extended amount, Extended extra) const
    {
        if (amount == 0 && extra == 0)
            return 0;
        const Extended weight =
            FByQuantity ? line.UnitAmount() / FBill.FBillDetialsTotalAmt : Measure(line) / SafeDivisor(FBase);
        return FBill.RoundExt((weight * amount + extra) / SafeDivisor(line.UnitAmount()));
    }

    // A line of one unit, or else one over whose units the remainder divides evenly.
    const TDc_bill_detail* TakerOf(Extended remainder) const
    {
        for (const auto& line : *FBill.bill_detailsList)
            if (SharesDiscount(*line) && line->UnitAmount() == 1 && Measure(*line) > 0)
                return line.get();
        for (const auto& line : *FBill.bill_detailsList) {
            const Extended units = SafeDivisor(line->UnitAmount());
            if (SharesDiscount(*line) && line->NetPrice() > 0 &&
                FBill.RoundExt(FBill.Round(remainder / units) * units) == remainder)
                return line.get();
        }
        return nullptr;
    }

    void Cost(TDc_bill_detail& line, Extended extra) const
    {
        if (line.Material_ID == 0)
            return;
        Extended cost = line.Price();
        if (SharesDiscount(line)) {
            cost = NetUnitCost(line, extra);
        } else {
            line.FDelCostPrice = cost;
            line.CalcVat(0);
        }
        // The free units share the cost of the paid ones.
        if (cost != 0 && line.Amount() != 0)
            cost = FBill.RoundExt(cost * line.UnitAmount() / SafeDivisor(line.UnitTotalAmount()));
        line.Setcostprice(cost);
        if (line.Is_Process)
            for (const auto& component : line.ProcessDetails)
                Cost(*component, 0);
    }

    Extended NetUnitCost(TDc_bill_detail& line, Extended extra) const
    {
        const TBC_Options& options = FBill.Options();
        const Extended share = UnitShare(line, FCostDiscount, extra);
        line.CalcVat(FBill.RoundExt(share * line.UnitAmount()));

        Extended price = line.Price();
        if (FBill.bill_type->btype_usettc)
            price = FBill.RoundExt(price - line.bd_vatval() / SafeDivisor(line.UnitAmount()));
        const Extended net = price - line.SingelMatDiscount() + line.SingelMatAdd() -
                             (options.EnableBillDbDiscount ? line.SingelMatDiscount2() : 0);
        line.FDelCostPrice =
            FBill.RoundExt(options.CalcDelPercentFrmNetPrice ? net - UnitShare(line, FDiscount, 0) : price);
        return FBill.RoundExt(net - share);
    }

    TBC_bill& FBill;
    bool FByMeasure;
    Extended FDiscount;
    Extended FCostDiscount;  // as far as it changes the cost of the goods
    Extended FBase;
    bool FByQuantity;
};

Extended TBC_bill::DistributeCostAndVat(Extended linesTotal)
{
    LineCosting(*this, linesTotal).Run();
    FGiftClassList->DistributionGiftCost();

    Extended vat = 0;
    for (const auto& line : *bill_detailsList)
        if (line->Material_ID != 0 && !line->ProcessParent)
            vat += line->bd_vatval();
    return vat;
}
