#include "accounts/papers/MultiPaper.h"

#include "accounts/AccFunctions.h"
#include "accounts/types/PaperNoteType.h"
#include "server/sync/Ptp.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"
#include "session/writers/VoucherDeletes.h"

TDc_MutiPaper::TDc_MutiPaper(Tu_session& session)
    : PaperNoteType(std::make_unique<TBC_PaperNoteType>(session)),
      paperCustomField(std::make_unique<TCustomField>(session)), FSession(session)
{
}

TDc_MutiPaper::~TDc_MutiPaper() = default;

void TDc_MutiPaper::Clear(bool initForInsert)
{
    FNotes.clear();
    PaperAccs.clear();
    if (initForInsert)
        InitForInsert();
}

void TDc_MutiPaper::InitForInsert()
{
    pn_orgin = PaperOrigin::Group;
    pn_orginid = int(FSession.Connection->maxindex("paper_note", "pn_orginid", "pn_orgin", int(pn_orgin))) + 1;
}

Sql TDc_MutiPaper::OfThisOrigin() const
{
    return Sql("from paper_note where pn_orgin = {} and pn_orginid = {}", pn_orgin, pn_orginid);
}

void TDc_MutiPaper::LoadMultiPn(PaperOrigin origin, int originId)
{
    Clear();
    pn_orgin = origin == PaperOrigin::NoVoucher ? PaperOrigin::None : origin;
    pn_orginid = originId;
    for (const int id : FSession.Connection->SelectIds(Sql("select pn_id {} order by pn_id", OfThisOrigin())))
        CreatePaperNote().LoadPaper(id);
    if (FNotes.empty())
        return;
    SetPaperTypeId(FNotes.front()->PaperTypeId());
    LoadSharedAccounts();
}

void TDc_MutiPaper::LoadSharedAccounts()
{
    PaperAccs.LoadPaperAccs(FSession, pn_orgin == PaperOrigin::Voucher ? pn_orginid : FNotes.back()->pb_bnid);
    // Notes that each stand on an account of their own share none, in whatever order their lines were written: the
    // notes that an edit writes anew take new ids, but keep their places in the voucher.
    QList<TPaperAcc> unmatched = PaperAccs;
    const auto takeOwnLine = [&](const auto& note) {
        const auto own = std::ranges::find_if(unmatched, [&](const TPaperAcc& account) {
            return account.Acc_Id == note->pn_fto_accid && account.Acc_Val == note->pn_value;
        });
        if (own == unmatched.end())
            return false;
        unmatched.erase(own);
        return true;
    };
    if (PaperAccs.size() == qsizetype(FNotes.size()) && std::ranges::all_of(FNotes, takeOwnLine))
        PaperAccs.clear();
}

int TDc_MutiPaper::PaperTypeId() const
{
    return PaperNoteType->pnt_id;
}

void TDc_MutiPaper::SetPaperTypeId(int typeId)
{
    if (typeId == PaperTypeId())
        return;
    if (typeId == 0)
        PaperNoteType->clear();
    else
        PaperNoteType->LoadPaperType(typeId);
    LoadCustomFieldsType();
}

void TDc_MutiPaper::LoadCustomFieldsType()
{
    paperCustomField->GetCustomFieldForCard(
        CustomCard::PaperNote, {.SpecialFieldsIds = TCustomField::ParseFieldIds(PaperNoteType->Pnt_customfields)});
}

TBC_PaperNote& TDc_MutiPaper::CreatePaperNote()
{
    TBC_PaperNote& note = *FNotes.emplace_back(std::make_unique<TBC_PaperNote>(FSession));
    note.SetPaperTypeId(PaperTypeId());
    return note;
}

TBC_PaperNote* TDc_MutiPaper::GetItemById(int noteId) const
{
    const auto found = std::ranges::find_if(FNotes, [&](const auto& note) { return note->pn_id == noteId; });
    return found == FNotes.end() ? nullptr : found->get();
}

void TDc_MutiPaper::DeleteItem(int index)
{
    std::erase_if(FNotes, [unwanted = &GetItem(index)](const auto& note) { return note.get() == unwanted; });
}

void TDc_MutiPaper::ClearUNPaidPaper()
{
    std::erase_if(FNotes, [](const auto& note) { return !note->HaveOPerations(); });
}

Extended TDc_MutiPaper::GetTotal() const
{
    Extended total = 0;
    for (const auto& note : FNotes)
        total += note->pn_value;
    return total;
}

bool TDc_MutiPaper::CheckIfHaveOperation() const
{
    return std::ranges::any_of(FNotes, [](const auto& note) { return note->HaveOPerations(); });
}

qint64 TDc_MutiPaper::GetNewSerial() const
{
    return FSession.Connection->maxindex("paper_note", "pn_mseries", "pn_type", PaperTypeId()) + 1;
}

void TDc_MutiPaper::RequireRight(int position) const
{
    if (!FSession.user->Check_user_privileges_spec(DocumentKind::PaperNote, PaperTypeId(), position))
        FSession.Refuse(1403, 2924_tag);
}

void TDc_MutiPaper::RequireEditable() const
{
    if (!FSession.Ptp->CheckIfTableEditable("@PaperNote", PaperTypeId()))
        FSession.Refuse(1403, 3000_tag);
}

bool TDc_MutiPaper::CheckAdd() const
{
    RequireRight(DocumentRight::Add);
    RequireEditable();
    FSession.Functions->CheckReadOnlymod();
    return true;
}

bool TDc_MutiPaper::CheckEdit() const
{
    return CheckChange(DocumentRight::Edit);
}

bool TDc_MutiPaper::Checkdelete() const
{
    return CheckChange(DocumentRight::Delete);
}

bool TDc_MutiPaper::CheckChange(int right) const
{
    FSession.Functions->CheckReadOnlymod();
    RequireRight(right);
    RequireEditable();
    RequireRight(TDC_PaperNote::PeriodRight);
    if (FNotes.empty())
        return false;
    if (right == DocumentRight::Delete && CheckIfHaveOperation())
        FSession.Refuse(1403, 3561_tag, 4743_tag);

    TBC_PaperNote& first = *FNotes.front();
    return FSession.AccFunctions->CheckEditPermissionByPeriod(first.pn_Cdatetime, first.pn_MaturityDate, Myedit) &&
           FSession.Ptp->CheckTrasferdEditPer(first.pn_id, ChangeOrigin::PaperNote);
}

bool TDc_MutiPaper::CheckData(bool isInsert) const
{
    const TBc_Functions& functions = *FSession.Functions;
    functions.CheckReadOnlymod();
    if (std::ranges::any_of(FNotes, [](const auto& note) { return note->pn_fto_accid == 0; }))
        FSession.Refuse(PaperAccs.isEmpty() ? 6001 : 6002, 3196_tag);
    if (GetTotal() == 0)
        FSession.Refuse(6004, 3197_tag);

    const TBC_PaperNote& first = *FNotes.front();
    if (!FSession.AccFunctions->CheckClientCurrencyValidation(first.pn_fto_accid, first.pn_curid))
        FSession.Refuse(6005, 4664_tag);
    if (first.ClientRefusesNotes())
        FSession.Refuse(6006, 3125_tag);
    if (!FSession.Branch->CheckTransActionOverBranch(first.pn_brid) ||
        !std::ranges::all_of(FNotes, [&](const auto& note) { return note->pn_value == 0 || CheckNote(*note); }))
        return false;

    if (!functions.CheckTransactionDate(first.pn_releasedate, {.IsEditMode = !isInsert,
                                                               .AOrginalDate = first.pn_releasedate,
                                                               .ADialogMsg = FHost.DialogMsg,
                                                               .ErrorCode = 6003}))
        return false;
    if (!functions.CheckLockDate(first.pn_releasedate))
        FSession.Refuse(6003, FSession.Text(4812_tag) + u' ' + functions.Date2Str(FSession.Options->AccFileLockDate));

    const auto deferred = std::ranges::find_if(FNotes, [](const auto& note) { return !note->pn_iscache; });
    if (!isInsert || deferred == FNotes.end() ||
        !FSession.user->Check_user_privileges_spec(DocumentKind::PaperNote, PaperTypeId(), TDC_PaperNote::PeriodRight))
        return true;
    DateTime maturity = (*deferred)->pn_MaturityDate;
    return FSession.AccFunctions->CheckEditPermissionByPeriod(maturity, maturity, MyInsert);
}

bool TDc_MutiPaper::CheckNote(const TBC_PaperNote& note) const
{
    constexpr int EarliestYear = 2000;
    if (note.pn_number.trimmed().isEmpty())
        FSession.Refuse(6007, FSession.Text(4355_tag), &note);
    if (!note.pn_iscache && note.pn_MaturityDate.Year() < EarliestYear)
        FSession.Refuse(6009, FSession.Text(5650_tag), &note);
    if (!note.pn_iscache && FNotes.front()->IsBeyondClientLimit(note.pn_MaturityDate))
        FSession.Refuse(6009, FSession.Text(4805_tag), &note);
    return paperCustomField->CheckCustomFieldsData(note.pn_id, note.PaperCustomFieldsVal, {.SubObject = &note});
}

bool TDc_MutiPaper::SaveData(const MultiPaperSave& save)
{
    if (save.CheckDataVaildation && !CheckData(save.Mode == MyInsert))
        return false;

    BooksTransaction transaction(*FSession.Connection);
    FUndo.Restore(transaction, pn_orgin, pn_orginid, PaperAccs);
    for (const auto& note : FNotes)
        note->RestoreOnRollback(transaction);

    if (save.AAddDetToBnId) {
        pn_orgin = PaperOrigin::Voucher;
        pn_orginid = save.AAddDetToBnId->Bn_Id;
    } else if (save.Mode == MyInsert && pn_orgin == PaperOrigin::Group) {
        InitForInsert();
    }
    DoSave(save);
    transaction.Commit();
    return true;
}

void TDc_MutiPaper::DoSave(const MultiPaperSave& save)
{
    // Shared counter accounts balance only against all the notes together.
    std::optional<TBC_Bond> group;
    if (save.AAddDetToBnId) {
        RemoveNoteLines(*save.AAddDetToBnId);
    } else if (FSession.Options->BuildGroupedBnForMultPn || (!PaperAccs.isEmpty() && Count() > 1)) {
        group.emplace(FSession);
        if (save.Mode == Myedit)
            group->LoadBondHeader(
                FSession.Connection->RunSelect(Sql("select pb_bnid {} order by pn_id", OfThisOrigin()), 0));
    }
    if (save.Mode == Myedit) {
        if (group || save.AAddDetToBnId)
            RefuseDroppingWorkedNotes();
        RequireOriginPaperNotesDeleted(FSession, {.Origin = pn_orgin, .OriginId = pn_orginid});
    }

    const auto saved = SaveNotes(save, group ? &*group : save.AAddDetToBnId);
    if (!group)
        return;
    if (group->Acc_moneymovesList.Count() > 0)
        saved.front().first->SaveBillPaymentBond(*group, GetTotal(), save.ABondRelationList);
    for (const auto& [note, mode] : saved) {
        note->StoreVoucherId(note->HasVoucher() ? group->Bn_Id : 0);
        note->Log(mode);
    }
}

// A note that has operations keeps its row, and only the notes of the list write their lines into the shared voucher
// again: without it the voucher would no longer book a note that is still held.
void TDc_MutiPaper::RefuseDroppingWorkedNotes() const
{
    for (const int noteId : FSession.Connection->SelectIds(
             Sql("select pn_id {} and {}", OfThisOrigin(), TDC_PaperNote::HasOperationsSql())))
        if (!GetItemById(noteId))
            FSession.Refuse(1403, 3561_tag, 4743_tag);
}

// A voucher that was loaded, or saved before, still holds the lines that its notes are about to add again.
void TDc_MutiPaper::RemoveNoteLines(TDC_Bond& bond) const
{
    IdList ids, papersAccounts;
    for (const Row& row : FSession.Connection->Query(Sql("select pn_id, pn_accid {}", OfThisOrigin()))) {
        ids << row[0].AsInteger();
        papersAccounts << row[1].AsInteger();
    }
    for (const auto& note : FNotes) {
        if (note->pn_id != 0) {
            ids << note->pn_id;
            papersAccounts << note->pn_accid;
        }
    }
    bond.Acc_moneymovesList.DeleteIf([&](const TDc_Acc_moneymoves& line) {
        return ids.contains(line.FMM_BD_ID) ||
               (line.FMM_BD_ID == PostingLink::Paper && papersAccounts.contains(line.FMM_Acc_Id));
    });
}

std::vector<std::pair<TBC_PaperNote*, OPerationMode>> TDc_MutiPaper::SaveNotes(const MultiPaperSave& save,
                                                                               TDC_Bond* group)
{
    std::vector<std::pair<TBC_PaperNote*, OPerationMode>> saved;
    const qint64 serial = save.Mode == MyInsert && !FNotes.empty() ? GetNewSerial() : 0;
    for (const auto& note : FNotes) {
        if (save.Mode == MyInsert) {
            note->pn_mseries = serial;
            // A stored note that is inserted again is a copy.
            if (std::exchange(note->pn_id, 0) != 0) {
                note->pn_tid = 0;
                note->FUuid.clear();
            }
        }
        const bool keepsItsRow = note->HaveOPerations();
        if (keepsItsRow && !group)
            continue;
        // Its row is not written again, so its lines follow the row.
        if (keepsItsRow)
            note->LoadPaper(note->pn_id);
        if (note->pn_value == 0)
            continue;

        const bool isFirst = saved.empty();
        saved.emplace_back(note.get(), note->pn_id != 0 ? Myedit : MyInsert);
        note->pn_orgin = pn_orgin;
        note->pn_orginid = pn_orginid;
        note->SetPaperTypeId(PaperTypeId());
        if (!keepsItsRow)
            note->pn_id = 0;
        note->SaveData({.CheckDataVaildation = false,
                        .ABondSeries = group ? group->bn_series : 0,
                        .AAddDetToBnId = group,
                        .AUpdateBondHeader = isFirst && !save.AAddDetToBnId,
                        .ASaveBond = !group,
                        .AMultiAccs_Arr = &PaperAccs,
                        .AGenerateToAccMoneyMoves = isFirst || PaperAccs.isEmpty(),
                        .AOnlyGererateBond = keepsItsRow,
                        .AddEndOfPnInsertUpdateDelete = !group});
    }
    return saved;
}
