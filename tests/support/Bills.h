// All that a test of bills includes.
#pragma once

#include "documents/header/BillParts.h"
#include "support/SessionTest.h"

// An amount to the last stored digit, whatever binary noise it carries.
#define EXPECT_AMOUNT(amount, expected) EXPECT_NEAR(double(amount), expected, 1e-9)
