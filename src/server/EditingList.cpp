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

}  // namespace

TEditingList::TEditingList(Tu_session& session) : FParentSession(session) {}

TEditingList::~TEditingList() = default;

bool TEditingList::Add(LockedRecord type, const QString& recordId, const void* object, int waiterId)
{
    if (FParentSession.Options->DisableEditlist)
        return true;
    if (recordId.isEmpty() || recordId == u"getnewuuid")
        return false;

    IfReachable(&CheckEntityClient(), [&](const TMereonEntityMethodsClient& server) {
        const QJsonValue reply = server.AddEntity(FParentSession.company->Comp_Id, int(type), recordId,
                                                  GetExtraData(waiterId), GetObjectId(type, object));
        if (reply["result"] != "success")
            FParentSession.Refuse(1403, FParentSession.Text(9168_tag) + " \"" +
                                            FParentSession.Labelled(60_tag, reply["value"].toString()) + '"');
    });
    return true;
}

void TEditingList::Delete(LockedRecord type, const QString& recordId)
{
    IfReachable(FConnection.get(), [&](const TMereonEntityMethodsClient& server) {
        server.RemoveEntity(FParentSession.company->Comp_Id, int(type), recordId);
    });
}

void TEditingList::Delete(LockedRecord type, const void* object)
{
    const int objectId = FObjectIds.take({int(type), object});
    if (objectId == 0)
        return;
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

RemoteConnection& TEditingList::CheckEntityClient()
{
    if (!FConnection || !FConnection->Connected() || FHost != FParentSession.Server()) {
        FHost = FParentSession.Server();
        FConnection = ConnectToService(ServiceRole::Locks, FHost);
    }
    return *FConnection;
}
