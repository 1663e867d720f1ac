// A delegate's money moves: his postings, his bills with their commission and, when asked, their lines.
#pragma once

#include "reports/ReportUnit.h"

ReportUnit DelegateMovesReport();
