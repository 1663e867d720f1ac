// SQL as a type. A Sql is made only from literals in the source and from values that are quoted on their way in, so
// outside text cannot change a statement.
//
//     Sql sql("select Client_ID from client where ID_GROUP in {} and Client_Name like {}", groups, SqlLikeStr(text));
//     sql += Sql("and per_level <= {}", level);
#pragma once

#include "core/sql/IdList.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"

#include <QList>
#include <QString>
#include <optional>
#include <type_traits>

class Sql;

// The name of a database, table, column or alias that is known only at run time. It goes in between backquotes.
class Identifier
{
public:
    explicit Identifier(const QString& name);
    // `qualifier`.`name`; an empty qualifier is left out.
    Identifier(const QString& qualifier, const QString& name);

    // Only letters, digits and "_", not starting with a digit, at most 64 of them.
    static bool IsPlain(QStringView name);

    const QString& Quoted() const { return FQuoted; }

private:
    QString FQuoted;
};

// What stands in for a "{}".
class SqlValue
{
public:
    SqlValue(const Sql& sql);
    SqlValue(const QString& text);  // quoted, not trimmed
    SqlValue(char letter);          // quoted
    SqlValue(bool flag);            // 'Y' or 'N'; pass int(flag) for 1 or 0
    SqlValue(Extended number);      // raises EConvertError for infinity and NaN
    SqlValue(double number) : SqlValue(Extended(number)) {}
    SqlValue(DateTime moment);           // 'yyyy-mm-dd hh:nn:ss'; DateToSql and TimeToSql give one half
    SqlValue(const QByteArray& bytes);   // a hexadecimal literal
    SqlValue(const QList<int>& ids);     // (1,2), or (NULL) when empty; for "not in" see NotIn
    SqlValue(const QStringList& texts);  // ('a','b'), or (NULL) when empty
    SqlValue(const Identifier& name) : Text(name.Quoted()) {}
    SqlValue(std::nullopt_t) : Text(QStringLiteral("NULL")) {}

    template <class T>
    requires std::is_integral_v<T> || std::is_enum_v<T> SqlValue(T number)
        : Text(QString::number(static_cast<qint64>(number)))
    {
    }

    template <class T>
    SqlValue(const std::optional<T>& value) : SqlValue(value ? SqlValue(*value) : SqlValue(std::nullopt))
    {
    }

    // A bare literal could mean either: write Sql("name") for SQL and QString("name") for a text.
    SqlValue(const char*) = delete;

    QString Text;
};

// A literal with exactly Count placeholders; any other count does not compile.
template <std::size_t Count>
struct SqlPattern
{
    consteval SqlPattern(const char* literal) : Text(literal)
    {
        std::size_t found = 0;
        for (const char* at = literal; *at; ++at)
            found += at[0] == '{' && at[1] == '}';
        if (found != Count)
            throw "the number of {} differs from the number of values";
    }

    const char* Text;
};

// A piece of SQL that the source holds in a constant: constexpr SqlConstant Sign = "...". The constructor runs while
// compiling, so a text that is known only at run time cannot become one.
struct SqlConstant
{
    consteval SqlConstant(const char* text) : Text(text) {}

    const char* Text;
};

class Sql
{
public:
    Sql() = default;
    Sql(SqlConstant constant) : FText(QString::fromUtf8(constant.Text)) {}

    template <std::size_t Size>
    Sql(const char (&literal)[Size]) : FText(QString::fromUtf8(literal))
    {
    }
    template <std::size_t Size>
    Sql(char (&buffer)[Size]) = delete;

    template <class First, class... Rest>
    Sql(SqlPattern<1 + sizeof...(Rest)> pattern, const First& first, const Rest&... rest)
        : FText(Fill(pattern.Text, {SqlValue(first), SqlValue(rest)...}))
    {
    }

    // For SQL that is stored or shipped as text by design: scripts, dumps, an option that holds an expression. A
    // constant of the source is an SqlConstant instead.
    static Sql Trusted(const QString& text);

    // The parts that are not empty, with the separator between them.
    static Sql Join(const QList<Sql>& parts, const Sql& separator = ", ");

    // Appends on a new line. To glue pieces together, use placeholders: Sql("{}.{}", table, column).
    Sql& operator+=(const Sql& more);
    friend Sql operator+(Sql left, const Sql& right) { return left += right; }

    bool IsEmpty() const { return FText.isEmpty(); }
    const QString& Text() const { return FText; }
    bool operator==(const Sql&) const = default;

private:
    static QString Fill(const char* pattern, std::initializer_list<SqlValue> values);

    QString FText;
};

// The SQL if the test holds, else nothing.
inline Sql SqlIf(bool test, const Sql& sql)
{
    return test ? sql : Sql();
}

// "((a) or (b))" and "((a) and (b))" of the conditions that are not empty; empty when there is none.
Sql AnyOf(const QList<Sql>& conditions);
Sql AllOf(const QList<Sql>& conditions);
// "word sql", or nothing for an empty sql: Clause("where", AllOf(conditions)), Clause("and", AnyOf(choices)).
Sql Clause(const Sql& word, const Sql& sql);
// "expression not in (ids)"; true for an empty list.
Sql NotIn(const Sql& expression, const QList<int>& ids);
// NULL for 0, else the id.
Sql NullIfZero(qint64 id);

QString EscapeBackslashes(const QString& text);
// Trimming removes blanks and control characters at both ends.
Sql QuotedSqlStr(const QString& text, bool trimFirst = true);
// The pattern that finds the words of the text in their order, with anything around and between them.
Sql SqlLikeStr(const QString& text);
Sql DateTimeToSql(DateTime moment);
Sql DateToSql(DateTime date);
Sql TimeToSql(DateTime time);
// Appends "(a condition or b condition)"; nothing without expressions.
void AddOrGroup(Sql& sql, const QList<Sql>& expressions, const Sql& condition);

// The same forms without their quotes, and back. The readers give the fallback for a text that holds no such value.
QString SqlDateStr(DateTime date);
QString SqlTimeStr(DateTime time);
QString SqlDateTimeStr(DateTime moment);
DateTime SqlToDate(QStringView text, DateTime fallback = {});
DateTime SqlToDateTime(QStringView text, DateTime fallback = {});
DateTime SqlToTime(QStringView text, DateTime fallback = {});
