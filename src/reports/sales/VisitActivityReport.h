// What the field devices did on their visits: the bills, returns, vouchers and paper notes written there.
#pragma once

#include "reports/ReportUnit.h"

ReportUnit VisitActivityReport();
