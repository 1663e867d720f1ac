// The session's record edit locks, which the application server holds so that two people never edit one document.
// While the server is out of reach every edit is granted, without a lock. When the connection that holds them is lost,
// as when the server closes it to make room for others, the list takes them again from a new one: the server keeps
// them for their holder a while (docs/server.md, Shares), so that nobody else is granted a record still being edited.
#pragma once

#include <QHash>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

class RemoteConnection;
class Tu_session;

enum class LockedRecord
{
    Voucher = 34,
    PaperNote = 36,
    Bill = 39,
};

class TEditingList
{
public:
    explicit TEditingList(Tu_session& session);
    ~TEditingList();

    // `object` is the document in memory. False for a record that is not saved yet; raises 1403 when another holds it.
    bool Add(LockedRecord type, const QString& recordId, const void* object, int waiterId = 0);

    // What a document's edit mode does with its lock: takes the record's when editing begins (raising 1403 as Add
    // does), and releases the object's when it ends, since a load or a clearing may already have replaced the id.
    void Hold(LockedRecord type, const QString& recordId, const void* object, bool editing);

    void Delete(LockedRecord type, const QString& recordId);
    // For destructors: it never raises.
    void Delete(LockedRecord type, const void* object);
    // Every lock in the company that is held in this user's, and waiter's, name.
    void DeleteUserList(int waiterId = 0);
    // At a logout: a connection that holds no lock goes, so that the next user's locks are taken on one that proves
    // him (docs/server.md, Shares).
    void LetGo();

private:
    QString GetExtraData(int waiterId) const;
    int GetObjectId(LockedRecord type, const void* object);
    RemoteConnection& CheckEntityClient();
    // Takes again, on the connection just made, the locks that were held on the one lost.
    void TakeAgain();
    void Held(bool changed);

    struct HeldLock
    {
        int Object;
        QString Holder;
    };

    Tu_session& FParentSession;
    std::unique_ptr<RemoteConnection> FConnection;
    QString FHost;
    // The locks granted on FConnection, by record type and id, until they are released.
    QHash<std::pair<int, QString>, HeldLock> FHeld;
    // While some are held, it looks now and then whether their connection has gone, and takes them again.
    QTimer FWatch;
    std::chrono::steady_clock::time_point FLostSince{};
    QHash<std::pair<int, const void*>, int> FObjectIds;
    int FLastObjectId = 0;
};
