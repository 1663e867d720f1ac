#include "platform/Desktop.h"

#include "platform/Processes.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

bool HasDialer()
{
    constexpr int PatienceMs = 2000;
    QProcess query;
    query.start("xdg-mime", {"query", "default", "x-scheme-handler/tel"});
    return query.waitForFinished(PatienceMs) && !query.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool DialPhoneNumber(const QString& number)
{
    QString digits;
    for (const QChar sign : number) {
        if (sign.isDigit())
            digits += QString::number(sign.digitValue());
        else if (sign == u'+' && digits.isEmpty())
            digits += sign;
    }
    return !digits.isEmpty() && HasDialer() && QProcess::startDetached("xdg-open", {"tel:" + digits});
}

bool OpenCamera()
{
    for (const char* name : {"snapshot", "cheese", "kamoso", "plasma-camera", "megapixels", "guvcview"})
        if (const QString program = QStandardPaths::findExecutable(name); !program.isEmpty())
            return ShellOpen(program);
    return false;
}
