// SQL scripts cut into statements: fed in pieces of any size, a script gives the statements it gives whole, and each
// statement is a piece of the script.
#include "FuzzInput.h"

#include "core/sql/DatabaseError.h"
#include "core/sql/ScriptSplitter.h"

#include <string>
#include <vector>

namespace {

std::pair<std::vector<std::string>, bool> Split(std::string_view script, std::size_t piece)
{
    ScriptSplitter splitter;
    std::vector<std::string> statements;
    try {
        for (std::size_t at = 0; at < script.size(); at += piece) {
            splitter.Feed(script.substr(at, piece));
            while (const auto statement = splitter.Next())
                statements.emplace_back(*statement);
        }
        splitter.Finish();
        while (const auto statement = splitter.Next())
            statements.emplace_back(*statement);
    } catch (const EDatabaseError&) {
        return {statements, true};
    }
    return {statements, false};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Taker input(data, size);
    const std::size_t piece = input.Byte() % 7 + 1;
    const QByteArray bytes = input.Rest();
    const std::string_view script(bytes.constData(), std::size_t(bytes.size()));

    const auto whole = Split(script, std::max<std::size_t>(1, script.size()));
    fuzz::Check(whole == Split(script, piece), "pieces are split otherwise than the whole");
    std::vector<std::string> once;
    try {
        ScriptSplitter splitter(script);
        splitter.Finish();
        while (const auto statement = splitter.Next())
            once.emplace_back(*statement);
    } catch (const EDatabaseError&) {
    }
    fuzz::Check(once == whole.first, "the whole text is split otherwise than when fed");
    for (const std::string& statement : whole.first)
        fuzz::Check(!statement.empty() && script.find(statement) != std::string_view::npos,
                    "a statement is empty or not from the script");
    return 0;
}
