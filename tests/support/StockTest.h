// The fixture of stock tests: a session on a company that holds the hand-worked ledger.
#pragma once

#include "catalogue/stock/StorFunctions.h"
#include "session/options/Options.h"
#include "support/SessionTest.h"
#include "support/StockLedger.h"

#define EXPECT_FIGURE(actual, expected) EXPECT_NEAR(double(actual), double(expected), 1e-8)

class StockTest : public SessionTest
{
protected:
    StockTest() { LoginAsAdmin(); }

    TBC_Options& Options() const { return *session.Options; }
    StockKey Oil(int store = 0) const { return {.Material = ledger.Oil, .Store = store}; }
    static BillPosition At(int bill, int day) { return {bill, StockLedger::Day(day)}; }

    StockLedger ledger{company};
    TBc_StorFunctions& stock = *session.StorFunctions;
    const TestMaterial rice = company.AddMaterial({.Name = "Rice"});  // has no bills
};
