// Writes a note's row and the voucher that books it.
#include "accounts/papers/PaperNoteFields.h"
#include "accounts/types/PaperNoteType.h"
#include "accounts/vouchers/Bond.h"
#include "accounts/vouchers/BondRelations.h"
#include "server/sync/ChangeLog.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"
#include "session/writers/LogWriters.h"
#include "session/writers/RowWriter.h"
#include "session/writers/VoucherDeletes.h"

namespace {

// Brings the columns that an edit does not write up to date.
void ReadKeptColumns(Tu_session& session, PaperNoteRecord& note)
{
    const TQuery row = session.Connection->Query(
        Sql("select {} from paper_note where pn_id = {}", FieldColumns(PaperNoteFields::Inserted), note.pn_id));
    if (row.IsEmpty())
        session.Refuse(2000, 4420_tag);
    LoadFields(note, row, PaperNoteFields::Inserted);
}

}  // namespace

bool TDC_PaperNote::SaveData(const PaperNoteSave& save)
{
    if (pn_iscache)
        pn_MaturityDate = {};
    // A stored note keeps the digits that it was given; its writer rounds a value typed anew.
    if (pn_id == 0)
        pn_value = FSession.Functions->StoredAmount(pn_value, 2003, 529_tag);
    if (save.CheckDataVaildation && !CheckData())
        return false;

    WriteWhole(FSession, [&] {
        AdoptStoredNote();
        const bool isEdit = pn_id != 0;
        BooksTransaction transaction(*FSession.Connection);
        RestoreOnRollback(transaction);
        if (isEdit) {
            // One that a person opened for a change is saved only over what was opened.
            RequireAsOpened();
            ReadKeptColumns(FSession, *this);
            if (!save.AAddDetToBnId)
                RefuseSharedVoucher();
            if (!save.AOnlyGererateBond)
                RefuseValueBelowOperations();
        } else
            RequireNotDeletedSince(FSession, ChangeOrigin::PaperNote, FUuid, FUnconfirmedStamps);
        if (!save.AOnlyGererateBond) {
            TakeNumber(save.CheckDataVaildation && FSession.Options->ReleasePnIds);
            insup_paper_note();
        }
        if (!save.AOnlyGererateBond || (isEdit && HasVoucher())) {
            WriteVoucher(save, isEdit);
            if (save.AddEndOfPnInsertUpdateDelete)
                Log(isEdit ? Myedit : MyInsert);
        }
        if (isEdit) {
            UpdatePaperStat(FSession, pn_id);
            ReadKeptColumns(FSession, *this);
        }
        if (!save.AOnlyGererateBond)
            OpenedStamp = WriteChangeStamp(FSession, PaperNoteStamps, pn_id, FUnconfirmedStamps);
        transaction.Commit();
    });
    return true;
}

void TDC_PaperNote::RestoreOnRollback(Transaction& transaction)
{
    FUndo.Restore(transaction, static_cast<PaperNoteRecord&>(*this), FStoredReleaseDate, FUuid);
}

void TDC_PaperNote::AdoptStoredNote()
{
    if (pn_id != 0 || AsksForNewUuid(FUuid))
        return;
    const TQuery stored = FSession.Connection->Query(
        Sql("select pn_id, pn_tid, pb_bnid from paper_note where pn_uuid = {} order by pn_id limit 1", FUuid));
    if (stored.IsEmpty())
        return;
    pn_id = stored["pn_id"].AsInteger();
    pn_tid = stored["pn_tid"].AsInt64();
    pb_bnid = stored["pb_bnid"].AsInteger();
}

qint64 TDC_PaperNote::GetNewPn_Tid(Tu_session& session, int typeId)
{
    return session.Connection->maxindex("paper_note", "pn_tid", "pn_type", typeId) + 1;
}

void TDC_PaperNote::TakeNumber(bool checkDuplicate)
{
    Tconnection& connection = *FSession.Connection;
    const Sql holder("select 1 from paper_note where pn_type = {} and pn_tid = {} and pn_id != {}", PaperTypeId(),
                     pn_tid, pn_id);
    if (checkDuplicate && connection.CheckIfQueryHaveResult(holder))
        pn_tid = connection.RunSelect(Sql("select pn_tid from paper_note where pn_id = {}", pn_id), qint64(0));
    if (pn_id == 0 && pn_tid == 0)
        pn_tid = GetNewPn_Tid();
}

void TDC_PaperNote::insup_paper_note()
{
    pn_accid = PapersAccount();
    pn_Cdatetime = Now();
    if (pn_id == 0) {
        pb_bnid = 0;
        pn_ComValue = 0;
        pn_stat = pn_iscache ? CashStatus : Open;
        pn_remainVal = pn_iscache ? 0 : pn_value;
        if (AsksForNewUuid(FUuid))
            FUuid = FSession.Functions->GetNewUuid(true);
    }
    pn_id = WriteRow(*FSession.Connection, {"paper_note", "pn_id", pn_id},
                     Sql("pn_type = {}, pn_MaturityDate = {}, {}", PaperTypeId(),
                         pn_MaturityDate.IsZero() ? Sql("null") : DateToSql(pn_MaturityDate),
                         AssignFields(*this, PaperNoteFields::Edited)),
                     Sql("pn_uuid = {}, {}", FUuid, AssignFields(*this, PaperNoteFields::Inserted)));
    paperCustomField->SaveRecord(pn_id, PaperCustomFieldsVal);
    FStoredReleaseDate = pn_releasedate;
}

bool TDC_PaperNote::HasVoucher() const
{
    return PaperNoteType->pnt_genbn && pn_orgin != PaperOrigin::NoVoucher;
}

// Rebuilding or deleting such a voucher for one note would drop the postings of the others, or book this one twice.
void TDC_PaperNote::RefuseSharedVoucher() const
{
    const Sql others("select 1 from paper_note where pb_bnid = {} and pn_id != {} limit 1", pb_bnid, pn_id);
    if ((pn_orgin == PaperOrigin::Voucher && HasVoucher()) ||
        (pb_bnid != 0 && FSession.Connection->CheckIfQueryHaveResult(others)))
        FSession.Refuse(2008, 9802_tag);
}

void TDC_PaperNote::WriteVoucher(const PaperNoteSave& save, bool isEdit)
{
    if (!HasVoucher()) {
        if (pb_bnid != 0) {
            Del_BondById(FSession, pb_bnid);
            StoreVoucherId(0);
        }
        return;
    }

    std::optional<TBC_Bond> own;
    if (!save.AAddDetToBnId) {
        own.emplace(FSession);
        own->SetLoadVatAccs(false);
        own->LoadVatPerOnSave = true;
    }
    TDC_Bond& bond = own ? *own : *save.AAddDetToBnId;
    if (own || save.AUpdateBondHeader)
        SetVoucherHeader(bond, save.ABondSeries, isEdit);
    else if (save.UpdateBnOrginId)
        bond.Bn_OrginId = pn_id;

    AddPostings(bond, save);
    if (own || save.ASaveBond) {
        SaveBillPaymentBond(bond, pn_value, nullptr);
        StoreVoucherId(bond.Bn_Id);
    }
}

void TDC_PaperNote::SetVoucherHeader(TDC_Bond& bond, qint64 serial, bool isEdit) const
{
    // The number 0 leaves a stored voucher its own, and gives a new one the next of its type.
    const int type = PaperNoteType->pnt_bntypeid;
    qint64 number = bond.Bond_Type_ID() == type ? bond.Bn_Origin : 0;
    if (type == 0 && !isEdit)
        number = pn_id;
    bond.Set_acc_bonds_Variables({.Bn_Id = isEdit ? pb_bnid : bond.Bn_Id,
                                  .Bn_Origin = number,
                                  .Bn_Date = pn_releasedate,
                                  .Bn_CTime = Now(),
                                  .Bn_UserId = pn_uid,
                                  .Cur_Id = pn_curid,
                                  .Cur_Equal = pn_curequal,
                                  .Bn_Orgin2 = VoucherOrigin::PaperNote,
                                  .Bn_OrginId = pn_id,
                                  .bond_r_id = pnt_enternalnum,
                                  .per_level = pn_prelevel,
                                  .bond_brid = pn_brid,
                                  .bn_series = serial},
                                 type);
}

// A received note debits the papers account and credits the client; a paid one does the reverse.
void TDC_PaperNote::AddPostings(TDC_Bond& bond, const PaperNoteSave& save) const
{
    const int counterSide = pn_InOut == Received ? -1 : 1;
    const QString note = PaperPostingNote(FSession, PaperNoteType->Display_Name, pn_number, {pn_note});
    const auto add = [&](const TPaperAcc& account, int side, int link) -> PostingValues& {
        return bond.Acc_moneymovesList.Add({.FMM_Acc_Id = account.Acc_Id,
                                            .FMM_Val = side * account.Acc_Val,
                                            .FMM_CC = account.CC_Id,
                                            .FMM_Note = account.Acc_Note,
                                            .FMM_BD_ID = link,
                                            .FCur_Id = pn_curid,
                                            .FCur_Equal = pn_curequal,
                                            .Fmm_date = pn_releasedate,
                                            .Fmm_Rid = pnt_enternalnum,
                                            .Fmm_pr_level = pn_prelevel});
    };

    const bool hasSeveral = save.AMultiAccs_Arr && !save.AMultiAccs_Arr->isEmpty();
    QList<TPaperAcc> counterAccounts;
    if (save.AGenerateToAccMoneyMoves && hasSeveral)
        counterAccounts = *save.AMultiAccs_Arr;
    else if (save.AGenerateToAccMoneyMoves && pn_fto_accid > 0)
        counterAccounts.append({pn_fto_accid, pn_fto_ccid, pn_value, note});
    for (const TPaperAcc& account : counterAccounts) {
        PostingValues& line = add(account, counterSide, pn_id);
        line.FClient_accid = hasSeveral ? 0 : pn_Client_accid;
        line.Fmm_mm_delid = FSession.Options->UseDelDurPnBuild ? pn_delid : 0;
    }
    add({PapersAccount(), pn_ccid, pn_value, note}, -counterSide, PostingLink::Paper).FIS_Basic = "Y";
}

void TDC_PaperNote::SaveBillPaymentBond(TDC_Bond& bond, Extended value, const TDC_BondReleationsList* settles) const
{
    TDC_BondReleationsList bill(FSession);
    if (!settles && pn_orgin == PaperOrigin::BillPayment)
        bill.FillBondRealationForBillPayment({pn_orginid, pn_curid, pn_curequal, value, pn_fto_accid});
    bond.Acc_moneymovesList.ClearRAcc();
    bond.SaveData({.Mode = bond.Bn_Id != 0 ? Myedit : MyInsert,
                   .FixAgainstAcc = true,
                   .SpecialBondRelationList = settles ? settles : &bill,
                   .AddToPtpLog = false,
                   .GenerateNewSerial = bond.bn_series == 0});
}

void TDC_PaperNote::StoreVoucherId(int bondId)
{
    pb_bnid = bondId;
    FSession.Connection->Execute(Sql("update paper_note set pb_bnid = {} where pn_id = {}", bondId, pn_id));
}

void TDC_PaperNote::Log(OPerationMode mode, const QString& logUuid) const
{
    const QString stored = FSession.Functions->GetGuidByid({"paper_note", "pn_uuid", "pn_id"}, pn_id);
    LogPaperNoteTransaction(FSession,
                            {mode, pn_id, stored.isEmpty() ? FUuid : stored, PaperTypeId(), int(pn_orgin), logUuid});
}
