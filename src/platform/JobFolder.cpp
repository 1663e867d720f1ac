#include "platform/JobFolder.h"

#include "platform/Exception.h"
#include "platform/FileLock.h"

#include <QDir>

namespace {

// Held by the job for as long as it runs. The system lifts it when the job ends, however that happens.
constexpr auto InUseFile = ".in-use";

// Making a folder and locking it is one move for whoever cleans the place.
FileLock PlaceLock(const QString& parent, const QString& name)
{
    return FileLock(LockFilePath{QDir(parent).filePath('.' + name + ".lock")});
}

}  // namespace

JobFolder::JobFolder(const QString& parent, const QString& name)
{
    QDir().mkpath(parent);
    FileLock place = PlaceLock(parent, name);
    place.Lock();
    FFolder = std::make_unique<QTemporaryDir>(QDir(parent).absoluteFilePath(name + ".XXXXXX"));
    if (!FFolder->isValid())
        throw Exception("Cannot make a temporary folder: " + FFolder->errorString());
    FInUse = std::make_unique<FileLock>(LockFilePath{FFolder->filePath(InUseFile)});
    if (!FInUse->TryLock())
        throw Exception(QString("Cannot lock \"%1\".").arg(FFolder->path()));
}

JobFolder::~JobFolder() = default;

void RemoveAbandonedJobFolders(const QString& parent, const QString& name)
{
    // An empty name would be the working folder.
    const QDir place(parent);
    if (parent.isEmpty() || !place.exists())
        return;
    FileLock guard = PlaceLock(parent, name);
    guard.Lock();
    for (const QString& folder :
         place.entryList({name + ".??????"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QDir scratch(place.filePath(folder));
        // A folder without the file was made before jobs locked their folders: no job makes one so now.
        if (QFile::exists(scratch.filePath(InUseFile)) &&
            !FileLock(LockFilePath{scratch.filePath(InUseFile)}).TryLock())
            continue;
        scratch.removeRecursively();
    }
}
