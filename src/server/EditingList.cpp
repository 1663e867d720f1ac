#include "server/EditingList.h"

#include "catalogue/stock/StorFunctions.h"
#include "core/ServiceSettings.h"
#include "server/proxies/LockProxy.h"
#include "session/BC_Usersession.h"
#include "session/Company.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"

namespace {

// A server that is away holds no lock of ours: it has freed them with the connection.
template <class Work>
void IfReachable(RemoteConnection* connection, const Work& work)
{
    if (!connection || !connection->Connected())
        return;
    try {
        work(TMereonEntityMethodsClient(*connection));
    } catch (const EServerUnreachable&) {
    }
}

// How often a list that holds locks looks at its connection, and how long it tries to take them again after losing it:
// as long as the server keeps them for their holder.
constexpr std::chrono::seconds WatchEvery{10};
constexpr std::chrono::minutes TakeAgainFor{5};

}  // namespace

TEditingList::TEditingList(Tu_session& session) : FParentSession(session)
{
    FWatch.setInterval(WatchEvery);
    FWatch.callOnTimeout([this] {
        if (FConnection && !FConnection->Connected())
            CheckEntityClient();
    });
}

TEditingList::~TEditingList() = default;

bool TEditingList::Add(LockedRecord type, const QString& recordId, const void* object, int waiterId)
{
    if (FParentSession.Options->DisableEditlist)
        return true;
    if (recordId.isEmpty() || recordId == u"getnewuuid")
        return false;

    try {
        IfReachable(&CheckEntityClient(), [&](const TMereonEntityMethodsClient& server) {
            const QString holder = GetExtraData(waiterId);
            const int objectId = GetObjectId(type, object);
            const QJsonValue reply =
                server.AddEntity(FParentSession.company->Comp_Id, int(type), recordId, holder, objectId);
            if (reply["result"] != "success")
                FParentSession.Refuse(1403, FParentSession.Text(9168_tag) + " \"" +
                                                FParentSession.Labelled(60_tag, reply["value"].toString()) + '"');
            FHeld.insert({int(type), recordId}, {objectId, holder});
            Held(true);
        });
    } catch (const ERemoteError&) {
        // The server answered with a refusal of its own, such as having no room for the lock now: its words are the
        // server's, not the user's.
        FParentSession.Refuse(1403, 7305_tag);
    }
    return true;
}

void TEditingList::Hold(LockedRecord type, const QString& recordId, const void* object, bool editing)
{
    if (editing)
        Add(type, recordId, object);
    else
        Delete(type, object);
}

void TEditingList::Delete(LockedRecord type, const QString& recordId)
{
    Held(FHeld.remove({int(type), recordId}));
    IfReachable(FConnection.get(), [&](const TMereonEntityMethodsClient& server) {
        server.RemoveEntity(FParentSession.company->Comp_Id, int(type), recordId);
    });
}

void TEditingList::Delete(LockedRecord type, const void* object)
{
    const int objectId = FObjectIds.take({int(type), object});
    if (objectId == 0)
        return;
    Held(FHeld.removeIf([&](const auto& lock) { return lock.key().first == int(type) && lock->Object == objectId; }) >
         0);
    try {
        IfReachable(FConnection.get(), [&](const TMereonEntityMethodsClient& server) {
            server.RemoveEntityByObjectId(FParentSession.company->Comp_Id, int(type), objectId);
        });
    } catch (const ERemoteError&) {
        // The lock then ends with the connection.
    }
}

void TEditingList::DeleteUserList(int waiterId)
{
    const QString holder = GetExtraData(waiterId);
    Held(FHeld.removeIf([&](const auto& lock) { return lock->Holder == holder; }) > 0);
    IfReachable(&CheckEntityClient(), [&](const TMereonEntityMethodsClient& server) {
        server.RemoveEntityByMereonExtraData(FParentSession.company->Comp_Id, GetExtraData(waiterId));
    });
}

QString TEditingList::GetExtraData(int waiterId) const
{
    const QString& user = FParentSession.user->Name;
    return waiterId == 0 ? user : user + " / " + FParentSession.StorFunctions->GetGarsonName(waiterId);
}

int TEditingList::GetObjectId(LockedRecord type, const void* object)
{
    int& id = FObjectIds[{int(type), object}];
    if (id == 0)
        id = ++FLastObjectId;
    return id;
}

void TEditingList::LetGo()
{
    if (FHeld.isEmpty())
        FConnection.reset();
}

RemoteConnection& TEditingList::CheckEntityClient()
{
    if (!FConnection || !FConnection->Connected() || FHost != FParentSession.Server()) {
        if (FHost != FParentSession.Server())
            FHeld.clear();
        FHost = FParentSession.Server();
        FConnection = ConnectToService(ServiceRole::Locks, FHost);
        TakeAgain();
    }
    return *FConnection;
}

void TEditingList::TakeAgain()
{
    if (FHeld.isEmpty())
        return;
    const auto now = std::chrono::steady_clock::now();
    if (FLostSince == std::chrono::steady_clock::time_point())
        FLostSince = now;
    // Another may have been granted one meanwhile, after the server had ended it: it is not ours any more.
    FHeld.removeIf([&](const auto& lock) {
        try {
            if (!FConnection->Connected())
                return now - FLostSince > TakeAgainFor;
            const QJsonValue reply = TMereonEntityMethodsClient(*FConnection)
                                         .AddEntity(FParentSession.company->Comp_Id, lock.key().first,
                                                    lock.key().second, lock->Holder, lock->Object);
            return reply["result"] != "success";
        } catch (const ERemoteError&) {
            return now - FLostSince > TakeAgainFor;
        }
    });
    if (FConnection->Connected())
        FLostSince = {};
    Held(true);
}

void TEditingList::Held(bool changed)
{
    if (!changed)
        return;
    if (FHeld.isEmpty())
        FWatch.stop();
    else if (!FWatch.isActive())
        FWatch.start();
}
