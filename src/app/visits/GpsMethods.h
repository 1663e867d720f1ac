// The tracking server's methods. Each waits for its answer, a JSON text whose "type" is "success" or "error".
#pragma once

#include <QDate>
#include <QJsonArray>
#include <functional>

// Who is where.
struct TrackedAgent
{
    QString Latitude, Longitude;
    QString AgentGuide, AgentName;
    QString DeviceGuide, DeviceName;
};

struct VisitReport
{
    QString ClientGuide;
    QString ClientName;
    int Minutes = 0;
    QString Notes;
};

class TGPSMethodsClient
{
public:
    static constexpr int Port = 411;

    using Transport = std::function<QString(const QString& method, const QJsonArray& arguments)>;
    explicit TGPSMethodsClient(Transport transport) : FTransport(std::move(transport)) {}

    static bool Succeeded(const QString& reply);

    QString Authenticate(const QString& user, const QString& password);
    QString GetSubscriptionDetails(const QString& user, const QString& password);
    QString Logout() { return Call("Logout"); }

    QString record_location(const TrackedAgent& agent);
    QString record_visit(const TrackedAgent& agent, const VisitReport& visit, int visitType = 0);

    QString getsalesmanlist() { return Call("getsalesmanlist"); }
    QString getdeviceslist() { return Call("getdeviceslist"); }
    QString getsaleslastlocations() { return Call("getsaleslastlocations"); }
    QString getdeviceslastlocations() { return Call("getdeviceslastlocations"); }
    QString getdevicelocations(QDate from, QDate to, const QString& deviceGuide, int recordType);
    QString getsalelocations(QDate from, QDate to, const QString& agentGuide, int recordType);

private:
    QString Call(const QString& method, const QJsonArray& arguments = {});

    Transport FTransport;
};
