#include "Service.h"

#include "Limits.h"

namespace {

std::vector<const Service*>& Services()
{
    static std::vector<const Service*> services;
    return services;
}

}  // namespace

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

qint64 Allowance::FreeRoom()
{
    return Limits().AllMemory - All + AllGivingWay;
}

void Allowance::GiveBack()
{
    const std::lock_guard lock(FRoomsLock);
    Change(FInRooms - FHeld);
}

const std::shared_ptr<Allowance>& Allowance::Server()
{
    static const auto server = std::make_shared<Allowance>();
    return server;
}

Room::Room(std::shared_ptr<Allowance> memory, qint64 bytes) : FMemory(std::move(memory))
{
    Resize(bytes);
}

Room& Room::operator=(Room&& other) noexcept
{
    if (this != &other) {
        Resize(0);
        FMemory = std::move(other.FMemory);
        FBytes = std::exchange(other.FBytes, 0);
    }
    return *this;
}

void Room::Resize(qint64 bytes)
{
    if (!FMemory || bytes == FBytes)
        return;
    const std::lock_guard lock(FMemory->FRoomsLock);
    FMemory->FInRooms += bytes - FBytes;
    FMemory->Change(bytes - FBytes);
    FBytes = bytes;
}
