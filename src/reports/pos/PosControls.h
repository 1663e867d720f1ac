// The controls that the point-of-sale and restaurant reports share.
#pragma once

#include "documents/queries/ReportCurrency.h"
#include "reports/controls/Lookups.h"

#include <optional>

namespace PosControls {

inline constexpr auto PointOfSale = Lookups::PointOfSale.Named("frm_pos").AtLevel(5);
// The administrator who approved what the log holds.
inline constexpr auto Admin = Lookups::User.Named("frm_admin").Captioned(1295_tag);

// edt_FrmBillTid and edt_ToBillTid, in their group. A number of 0 sets no limit.
void AddBillNumbers(ReportForm& form, int level = FullDetail);
int FromBill(const ReportValues& values);
int ToBill(const ReportValues& values);
// On bill.bill_tid.
Sql WhereBillNumbers(const ReportValues& values);

// The bill of a log row, as logged_bill and, where the user may see it, as bill. The rights decide whether the bill is
// joined, never whether the row is listed: a row whose bill the user may not see has the bill's columns empty, and
// logged_bill still tells the branch that the row belongs to.
Sql JoinLoggedBill(const Tu_session& session, const Sql& billUuid);

// A bill's discount as it booked it, in its own currency: its own (bill.bill_disc) with its lines' own at the cent,
// as its discount account takes them; 0 of a bill whose type is above the user's level, as its total. `lines` names
// the table of its lines as bill_detail. Where a report counts only some of the lines, `linesOwn` is the sum of their
// own discounts for the whole line, and `ownPart` the part of the bill's own that they take; by default every line and
// all of it.
Sql BookedDiscount(const Tu_session& session, const Sql& lines, const Sql& linesOwn = {}, const Sql& ownPart = {});

// What `quantity` of a line (its gifts) comes to at its price as the user may see it, in the report's currency at the
// rate of its bill's day as the bill's other figures convert, signed as a sale. The unit of the line is joined as
// units1.
Sql PricedValue(const Tu_session& session, const ReportCurrency& currency, const Sql& quantity);

// What a line of the bill weighs in its part of the bill's own discount: what its bill's save booked for it in the
// bill's currency, by which the discount was shared out (its net, with its VAT where the prices include it); a line
// stored without it, its price for its quantity, over `unitFactor`.
Sql DiscountWeight(const Sql& unitFactor);

// A bill stands for its lines in the stores that the user may see, as the reports of lines give it: to a user kept to
// some stores a bill with a line that he may not see is worth what its other lines booked, and one of which he may see
// no line is not listed. Whom the bill names does not hide it: a report of lines keeps a client's lines whoever he is.
// `lines` names the table of the bill's lines as bill_detail, over the bill as bill.
struct BillInSight
{
    BillInSight(const Tu_session& session, const Sql& lines);
    // The bill's `whole` value, or where the user may not see some of its lines the sum of `value` over the others,
    // rounded to `digits` where they are given.
    Sql Value(const Sql& whole, const Sql& value, std::optional<int> digits = std::nullopt) const;
    // The bill has a line that the user may see, or no line at all.
    Sql Where() const;
    // Nothing for a user who may see every store.
    Sql Stores;
    Sql Lines;
};

}  // namespace PosControls
