// Report 302: the vouchers, one row each, with their origin, number, reference, date, debit total, user and note.
#pragma once

struct ReportUnit;

ReportUnit Find_BondReport();
