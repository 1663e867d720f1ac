// Shows the price offers that are running now, one at a time.
#pragma once

class TDataModule1;

// Says so when there is none.
void ShowPosDiscount(TDataModule1& app);
