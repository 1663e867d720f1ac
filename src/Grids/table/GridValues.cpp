#include "Grids/table/GridValues.h"

#include "Grids/table/GridCol.h"
#include "core/AccProcs.h"
#include "core/ui/Look.h"
#include "platform/Pictures.h"

#include <QCollator>

namespace {

bool HasDigit(const QString& text)
{
    return std::ranges::any_of(text, [](QChar c) { return c.isDigit(); });
}

const QCollator& Dictionary()
{
    static const QCollator collator = [] {
        QCollator made{QLocale(QLocale::Arabic)};
        made.setNumericMode(true);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator;
}

}  // namespace

std::optional<Extended> GridValues::ParseNumber(const QString& text)
{
    if (const auto plain = TryStrToFloat(QStringView(text)))
        return plain;
    if (!HasDigit(text))
        return {};
    // A comma counts only between groups of three, so that "12,5" is never taken for 125.
    static const QRegularExpression grouped(R"(^[-+]?\d{1,3}(,\d{3})+(\.\d*)?$)");
    QString western = Look::WesternDigits(text).trimmed();
    if (western.contains(u',') && grouped.match(western).hasMatch())
        western.remove(u',');
    return TryStrToFloat(QStringView(western));
}

std::optional<DateTime> GridValues::ParseStoredMoment(const QString& text)
{
    const QStringView view(text);
    if (view.size() >= 8 && view[2] == u':') {
        const QTime time = QTime::fromString(view, Qt::ISODate);
        return time.isValid() ? std::optional(DateTime::FromTime(time.hour(), time.minute(), time.second()))
                              : std::nullopt;
    }
    if (view.size() < 10 || view[4] != u'-')
        return {};
    const QDate date = QDate::fromString(view.first(10), Qt::ISODate);
    const QTime time = view.size() > 11 ? QTime::fromString(view.sliced(11), Qt::ISODate) : QTime(0, 0);
    // An earlier year is one of the Hijri calendar, which is the host's to read.
    constexpr int FirstYear = 1700;
    if (!date.isValid() || !time.isValid() || date.year() < FirstYear)
        return {};
    return DateTime(date, time);
}

std::optional<DateTime> GridValues::ParseMoment(const QString& text)
{
    if (const auto stored = ParseStoredMoment(text))
        return stored;
    if (text.isEmpty() || !text.front().isDigit())
        return {};
    const QString western = Look::WesternDigits(text);
    if (!western.contains(u':'))
        if (const DateTime day = TAccProcs::StrToDate(western); !day.IsZero())
            return day;
    return TryStrToDateTime(western);
}

bool GridValues::ParseFlag(const QString& text)
{
    static const QStringList yes{"y", "t", "yes", "true"};
    return yes.contains(text, Qt::CaseInsensitive) || ParseNumber(text).value_or(0) != 0;
}

QString GridValues::StoredMoment(DateTime moment, TColDataType type)
{
    if (type == dtTime)
        return moment.ToQTime().toString(Qt::ISODate);
    if (moment.IsZero())
        return {};
    const QString day = moment.ToQDate().toString(Qt::ISODate);
    return type == dtDate ? day : day + u' ' + moment.ToQTime().toString(Qt::ISODate);
}

GridValues::SortKey::SortKey(const TQorvanGridCol& col, const QString& storedText) : FValue(col.Value(storedText))
{
    if (!FValue && !storedText.isEmpty())
        FWords = Dictionary().sortKey(storedText);
}

bool GridValues::SortKey::operator<(const SortKey& other) const
{
    if (FValue || other.FValue)
        return FValue && (!other.FValue || *FValue < *other.FValue);
    return FWords && (!other.FWords || *FWords < *other.FWords);
}
