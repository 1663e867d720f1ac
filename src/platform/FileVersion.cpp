#include "platform/FileVersion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QVersionNumber>

QString GetFileVersionStr(const QString& fileName)
{
    QList<int> numbers = QVersionNumber::fromString(GetFileVersionInfoValue(fileName, "FileVersion")).segments();
    if (numbers.isEmpty())
        return {};
    numbers.resize(4, 0);
    return QVersionNumber(numbers).toString();
}

QString GetFileVersionInfoValue(const QString& fileName, const QString& key)
{
    if (QFileInfo(fileName).canonicalFilePath() != QFileInfo("/proc/self/exe").canonicalFilePath())
        return {};
    if (key == "FileVersion" || key == "ProductVersion")
        return QCoreApplication::applicationVersion();
    if (key == "ProductName")
        return QCoreApplication::applicationName();
    return key == "CompanyName" ? QCoreApplication::organizationName() : QString();
}
