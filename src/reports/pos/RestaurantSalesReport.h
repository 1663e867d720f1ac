// The restaurant's sales of a period on one page: counts and values of cash and credit bills, deleted items and gifts,
// sales by order kind, collections, sales by user, waiter and class, taxes and discounts, open tables and table
// statistics.
#pragma once

#include "reports/ReportUnit.h"

// The kinds of line (RowType_ID); 0 separates the groups.
namespace SalesLine {
enum Kind
{
    Separator = 0,
    FirstSale = 1,
    LastSale,
    CashCount,
    CashValue,
    CreditCount,
    CreditValue,
    BillCount,
    BillValue,
    DeletedItems,
    Gifts,
    OrderKindsHeading,
    OrderKind,
    CollectionsHeading,
    Collection,
    UsersHeading,
    UserSales,
    WaitersHeading,
    WaiterSales,
    ClassesHeading,
    ClassSales,
    Vat,
    BillTax,
    SectionTax,
    Discount = 25,
    OpenTablesHeading,
    OpenTables,
    OpenTablesValue,
    TableBillsValue,
    Guests,
    AverageBill,
    UsedTables,
    FewestBillsOfATable,
    AverageTableTime,
    FirstOpening,
    LastClosing = 37,
};
}

ReportUnit RestaurantSalesReport();
