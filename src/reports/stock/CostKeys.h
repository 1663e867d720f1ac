// The keys along which the company keeps the cost of a material apart, and the stock balance that runs along them.
// The item card and the negative outputs follow one balance for each material and key, line by line.
#pragma once

#include "core/sql/Sql.h"

#include <QList>

class Tu_session;

// A column of the stock lines (bill_detail, bill, storage) and the name under which a work table holds it.
struct CostKey
{
    Sql Column;
    Sql Name;
};

struct CostKeyChoice
{
    bool Sections = false;       // while sections are attributes of the lines
    bool AlwaysByStore = false;  // else only where the company keeps stores apart
    bool Serial = false;         // where the company keeps serial numbers apart
};

// In the order of the rows: sections, store, serial, colour, size, source, percent, cost centre, branch.
QList<CostKey> CostKeys(const Tu_session& session, CostKeyChoice choice);
QList<Sql> KeyNames(const QList<CostKey>& keys);

// The balance after each row of a work table, over the rows of its material and keys in the given order. It is a
// window sum, so it needs no row order from the table and no session variable.
// The window of a running balance, for a statement's window clause, where the sums of several columns share it.
Sql RunningWindow(const QList<Sql>& partition, const Sql& order);
Sql RunningBalance(const Sql& quantity, const QList<Sql>& partition, const Sql& order);
// The number of the run of rows that share one material and keys, from 1 in the given order.
Sql ChainNumber(const QList<Sql>& partition, const Sql& orderBeforeKeys = {});

// Stock held is taken to be what came in last: a balance spread over the receipts of its material and keys, the
// newest first. Each receipt keeps what the newer ones left of the balance, up to its own quantity; a receipt below 0
// (the store that a transfer leaves) keeps nothing and takes nothing from the older ones.
//
//     const NewestFirst held{"BillAmount", "St_TotAmount", {"material_id"}, "Movement_Date desc, bill_id desc"};
//     sql += Sql("{} as MatAgeAmount", held.Kept());
class NewestFirst
{
public:
    NewestFirst(const Sql& quantity, const Sql& balance, const QList<Sql>& partition, const Sql& newestFirst);

    // The balance still to spread when the row is reached; the whole balance on the newest row.
    Sql Left() const;
    // The quantity or what is left, the smaller; below 0 for a negative receipt or balance.
    Sql Reached() const;
    // What the row keeps, from 0 to its quantity.
    Sql Kept() const { return Sql("greatest(0, {})", Reached()); }

private:
    Sql FQuantity;
    Sql FBalance;
    Sql FNewer;  // the receipts before this one
};
