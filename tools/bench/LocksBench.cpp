// An edit lock taken and given back while 600,000 others are held, against the same while none is, on a real
// application server.
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "core/ServiceSettings.h"
#include "server/proxies/LockProxy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <future>

namespace {

constexpr int Holders = 60;
constexpr int LocksEach = 10'000;
constexpr int Rounds = 2'000;

// Milliseconds for one lock and its release.
double TakeAndGiveBack(const TMereonEntityMethodsClient& locks)
{
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < Rounds; ++round) {
        locks.AddEntity(1, 39, QString::number(round), "bench", 1);
        locks.RemoveEntity(1, 39, QString::number(round));
    }
    return double(timer.nsecsElapsed()) / 1e6 / Rounds;
}

const Benchmark Locks("locks", [] {
    UseBenchServer();  // the application server serves only where the database is
    SetServiceSetting("MaxConnectionsPerAddress", QString::number(Holders + 10));
    SetServiceSetting("MaxLocksPerConnection", QString::number(LocksEach));
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationDirPath() + "/tarvo-server", {"--private"});
    if (!server.waitForReadyRead(30'000) || server.readLine() != "The server is ready.\n")
        throw Exception("The application server did not start.");

    const auto own = ConnectToService(ServiceRole::Locks, "127.0.0.1");
    const TMereonEntityMethodsClient locks(*own);
    TakeAndGiveBack(locks);
    const double alone = TakeAndGiveBack(locks);

    std::vector<std::unique_ptr<RemoteConnection>> others;
    std::vector<std::future<void>> filling;
    for (int holder = 0; holder < Holders; ++holder) {
        others.push_back(ConnectToService(ServiceRole::Locks, "127.0.0.1"));
        filling.push_back(std::async(std::launch::async, [holder, &connection = *others.back()] {
            const TMereonEntityMethodsClient theirs(connection);
            for (int lock = 0; lock < LocksEach; ++lock) {
                if (theirs.AddEntity(1, 39, QString("h%1-%2").arg(holder).arg(lock), "other", 2)["result"] != "success")
                    throw Exception("A lock was refused.");
            }
        }));
    }
    for (std::future<void>& done : filling)
        done.get();
    PrintMeasure("locks 600000 held", TakeAndGiveBack(locks), alone, "ms");
    server.kill();
    server.waitForFinished();
});

}  // namespace
