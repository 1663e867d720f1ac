// Report 859: what has been paid of each bill that has a voucher, and what remains, by bill or summed by a grouping.
#pragma once

struct ReportUnit;

ReportUnit BillCollectionReport();
