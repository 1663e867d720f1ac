// Report 765: the numbers that no voucher or bill carries, between the start of its series and the highest one used.
#pragma once

struct ReportUnit;

ReportUnit MissingRecordReport();
