// Settlements: how much of one voucher has paid another on one account, what is still open, and the discount that an
// early payment earns.
#pragma once

#include "accounts/vouchers/Undo.h"
#include "core/QorvanGlobalTypes.h"
#include "core/sql/IdList.h"
#include "platform/DateTime.h"
#include "session/records/VoucherOrigin.h"

class Tu_session;

// The side on which an account's open items stand: debit for a client, credit for a supplier.
enum TBondReleationType
{
    BRT_Madean,
    BRT_Daen
};

enum TAccBalanceType
{
    ABT_Both,
    ABT_NOtZero,
    ABT_Zero
};

// One voucher as an item of a list.
struct TDC_BondReleationsRecord
{
    bool IsSelected = false;
    int Bn_ID = 0;
    Extended Bn_OrginalRemainVal = 0;  // the open value that settling works with
    int Bn_CurID = 1;
    Extended Bn_CurEqual = 1;
    VoucherOrigin Bn_orgin2 = VoucherOrigin::None;
    int Bn_OrginId = 0;
    int Bn_typeId = 0;
    QString Bn_type = {};  // name and number
    DateTime Bn_Date = {};
    Extended Bn_OrginVal = 0;    // its value on the account
    Extended Bn_PaymentVal = 0;  // settled, or to be settled
    Extended Bn_RemainVal = 0;
    QString Bn_Rid = {};
    QString Bn_Note = {};
    int Bn_AccId = 0;
    int Bn_Client_accId = 0;
    bool CheckPaymentdiscount = false;
};

// A value that is paid or returned against a bill.
struct BillSettlement
{
    int BillId = 0;
    int CurId = 1;
    Extended CurEqual = 1;
    Extended Value = 0;
    int AccId = 0;
    bool CheckPaymentdiscount = true;
};

class TDC_BondReleationsList : public QList<TDC_BondReleationsRecord>
{
public:
    explicit TDC_BondReleationsList(Tu_session& session) : FSession(&session) {}

    TDC_BondReleationsRecord& Add(const TDC_BondReleationsRecord& record) { return emplace_back(record); }
    // Adds the record that makes a voucher's save settle the bill.
    void FillBondRealationForBillPayment(const BillSettlement& payment);

private:
    Tu_session* FSession;
};

// The account on which vouchers meet, and the currency in which their values are stated.
struct SettlementAccount
{
    int AccId = 0;
    int Client_accId = 0;
    int CurId = 1;
    Extended CurEqual = 1;
};

struct OpenItemFilter
{
    TBondReleationType BondReleationType = BRT_Madean;
    int RAcc_ID = 0;
    int CC_ID = 0;
    int Brid = 0;
    bool NoteContain = true;
    QString Notes = {};
    DateTime FrmDate = {};
    DateTime ToDate = {};
    IdList SpeicalBnlist = {};   // only these vouchers
    IdList BntypeList = {-100};  // -100: all
    IdList BillTypeList = {-100};
    TAccBalanceType AccBalanceType = ABT_NOtZero;
    IdList OrderBySpecialBnList = {};  // these come first, the last of them at the head
};

// The first voucher pays the second.
struct Settlement
{
    int Fbn_id = 0;
    int Sbn_id = 0;
    SettlementAccount Account = {};
    Extended Value = 0;
    Extended SbnVal = 0;  // the second voucher's whole value
    DateTime FbnDate = {};
    DateTime SbnDate = {};
    bool CheckPaymentdiscount = false;
    bool AutoRecord = false;
};

struct EarlyPaymentDiscount
{
    Extended Discount = 0;   // in the basic currency when the terms are not in the payment's
    Extended SharedVal = 0;  // what of the payment is needed beside it
    int Discountbnid = 0;
};

// Discount vouchers that a voucher's save gives up with the settlements that earned them. One that the save writes
// again with the same figures takes back its id, numbers, uuid and time, and is not logged for the other sites: a save
// that changes nothing moves nothing. Held from the outermost save of a connection to its end, on the thread that runs
// it; those that do not stand at its end are logged as deleted then, whatever a part of the save undone to its
// savepoint wrote or deleted of them.
class DiscountsSetAside
{
public:
    explicit DiscountsSetAside(Tu_session& session);
    ~DiscountsSetAside();
    Q_DISABLE_COPY_MOVE(DiscountsSetAside)

    // The stored discount voucher, about to be deleted, while a save is under way: true when it is kept here, and its
    // delete is logged by Finish.
    static bool Keep(Tu_session& session, int bondId);
    // At the end of the save, before its commit: logs the delete of those not written again.
    void Finish(Tu_session& session) const;

private:
    const void* FOwner = nullptr;
};

struct WrittenRelation
{
    int Id = 0;
    Extended Value = 0;
    Extended DiscountVal = 0;
};

struct RelationsToMake
{
    bool RelateAllRecords = false;  // not only the selected ones
    bool AutoLink = false;
    bool CheckPaymentdiscount = false;
};

class TDC_BondReleations
{
public:
    explicit TDC_BondReleations(Tu_session& session);

    // Fills BillList and PaymentList, oldest first.
    void GetRelatedBond(const SettlementAccount& account, const OpenItemFilter& filter = {});
    // Settles the two lists against each other; false when there was nothing to settle.
    bool MAkeRelations(RelationsToMake how);
    // Fills BondPaymentList with the vouchers settled with this one on the account of GetRelatedBond.
    void GetBondPayments(int bondId);

    // The latest settlement first.
    static IdList GetRelatedBnList(Tu_session& session, int bondId);
    static Extended GetRemainValOfbond(Tu_session& session, int bondId, const SettlementAccount& account,
                                       DateTime date);
    // Settles as much of the value as both vouchers have open; false when that is nothing.
    static bool AddPAymentToBond(Tu_session& session, Settlement settlement);
    // Relation 0 is a new one. A value of 0 or less writes nothing, and deletes a stored relation.
    static WrittenRelation insup_bond_relations(Tu_session& session, const Settlement& settlement,
                                                Extended secondRemainVal, int relationId = 0);

    // A discount is granted when the payment and the discount together cover all that is open.
    static EarlyPaymentDiscount CheckPaymentConditionDiscount(Tu_session& session, const Settlement& settlement,
                                                              Extended secondRemainVal, bool buildDiscountBond);
    static Extended GetBondTOtalCashDiscount(Tu_session& session, int bondId, DateTime date = {});
    // False when the return would change a discount that the bill's payments rest on.
    static bool CheckAllowReturnBill(Tu_session& session, const BillSettlement& returned, DateTime date,
                                     int returnBondId);

    TDC_BondReleationsList BillList;
    TDC_BondReleationsList PaymentList;
    TDC_BondReleationsList BondPaymentList;
    bool AddToPtp = false;
    // A voucher whose own save writes its log, which AddToPtp leaves out.
    int LogsItself = 0;
    // Settlements that stood so before the save under way gave them up: one written again as it stood changes no
    // voucher, and AddToPtp logs none for it.
    QList<Settlement> StoodBefore;

private:
    // True when what it wrote is one of StoodBefore, which it then takes out of the list.
    bool Relate(TDC_BondReleationsRecord& bill, TDC_BondReleationsRecord& payment, RelationsToMake how);

    Tu_session& FSession;
    SettlementAccount FAccount;
    Undo FUndo;
};
