// Record edit locks. A lock belongs to one object of one connection: only that connection releases it, and it ends
// with that connection.
#include "Limits.h"
#include "Service.h"

#include <QSet>

namespace {

struct Record
{
    int Company;
    int Type;
    QString Id;

    bool operator==(const Record&) const = default;
};

size_t qHash(const Record& record, size_t seed)
{
    return qHashMulti(seed, record.Company, record.Type, record.Id);
}

struct Client;

struct Lock
{
    QString Holder;
    const Client* Owner;
    int Object;
};

QHash<Record, Lock> Locks;

// What a lock takes of the server's memory, near enough: its texts, and its entries in both tables.
qint64 BytesOf(const Record& record, const QString& holder)
{
    return 2 * (record.Id.size() + holder.size()) + 160;
}

struct Client
{
    ~Client()
    {
        for (const Record& record : std::as_const(Held))
            Locks.remove(record);
        // The table keeps its room after a flood of locks has gone.
        if (Locks.capacity() > 4 * Locks.size() + 1024)
            Locks.squeeze();
    }

    QSet<Record> Held;
};

void Release(const Record& record, Allowance& memory)
{
    const auto lock = Locks.constFind(record);
    memory.Give(BytesOf(record, lock->Holder));
    Locks.erase(lock);
}

QJsonObject Success()
{
    return {{"result", "success"}, {"value", ""}};
}

QJsonObject AddEntity(Call& call, int company, int type, const QString& id, const QString& holder, int object)
{
    CheckIdLength(id, "The id of a record");
    CheckIdLength(holder, "The holder of a lock");
    Client& client = call.State<Client>();
    const Record record{company, type, id};
    if (const auto held = Locks.constFind(record); held != Locks.cend()) {
        if (held->Owner != &client || held->Object != object)
            return {{"result", "locked"}, {"value", held->Holder}};
        return Success();
    }
    if (client.Held.size() >= Limits().LocksPerConnection)
        throw ERemoteError(QString("A connection may hold at most %1 locks.").arg(Limits().LocksPerConnection));
    call.Memory->Take(BytesOf(record, holder));
    Locks.insert(record, {holder, &client, object});
    client.Held.insert(record);
    return Success();
}

QJsonObject RemoveOwn(Call& call, const std::function<bool(const Record&, const Lock&)>& matches)
{
    Client& client = call.State<Client>();
    client.Held.removeIf([&](const Record& record) {
        if (!matches(record, *Locks.constFind(record)))
            return false;
        Release(record, *call.Memory);
        return true;
    });
    return Success();
}

QJsonObject RemoveEntity(Call& call, int company, int type, const QString& id)
{
    const Record record{company, type, id};
    if (Client& client = call.State<Client>(); client.Held.remove(record))
        Release(record, *call.Memory);
    return Success();
}

QJsonObject RemoveByObject(Call& call, int company, int type, int object)
{
    return RemoveOwn(call, [&](const Record& record, const Lock& lock) {
        return record.Company == company && record.Type == type && lock.Object == object;
    });
}

QJsonObject RemoveByHolder(Call& call, int company, const QString& holder)
{
    return RemoveOwn(call, [&](const Record& record, const Lock& lock) {
        return record.Company == company && lock.Holder == holder;
    });
}

const Service LockService(ServiceRole::Locks, {{"TMereonEntityMethods.AddEntity", AddEntity},
                                               {"TMereonEntityMethods.RemoveEntity", RemoveEntity},
                                               {"TMereonEntityMethods.RemoveEntityByObjectId", RemoveByObject},
                                               {"TMereonEntityMethods.RemoveEntityByMereonExtraData", RemoveByHolder}});

}  // namespace
