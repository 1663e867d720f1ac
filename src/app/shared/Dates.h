// The dates that a delegate picks. One that lies years away is more likely a slip of the year than meant, so it is
// taken only once the delegate has seen it and kept it.
#pragma once

#include "platform/DateTime.h"

class TDataModule1;

inline constexpr int NearDateYears = 5;

// Whether the date lies within NearDateYears of today, by the program's clock.
bool IsNearToday(DateTime date);
// True for a date near today, and for another one that the user keeps when asked. `caption` names the date.
bool KeepDate(const TDataModule1& app, const QString& caption, DateTime date);
