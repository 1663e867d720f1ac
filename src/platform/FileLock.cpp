#include "platform/FileLock.h"

#include "platform/Folders.h"

#include <QFile>
#include <QUrl>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::FileLock(const QString& name)
    : FileLock(LockFilePath{GetProgramDataDir("locks") + QUrl::toPercentEncoding(name) + ".lock"})
{
}

FileLock::FileLock(const LockFilePath& file)
    : FDescriptor(open(QFile::encodeName(file.Path).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600))
{
}

FileLock::~FileLock()
{
    if (FDescriptor >= 0)
        close(FDescriptor);
}

bool FileLock::TryLock()
{
    return Apply(LOCK_EX | LOCK_NB);
}

bool FileLock::Lock()
{
    return Apply(LOCK_EX);
}

bool FileLock::LockShared()
{
    return Apply(LOCK_SH);
}

void FileLock::Unlock()
{
    Apply(LOCK_UN);
}

bool FileLock::Apply(int operation)
{
    return TEMP_FAILURE_RETRY(flock(FDescriptor, operation)) == 0;
}
