// The clients that the delegate may visit, with their distances and what is known of earlier dealings.
#pragma once

#include "app/DataModule.h"
#include "catalogue/Client.h"

struct TClient
{
    bool HasPlace() const { return Lat() != 0 && Lon() != 0; }
    double Lat() const { return double(StrToFloatDef(Latitude, 0)); }
    double Lon() const { return double(StrToFloatDef(Longitude, 0)); }
    QString FullAddress() const;
    // The mobile first.
    QStringList Phones() const;

    int ID = 0;
    QString Name;
    QString Country, City, Region, Street, Address;
    QString TEL, Mobile, Tel2;
    QString Latitude, Longitude;
    std::optional<Extended> Distance;  // kilometres
    Extended Balance = 0;              // as it is shown: rounded as the program rounds a figure
    int TodayVisitId = 0;
    bool isNext = false;  // the first of a fixed route who has had no visit today
};

struct ClientSearch
{
    std::optional<DateTime> RouteDate = {};  // none: all of the device's clients
    QString Barcode = {};                    // overrides all below
    QString Text = {};
    QString City = {};
    QString Region = {};
    QString Street = {};
    int WithinKm = 0;  // 0 is no limit
};

class ClientList
{
public:
    static constexpr int MostClients = 100;

    explicit ClientList(TDataModule1& app) : FApp(app) {}

    // A fixed route keeps its order; other lists start with the nearest client.
    void Search(const ClientSearch& search);
    // The rows behind a search, before the limit on the distance.
    TQuery Select(const ClientSearch& search) const;
    // After the client's card was changed.
    void Reload(int index);
    // False while the device is within 50 m of where the distances were last measured.
    bool RefreshDistances();
    ClientHistory HistoryOf(int clientId) const;

    const QList<TClient>& Clients() const { return FClients; }
    // -1 when there is none.
    int NextIndex() const;

private:
    TClient Read(const class Row& row) const;
    std::optional<Extended> DistanceTo(const QString& latitude, const QString& longitude) const;

    TDataModule1& FApp;
    QList<TClient> FClients;
    DevicePosition FReference;
};

// "Since 1 hour and 5 minutes"; empty during the first minute.
QString ElapsedText(const Tu_session& session, int minutes);
