// The gifts that material offers grant: the delegate chooses which of the allowed materials are given free and how
// many of each, until they add up to what the offer grants.
#pragma once

#include "documents/lines/LineTypes.h"

class TBC_bill;
class TBillMatList;
class TDataModule1;
class TDc_bill_detail;

// Appends the chosen gifts to the list, each with its gift as the wanted amount, and answers true. False, with nothing
// appended, when none of the allowed materials is found or the delegate cancels. The name is that of the line which
// earned the offer, empty for a group offer.
bool ShowSelectOfferMats(TDataModule1& app, TBC_bill& bill, const QString& matName, const TAvilableOffer& offer,
                         TBillMatList& gifts);

// One picker for each offer that a newly added line has earned. Not for an order of goods to load.
void CheckMatOffers(TDataModule1& app, TBC_bill& bill, const TDc_bill_detail& line, TBillMatList& gifts);

// Before a save: empties the list, then one picker for each gift that the bill's group offers grant. True when gifts
// were chosen; add them to the bill before it is saved. Not for an order of goods to load.
bool CheckGroupOffers(TDataModule1& app, TBC_bill& bill, TBillMatList& gifts);
