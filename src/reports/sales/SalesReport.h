// The sales analysis: what moved through bills and for how much, by any grouping of materials, people and places.
#pragma once

#include "reports/ReportUnit.h"

// The values of ch_GroupBy.
namespace SalesGrouping {
enum Key
{
    Material = 0,
    Price,
    Class,
    BillType,
    Branch,
    Client,
    Region,
    Country,
    Street,
    City,
    ClientGroup,
    Delegate,
    DelegateGroup,
    Driver,
    Store,
    Colour,
    Size,
    Source,
    Percent,
    Unit,
    AccountType,
    OperationKind,
    PointOfSale,
    Supplier,
    User,
    Waiter,
    CostCentre,
    Bill,
};
}

ReportUnit SalesReport();
