#include "session/writers/BillDeletes.h"

#include "accounts/functions/AccFunctionTypes.h"
#include "accounts/vouchers/Undo.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanGlobalProcs.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/writers/StockWriters.h"

#include <QScopeGuard>

namespace {

void DeleteRows(Tu_session& session, const Sql& table, const Sql& column, int id)
{
    session.Connection->Execute(Sql("delete from {} where {} = {}", table, column, id));
}

TQuery StockLines(Tu_session& session, const StockReversal& reversal)
{
    const Sql wanted = reversal.LineIds ? Sql("line.Bill_Detail_ID in {}", *reversal.LineIds)
                                        : Sql("line.Bill_ID = {}", reversal.BillId);
    return session.Connection->Query(
        Sql(R"(select line.Process_Material_ID, line.Store_From_ID, line.Store_To_ID, line.mat_col, line.m_sn,
                      line.bd_colorid, line.bd_sizeid, line.bd_Sourceid, line.bd_percentid,
                      if(line.bd_ccid = 0, bill.cc_id, line.bd_ccid) as cc_id, bill.bill_brid,
                      line.Amount + line.Mat_Gift as quantity, line.Statistics_Amount, line.costprice,
                      bill.Cur_Id, bill.Cur_Equal, units.ut_equal, line.bd_bookcost, line.bd_booknet,
                      bill_type.BType_iO = 1 and bill_type.WorkasResturn <> 'Y' as bought, bill_type.BType_iO,
                      bill_type.WorkasResturn, bill_type.effect_avg, line.Process_Id <> 0 or line.Is_Process = 'Y'
                          as of_recipe
               from bill_detail line
               join bill on bill.Bill_ID = line.Bill_ID
               join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
               left join units on units.ut_id = line.Unit_ID
               where {} {}
               order by line.Bill_Detail_ID)",
            wanted, SqlIf(session.Options->DEF_HASManf, "and line.Process_Id = 0")));
}

StockKey KeyOf(const Row& line, int store)
{
    return {.Material = line["Process_Material_ID"].AsInteger(),
            .Store = store,
            .Sections = UnpackSections(line["mat_col"].AsString()),
            .Spec = {line["bd_colorid"].AsInteger(), line["bd_sizeid"].AsInteger(), line["bd_Sourceid"].AsInteger(),
                     line["bd_percentid"].AsInteger()},
            .Serial = line["m_sn"].AsString(),
            .CostCentre = line["cc_id"].AsInteger(),
            .Branch = line["bill_brid"].AsInteger()};
}

// `direction` is how the line moved that store's stock: 1 in, -1 out.
void ReverseMovement(Tu_session& session, const StockReversal& reversal, const Row& line, int store, int direction)
{
    if (store <= 0)
        return;

    const Extended moved = direction * line["quantity"].AsFloat();
    // Goods bought came in at what their purchase booked, which the line keeps. Goods sent back to their supplier,
    // where such returns move the average, left as their save moved them.
    const Extended rate = line["Cur_Equal"].AsFloat();
    const std::optional<Extended> sentBack = SentBackValue(session, {.Direction = line["BType_iO"].AsInteger(),
                                                                     .WorksAsReturn = line["WorkasResturn"].AsBoolean(),
                                                                     .TypeMovesCost = line["effect_avg"].AsBoolean(),
                                                                     .OfRecipe = line["of_recipe"].AsBoolean(),
                                                                     .Store_From_ID = line["Store_From_ID"].AsInteger(),
                                                                     .Store_To_ID = line["Store_To_ID"].AsInteger(),
                                                                     .costprice = line["costprice"].AsFloat(),
                                                                     .Quantity = line["quantity"].AsFloat(),
                                                                     .UnitFactor = line["ut_equal"].AsFloat(),
                                                                     .Rate = rate,
                                                                     .Net = line["bd_booknet"].AsFloat(),
                                                                     .Booked = line["bd_bookcost"].AsFloat()});
    const Extended value = line["bought"].AsBoolean() ? direction * line["bd_bookcost"].AsFloat()
                           : sentBack
                               ? direction * *sentBack
                               : line["costprice"].AsFloat() * rate * moved / SafeDivisor(line["ut_equal"].AsFloat());
    // Put back, every figure goes the other way.
    const int sign = reversal.PutBack ? -1 : 1;
    BalanceMovement movement;
    movement.Key = KeyOf(line, store);
    // A return is counted on the side of what it returns: goods that come back lower the outgoing totals.
    if ((direction > 0) != reversal.WorksAsReturn) {
        movement.InAmount = -sign * moved;
        movement.InTotalPrice = -sign * value;
    } else {
        movement.OutAmount = sign * moved;
        movement.OutTotalPrice = sign * value;
    }
    movement.Statistic = -sign * direction * line["Statistics_Amount"].AsFloat();
    movement.WriteTotals = reversal.WriteTotals;
    insup_mat_balancing(session, movement);
}

}  // namespace

void Del_bill_Delivery(Tu_session& session, int billId)
{
    DeleteRows(session, "bill_delivery", "bdel_Billid", billId);
}

void Del_bill_paymentsdet(Tu_session& session, int billId)
{
    DeleteRows(session, "bill_paymentsdet", "bp_bill_id", billId);
}

void Del_pos_bill_Delivery(Tu_session& session, int billId)
{
    DeleteRows(session, "pos_bill_delivery", "bdel_Billid", billId);
}

void Del_pos_bill_addmmdetails(Tu_session& session, int billId)
{
    DeleteRows(session, "pos_bill_addmmdetails", "bamm_bill_id", billId);
}

void Del_pos_bill_paymentsdet(Tu_session& session, int billId)
{
    DeleteRows(session, "pos_bill_paymentsdet", "bp_bill_id", billId);
}

void Del_PackingListDetails(Tu_session& session, int listId)
{
    DeleteRows(session, "packing_list_details", "plid", listId);
}

bool Del_PackingLists(Tu_session& session, int listId, int billId)
{
    if (listId == 0 && billId == 0)
        return true;
    if (listId == 0)
        listId = session.StorFunctions->get_pack_list(billId);
    if (listId == 0)
        return false;

    Transaction transaction(*session.Connection);
    Del_PackingListDetails(session, listId);
    DeleteRows(session, "packing_list_bills", "pl_id", listId);
    DeleteRows(session, "packing_list", "pl_id", listId);
    transaction.Commit();
    return true;
}

void Rebalance_BillDetails(Tu_session& session, const StockReversal& reversal)
{
    BooksTransaction transaction(*session.Connection);
    const TQuery lines = StockLines(session, reversal);
    if (reversal.WithProgress)
        session.ShowProgress({}, lines.RecordCount());
    const auto closeProgress = qScopeGuard([&] {
        if (reversal.WithProgress)
            session.CloseProgress();
    });

    for (const Row& line : lines) {
        ReverseMovement(session, reversal, line, line["Store_From_ID"].AsInteger(), -1);
        ReverseMovement(session, reversal, line, line["Store_To_ID"].AsInteger(), 1);
        if (reversal.WithProgress)
            session.IncProgress(false);
    }
    transaction.Commit();
}

void Del_BillDetails(Tu_session& session, int billId, bool withProgress)
{
    BooksTransaction transaction(*session.Connection);
    const TQuery type = session.Connection->Query(
        Sql("select WorkasResturn, effect_avg from bill_type join bill on BType_ID = Bill_Type_ID where Bill_ID = {}",
            billId));
    Rebalance_BillDetails(session, {.BillId = billId,
                                    .WorksAsReturn = type["WorkasResturn"].AsBoolean(),
                                    .WriteTotals = type["effect_avg"].AsBoolean(),
                                    .WithProgress = withProgress});
    DeleteRows(session, "bill_detail", "Bill_ID", billId);
    transaction.Commit();
}
