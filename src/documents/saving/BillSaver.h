// One save of a bill: what it must write, and the writes in their order.
#pragma once

#include "documents/Bill.h"
#include "documents/header/BillShares.h"
#include "documents/saving/BillSaveRun.h"

#include <map>
#include <utility>

class TDC_GetPaper;
struct TPaymentType;

// The cp_origin of the loyalty points that a bill earns.
namespace PointsOrigin {
inline constexpr int Bill = 0;
inline constexpr int PosBill = 3;
}  // namespace PointsOrigin

class TBC_bill::Saver
{
public:
    Saver(TBC_bill& bill, const BillWriting& writing);

    // Makes a new bill the edit of the stored one with its uuid; false when there is none.
    static bool AdoptStoredBill(TBC_bill& bill);
    static void DeletePoints(const TBC_bill& bill);
    // All the rows of a point-of-sale bill but its header.
    static void DeletePosDependants(const TBC_bill& bill);
    // Refuses a change to a bill that has lines the user may not see.
    static void RefuseLinesHiddenFromTheUser(const TBC_bill& bill);
    // Of each item, what this bill holds beyond what the bills held to what it has open took of it.
    struct ItemLeft
    {
        Extended Left = 0;
        QString Name;
    };
    // By item, and by what a line that takes of another must agree in with it: the bill it names, its sections, its
    // serial and expiry where the origin moves stock, its price where lines take only of lines at their price.
    using ItemsLeft = std::map<std::pair<int, QString>, ItemLeft>;
    static ItemsLeft LeftOfFollowUpsOrigins(const TBC_bill& bill);
    // Refuses an edit that leaves less of an item than those bills took, where there was enough before.
    static void RefuseLinesBelowWhatFollowUpsTook(const TBC_bill& bill, const ItemsLeft& before);

    void Save();

private:
    // The bills made from one, the references that name it and the tables that hold them.
    struct FollowUpBills
    {
        IdList Bills;
        Sql RefTable, BillTable, DetailTable;
    };
    static IdList TakingTheExpiry(const TBC_bill& bill, const FollowUpBills& followUps);
    static IdList TakingThePrice(const TBC_bill& bill, const FollowUpBills& followUps);
    static void AddLeftOfFollowUps(const TBC_bill& bill, const IdList& origins, const QList<FollowUpBills>& parts,
                                   ItemsLeft& left);
    static void AddLeftByPrice(const TBC_bill& bill, const IdList& origins, const QList<FollowUpBills>& parts,
                               bool byExpiry, const QString& tag, ItemsLeft& left);
    static bool AddLeftOfKinds(const TBC_bill& bill, const IdList& origins, const FollowUpBills& followUps,
                               bool takenOnly, bool byExpiry, bool byPrice, const QString& tag, ItemsLeft& left);
    static ItemsLeft LeftOfPosFollowUps(const TBC_bill& bill);

    static void ShiftToBusinessDay(TBC_bill& bill);
    static void RemovePaperPayments(TBC_bill& bill, const std::function<void(int index)>& before = {});

    void RestoreOnRollback(Transaction& transaction);
    void TakeStoredState();
    void RefuseLinesBeyondWhatOriginsHaveOpen(Transaction& transaction);
    void RemoveWhatWasAgreed();
    void Plan();
    bool WaitsForDelivery(bool paymentsCount) const;
    void SettlePayments();
    void ChargeHotelStay();

    void WriteOrdinaryBill();
    void TakeBackStoredLastCosts();
    void RenumberEditedBill();
    BillRow HeaderRow() const;
    Sql PercentAssignments() const;
    void InsertHeader();
    void UpdateHeader();
    BasicCents WriteVoucher();

    void WritePosBill();
    void WritePosHeader();
    void WritePosLine(TDc_bill_detail& line);
    void WritePosPayments();
    void WritePosSideRows();

    TBC_bill& FBill;
    Tu_session& FSession;
    Tconnection& FConnection;
    TDC_bill_type& FType;
    const BillWriting FWriting;
    BillSaveRun FRun;
    bool FNewTid = false;
};

// The columns that every write of a header sets, in the ordinary table and in its point-of-sale twin.
Sql CommonHeaderAssignments(const BillRow& row);
// The received paper note that a payment of the bill draws on, ready to be checked or saved.
std::unique_ptr<TDC_GetPaper> PaperCollection(const TBC_bill& bill, const TPaymentType& payment);
