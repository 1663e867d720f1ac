// Begins the WHERE of a report's query with all that limits the user and the login branch, given what it reads:
//
//     sql += WhereVisible(session, {RowsOf::Bills, RowsOf::BillLines, {RowsOf::Stores, "source"}});
//     sql += period.Where("bill.Movement_Date");
#pragma once

#include "core/sql/Sql.h"

class Tu_session;

enum class RowsOf
{
    Bills,      // level, own bills only, bill types, branch
    BillLines,  // level, permitted stores
    Vouchers,   // level, branch, and the type of the bill that made one
    Postings,   // level
    Accounts,
    Clients,
    Stores,
    CostCentres,
    // These take no alias.
    Materials,
    MaterialClasses,
    Delegates,
    PaperNotes,  // level, branch
};

// A table of the query. It must be joined inner: the conditions drop a row that lacks it.
struct ReadTable
{
    ReadTable(RowsOf kind, Sql alias = {}) : Kind(kind), Alias(std::move(alias)) {}

    RowsOf Kind;
    Sql Alias;  // empty: its own name
};

// For the report that must look past a limit.
struct RightsOptOut
{
    bool AnyBranch = false;  // of bills and vouchers
    bool AnyBillType = false;
    bool AnyLineStore = false;
};

// The conditions alone, each beginning with "and".
Sql RightsConditions(const Tu_session& session, const QList<ReadTable>& tables, RightsOptOut optOut = {});
Sql WhereVisible(const Tu_session& session, const QList<ReadTable>& tables, RightsOptOut optOut = {});

// A bill names its client: it is the user's only when he may see its client, if it has one. Nothing for a user without
// a list of accounts.
Sql BillClientCondition(const Tu_session& session, const Sql& bill = "bill");
// Joins the bill's client as `client` where the user may see him: the lines of a bill whose client he may not see are
// listed, with the client's columns empty.
Sql JoinBillClient(const Tu_session& session, const Sql& bill = "bill");

// A bill shown by its header names its client and holds all its lines in its total: beyond the rights of RowsOf::Bills
// it is the user's only when he may see its client, if it has one, and the store of every one of its lines. `lines` is
// the table of its lines under the name bill_detail. Nothing for a user without lists of accounts or stores.
Sql WholeBillConditions(const Tu_session& session, const Sql& bill = "bill", const Sql& lines = "bill_detail");

// For ReportColumn::OnlyIf.
bool MaySeeCosts(const Tu_session& session);
bool MaySeeBalances(const Tu_session& session);
// An account's stored totals hold every posting on it and on the accounts below it, of every branch and cost centre.
// A user kept to some branches, cost centres or accounts is not shown them, as they would tell him what he may not see.
bool MaySeeStoredBalances(const Tu_session& session);
