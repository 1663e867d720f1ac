// Tells where the device is, in decimal degrees.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QGeoPositionInfoSource;

class PositionSensor
{
public:
    struct Listener
    {
        std::function<void(double latitude, double longitude)> OnFix;
        std::function<void()> OnLost;
    };

    // `source` is "latitude,longitude" for a fixed spot, the path of an NMEA log to replay, "none", or empty for the
    // computer's own sensor. A fixed spot is told at once.
    PositionSensor(const QString& source, const Listener& listener);
    ~PositionSensor();

private:
    std::unique_ptr<QGeoPositionInfoSource> FSource;
};
