// The workbench program as a person starts it on the demo company with a name that it cannot open.
#include "session/Languages.h"
#include "support/core/TestProcess.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What cannot be opened, or a login that is refused, is said in the language asked for, not as the database's own
// English error; the window stays open on the first two, with the boxes of tables and reports.
TEST(WorkbenchTool, SaysInTheUsersLanguageWhatItCannotOpen)
{
    const TBC_LanguagesList languages(ProgramFolder());
    const QTemporaryDir folder;
    const QString picture = folder.filePath("workbench.png");
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    tool.setProcessEnvironment(environment);
    // Each case writes its exit code after what it said, between lines of its own.
    tool.start(ProgramFolder() + "tarvo-db", {"sh", "-c", R"(
                    "$0/tarvo-demo" >/dev/null || exit
                    for lang in ar en; do
                        for ask in "--table nosuch" "--report nosuch" "--report 99999" "--user admin --password wrong"; do
                            echo "== $lang $ask" >&2
                            "$0/tarvo-workbench" --lang $lang $ask --screenshot "$1"
                            echo "== ended $?" >&2
                        done
                    done)",
                                              ProgramFolder(), picture});
    ASSERT_TRUE(tool.waitForFinished(300'000));
    const QString said = QString::fromUtf8(tool.readAllStandardError());
    ASSERT_EQ(tool.exitCode(), 0) << said.toStdString();

    for (const char* code : {"ar", "en"}) {
        TBC_Languages& language = *(QString(code) == "ar" ? languages.GetArabicLang() : languages.GetEnglischLang());
        const std::tuple<QString, QString, int> cases[] = {
            {"--table nosuch", language.TranslateLang(9960_tag) + ": nosuch", 0},
            {"--report nosuch", language.TranslateLang(9961_tag) + ": nosuch", 0},
            {"--report 99999", language.TranslateLang(9961_tag) + ": 99999", 0},
            {"--user admin --password wrong", language.TranslateLang(2909_tag), 1},
        };
        for (const auto& [ask, message, exitCode] : cases) {
            SCOPED_TRACE(QString("%1 %2").arg(code, ask).toStdString());
            const QString header = QString("== %1 %2\n").arg(code, ask);
            ASSERT_TRUE(said.contains(header)) << said.toStdString();
            const QString output = said.section(header, 1).section("== ended ", 0, 0);
            const int ended = said.section(header, 1).section("== ended ", 1).section('\n', 0, 0).toInt();
            EXPECT_FALSE(message.isEmpty());
            EXPECT_TRUE(output.contains(message)) << output.toStdString();
            EXPECT_FALSE(output.contains("could not start")) << output.toStdString();
            EXPECT_EQ(ended, exitCode) << output.toStdString();
        }
    }
}

}  // namespace
