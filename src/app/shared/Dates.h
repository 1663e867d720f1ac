// The dates that a delegate picks. One that lies years away is more likely a slip of the year than meant, so it is
// taken only once the delegate has seen it and kept it.
#pragma once

#include "platform/DateTime.h"

#include <QString>

#include <optional>

class TDataModule1;

inline constexpr int NearDateYears = 5;

// Whether the date lies within NearDateYears of today, by the program's clock.
bool IsNearToday(DateTime date);
// True for a date near today, and for another one that the user keeps when asked. `caption` names the date.
bool KeepDate(const TDataModule1& app, const QString& caption, DateTime date);

// One date of a form, asked about only when it is new to the form: neither the date that the record was stored with
// nor one that the user has kept already is asked about again, at a later save or after a refused one.
class DateToKeep
{
public:
    // A date that needs no question, such as the stored one.
    void Known(DateTime date) { FKnown = date.Date(); }
    bool Keep(const TDataModule1& app, const QString& caption, DateTime date);

private:
    std::optional<DateTime> FKnown;
};
