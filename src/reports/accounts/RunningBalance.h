// A list of movements with a running balance. A report puts its rows into a work table that has the value columns, adds
// the opening row, and selects the table with RunningBalance.
//
// The value columns are MM_Val, in the report's currency; OwnVal, the same or 0 where only that currency's own rows
// count; and for each other currency MM_Val0 and Cur_equal0, MM_Val1 ...
#pragma once

#include "reports/ReportColumn.h"
#include "reports/accounts/PostingSource.h"

struct NamedValue
{
    Sql Name;
    Sql Value;
};
using NamedValues = QList<NamedValue>;

// "value as name, ..."
Sql SelectList(const NamedValues& columns);
// `source` begins with "from". The table's other columns keep their defaults.
Sql InsertRows(const Sql& table, const NamedValues& columns, const Sql& source);

// The value columns without the rates: of a posting, or of any amount in a query that has the source's RateJoins.
NamedValues PostingAmounts(const Tu_session& session, const PostingSource& source);
NamedValues Amounts(const PostingSource& source, const AmountColumns& amount, int decimals);
NamedValues Summed(NamedValues amounts);
NamedValues Rates(const PostingSource& source, const Sql& ownRate = "acc_moneymoves.cur_equal");

// Select-list items: madean, daen (not negative) and bal, then the same for each other currency. The balance adds up
// `balanceOf`, which is MM_Val or OwnVal. `order` must leave no ties, and must also order the select. A row
// without values has NULL in all three.
Sql RunningBalance(const PostingSource& source, const Sql& balanceOf, const Sql& order);
Sql RunningSum(const Sql& value, const Sql& order);

// A posting that brings the voucher of a bill in another currency to the cent in the basic one; over acc_moneymoves and
// acc_bonds.
Sql IsBillCent();

// The rows of a list of movements in the basic currency that IsCent marks as such postings (1, else 0; NULL for a row
// that is no posting) are no rows of their own: of each group of a voucher's rows, the first in `TakerOrder` takes
// them, the others are set at the cent, so that the rows as shown add up to the balance. A group without them keeps
// its rows as they are.
struct CentFolding
{
    Sql Table;         // a work table with MM_Val, OwnVal and IsCent
    QList<Sql> Group;  // its columns that hold a group's rows together, the voucher's first
    Sql Posting;       // one for each row
    Sql TakerOrder;
};
void FoldBillCents(ReportPlan& plan, const Tu_session& session, const CentFolding& folding);
// The folding of the ledger and the journal: each voucher's rows on an account, the largest taking the cents. Its table
// has MM_Id, MM_Bn_Id and MM_Acc_Id.
CentFolding VoucherAccountFolding(const Sql& table);

// Each posting's value in the report's currency as the ledger and the journal show it: at the cent, and in the basic
// currency with the cents of a bill in another currency folded into its rows by VoucherAccountFolding (the cents
// themselves then 0). The reports that sum the debit and the credit side sum these, so that a side is the sum of the
// rows as shown and one figure wherever it shows; the balances keep the values as they are.
struct ShownPostings
{
    Sql Join;           // after the report's joins; the plan gets the work table that it reads
    Sql Value;          // over acc_moneymoves, acc_bonds, the rates of the source and Join
    Sql Debit, Credit;  // the side of Value, where it is not 0
};
// `joins` follow PostingSource::From, and `where` (with the source's Where) keeps the postings that the report reads.
// A report whose rows are of cost centres gives the centre of a posting's row (over acc_moneymoves), and each
// voucher's rows on an account and of a centre fold apart.
ShownPostings ShowPostings(ReportPlan& plan, const Tu_session& session, const PostingSource& source, const Sql& joins,
                           const Sql& where, const Sql& centre = {});

ReportColumns OtherCurrencyColumns(const Tu_session& session, const TCurArray& currencies);
