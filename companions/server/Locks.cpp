// Record edit locks. A lock belongs to one object of one connection: only that connection releases it, and it ends
// with that connection. When the server closes a connection for others' need of room, its locks end visibly: for a
// while others are still told who holds them, and the holder's program may take them again from a new connection,
// which shows the token of the device that was granted them and proves the same user as the one cut off did. The
// device's token is the program's, which every user of that computer shows; their holder's name proves nobody: anyone
// who asks for the record is told it.
#include "Limits.h"
#include "Service.h"

#include <QCryptographicHash>
#include <QSet>

#include <deque>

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

// Long enough for the editor's program to learn that its connection has gone and for a person to finish an edit begun.
constexpr std::chrono::minutes CutOffLockTime{5};

// The locks of connections that the server closed for others' need, by a digest of their record, with the holder that
// others are told of. They are counted as the server's own until they end, within a sixteenth of the room of all; the
// oldest end first beyond it.
struct CutOffHolder
{
    CutOffHolder(const QString& holder, const QByteArray& device, const QString& who)
        : Holder(holder), Device(device), Who(who),
          Counted(Allowance::Server(), 2 * (holder.size() + who.size()) + device.size() + 64)
    {
    }
    const QString Holder;
    const QByteArray Device;  // of the connection that held them; empty when it had no token
    const QString Who;        // whom that connection had proved: empty for nobody
    Room Counted;
};

// Of the token of the device that a connection logged in as, what is kept to know it again: empty for none.
QByteArray DeviceOf(const QString& token)
{
    return token.isEmpty() ? QByteArray() : QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

struct CutOffLock
{
    std::shared_ptr<const CutOffHolder> Of;
    std::chrono::steady_clock::time_point Until;
};

QByteArray DigestOf(const Record& record)
{
    return QCryptographicHash::hash(QString("%1\n%2\n%3").arg(record.Company).arg(record.Type).arg(record.Id).toUtf8(),
                                    QCryptographicHash::Sha256)
        .left(16);
}

QHash<QByteArray, CutOffLock> CutOff;
std::deque<std::pair<QByteArray, std::chrono::steady_clock::time_point>> CutOffInOrder;
Room CutOffRoom{Allowance::Server(), 0};

void EndCutOff(const QByteArray& digest)
{
    if (CutOff.remove(digest))
        CutOffRoom.Resize(CutOffRoom.Bytes() - CutOffLockBytes);
}

// Those whose time has passed, and the oldest beyond their part of the room of all.
void EndCutOffsPassed()
{
    const auto now = std::chrono::steady_clock::now();
    while (!CutOffInOrder.empty() &&
           (CutOffInOrder.front().second <= now || CutOffRoom.Bytes() > Limits().AllMemory / 16)) {
        const auto lock = CutOff.constFind(CutOffInOrder.front().first);
        if (lock != CutOff.cend() && lock->Until == CutOffInOrder.front().second)
            EndCutOff(CutOffInOrder.front().first);
        CutOffInOrder.pop_front();
    }
}

struct Client
{
    ~Client()
    {
        const bool cutOff = Memory && Memory->WasCutOff();
        const auto until = std::chrono::steady_clock::now() + CutOffLockTime;
        const QString who = Memory ? Memory->Who() : QString();
        QHash<QString, std::shared_ptr<const CutOffHolder>> holders;
        for (const Record& record : std::as_const(Held)) {
            const auto lock = Locks.constFind(record);
            if (cutOff) {
                auto& holder = holders[lock->Holder];
                if (!holder)
                    holder = std::make_shared<const CutOffHolder>(lock->Holder, Device, who);
                const QByteArray digest = DigestOf(record);
                EndCutOff(digest);
                CutOff.insert(digest, {holder, until});
                CutOffInOrder.emplace_back(digest, until);
                CutOffRoom.Resize(CutOffRoom.Bytes() + CutOffLockBytes);
            }
            Locks.erase(lock);
        }
        EndCutOffsPassed();
        // The table keeps its room after a flood of locks has gone.
        if (Locks.capacity() > 4 * Locks.size() + 1024)
            Locks.squeeze();
    }

    // Told how many it holds.
    void Count() const
    {
        if (Memory)
            Memory->HoldsLocks(Held.size());
    }

    QSet<Record> Held;
    std::shared_ptr<Allowance> Memory;
    QByteArray Device;  // DeviceOf the connection's token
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
    client.Memory = call.Memory;
    if (client.Device.isEmpty())
        client.Device = DeviceOf(call.Device);
    const Record record{company, type, id};
    if (const auto held = Locks.constFind(record); held != Locks.cend()) {
        if (held->Owner != &client || held->Object != object)
            return {{"result", "locked"}, {"value", held->Holder}};
        return Success();
    }
    EndCutOffsPassed();
    // The holder whose connection was cut off takes it again from the device that it was granted to, as the user whom
    // that connection had proved; anyone else learns who has it. Without a token, nobody can show that he is its
    // holder; another user of the same computer shows the same token but not the same proof. A proof still being
    // checked is waited for.
    const QByteArray digest = CutOff.isEmpty() ? QByteArray() : DigestOf(record);
    if (const auto cut = CutOff.constFind(digest); cut != CutOff.cend()) {
        const CutOffHolder& of = *cut->Of;
        const bool sameDevice = of.Holder == holder && !of.Device.isEmpty() && of.Device == client.Device;
        const bool sameUser = of.Who.isEmpty() || of.Who == call.Memory->Who();
        if (sameDevice && !sameUser && call.AgainOnceProved())
            return {};
        if (!sameDevice || !sameUser)
            return {{"result", "locked"}, {"value", of.Holder}};
    }
    if (client.Held.size() >= Limits().LocksPerConnection)
        throw ERemoteError(QString("A connection may hold at most %1 locks.").arg(Limits().LocksPerConnection));
    call.Memory->Take(BytesOf(record, holder));
    EndCutOff(digest);
    Locks.insert(record, {holder, &client, object});
    client.Held.insert(record);
    client.Count();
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
    client.Count();
    return Success();
}

QJsonObject RemoveEntity(Call& call, int company, int type, const QString& id)
{
    const Record record{company, type, id};
    if (Client& client = call.State<Client>(); client.Held.remove(record)) {
        Release(record, *call.Memory);
        client.Count();
    }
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
