// The bill search: bills by their header, one a row or summed by type, client, day, payment kind, branch or user.
#pragma once

#include "reports/ReportUnit.h"

ReportUnit FindBillReport();
