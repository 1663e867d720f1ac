// Report 534: the lines of the account collations, each set against the postings that it plans, with the difference
// and the share that the postings reach.
#pragma once

struct ReportUnit;

ReportUnit Collation_searchReport();
