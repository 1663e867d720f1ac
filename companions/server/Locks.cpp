// Record edit locks. A lock belongs to one object of one connection, and ends with that connection.
#include "Service.h"

namespace {

struct Client;

struct Lock
{
    int Company;
    int Type;
    QString Record;
    QString Holder;
    const Client* Owner;
    int Object;
};

std::vector<Lock> Locks;

struct Client
{
    ~Client()
    {
        std::erase_if(Locks, [this](const Lock& lock) { return lock.Owner == this; });
    }
};

QJsonObject Success()
{
    return {{"result", "success"}, {"value", ""}};
}

QJsonObject AddEntity(Call& call, int company, int type, const QString& record, const QString& holder, int object)
{
    const Client* client = &call.State<Client>();
    const auto held = std::ranges::find_if(
        Locks, [&](const Lock& lock) { return lock.Company == company && lock.Type == type && lock.Record == record; });
    if (held == Locks.end())
        Locks.push_back({company, type, record, holder, client, object});
    else if (held->Owner != client || held->Object != object)
        return {{"result", "locked"}, {"value", held->Holder}};
    return Success();
}

QJsonObject RemoveOwn(Call& call, int company, int type, const std::function<bool(const Lock&)>& matches)
{
    std::erase_if(Locks, [&](const Lock& lock) {
        return lock.Owner == &call.State<Client>() && lock.Company == company && lock.Type == type && matches(lock);
    });
    return Success();
}

QJsonObject RemoveEntity(Call& call, int company, int type, const QString& record)
{
    return RemoveOwn(call, company, type, [&](const Lock& lock) { return lock.Record == record; });
}

QJsonObject RemoveByObject(Call& call, int company, int type, int object)
{
    return RemoveOwn(call, company, type, [&](const Lock& lock) { return lock.Object == object; });
}

QJsonObject RemoveByHolder(Call&, int company, const QString& holder)
{
    std::erase_if(Locks, [&](const Lock& lock) { return lock.Company == company && lock.Holder == holder; });
    return Success();
}

const Service LockService(ServiceRole::Locks, {{"TMereonEntityMethods.AddEntity", AddEntity},
                                               {"TMereonEntityMethods.RemoveEntity", RemoveEntity},
                                               {"TMereonEntityMethods.RemoveEntityByObjectId", RemoveByObject},
                                               {"TMereonEntityMethods.RemoveEntityByMereonExtraData", RemoveByHolder}});

}  // namespace
