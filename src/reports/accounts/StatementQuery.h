// The rows of a client's statement: the postings on the account, and around them the cash bills and the lines and
// discounts of the bills. A row's fields are named as the result's columns, and are NULL where its kind has none.
#pragma once

#include "reports/ReportPlan.h"
#include "reports/accounts/PostingSource.h"

// Recordtype. Within a bill the rows follow this order.
enum class StatementRow
{
    Opening = 1,
    Voucher,
    Bill,
    CashBill,
    BillLine,
    BillDiscount,
    BillPayment,
    Totals,
};

struct StatementFilter
{
    PostingSource Postings;
    int Client = 0;
    int Account = 0;                     // the client's; 0 gives no rows
    std::optional<int> SubAccount = {};  // Client_accId
    IdFilter CostCentre = {};
    IdFilter Delegate = {};
    IdList CashBillTypes = {};
    bool OnlyCollectedNotes = false;
    bool MergeNoteSeries = false;
    bool WithLines = false;
    bool MergeLines = false;
    bool WithDiscounts = false;
    bool DiscountsByAccount = false;
};

// `columns` are the result's. Beside them the rows have MM_Val, which is what a row adds to the balance.
ReportPlan GetCustomerStatmentReport(Tu_session& session, const StatementFilter& filter, const ReportColumns& columns);

// The names of the material sections, whose values are in Mat_Col1, Mat_Col2 ...
QStringList StatementSections(const Tu_session& session);
