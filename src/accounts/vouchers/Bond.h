// The voucher: a header in acc_bonds and postings that sum to zero. Every document that moves money fills one.
// Saving, posting and deleting are each one transaction, also inside the caller's; after a rollback the object is as
// it was before.
#pragma once

#include "accounts/vouchers/Postings.h"
#include "accounts/vouchers/Undo.h"
#include "core/sql/IdList.h"
#include "session/records/ChangeStamps.h"
#include "session/records/VoucherOrigin.h"

struct Settlement;
class TCustomField;
class TDC_bond_type;
class TDC_BondReleationsList;
class TDc_MutiPaper;
class Tconnection;
class Tu_session;

// How a save decides whether the voucher is posted. By default its type does.
enum TBnPostType
{
    BEA_Default,
    BEA_Posted,
    BEA_NotPosted
};

struct VoucherHeader
{
    // The only kind that is numbered by type and signed off.
    static constexpr int OrdinaryKind = 1;
    // A voucher of this level takes neither serial nor number.
    static constexpr int UnnumberedLevel = 1000;

    int Bn_Id = 0;
    int Bn_Type = OrdinaryKind;
    qint64 Bn_Origin = 0;  // the number within the bond type
    DateTime Bn_Date = {};
    QString Bn_Note = {};
    DateTime Bn_CTime = {};
    int Bn_UserId = 0;
    int Cur_Id = 1;
    Extended Cur_Equal = 1;
    VoucherOrigin Bn_Orgin2 = VoucherOrigin::None;
    int Bn_OrginId = 0;
    QString bond_r_id = {};
    int per_level = 0;
    int bond_brid = 0;
    qint64 bn_series = 0;  // the serial over the whole company
    QString bn_uuid = QStringLiteral("getnewuuid");
    int bn_extref1 = 0;
    int bn_extref2 = 0;
    ChangeStamp OpenedStamp = {};  // as last loaded or saved
};

struct VoucherSave
{
    OPerationMode Mode = MyInsert;
    bool AddToEndOfBondInUp = true;  // automatic settlement, the change log and the status of paper notes
    bool FixAgainstAcc = false;
    const TDC_BondReleationsList* SpecialBondRelationList = nullptr;  // the vouchers to settle
    bool AddToPtpLog = true;
    QString TransActionLogUuid = QStringLiteral("getnewuuid");
    bool GenerateNewSerial = true;
    bool UseSameBondTid = false;  // keeps a preset serial even when another voucher has it
    bool CheckBranchForbn_series = false;
    TBnPostType BnPostType = BEA_Default;
    bool CheckPaymentdiscount = true;
    bool AllowAutoLink = true;
    // An edit whose postings stand as stored keeps its settlements as they stand, where it has one with each of the
    // vouchers to settle and open items are not settled automatically.
    bool KeepSettlementsOfUnchanged = false;
};

struct VoucherDelete
{
    bool JustRelease = false;   // the voucher stays, without its origin
    bool ForeceDelete = false;  // also when it has been signed off
    bool AddToPtpLog = true;
    QString TransActionLogUuid = QStringLiteral("getnewuuid");
};

// All settlements of one voucher, or those between two.
struct RelationChoice
{
    int Bn_id = 0;
    int Fbnid = 0;
    int Sbnid = 0;
    bool AddToPtp = false;
};

class TDC_Bond : public VoucherHeader
{
public:
    explicit TDC_Bond(Tu_session& session, bool filterCustomFieldsByType = true);
    virtual ~TDC_Bond();
    Q_DISABLE_COPY_MOVE(TDC_Bond)

    Tu_session& Session() const { return FSession; }

    // A new voucher of the same type, dated now.
    void Clear();
    // The same content, to be stored again as a new voucher.
    void InitForRepeatBond();
    void AdjustCurEqualToDate();
    void Set_acc_bonds_Variables(const VoucherHeader& header, int bondTypeId);

    int Bond_Type_ID() const { return FBond_Type_ID; }
    void SetBond_Type_ID(int typeId);
    // While false, a line includes its VAT: loading folds the VAT lines in, and saving sets them apart again.
    bool LoadVatAccs() const;
    void SetLoadVatAccs(bool load) { FLoadVatAccs = load; }
    bool EditMode() const { return FEditMode; }
    void SetEditMode(bool editing);
    // For a stored voucher that a person opened for a change (LockOnEdit): raises 1406 when another has saved or
    // deleted it since. A save and a delete ask it inside their transaction; the refusal says which was refused.
    void RequireAsOpened(Meant meant = Meant::Saving) const;

    bool LoadBond(int id);
    bool LoadBondHeader(int id);
    void LoadBondDetaild(int id) { Acc_moneymovesList.Load(id); }
    void LoadBondCustomFields();

    Extended ValueInBondCurrency(const PostingValues& line) const;
    // By how much the debits exceed the credits.
    Extended GetBonddef() const;
    // Removes an imbalance that comes from rounding. False, and no change, for any other.
    bool CorrectDiff();

    // True, or raises 1005, 1006, 1028, 1333, 1406 (another saved it since it was opened) or a custom field's code.
    // SaveData does not call it.
    bool CheckData();
    // True, or raises: 1007 for a value without an account, 1008 for a voucher that does not balance.
    bool SaveData(const VoucherSave& save = {});
    // Posts a stored voucher; false when there was nothing to post.
    bool SetBnPosted();
    bool GetTypeAutoPost() const;
    // Without the sign-off check of TBC_Bond::DelBond.
    // Always answers true: a failure raises instead.
    bool DeleteOrReleaseBond(const VoucherDelete& how = {});

    // The early-payment discounts that rest on these settlements go too.
    static void DeleteBOndRealtionsByBnid(Tu_session& session, const RelationChoice& choice);

    // Only a number taken inside a BooksTransaction is sure to stay free.
    static qint64 GetNewBondId(Tu_session& session, bool getBnTid, int typeId, int branchId, DateTime date);
    static qint64 GetBondStartNum(Tu_session& session, int typeId);
    // Both renumber by date; a zero date sets no bound. The list {-100} stands for all types.
    static void ReserialBonds(Tu_session& session, const IdList& types, DateTime from, DateTime to);
    static void ReserialGeneranlBond(Tu_session& session, DateTime from, DateTime to);

    // Null for type 0. It holds until the session's cache id changes or a bond type is saved.
    static const TDC_bond_type* GetCashBondType(Tu_session& session, int typeId);
    static void ClearCashBondType();

    QJsonValue MembersToJson() const;
    void MembersFromJson(const QJsonValue& json);

    bool bn_isposted = true;
    bool LoadVatPerOnSave = false;         // a line takes its VAT percent from its account
    bool LockOnEdit = false;               // EditMode takes the server's lock on the voucher
    UnconfirmedStamps FUnconfirmedStamps;  // of its saves whose commits went unanswered
    StrArray BondCustomFieldsVal;
    const std::unique_ptr<TCustomField> BondCustomField;
    const std::unique_ptr<TCustomField> BnDetailsCustomField;
    const std::unique_ptr<TDC_bond_type> bond_type;
    const std::unique_ptr<TDc_MutiPaper> MutiPaper;
    TDc_Acc_moneymovesList Acc_moneymovesList{*this};

protected:
    Tconnection& Connection() const;

    Tu_session& FSession;

private:
    void CheckAccountMaximum(int accountId) const;
    void RequireBalance();
    void TakeNumbers(const VoucherSave& save);
    void InsertHeader();
    void UpdateHeader();
    void Settle(const TDC_BondReleationsList& vouchers);
    void DeleteBondDetails(bool keepSettlements = false);
    // Each posting's account, client's account, value, currency, rate, kind and date, as stored.
    QStringList StoredPostings() const;
    bool SettlesEachAsStored(const TDC_BondReleationsList& vouchers) const;
    // Neither this voucher nor one of those it settles has anything left open that settling again would take.
    bool NothingLeftToSettleWith(const TDC_BondReleationsList& vouchers) const;
    // The other bills' vouchers that settle one of these take, in the order they were settled, what it has open, and
    // are logged for the other sites.
    void SettleOtherBillsAgainst(const IdList& settled);
    // The vouchers that this one, as stored, pays or settles; none for a discount.
    IdList SettledByThis() const;
    // Its settlements as they stand, with their values.
    QList<Settlement> StoredSettlements() const;
    // The paper notes that the stored lines name.
    IdList StoredPapers() const;
    // The settlements of this voucher made in another currency than their account's, as they stand.
    QList<Settlement> SettledInTheirOwnCurrency() const;
    // stoodBefore: its settlements as the edit found them.
    void EndOfBondInsertUpdateDelete(const VoucherSave& save, IdList settledBefore, IdList papers,
                                     const QList<Settlement>& ownCurrency, const QList<Settlement>& stoodBefore);
    void SettleOpenItems(const VoucherSave& save, IdList preferred, const QList<Settlement>& ownCurrency,
                         const QList<Settlement>& stoodBefore);

    int FBond_Type_ID = 0;
    bool FFilterCustomFieldsByType;
    bool FLoadVatAccs = true;
    bool FEditMode = false;
    bool FSettlementsKept = false;  // by the save under way
    Undo FUndo;
};

class TBC_Bond : public TDC_Bond
{
public:
    using TDC_Bond::TDC_Bond;

    // The whole voucher as a JSON text, without the VAT and the custom values of its lines.
    QString GetAsString();
    // Raises EConvertError for a text that is no JSON object.
    void SetAsString(const QString& text);
    // A loaded voucher becomes a new one, at today's rates.
    void InitTempalteForInsert();

    // False for a voucher that is not stored. Raises 901 when it has been signed off.
    bool DelBond(const VoucherDelete& how = {});

    static bool CHeckIfBondAsOrgin(VoucherOrigin origin);
    bool CheckOrginEnabled() const;
};
