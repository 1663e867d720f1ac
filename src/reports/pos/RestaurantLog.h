// What happened at the restaurant's tables, from its activity log (res_activitylog): one description for eleven
// reports, and the value of the items deleted at the tables, which the restaurant sales summary shows.
#pragma once

#include "reports/ReportUnit.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lookups.h"

// The kinds of log row (rml_recordtype).
namespace RestaurantAction {
enum Code
{
    BillPrinted = 1,
    PriceChanged = 2,
    QuantityChanged = 3,
    ItemDeleted = 4,
    ItemAdded = 5,
    TableSplit = 6,
    TableJoined = 7,
    TableChanged = 8,
    ItemMoved = 9,
    TableOpened = 10,
    TableClosed = 11,
    CloseUndone = 12,
};
}

// The rows of the log that a report keeps. Zero sets no limit.
struct RestaurantLogFilter
{
    DateRange Dates;
    ReportCurrency Currency;
    int Waiter = 0;
    int Client = 0;
    IdFilter Branch;
    int User = 0;
    int FromBill = 0;
    int ToBill = 0;
    int TableCode = 0;  // compared as text, so 7 is not 07
    int Delegate = 0;
    int Admin = 0;
    int Choice = 0;  // of the report's own list
};

// The value of the deleted items that the filter keeps, in its currency: a scalar subquery.
Sql DeletedItemsValue(const Tu_session& session, const RestaurantLogFilter& filter);

ReportUnits RestaurantLogReports();
