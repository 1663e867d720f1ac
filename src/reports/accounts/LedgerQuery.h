// The rows of the general ledger and of the daily journal: postings with their documents and a running balance.
#pragma once

#include "reports/ReportPlan.h"
#include "reports/accounts/PostingSource.h"

struct LedgerFilter
{
    PostingSource Postings;
    IdList Accounts = {};  // each with its members and all below it; empty for all
    // Each account then has an opening row of its own. The balance runs on from one account to the next.
    bool OrderByAccount = false;
    bool OneResult = false;  // one row of madean, daen and bal, without an opening balance
};

ReportPlan GetTeacherBookReport(Tu_session& session, const LedgerFilter& filter);
