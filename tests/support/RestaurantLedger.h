// The report ledger with one day of a restaurant beside it, 20 March 2024, written as the restaurant's programs write
// it: bills at tables in the point-of-sale tables, their activity logs and the kitchen's print queue.
//
// Section Hall (main branch) has tables 1, 2 and 12 and the temporary table 7; section Terrace (branch North) has
// table 21. Karim and Lina wait at the tables; the point of sale Front takes the bills that have none.
//
//   bill      table  waiter  guests  lines                               open    closed  paid                 total
//   Lunch      1     Karim   3       2 oil at 10, 1 rice at 4             12:00   12:50   14, and 5 dollars      24
//   Family     2     Lina    2       3 oil at 10, less 10 %              13:00   14:30   credit, Samir          27
//   Dinner    12     Karim   4       1 rice at 4 and 1 as a gift          19:00   open    -                       4
//   Takeaway   -     -       -       1 oil at 10, inside the restaurant   16:00   -       cash                   10
//   Refund     -     -       -       1 oil at 10 returned                 17:00   -       cash, no payment line  10
//   Terrace   21     Karim   2       1 oil at 10 (branch North)           15:00   15:30   cash                   10
//
// Finished bills (all but Dinner): 5, worth 61 as sales (the refund counts -10); cash 4 worth 34, credit 1 worth 27.
// In the main branch: 4 worth 51. Collections: cash 24 in the basic currency (14 + 10 + 10 - 10), 5 dollars.
// Deleted at the tables: 1 rice at 4 of Lunch, 2 oil at 10 of Terrace: 4 in the main branch, 24 in all.
// At the points of sale: Takeaway's oil went from 12 to 10 and from 3 pieces to 1, and 2 rice at 4 were deleted;
// the refund returned Lunch; the Family discount was approved by the administrator.
#pragma once

#include "support/PointOfSale.h"
#include "support/ReportLedger.h"

class RestaurantLedger : public ReportLedger
{
protected:
    // Unless the restaurant posts its bills at once, they stay in the point-of-sale tables.
    explicit RestaurantLedger(bool postedAtOnce = true);

    static DateTime At(int hour, int minute = 0) { return March(20).At(DateTime::FromTime(hour, minute, 0)); }

    PointOfSale Pos{session, company};
    const int North = company.AddBranch({.Name = "North"});
    const int Hall = Pos.AddSection("Hall");
    const int Terrace = Pos.AddSection("Terrace", North);
    const int Table1 = Pos.AddTable("1", Hall);
    const int Table2 = Pos.AddTable("2", Hall);
    const int Table12 = Pos.AddTable("12", Hall);
    const int Table7 = Pos.AddTable("7", Hall, true);
    const int Table21 = Pos.AddTable("21", Terrace);
    const int Karim = Pos.AddWaiter("Karim");
    const int Lina = Pos.AddWaiter("Lina");
    const int Front = Pos.AddPoint("Front");
    const int Cashier = company.AddUser({.Login = "Sami"});

    ServedBill Lunch{}, Family{}, Dinner{}, Takeaway{}, Refund{}, TerraceBill{};

private:
    void WriteLogs();
};
