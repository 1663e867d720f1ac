// Writing the change log, and the lock on documents that it shows as transferred.
#include "server/sync/Ptp.h"

#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"
#include "session/records/VoucherOrigin.h"
#include "session/writers/RowWriter.h"

namespace {

constexpr int ReplicatedBondKind = 1;

// Bills of these origins are made again at the other site, by the document that they come from.
const IdList DerivedBillOrigins{9, 11, 17};

// The row holds id, uuid, type and origin.
DocumentChange EditOf(const Row& row)
{
    return {Myedit, row[0].AsInteger(), row[1].AsString(), row[2].AsInteger(), row[3].AsInteger()};
}

}  // namespace

bool TDC_Ptp::CheckAddRecordToTransactionLog() const
{
    return transactions_logEnabled || Options().EnableTranactionLog;
}

int TDC_Ptp::insup_transactions_log(const ChangeLogEntry& entry) const
{
    if (!CheckAddRecordToTransactionLog() || entry.Mode == MyView)
        return 0;

    const int type = entry.Mode == MyInsert ? 1 : entry.Mode == Myedit ? 2 : 3;
    const Sql columns(R"(tran_id = {}, tran_uuid = {}, tran_user_id = {}, tran_datetime = {},
                         tran_orgin = {}, tran_orgin_type = {}, tran_type = {}, trlg_uuid = {})",
                      entry.Id, QuotedSqlStr(entry.Uuid), entry.UserId ? entry.UserId : FSenderSession.user->UserID,
                      entry.Time.IsZero() ? Sql("now()") : DateTimeToSql(entry.Time), entry.Origin, entry.OriginType,
                      type, UuidOrNew(entry.LogUuid));
    return WriteRow(Connection(), {"transactions_log", "trlg_id", entry.LogId}, columns, "tran_isactive = 'Y'");
}

void TDC_Ptp::AddDocument(ChangeOrigin origin, const DocumentChange& document) const
{
    insup_transactions_log({origin, document.Mode, document.Id, document.Uuid, document.TypeId, document.LogUuid});
}

void TDC_Ptp::AddBnToTransactions_log(const DocumentChange& bond, int kind) const
{
    if (kind == ReplicatedBondKind && bond.Origin != int(VoucherOrigin::Bill))
        AddDocument(ChangeOrigin::Bond, bond);
}

void TDC_Ptp::AddBillToTransactions_log(const DocumentChange& bill, bool isPosBill) const
{
    if (!DerivedBillOrigins.contains(bill.Origin))
        AddDocument(isPosBill ? ChangeOrigin::PosBill : ChangeOrigin::Bill, bill);
}

void TDC_Ptp::AddPaperToTransactions_log(const DocumentChange& note) const
{
    if (note.Origin != int(PaperOrigin::Voucher))
        AddDocument(ChangeOrigin::PaperNote, note);
}

void TDC_Ptp::AddBnArrToTransactions_log(const IntArray& bondIds) const
{
    for (const int id : bondIds) {
        const TQuery bond = Connection().Query(Sql(
            "select Bn_Id, bn_uuid, Bond_Type_ID, Bn_Orgin2, Bn_OrginId, Bn_Type from acc_bonds where Bn_Id = {}", id));
        if (bond.IsEmpty())
            continue;

        const auto origin = bond["Bn_Orgin2"].As<VoucherOrigin>();
        const int owner = bond["Bn_OrginId"].AsInteger();
        if (origin == VoucherOrigin::None || origin == VoucherOrigin::BillPayment) {
            AddBnToTransactions_log(EditOf(bond), bond["Bn_Type"].AsInteger());
        } else if (origin == VoucherOrigin::Bill) {
            for (const Row& bill : Connection().Query(
                     Sql("select Bill_ID, bill_uuid, Bill_Type_ID, Bill_Orgin from bill where Bill_ID = {}", owner)))
                AddBillToTransactions_log(EditOf(bill));
        } else if (origin == VoucherOrigin::PaperNote) {
            for (const Row& note : Connection().Query(
                     Sql("select pn_id, pn_uuid, pn_type, pn_orgin from paper_note where pn_id = {}", owner)))
                AddPaperToTransactions_log(EditOf(note));
        }
    }
}

bool TDC_Ptp::CheckTrasferdEditPer(int id, ChangeOrigin origin) const
{
    if (!Options().Export_LockDataAfterTrans)
        return true;
    if (id == 0)
        return false;
    if (!PtpEnabled || origin > ChangeOrigin::PaperNote)
        return true;

    const Sql lastExported("select max(tran_id) from transactions_log where tran_orgin = {} and trlg_id <= {}", origin,
                           ExportedLogPosition());
    if (Connection().RunSelect(lastExported, 0) >= id)
        FSenderSession.Refuse(1405, 4815_tag);
    return true;
}
