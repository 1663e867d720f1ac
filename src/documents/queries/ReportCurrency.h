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
    // A share of a bill that its line stored at the cent of the company's currency (its net or VAT, of `value` over
    // the line in `Lines`), here at the cent of this currency: each line rounds once, and the last line of the bill
    // with a share takes what the rounding of the bill's whole share in this currency leaves. So rows of any grouping
    // add up to one figure, and a bill in this currency gives back what it booked in it. The query joins bill and
    // bill_type as OfBooked needs; the share depends on bill_type alone beside the line.
    // A bill in this currency gives the share that its line stored in it (`own`, of the same columns in the bill's
    // currency) where one is named: it rounds nothing again, and its lines add up to what the bill charged.
    Sql OfBookedShare(const Sql& value, const Sql& own = {}) const;
    // A bill's whole value (`total`, in the bill's currency), here at the cent as its parts convert: the net and the
    // VAT of its lines in `Lines`, each as OfBookedShare sums it over the bill, and what it books beside them. So the
    // bill is the net and the VAT that the reports of its lines give it. A bill in this currency keeps its own, and
    // one of a total of 0 (hidden from the user) stays 0.
    Sql OfBookedBill(const Sql& total) const;
    // Its VAT (`vat`, in the bill's currency) the same way: that of its lines.
    Sql OfBookedBillVat(const Sql& vat) const;
    Sql Of(const AmountColumns& amount) const;
    TargetCurrency Target() const { return {Id, Rate}; }

    int Id = BasicCurrencyId;
    Extended Rate = 1;          // today's, for days without a dated one
    int Decimals = 2;           // of the prices
    Sql Lines = "bill_detail";  // the table of the lines, read as bill_detail
};
