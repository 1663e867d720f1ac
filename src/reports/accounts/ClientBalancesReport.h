// Report 187: the balance of each client, with the last movements and the open paper notes.
#pragma once

struct ReportUnit;

ReportUnit ClientsBalReport();
