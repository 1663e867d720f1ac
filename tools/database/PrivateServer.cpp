#include "database/PrivateServer.h"

#include "platform/Descriptors.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <mutex>

namespace {

// Recovery after a crash can take a while.
constexpr int PatienceMilliseconds = 180'000;
// A server that is told to stop ends its sessions and hands its data to the disk: seconds, even on a busy computer.
constexpr int StopMilliseconds = 60'000;

QString FindProgram(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/local/sbin"});
    if (path.isEmpty())
        throw Exception(QString("%1 is not installed: install the package mariadb-server").arg(name));
    return path;
}

QByteArray NativePasswordHash(const QString& password)
{
    const QByteArray once = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1);
    return '*' + QCryptographicHash::hash(once, QCryptographicHash::Sha1).toHex().toUpper();
}

}  // namespace

PrivateServer::PrivateServer(Options options) : FOptions(std::move(options))
{
    if (!QDir().mkpath(FOptions.Folder) ||
        !QFile::setPermissions(FOptions.Folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw Exception("Cannot make the folder " + FOptions.Folder);
    if (!QFileInfo::exists(Path("data")))
        Install();

    // Another process may take a free port before the server does.
    const int attempts = FOptions.Port ? 1 : 5;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        FPort = FOptions.Port ? FOptions.Port : FreePort();
        if (Start())
            return;
    }
    Fail("The database server did not start");
}

PrivateServer::~PrivateServer()
{
    Stop();
}

void PrivateServer::Stop()
{
    if (FProcess.state() == QProcess::NotRunning)
        return;
    FProcess.terminate();
    if (FProcess.waitForFinished(StopMilliseconds))
        return;
    // A server that does not end its work in that time never will: what it has not handed to the disk is lost, as
    // in a power cut, and it recovers at its next start.
    FProcess.kill();
    FProcess.waitForFinished(PatienceMilliseconds);
}

void PrivateServer::Kill()
{
    FProcess.kill();
    FProcess.waitForFinished(PatienceMilliseconds);
}

// A port of the range from which the system gives out the local ends of connections could be taken by one of those
// between the probe and the server's own listening: on a busy computer, with the server's tests opening thousands of
// connections, it was. The port is chosen below that range, or in the range that TARVO_PORTS names ("20000-20999"),
// where the computer's own services do not listen. A lock file beside those of the other processes reserves it to
// this process for as long as it lives, so that two processes never take one port.
int PrivateServer::FreePort()
{
    static std::mutex guard;
    static std::vector<std::unique_ptr<QLockFile>> reserved;
    static QSet<int> given;
    int from = 10'000, to = 32'000;
    if (const QString named = qEnvironmentVariable("TARVO_PORTS"); !named.isEmpty()) {
        const QStringList ends = named.split('-');
        bool fromRead = false, toRead = false;
        from = ends.value(0).toInt(&fromRead);
        to = ends.value(1).toInt(&toRead) + 1;
        if (ends.size() != 2 || !fromRead || !toRead || from < 1024 || to <= from || to > 65'536)
            throw Exception("TARVO_PORTS must name a range of ports such as 20000-20999");
    }
    // In the folder of temporary files itself, where every user of the computer may lay his own.
    const QString folder = QDir::tempPath();
    const std::scoped_lock lock(guard);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int port = QRandomGenerator::global()->bounded(from, to);
        if (given.contains(port))
            continue;
        auto reservation = std::make_unique<QLockFile>(QString("%1/tarvo-port-%2").arg(folder).arg(port));
        if (!reservation->tryLock(0))
            continue;
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, quint16(port)))
            continue;
        given << port;
        reserved.push_back(std::move(reservation));
        return port;
    }
    throw Exception("No port is free on this computer");
}

QString PrivateServer::RecoveredPosition(const Options& options)
{
    return PrivateServer(options, Stopped{}).RecoveredPosition();
}

QString PrivateServer::RecoveredPosition() const
{
    QProcess recovery;
    Prepare(recovery);
    // It answers nobody: without a port and with a socket of its own, so that it meets no other server of this
    // computer.
    QStringList arguments = CommonArguments(Path("data")) << FOptions.Arguments << "--wsrep-recover"
                                                          << "--skip-networking"
                                                          << "--socket=recover.sock";
    if (IsSuperUser())
        arguments << "--user=root";
    recovery.start(FindProgram("mariadbd"), arguments);
    if (!recovery.waitForFinished(PatienceMilliseconds) || recovery.exitCode() != 0)
        Fail("The database server could not recover its position");
    QFile log(Path("server.log"));
    if (!log.open(QIODevice::ReadOnly))
        Fail("The database server wrote no log");
    const QRegularExpressionMatch match =
        QRegularExpression("Recovered position: ([0-9a-f-]+:-?[0-9]+)").match(QString::fromUtf8(log.readAll()));
    return match.hasMatch() && !match.captured(1).endsWith(":-1") ? match.captured(1) : QString();
}

ConnectionSettings PrivateServer::Settings(const QString& database) const
{
    return {.Port = FPort, .Password = FOptions.Password, .Database = database};
}

QStringList PrivateServer::CommonArguments(const QString& dataFolder) const
{
    QStringList arguments = {"--no-defaults",
                             "--datadir=" + dataFolder,
                             "--lower-case-table-names=1",
                             "--character-set-server=utf8mb4",
                             "--collation-server=utf8mb4_general_ci",
                             "--skip-name-resolve"};
    if (FOptions.Disposable) {
        arguments << "--innodb-log-file-size=8M"
                  << "--innodb-buffer-pool-size=48M"
                  << "--innodb-file-per-table=0"
                  << "--innodb-flush-log-at-trx-commit=0"
                  << "--innodb-doublewrite=0"
                  << "--innodb-use-native-aio=0"
                  << "--innodb-stats-persistent=0"

                  << "--debug-no-sync"
                  << "--aria-pagecache-buffer-size=8M"
                  << "--key-buffer-size=8M";
    }
    return arguments;
}

// The data is made beside its place and moved there when it is whole, so that an interrupted start leaves nothing.
void PrivateServer::Install()
{
    const QString fresh = Path("data.new");
    QDir(fresh).removeRecursively();

    QFile accounts(Path("accounts.sql"));
    if (!accounts.open(QIODevice::WriteOnly))
        throw Exception("Cannot write in the folder " + FOptions.Folder);
    accounts.write("use mysql;\ndelete from global_priv where User = '' or (User = 'root' and Host <> '127.0.0.1');\n"
                   "update global_priv set Priv = json_set(Priv, '$.plugin', 'mysql_native_password', "
                   "'$.authentication_string', '" +
                   NativePasswordHash(FOptions.Password) + "') where User = 'root';\n");
    accounts.close();

    QProcess installer;
    Prepare(installer);
    installer.start(FindProgram("mariadb-install-db"), CommonArguments(fresh)
                                                           << "--auth-root-authentication-method=normal"
                                                           << "--skip-test-db"
                                                           << "--extra-file=" + accounts.fileName());
    const bool installed = installer.waitForFinished(PatienceMilliseconds) && installer.exitCode() == 0;
    accounts.remove();
    if (!installed || !QDir().rename(fresh, Path("data")))
        Fail("The database could not be set up");
}

bool PrivateServer::Start()
{
    // The socket's path is relative to the data, since its length is limited.
    QStringList arguments = CommonArguments(Path("data"));
    arguments << "--bind-address=127.0.0.1" << QString("--port=%1").arg(FPort) << "--socket=server.sock"
              << "--pid-file=" + Path("server.pid") << "--max-allowed-packet=256M" << FOptions.Arguments;
    if (IsSuperUser())
        arguments << "--user=root";

    EndWithThisProcess(FProcess);
    Prepare(FProcess);
    FProcess.start(FindProgram("mariadbd"), arguments);

    const QDeadlineTimer deadline(PatienceMilliseconds);
    while (!deadline.hasExpired() && !FProcess.waitForFinished(20) && FProcess.state() != QProcess::NotRunning) {
        QFile log(Path("server.log"));
        // The server's own line, after which it handles signals; the cluster's "Synchronized with group, ready for
        // connections" comes before it, and a server stopped in between hangs.
        if (log.open(QIODevice::ReadOnly) && log.readAll().contains("mariadbd: ready for connections"))
            return true;
    }
    FProcess.kill();
    FProcess.waitForFinished();
    return false;
}

void PrivateServer::Prepare(QProcess& process) const
{
    // A starting server deletes the temporary tables that it finds, so each needs a folder of its own for them.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", Path("."));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(Path("server.log"));
}

QString PrivateServer::Path(const QString& name) const
{
    return QDir(FOptions.Folder).absoluteFilePath(name);
}

void PrivateServer::Fail(const QString& what) const
{
    QFile log(Path("server.log"));
    const QString lastLines = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(1500)) : QString();
    throw Exception(QString("%1. The end of %2:\n%3").arg(what, log.fileName(), lastLines));
}
