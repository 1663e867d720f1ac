// Report 488: paper notes, one by one or summed by group, with what is collected and what is left.
#pragma once

struct ReportUnit;

ReportUnit Find_PNReport();
