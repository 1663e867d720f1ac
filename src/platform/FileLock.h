// A lock between processes. The system lifts it when its holder ends, however that happens, and programs that the
// holder starts do not inherit it.
#pragma once

#include <QString>

// A lock held on a file of one's own choosing, rather than on a name in the data folder.
struct LockFilePath
{
    QString Path;
};

class FileLock
{
public:
    // Locks of one name in one data folder exclude each other, also within a process.
    explicit FileLock(const QString& name);
    explicit FileLock(const LockFilePath& file);
    ~FileLock();
    Q_DISABLE_COPY_MOVE(FileLock)

    // All answer false when the lock file cannot be made.
    bool TryLock();
    bool Lock();
    bool LockShared();
    void Unlock();

private:
    bool Apply(int operation);

    int FDescriptor;
};
