#include "session/writers/PaymentConditions.h"

#include "core/sql/Fields.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/writers/LogWriters.h"
#include "session/writers/RowWriter.h"
#include "session/writers/VoucherDeletes.h"

namespace {

using Terms = PaymentConditionRow;

constexpr auto Columns = std::tuple{
    Field{"pc_Orgin", &Terms::pc_Orgin},
    Field{"pc_Orginid", &Terms::pc_Orginid},
    Field{"pc_value", &Terms::pc_value},
    Field{"pc_MaturityDate", &Terms::pc_MaturityDate, Stored::DateOnly},
    Field{"pc_CreateDate", &Terms::pc_CreateDate, Stored::DateOnly},
    Field{"pc_Date", &Terms::pc_Date, Stored::DateOnly},
    Field{"pc_type", &Terms::pc_type},
    Field{"pc_count", &Terms::pc_count},
    Field{"pc_datetype", &Terms::pc_datetype},
    Field{"pc_disdayscount", &Terms::pc_disdayscount, Stored::Trimmed},
    Field{"pc_disper", &Terms::pc_disper, Stored::Trimmed},
    Field{"pc_disval", &Terms::pc_disval, Stored::Trimmed},
    Field{"pc_note", &Terms::pc_note, Stored::Trimmed},
    Field{"pc_Clientid", &Terms::pc_Clientid},
    Field{"pc_raccid", &Terms::pc_raccid},
    Field{"pc_ccid", &Terms::pc_ccid},
    Field{"pc_per_level", &Terms::pc_per_level},
    Field{"pc_brid", &Terms::pc_brid},
    Field{"pc_uid", &Terms::pc_uid},
    Field{"pc_Cur_id", &Terms::pc_Cur_id},
    Field{"pc_Cur_equal", &Terms::pc_Cur_equal},
    Field{"pc_Bnid", &Terms::pc_Bnid},
    Field{"pc_accid", &Terms::pc_accid},
};

TQuery StoredTerms(Tconnection& connection, int conditionId, ConditionOrigin origin, int originId)
{
    return connection.Query(
        Sql("select pc_id, pc_Orgin, pc_Bnid, pc_uuid from payment_conditions where {} order by pc_id",
            conditionId != 0 ? Sql("pc_id = {}", conditionId)
                             : Sql("pc_Orgin = {} and pc_Orginid = {}", origin, originId)));
}

int WriteVoucher(Tu_session& session, const Terms& terms, bool unnumbered)
{
    TBC_Bond bond(session);
    bond.Set_acc_bonds_Variables({.Bn_Id = terms.pc_Bnid,
                                  .Bn_Date = terms.pc_Date,
                                  .Bn_Note = terms.pc_note,
                                  .Bn_CTime = Now(),
                                  .Bn_UserId = terms.pc_uid,
                                  .Cur_Id = terms.pc_Cur_id,
                                  .Cur_Equal = terms.pc_Cur_equal,
                                  .Bn_Orgin2 = VoucherOrigin::PaymentCondition,
                                  .Bn_OrginId = terms.pc_id,
                                  .per_level = unnumbered ? VoucherHeader::UnnumberedLevel : terms.pc_per_level,
                                  .bond_brid = terms.pc_brid},
                                 0);
    const auto add = [&](int account, int centre, Extended value, int counterAccount) {
        bond.Acc_moneymovesList.Add({.FMM_Acc_Id = account,
                                     .FMM_Val = value,
                                     .FMM_CC = centre,
                                     .FMM_Note = terms.pc_note,
                                     .FMM_BD_ID = value >= 0 ? -1 : 0,
                                     .FCur_Id = terms.pc_Cur_id,
                                     .FCur_Equal = terms.pc_Cur_equal,
                                     .Fmm_date = terms.pc_Date,
                                     .Fmm_Rid = "0",
                                     .Fmm_RAcc_id = counterAccount,
                                     .Fmm_pr_level = bond.per_level});
    };
    add(terms.pc_accid, session.Options->cost4aacc ? terms.pc_ccid : 0, terms.pc_value, terms.pc_raccid);
    add(terms.pc_raccid, terms.pc_ccid, -terms.pc_value, terms.pc_accid);
    bond.SaveData(
        {.Mode = terms.pc_Bnid != 0 ? Myedit : MyInsert, .GenerateNewSerial = false, .UseSameBondTid = unnumbered});
    return bond.Bn_Id;
}

}  // namespace

int insup_payment_conditions(Tu_session& session, PaymentConditionRow row, const PaymentConditionSave& save)
{
    Tconnection& connection = *session.Connection;
    const bool standsAlone = row.pc_Orgin == ConditionOrigin::Standalone;
    if (!standsAlone && (row.pc_count == 0 || row.pc_MaturityDate.IsZero() || row.pc_Clientid == 0)) {
        Del_PaymentCondition(session, row.pc_id, row.pc_Orgin, row.pc_Orginid);
        return 0;
    }

    BooksTransaction transaction(connection);
    const TQuery stored = StoredTerms(connection, row.pc_id, row.pc_Orgin, row.pc_Orginid);
    // The stored voucher is the one to rewrite: another id would leave it behind in the books.
    if (standsAlone)
        row.pc_Bnid = stored["pc_Bnid"].AsInteger();
    row.pc_id =
        WriteRow(connection, {"payment_conditions", "pc_id", stored["pc_id"].AsInteger()}, AssignFields(row, Columns),
                 Sql("pc_stat = {}, pc_uuid = {}", row.pc_stat, UuidOrNew(row.pc_uuid)));
    if (standsAlone) {
        const int bondId = WriteVoucher(session, row, save.UseSameBondTid);
        connection.Execute(Sql("update payment_conditions set pc_Bnid = {} where pc_id = {}", bondId, row.pc_id));
        LogPaymentConditionTransaction(session, {.Id = row.pc_id,
                                                 .Mode = stored.IsEmpty() ? MyInsert : Myedit,
                                                 .Logging = {.TransActionLogUuid = save.TransActionLogUuid}});
    }
    transaction.Commit();
    return row.pc_id;
}

bool Del_PaymentCondition(Tu_session& session, int conditionId, ConditionOrigin origin, int originId,
                          const QString& logUuid)
{
    Tconnection& connection = *session.Connection;
    BooksTransaction transaction(connection);
    const TQuery stored = StoredTerms(connection, conditionId, origin, originId);
    if (stored.IsEmpty()) {
        // Nothing was written. Undoing the scope would ask the server to go back to its savepoint, which it refuses
        // once it has undone the whole transaction for another node's write.
        transaction.Commit();
        return false;
    }

    const int id = stored["pc_id"].AsInteger();
    connection.Execute(Sql("delete from payment_conditions where pc_id = {}", id));
    if (stored["pc_Orgin"].As<ConditionOrigin>() == ConditionOrigin::Standalone) {
        Del_BondById(session, stored["pc_Bnid"].AsInteger());
        LogPaymentConditionTransaction(session,
                                       {id, MyDel, stored["pc_uuid"].AsString(), {.TransActionLogUuid = logUuid}});
    }
    transaction.Commit();
    return true;
}
