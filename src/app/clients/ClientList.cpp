#include "app/clients/ClientList.h"

#include "app/shared/Distances.h"
#include "core/sql/WorkTables.h"
#include "session/Dc_Functions.h"

#include <numbers>

namespace {

constexpr Extended SignificantMoveKm = 0.05L;

Sql SelectClients()
{
    return Sql(
        R"(select c1.Client_ID, c1.Client_Name, c1.Client_EName, c1.Client_country, c1.Client_city, c1.Client_region,
                         c1.Client_street, c1.Client_Address, c1.Client_TEL, c1.Client_Mobile, c1.Client_tel2,
                         c1.Client_Latitude, c1.Client_Longitude,
                         (select Acc_Balance from acc_account where Acc_Id = c1.Client_Acc_ID) as Acc_Balance,
                         (select max(vst_id) from tarvo_visits
                          where cli_id = c1.Client_ID and vst_indate >= {} and vst_indate < {}) as vst_id
                  from client c1)",
        Today(), Today().AddDays(1));
}

Sql Contains(const Sql& column, const QString& text)
{
    return SqlIf(!text.trimmed().isEmpty(), Sql("{} like {}", column, SqlLikeStr(text.trimmed())));
}

Sql Conditions(const ClientSearch& search)
{
    const auto hasBarcode = [](const QString& code) {
        return SqlIf(!code.trimmed().isEmpty(), Sql("c1.ClientBarcode = {}", QuotedSqlStr(code)));
    };
    if (!search.Barcode.isEmpty())
        return hasBarcode(search.Barcode);
    return AllOf({AnyOf({Contains("c1.Client_Name", search.Text), Contains("c1.Client_EName", search.Text),
                         hasBarcode(search.Text)}),
                  Contains("c1.Client_city", search.City), Contains("c1.Client_region", search.Region),
                  Contains("c1.Client_street", search.Street)});
}

// So that the limit on the rows cuts off the far clients. A flat earth is exact enough for that.
Sql NearestFirst(const DevicePosition& device)
{
    if (!device.IsKnown())
        return "c1.Client_ID";
    const Extended latitude = StrToFloatDef(device.Latitude, 0);
    return Sql("pow(c1.Client_Latitude - {}, 2) + pow((c1.Client_Longitude - {}) * {}, 2), c1.Client_ID", latitude,
               StrToFloatDef(device.Longitude, 0), std::cos(latitude * std::numbers::pi / 180));
}

QStringList NonEmpty(const QStringList& texts)
{
    QStringList kept;
    for (const QString& text : texts)
        if (!text.trimmed().isEmpty())
            kept << text.trimmed();
    return kept;
}

}  // namespace

QString TClient::FullAddress() const
{
    return JoinedAddress({Country, City, Region, Street, Address});
}

QStringList TClient::Phones() const
{
    return NonEmpty({Mobile, TEL, Tel2});
}

TQuery ClientList::Select(const ClientSearch& search) const
{
    const TBC_Pocket& device = FApp.Pocket;
    const bool onRoute = search.RouteDate || device.ForeDelway;
    WorkTables tables(*FApp.Session.Connection);
    Sql sql = SelectClients();
    if (onRoute) {
        device.GetDevSchedule(search.RouteDate.value_or(Today()), tables, "Schedule_TEMP");
        sql += "join Schedule_TEMP on Schedule_TEMP.Client_ID = c1.Client_ID";
    }
    sql += Sql("where true") + device.AddClientCondition("c1") + Clause("and", Conditions(search));
    sql += Sql("order by {} limit {}", onRoute ? Sql("detid") : NearestFirst(FApp.Position()), MostClients);
    return FApp.Session.Connection->Query(sql);
}

void ClientList::Search(const ClientSearch& search)
{
    const bool fixedRoute = FApp.Pocket.ForeDelway;
    const bool limited = !fixedRoute && search.WithinKm > 0 && search.Barcode.isEmpty();
    const TQuery rows = Select(search);
    FClients.clear();
    FReference = FApp.Position();
    for (const Row& row : rows)
        if (const TClient client = Read(row); !limited || client.Distance.value_or(0) < search.WithinKm)
            FClients << client;

    if (!fixedRoute)
        std::ranges::stable_sort(FClients, {},
                                 [](const TClient& client) { return client.Distance.value_or(HUGE_VALL); });
    else if (const auto next = std::ranges::find(FClients, 0, &TClient::TodayVisitId); next != FClients.end())
        next->isNext = true;
}

TClient ClientList::Read(const Row& row) const
{
    TClient client;
    client.ID = row["Client_ID"].AsInteger();
    client.Name = FApp.Session.Name(row["Client_Name"].AsString(), row["Client_EName"].AsString());
    client.Country = row["Client_country"].AsString();
    client.City = row["Client_city"].AsString();
    client.Region = row["Client_region"].AsString();
    client.Street = row["Client_street"].AsString();
    client.Address = row["Client_Address"].AsString();
    client.TEL = row["Client_TEL"].AsString();
    client.Mobile = row["Client_Mobile"].AsString();
    client.Tel2 = row["Client_tel2"].AsString();
    client.Latitude = row["Client_Latitude"].AsString();
    client.Longitude = row["Client_Longitude"].AsString();
    client.Distance = DistanceTo(client.Latitude, client.Longitude);
    // The grid's picture alone would take a half cent up, where the card and the reports go to the even cent.
    client.Balance = FApp.Session.Functions->RoundVal(row["Acc_Balance"].AsFloat());
    client.TodayVisitId = row["vst_id"].AsInteger();
    return client;
}

void ClientList::Reload(int index)
{
    TClient& client = FClients[index];
    const bool wasNext = client.isNext;
    for (const Row& row : FApp.Session.Connection->Query(SelectClients() + Sql("where c1.Client_ID = {}", client.ID)))
        client = Read(row);
    client.isNext = wasNext;
}

std::optional<Extended> ClientList::DistanceTo(const QString& latitude, const QString& longitude) const
{
    return GetDistanceKm(FReference.Latitude, FReference.Longitude, latitude, longitude);
}

bool ClientList::RefreshDistances()
{
    const DevicePosition& device = FApp.Position();
    if (FClients.isEmpty() || !device.Available || !device.IsKnown())
        return false;
    if (const auto moved = DistanceTo(device.Latitude, device.Longitude); moved && *moved <= SignificantMoveKm)
        return false;
    FReference = device;
    for (TClient& client : FClients)
        client.Distance = DistanceTo(client.Latitude, client.Longitude);
    return true;
}

ClientHistory ClientList::HistoryOf(int clientId) const
{
    return TBC_Client::History(FApp.Session, clientId);
}

int ClientList::NextIndex() const
{
    const auto next = std::ranges::find(FClients, true, &TClient::isNext);
    return next == FClients.end() ? -1 : int(next - FClients.begin());
}

QString ElapsedText(const Tu_session& session, int minutes)
{
    QStringList parts;
    if (minutes >= 60)
        parts << QString::number(minutes / 60) + u' ' + session.Text(918_tag);
    if (minutes % 60 > 0)
        parts << QString::number(minutes % 60) + u' ' + session.Text(759_tag);
    return parts.isEmpty() ? QString()
                           : session.Text(3360_tag) + u' ' + parts.join(u' ' + session.Text(3361_tag) + u' ');
}
