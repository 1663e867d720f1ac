// Lets the lines that are only a gift share the cost of the paid lines of their material class.
#pragma once

class TBC_bill;
class Tu_session;

class TGiftClassList
{
public:
    TGiftClassList(Tu_session& session, TBC_bill& bill) : FSession(session), FBill(bill) {}

    // It keeps nothing from one run to the next.
    void DistributionGiftCost();

private:
    Tu_session& FSession;
    TBC_bill& FBill;
};
