// The currency that the amounts of a query are converted into.
#pragma once

#include "accounts/functions/AccFunctionTypes.h"

class Tconnection;
class Tu_session;

// The currency that a report's amounts are converted into, each at the rate of its day.
struct ReportCurrency
{
    ReportCurrency() = default;
    // Currency 0 is the basic one.
    ReportCurrency(const Tu_session& session, int id);

    // The join that the conversions below need.
    Sql Join(const Sql& dateColumn) const;
    // The same for a read of many lines: without a dated rate of the currency every line takes today's, and none
    // needs to look for one.
    Sql JoinForLines(Tconnection& connection, const Sql& dateColumn) const;
    Sql OfPosting() const;  // over acc_moneymoves and acc_bonds
    Sql OfBill(const Sql& value) const;
    // A value that a bill stored in the company's currency (currency 1); a bill in this currency gives it back at its
    // own rate.
    Sql OfBooked(const Sql& value) const;
    Sql Of(const AmountColumns& amount) const;
    TargetCurrency Target() const { return {Id, Rate}; }

    int Id = BasicCurrencyId;
    Extended Rate = 1;  // today's, for days without a dated one
};
