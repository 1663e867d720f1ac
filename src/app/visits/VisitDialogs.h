// The two dialogs that work on the open visit.
#pragma once

class TDataModule1;

// Takes the notes and the reasons for not selling, closes the visit and reports it. True when it was closed.
bool ShowCloseVisit(TDataModule1& app);
// Records, changes or removes the visit's activities. True when some were recorded.
bool ShowActivities(TDataModule1& app);
