#include "Limits.h"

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

ServerLimits Read()
{
    const ServerLimits defaults;
    constexpr int MB = 1 << 20;
    return {.Connections = Setting("MaxConnections", defaults.Connections),
            .ConnectionsPerAddress = Setting("MaxConnectionsPerAddress", defaults.ConnectionsPerAddress),
            .TimeToLogIn = std::chrono::seconds(Setting(
                "LoginSeconds", int(std::chrono::duration_cast<std::chrono::seconds>(defaults.TimeToLogIn).count()))),
            .LongestMessage = qsizetype(std::min(Setting("MaxMessageMB", int(defaults.LongestMessage / MB)),
                                                 int(Wire::LongestMessage / MB))) *
                              MB,
            .LocksPerConnection = Setting("MaxLocksPerConnection", defaults.LocksPerConnection),
            .FreeLoginFailures = Setting("FreeLoginFailures", defaults.FreeLoginFailures),
            .LongestLoginPause =
                std::chrono::seconds(Setting("MaxLoginPauseSeconds", int(defaults.LongestLoginPause.count()))),
            .TrackingLog = qint64(Setting("TrackingLogMB", int(defaults.TrackingLog / MB))) * MB};
}

// Failures older than this are forgotten; far more than the longest pause.
constexpr auto Memory = std::chrono::minutes(15);
// Of accounts and addresses with failures: beyond it, failures are forgotten earlier.
constexpr qsizetype MostRemembered = 10'000;

}  // namespace

const ServerLimits& Limits()
{
    static const ServerLimits limits = Read();
    return limits;
}

QString LoginThrottle::Key(const QString& user, const QHostAddress& from)
{
    return user.left(Wire::LongestLogin) + '\n' + from.toString();
}

std::chrono::milliseconds LoginThrottle::Wait(const QString& user, const QHostAddress& from) const
{
    const Failures failures = FFailures.value(Key(user, from));
    const int beyond = failures.Count - Limits().FreeLoginFailures;
    if (beyond < 0)
        return {};
    const std::chrono::milliseconds pause = std::min<std::chrono::milliseconds>(
        std::chrono::seconds(1 << std::min(beyond, 16)), Limits().LongestLoginPause);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(failures.Last + pause - steady_clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

void LoginThrottle::Failed(const QString& user, const QHostAddress& from)
{
    const auto now = steady_clock::now();
    if (FFailures.size() >= MostRemembered)
        Forget(now);
    Failures& failures = FFailures[Key(user, from)];
    ++failures.Count;
    failures.Last = now;
}

void LoginThrottle::Succeeded(const QString& user, const QHostAddress& from)
{
    FFailures.remove(Key(user, from));
}

void LoginThrottle::Forget(steady_clock::time_point now)
{
    FFailures.removeIf([&](const auto& item) { return now - item.value().Last > Memory; });
    // So many at once can only be a flood: it loses its own record, but takes no memory.
    if (FFailures.size() >= MostRemembered)
        FFailures.clear();
}

bool CheckGpsLogin(const QString& user, const QString& password, const QHostAddress& from)
{
    static std::mutex lock;
    static LoginThrottle throttle;
    const std::lock_guard guard(lock);
    // Names that are no account count as one, so that inventing names neither resets the count nor fills memory.
    const QString account = HasGpsAccount(user) ? user.toLower() : QString();
    if (throttle.Wait(account, from).count() > 0)
        return false;
    const bool known = IsGpsAccount(user, password);
    known ? throttle.Succeeded(account, from) : throttle.Failed(account, from);
    return known;
}
