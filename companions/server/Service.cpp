#include "Service.h"

#include "Limits.h"

namespace {

std::vector<const Service*>& Services()
{
    static std::vector<const Service*> services;
    return services;
}

}  // namespace

QString AddressShare(const QHostAddress& address)
{
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4)
        return QHostAddress(ipv4).toString();
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return address.toString();
    Q_IPV6ADDR bytes = address.toIPv6Address();
    std::fill(std::begin(bytes.c) + 8, std::end(bytes.c), quint8(0));
    return QHostAddress(bytes).toString() + "/64";
}

Service::Service(ServiceRole role, std::vector<ServiceMethod> methods, ServiceThread thread)
    : Role(role), Methods(std::move(methods)), Thread(thread)
{
    Services().push_back(this);
}

std::pair<const Service*, const ServiceMethod*> Service::Find(const QString& method)
{
    for (const Service* service : Services()) {
        for (const ServiceMethod& candidate : service->Methods) {
            if (method == QLatin1String(candidate.Name))
                return {service, &candidate};
        }
    }
    return {};
}

void Allowance::Take(qint64 bytes)
{
    if (FHeld + bytes > Limits().ConnectionMemory)
        throw ERemoteError("This connection holds as much as it may.");
    Change(bytes);
}

qint64 Allowance::Reserve()
{
    return std::max<qint64>(1 << 20, Limits().AllMemory / 32);
}

qint64 Allowance::Beyond(qint64 bytes, Tier tier)
{
    const qint64 all = All - AllPending + bytes - Limits().AllMemory;
    if (tier == Tier::Brief)
        return all;
    // What the brief tier does not use of its room is no one else's.
    return std::max(all, all - AllBrief + Reserve());
}

void Allowance::GiveBack()
{
    const std::lock_guard lock(FRoomsLock);
    if (!FEnded.exchange(true)) {
        FPending = FInRooms;
        AllPending += FPending;
    }
    Change(FInRooms - FHeld);
}

const std::shared_ptr<Allowance>& Allowance::Server()
{
    static const auto server = std::make_shared<Allowance>();
    return server;
}

namespace {

std::mutex keptLock;

std::map<QString, std::shared_ptr<Allowance>>& Kept()
{
    static std::map<QString, std::shared_ptr<Allowance>> kept;
    return kept;
}

}  // namespace

std::shared_ptr<Allowance> Allowance::KeptFor(const QString& who, std::function<void()> giveWay)
{
    const std::lock_guard lock(keptLock);
    std::shared_ptr<Allowance>& kept = Kept()[who];
    if (!kept) {
        kept = std::make_shared<Allowance>();
        kept->Identify(who);
        kept->FGiveWay = std::move(giveWay);
    }
    return kept;
}

std::vector<std::shared_ptr<Allowance>> Allowance::AllKept()
{
    const std::lock_guard lock(keptLock);
    std::vector<std::shared_ptr<Allowance>> all;
    for (const auto& [who, kept] : Kept())
        all.push_back(kept);
    return all;
}

void Allowance::Release()
{
    {
        const std::lock_guard lock(FRoomsLock);
        AllPending += FInRooms - FPending;
        FPending = FInRooms;
    }
    if (FGiveWay)
        FGiveWay();
}

Room::Room(std::shared_ptr<Allowance> memory, qint64 bytes, Allowance::Tier tier)
    : FMemory(std::move(memory)), FTier(tier)
{
    Resize(bytes);
}

Room& Room::operator=(Room&& other) noexcept
{
    if (this != &other) {
        Resize(0);
        FMemory = std::move(other.FMemory);
        FBytes = std::exchange(other.FBytes, 0);
        FTier = other.FTier;
    }
    return *this;
}

void Room::Resize(qint64 bytes)
{
    if (!FMemory || bytes == FBytes)
        return;
    const std::lock_guard lock(FMemory->FRoomsLock);
    FMemory->FInRooms += bytes - FBytes;
    if (const qint64 gone = std::min(FBytes - bytes, FMemory->FPending); gone > 0) {
        FMemory->FPending -= gone;
        Allowance::AllPending -= gone;
    }
    if (FTier == Allowance::Tier::Brief)
        Allowance::AllBrief += bytes - FBytes;
    FMemory->Change(bytes - FBytes);
    FBytes = bytes;
}

qint64 Room::HandOver()
{
    if (!FMemory)
        return 0;
    const std::lock_guard lock(FMemory->FRoomsLock);
    FMemory->FInRooms -= FBytes;
    if (FTier == Allowance::Tier::Brief)
        Allowance::AllBrief -= FBytes;
    return std::exchange(FBytes, 0);
}
