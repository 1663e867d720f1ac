#include "app/shared/Distances.h"

#include "app/DataModule.h"
#include "catalogue/Client.h"
#include "core/QorvanGlobalProcs.h"
#include "touch/dialogs/Messages.h"

namespace {

constexpr Extended EarthRadiusKm = 6371;
constexpr long VisitRangeMetres = 100;

Extended DegToRad(Extended degrees)
{
    return degrees * 3.14159L / 180;
}

Extended Haversine(Extended degrees)
{
    return std::pow(std::sin(DegToRad(degrees) / 2), 2);
}

Extended Degrees(const QString& text)
{
    return StrToFloatDef(text, 0);
}

long Metres(Extended kilometres)
{
    return std::lround(kilometres * 1000);
}

}  // namespace

std::optional<Extended> GetDistanceKm(const QString& latitude1, const QString& longitude1, const QString& latitude2,
                                      const QString& longitude2)
{
    const Extended lat1 = Degrees(latitude1), lon1 = Degrees(longitude1);
    const Extended lat2 = Degrees(latitude2), lon2 = Degrees(longitude2);
    if (lat1 == 0 || lon1 == 0 || lat2 == 0 || lon2 == 0)
        return {};
    const Extended a = std::clamp(Haversine(lat2 - lat1) +
                                      std::cos(DegToRad(lat1)) * std::cos(DegToRad(lat2)) * Haversine(lon2 - lon1),
                                  0.0L, 1.0L);
    return RoundToDigits(EarthRadiusKm * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a)), -3);
}

std::optional<Extended> GetDistanceKm(const TDataModule1& app, const QString& latitude, const QString& longitude)
{
    return GetDistanceKm(app.Position().Latitude, app.Position().Longitude, latitude, longitude);
}

QString DistanceText(const Tu_session& session, std::optional<Extended> kilometres)
{
    if (kilometres.value_or(0) == 0)
        return {};
    return *kilometres >= 1 ? FloatToStr(*kilometres) + u' ' + session.Text(8726_tag)
                            : QString::number(Metres(*kilometres)) + u' ' + session.Text(8728_tag);
}

bool SaveClientLocation(TDataModule1& app, int clientId)
{
    if (!app.Position().IsKnown())
        return false;
    try {
        TBC_Client client(app.Session, clientId);
        client.Client_Latitude = app.Position().Latitude;
        client.Client_Longitude = app.Position().Longitude;
        return client.SaveData();
    } catch (const Exception&) {
        return false;
    }
}

bool CheckLocationForVisit(TDataModule1& app, int clientId)
{
    if (!app.Settings.CheckLocatinForVisit)
        return true;
    const TBC_Client client(app.Session, clientId);
    if (Degrees(client.Client_Latitude) == 0 || Degrees(client.Client_Longitude) == 0) {
        if (app.Position().IsKnown() &&
            ShowConfirmDialog(app.TranslateTag(9902_tag) + u'\r' + app.TranslateTag(9903_tag)))
            SaveClientLocation(app, clientId);
        return true;
    }
    const std::optional<Extended> distance = GetDistanceKm(app, client.Client_Latitude, client.Client_Longitude);
    if (distance && Metres(*distance) <= VisitRangeMetres)
        return true;
    ShowInfoDialog(app.TranslateTag(9901_tag));
    return false;
}
