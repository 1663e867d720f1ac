#include "core/sql/Query.h"

#include "core/QorvanConnection.h"
#include "core/sql/ResultSet.h"
#include "core/sql/SqlThread.h"

namespace {

// The text with its quoted parts blanked, so that what a user typed is never taken for a keyword.
QString WithoutQuoted(QString text)
{
    QChar quote;
    bool escaped = false;
    for (QChar& c : text) {
        const QChar seen = c;
        if (!quote.isNull()) {
            c = ' ';
            if (seen == quote && !escaped)
                quote = QChar();
            escaped = !escaped && seen == '\\' && quote != '`';
        } else if (seen == '\'' || seen == '"' || seen == '`') {
            quote = seen;
        }
    }
    return text;
}

bool HasKeyword(const Sql& sql, const Sql& keyword)
{
    return WithoutQuoted(sql.Text()).contains(keyword.Text());
}

bool LastSelectHasHaving(const Sql& sql)
{
    static const QRegularExpression landmarks(R"([();]|\b(select|having)\b)",
                                              QRegularExpression::CaseInsensitiveOption);
    QList<bool> levels = {false};
    for (const QRegularExpressionMatch& match : landmarks.globalMatch(WithoutQuoted(sql.Text()))) {
        const QChar first = match.capturedView().front().toLower();
        if (first == '(')
            levels << false;
        else if (first != ')')
            levels.last() = first == 'h';
        else if (levels.size() > 1)
            levels.removeLast();
    }
    return levels.last();
}

}  // namespace

void TQuery::Open()
{
    Close();
    const auto rows = FConnection->Run(SQL);
    static_cast<DataSet&>(*this) = DataSet(rows ? rows : std::make_shared<ResultSet>(QList<TField>()));
}

void TQuery::OpenKept()
{
    Close();
    const auto rows = FConnection->RunKept(SQL);
    static_cast<DataSet&>(*this) = DataSet(rows ? rows : std::make_shared<ResultSet>(QList<TField>()));
}

void TQuery::Open(QueryRun run)
{
    if (run.RunThreaded)
        return TSQLThread::Start(*this, std::move(run));

    std::exception_ptr failure;
    try {
        run.Work ? run.Work(*this) : Open();
        if (run.OnResult)
            run.OnResult(*this);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && run.OnError)
        run.OnError(std::exchange(failure, nullptr));
    if (run.OnEnd)
        run.OnEnd();
    if (failure)
        std::rethrow_exception(failure);
}

void TQuery::ExecuteAndTryMatch(const QStringList& matchingFields, const QString& matchString, bool tryToMatch)
{
    Open();
    if (!tryToMatch || matchingFields.isEmpty() || RecordCount() <= 1 || matchString.isEmpty())
        return;

    const QString wanted = matchString.trimmed();
    SetFilter([&](const Row& row) {
        return std::ranges::any_of(matchingFields, [&](const QString& field) {
            return !row[field].IsNull() && row[field].AsString() == wanted;
        });
    });
    if (RecordCount() != 1)
        ClearFilter();
}

bool TQuery::IsCancelled() const
{
    return FConnection->IsCancelled();
}

void TQuery::AddWhereToSql(const Sql& condition)
{
    SQL += Clause(HasKeyword(SQL, "where") ? Sql("and") : Sql("where"), condition);
}

void TQuery::AddOrderByToSql(const Sql& field)
{
    AddToList("order by", field, HasKeyword(SQL, "order by"));
}

void TQuery::AddGroupByToSql(const Sql& field)
{
    AddToList("group by", field, HasKeyword(SQL, "group by"));
}

void TQuery::AddOrderByToSql(const Sql& field, bool& isAdded)
{
    AddToList("order by", field, std::exchange(isAdded, true));
}

void TQuery::AddGroupByToSql(const Sql& field, bool& isAdded)
{
    AddToList("group by", field, std::exchange(isAdded, true));
}

void TQuery::AddToList(const Sql& keyword, const Sql& field, bool isAdded)
{
    SQL += Clause(isAdded ? Sql(",") : keyword, field);
}

void TQuery::AddHavingCondition(const Sql& having, const Sql& joiner)
{
    SQL += Clause(LastSelectHasHaving(SQL) ? joiner : Sql("having"), having);
}

void TQuery::StartOrConditions(const Sql& before)
{
    FOrGroupStart = Sql("{} (", before);
    FHaveOrCondition = false;
}

void TQuery::AddOrConditions(const Sql& alternative, const Sql& joiner)
{
    SQL += Sql("{} ({})", std::exchange(FHaveOrCondition, true) ? joiner : FOrGroupStart, alternative);
}

void TQuery::EndOrConditions()
{
    SQL += SqlIf(std::exchange(FHaveOrCondition, false), ")");
}
