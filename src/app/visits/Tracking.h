// Follows the device's position, and reports it and every closed visit to the tracking server. All calls are made in
// order on a worker, so a slow server holds nothing up; a report that fails is dropped.
#pragma once

#include "platform/DateTime.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

class PositionSensor;
class TDataModule1;
class TGPSMethodsClient;

struct VisitReport
{
    QString ClientGuide;
    QString ClientName;
    int Minutes = 0;
    QString Notes;
};

class GpsTracking : public QObject
{
    Q_OBJECT

public:
    explicit GpsTracking(TDataModule1& app);
    // Logs out, without waiting long.
    ~GpsTracking() override;

    // After a login: starts the sensor and, when the device has a GPS account, the tracking.
    void Start();
    // Logs in to the server anew.
    void InitGpsTracking();
    // What the timer does every five minutes.
    void Tick();
    // Whether a report went on its way.
    bool SendLocation();
    bool SendVisit(const VisitReport& visit);

    bool Enabled() const { return !FUser.trimmed().isEmpty() && !FPassword.trimmed().isEmpty(); }
    bool Authenticated() const { return FAuthenticated; }
    // It holds the password and the device's token: never show or log it.
    QUrl AgentMapAddress() const;

signals:
    // The outcome of every attempt to log in.
    void ActiveChanged(bool active);

private:
    class Line;

    void StartSensor();
    bool Send(std::function<void(const TGPSMethodsClient&)> report);

    TDataModule1& FApp;
    QString FUser;
    QString FPassword;
    bool FAuthenticated = false;
    DateTime FLastAuthentication;
    QTimer TimerLocation;
    std::unique_ptr<Line> FLine;
    std::unique_ptr<PositionSensor> FSensor;
};
