#include "platform/DateTime.h"

#include "platform/Exception.h"

#include <atomic>
#include <cmath>

namespace {

constexpr qint64 JulianDayOfZero = 2'415'019;
constexpr qint64 ClockRuns = std::numeric_limits<qint64>::min();

std::atomic<qint64> FixedMoment = ClockRuns;

}  // namespace

DateTime::DateTime(QDate date, QTime time)
    : FMilliseconds((date.isValid() ? (date.toJulianDay() - JulianDayOfZero) * MillisecondsPerDay : 0) +
                    time.msecsSinceStartOfDay())
{
}

DateTime::DateTime(const QDateTime& moment) : DateTime(moment.date(), moment.time()) {}

DateTime DateTime::FromDays(double days)
{
    // Anything further out is no calendar date, and would overflow.
    constexpr double Limit = 1e8;
    return DateTime(std::fabs(days) < Limit ? qint64(std::llround(days * MillisecondsPerDay)) : 0);
}

DateTime DateTime::FromDate(int year, int month, int day)
{
    if (!QDate::isValid(year, month, day))
        throw EConvertError(QString("%1-%2-%3 is not a valid date").arg(year).arg(month).arg(day));
    return DateTime(QDate(year, month, day));
}

DateTime DateTime::FromTime(int hour, int minute, int second, int millisecond)
{
    if (!QTime::isValid(hour, minute, second, millisecond))
        throw EConvertError(QString("%1:%2:%3 is not a valid time").arg(hour).arg(minute).arg(second));
    return DateTime(QDate(), QTime(hour, minute, second, millisecond));
}

int DateTime::WholeDays() const
{
    return int(Date().FMilliseconds / MillisecondsPerDay);
}

DateTime DateTime::Date() const
{
    return DateTime(FMilliseconds - Time().FMilliseconds);
}

DateTime DateTime::Time() const
{
    return DateTime((FMilliseconds % MillisecondsPerDay + MillisecondsPerDay) % MillisecondsPerDay);
}

DateTime DateTime::AddMonths(int count) const
{
    return DateTime(ToQDate().addMonths(count), ToQTime());
}

QDate DateTime::ToQDate() const
{
    return QDate::fromJulianDay(JulianDayOfZero + WholeDays());
}

QTime DateTime::ToQTime() const
{
    return QTime::fromMSecsSinceStartOfDay(int(Time().FMilliseconds));
}

DateTime Now()
{
    const qint64 fixed = FixedMoment;
    return fixed == ClockRuns ? DateTime(QDateTime::currentDateTime()) : DateTime().AddMilliseconds(fixed);
}

DateTime Today()
{
    return Now().Date();
}

std::optional<DateTime> FixedNow()
{
    const qint64 fixed = FixedMoment;
    return fixed == ClockRuns ? std::nullopt : std::optional(DateTime().AddMilliseconds(fixed));
}

FixedClock::FixedClock(DateTime moment) : FPrevious(FixedMoment)
{
    Set(moment);
}

FixedClock::~FixedClock()
{
    FixedMoment = FPrevious;
}

void FixedClock::Set(DateTime moment)
{
    FixedMoment = DateTime().MillisecondsTo(moment);
}
