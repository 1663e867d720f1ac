// Where reports read bills from, and the filters on a bill's header that they share. Conditions begin with "and", or
// are empty.
#pragma once

#include "core/sql/Sql.h"

class ReportForm;
class ReportValues;
class Tu_session;

// cb_BillSource: the ordinary bills, or those that the points of sale have not posted yet.
namespace BillSourceControl {
void Add(ReportForm& form);
}

// The tables of the chosen source, for FROM and JOIN. Each goes by the name of its ordinary twin, so that one statement
// serves both sources.
struct BillTables
{
    explicit BillTables(const ReportValues& values);
    // The twins, unless the company posts the bills of its points of sale at once.
    static BillTables OfPointOfSale(const Tu_session& session);

    // "from" the lines with their bill, its type and their unit.
    // With the unit of each line, unless `withUnits` is false.
    Sql LinesWithBills(bool withUnits = true) const;

    bool PointOfSale;  // the twins are read
    Sql Bills;         // bill
    Sql Lines;         // bill_detail
    Sql Payments;      // bill_paymentsdet
    Sql Tables;        // add_tb
    Sql Deliveries;    // bill_delivery

private:
    BillTables(const Tu_session& session, bool pointOfSale);
};

// The lists Cb_BillPayType, cb_ordertype and cb_PayMethod. They start at "all".
void AddPayKindList(ReportForm& form);
void AddOperationKindList(ReportForm& form);
void AddPayMethodList(ReportForm& form);
Sql WherePayKind(const ReportValues& values);
Sql WhereOperationKind(const ReportValues& values);
Sql WherePayMethod(const ReportValues& values);
Sql WherePayMethod(const ReportValues& values, const BillTables& tables);

// The value, or 0 for a user below the level of bill_type.
Sql GuardedByBillType(const ReportValues& values, const Sql& value);
// The name of the bill's branch, over a left join of comp_branchs.
Sql BranchNameSql(const ReportValues& values);
// The barcode of a unit, or else that of `material`.
Sql UnitBarcodeSql(const ReportValues& values, const Sql& units = "units");
