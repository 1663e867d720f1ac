// The numbers under which a bill tells its screen that a header value has changed.
#pragma once

namespace BillEvent {
enum : int
{
    // These three have a line as their sender.
    SerialGroupMade = 40,
    SerialLineAbsorbed = 43,
    SerialLineRestored = 44,

    CashAccount = 50,
    MaturityDate,
    PayType,
    PayTypePayment,
    PayTypeCondition,
    MovementDate,
    Currency,
    Rate,
    ReferenceNumber,
    CheckTime,
    ReservationLine,
    Branch,
    ToBranch,
    Type,
    Client,
    ClientDiscount,
    Delegate,
    DelegatePercent,
    ToStore,
    Store,
    VatState,
    CostCentre,
    PackageAccount,
    Notes,
    Level,
    LinesAdd,
    LinesDiscount,
    Insurance,
    Total,
    TotalBeforeVat,
    Vat,
    TotalQuantity,
    LinesTotal,
    Add,
    AddPercent,
    Discount,
    DiscountPercent,
    TableDiscount,
    TableDiscountPercent,
    Paid,
    Remaining,

    Number = 110,
    ClientPoints = 114,
    ClientPointsValue,
};
static_assert(Total == 78 && Remaining == 90);
}  // namespace BillEvent
