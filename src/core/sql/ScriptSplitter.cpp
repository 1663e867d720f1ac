#include "core/sql/ScriptSplitter.h"

#include "core/sql/DatabaseError.h"

#include <algorithm>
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

bool BlankFrom(std::string_view line, std::size_t from)
{
    return std::all_of(line.begin() + std::min(from, line.size()), line.end(), IsBlank);
}

// What a line holds after a carriage return that does not end it, as no line of a script written with carriage
// returns alone may: empty when there is none.
std::string_view AfterLoneCarriageReturn(std::string_view line)
{
    const std::size_t at = line.find('\r');
    return BlankFrom(line, at) ? std::string_view() : line.substr(at + 1);
}

void RefuseLoneCarriageReturn()
{
    throw EDatabaseError("The lines of the SQL script end in a carriage return alone");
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
        return SkipLineComment();

    const bool isComment = rest.starts_with("/*");
    if (FStart == None && !IsBlank(c)) {
        if (StartsDelimiterLine(rest))
            return ReadDelimiterLine();
        // The server runs what stands in a versioned comment.
        if (!isComment || rest.starts_with("/*!") || rest.starts_with("/*M!"))
            FStart = FAt;
    }
    if (isComment)
        return SkipComment();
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

ScriptSplitter::Step ScriptSplitter::SkipComment()
{
    const std::size_t found = Rest().find("*/", 2);
    if (found == None && !FFinished)
        return Step::NeedsInput;
    if (found == None)
        throw EDatabaseError("The SQL script ends inside a comment");
    FAt += found + 2;
    return Step::Advanced;
}

ScriptSplitter::Step ScriptSplitter::SkipLineComment()
{
    const std::size_t lineEnd = Rest().find('\n');
    if (lineEnd == None && !FFinished)
        return Step::NeedsInput;
    // The server too reads the comment on to the line's end. Between statements, or where it holds the delimiter or
    // ends the script, what it holds after a carriage return alone would hide statements; within a statement it is
    // kept as the server reads it, as a stored routine may have been written.
    const std::string_view hidden = AfterLoneCarriageReturn(Rest().substr(0, lineEnd));
    if (!hidden.empty() && (FStart == None || lineEnd == None || hidden.find(FDelimiter) != None))
        RefuseLoneCarriageReturn();
    FAt = lineEnd == None ? FBuffer.size() : FAt + lineEnd + 1;
    return Step::Advanced;
}

// A line that holds more than its delimiter is refused rather than cut: what follows the delimiter would be lost. So is
// a file whose lines end in a carriage return alone, whose line runs on to its end.
ScriptSplitter::Step ScriptSplitter::ReadDelimiterLine()
{
    const std::size_t lineEnd = Rest().find('\n');
    if (lineEnd == None && !FFinished)
        return Step::NeedsInput;

    const std::string_view line = Rest().substr(0, lineEnd);
    if (!AfterLoneCarriageReturn(line).empty())
        RefuseLoneCarriageReturn();
    std::size_t start = DelimiterWord.size();
    while (start < line.size() && IsBlank(line[start]))
        ++start;
    std::size_t end = start;
    while (end < line.size() && !IsBlank(line[end]))
        ++end;
    const std::string_view delimiter = line.substr(start, end - start);
    if (delimiter.empty() || delimiter.size() > LongestDelimiter)
        throw EDatabaseError("The SQL script has a DELIMITER line without a usable delimiter");
    // Text that could begin a quote or a comment would be read as one where the delimiter stands.
    if (delimiter.find_first_of("'\"`\\#") != None || delimiter.find("/*") != None || delimiter.find("*/") != None ||
        delimiter.find("--") != None)
        throw EDatabaseError("The SQL script has a DELIMITER line whose delimiter holds a quote or a comment");
    if (!BlankFrom(line, end))
        throw EDatabaseError("The SQL script has a DELIMITER line with text after its delimiter");
    FDelimiter = delimiter;
    FAt += line.size();
    return Step::Advanced;
}
