// The clients on a field device's route for a day, and whether the device has visited them.
#pragma once

#include "reports/ReportUnit.h"

ReportUnit DeviceRouteReport();
