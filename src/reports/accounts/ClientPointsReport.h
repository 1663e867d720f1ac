// Report 844: the loyalty points of the clients, movement by movement or summed by client, origin and branch.
#pragma once

struct ReportUnit;

ReportUnit ClientsPointsReport();
