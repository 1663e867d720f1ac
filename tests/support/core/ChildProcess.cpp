#include "support/core/ChildProcess.h"

#include "platform/Descriptors.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {

constexpr const char* NameVariable = "TARVO_TEST_CHILD";
constexpr const char* IndexVariable = "TARVO_TEST_CHILD_INDEX";

QHash<QString, ChildWork::Work>& Known()
{
    static QHash<QString, ChildWork::Work> works;
    return works;
}

// How a child ended, with all that it wrote, for the message of a failed test.
std::string Account(int index, QProcess& child)
{
    QString text = QString("Process %1: ").arg(index);
    if (child.state() != QProcess::NotRunning)
        text += "still running after the time allowed";
    else if (child.error() == QProcess::FailedToStart)
        text += "did not start: " + child.errorString();
    else if (child.exitStatus() == QProcess::CrashExit)
        text += "crashed: " + child.errorString();
    else
        text += QString("exited with code %1").arg(child.exitCode());
    const QString output = QString::fromLocal8Bit(child.readAll()).trimmed();
    text += output.isEmpty() ? QString(", writing nothing") : ", writing:\n" + output;
    return text.toStdString();
}

}  // namespace

ChildWork::ChildWork(const char* name, Work work) : FName(name)
{
    Known()[FName] = std::move(work);
}

std::unique_ptr<QProcess> ChildWork::Start(const QStringList& arguments) const
{
    return Start(arguments, 0, QProcess::ForwardedErrorChannel);
}

std::unique_ptr<QProcess> ChildWork::Start(const QStringList& arguments, int index,
                                           QProcess::ProcessChannelMode channels) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(NameVariable, FName);
    environment.insert(IndexVariable, QString::number(index));
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(channels);
    EndWithThisProcess(*process);
    process->start(QCoreApplication::applicationFilePath(), arguments);
    return process;
}

void ChildWork::RunAtOnce(int processes, const QStringList& arguments) const
{
    std::vector<std::unique_ptr<QProcess>> children;
    // Their output is kept for the message of a failure, and read along the way so that a full pipe holds none up.
    while (std::ssize(children) < processes)
        children.push_back(Start(arguments, int(std::ssize(children)), QProcess::MergedChannels));
    const QDeadlineTimer deadline(300'000);
    const auto running = [&] {
        return std::ranges::any_of(children, [](const auto& child) { return child->state() != QProcess::NotRunning; });
    };
    while (running() && !deadline.hasExpired()) {
        for (const auto& child : children)
            child->waitForFinished(10);
    }
    for (int index = 0; index < processes; ++index) {
        QProcess& child = *children[index];
        EXPECT_TRUE(child.state() == QProcess::NotRunning && child.error() != QProcess::FailedToStart &&
                    child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
            << "A process that ran " << FName.toStdString() << " failed. " << Account(index, child);
    }
}

bool ChildWork::IsChild()
{
    return qEnvironmentVariableIsSet(NameVariable);
}

int ChildWork::Index()
{
    return qEnvironmentVariableIntValue(IndexVariable);
}

int ChildWork::RunChild()
{
    try {
        Known().value(qEnvironmentVariable(NameVariable))(QCoreApplication::arguments().mid(1));
        return 0;
    } catch (const std::exception& error) {
        qWarning("%s", error.what());
    } catch (...) {
        qWarning("An exception that is not a std::exception");
    }
    return 1;
}
