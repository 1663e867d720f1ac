#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>

QString GetTempDirectory()
{
    return QDir::tempPath() + '/';
}

QString GetSpecialFolder(QStandardPaths::StandardLocation folder)
{
    return QStandardPaths::writableLocation(folder);
}

QString GetCommonAppDataDir()
{
    QString root = qEnvironmentVariable("TARVO_HOME");
    if (root.isEmpty()) {
        const QString userData = GetSpecialFolder(QStandardPaths::GenericDataLocation);
        if (userData.isEmpty())
            return {};
        root = userData + "/tarvo";
    }
    root = QDir(root).absolutePath();
    return CreatePrivateDir(root) ? root : QString();
}

QString GetProgramDataDir(const QString& subFolder, bool useProgramFolder)
{
    const QString root = GetCommonAppDataDir();
    if (root.isEmpty())
        return useProgramFolder ? GetProgramDir() : QString();
    const QString folder = root + '/' + subFolder;
    CreatePrivateDir(folder);
    return folder + '/';
}

QString GetSettingsDir()
{
    return GetProgramDataDir("{C57FE420-6939-4E16-A1BD-CAA50C9F1884}");
}

QString GetProgramDir()
{
    // Unlike QCoreApplication, this answers before the application object exists.
    return QFileInfo(QFileInfo("/proc/self/exe").canonicalFilePath()).path() + '/';
}

bool CreatePrivateDir(const QString& path)
{
    const QFileInfo folder(QDir(path).absolutePath());
    if (folder.exists())
        return folder.isDir();
    // Another process may make it at the same moment, so what counts is that it is there afterwards.
    if (CreatePrivateDir(folder.path()))
        QDir().mkdir(folder.filePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QFileInfo(folder.filePath()).isDir();
}
