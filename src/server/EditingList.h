// The session's record edit locks, which the application server holds so that two people never edit one document.
// While the server is out of reach every edit is granted, without a lock.
#pragma once

#include <QHash>
#include <QString>
#include <memory>

class RemoteConnection;
class Tu_session;

enum class LockedRecord
{
    Voucher = 34,
    Bill = 39,
};

class TEditingList
{
public:
    explicit TEditingList(Tu_session& session);
    ~TEditingList();

    // `object` is the document in memory. False for a record that is not saved yet; raises 1403 when another holds it.
    bool Add(LockedRecord type, const QString& recordId, const void* object, int waiterId = 0);

    void Delete(LockedRecord type, const QString& recordId);
    // For destructors: it never raises.
    void Delete(LockedRecord type, const void* object);
    // Every lock in the company that is held in this user's, and waiter's, name.
    void DeleteUserList(int waiterId = 0);

private:
    QString GetExtraData(int waiterId) const;
    int GetObjectId(LockedRecord type, const void* object);
    RemoteConnection& CheckEntityClient();

    Tu_session& FParentSession;
    std::unique_ptr<RemoteConnection> FConnection;
    QString FHost;
    QHash<std::pair<int, const void*>, int> FObjectIds;
    int FLastObjectId = 0;
};
