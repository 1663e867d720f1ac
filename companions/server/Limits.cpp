#include "Limits.h"

#include "Service.h"

#include "core/GpsAccounts.h"
#include "core/ServiceSettings.h"
#include "platform/Exception.h"
#include "platform/remote/Wire.h"

#include <mutex>

namespace {

using std::chrono::steady_clock;

int Setting(const char* key, int fallback)
{
    const QString text = ServiceSetting(key);
    if (text.isEmpty())
        return fallback;
    bool isNumber = false;
    const int value = text.toInt(&isNumber);
    if (!isNumber || value < 1)
        throw Exception(QString("The setting %1 must be a positive whole number: %2").arg(key, text));
    return value;
}

// The least room in which the server can serve anyone over TLS: a proven user's floor (two programs' places, a report
// session and a brief call, some 4.5 MB) beside the part kept for the brief calls (at least 1 MB).
constexpr int LeastMemoryMB = 6;

ServerLimits Read()
{
    const ServerLimits defaults;
    constexpr qint64 MB = 1 << 20;
    const int memory = Setting("MaxMemoryMB", int(defaults.AllMemory / MB));
    if (memory < LeastMemoryMB)
        throw Exception(QString("The setting MaxMemoryMB must be at least %1: %2").arg(LeastMemoryMB).arg(memory));
    const int connections = Setting("MaxConnections", defaults.Connections);
    const qsizetype longestMessage = qsizetype(std::min(Setting("MaxMessageMB", int(defaults.LongestMessage / MB)),
                                                        int(Wire::LongestMessage / MB))) *
                                     MB;
    // A whole message in, and the longest answer and another message out.
    const qint64 connectionMemory = Wire::LongestMessage + 2 * longestMessage;
    return {.Connections = connections,
            .ConnectionsPerAddress = Setting("MaxConnectionsPerAddress", defaults.ConnectionsPerAddress),
            .ConnectionsNotLoggedIn = Setting("MaxConnectionsNotLoggedIn", std::max(connections / 2, 1)),
            .TimeToLogIn = std::chrono::seconds(Setting(
                "LoginSeconds", int(std::chrono::duration_cast<std::chrono::seconds>(defaults.TimeToLogIn).count()))),
            .ListenBacklog = Setting("ListenBacklog", defaults.ListenBacklog),
            .LongestMessage = longestMessage,
            .LocksPerConnection = Setting("MaxLocksPerConnection", defaults.LocksPerConnection),
            .LongestId = Setting("MaxIdLength", int(defaults.LongestId)),
            .ConnectionMemory = Setting("MaxConnectionMB", int(connectionMemory / MB)) * MB,
            .AllMemory = memory * MB,
            .WaitingCalls = Setting("MaxWaitingCalls", defaults.WaitingCalls),
            .LongestReceiverStall =
                std::chrono::seconds(Setting("MaxStallSeconds", int(defaults.LongestReceiverStall.count()))),
            .FreeLoginFailures = Setting("FreeLoginFailures", defaults.FreeLoginFailures),
            .FreeAccountFailures = Setting("FreeAccountFailures", defaults.FreeAccountFailures),
            .LongestLoginPause =
                std::chrono::seconds(Setting("MaxLoginPauseSeconds", int(defaults.LongestLoginPause.count()))),
            .RememberedLoginFailures = Setting("RememberedLoginFailures", defaults.RememberedLoginFailures),
            .ProofTime = std::chrono::seconds(Setting("ProofSeconds", int(defaults.ProofTime.count()))),
            .TrackingLog = qint64(Setting("TrackingLogMB", int(defaults.TrackingLog / MB))) * MB,
            .ReportConnections = Setting("MaxReportConnections", defaults.ReportConnections),
            .ReportIdleTime = std::chrono::seconds(Setting("ReportIdleSeconds", int(defaults.ReportIdleTime.count())))};
}

}  // namespace

const ServerLimits& Limits()
{
    static const ServerLimits limits = Read();
    return limits;
}

void CheckIdLength(const QString& text, const char* what)
{
    if (text.size() > Limits().LongestId)
        throw ERemoteError(QString("%1 may have at most %2 characters.").arg(what).arg(Limits().LongestId));
}

std::chrono::milliseconds LoginFailures::Wait(const QString& key) const
{
    const auto failures = FFailures.constFind(key);
    const auto now = FNow();
    if (failures == FFailures.cend() || Stale(*failures, now))
        return {};
    const int beyond = failures->Count - FFree;
    if (beyond < 0)
        return {};
    const std::chrono::milliseconds pause = std::min<std::chrono::milliseconds>(
        std::chrono::seconds(1 << std::min(beyond, 16)), Limits().LongestLoginPause);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(failures->Last + pause - now);
    return std::max(left, std::chrono::milliseconds(0));
}

bool LoginFailures::Remembers(const QString& key) const
{
    const auto failures = FFailures.constFind(key);
    return failures != FFailures.cend() && !Stale(*failures, FNow());
}

void LoginFailures::Failed(const QString& key)
{
    const auto now = FNow();
    auto failures = FFailures.find(key);
    if (failures == FFailures.end()) {
        MakeRoom(now);
        failures = FFailures.insert(key, {});
        failures->Place = FFreeToTry.insert(FFreeToTry.end(), key);
        FBytes += RememberedKeyBytes(key);
    } else if (Stale(*failures, now)) {
        // Outlived its memory, so it starts again as a new key would; it may not have been forgotten yet.
        failures->Count = 0;
    }
    ++failures->Count;
    failures->Last = now;
    // The latest goes last; one that must wait from now on moves to those that are forgotten only after all others.
    const bool waits = failures->Count >= FFree;
    Order& to = waits ? FWaiting : FFreeToTry;
    to.splice(to.end(), failures->Waits ? FWaiting : FFreeToTry, failures->Place);
    failures->Waits = waits;
}

void LoginFailures::Forget(const QString& key)
{
    if (const auto failures = FFailures.find(key); failures != FFailures.end())
        Drop(failures);
}

bool LoginFailures::Stale(const Failures& failures, steady_clock::time_point now)
{
    return now - failures.Last > Memory;
}

void LoginFailures::Drop(QHash<QString, Failures>::iterator failures)
{
    (failures->Waits ? FWaiting : FFreeToTry).erase(failures->Place);
    FBytes -= RememberedKeyBytes(failures.key());
    FFailures.erase(failures);
}

// One at a time, so that a flood of failures elsewhere does not free a count that was told to wait.
void LoginFailures::MakeRoom(steady_clock::time_point now)
{
    for (Order* order : {&FFreeToTry, &FWaiting}) {
        while (!order->empty() && Stale(*FFailures.constFind(order->front()), now))
            Drop(FFailures.find(order->front()));
    }
    if (FFailures.size() >= FRemembered)
        Drop(FFailures.find(FFreeToTry.empty() ? FWaiting.front() : FFreeToTry.front()));
}

LoginThrottle::LoginThrottle(const LoginClock& now, AccountKind kind)
    : FKind(kind), FAtAddress(Limits().FreeLoginFailures, Limits().RememberedLoginFailures, now),
      FOfAccount(Limits().FreeAccountFailures, Limits().RememberedLoginFailures, now),
      FOfAccountAnew(Limits().FreeAccountFailures, Limits().RememberedLoginFailures, now),
      FOfDevice(Limits().FreeLoginFailures, Limits().RememberedLoginFailures, now)
{
}

QString LoginThrottle::Key(const QString& user, const QHostAddress& from)
{
    // An address as the shares count it: an IPv6 host's every address of its /64 is one.
    return user.left(Wire::LongestLogin) + '\n' + AddressShare(from);
}

LoginThrottle::Outcome LoginThrottle::LogIn(const QString& account, const QHostAddress& from, const QString& token,
                                            const std::function<bool()>& right, const QString& proven)
{
    const bool known = IsDeviceToken(token, FKind, account);
    // A proof is counted apart from the tokens, which have no line break, and within the account.
    const QString device = known              ? token
                           : proven.isEmpty() ? QString()
                                              : account.left(Wire::LongestLogin) + "\nproof " + proven;
    Outcome outcome{.Wait = Wait(account, from, device)};
    if (outcome.Wait.count() > 0)
        return outcome;
    outcome.Right = right();
    if (!outcome.Right) {
        Failed(account, from, device);
        return outcome;
    }
    // A proof's login leaves the count of its address as it was, for the others there.
    if (known || proven.isEmpty())
        Succeeded(account, from, device);
    else
        FOfDevice.Forget(device);
    outcome.Token = known ? token : NewDeviceToken(FKind, account);
    return outcome;
}

std::chrono::milliseconds LoginThrottle::Wait(const QString& user, const QHostAddress& from,
                                              const QString& device) const
{
    if (!device.isEmpty())
        return FOfDevice.Wait(device);
    const QString key = Key(user, from);
    const auto atAddress = FAtAddress.Wait(key);
    if (FKnown.contains(key))
        return atAddress;
    const QString account = user.left(Wire::LongestLogin);
    if (!FAtAddress.Remembers(key))
        return FOfAccountAnew.Wait(account);
    return std::max(atAddress, FOfAccount.Wait(account));
}

void LoginThrottle::Failed(const QString& user, const QHostAddress& from, const QString& device)
{
    if (!device.isEmpty())
        return FOfDevice.Failed(device);
    const QString key = Key(user, from);
    const QString account = user.left(Wire::LongestLogin);
    if (!FAtAddress.Remembers(key))
        FOfAccountAnew.Failed(account);
    FAtAddress.Failed(key);
    FOfAccount.Failed(account);
}

// The count of the account from everywhere is kept: a login elsewhere does not let the guessing go on.
void LoginThrottle::Succeeded(const QString& user, const QHostAddress& from, const QString& device)
{
    if (!device.isEmpty())
        FOfDevice.Forget(device);
    const QString key = Key(user, from);
    FAtAddress.Forget(key);
    if (const auto known = FKnown.constFind(key); known != FKnown.cend())
        FKnownInOrder.erase(*known);
    else {
        if (FKnown.size() >= Limits().RememberedLoginFailures) {
            FKnownBytes -= RememberedKeyBytes(FKnownInOrder.front());
            FKnown.remove(FKnownInOrder.front());
            FKnownInOrder.pop_front();
        }
        FKnownBytes += RememberedKeyBytes(key);
    }
    FKnown[key] = FKnownInOrder.insert(FKnownInOrder.end(), key);
}

namespace {

std::mutex gpsThrottleLock;

LoginThrottle& GpsThrottle()
{
    static LoginThrottle throttle(std::chrono::steady_clock::now, AccountKind::Gps);
    return throttle;
}

}  // namespace

qint64 GpsLoginThrottleBytes()
{
    const std::lock_guard guard(gpsThrottleLock);
    return GpsThrottle().Bytes();
}

std::optional<QString> CheckGpsLogin(const QString& user, const QString& password, const QHostAddress& from,
                                     const QString& token)
{
    LoginThrottle& throttle = GpsThrottle();
    const std::lock_guard guard(gpsThrottleLock);
    // Names that are no account count as one, so that inventing names neither resets the count nor fills memory.
    const QString account = HasGpsAccount(user) ? GpsAccountName(user) : QString();
    const auto outcome = throttle.LogIn(account, from, token, [&] { return IsGpsAccount(user, password); });
    if (!outcome.Right)
        return std::nullopt;
    return outcome.Token;
}
