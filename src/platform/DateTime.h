// A local date and time counted in days since 30 December 1899, and the clock that gives the present one.
#pragma once

#include <QDateTime>
#include <compare>
#include <optional>

// The zero value means "no date"; a time of day alone lies on day 0. It is held in milliseconds, so that comparisons
// are exact.
class DateTime
{
public:
    constexpr DateTime() = default;
    // An invalid QDate, QTime or QDateTime gives zero.
    explicit DateTime(QDate date, QTime time = QTime(0, 0));
    explicit DateTime(const QDateTime& moment);

    static DateTime FromDays(double days);
    // Both raise EConvertError for a date or time that does not exist.
    static DateTime FromDate(int year, int month, int day);
    static DateTime FromTime(int hour, int minute, int second = 0, int millisecond = 0);

    bool IsZero() const { return FMilliseconds == 0; }
    double Days() const { return double(FMilliseconds) / MillisecondsPerDay; }
    int WholeDays() const;

    DateTime Date() const;
    DateTime Time() const;
    // This date at the time of day of another value.
    DateTime At(DateTime time) const { return DateTime(Date().FMilliseconds + time.Time().FMilliseconds); }

    int Year() const { return ToQDate().year(); }
    int Month() const { return ToQDate().month(); }
    int Day() const { return ToQDate().day(); }
    // 1 is Sunday, 7 is Saturday.
    int DayOfWeek() const { return ToQDate().dayOfWeek() % 7 + 1; }
    int Hour() const { return ToQTime().hour(); }
    int Minute() const { return ToQTime().minute(); }
    int Second() const { return ToQTime().second(); }

    DateTime AddMilliseconds(qint64 count) const { return DateTime(FMilliseconds + count); }
    DateTime AddSeconds(qint64 count) const { return AddMilliseconds(count * 1000); }
    DateTime AddMinutes(qint64 count) const { return AddSeconds(count * 60); }
    DateTime AddDays(qint64 count) const { return AddMilliseconds(count * MillisecondsPerDay); }
    // A day that the new month lacks becomes its last day.
    DateTime AddMonths(int count) const;
    DateTime AddYears(int count) const { return AddMonths(count * 12); }

    qint64 MillisecondsTo(DateTime later) const { return later.FMilliseconds - FMilliseconds; }
    // Calendar days, whatever the times of day.
    int DaysTo(DateTime later) const { return later.WholeDays() - WholeDays(); }

    QDate ToQDate() const;
    QTime ToQTime() const;
    QDateTime ToQDateTime() const { return QDateTime(ToQDate(), ToQTime()); }

    auto operator<=>(const DateTime&) const = default;

private:
    static constexpr qint64 MillisecondsPerDay = 86'400'000;

    constexpr explicit DateTime(qint64 milliseconds) : FMilliseconds(milliseconds) {}

    qint64 FMilliseconds = 0;
};

Q_DECLARE_METATYPE(DateTime)

DateTime Now();
DateTime Today();
// Where a FixedClock holds Now(); empty while the clock runs.
std::optional<DateTime> FixedNow();

// While it lives, Now() stands still at the given moment, on every thread.
class FixedClock
{
public:
    explicit FixedClock(DateTime moment);
    ~FixedClock();
    Q_DISABLE_COPY_MOVE(FixedClock)

    void Set(DateTime moment);
    void Advance(qint64 milliseconds) { Set(Now().AddMilliseconds(milliseconds)); }

private:
    qint64 FPrevious;
};
