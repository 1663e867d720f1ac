// Report 539: the lines of origin bills with what follow-up bills have taken of them and what is left.
#pragma once

struct ReportUnit;

ReportUnit RefReport();
