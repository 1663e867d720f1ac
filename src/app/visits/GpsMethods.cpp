#include "app/visits/GpsMethods.h"

namespace {

QJsonArray Arguments(const TrackedAgent& agent)
{
    return {agent.Latitude, agent.Longitude, agent.AgentGuide, agent.AgentName, agent.DeviceGuide, agent.DeviceName};
}

QJsonArray Arguments(QDate from, QDate to, const QString& guide, int recordType)
{
    return {from.year(), from.month(), from.day(), to.year(), to.month(), to.day(), guide, recordType};
}

}  // namespace

bool TGPSMethodsClient::Succeeded(const QString& reply)
{
    return QJsonDocument::fromJson(reply.toUtf8())["type"].toString() == u"success";
}

QString TGPSMethodsClient::Call(const QString& method, const QJsonArray& arguments)
{
    return FTransport("TGPSMethods." + method, arguments);
}

QString TGPSMethodsClient::Authenticate(const QString& user, const QString& password)
{
    return Call("Authenticate", {user, password});
}

QString TGPSMethodsClient::GetSubscriptionDetails(const QString& user, const QString& password)
{
    return Call("GetSubscriptionDetails", {user, password});
}

QString TGPSMethodsClient::record_location(const TrackedAgent& agent)
{
    return Call("record_location", Arguments(agent));
}

QString TGPSMethodsClient::record_visit(const TrackedAgent& agent, const VisitReport& visit, int visitType)
{
    return Call("record_visit",
                Arguments(agent) << visit.ClientGuide << visit.ClientName << visitType << visit.Minutes << visit.Notes);
}

QString TGPSMethodsClient::getdevicelocations(QDate from, QDate to, const QString& deviceGuide, int recordType)
{
    return Call("getdevicelocations", Arguments(from, to, deviceGuide, recordType));
}

QString TGPSMethodsClient::getsalelocations(QDate from, QDate to, const QString& agentGuide, int recordType)
{
    return Call("getsalelocations", Arguments(from, to, agentGuide, recordType));
}
