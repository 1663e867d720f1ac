// Report 524: what is open on the accounts of clients, and when it falls due.
#pragma once

struct ReportUnit;

ReportUnit PaymentConditionReport();
