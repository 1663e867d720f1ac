// The bounds that keep one client from starving the others: keys of [Services] in config.ini (docs/server.md), read
// once when the server starts.
#pragma once

#include "DeviceTokens.h"

#include <QHash>
#include <QHostAddress>
#include <QString>
#include <chrono>
#include <functional>
#include <list>
#include <optional>

struct ServerLimits
{
    int Connections = 400;  // below the usual limit of open files
    int ConnectionsPerAddress = 100;
    // Of the connections that have not logged in yet: beyond it, older ones give way to new ones.
    int ConnectionsNotLoggedIn = Connections / 2;
    std::chrono::milliseconds TimeToLogIn{5000};
    // Of the connections that the system has completed for a port and the server has not taken in yet, within the
    // system's own bound (somaxconn): beyond it the system drops a newcomer's first packet, whoever it comes from.
    int ListenBacklog = 1024;
    // Of a message from a client that has logged in.
    qsizetype LongestMessage = 16 << 20;
    int LocksPerConnection = 1000;
    // Characters of a lock's record and holder, and of a channel's name, client id and callback id.
    qsizetype LongestId = 2048;
    // Bytes that one connection holds: what it costs of itself, its locks and channel, what it has sent in part and
    // what waits to be sent to it; and what all connections of all ports hold together, with what the server keeps.
    qint64 ConnectionMemory = (64 << 20) + 2 * LongestMessage;
    qint64 AllMemory = 256 << 20;
    // Calls that wait for the main thread, of all connections; one more is refused.
    int WaitingCalls = 100;
    // How long a connection may take nothing of what waits for it while it holds a message of another's that has begun
    // to go out to it, or while others' messages find the room of all full; as long as a silent client, by default.
    std::chrono::seconds LongestReceiverStall{60};
    // Wrong passwords of one account from one address that are checked at once; each further one waits twice as
    // long as the one before, up to the longest pause. The same holds for the wrong passwords of one account from
    // all addresses together, but not at an address where it has logged in.
    int FreeLoginFailures = 5;
    int FreeAccountFailures = 20;
    std::chrono::seconds LongestLoginPause{60};
    // Of the accounts and addresses with failures: beyond it, the oldest are forgotten, those told to wait last.
    int RememberedLoginFailures = 10'000;
    // How long the digest that a user's database stores proves his tokens, once read, before it is read again.
    std::chrono::seconds ProofTime{60};
    // Bytes of the tracking server's records.
    qint64 TrackingLog = qint64(1) << 30;
    // Database connections that the report service's sessions hold together, and how long a session that runs no
    // report keeps its own.
    int ReportConnections = 16;
    std::chrono::seconds ReportIdleTime{30};
};

// Raises, naming the key, when a setting is no positive number.
const ServerLimits& Limits();

// Raises when a text that the server keeps is longer than LongestId.
void CheckIdLength(const QString& text, const char* what);

using LoginClock = std::function<std::chrono::steady_clock::time_point()>;

// Failures of logins under some key, the oldest forgotten first. Not thread-safe.
class LoginFailures
{
public:
    // Failures older than this are forgotten; far more than the longest pause.
    static constexpr std::chrono::minutes Memory{15};

    LoginFailures(int free, int remembered, LoginClock now = std::chrono::steady_clock::now)
        : FFree(free), FRemembered(remembered), FNow(std::move(now))
    {
    }

    // Zero when a login may be checked now.
    std::chrono::milliseconds Wait(const QString& key) const;
    // Whether it has failures of the key within its memory.
    bool Remembers(const QString& key) const;
    void Failed(const QString& key);
    void Forget(const QString& key);
    qsizetype Size() const { return FFailures.size(); }
    // Near enough, what it keeps in memory.
    qint64 Bytes() const { return FBytes; }

private:
    using Order = std::list<QString>;
    struct Failures
    {
        int Count = 0;
        std::chrono::steady_clock::time_point Last;
        Order::iterator Place;
        bool Waits = false;  // in FWaiting, else in FFreeToTry
    };

    static bool Stale(const Failures& failures, std::chrono::steady_clock::time_point now);
    void Drop(QHash<QString, Failures>::iterator failures);
    void MakeRoom(std::chrono::steady_clock::time_point now);

    const int FFree;
    const int FRemembered;
    const LoginClock FNow;
    QHash<QString, Failures> FFailures;
    // Each from the least recent failure to the latest.
    Order FFreeToTry, FWaiting;
    qint64 FBytes = 0;
};

// Near enough, what a remembered key takes: its text once, which its place in the order shares, and the nodes of the
// hash and the list.
inline qint64 RememberedKeyBytes(const QString& key)
{
    return 224 + 2 * key.size();
}

// Slows the guessing of passwords: one count for each account at each address, and one for each account from
// everywhere, which an address where the account has logged in is spared. An address where the account has no failure
// to remember waits only for the failures of such new addresses, a count of its own: guesses that go on from addresses
// that have failed keep none of them out. A device that shows a token of the account
// (DeviceTokens.h) is counted by itself instead, whatever its address: guesses from elsewhere do not slow it, and its
// own wrong passwords slow it alone. So is a login that shows a proof that the server gave (DeviceTokens.h), by whom
// it names: others who guess at its address do not slow it, and one who holds such a proof and guesses is slowed as
// that one. Not thread-safe.
class LoginThrottle
{
public:
    explicit LoginThrottle(const LoginClock& now = std::chrono::steady_clock::now,
                           AccountKind kind = AccountKind::Service);

    struct Outcome
    {
        std::chrono::milliseconds Wait{0};  // when not zero, nothing was checked
        bool Right = false;
        QString Token;  // when right: the device's token for its next login
    };
    // One login of `account`, empty for a name that is no account, from a device that shows `token` (or none), with a
    // proof that names `proven` (or none). `right` checks the password, and is asked only when the login may be
    // checked now.
    Outcome LogIn(const QString& account, const QHostAddress& from, const QString& token,
                  const std::function<bool()>& right, const QString& proven = {});

    // The steps of LogIn, for a device that showed a token of the account or none.
    std::chrono::milliseconds Wait(const QString& user, const QHostAddress& from, const QString& device = {}) const;
    void Failed(const QString& user, const QHostAddress& from, const QString& device = {});
    void Succeeded(const QString& user, const QHostAddress& from, const QString& device = {});

    // Near enough, what it keeps in memory: it grows with the addresses that fail, to the bound of what is remembered.
    qint64 Bytes() const
    {
        return FAtAddress.Bytes() + FOfAccount.Bytes() + FOfAccountAnew.Bytes() + FOfDevice.Bytes() + FKnownBytes;
    }

private:
    static QString Key(const QString& user, const QHostAddress& from);

    const AccountKind FKind;
    // Of the account, all its failures, and those of addresses that had none before.
    LoginFailures FAtAddress, FOfAccount, FOfAccountAnew, FOfDevice;
    // Where each account has logged in, the latest last.
    std::list<QString> FKnownInOrder;
    QHash<QString, std::list<QString>::iterator> FKnown;
    qint64 FKnownBytes = 0;
};

// The login of a GPS account, slowed as the service accounts' are: the device's token when it is right. Any thread may
// call it.
std::optional<QString> CheckGpsLogin(const QString& user, const QString& password, const QHostAddress& from,
                                     const QString& token = {});
// What the throttle of GPS logins keeps, as LoginThrottle::Bytes.
qint64 GpsLoginThrottleBytes();
