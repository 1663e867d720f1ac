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

// The clients that the user may see are those of the client lists: within his level and, where he has a list of
// accounts, of those accounts. These are the conditions on a client card named `client`.
Sql SeenClientConditions(const Tu_session& session, const Sql& client);

// A bill names its client: it is the user's only when he may see its client, if it has one. Nothing for a user who may
// see every client.
Sql BillClientCondition(const Tu_session& session, const Sql& bill = "bill");

// Every report of lines keeps the line of a store that the user may see to a client whom he may not, and leaves out
// only the client: the joins below give the client's columns, and SeenClientId, only where he may see the client. So
// 509, 201, 540, 685 and the dashboard agree for every user, and a report grouped by client shows the lines of all the
// clients that he may not see in one row without a name.
//
// Joins the bill's client as `client` where the user may see him.
Sql JoinBillClient(const Tu_session& session, const Sql& bill = "bill");
// Joins the material's supplier, a client card, as `supplier` where the user may see him.
Sql JoinMaterialSupplier(const Tu_session& session, const Sql& supplier = "supplier", const Sql& material = "material");
// The id of a client joined so: 0 for none and for one that the user may not see.
Sql SeenClientId(const Sql& client = "client");
// Whether the bill has a client and the join gave none: one that the user may not see. A report of lines lists no such
// bill by itself; its lines go into the one row without a name.
Sql UnseenBillClient(const Sql& bill = "bill", const Sql& client = "client");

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
