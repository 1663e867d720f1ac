// The note in memory: loading and checks.
#include "accounts/papers/PaperNote.h"

#include "accounts/AccFunctions.h"
#include "accounts/papers/PaperNoteFields.h"
#include "accounts/types/PaperNoteType.h"
#include "core/IniOption.h"
#include "server/EditingList.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/records/CustomFields.h"

void TPaperAccs::LoadPaperAccs(Tu_session& session, int bondId)
{
    clear();
    IdList accounts;
    for (const Row& row : session.Connection->Query(Sql(R"(select MM_Acc_Id, MM_CC, abs(MM_Val), MM_Note
                                                           from acc_moneymoves
                                                           where MM_Bn_Id = {} and MM_BD_ID > 0
                                                           order by MM_Id)",
                                                        bondId))) {
        AddRecord({row[0].AsInteger(), row[1].AsInteger(), row[2].AsFloat(), row[3].AsString()});
        accounts.Add(row[0].AsInteger());
    }
    if (accounts.size() < 2)
        clear();
}

QString PaperPostingNote(const Tu_session& session, const QString& subject, const QString& number,
                         const QStringList& remarks)
{
    QStringList parts = QStringList{subject + u' ' + session.Text(249_tag) + ": " + number.trimmed()} + remarks;
    parts.removeAll(QString());
    // The remarks are kept whole where they came from.
    constexpr int PostingNoteWidth = 512;
    return parts.join(u'/').left(PostingNoteWidth);
}

TDC_PaperNote::TDC_PaperNote(Tu_session& session)
    : PaperNoteType(std::make_unique<TBC_PaperNoteType>(session)),
      paperCustomField(std::make_unique<TCustomField>(session)), FSession(session)
{
    LoadCustomFieldsType();
    Clear();
}

TDC_PaperNote::~TDC_PaperNote()
{
    if (LockOnEdit)
        FSession.EditingList->Delete(LockedRecord::PaperNote, this);
}

void TDC_PaperNote::SetEditMode(bool editing)
{
    if (editing == FEditMode)
        return;
    if (LockOnEdit)
        FSession.EditingList->Hold(LockedRecord::PaperNote, FUuid, this, editing);
    FEditMode = editing;
}

void TDC_PaperNote::RequireAsOpened(Meant meant) const
{
    if ((LockOnEdit || FUnconfirmedStamps.Any()) && pn_id != 0)
        RequireUnchanged(FSession, PaperNoteStamps, pn_id, OpenedStamp, FUnconfirmedStamps, meant);
}

void TDC_PaperNote::Clear()
{
    PaperNoteRecord::operator=({});
    pn_releasedate = pn_MaturityDate = pn_Cdatetime = FSession.Connection->NowServer();
    pn_curid = FSession.AccFunctions->GetBasicCurrencyId();
    pn_curequal = FSession.AccFunctions->GetCurEqual(pn_curid, {});
    FUuid = FSession.Functions->GetNewUuid(true);
    FStoredReleaseDate = {};
    paperCustomField->SetCustomFieldsDefaluts(PaperCustomFieldsVal);
}

int TDC_PaperNote::PaperTypeId() const
{
    return PaperNoteType->pnt_id;
}

void TDC_PaperNote::SetPaperTypeId(int typeId)
{
    if (typeId == PaperTypeId())
        return;
    PaperNoteType->LoadPaperType(typeId);
    LoadCustomFieldsType();
}

void TDC_PaperNote::LoadCustomFieldsType()
{
    paperCustomField->GetCustomFieldForCard(
        CustomCard::PaperNote, {.SpecialFieldsIds = TCustomField::ParseFieldIds(PaperNoteType->Pnt_customfields)});
    PaperCustomFieldsVal.resize(paperCustomField->Count);
}

void TDC_PaperNote::SetPn_uuid(const QString& uuid, const QString& passCode)
{
    if (!passCode.isEmpty() && passCode == FSession.ini_option->PaperUuidPassCode())
        FUuid = uuid;
}

bool TDC_PaperNote::LoadById(int id)
{
    SetEditMode(false);
    const TQuery row = FSession.Connection->Query(Sql("select * from paper_note where pn_id = {}", id));
    if (row.IsEmpty()) {
        Clear();
        return false;
    }
    SetPaperTypeId(row["pn_type"].AsInteger());
    LoadFields(*this, row, PaperNoteFields::All);
    FStoredReleaseDate = pn_releasedate;
    FUuid = row["pn_uuid"].AsString();
    OpenedStamp = ReadChangeStamp(*FSession.Connection, PaperNoteStamps, pn_id);
    paperCustomField->FillCustomFieldsArrayFrmQry(PaperCustomFieldsVal, row);
    return true;
}

bool TDC_PaperNote::LoadPaperByPnNummber(const QString& number)
{
    return LoadById(FSession.Connection->RunSelect(
        Sql("select min(pn_id) from paper_note where pn_number = {}", QuotedSqlStr(number)), 0));
}

void TBC_PaperNote::LoadPaper(int id)
{
    if (!LoadById(id))
        FSession.Refuse(2000, 4420_tag);
}

int TDC_PaperNote::getdefaccid() const
{
    return pn_InOut == Received ? PaperNoteType->pnt_recacc : PaperNoteType->pnt_payacc;
}

bool TDC_PaperNote::CheckData()
{
    const TBc_AccFunctions& accounts = *FSession.AccFunctions;
    const bool isEdit = pn_id != 0;
    FSession.Functions->CheckReadOnlymod();
    // Before any question: what is asked about a note that another has saved meanwhile is asked in vain.
    if (isEdit)
        RequireAsOpened();
    if (!FSession.Functions->CheckTransactionDate(pn_releasedate, {.IsEditMode = isEdit,
                                                                   .AOrginalDate = FStoredReleaseDate,
                                                                   .ADialogMsg = FHost.DialogMsg,
                                                                   .ErrorCode = 2001}))
        return false;
    if (pn_fto_accid == 0)
        FSession.Refuse(2002, 2880_tag, 1338_tag);
    // The note is named by its type, so that a cheque asks for the cheque's amount and number.
    if (pn_value == 0)
        FSession.Refuse(2003, PaperNoteType->Display_Name + ": " + FSession.Text(9542_tag));
    if (pn_number.trimmed().isEmpty())
        FSession.Refuse(2004, PaperNoteType->Display_Name + ": " + FSession.Text(9543_tag));
    if (!accounts.CheckClientCurrencyValidation(pn_fto_accid, pn_curid))
        FSession.Refuse(2005, 4664_tag);
    CheckClient();
    if (!FSession.Branch->CheckTransActionOverBranch(pn_brid))
        return false;

    DateTime maturity = pn_MaturityDate;
    if (!isEdit && FSession.user->Check_user_privileges_spec(DocumentKind::PaperNote, PaperTypeId(), PeriodRight) &&
        !accounts.CheckEditPermissionByPeriod(maturity, pn_releasedate, MyInsert))
        return false;
    if (pn_InOut == Paid && !pn_MaturityDate.IsZero() && pn_MaturityDate.Date() < pn_releasedate.Date())
        FSession.Refuse(2007, 4805_tag);
    return paperCustomField->CheckCustomFieldsData(pn_id, PaperCustomFieldsVal);
}

void TDC_PaperNote::CheckClient() const
{
    if (pn_ClientId == 0 && FSession.AccFunctions->CheckIFAccForClient(pn_fto_accid))
        FSession.Refuse(2006, 7184_tag);
    if (ClientRefusesNotes())
        FSession.Refuse(2006, 3125_tag);
    if (IsBeyondClientLimit(pn_MaturityDate))
        FSession.Refuse(2007, 4805_tag);
}

bool TDC_PaperNote::ClientRefusesNotes() const
{
    return FSession.Connection->CheckIfQueryHaveResult(
        Sql("select 1 from client where Client_ID = {} and client_pc_AllowPaperNote = 'N'", pn_ClientId));
}

bool TDC_PaperNote::IsBeyondClientLimit(DateTime maturity) const
{
    const int days = FSession.Connection->RunSelect(
        Sql("select client_pc_PaperNoteDayslimit from client where Client_ID = {}", pn_ClientId), 0);
    return days != 0 && Today().DaysTo(maturity) > days;
}
