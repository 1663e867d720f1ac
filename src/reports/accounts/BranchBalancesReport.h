// Report 704: the balance of each account in each branch, as a cross table with the totals of rows and columns.
#pragma once

struct ReportUnit;

ReportUnit AccsCrossBranchesReport();
