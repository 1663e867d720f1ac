#include "support/server/NetworkNamespace.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

constexpr char Inside[] = "TARVO_TEST_IN_NETWORK_NAMESPACE";

}  // namespace

bool InsideNetworkNamespace()
{
    return qEnvironmentVariableIsSet(Inside);
}

bool InNetworkNamespace()
{
    if (InsideNetworkNamespace())
        return true;
    if (QStandardPaths::findExecutable("ip").isEmpty() || QProcess::execute("unshare", {"-n", "true"}) != 0) {
        [] { GTEST_SKIP() << "no network namespace here"; }();
        return false;
    }
    QProcess inside;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(Inside, "1");
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString setUp = QString("ip link set lo up && ip -6 addr add %1/64 dev lo nodad && "
                                  "ip -6 route add local 2001:db8::/32 dev lo && "
                                  "sysctl -qw net.ipv6.ip_nonlocal_bind=1 && exec \"$0\" \"$@\"")
                              .arg(ServerOnIPv6);
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    inside.start("unshare",
                 QStringList{"-n", "sh", "-c", setUp, QCoreApplication::applicationFilePath(),
                             "--gtest_filter=" + QString::fromLatin1(test.test_suite_name()) + '.' + test.name(),
                             // What the run prints beyond its own lines: its failures only, as this one names it.
                             "--gtest_brief=1"});
    // That run bounds its own waits, and the test program's timeout ends one that hangs.
    EXPECT_TRUE(inside.waitForFinished(-1));
    EXPECT_EQ(inside.exitCode(), 0) << "the test in its own network namespace failed";
    return false;
}
