// The offers that depend on how much a bill holds of a material or a group: free units, or a discount for each set.
#pragma once

#include "documents/lines/LineTypes.h"

#include <memory>
#include <vector>

class TBC_bill;
class TDc_bill_detail;
class TMatGrouOfferList;
class Tu_session;

// One offer key, with what its last check found.
class TMatGroupOffer
{
public:
    TMatGroupOffer(Tu_session& session, TBC_bill& bill, TMatGrouOfferList& parentList, int id, bool isGroup)
        : Mg_Id(id), ISGroup(isGroup), FSession(session), FBill(bill), FParentList(parentList)
    {
    }

    // The bill's lines that carry the key, in their order.
    QList<TDc_bill_detail*> Lines() const;
    // Releases the lines and applies the rows that are in force.
    void CheckGroupOffer();
    // Changes no line.
    TAvilableOffersArr GetOfferGiftItems();

    const int Mg_Id;  // a group, or for a material's own offer its unit
    const bool ISGroup;
    Extended Mg_count = 0;
    Extended Mg_AllowAmount = 0;  // on one bill; 0 is no limit

private:
    friend class OfferCheck;

    Tu_session& FSession;
    TBC_bill& FBill;
    TMatGrouOfferList& FParentList;
};

class TMatGrouOfferList
{
public:
    TMatGrouOfferList(Tu_session& session, TBC_bill& bill) : FSession(session), FBill(bill) {}

    void Clear() { FOffers.clear(); }
    auto begin() const { return FOffers.begin(); }
    auto end() const { return FOffers.end(); }
    // Made when it is missing; null for a key below 1.
    TMatGroupOffer* GetMatGrouOfferByGroup(int id, bool isGroup);
    TMatGroupOffer* GetMatGrouOfferByBillDetail(const TDc_bill_detail& line);

    // These do nothing while no offers apply to the bill.
    void CheckGroupOfferForBillDetails(const TDc_bill_detail& line);
    void CheckGroupOfferForGroup(int id, bool isGroup);
    TAvilableOffersArr GetOfferGiftItems(const TDc_bill_detail& line);
    // Raises 1368 when the bill holds more than an offer allows.
    bool CheckData() const;

    bool AllowAddItemEvent = true;  // for the lines that an offer splits off

private:
    Tu_session& FSession;
    TBC_bill& FBill;
    std::vector<std::unique_ptr<TMatGroupOffer>> FOffers;
};
