// First in, first out: the stock on hand is made of the newest receipts, and an issue takes the oldest of those.
#include "catalogue/stock/StorFunctions.h"

#include "catalogue/stock/LineConditions.h"
#include "catalogue/stock/StockSqlText.h"
#include "core/QorvanGlobalProcs.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

struct Receipt
{
    Extended Cost;    // of one unit asked for
    Extended Amount;  // in base units
};

// The receipts of the key, the newest first. A transfer counts with what it adds to the stores that are looked at.
QList<Receipt> ReadReceipts(const Tu_session& session, const StockKey& key, const PriceBasis& basis,
                            const FifoRequest& request, const Sql& amount, const Sql& limits)
{
    const TBc_StorFunctions& stock = *session.StorFunctions;
    // Returns and transfers carry their recorded cost, purchases their net price.
    const Sql value("if(WorkasResturn = 'Y' or BType_iO = 0, {}, {})", stock.GetcostbuypriceField(),
                    session.user->CorrectCostPricePrivilage({.IgnorPricePrivilage = request.IgnorPricePrivilage}));
    Sql sql(R"(select round({} / (select Ut_Equal from units where Ut_Id = bill_detail.Unit_ID) * {}, {}),
                      sum({}) as St_Amount
               from storage, {}
               where {} and bill_detail.Process_Id = 0 and Process_Material_ID = {} and Store_To_ID != 0)",
            stock.CorrectBillValForCurrency(basis.Currency, basis.Rate, value), basis.UnitFactor,
            session.Functions->GetRoundPRiceExtraDigits(), amount, LinesWithTypeAndRate(basis.Currency),
            StoreJoinCondition(), key.Material);
    sql += SqlIf(request.EffectAVG, "and effect_avg = 'Y'");
    sql += SqlIf(key.Store != 0, Sql("and storage.Storage_ID = {} and Store_To_ID = {}", key.Store, key.Store));
    sql += stock.addmatcolcondition(key.Sections) + SeparatedLineConditions(session, key) + limits;
    sql += R"(group by Bill_Detail_ID having St_Amount > 0
              order by bill.Movement_Date desc, bill.Bill_ID desc, Bill_Detail_ID desc)";

    QList<Receipt> receipts;
    for (const Row& row : session.Connection->Query(sql))
        receipts.append({row[0].AsFloat(), row[1].AsFloat()});
    return receipts;
}

Extended LastBuyPrice(const Tu_session& session, StockKey key, const PriceBasis& basis, const FifoRequest& request)
{
    key.CostCentre = 0;
    return session.StorFunctions->GetMatPriceWithPS(
        PriceKind::LastBuy, key, basis,
        {.IgnorPricePrivilage = request.IgnorPricePrivilage, .CompanyCost = request.CompanyCost});
}

Extended Less(Extended quantity, Extended taken)
{
    return RoundToDigits(quantity - taken, -10);
}

// The cost of one unit of an issue of `requested` base units out of `onHand`.
Extended CostOfIssue(const Tu_session& session, const StockKey& key, const PriceBasis& basis,
                     const QList<Receipt>& receipts, Extended onHand, Extended requested, const FifoRequest& request)
{
    TFiFoList* batches = request.FiFoList;
    if (receipts.isEmpty() || onHand <= 0)
        return requested > 0 ? LastBuyPrice(session, key, basis, request) : 0;

    qsizetype oldest = 0;
    Extended unplaced = Less(onHand, receipts[0].Amount);
    while (unplaced > 0 && oldest + 1 < receipts.size())
        unplaced = Less(unplaced, receipts[++oldest].Amount);
    if (oldest == 0 || requested <= 0)
        return receipts[oldest].Cost;

    Extended cost = 0;
    Extended need = requested;
    for (qsizetype i = oldest; i >= 0 && need > 0; --i) {
        const Extended issuedBefore = i == oldest ? std::max(-unplaced, 0.0L) : 0;
        const Extended taken = std::min(need, Less(receipts[i].Amount, issuedBefore));
        if (batches)
            batches->Add(session.Functions->RoundCount(taken / basis.UnitFactor), receipts[i].Cost);
        cost += receipts[i].Cost * (taken / requested);
        need = Less(need, taken);
    }
    return cost;
}

// The request with its quantities in base units, and its list of batches emptied.
FifoRequest InBaseUnits(const TBc_Functions& functions, FifoRequest request, Extended factor)
{
    if (request.FiFoList)
        request.FiFoList->Clear();
    if (request.RequestAmt != FifoRequest::WholeStock)
        request.RequestAmt = functions.RoundCount(request.RequestAmt * factor);
    request.ReversedAmount = functions.RoundCount(request.ReversedAmount * factor);
    return request;
}

}  // namespace

Extended TBc_StorFunctions::Get_Mat_FifoPriceBeforBill(const StockKey& key, const PriceBasis& basis, BillPosition bill,
                                                       const FifoRequest& request) const
{
    if (bill.Bill == 0)
        return Get_Mat_FifoPrice(key, basis, request);

    const PriceBasis unit{basis.Unit, basis.Currency, basis.Rate, UnitFactor(basis)};
    const FifoRequest base = InBaseUnits(Functions(), request, unit.UnitFactor);
    const Extended before = GetMatAmtBeforCurBill(key, bill, {.BeforeBDId = base.BeforeBDId}) - base.ReversedAmount;
    const Extended requested = request.RequestAmt == FifoRequest::WholeStock ? before : base.RequestAmt;
    const StockWindow window = CorrectBillIdForRequestAMt(key, {bill, before}, requested, bill.Bill);

    const Sql amount("round({}, {})", StoreQuantitySql(), Functions().GetRoundPriceDigits());
    const Sql limits =
        BeforeBillCondition(window.Position) + SqlIf(key.Branch != 0, Sql("and bill.bill_brid = {}", key.Branch));
    return CostOfIssue(FSession, key, unit, ReadReceipts(FSession, key, unit, base, amount, limits), window.CurAmt,
                       requested, base);
}

Extended TBc_StorFunctions::Get_Mat_FifoPrice(const StockKey& key, const PriceBasis& basis,
                                              const FifoRequest& request) const
{
    const PriceBasis unit{basis.Unit, basis.Currency, basis.Rate, UnitFactor(basis)};
    const FifoRequest base = InBaseUnits(Functions(), request, unit.UnitFactor);

    Sql held("select sum(mat_amount) from mat_balancing where mat_id = {}", key.Material);
    held += addmatbalancecond(key.Sections) + Functions().AddGeneralStorCondtions(BalanceStores());
    held += SqlIf(key.Store != 0, Sql("and storage_id = {}", key.Store));
    held += SeparatedBalanceConditions(FSession, key);
    held += SqlIf(Options().SepeatecostByBr, Sql("and mat_brid = {}", key.Branch));
    const Extended onHand = Connection().RunSelect(held, 0.0L) - base.ReversedAmount;
    const Extended requested = request.RequestAmt == FifoRequest::WholeStock ? onHand : base.RequestAmt;

    // The lots at two decimals, the gifts whole. No save reads them so: a bill's lines take the lots before them.
    const Sql amount("(round(Amount, 2) + Mat_Gift) * {}", GetLineDirectionSql());
    const Sql limits = Functions().AddGeneralStorCondtions() + BranchBillsCondition(FSession, key.Branch) +
                       SqlIf(Options().SepeatecostByBr, Sql("and bill.bill_brid = {}", key.Branch));
    return CostOfIssue(FSession, key, unit, ReadReceipts(FSession, key, unit, base, amount, limits),
                       onHand + base.ReturnAmt, requested, base);
}

void TBc_StorFunctions::AddFiFoToList(CodedChoices& list) const
{
    if (FSession.user->Check_privileges(449))
        list.append({FSession.Text(4804_tag), 12});
}
