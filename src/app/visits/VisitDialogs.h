// How the user starts a visit, works on it and closes it.
#pragma once

#include <QString>

class TDataModule1;

// Starts a visit, unless one is open, the id is 0, or the delegate must be at the client and is not. Tells the user why
// it answers false.
bool StartClientVisit(TDataModule1& app, int clientId);
// What to say when there is no client to visit.
QString NoClientText(const TDataModule1& app);

// Takes the notes and the reasons for not selling, closes the visit and reports it. True when it was closed.
bool ShowCloseVisit(TDataModule1& app);
// Records, changes or removes the visit's activities. True when some were recorded.
bool ShowActivities(TDataModule1& app);
