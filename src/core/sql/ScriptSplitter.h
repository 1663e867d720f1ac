// Cuts SQL text into statements. It knows quotes, comments, empty statements and DELIMITER lines, and takes its input
// in pieces of any size, so that a dump of any length can stream through it.
#pragma once

#include <QByteArray>
#include <optional>
#include <string>
#include <string_view>

class ScriptSplitter
{
public:
    ScriptSplitter() = default;
    // A whole text.
    explicit ScriptSplitter(std::string_view script);

    void Feed(std::string_view bytes);
    // No more input will come: what follows the last delimiter is a statement too.
    void Finish() { FFinished = true; }

    // The next whole statement, without its delimiter and the comments before it; valid until the next Feed. After
    // Finish, raises EDatabaseError for a quote or comment that is never closed.
    std::optional<std::string_view> Next();

private:
    enum class Step
    {
        Advanced,
        NeedsInput,
        StatementEnded,
    };

    Step Advance();
    Step SkipQuoted();
    Step SkipComment();
    Step SkipLineComment();
    Step ReadDelimiterLine();
    void SkipPlainText();
    std::string_view Rest() const { return std::string_view(FBuffer).substr(FAt); }

    static constexpr std::size_t None = std::string::npos;

    std::string FBuffer;
    std::string FDelimiter = ";";
    std::size_t FAt = 0;
    std::size_t FStart = None;  // of the statement being read
    bool FFinished = false;
};
