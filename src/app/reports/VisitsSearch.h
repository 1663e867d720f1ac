// The screen that finds past visits and shows what was done in each.
#pragma once

class TDataModule1;

// With a client it starts on that client's last six months, and with 0 on today.
void ShowVisitsSearch(TDataModule1& app, int clientId);
