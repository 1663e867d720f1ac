#include "support/core/TestProcess.h"

#include "support/DatabaseTest.h"
#include "support/core/ChildProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <csignal>
#include <thread>

namespace {

QString Scratch;

// A database in memory starts and resets much faster.
QString ScratchPattern()
{
    constexpr qint64 Needed = 4LL << 30;
    const QStorageInfo memory("/dev/shm");
    const bool useMemory = memory.isValid() && !memory.isReadOnly() && memory.bytesAvailable() > Needed;
    return (useMemory ? "/dev/shm" : QDir::tempPath()) + "/tarvo-test-XXXXXX";
}

}  // namespace

QString ScratchFolder()
{
    return Scratch;
}

QString ProgramFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../bin") + '/';
}

QString SourceFolder()
{
    return TARVO_SOURCE_DIR "/";
}

int RunTestProcess(int argc, char** argv, const std::function<std::shared_ptr<void>()>& makeApplication)
{
    if (ChildWork::IsChild()) {
        Scratch = qEnvironmentVariable("TARVO_HOME");
        const auto application = makeApplication();
        return ChildWork::RunChild();
    }

    const QTemporaryDir scratch(ScratchPattern());
    Scratch = scratch.path();
    qputenv("TARVO_HOME", Scratch.toUtf8());
    qputenv("XDG_RUNTIME_DIR", Scratch.toUtf8());
    qputenv("TARVO_PRINT_SERVERS", "127.0.0.1");
    qputenv("LC_ALL", "C.UTF-8");
    // A loaded machine, or one under a sanitizer, answers calls more slowly than a site's server does.
    if (!qEnvironmentVariableIsSet("TARVO_REMOTE_WAITS"))
        qputenv("TARVO_REMOTE_WAITS", "10");

    const auto application = makeApplication();
    testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    StopTestServer();
    return result;
}

QT_BEGIN_NAMESPACE

void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << bytes.left(200).toPercentEncoding(" ").toStdString();
}

QT_END_NAMESPACE

void PrintTo(const DateTime& moment, std::ostream* out)
{
    *out << SqlDateTimeStr(moment).toStdString();
}

void PrintTo(const Sql& sql, std::ostream* out)
{
    *out << sql.Text().toStdString();
}

void StopProcess(qint64 process)
{
    ::kill(pid_t(process), SIGSTOP);
    // The signal is only sent: a thread that runs on another processor goes on for a moment.
    const auto stopped = [&] {
        for (const QFileInfo& task :
             QDir(QString("/proc/%1/task").arg(process)).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(task.filePath() + "/stat");
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const QByteArray state = line.mid(line.lastIndexOf(')') + 2, 1);
            if (state != "T" && state != "t")
                return false;
        }
        return true;
    };
    for (const QDeadlineTimer deadline(10'000); !stopped() && !deadline.hasExpired();)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void ContinueProcess(qint64 process)
{
    ::kill(pid_t(process), SIGCONT);
}
