// The item card: every movement of the chosen materials in date order, with a running balance for each material and
// cost key, and optionally a row of the balance before the period.
#pragma once

struct ReportUnit;

ReportUnit MatMovementReport();
