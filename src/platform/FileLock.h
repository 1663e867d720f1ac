// A lock between processes. The system lifts it when its holder ends, however that happens, and programs that the
// holder starts do not inherit it.
#pragma once

#include <QString>

class FileLock
{
public:
    // Locks of one name in one data folder exclude each other, also within a process.
    explicit FileLock(const QString& name);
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
