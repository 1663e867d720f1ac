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
Sql RunningBalance(const Sql& quantity, const QList<Sql>& partition, const Sql& order);
// The number of the run of rows that share one material and keys, from 1 in the given order.
Sql ChainNumber(const QList<Sql>& partition, const Sql& orderBeforeKeys = {});
