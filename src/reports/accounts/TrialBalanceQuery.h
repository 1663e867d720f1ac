// The trial balance as a query: the postings summed for each posting account, and those sums rolled up the chart, so
// that every account carries the sums of its whole subtree. The final accounts build on the same roll-up.
#pragma once

#include "reports/ReportPlan.h"
#include "reports/accounts/PostingSource.h"

// Sums of a work table that holds a row for each posting account (with its Acc_ID and acc_domain), rolled up into
// every account above it. The select reads the accounts as acc1, and gives AccLevel and Acc_Sons, which is 0 for a
// leaf and for a folded father of clients.
struct AccountRollUp
{
    Sql Source;
    QList<Sql> Sums;     // columns of the source, each summed under its own name
    Sql Items;           // further items, after a comma, over acc1 and the source
    Sql Joins;           // further joins, on acc1
    Sql Conditions;      // further ones, on acc1
    QList<Sql> GroupBy;  // further groups
    IdList Accounts;     // the accounts shown are these and those below them; none: all
    int Level = 0;       // 0: leaves only, unless parents show too
    bool ShowParents = false;
    bool FoldClients = false;      // a father of client accounts shows as one leaf that carries them all
    bool OnlyWithBalances = true;  // accounts whose stored totals are 0 are left out
};

// The plan gets the work tables that the roll-up needs.
Sql RollUpSelect(const Tu_session& session, ReportPlan& plan, const AccountRollUp& rollUp);

// A column of sums over a part of the period.
struct PeriodColumn
{
    enum Kind
    {
        Balance,
        Debit,
        Credit,
    };

    QString Caption;
    DateRange Days;
    Kind Side = Balance;
    QString Field;  // of the query
};

struct TrialBalanceFilter
{
    PostingSource Postings;         // WithOpening reads what is earlier than the period
    bool WithFirstBalance = false;  // the opening vouchers make a balance of their own
    bool WithEarlierSides = false;  // the debit and credit that are earlier than the period
    bool WithOwnCurrency = false;   // each account's balance in its own currency
    bool ShowZeroBalances = false;
    bool ByCostCentre = false;
    int CostCentreLevel = 0;  // cost centres add up into their ancestor at this level
    IdFilter CostCentre = {};
    int FromAccount = 0, ToAccount = 0;  // a range of codes
    AccountRollUp Tree = {};             // of it only Accounts, Level, ShowParents and FoldClients
    QList<PeriodColumn> Periods = {};
};

// Each account's row: MBal, DBal (the period's debits and credits, credits negative), OldBal (what is earlier),
// FirstBal, AllBal, OldMBal, OldDBal, CurBalance, val0 ... and the period columns; and the same split into a debit and
// a credit column: MOldBal and DOldBal, MFirstBal, MAllBal, Mval0 ...; Madean and Daen not negative.
ReportPlan TrialBalancePlan(const Tu_session& session, const TrialBalanceFilter& filter);
