// Writes what the restaurant and the points of sale write while they work, which this program only reads: table bills
// through the real bill, the rows of the two activity logs, and the jobs of the kitchen print queue.
//
//     PointOfSale pos(session, company);
//     const auto bill = pos.Serve({.Table = table, .Waiter = karim, .Lines = {{oil, 2, 10}}, .Opened = noon});
//     pos.Log(bill, {.Action = RestaurantAction::ItemDeleted, .Material = rice, .Quantity = 1, .Old = 4});
#pragma once

#include "support/company/TestCompany.h"

struct PosPayment
{
    int Currency = 1;
    Extended Rate = 1;
    Extended Value = 0;  // in its currency
};

// A bill as the cashier or the waiter leaves it.
struct Serving
{
    int Type = Template::SalesBill;
    int Table = 0;  // none: taken away or delivered
    int Waiter = 0;
    int Persons = 0;
    QList<LineSpec> Lines;
    DateTime Opened;
    DateTime Closed;  // zero while the table is open
    bool Cash = true;
    int Client = 0;
    int OperationKind = 0;
    int PointOfSale = 0;
    int Branch = 0;  // 0: the login branch
    int Delegate = 0;
    QList<PosPayment> Payments;  // none: a cash bill was paid at once in its own currency
    int Currency = 1;            // the bill's, at its rate of the day
    // The bill's own discount and addition: an amount, or a percent of the lines.
    Extended Discount = 0;
    Extended DiscountPercent = 0;
    Extended Addition = 0;
};

struct ServedBill
{
    int Id;
    QString Uuid;
    int Table;
    int Waiter;
    int Delegate;
    Extended Total;
};

// A row of res_activitylog.
struct RestaurantEntry
{
    int Action;
    int Material = 0;
    Extended Quantity = 0;
    Extended Gift = 0;
    Extended Old = 0;  // a price, a quantity or the bill's value before
    Extended New = 0;
    int NewTable = 0;
    int BillState = 0;
    QString Note;
    DateTime At;
    int User = 1;
    int Admin = 0;
};

// A row of pos_activitylog.
struct PosEntry
{
    int Action;
    int PointOfSale;
    int Subject = 0;  // the material; the returned bill's id; the privilege that was granted
    Extended Old = 0;
    Extended New = 0;
    Extended Quantity = 0;
    Extended Gift = 0;
    QString Replacement;  // the uuid of the bill that replaces a returned one
    DateTime At;
    int User = 1;
    int Admin = 0;
};

// A job of account_m.info_print.
struct KitchenPrintJob
{
    QString Printer;
    int State = 0;
    DateTime Queued;
    DateTime Printed;  // zero: not printed
    QString Error;
    int User = 1;
};

class PointOfSale
{
public:
    PointOfSale(Tu_session& session, TestCompany& company) : FSession(session), FCompany(company) {}

    int AddSection(const QString& name, int branch = 0);
    int AddTable(const QString& code, int section, bool temporary = false);
    int AddWaiter(const QString& name);
    int AddPoint(const QString& name);

    ServedBill Serve(const Serving& serving);
    // Closes the table of a bill that was still open.
    void Close(const ServedBill& bill, DateTime at);

    void Log(const ServedBill& bill, const RestaurantEntry& entry);
    // A table's own action, such as adding or closing a temporary table.
    void LogTable(int table, int waiter, const RestaurantEntry& entry);
    void Log(const ServedBill& bill, const PosEntry& entry);
    void Queue(const ServedBill& bill, const KitchenPrintJob& job, int company = 0);

    QString Computer = QStringLiteral("CASHIER-1");

private:
    void WriteRestaurantRow(const Sql& assignments, const RestaurantEntry& entry);

    Tu_session& FSession;
    TestCompany& FCompany;
};
