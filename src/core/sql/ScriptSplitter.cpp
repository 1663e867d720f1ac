#include "core/sql/ScriptSplitter.h"

#include "core/sql/DatabaseError.h"

#include <cstring>

namespace {

constexpr std::string_view Blanks = " \t\r\n";
constexpr std::string_view DelimiterWord = "delimiter";
constexpr std::size_t LongestDelimiter = 15;
// No decision needs to see further ahead than this.
constexpr std::size_t LookAhead = LongestDelimiter + 1;

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

bool StartsLineComment(std::string_view text)
{
    return text.starts_with('#') || (text.starts_with("--") && (text.size() == 2 || IsBlank(text[2])));
}

bool StartsDelimiterLine(std::string_view text)
{
    return text.size() > DelimiterWord.size() && IsBlank(text[DelimiterWord.size()]) &&
           qstrnicmp(text.data(), DelimiterWord.data(), DelimiterWord.size()) == 0;
}

}  // namespace

ScriptSplitter::ScriptSplitter(std::string_view script) : FBuffer(script), FFinished(true) {}

void ScriptSplitter::Feed(std::string_view bytes)
{
    const std::size_t done = std::min(FStart, FAt);
    FBuffer.erase(0, done);
    FAt -= done;
    if (FStart != None)
        FStart -= done;
    FBuffer.append(bytes);
}

std::optional<std::string_view> ScriptSplitter::Next()
{
    Step step = Step::Advanced;
    while (step == Step::Advanced)
        step = Advance();
    if (step == Step::NeedsInput)
        return std::nullopt;

    const std::string_view statement = std::string_view(FBuffer).substr(FStart, FAt - FStart);
    FStart = None;
    return statement.substr(0, statement.find_last_not_of(Blanks) + 1);
}

ScriptSplitter::Step ScriptSplitter::Advance()
{
    const std::string_view rest = Rest();
    if (!FFinished && rest.size() < LookAhead)
        return Step::NeedsInput;
    if (rest.empty())
        return FStart == None ? Step::NeedsInput : Step::StatementEnded;

    const char c = rest.front();
    if (c == FDelimiter.front() && rest.starts_with(FDelimiter)) {
        if (FStart != None)
            return Step::StatementEnded;
        FAt += FDelimiter.size();
        return Step::Advanced;
    }
    if (StartsLineComment(rest))
        return SkipPast("\n", 1, true);

    const bool isComment = rest.starts_with("/*");
    if (FStart == None && !IsBlank(c)) {
        if (StartsDelimiterLine(rest))
            return ReadDelimiterLine();
        // The server runs what stands in a versioned comment.
        if (!isComment || rest.starts_with("/*!") || rest.starts_with("/*M!"))
            FStart = FAt;
    }
    if (isComment)
        return SkipPast("*/", 2, false);
    if (c == '\'' || c == '"' || c == '`')
        return SkipQuoted();
    ++FAt;
    if (FStart != None)
        SkipPlainText();
    return Step::Advanced;
}

// Within a statement, the steps above only move on by one character until one that may begin a quote, a comment or
// the delimiter, so they are taken all at once; unless the input is finished, as far as they may look ahead.
void ScriptSplitter::SkipPlainText()
{
    const std::size_t size = FBuffer.size();
    const std::size_t end = FFinished ? size : size - std::min(size, LookAhead - 1);
    const char delimiter = FDelimiter.front();
    while (FAt < end) {
        const char c = FBuffer[FAt];
        if (c == delimiter || c == '\'' || c == '"' || c == '`' || c == '#' || c == '-' || c == '/')
            return;
        ++FAt;
    }
}

// A doubled quote reads as one literal that ends and another that begins, which comes to the same here.
ScriptSplitter::Step ScriptSplitter::SkipQuoted()
{
    const std::string_view rest = Rest();
    const char quote = rest.front();
    for (std::size_t at = 1; at < rest.size(); ++at) {
        if (rest[at] == quote) {
            FAt += at + 1;
            return Step::Advanced;
        }
        at += rest[at] == '\\' && quote != '`';
    }
    if (FFinished)
        throw EDatabaseError("The SQL script ends inside a quoted text");
    return Step::NeedsInput;
}

ScriptSplitter::Step ScriptSplitter::SkipPast(std::string_view end, std::size_t from, bool mayBeOpen)
{
    const std::size_t found = Rest().find(end, from);
    if (found == None && !FFinished)
        return Step::NeedsInput;
    if (found == None && !mayBeOpen)
        throw EDatabaseError("The SQL script ends inside a comment");
    FAt = found == None ? FBuffer.size() : FAt + found + end.size();
    return Step::Advanced;
}

ScriptSplitter::Step ScriptSplitter::ReadDelimiterLine()
{
    const std::size_t lineEnd = Rest().find('\n');
    if (lineEnd == None && !FFinished)
        return Step::NeedsInput;

    const std::string_view line = Rest().substr(0, lineEnd);
    const std::size_t start = line.find_first_not_of(Blanks, DelimiterWord.size());
    const std::string_view delimiter =
        start == None ? "" : line.substr(start, line.find_first_of(Blanks, start) - start);
    if (delimiter.empty() || delimiter.size() > LongestDelimiter)
        throw EDatabaseError("The SQL script has a DELIMITER line without a usable delimiter");
    FDelimiter = delimiter;
    FAt += line.size();
    return Step::Advanced;
}
