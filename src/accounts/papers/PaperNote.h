// A cheque or promissory note, received or paid, with the voucher that books it. What happens to it later is recorded
// in operation vouchers (GetPaper.h), from which its status and remaining value follow.
#pragma once

#include "accounts/vouchers/Undo.h"
#include "session/BC_Usersession.h"
#include "session/records/ChangeStamps.h"
#include "session/records/VoucherOrigin.h"

class TBC_PaperNoteType;
class TCustomField;
class TDC_Bond;
class TDC_BondReleationsList;
class TQorvanRepVariables;

// One of several counter accounts of a note.
struct TPaperAcc
{
    int Acc_Id = 0;
    int CC_Id = 0;
    Extended Acc_Val = 0;  // above 0
    QString Acc_Note = {};
};

class TPaperAccs : public QList<TPaperAcc>
{
public:
    void AddRecord(const TPaperAcc& account) { append(account); }
    // The counter accounts of a voucher's notes; none unless there are several.
    void LoadPaperAccs(Tu_session& session, int bondId);
};

struct PaperNoteRecord
{
    static constexpr int Received = 0, Paid = 1;    // pn_InOut
    static constexpr int Open = 0, CashStatus = 1;  // pn_stat; any other is the last operation's type

    int pn_id = 0;
    qint64 pn_tid = 0;  // the number within the type
    QString pn_number;  // the number written on the paper
    DateTime pn_releasedate;
    DateTime pn_MaturityDate;
    int pn_InOut = Received;
    int pn_fto_accid = 0;  // the client's or supplier's account
    int pn_fto_ccid = 0;
    int pn_accid = 0;  // the papers account; 0 takes the type's
    int pn_ccid = 0;
    Extended pn_value = 0;
    int pn_curid = 1;
    Extended pn_curequal = 1;
    QString pn_note;
    int pn_prelevel = 0;
    int pn_uid = 0;
    int pn_brid = 0;
    DateTime pn_Cdatetime;
    int pb_bnid = 0;  // its voucher
    int pn_stat = Open;
    PaperOrigin pn_orgin = PaperOrigin::None;
    int pn_orginid = 0;
    Extended pn_ComValue = 0;
    Extended pn_remainVal = 0;
    QString pnt_enternalnum;
    int pnt_bankid = 0;
    QString pn_payee;
    int pnt_exporterbankid = 0;
    int pn_delid = 0;
    QString pn_drawer;
    QString pn_drawee;
    bool pn_iscache = false;  // settled at once
    bool pn_FPOnly = false;
    bool pn_DueDate = false;
    bool pn_CO = false;
    int pn_ClientId = 0;
    int pn_Client_accid = 0;
    qint64 pn_mseries = 0;  // shared by notes that were saved together
    QString Pn_Sn;
    ChangeStamp OpenedStamp = {};  // as last loaded or saved
};

// The defaults are those of a note that is saved by itself.
struct PaperNoteSave
{
    bool CheckDataVaildation = true;
    qint64 ABondSeries = 0;             // 0: the voucher takes the next serial
    TDC_Bond* AAddDetToBnId = nullptr;  // the voucher that takes the lines, instead of one of its own
    bool AUpdateBondHeader = true;      // these two matter only with such a voucher
    bool ASaveBond = true;
    const TPaperAccs* AMultiAccs_Arr = nullptr;
    bool AGenerateToAccMoneyMoves = true;  // the counter lines
    bool AOnlyGererateBond = false;        // the row stays as it is
    bool UpdateBnOrginId = false;
    bool AddEndOfPnInsertUpdateDelete = true;  // the change log
};

struct PaperNoteDelete
{
    TProc SendToRecycle = {};
    bool ForecDelete = false;  // needed, with the person's consent, when more than one voucher goes with it
    bool AddToPtpLog = true;
    QString TransActionLogUuid = QStringLiteral("getnewuuid");
    bool DeletePaperBond = true;  // its own voucher too, not only those of its operations
    bool WithItsGroup = false;    // the notes that share its voucher go too, so the voucher may
};

// "<subject> No.: <number>/<remark>/<remark>", without the remarks that are empty.
QString PaperPostingNote(const Tu_session& session, const QString& subject, const QString& number,
                         const QStringList& remarks);

class TDC_PaperNote : public PaperNoteRecord
{
public:
    explicit TDC_PaperNote(Tu_session& session);
    virtual ~TDC_PaperNote();
    Q_DISABLE_COPY_MOVE(TDC_PaperNote)

    // The right on a note type under which the lock date and the edit period apply.
    static constexpr int PeriodRight = 5;

    // A new note of the same type.
    void Clear();
    int PaperTypeId() const;
    void SetPaperTypeId(int typeId);  // raises 3000
    void LoadCustomFieldsType();
    const QString& pn_uuid() const { return FUuid; }
    // Only with the pass-code of the settings.
    void SetPn_uuid(const QString& uuid, const QString& passCode);
    void SetClassExternalEvents(HostCallbacks callbacks) { FHost = std::move(callbacks); }
    // With LockOnEdit, edit mode holds the note's edit lock (raising 1403 when another holds it), and a save of a
    // stored note goes only over the note as it was opened.
    bool EditMode() const { return FEditMode; }
    void SetEditMode(bool editing);
    // For a stored note opened so: raises 1406 when another has saved or deleted it since. A save and a delete ask it
    // before any question, and again inside their transaction; the refusal says which was refused.
    void RequireAsOpened(Meant meant = Meant::Saving) const;
    bool LockOnEdit = false;
    UnconfirmedStamps FUnconfirmedStamps;  // of its saves whose commits went unanswered

    bool LoadPaperByPnNummber(const QString& number);
    int getdefaccid() const;
    // The account that holds the note: its own, or the type's.
    int PapersAccount() const { return pn_accid ? pn_accid : getdefaccid(); }
    qint64 GetNewPn_Tid() const { return GetNewPn_Tid(FSession, PaperTypeId()); }
    static qint64 GetNewPn_Tid(Tu_session& session, int typeId);
    // Also true for a note that is only partly collected.
    bool HaveOPerations() const;
    // The same as a condition on paper_note.
    static Sql HasOperationsSql();

    // Raises 2001 to 2007, or 1406 for one that another saved since it was opened; false when the person declines.
    bool CheckData();
    // One transaction with its voucher, also inside the caller's; a rollback puts the object back.
    // A note that shares its voucher with others is changed or deleted only with them: alone it raises 2008.
    // An edit may not lower the value below what the note's operations have taken from it: 2009.
    bool SaveData(const PaperNoteSave& save = {});
    bool DeletePaperNot(const PaperNoteDelete& how = {});

    static void UpdatePaperStat(Tu_session& session, int noteId);
    static void DeletePaperClientPoints(Tu_session& session, int noteId);
    static int GetCashPaperCashAcc(Tu_session& session, int bankId);
    static bool CheckISPaperBond(VoucherOrigin origin);
    // Numbers the notes of each type anew, by release date. A zero date sets no bound.
    static void ResortPaper(Tu_session& session, DateTime from, DateTime to);

    QJsonValue MembersToJson() const;
    void MembersFromJson(const QJsonValue& json);
    QJsonObject AsMereonJson() const;
    void FromMereonJson(const QJsonObject& json);

    const std::unique_ptr<TBC_PaperNoteType> PaperNoteType;
    const std::unique_ptr<TCustomField> paperCustomField;
    StrArray PaperCustomFieldsVal;

protected:
    bool LoadById(int id);

    Tu_session& FSession;

private:
    friend class TDc_MutiPaper;

    void CheckClient() const;
    // Of this note's client.
    bool ClientRefusesNotes() const;
    bool IsBeyondClientLimit(DateTime maturity) const;
    void RestoreOnRollback(Transaction& transaction);
    // A save whose answer was lost may have been committed all the same: saving again then edits what it wrote.
    void AdoptStoredNote();
    void TakeNumber(bool checkDuplicate);
    void insup_paper_note();
    bool HasVoucher() const;
    void RefuseSharedVoucher() const;
    void RefuseValueBelowOperations() const;
    void WriteVoucher(const PaperNoteSave& save, bool isEdit);
    void SetVoucherHeader(TDC_Bond& bond, qint64 serial, bool isEdit) const;
    void AddPostings(TDC_Bond& bond, const PaperNoteSave& save) const;
    // Saves a voucher built from notes worth `value`. Without a list, a bill's payment settles that bill.
    void SaveBillPaymentBond(TDC_Bond& bond, Extended value, const TDC_BondReleationsList* settles) const;
    void StoreVoucherId(int bondId);
    void Log(OPerationMode mode, const QString& logUuid = {}) const;

    HostCallbacks FHost;
    DateTime FStoredReleaseDate;
    QString FUuid;
    bool FEditMode = false;
    Undo FUndo;
};

class TBC_PaperNote : public TDC_PaperNote
{
public:
    using TDC_PaperNote::TDC_PaperNote;

    void LoadPaper(int id);  // raises 2000
    void AddPrintPaperInfo(TQorvanRepVariables& variables) const;
    // As lines of "caption|value".
    void AddPrintPaperInfo(QStringList& lines) const;
};
