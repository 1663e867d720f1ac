// A stored note's later life: its status, its deletion and its renumbering.
#include "accounts/papers/PaperNote.h"
#include "accounts/types/OperationType.h"
#include "accounts/vouchers/Renumbering.h"
#include "core/QorvanGlobalProcs.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/Attachments.h"
#include "session/writers/VoucherDeletes.h"

namespace {

constexpr int Reduces = -1;  // Pnop_direction

struct NoteOperations
{
    Extended Change = 0;  // what they add to the note's value, in its currency
    int LastOperation = PaperNoteRecord::Open;
    int LastDirection = Reduces;
};

NoteOperations ReadOperations(Tu_session& session, int noteId)
{
    const Sql operations(R"(select Pnop_id, Pnop_direction,
                                   abs(MM_Val) * if(line.Cur_Id = pn_curid, 1, line.Cur_Equal / currency.Cur_Equal)
                            from paper_note
                            join currency on currency.Cur_id = pn_curid
                            join acc_moneymoves as line on MM_BD_ID = pn_id
                            join acc_bonds on Bn_Id = MM_Bn_Id and Bn_Orgin2 = {}
                            join paper_operationtype on Pnop_id = bn_extref1
                            where pn_id = {}
                            order by Bn_Id, MM_Id)",
                         VoucherOrigin::PaperOperation, noteId);
    NoteOperations found;
    for (const Row& row : session.Connection->Query(operations)) {
        found.LastOperation = row[0].AsInteger();
        found.LastDirection = row[1].AsInteger();
        found.Change += found.LastDirection * row[2].AsFloat();
    }
    return found;
}

Extended RemainingValue(const Tu_session& session, Extended value, const NoteOperations& operations)
{
    return RoundToDigits(value + operations.Change,
                         -std::max(session.Options->COUNT_AFTER_COMMA_PRICE, session.Functions->GetRoundPriceDigits()));
}

}  // namespace

bool TDC_PaperNote::CheckISPaperBond(VoucherOrigin origin)
{
    return origin == VoucherOrigin::PaperNote || origin == VoucherOrigin::PaperOperation;
}

Sql TDC_PaperNote::HasOperationsSql()
{
    return Sql(R"((pn_iscache = 'N' and pn_stat != {}
                   or exists (select 1
                              from acc_moneymoves
                              join acc_bonds on Bn_Id = MM_Bn_Id
                              where MM_BD_ID = pn_id and Bn_Orgin2 = {})))",
               Open, VoucherOrigin::PaperOperation);
}

bool TDC_PaperNote::HaveOPerations() const
{
    return FSession.Connection->CheckIfQueryHaveResult(
        Sql("select 1 from paper_note where pn_id = {} and {}", pn_id, HasOperationsSql()));
}

void TDC_PaperNote::UpdatePaperStat(Tu_session& session, int noteId)
{
    Tconnection& connection = *session.Connection;
    const NoteOperations operations = ReadOperations(session, noteId);
    const Extended remain = RemainingValue(
        session, connection.RunSelect(Sql("select pn_value from paper_note where pn_id = {}", noteId), 0.0L),
        operations);
    connection.Execute(Sql(R"(update paper_note
                              set pn_remainVal = if(pn_iscache = 'Y', 0, {}), pn_stat = if(pn_iscache = 'Y', {}, {})
                              where pn_id = {})",
                           remain, CashStatus,
                           operations.LastDirection == Reduces && remain > 0 ? Open : operations.LastOperation,
                           noteId));
}

// The operations stay as they were booked, so a lower value would leave the papers account owing on the note.
void TDC_PaperNote::RefuseValueBelowOperations() const
{
    if (RemainingValue(FSession, pn_value, ReadOperations(FSession, pn_id)) < 0)
        FSession.Refuse(2009, 9451_tag);
}

bool TDC_PaperNote::DeletePaperNot(const PaperNoteDelete& how)
{
    if (pn_id == 0)
        return false;
    Tconnection& connection = *FSession.Connection;
    // Before any question: a delete would remove, unseen, what another saved after the person opened the note.
    RequireAsOpened(Meant::Deleting);
    if (how.DeletePaperBond && !how.WithItsGroup)
        RefuseSharedVoucher();

    // In a group only the first note's lines may carry an id, so the note's own voucher is also found by its column.
    const Sql findVouchers(R"(select Bn_Id
                              from acc_moneymoves
                              join acc_bonds on Bn_Id = MM_Bn_Id
                              where MM_BD_ID = {} and (Bn_Orgin2 = {} or Bn_Orgin2 = {} and {})
                              union
                              select Bn_Id
                              from paper_note
                              join acc_bonds on Bn_Id = pb_bnid
                              where pn_id = {} and Bn_Orgin2 = {} and {}
                              order by Bn_Id desc)",
                           pn_id, VoucherOrigin::PaperOperation, VoucherOrigin::PaperNote, int(how.DeletePaperBond),
                           pn_id, VoucherOrigin::PaperNote, int(how.DeletePaperBond));
    const IdList vouchers = connection.SelectIds(findVouchers);
    if (vouchers.size() > 1) {
        const bool agreed = FHost.DialogMsg && FHost.DialogMsg(FSession.Text(4737_tag), true);
        if (!agreed || !how.ForecDelete)
            return false;
    }
    if (how.SendToRecycle)
        how.SendToRecycle();

    bool deleted = false;
    WriteWhole(FSession, [&] {
        BooksTransaction transaction(connection);
        RequireAsOpened(Meant::Deleting);
        // The person has not agreed to an operation that another device added meanwhile.
        if (connection.SelectIds(findVouchers) != vouchers)
            return;
        for (const int bondId : vouchers)
            Del_BondById(FSession, bondId);
        if (pn_orgin == PaperOrigin::ClientPoints)
            DeletePaperClientPoints(FSession, pn_id);
        TDC_Attachments::Del_Attachments(FSession, {.Origin = AttachmentOrigin::PaperNote, .OriginId = pn_id});
        connection.Execute(Sql("delete from paper_note where pn_id = {}", pn_id));
        if (how.AddToPtpLog)
            Log(MyDel, how.TransActionLogUuid);
        transaction.Commit();
        deleted = true;
    });
    return deleted;
}

void TDC_PaperNote::DeletePaperClientPoints(Tu_session& session, int noteId)
{
    constexpr int PointsOfPaperNote = 1;
    session.Connection->Execute(
        Sql("delete from client_points where cp_origin = {} and cp_origin_id = {}", PointsOfPaperNote, noteId));
}

int TDC_PaperNote::GetCashPaperCashAcc(Tu_session& session, int bankId)
{
    return session.Connection->RunSelect(
        bankId != 0
            ? Sql("select bank_accid from banks where bank_id = {}", bankId)
            : Sql("select Pnop_SAccId from paper_operationtype where Pnop_id = {}", TDC_OperationType::Collection),
        0);
}

void TDC_PaperNote::ResortPaper(Tu_session& session, DateTime from, DateTime to)
{
    Tconnection& connection = *session.Connection;
    const Sql inPeriod = RenumberedPeriod(session, from, to).Holds("pn_releasedate");
    BooksTransaction transaction(connection);
    connection.Execute(Sql("update paper_note set pn_tid = null where {}", inPeriod));
    for (const int type : connection.SelectIds("select distinct pn_type from paper_note")) {
        connection.Execute(Sql(R"(update paper_note
                                  join (select pn_id as id, row_number() over (order by pn_releasedate, pn_id) as place
                                        from paper_note
                                        where pn_type = {} and {}) as ordered on id = pn_id
                                  set pn_tid = {} + place)",
                               type, inPeriod, GetNewPn_Tid(session, type) - 1));
    }
    transaction.Commit();
}
