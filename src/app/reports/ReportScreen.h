// The screen of one report: its parameters in a drawer, its rows and its totals.
#pragma once

class TDataModule1;

// The caller has checked the report's privilege. Client 0 is none.
void ShowServerReport(TDataModule1& app, int reportId, int clientId);
