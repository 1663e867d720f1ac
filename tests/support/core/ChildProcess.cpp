#include "support/core/ChildProcess.h"

#include "platform/Descriptors.h"

#include <QCoreApplication>

namespace {

constexpr const char* NameVariable = "TARVO_TEST_CHILD";

QHash<QString, ChildWork::Work>& Known()
{
    static QHash<QString, ChildWork::Work> works;
    return works;
}

}  // namespace

ChildWork::ChildWork(const char* name, Work work) : FName(name)
{
    Known()[FName] = std::move(work);
}

std::unique_ptr<QProcess> ChildWork::Start(const QStringList& arguments) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(NameVariable, FName);
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    EndWithThisProcess(*process);
    process->start(QCoreApplication::applicationFilePath(), arguments);
    return process;
}

void ChildWork::RunAtOnce(int processes, const QStringList& arguments) const
{
    std::vector<std::unique_ptr<QProcess>> children;
    while (std::ssize(children) < processes)
        children.push_back(Start(arguments));
    for (const auto& child : children) {
        child->waitForFinished(300'000);
        EXPECT_TRUE(child->state() == QProcess::NotRunning && child->exitStatus() == QProcess::NormalExit &&
                    child->exitCode() == 0)
            << "A process that ran " << FName.toStdString() << " failed";
    }
}

bool ChildWork::IsChild()
{
    return qEnvironmentVariableIsSet(NameVariable);
}

int ChildWork::RunChild()
{
    try {
        Known().value(qEnvironmentVariable(NameVariable))(QCoreApplication::arguments().mid(1));
        return 0;
    } catch (const std::exception& error) {
        qWarning("%s", error.what());
        return 1;
    }
}
