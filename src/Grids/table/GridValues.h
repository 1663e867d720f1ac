// How cells hold their values as text: numbers plainly with all their digits, dates and times in ISO form, flags as 1
// and 0.
#pragma once

#include "Grids/GridTypes.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"

#include <QCollatorSortKey>

#include <optional>

namespace GridValues {

/// Also reads grouped thousands and Arabic-Indic digits.
std::optional<Extended> ParseNumber(const QString& text);
std::optional<DateTime> ParseStoredMoment(const QString& text);
/// The stored form, or a date or time as the user writes it.
std::optional<DateTime> ParseMoment(const QString& text);
bool ParseFlag(const QString& text);
/// A date or time column keeps only its own part. The zero date is an empty text.
QString StoredMoment(DateTime moment, TColDataType type);

/// Orders numbers and dates by value, then other texts as a dictionary does, then empty cells.
class SortKey
{
public:
    SortKey(const TQorvanGridCol& col, const QString& storedText);

    bool IsBlank() const { return !FValue && !FWords; }
    bool operator<(const SortKey& other) const;

private:
    std::optional<Extended> FValue;
    std::optional<QCollatorSortKey> FWords;
};

}  // namespace GridValues
