// The screen on which the delegate picks the client to visit.
#pragma once

class TDataModule1;

// True when a visit was started.
bool ShowClients(TDataModule1& app);
