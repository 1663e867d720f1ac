// One operation, such as a collection, on one stored paper note. It works out the two accounts, lets the caller adjust
// them and the amount, and saves the operation's voucher.
#pragma once

#include "accounts/papers/PaperNote.h"

class TDC_OperationType;

struct PaperOperation
{
    static constexpr int Collection = 1;

    int NoteId = 0;
    int OperationTypeId = Collection;
    int AddDetToBnId = 0;     // a stored operation voucher that takes the lines
    QString NoteNumber = {};  // finds the note, among those with value left, instead of NoteId
};

class TDC_GetPaper
{
public:
    // Raises 1296 when the user may see no such note.
    TDC_GetPaper(Tu_session& session, const PaperOperation& operation);
    ~TDC_GetPaper();

    void SetClassExternalEvents(TDialogMsg dialog) { FDialogMsg = std::move(dialog); }

    int pn_id() const { return FNote.pn_id; }
    int pnt_id() const { return FTypeId; }
    const QString& pnt_name() const { return FTypeName; }
    const QString& Pn_number() const { return FNote.pn_number; }
    QString GetOPname() const;

    // The side that takes the money: the debit for a received note, the credit for a paid one.
    void SetAccID(int accountId) { (IsReceived() ? MadeanAcc : DaenAcc) = accountId; }
    int ClientAccId() const { return IsReceived() ? MadeanClientAccId : DaenClientAccId; }
    void SetClientAccId(int linkId) { (IsReceived() ? MadeanClientAccId : DaenClientAccId) = linkId; }
    // On the side that gives up the note.
    void SetCcId(int centreId) { (IsReceived() ? DaenCC : MadeanCC) = centreId; }

    bool CanChangePayment() const;
    Extended PaymentVal() const { return FPaymentVal; }
    void SetPaymentVal(Extended value);  // ignored unless CanChangePayment
    Extended CommVal() const { return FCommVal; }
    void SetCommVal(Extended value);  // ignored unless the operation carries commission

    // What the note has left before and after the payment, in the payment's currency.
    Extended PnRemain() const;
    Extended CalcRemain() const;

    // Raises 1302 to 1310; false when the person declines a later date.
    bool CheckVaildData() const;
    // Checks first. Every call writes a voucher.
    bool Save();
    int LastInsertedBN() const { return FLastInsertedBN; }

    int MadeanAcc = 0;
    int DaenAcc = 0;
    int MadeanClientAccId = 0;
    int DaenClientAccId = 0;
    int MadeanCC = 0;
    int DaenCC = 0;
    DateTime MaturityDate = Now();  // of the operation and its voucher
    int Cur_id = 1;
    Extended Cur_Equal = 1;
    int CommAcc = 0;
    int CommRAcc = 0;
    QString Pn_OPNote;

private:
    struct Side
    {
        int Account = 0;
        int ClientLink = 0;
    };

    bool IsReceived() const { return FNote.pn_InOut == PaperNoteRecord::Received; }
    bool Restores() const;
    void LoadPaperNote(int noteId);
    void InitPayment();
    Side ResolveSide(int kind, int fixedAccount, int accountWithoutBank) const;
    int HoldingAccount() const;
    Extended Movable() const;
    Extended MovableInPaymentCurrency() const;
    bool CheckDate() const;
    void CheckRemain() const;
    void CheckCurrency(int accountId, int code) const;
    void SetVoucherHeader(TDC_Bond& bond) const;
    void AddPostings(TDC_Bond& bond) const;

    Tu_session& FSession;
    const std::unique_ptr<TDC_OperationType> Foptype;
    TDialogMsg FDialogMsg;
    PaperNoteRecord FNote;
    int FTypeId = 0;
    QString FTypeName;
    bool FIsBooked = false;
    int FAddDetToBnId;
    Extended FPaymentVal = 0;
    Extended FCommVal = 0;
    int FLastInsertedBN = 0;
    Undo FUndo;
};
