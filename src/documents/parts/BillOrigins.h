// The links of a bill to the bills that it takes over (its origins) and to those that take it over (its sub-bills).
// A write that fails raises.
#pragma once

#include "core/QorvanGlobalTypes.h"
#include "core/sql/Sql.h"

#include <QJsonObject>

class Tu_session;

// The origins whose status is worked out anew. What is left out sets no limit.
struct OriginRecheck
{
    std::optional<IdList> Btype = {};
    DateTime Sdate = {};
    DateTime EDate = {};
    int bill_id = 0;
    bool Withprogress = false;
    bool JustClosed = false;  // leaves out the bills that were closed by hand
};

// It may be copied and assigned.
class TDC_BillOriginList
{
public:
    // Values of bill_status.
    static constexpr int Open = 0, Closed = 1, ClosedByHand = 2;

    explicit TDC_BillOriginList(Tu_session& session) : FSession(&session) {}

    int Count() const { return int(BillOriginList.size()); }
    int OldOriginCount() const { return int(BillOldOriginList.size()); }
    int SubsCount() const { return int(BillSubList.size()); }
    // 0 past the end.
    int GetBillorigin(int index) const { return BillOriginList.value(index); }
    int GetBillOldOrigin(int index) const { return BillOldOriginList.value(index); }
    int GetOriginIndex(int billId) const { return int(BillOriginList.indexOf(billId)); }
    // 0 and an id that is there already are left out.
    void Add(int billId);
    void clearOrgins() { BillOriginList.clear(); }
    void clearOldOrgins() { BillOldOriginList.clear(); }
    void clearSubs() { BillSubList.clear(); }
    void clearAll();
    void CopyOriginListtoOldOriginList() { BillOldOriginList = BillOriginList; }
    bool CheckIfOriginMatchList(const IdList& ids) const;

    QString GetBillOriginAsString(bool withQuoted) const;
    QString GetBillOldOriginAsString(bool withQuoted) const;
    // A line with the type and the number of each.
    QString GetBillOriginAsCap() const;

    Sql GetRefTableName(bool usePosReference = false) const;
    void Fillbill_origins(int billId, bool usePosReference = false);
    void Fillbill_Subs(int billId);
    void FillForbill(int billId);
    // With FBringRefSeries, adds every bill that shares a sub-bill with one of the origins.
    void CorrectOrigins(int billId);

    void AddTODB(int billId, bool makeDelete) const;
    // The bill takes over nothing any more.
    void DeleteFrmDb(int billId) const;
    // Nothing takes over the bill any more.
    void DeleteRealtedBillToBillID(int billId) const;
    void ReDirectRealtedBillToBillID(int fromBillId, int toBillId) const;

    // Closes the origins of which nothing is left to take over, and opens the others.
    void CheckRefrenceifClosed(bool withUpdate, OPerationMode mode) const;
    // The same for all origins of the bills that take over the chosen ones. This list stays as it is.
    void CheckRefrenceifClosedForBillTypes(const OriginRecheck& scope) const;
    // Closes these origins where nothing is left of them to take over, and opens them otherwise.
    void UpdateStatus(const IdList& origins, OPerationMode mode) const;
    QJsonObject ToJson() const;

    bool FBringRefSeries = false;  // the origins open and close together
    bool FUsePos_bill = false;
    IdList BillOriginList;
    IdList BillSubList;
    IdList BillOldOriginList;  // as loaded

private:
    bool IsOriginClosed(const IdList& origins, OPerationMode mode) const;

    Tu_session* FSession;
};
