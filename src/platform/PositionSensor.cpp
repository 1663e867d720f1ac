#include "platform/PositionSensor.h"

#include "platform/Numbers.h"

#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>

namespace {

QGeoPositionInfoSource* Replay(const QString& logFile)
{
    auto* replay = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
    replay->setDevice(new QFile(logFile, replay));
    return replay;
}

QGeoPositionInfoSource* OwnSensor()
{
    constexpr int UpdateIntervalMs = 5000;
    QGeoPositionInfoSource* sensor = QGeoPositionInfoSource::createDefaultSource(nullptr);
    if (sensor)
        sensor->setUpdateInterval(UpdateIntervalMs);
    return sensor;
}

}  // namespace

PositionSensor::PositionSensor(const QString& source, const Listener& listener)
{
    const auto latitude = TryStrToFloat(source.section(u',', 0, 0));
    const auto longitude = TryStrToFloat(source.section(u',', 1));
    if (latitude && longitude)
        listener.OnFix(double(*latitude), double(*longitude));
    else if (source != u"none")
        FSource.reset(source.isEmpty() ? OwnSensor() : Replay(source));
    if (!FSource)
        return;

    using Source = QGeoPositionInfoSource;
    QObject::connect(FSource.get(), &Source::positionUpdated, [listener](const QGeoPositionInfo& fix) {
        if (fix.coordinate().isValid())
            listener.OnFix(fix.coordinate().latitude(), fix.coordinate().longitude());
    });
    QObject::connect(FSource.get(), &Source::errorOccurred, [listener](Source::Error error) {
        if (error != Source::UpdateTimeoutError)
            listener.OnLost();
    });
    FSource->startUpdates();
}

PositionSensor::~PositionSensor() = default;
