#include "accounts/papers/GetPaper.h"

#include "accounts/AccFunctions.h"
#include "accounts/papers/PaperNoteFields.h"
#include "accounts/types/OperationType.h"
#include "accounts/vouchers/Bond.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

TDC_GetPaper::TDC_GetPaper(Tu_session& session, const PaperOperation& operation)
    : FSession(session), Foptype(std::make_unique<TDC_OperationType>(session)), FAddDetToBnId(operation.AddDetToBnId)
{
    Foptype->loadRecord(operation.OperationTypeId);
    const Sql byNumber("select min(pn_id) from paper_note where pn_number = {} and pn_remainVal != 0",
                       QuotedSqlStr(operation.NoteNumber));
    LoadPaperNote(operation.NoteNumber.isEmpty() ? operation.NoteId : session.Connection->RunSelect(byNumber, 0));
    InitPayment();
}

TDC_GetPaper::~TDC_GetPaper() = default;

void TDC_GetPaper::LoadPaperNote(int noteId)
{
    const TQuery row = FSession.Connection->Query(
        Sql("select * from paper_note join paper_notetype on pnt_id = pn_type where pn_id = {} and pn_prelevel <= {}",
            noteId, FSession.user->per_level));
    if (row.IsEmpty())
        FSession.Refuse(1296, 4297_tag);
    LoadFields(FNote, row, PaperNoteFields::All);
    FTypeId = row["pnt_id"].AsInteger();
    FTypeName = row["pnt_name"].AsString();
    FIsBooked = FNote.pb_bnid != 0 || (FNote.pn_orgin == PaperOrigin::Voucher && row["pnt_genbn"].AsBoolean());
    if (Foptype->Pnop_Calccommision) {
        FCommVal = FNote.pn_ComValue;
        CommAcc = row["pnt_comacc"].AsInteger();
        CommRAcc = row["pnt_acomacc"].AsInteger();
    }
}

void TDC_GetPaper::InitPayment()
{
    Cur_id = FNote.pn_curid;
    Cur_Equal = FSession.AccFunctions->GetCurEqual(Cur_id, MaturityDate);
    FPaymentVal = Movable();

    const Side first = ResolveSide(Foptype->Pnop_FAccType, Foptype->Pnop_FAccId, Foptype->Pnop_FAccId);
    const Side second = ResolveSide(Foptype->Pnop_SAccType, Foptype->Pnop_SAccId,
                                    FSession.Functions->GetspecialCashID(Foptype->Pnop_SAccId));
    const Side& debit = IsReceived() ? second : first;
    const Side& credit = IsReceived() ? first : second;
    MadeanAcc = debit.Account;
    MadeanClientAccId = debit.ClientLink;
    DaenAcc = credit.Account;
    DaenClientAccId = credit.ClientLink;
}

TDC_GetPaper::Side TDC_GetPaper::ResolveSide(int kind, int fixedAccount, int accountWithoutBank) const
{
    if (kind == OperationAccount::Own)
        return {fixedAccount};
    if (kind == OperationAccount::Bank) {
        const int bank = FNote.pnt_bankid != 0 ? TDC_PaperNote::GetCashPaperCashAcc(FSession, FNote.pnt_bankid) : 0;
        return {bank != 0 ? bank : accountWithoutBank};
    }
    if (const int holder = kind == OperationAccount::LatestVoucher ? HoldingAccount() : 0)
        return {holder};
    return {FNote.pn_fto_accid, FNote.pn_Client_accid};
}

// Where the note's latest voucher of another kind has put it.
int TDC_GetPaper::HoldingAccount() const
{
    const bool onDebit = IsReceived() != Restores();
    const Sql latest(R"(select MM_Acc_Id
                        from acc_bonds
                        join acc_moneymoves on MM_Bn_Id = Bn_Id
                        where Bn_Orgin2 in ({}, {}) and Bn_OrginId = {} and bn_extref1 != {} and sign(MM_Val) = {}
                        order by Bn_Id desc, MM_Id
                        limit 1)",
                     VoucherOrigin::PaperNote, VoucherOrigin::PaperOperation, FNote.pn_id, Foptype->Pnop_id(),
                     onDebit ? 1 : -1);
    // A note that was booked together with others has no voucher in its own name, but lies on its papers account.
    return FSession.Connection->RunSelect(latest, FIsBooked && !Restores() ? FNote.pn_accid : 0);
}

QString TDC_GetPaper::GetOPname() const
{
    return Foptype->Pnop_DisplayName;
}

bool TDC_GetPaper::Restores() const
{
    return Foptype->Pnop_direction == 1;
}

bool TDC_GetPaper::CanChangePayment() const
{
    return Foptype->Pnop_divisible;
}

void TDC_GetPaper::SetPaymentVal(Extended value)
{
    if (CanChangePayment())
        FPaymentVal = FSession.Functions->StoredAmount(value);
}

void TDC_GetPaper::SetCommVal(Extended value)
{
    if (Foptype->Pnop_Calccommision)
        FCommVal = value;
}

// An operation that restores value can move only what has been taken.
Extended TDC_GetPaper::Movable() const
{
    return Restores() ? FSession.Functions->RoundVal(FNote.pn_value - FNote.pn_remainVal) : FNote.pn_remainVal;
}

Extended TDC_GetPaper::MovableInPaymentCurrency() const
{
    return Cur_id == FNote.pn_curid ? Movable() : Movable() * FNote.pn_curequal / (Cur_Equal != 0 ? Cur_Equal : 1);
}

Extended TDC_GetPaper::PnRemain() const
{
    return FSession.Functions->RoundVal(MovableInPaymentCurrency());
}

Extended TDC_GetPaper::CalcRemain() const
{
    return FSession.Functions->RoundVal(MovableInPaymentCurrency() - FPaymentVal);
}

bool TDC_GetPaper::CheckVaildData() const
{
    if (MadeanAcc == 0)
        FSession.Refuse(1302, 2880_tag, 1338_tag);
    if (!CheckDate())
        return false;
    if (DaenAcc == 0)
        FSession.Refuse(1303, 2880_tag, 1338_tag);
    if (FPaymentVal <= 0)
        FSession.Refuse(1304, 2880_tag, 529_tag);
    if (FCommVal != 0 && CommAcc == 0)
        FSession.Refuse(1305, 2880_tag, 4522_tag);
    if (FCommVal != 0 && CommRAcc == 0)
        FSession.Refuse(1306, 2880_tag, 1338_tag);
    CheckRemain();
    CheckCurrency(MadeanAcc, 1308);
    CheckCurrency(DaenAcc, 1309);
    return true;
}

bool TDC_GetPaper::CheckDate() const
{
    constexpr int Code = 1310;
    const TBc_Functions& functions = *FSession.Functions;
    if (!functions.CheckTransactionDate(MaturityDate, {.ADialogMsg = FDialogMsg, .ErrorCode = Code}))
        return false;
    if (!functions.CheckLockDate(MaturityDate))
        FSession.Refuse(Code, FSession.Text(4812_tag) + u' ' + functions.Date2Str(FSession.Options->AccFileLockDate));
    return true;
}

void TDC_GetPaper::CheckRemain() const
{
    if (FSession.Functions->RoundVal(FPaymentVal) > PnRemain())
        FSession.Refuse(1307, 3409_tag);
}

void TDC_GetPaper::CheckCurrency(int accountId, int code) const
{
    if (!FSession.AccFunctions->CheckClientCurrencyValidation(accountId, Cur_id))
        FSession.Refuse(code, FSession.Text(4664_tag) + u' ' + FSession.AccFunctions->GetAccName(accountId));
}

bool TDC_GetPaper::Save()
{
    if (!CheckVaildData())
        return false;
    BooksTransaction transaction(*FSession.Connection);
    FUndo.Restore(transaction, FNote, FAddDetToBnId, FLastInsertedBN);

    // Another device may have collected the note since it was loaded.
    const TQuery stored =
        FSession.Connection->Query(Sql("select pn_value, pn_remainVal from paper_note where pn_id = {}", FNote.pn_id));
    FNote.pn_value = stored[0].AsFloat();
    FNote.pn_remainVal = stored[1].AsFloat();
    CheckRemain();

    TBC_Bond bond(FSession);
    if (FAddDetToBnId == 0 || !bond.LoadBond(FAddDetToBnId)) {
        FAddDetToBnId = 0;
        SetVoucherHeader(bond);
    }
    AddPostings(bond);
    bond.SaveData({.Mode = FAddDetToBnId != 0 ? Myedit : MyInsert});
    FLastInsertedBN = bond.Bn_Id;
    transaction.Commit();
    return true;
}

void TDC_GetPaper::SetVoucherHeader(TDC_Bond& bond) const
{
    bond.Set_acc_bonds_Variables({.Bn_Origin = Foptype->Pnop_BnTypeId == 0 ? FNote.pn_id : 0,
                                  .Bn_Date = MaturityDate,
                                  .Bn_CTime = Now(),
                                  .Bn_UserId = FSession.user->UserID,
                                  .Cur_Id = Cur_id,
                                  .Cur_Equal = Cur_Equal,
                                  .Bn_Orgin2 = VoucherOrigin::PaperOperation,
                                  .Bn_OrginId = FNote.pn_id,
                                  .per_level = FNote.pn_prelevel,
                                  .bond_brid = FNote.pn_brid,
                                  .bn_extref1 = Foptype->Pnop_id()},
                                 Foptype->Pnop_BnTypeId);
}

void TDC_GetPaper::AddPostings(TDC_Bond& bond) const
{
    const QString note =
        PaperPostingNote(FSession, GetOPname() + u' ' + FTypeName, FNote.pn_number, {FNote.pn_note, Pn_OPNote});
    const auto add = [&](int account, Extended value, int link, int counterAccount) -> PostingValues& {
        return bond.Acc_moneymovesList.Add({.FMM_Acc_Id = account,
                                            .FMM_Val = value,
                                            .FMM_Note = note,
                                            .FMM_BD_ID = link,
                                            .FCur_Id = Cur_id,
                                            .FCur_Equal = Cur_Equal,
                                            .Fmm_date = MaturityDate,
                                            .Fmm_Rid = "0",
                                            .Fmm_RAcc_id = counterAccount});
    };
    const auto clientLink = [&](int given, int account) {
        return given != 0 ? given
                          : FSession.Connection->RunSelect(
                                Sql("select min(Client_accId) from client_accs where Acc_Id = {}", account), 0);
    };

    PostingValues& debit = add(MadeanAcc, FPaymentVal, PostingLink::Paper, DaenAcc);
    debit.FMM_CC = MadeanCC;
    debit.FClient_accid = clientLink(MadeanClientAccId, MadeanAcc);
    PostingValues& credit = add(DaenAcc, -FPaymentVal, FNote.pn_id, MadeanAcc);
    credit.FMM_CC = DaenCC;
    credit.FClient_accid = clientLink(DaenClientAccId, DaenAcc);

    if (Foptype->Pnop_BnTypeId != 0)
        (IsReceived() ? debit : credit).FIS_Basic = "Y";
    if (!FSession.Options->UseDelDurPnBuild && Foptype->Pnop_Calccommision)
        (IsReceived() ? credit : debit).Fmm_mm_delid = FNote.pn_delid;
    if (FCommVal != 0) {
        add(CommAcc, FCommVal, PostingLink::Commission, CommRAcc);
        add(CommRAcc, -FCommVal, PostingLink::Commission, CommAcc);
    }
}
