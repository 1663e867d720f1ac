// Quantities summed from bill lines, batches, and the split of a needed amount over them.
#include "catalogue/stock/StorFunctions.h"

#include "catalogue/stock/LineConditions.h"
#include "catalogue/stock/StockSqlText.h"
#include "core/QorvanGlobalProcs.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr char StoreLines[] = "storage, bill_detail join bill on bill.Bill_ID = bill_detail.Bill_ID";

// Drops the binary noise of a sum or a quotient, which would show as a batch of almost nothing.
Extended Exact(Extended quantity)
{
    return RoundToDigits(quantity, -10);
}

bool Exceeds(Extended request, Extended stock)
{
    return RoundToDigits(request, -2) > RoundToDigits(stock, -2);
}

Sql LatestReceiptPrice(const Sql& column, int decimals)
{
    return Sql(R"(cast(substring_index(group_concat(
                      if(bill_detail.Store_To_ID != 0 and bd_sellprice != 0, {} / Ut_Equal, null)
                      order by Movement_Date desc, bill.Bill_ID desc, Bill_Detail_ID desc), ',', 1) as decimal(40, {})))",
               column, decimals);
}

Sql BatchesSql(const Tu_session& session, const BatchFilter& filter)
{
    Sql sql(R"(select Process_Material_ID, Material_code, {} as Mat_Name, storage.Storage_ID, storage_code,
                      {} as Storage_Name, round(sum({}), 3) as Mat_Amount, Expire_Date, m_sn)",
            session.NameColumn("Material_aname", "Material_ename"), session.NameColumn("Storage_Name", "Storage_EName"),
            StoreQuantitySql());
    if (session.Options->SetSnPriceFromBuyBills) {
        const int decimals = session.Functions->GetRoundPRiceExtraDigits();
        sql += Sql(", {} as sellprice, {} as buyprice", LatestReceiptPrice("bd_sellprice", decimals),
                   LatestReceiptPrice("bill_detail.Price", decimals));
    }
    sql += Sql(R"(from {} join units on units.Ut_Id = bill_detail.Unit_ID
                       left join material on material.Material_id = Process_Material_ID
                  where {} and bill.Bill_Orgin != {})",
               Sql(StoreLines), StoreJoinCondition(), StockOrigin::Reservation);
    sql += SqlIf(session.Options->DEF_HASManf, "and bill_detail.Process_Id = 0");
    sql += SqlIf(!filter.Expire, Sql("and bill.Movement_Date <= {}", DateToSql(filter.UpDate)));
    sql += SqlIf(filter.ExceptBillId != 0, Sql("and bill.Bill_ID != {}", filter.ExceptBillId));
    sql += session.Functions->AddGeneralStorCondtions() + session.Branch->addbranshConditionToSql("bill_brid");
    sql += SqlIf(!filter.Sn.isEmpty(), Sql("and m_sn = {}", QuotedSqlStr(filter.Sn)));
    sql += SqlIf(filter.SpecialStorId != 0, Sql("and storage.Storage_ID = {}", filter.SpecialStorId));
    sql += SqlIf(filter.brid != 0, Sql("and bill.bill_brid = {}", filter.brid));
    sql += SqlIf(filter.Mat_ID != 0, Sql("and Process_Material_ID = {}", filter.Mat_ID));
    sql += "group by Process_Material_ID, storage.Storage_ID";
    sql += SqlIf(filter.Expire, Sql(", ifnull(Expire_Date, {})", DateToSql({}))) + SqlIf(filter.HasSn, ", m_sn");
    sql += Sql("order by Process_Material_ID, {} storage.Storage_ID, min(Movement_Date), min(bill.Bill_ID), "
               "min(Bill_Detail_ID)",
               SqlIf(filter.Expire, "min(bill_detail.Is_Process),"));
    return sql;
}

Mat_Amt BatchOf(const Row& row)
{
    Mat_Amt batch;
    batch.Storage_ID = row["Storage_ID"].AsInteger();
    batch.Storage_Name = row["Storage_Name"].AsString();
    batch.Storage_Code = row["storage_code"].AsString();
    batch.Material_ID = row["Process_Material_ID"].AsInteger();
    batch.Material_Code = row["Material_code"].AsString();
    batch.Material_AName = row["Mat_Name"].AsString();
    batch.Material_Amount = row["Mat_Amount"].AsFloat();
    batch.m_Sn = row["m_sn"].AsString();
    batch.Expire_Date = row["Expire_Date"].AsDateTime();
    if (row.Has("sellprice")) {
        batch.Mat_Price = row["sellprice"].AsFloat();
        batch.MatBuyPrice = row["buyprice"].AsFloat();
    }
    return batch;
}

void SubtractGivenOut(TMatDividArr& batches, const AmountSplit& split)
{
    for (const Mat_Amt& given : split.MAtAr) {
        const auto batch = std::find_if(batches.begin(), batches.end(), [&](const Mat_Amt& held) {
            return held.Storage_ID == given.Storage_ID && held.Expire_Date == given.Expire_Date &&
                   (!split.Batches.HasSn || held.m_Sn == given.m_Sn);
        });
        if (batch != batches.end())
            batch->Material_Amount = Exact(batch->Material_Amount - given.Material_Amount);
    }
}

TMatDividArr TakeInOrder(const TMatDividArr& batches, Extended need, const AmountSplit& split)
{
    TMatDividArr taken;
    for (Mat_Amt batch : batches) {
        if (need == 0)
            break;
        if (batch.Material_Amount <= 0 || (split.Store_ID != 0 && batch.Storage_ID != split.Store_ID))
            continue;
        batch.Material_Amount = std::min(batch.Material_Amount, need);
        need = Exact(need - batch.Material_Amount);
        taken << batch;
    }
    if (split.AmDiv && need > 0)
        taken << Mat_Amt{.Storage_ID = Mat_Amt::NoStore, .Material_Amount = need};
    return taken;
}

}  // namespace

Extended TBc_StorFunctions::GetmatAmount(int materialId, int afterBillId, const IdList& exceptBills,
                                         const Sql& lines) const
{
    const Sql sql("select sum({}) from {} bill_detail where Process_Material_ID = {} and Bill_ID > {} and {}",
                  NetQuantitySql(), lines, materialId, afterBillId, NotIn("Bill_ID", exceptBills));
    return Functions().RoundCount(Connection().RunSelect(sql, 0.0L));
}

Extended TBc_StorFunctions::GetSnAmount(const StockKey& key, const IdList& exceptBills) const
{
    const Sql sign = key.Store != 0 ? Sql("if(Store_From_ID = {}, -1, 1)", key.Store) : "bill_type.BType_iO";
    Sql sql(R"(select sum((Amount + Mat_Gift) * {})
               from {} join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
               where {} and Process_Material_ID = {} and m_sn = {} and {})",
            sign, Sql(StoreLines), StoreJoinCondition(), key.Material, QuotedSqlStr(key.Serial),
            NotIn("bill.Bill_ID", exceptBills));
    sql += SqlIf(key.Store != 0, Sql("and storage.Storage_ID = {}", key.Store));
    sql += SeparatedSpecCondition(FSession, key) + VisibleBillsCondition(FSession, key.Branch);
    sql += Functions().AddGeneralStorCondtions();
    return Connection().RunSelect(sql, 0.0L);
}

Extended TBc_StorFunctions::GetMatAmtBeforCurBill(const StockKey& key, BillPosition bill, AmountBefore options) const
{
    const Sql day = DateToSql(bill.Date);
    // As the lines store it, as the balance rows hold it.
    Sql sql(R"(select round(sum({}), {}) from {}
               where {} and Process_Material_ID = {} and bill.Movement_Date <= {}
                 and (bill.Bill_ID < {} or bill.Movement_Date < {} or (bill.Bill_ID = {} and Bill_Detail_ID < {})))",
            StoreQuantitySql(), Functions().GetRoundPRiceExtraDigits(), Sql(StoreLines), StoreJoinCondition(),
            key.Material, day, bill.Bill, day, bill.Bill, options.BeforeBDId);
    sql += SqlIf(Options().DEF_HASManf, "and bill_detail.Process_Id = 0");
    sql += addmatcolcondition(key.Sections) + SeparatedSpecCondition(FSession, key);
    sql += SqlIf(Options().SepeateCostBySn, Sql("and bill_detail.m_sn = {}", QuotedSqlStr(key.Serial)));
    sql += SqlIf(Options().SepeatecostByCC, Sql("and bill_detail.mat_cc = {}", key.CostCentre));
    if (options.IgnorBillid != 0) {
        // Over all stores a later transfer goes whole: its receiving half alone would be stock that never was.
        const Sql issue = key.Store != 0 ? Sql("Store_From_ID = {}", key.Store) : "Store_From_ID != 0";
        sql += Sql("and (bill.Bill_ID < {} or (bill.Bill_ID > {} and not {}))", options.IgnorBillid,
                   options.IgnorBillid, issue);
    }
    sql += SqlIf(key.Branch != 0, Sql("and bill.bill_brid = {}", key.Branch));
    sql += SqlIf(key.Store != 0, Sql("and storage.Storage_ID = {}", key.Store));

    const Extended amount = Connection().RunSelect(sql, 0.0L);
    return options.unit_id > 0 ? Functions().RoundCount(amount / UnitFactor({.Unit = options.unit_id})) : amount;
}

StockWindow TBc_StorFunctions::CorrectBillIdForRequestAMt(const StockKey& key, StockWindow window, Extended requestAmt,
                                                          int ignorBillId) const
{
    const Sql ofKey = addmatcolcondition(key.Sections) + TouchesStoreCondition(key.Store) +
                      SeparatedLineConditions(FSession, key) +
                      SqlIf(Options().SepeatecostByBr && key.Branch != 0, Sql("and bill.bill_brid = {}", key.Branch));

    while (Exceeds(requestAmt, window.CurAmt)) {
        const Sql day = DateToSql(window.Position.Date);
        const TQuery receipt = Connection().Query(Sql(R"(select bill.Bill_ID, Movement_Date
                   from bill_detail join bill on bill.Bill_ID = bill_detail.Bill_ID
                        join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                   where bill_detail.Process_Id = 0 and Process_Material_ID = {} and BType_iO = 1
                     and (bill.Bill_ID > {} or Movement_Date > {}) and Movement_Date >= {} {}
                   order by Movement_Date, bill.Bill_ID limit 1)",
                                                      key.Material, window.Position.Bill, day, day, ofKey));
        if (receipt.IsEmpty())
            break;

        const Extended shortage = RoundToDigits(requestAmt, -3) - RoundToDigits(window.CurAmt, -3);
        window.Position = {receipt[0].AsInteger(), receipt[1].AsDateTime()};
        const BillPosition after{window.Position.Bill + 1, window.Position.Date};
        window.CurAmt = GetMatAmtBeforCurBill(key, after, {.IgnorBillid = ignorBillId});
        if (!Exceeds(requestAmt, window.CurAmt))
            return {after, window.CurAmt, shortage};
    }
    return window;
}

TMatDividArr TBc_StorFunctions::Material_Amount_In_Part(const BatchFilter& filter) const
{
    TMatDividArr batches;
    std::pair<int, int> place;
    // What was issued beyond one batch is taken from the next of the same store.
    Extended overdrawn = 0;
    for (const Row& row : Connection().Query(BatchesSql(FSession, filter))) {
        Mat_Amt batch = BatchOf(row);
        const std::pair here{batch.Material_ID, batch.Storage_ID};
        if (std::exchange(place, here) != here || filter.HasSn)
            overdrawn = 0;
        batch.Material_Amount = RoundToDigits(batch.Material_Amount + overdrawn, -6);
        batch.Mat_Exp = filter.Expire;
        overdrawn = std::min(batch.Material_Amount, 0.0L);
        if (batch.Material_Amount > 0)
            batches << batch;
    }
    SortMy_int_Array(batches);
    return batches;
}

void TBc_StorFunctions::SortMy_int_Array(TMatDividArr& batches)
{
    const auto rank = [](const Mat_Amt& batch) {
        return std::pair(batch.Expire_Date.WholeDays(), StrToIntDefEx(batch.m_Sn, 0));
    };
    std::stable_sort(batches.begin(), batches.end(), [&](auto& a, auto& b) { return rank(a) < rank(b); });
}

TMatDividArr TBc_StorFunctions::Amount_Divider(const AmountSplit& split) const
{
    BatchFilter filter = split.Batches;
    filter.Sn = split.JustSn && filter.HasSn ? split.CurMatSn : QString();
    TMatDividArr batches = Material_Amount_In_Part(filter);
    SubtractGivenOut(batches, split);

    Extended need = Exact(split.Amount);
    if (split.UtEqual > 0 && Options().PreventCommaForQty) {
        const auto wholeUnits = [&](Extended amount) {
            return Exact(std::trunc(Exact(amount / split.UtEqual)) * split.UtEqual);
        };
        need = wholeUnits(need);
        for (Mat_Amt& batch : batches)
            batch.Material_Amount = wholeUnits(batch.Material_Amount);
    }

    if (split.CheckIfamountAvilable) {
        const auto isAskedFor = [&](const Mat_Amt& batch) {
            return batch.Storage_ID == split.Store_ID && (!filter.HasSn || batch.m_Sn == split.CurMatSn) &&
                   (split.CurMatExp.IsZero() || batch.Expire_Date == split.CurMatExp);
        };
        for (const Mat_Amt& batch : batches)
            if (isAskedFor(batch) && batch.Material_Amount >= need)
                return {batch};
        if (filter.HasSn || !split.CurMatExp.IsZero())
            std::stable_partition(batches.begin(), batches.end(), isAskedFor);
    }
    return TakeInOrder(batches, need, split);
}

IdList TBc_StorFunctions::GetReserveStor() const
{
    return Connection().SelectIds(R"(select if(BType_iO = -1, btype_stockrestostor, btype_stockresfrmstor)
                                     from bill_type where btype_usestockres = 'Y')");
}

bool TBc_StorFunctions::CheckIFBillHasStorMoves(int billId, bool usePosReference) const
{
    return Connection().CheckIfQueryHaveResult(
        Sql("select 1 from {} where Bill_ID = {} and Store_From_ID + Store_To_ID > 0 limit 1",
            GetPOsBillDettblName(usePosReference), billId));
}

bool TBc_StorFunctions::CheckIFReturnBill(int billId) const
{
    return Connection().RunSelect(
        Sql("select WorkasResturn from bill join bill_type on BType_ID = Bill_Type_ID where Bill_ID = {}", billId),
        false);
}

bool TBc_StorFunctions::CheckIfThereSn() const
{
    return Connection().CheckIfQueryHaveResult("select 1 from material where material_hassn = 'Y' limit 1");
}

bool TBc_StorFunctions::CheckIfTThereIsBillTypeUseConInv() const
{
    return Connection().CheckIfQueryHaveResult(
        "select 1 from bill_type where BType_continuousinv = 'Y' and BType_Has_Bond = 1 limit 1");
}
