// The bounds that keep one client from starving the others: keys of [Services] in config.ini (docs/server.md), read
// once when the server starts.
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QString>
#include <chrono>

struct ServerLimits
{
    int Connections = 400;  // below the usual limit of open files
    int ConnectionsPerAddress = 100;
    std::chrono::milliseconds TimeToLogIn{5000};
    // Of a message from a client that has logged in, and of what waits to be sent to one.
    qsizetype LongestMessage = 16 << 20;
    int LocksPerConnection = 1000;
    // Wrong passwords of one account from one address that are checked at once; each further one waits twice as
    // long as the one before, up to the longest pause.
    int FreeLoginFailures = 5;
    std::chrono::seconds LongestLoginPause{60};
    // Bytes of the tracking server's records.
    qint64 TrackingLog = qint64(1) << 30;
};

// Raises, naming the key, when a setting is no positive number.
const ServerLimits& Limits();

// Slows the guessing of passwords: one count for each account at each address. Not thread-safe.
class LoginThrottle
{
public:
    // Zero when a login may be checked now.
    std::chrono::milliseconds Wait(const QString& user, const QHostAddress& from) const;
    void Failed(const QString& user, const QHostAddress& from);
    void Succeeded(const QString& user, const QHostAddress& from);

private:
    struct Failures
    {
        int Count = 0;
        std::chrono::steady_clock::time_point Last;
    };

    static QString Key(const QString& user, const QHostAddress& from);
    void Forget(std::chrono::steady_clock::time_point now);

    QHash<QString, Failures> FFailures;
};

// The login of a GPS account, slowed as the service accounts' are. Any thread may call it.
bool CheckGpsLogin(const QString& user, const QString& password, const QHostAddress& from);
