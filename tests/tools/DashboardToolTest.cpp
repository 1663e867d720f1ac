// The dashboard program as a person starts it on the demo company, also as root.
#include "platform/Descriptors.h"
#include "support/core/TestProcess.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DashboardTool, StartsAndDrawsItsPageAndSaysOnTheTerminalWhatItDoesOfItsOwn)
{
    const QTemporaryDir folder;
    const QString picture = folder.filePath("dashboard.png");
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // As it is started from a terminal: nothing tells the web engine how to run.
    environment.remove("QTWEBENGINE_DISABLE_SANDBOX");
    environment.remove("QTWEBENGINE_CHROMIUM_FLAGS");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    tool.setProcessEnvironment(environment);
    tool.start(ProgramFolder() + "tarvo-db",
               {"sh", "-c",
                R"("$0/tarvo-demo" >/dev/null && exec "$0/tarvo-dashboard" --sample --lang en --screenshot "$1")",
                ProgramFolder(), picture});
    ASSERT_TRUE(tool.waitForFinished(300'000));
    const QString said = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_EQ(tool.exitCode(), 0) << said.toStdString();
    QFile drawn(picture);
    ASSERT_TRUE(drawn.open(QIODevice::ReadOnly)) << said.toStdString();
    EXPECT_TRUE(drawn.read(4) == "\x89PNG");
    EXPECT_GT(drawn.size(), 10'000) << "a window with the menu and the sections";
    EXPECT_EQ(said.contains("without its sandbox"), IsSuperUser()) << said.toStdString();
}

}  // namespace
