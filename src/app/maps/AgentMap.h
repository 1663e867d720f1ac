// The clients of a list beside the tracking server's map, which draws them and the way to them.
#pragma once

#include <QString>
#include <optional>

class ClientList;
struct DevicePosition;
struct TClient;
class TDataModule1;

// Answers the index of the chosen client, or nothing when the map was cancelled.
std::optional<int> ShowAgentMap(TDataModule1& app, ClientList& list, int index);

// Marks the device and those of the clients that have coordinates, and draws the route through them.
QString AgentMapScript(const DevicePosition& device, const QList<TClient>& clients);
