// The bill search: bills by their header, one a row or summed by type, client, day, payment kind, branch or user.
#pragma once

#include "reports/ReportUnit.h"

ReportUnit FindBillReport();
// The same over the bills that went out for delivery, with their drivers and delivery addresses.
ReportUnit FindBillDeliveryReport();
