#include "session/options/AccountNameOption.h"

#include "core/QorvanConnection.h"
#include "session/Languages.h"

namespace {

class Parser
{
public:
    Parser(const QString& text, const QSet<QString>& columns, bool latin)
        : FText(text), FColumns(columns), FLatin(latin)
    {
    }

    std::optional<Sql> Item()
    {
        std::optional<Sql> item = Expression(0);
        if (!item)
            return std::nullopt;
        if (const QString word = Name(); !word.isEmpty()) {
            if (word.compare("as", Qt::CaseInsensitive) != 0 || Name().compare("acnc", Qt::CaseInsensitive) != 0)
                return std::nullopt;
        }
        SkipSpaces();
        if (FAt != FText.size())
            return std::nullopt;
        return *item + " as acnc";
    }
    // Whether the text names the Latin name Acc_ename itself; known once the item is read.
    bool NamesLatin() const { return FNamesLatin; }

private:
    // Deep enough for any display name, shallow enough that no text exhausts the stack.
    static constexpr int DeepestNesting = 8;

    std::optional<Sql> Expression(int depth)
    {
        if (depth > DeepestNesting)
            return std::nullopt;
        SkipSpaces();
        if (Peek() == u'\'')
            return Text();
        if (Peek().isDigit())
            return Number();
        const QString first = Name();
        if (first.isEmpty())
            return std::nullopt;
        if (Take(u'('))
            return Call(first, depth);
        QString column = first;
        if (Take(u'.')) {
            if (first.compare("acc_account", Qt::CaseInsensitive) != 0)
                return std::nullopt;
            column = Name();
        }
        if (!FColumns.contains(column.toLower()))
            return std::nullopt;
        FNamesLatin = FNamesLatin || column.compare("acc_ename", Qt::CaseInsensitive) == 0;
        if (FLatin && column.compare("acc_name", Qt::CaseInsensitive) == 0)
            return TBC_Languages::NameColumn(false, "acc_account.Acc_Name", "acc_account.Acc_ename");
        return Sql("acc_account.{}", Identifier(column));
    }

    std::optional<Sql> Call(const QString& function, int depth)
    {
        QList<Sql> arguments;
        do {
            std::optional<Sql> argument = Expression(depth + 1);
            if (!argument)
                return std::nullopt;
            arguments << *argument;
        } while (Take(u','));
        if (!Take(u')'))
            return std::nullopt;
        if (function.compare("concat", Qt::CaseInsensitive) == 0)
            return Sql("concat({})", Sql::Join(arguments));
        if (function.compare("ifnull", Qt::CaseInsensitive) == 0 && arguments.size() == 2)
            return Sql("ifnull({})", Sql::Join(arguments));
        return std::nullopt;
    }

    // A quoted text, its quote doubled inside. A backslash is refused: the server would read it as an escape.
    std::optional<Sql> Text()
    {
        QString value;
        for (++FAt; FAt < FText.size(); ++FAt) {
            const QChar c = FText[FAt];
            if (c == u'\\')
                return std::nullopt;
            if (c != u'\'') {
                value += c;
            } else if (FAt + 1 < FText.size() && FText[FAt + 1] == u'\'') {
                value += c;
                ++FAt;
            } else {
                ++FAt;
                return QuotedSqlStr(value, false);
            }
        }
        return std::nullopt;
    }

    // Digits that make a whole number of 64 bits; a longer one is refused, not read as another.
    std::optional<Sql> Number()
    {
        const qsizetype start = FAt;
        while (Peek().isDigit() && Peek().unicode() < 128)
            ++FAt;
        if (Peek().isLetter() || Peek() == u'_')
            return std::nullopt;
        bool whole = false;
        const qlonglong value = QStringView(FText).mid(start, FAt - start).toLongLong(&whole);
        if (!whole)
            return std::nullopt;
        return Sql("{}", value);
    }

    // A plain name, or one in backquotes; empty when none stands here.
    QString Name()
    {
        SkipSpaces();
        if (Take(u'`')) {
            const qsizetype end = FText.indexOf(u'`', FAt);
            if (end < 0)
                return {};
            const QString name = FText.mid(FAt, end - FAt);
            FAt = end + 1;
            return name;
        }
        const qsizetype start = FAt;
        while (FAt < FText.size() && FText[FAt].unicode() < 128 &&
               (FText[FAt].isLetterOrNumber() || FText[FAt] == u'_'))
            ++FAt;
        return FText.mid(start, FAt - start);
    }

    bool Take(QChar c)
    {
        SkipSpaces();
        if (Peek() != c)
            return false;
        ++FAt;
        return true;
    }

    QChar Peek() const { return FAt < FText.size() ? FText[FAt] : QChar(); }

    void SkipSpaces()
    {
        while (FAt < FText.size() && FText[FAt].isSpace())
            ++FAt;
    }

    const QString& FText;
    const QSet<QString>& FColumns;
    const bool FLatin;
    qsizetype FAt = 0;
    bool FNamesLatin = false;
};

}  // namespace

std::optional<Sql> ParseAccountNameOption(const QString& text, const QSet<QString>& columns, bool latin)
{
    Parser plain(text, columns, false);
    std::optional<Sql> item = plain.Item();
    // An option that names the Latin name has chosen which names it shows, in every language.
    if (!latin || !item || plain.NamesLatin())
        return item;
    return Parser(text, columns, true).Item();
}

QSet<QString> AccountNameColumns(Tconnection& connection)
{
    QSet<QString> columns;
    for (const QString& column : connection.SelectTexts(R"(select lower(COLUMN_NAME) from information_schema.columns
                                                           where TABLE_SCHEMA = database()
                                                             and TABLE_NAME = 'acc_account')"))
        columns << column;
    for (const char* balance : {"acc_balance", "acc_madeanbal", "acc_daenbal"})
        columns.remove(balance);
    return columns;
}
