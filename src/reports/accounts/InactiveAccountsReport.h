// Report 711: the leaf accounts without a posting in a period, with their stored totals.
#pragma once

struct ReportUnit;

ReportUnit StaticAccsReport();
