// The point-of-sale bill lines that carry an item discount, with the offer that gave it and the administrator who
// approved it.
#pragma once

#include "reports/ReportUnit.h"

ReportUnit ItemDiscountsReport();
