// The reports of sales against targets, with the commission or discount that each line earns.
#pragma once

struct ReportUnit;

ReportUnit DelTargetReport();
ReportUnit ClientTargetReport();
ReportUnit DriverTargetReport();
