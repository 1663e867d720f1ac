// Distances on the earth, and the rule that a visit begins at the client's door. Coordinates are decimal degrees as
// texts; one that is 0, or no number, is unknown.
#pragma once

#include "platform/Numbers.h"

class TDataModule1;
class Tu_session;

// Rounded to metres. Nothing when a coordinate is unknown.
std::optional<Extended> GetDistanceKm(const QString& latitude1, const QString& longitude1, const QString& latitude2,
                                      const QString& longitude2);
// From the device.
std::optional<Extended> GetDistanceKm(const TDataModule1& app, const QString& latitude, const QString& longitude);
// Kilometres, or metres below one; empty for none.
QString DistanceText(const Tu_session& session, std::optional<Extended> kilometres);

// Gives the client the device's position. False when that is unknown, or the card breaks a rule.
bool SaveClientLocation(TDataModule1& app, int clientId);

// Whether a visit may start here, where the settings care; it tells the user why not. For a client without coordinates
// it offers to store the present ones.
bool CheckLocationForVisit(TDataModule1& app, int clientId);
