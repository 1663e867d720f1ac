#include "platform/Pictures.h"

#include "platform/Exception.h"

#include <QRegularExpression>

namespace {

// A run of one picture letter, a morning/afternoon mark, or text to copy.
struct Item
{
    static constexpr char Literal = 0;
    static constexpr char Meridiem = 'a';

    char Letter = Literal;
    int Count = 0;
    QString Text;
};

using Items = QList<Item>;

Item NextItem(QStringView& picture)
{
    const auto take = [&](qsizetype count) {
        const QString taken = picture.left(count).toString();
        picture = picture.mid(taken.size());
        return taken;
    };
    const QChar first = picture.front().toLower();
    if (first == u'"' || first == u'\'') {
        take(1);
        const qsizetype end = picture.indexOf(first);
        const QString text = take(end < 0 ? picture.size() : end);
        take(1);
        return {Item::Literal, 0, text};
    }
    for (const QStringView mark : {u"am/pm", u"a/p", u"ampm"})
        if (picture.startsWith(mark, Qt::CaseInsensitive))
            return {Item::Meridiem, 0, take(mark.size())};
    if (!QStringView(u"ymdhnsztceg").contains(first))
        return {Item::Literal, 0, take(1)};

    int count = 1;
    while (count < picture.size() && picture[count].toLower() == first)
        ++count;
    return {first.toLatin1(), count, take(count)};
}

Items ReadPicture(QStringView picture, bool withTime);

// The items that a whole-format item stands for; none for any other.
Items Expansion(const Item& item, bool withTime)
{
    QString picture;
    if (item.Letter == 'c')
        picture = withTime ? QString(ShortDateFormat) + ' ' + LongTimeFormat : QString(ShortDateFormat);
    else if (item.Letter == 't')
        picture = item.Count == 1 ? ShortTimeFormat : LongTimeFormat;
    else if (item.Letter == 'd' && item.Count > 4)
        picture = item.Count == 5 ? ShortDateFormat : LongDateFormat;
    return picture.isEmpty() ? Items() : ReadPicture(picture, withTime);
}

Items ReadPicture(QStringView picture, bool withTime)
{
    if (picture.isEmpty())
        picture = u"c";
    Items items;
    char previous = Item::Literal;
    while (!picture.isEmpty()) {
        Item item = NextItem(picture);
        if (item.Letter == 'm' && previous == 'h')
            item.Letter = 'n';
        if (item.Letter != Item::Literal)
            previous = item.Letter;
        if (const Items expansion = Expansion(item, withTime); !expansion.isEmpty())
            items << expansion;
        else
            items << item;
    }
    return items;
}

bool IsTwelveHour(const Items& items, qsizetype hourAt)
{
    for (qsizetype i = hourAt + 1; i < items.size() && items[i].Letter != 'h'; ++i)
        if (items[i].Letter == Item::Meridiem)
            return true;
    return false;
}

QString Padded(int number, int width)
{
    return QString::number(number).rightJustified(width, u'0');
}

QLocale::FormatType NameLength(const Item& item)
{
    return item.Count == 3 ? QLocale::ShortFormat : QLocale::LongFormat;
}

QString MeridiemText(const Item& item, bool afternoon, const QLocale& names)
{
    if (item.Text.contains(u'/'))
        return item.Text.section(u'/', afternoon, afternoon);
    return afternoon ? names.pmText() : names.amText();
}

QString ItemText(const Item& item, const CalendarMoment& moment, bool twelveHour, const QLocale& names)
{
    const int width = std::min(item.Count, 2);
    const int hour = moment.Time.hour();
    switch (item.Letter) {
    case 'y':
        return item.Count <= 2 ? Padded(moment.Date.Year % 100, 2) : Padded(moment.Date.Year, 4);
    case 'e':
        return Padded(moment.Date.Year, width);
    case 'g':
        return moment.EraName;
    case 'm':
        if (item.Count <= 2)
            return Padded(moment.Date.Month, width);
        return item.Count == 3 ? moment.ShortMonthName : moment.LongMonthName;
    case 'd':
        return item.Count <= 2 ? Padded(moment.Date.Day, width) : names.dayName(moment.DayOfWeek, NameLength(item));
    case 'h':
        return Padded(twelveHour ? (hour + 11) % 12 + 1 : hour, width);
    case 'n':
        return Padded(moment.Time.minute(), width);
    case 's':
        return Padded(moment.Time.second(), width);
    case 'z':
        return Padded(moment.Time.msec(), std::min(item.Count, 3));
    case Item::Meridiem:
        return MeridiemText(item, hour >= 12, names);
    default:
        return item.Text;
    }
}

int WidenYear(int twoDigits, int currentYear)
{
    const int earliest = currentYear - TwoDigitYearCenturyWindow;
    const int year = earliest / 100 * 100 + twoDigits;
    return year < earliest ? year + 100 : year;
}

std::optional<DateTime> DateOfDay(const CalendarDay& day)
{
    const QDate date(day.Year, day.Month, day.Day);
    return date.isValid() ? std::optional(DateTime(date)) : std::nullopt;
}

DateTime Required(const std::optional<DateTime>& value, const QString& text, const char* kind)
{
    if (!value)
        throw EConvertError(QString("'%1' is not a valid %2").arg(text, kind));
    return *value;
}

class PictureReader
{
public:
    PictureReader(QStringView text, const QLocale& names) : Rest(text.trimmed()), Names(names) {}

    std::optional<DateTime> Read(const Items& items)
    {
        for (const Item& item : items)
            if (!Rest.isEmpty() && !ReadItem(item))
                return {};
        if (Afternoon && Hour <= 12)
            Hour = Hour % 12 + (*Afternoon ? 12 : 0);

        const QTime time(Hour, Minute, Second, Millisecond);
        const QDate date(Date.Year, Date.Month, Date.Day);
        if (!Rest.isEmpty() || !time.isValid() || !date.isValid())
            return {};
        return HasDate ? DateTime(date, time) : DateTime::FromTime(Hour, Minute, Second, Millisecond);
    }

private:
    bool ReadItem(const Item& item)
    {
        HasDate = HasDate || item.Letter == 'y' || item.Letter == 'm' || (item.Letter == 'd' && item.Count <= 2);
        switch (item.Letter) {
        case 'y':
            return ReadYear(item.Count <= 2 ? 2 : 4);
        case 'm':
            if (item.Count <= 2)
                return ReadNumber(Date.Month, 2);
            Date.Month = ReadName(12, [&](int month) { return Names.monthName(month, NameLength(item)); });
            return Date.Month != 0;
        case 'd':
            if (item.Count <= 2)
                return ReadNumber(Date.Day, 2);
            return ReadName(7, [&](int day) { return Names.dayName(day, NameLength(item)); }) != 0;
        case 'h':
            return ReadNumber(Hour, 2);
        case 'n':
            return ReadNumber(Minute, 2);
        case 's':
            return ReadNumber(Second, 2);
        case 'z':
            return ReadNumber(Millisecond, 3);
        case Item::Meridiem: {
            const int half = ReadName(2, [&](int n) { return MeridiemText(item, n == 2, Names); });
            Afternoon = half == 2;
            return half != 0;
        }
        default:
            return Skip(item.Text.trimmed());
        }
    }

    bool ReadYear(int digits)
    {
        if (!ReadNumber(Date.Year, digits))
            return false;
        if (Date.Year < 100)
            Date.Year = WidenYear(Date.Year, Now().Year());
        return true;
    }

    bool ReadNumber(int& number, int maxDigits)
    {
        int count = 0;
        for (number = 0; count < maxDigits && count < Rest.size() && Rest[count].isDigit(); ++count)
            number = number * 10 + Rest[count].digitValue();
        Rest = Rest.mid(count).trimmed();
        return count > 0;
    }

    // The number, from 1, of the name that comes next; 0 when none does.
    int ReadName(int count, auto nameOf)
    {
        for (int number = 1; number <= count; ++number)
            if (Skip(nameOf(number)))
                return number;
        return 0;
    }

    bool Skip(const QString& text)
    {
        if (!Rest.startsWith(text, Qt::CaseInsensitive))
            return false;
        Rest = Rest.mid(text.size()).trimmed();
        return true;
    }

    QStringView Rest;
    QLocale Names;
    CalendarDay Date{1, 1, 1};
    bool HasDate = false;
    int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
    std::optional<bool> Afternoon;
};

}  // namespace

QString FormatCalendarMoment(const QString& picture, const CalendarMoment& moment, const QLocale& names)
{
    const Items items = ReadPicture(picture, moment.Time.msecsSinceStartOfDay() != 0);
    QString text;
    for (qsizetype i = 0; i < items.size(); ++i)
        text += ItemText(items[i], moment, items[i].Letter == 'h' && IsTwelveHour(items, i), names);
    return text;
}

QString FormatDateTime(const QString& picture, DateTime value, const QLocale& names)
{
    const QDate date = value.ToQDate();
    CalendarMoment moment;
    moment.Date = {date.year(), date.month(), date.day()};
    moment.DayOfWeek = date.dayOfWeek();
    moment.Time = value.ToQTime();
    if (picture.contains("mmm", Qt::CaseInsensitive) || picture.contains("dddddd", Qt::CaseInsensitive)) {
        moment.ShortMonthName = names.monthName(date.month(), QLocale::ShortFormat);
        moment.LongMonthName = names.monthName(date.month());
    }
    return FormatCalendarMoment(picture, moment, names);
}

QString DateToStr(DateTime value)
{
    return FormatDateTime(ShortDateFormat, value);
}

QString TimeToStr(DateTime value)
{
    return FormatDateTime(LongTimeFormat, value);
}

QString DateTimeToStr(DateTime value)
{
    return FormatDateTime("c", value);
}

std::optional<CalendarDay> ScanShortDate(const QString& text, int currentYear)
{
    static const QRegularExpression pattern(R"(^\s*(\d{1,4})\s*/\s*(\d{1,4})(?:\s*/\s*(\d{1,4})\s*/?)?\s*$)");
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return {};

    const QString year = match.captured(3);
    CalendarDay day{year.toInt(), match.captured(2).toInt(), match.captured(1).toInt()};
    if (year.isEmpty())
        day.Year = currentYear;
    else if (year.size() <= 2)
        day.Year = WidenYear(day.Year, currentYear);
    return day;
}

std::optional<DateTime> TryStrToDate(const QString& text)
{
    const auto day = ScanShortDate(text, Now().Year());
    return day ? DateOfDay(*day) : std::nullopt;
}

std::optional<DateTime> TryStrToTime(const QString& text)
{
    static const QRegularExpression pattern(R"(^\s*(\d\d?(?::\d\d?){0,2}(?:\.\d{1,3})?)\s*([ap]m)?\s*$)",
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    const QString clock = match.captured(1);
    const QString picture = QString("h:n:s.z").left(1 + 2 * (clock.count(u':') + clock.count(u'.')));
    return TryParseDateTime(picture + " am/pm", text);
}

std::optional<DateTime> TryStrToDateTime(const QString& text)
{
    if (!text.contains(u'/'))
        return TryStrToTime(text);
    if (const auto date = TryStrToDate(text))
        return date;
    const QString words = text.simplified();
    const auto date = TryStrToDate(words.section(u' ', 0, 0));
    const auto time = TryStrToTime(words.section(u' ', 1));
    if (!date || !time)
        return {};
    return date->At(*time);
}

DateTime StrToDate(const QString& text)
{
    return Required(TryStrToDate(text), text, "date");
}

DateTime StrToTime(const QString& text)
{
    return Required(TryStrToTime(text), text, "time");
}

DateTime StrToDateTime(const QString& text)
{
    return Required(TryStrToDateTime(text), text, "date and time");
}

std::optional<DateTime> TryParseDateTime(const QString& picture, const QString& text, const QLocale& names)
{
    if (text.trimmed().isEmpty())
        return {};
    return PictureReader(text, names).Read(ReadPicture(picture, true));
}
