#include "support/RestaurantLedger.h"

#include "reports/pos/PosLog.h"
#include "reports/pos/RestaurantLog.h"

namespace {

constexpr int InsideTheRestaurant = 1;
constexpr int Printed = 2;

}  // namespace

RestaurantLedger::RestaurantLedger(bool postedAtOnce)
{
    SetOption("AutoPostPosBills", int(postedAtOnce));
    Lunch = Pos.Serve({.Table = Table1,
                       .Waiter = Karim,
                       .Persons = 3,
                       .Lines = {{Oil, 2, 10}, {Rice, 1, 4}},
                       .Opened = At(12),
                       .Closed = At(12, 50),
                       .PointOfSale = Front,
                       .Payments = {{.Value = 14}, {.Currency = Dollar, .Rate = 2, .Value = 5}}});
    Family = Pos.Serve({.Table = Table2,
                        .Waiter = Lina,
                        .Persons = 2,
                        .Lines = {{.Material = Oil, .Quantity = 3, .Price = 10, .DiscountPercent = 10}},
                        .Opened = At(13),
                        .Closed = At(14, 30),
                        .Cash = false,
                        .Client = Samir,
                        .PointOfSale = Front});
    Dinner = Pos.Serve({.Table = Table12,
                        .Waiter = Karim,
                        .Persons = 4,
                        .Lines = {{.Material = Rice, .Quantity = 1, .Price = 4, .Gift = 1}},
                        .Opened = At(19),
                        .PointOfSale = Front});
    Takeaway = Pos.Serve(
        {.Lines = {{Oil, 1, 10}}, .Opened = At(16), .OperationKind = InsideTheRestaurant, .PointOfSale = Front});
    Refund =
        Pos.Serve({.Type = Template::SalesReturnBill, .Lines = {{Oil, 1, 10}}, .Opened = At(17), .PointOfSale = Front});
    TerraceBill = Pos.Serve({.Table = Table21,
                             .Waiter = Karim,
                             .Persons = 2,
                             .Lines = {{Oil, 1, 10}},
                             .Opened = At(15),
                             .Closed = At(15, 30),
                             .PointOfSale = Front,
                             .Branch = North});
    WriteLogs();
}

void RestaurantLedger::WriteLogs()
{
    using namespace RestaurantAction;
    Pos.Log(Lunch, RestaurantEntry{.Action = ItemAdded, .Material = Oil, .Quantity = 2, .Old = 10, .At = At(12, 5)});
    Pos.Log(Lunch, RestaurantEntry{.Action = ItemAdded, .Material = Rice, .Quantity = 2, .Old = 4, .At = At(12, 5)});
    Pos.Log(Lunch, RestaurantEntry{.Action = QuantityChanged,
                                   .Material = Oil,
                                   .Old = 1,
                                   .New = 2,
                                   .At = At(12, 10),
                                   .User = Cashier,
                                   .Admin = 1});
    Pos.Log(Lunch, RestaurantEntry{.Action = ItemDeleted,
                                   .Material = Rice,
                                   .Quantity = 1,
                                   .Old = 4,
                                   .At = At(12, 15),
                                   .User = Cashier,
                                   .Admin = 1});
    Pos.Log(Lunch, RestaurantEntry{.Action = BillPrinted, .BillState = Printed, .At = At(12, 40)});
    Pos.Log(Lunch, RestaurantEntry{.Action = CloseUndone, .Note = "wrong table", .At = At(12, 55), .Admin = 1});
    Pos.Log(Family, RestaurantEntry{.Action = TableChanged, .NewTable = Table2, .BillState = 1, .At = At(13, 5)});
    Pos.Log(Family, RestaurantEntry{.Action = PriceChanged, .Material = Oil, .Old = 12, .New = 10, .At = At(13, 10)});
    Pos.Log(Family, RestaurantEntry{.Action = TableSplit, .Quantity = 2, .Old = 27, .At = At(13, 20)});
    Pos.Log(Dinner,
            RestaurantEntry{
                .Action = ItemMoved, .Material = Rice, .Quantity = 1, .Old = 4, .NewTable = Table12, .At = At(19, 10)});
    Pos.Log(TerraceBill,
            RestaurantEntry{.Action = ItemDeleted, .Material = Oil, .Quantity = 2, .Old = 10, .At = At(15, 10)});
    Pos.LogTable(Table7, Lina, {.Action = TableOpened, .At = At(18), .User = Cashier, .Admin = 1});
    Pos.LogTable(Table7, Lina, {.Action = TableClosed, .At = At(18, 40), .User = Cashier});

    Pos.Log(Takeaway, PosEntry{.Action = PosAction::PriceChanged,
                               .PointOfSale = Front,
                               .Subject = Oil,
                               .Old = 12,
                               .New = 10,
                               .At = At(16, 1)});
    Pos.Log(Takeaway, PosEntry{.Action = PosAction::QuantityChanged,
                               .PointOfSale = Front,
                               .Subject = Oil,
                               .Old = 3,
                               .New = 1,
                               .At = At(16, 2)});
    Pos.Log(Takeaway, PosEntry{.Action = PosAction::LineDeleted,
                               .PointOfSale = Front,
                               .Subject = Rice,
                               .Old = 4,
                               .Quantity = 2,
                               .At = At(16, 3),
                               .User = Cashier,
                               .Admin = 1});
    Pos.Log(Refund, PosEntry{.Action = PosAction::BillReturned,
                             .PointOfSale = Front,
                             .Subject = Lunch.Id,
                             .At = At(17),
                             .User = Cashier,
                             .Admin = 1});
    Pos.Log(Family, PosEntry{.Action = PosAction::OperationApproved,
                             .PointOfSale = Front,
                             .Subject = ItemDiscountPrivilege,
                             .At = At(13, 15),
                             .User = Cashier,
                             .Admin = 1});

    Pos.Queue(Lunch, {.Printer = "Kitchen", .State = 1, .Queued = At(12, 5), .Printed = At(12, 6)});
    Pos.Queue(Family, {.Printer = "Bar", .State = 4, .Queued = At(13, 5), .Error = "Out of paper"});
    Pos.Queue(Dinner, {.Printer = "Kitchen", .State = 3, .Queued = At(19, 5), .User = Cashier});
}
