#include "core/sql/Sql.h"

#include "platform/Exception.h"

#include <cstring>

namespace {

QString Quote(const QString& text)
{
    return '\'' + EscapeBackslashes(text).replace('\'', "''").replace(QChar(0), "\\0") + '\'';
}

QString Backquote(QString name)
{
    return '`' + name.replace('`', "``") + '`';
}

QString Bracketed(const QString& items)
{
    return items.isEmpty() ? QStringLiteral("(NULL)") : '(' + items + ')';
}

QString Trim(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] <= u' ')
        ++from;
    while (to > from && text[to - 1] <= u' ')
        --to;
    return text.sliced(from, to - from);
}

Sql Combine(const QList<Sql>& conditions, const Sql& joiner)
{
    QList<Sql> parts;
    for (const Sql& condition : conditions) {
        if (!condition.IsEmpty())
            parts << Sql("({})", condition);
    }
    return parts.size() > 1 ? Sql("({})", Sql::Join(parts, joiner)) : parts.value(0);
}

// The number that fills these positions, or -1.
int NumberAt(QStringView text, int from, int count)
{
    if (text.size() < from + count)
        return -1;
    int number = 0;
    for (const QChar digit : text.sliced(from, count)) {
        if (digit < u'0' || digit > u'9')
            return -1;
        number = number * 10 + (digit.unicode() - u'0');
    }
    return number;
}

QDate DateAt(QStringView text)
{
    const int year = NumberAt(text, 0, 4);
    return year > 0 ? QDate(year, NumberAt(text, 5, 2), NumberAt(text, 8, 2)) : QDate();
}

QTime TimeAt(QStringView text, int from)
{
    return QTime(NumberAt(text, from, 2), NumberAt(text, from + 3, 2), NumberAt(text, from + 6, 2));
}

}  // namespace

Identifier::Identifier(const QString& name) : FQuoted(Backquote(name)) {}

Identifier::Identifier(const QString& qualifier, const QString& name)
    : FQuoted(qualifier.isEmpty() ? Backquote(name) : Backquote(qualifier) + '.' + Backquote(name))
{
}

bool Identifier::IsPlain(QStringView name)
{
    const auto isAllowed = [](QChar c) { return c == '_' || (c.unicode() < 128 && c.isLetterOrNumber()); };
    return !name.isEmpty() && name.size() <= 64 && !name.front().isDigit() && std::ranges::all_of(name, isAllowed);
}

SqlValue::SqlValue(const Sql& sql) : Text(sql.Text()) {}

SqlValue::SqlValue(const QString& text) : Text(Quote(text)) {}

SqlValue::SqlValue(char letter) : Text(Quote(QChar::fromLatin1(letter))) {}

SqlValue::SqlValue(bool flag) : Text(flag ? QStringLiteral("'Y'") : QStringLiteral("'N'")) {}

SqlValue::SqlValue(Extended number) : Text(StoredFloatToStr(number))
{
    if (!std::isfinite(number))
        throw EConvertError(QString("%1 is not a number that can be stored").arg(Text));
}

SqlValue::SqlValue(DateTime moment) : Text('\'' + SqlDateTimeStr(moment) + '\'') {}

SqlValue::SqlValue(const QByteArray& bytes) : Text("x'" + QString::fromLatin1(bytes.toHex()) + '\'') {}

SqlValue::SqlValue(const QList<int>& ids) : Text(Bracketed(IdList(ids).ToText())) {}

SqlValue::SqlValue(const QStringList& texts)
{
    QStringList quoted;
    for (const QString& text : texts)
        quoted << Quote(text);
    Text = Bracketed(quoted.join(','));
}

QString Sql::Fill(const char* pattern, std::initializer_list<SqlValue> values)
{
    QString text;
    for (const SqlValue& value : values) {
        const char* placeholder = std::strstr(pattern, "{}");
        text += QString::fromUtf8(pattern, placeholder - pattern);
        text += value.Text;
        pattern = placeholder + 2;
    }
    return text += QString::fromUtf8(pattern);
}

Sql Sql::Trusted(const QString& text)
{
    Sql sql;
    sql.FText = text;
    return sql;
}

Sql Sql::Join(const QList<Sql>& parts, const Sql& separator)
{
    Sql joined;
    for (const Sql& part : parts) {
        if (!joined.IsEmpty() && !part.IsEmpty())
            joined.FText += separator.FText;
        joined.FText += part.FText;
    }
    return joined;
}

Sql& Sql::operator+=(const Sql& more)
{
    const QString added = more.FText;
    if (!IsEmpty() && !added.isEmpty())
        FText += '\n';
    FText += added;
    return *this;
}

Sql AnyOf(const QList<Sql>& conditions)
{
    return Combine(conditions, " or ");
}

Sql AllOf(const QList<Sql>& conditions)
{
    return Combine(conditions, " and ");
}

Sql Clause(const Sql& word, const Sql& sql)
{
    return sql.IsEmpty() ? Sql() : Sql(" {} {} ", word, sql);
}

Sql NotIn(const Sql& expression, const QList<int>& ids)
{
    return ids.isEmpty() ? Sql("true") : Sql("{} not in {}", expression, ids);
}

Sql NullIfZero(qint64 id)
{
    return id == 0 ? Sql("NULL") : Sql("{}", id);
}

QString EscapeBackslashes(const QString& text)
{
    return QString(text).replace('\\', "\\\\");
}

Sql QuotedSqlStr(const QString& text, bool trimFirst)
{
    return Sql("{}", trimFirst ? Trim(text) : text);
}

Sql SqlLikeStr(const QString& text)
{
    // LIKE takes a backslash as an escape once more, after the literal has been read.
    return Sql("{}", '%' + EscapeBackslashes(text).replace(' ', '%') + '%');
}

Sql DateTimeToSql(DateTime moment)
{
    return Sql("{}", moment);
}

Sql DateToSql(DateTime date)
{
    return Sql("{}", SqlDateStr(date));
}

Sql TimeToSql(DateTime time)
{
    return Sql("{}", SqlTimeStr(time));
}

void AddOrGroup(Sql& sql, const QList<Sql>& expressions, const Sql& condition)
{
    QList<Sql> alternatives;
    for (const Sql& expression : expressions)
        alternatives << Sql("{} {}", expression, condition);
    sql += AnyOf(alternatives);
}

QString SqlDateStr(DateTime date)
{
    return date.ToQDate().toString(Qt::ISODate);
}

QString SqlTimeStr(DateTime time)
{
    return time.ToQTime().toString(Qt::ISODate);
}

QString SqlDateTimeStr(DateTime moment)
{
    return SqlDateStr(moment) + ' ' + SqlTimeStr(moment);
}

DateTime SqlToDate(QStringView text, DateTime fallback)
{
    const QDate date = DateAt(text);
    return date.isValid() ? DateTime(date) : fallback;
}

DateTime SqlToDateTime(QStringView text, DateTime fallback)
{
    const QDate date = DateAt(text);
    const QTime time = TimeAt(text, 11);
    return date.isValid() && time.isValid() ? DateTime(date, time) : fallback;
}

DateTime SqlToTime(QStringView text, DateTime fallback)
{
    const QTime time = TimeAt(text, 0);
    return time.isValid() ? DateTime(QDate(), time) : fallback;
}
