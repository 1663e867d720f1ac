#include "database/LocalCluster.h"

#include <QDeadlineTimer>
#include <QSet>
#include <QThread>

namespace {

constexpr auto ProviderPath = "/usr/lib/galera/libgalera_smm.so";
constexpr int PatienceMilliseconds = 180'000;

void CopyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        throw Exception("Cannot make the folder " + to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + '/' + entry.fileName();
        if (entry.isDir())
            CopyFolder(entry.filePath(), target);
        // The view file names the node that wrote it: a copy would make a second node of the same name, which the
        // cluster turns away.
        else if (!entry.fileName().endsWith(".sock") && entry.fileName() != "gvwstate.dat" &&
                 !QFile::copy(entry.filePath(), target))
            throw Exception("Cannot copy " + entry.filePath());
    }
}

}  // namespace

QString LocalCluster::NodeFolder(int node) const
{
    return QString("%1/node%2").arg(FOptions.Folder).arg(node + 1);
}

QString LocalCluster::Provider()
{
    return QFileInfo::exists(ProviderPath) ? QString(ProviderPath) : QString();
}

LocalCluster::LocalCluster(Options options) : FOptions(std::move(options)), FNodes(FOptions.Nodes)
{
    if (Provider().isEmpty())
        throw Exception("The replication library is not installed: install the package galera-4");
    for (int node = 0; node < Size(); ++node)
        ChoosePorts(node);
    // After a crash of them all no node counts as the one to start from; the first one is, as it holds all that the
    // stations wrote through it.
    const auto startCluster = [&] {
        QFile state(NodeFolder(0) + "/data/grastate.dat");
        if (state.open(QIODevice::ReadWrite)) {
            const QByteArray marked = state.readAll().replace("safe_to_bootstrap: 0", "safe_to_bootstrap: 1");
            state.resize(0);
            state.write(marked);
            state.close();
        }
        Start(0, {"--wsrep-new-cluster"}, true);
    };
    // The others start from a copy of the first one's data, which holds the cluster's position: so they join without
    // a transfer of the whole state.
    startCluster();
    if (!QFileInfo::exists(NodeFolder(1) + "/data")) {
        FNodes.front().Server.reset();
        for (int node = 1; node < Size(); ++node)
            CopyFolder(NodeFolder(0) + "/data", NodeFolder(node) + "/data");
        startCluster();
    }
    // One at a time: a node that joins while another still takes its state may find no member to hand it its own.
    for (int node = 1; node < Size(); ++node)
        Start(node, {}, true);
    WaitUntilSynced();
}

LocalCluster::~LocalCluster()
{
    // The last one to stop is the one that a new cluster would start from.
    for (auto node = FNodes.rbegin(); node != FNodes.rend(); ++node)
        node->Server.reset();
}

ConnectionSettings LocalCluster::Settings(int node, const QString& database) const
{
    return {.Port = FNodes.at(node).Port, .Password = FOptions.Password, .Database = database};
}

void LocalCluster::Kill(int node)
{
    FNodes.at(node).Server->Kill();
}

void LocalCluster::Restart(int node)
{
    const QString position = FNodes.at(node).Server->RecoveredPosition();
    FNodes.at(node).Server.reset();
    Start(node, position.isEmpty() ? QStringList{} : QStringList{"--wsrep-start-position=" + position});
}

void LocalCluster::ChoosePorts(int node, bool clientPort)
{
    QSet<int> taken;
    for (int other = 0; other < Size(); ++other)
        if (other != node)
            taken << FNodes[other].Port << FNodes[other].GroupPort << FNodes[other].IncrementPort;
    const auto port = [&] {
        int chosen = PrivateServer::FreePort();
        while (taken.contains(chosen))
            chosen = PrivateServer::FreePort();
        taken << chosen;
        return chosen;
    };
    Node& own = FNodes.at(node);
    if (clientPort)
        own.Port = port();
    own.GroupPort = port();
    own.IncrementPort = port();
}

void LocalCluster::Start(int node, const QStringList& more, bool firstStart)
{
    // A member asked for the state while it was not yet counted in the cluster refuses it, and the joiner ends: it
    // asks again from the start, as its supervisor would start it again; so too where it found no primary component
    // in time, and where the donor gives up its transfer and the joiner would wait for it. Another process may take a
    // port of a node between its choice and the node's start: before anyone knows the node's ports, it starts on
    // others. The ports on which a node meets the others it tells them as it joins: a node that starts again takes
    // others when one of those was taken meanwhile, and its clients keep theirs.
    const QDeadlineTimer deadline(PatienceMilliseconds);
    QStringList arguments = more;
    for (;;) {
        const int transfersFailed = TransfersFailed(node);
        try {
            FNodes.at(node).Server = std::make_unique<PrivateServer>(NodeOptions(node, arguments));
            WaitUntilMember(node, deadline, transfersFailed);
            return;
        } catch (const Exception&) {
            FNodes.at(node).Server.reset();
            QFile file(NodeFolder(node) + "/server.log");
            const QByteArray log = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            const bool portTaken = firstStart && log.contains("Address already in use");
            const bool groupPortTaken = log.contains("failed to open gcomm backend connection: 98");
            const bool transferFailed = TransfersFailed(node) > transfersFailed;
            if (deadline.hasExpired() || !(portTaken || groupPortTaken || transferFailed ||
                                           (node > 0 && (log.contains("Not in primary component") ||
                                                         log.contains("failed to reach primary view")))))
                throw;
            if (portTaken || groupPortTaken)
                ChoosePorts(node, portTaken);
            // A start that ended leaves the node's data marked as of no known position, as a crash does: it then
            // asks for a whole copy, which the others cannot hand it (their dump signs in through the socket, where
            // root may not), and fails again until the deadline. It takes the transactions that it lacks instead,
            // from the position that its data holds.
            const QString position = PrivateServer::RecoveredPosition(NodeOptions(node, {}));
            arguments.removeIf([](const QString& argument) { return argument.startsWith("--wsrep-start-position="); });
            if (!position.isEmpty())
                arguments << "--wsrep-start-position=" + position;
        }
        QThread::msleep(500);
    }
}

PrivateServer::Options LocalCluster::NodeOptions(int node, const QStringList& more) const
{
    QStringList members;
    for (const Node& each : FNodes)
        members << QString("127.0.0.1:%1").arg(each.GroupPort);
    const Node& own = FNodes.at(node);
    QStringList arguments = {
        "--wsrep-on=ON",
        "--wsrep-provider=" + Provider(),
        "--wsrep-cluster-name=tarvo",
        QString("--wsrep-node-name=node%1").arg(node + 1),
        "--wsrep-cluster-address=gcomm://" + members.join(','),
        "--wsrep-node-address=127.0.0.1",
        QString("--wsrep-node-incoming-address=127.0.0.1:%1").arg(own.Port),
        QString("--wsrep-provider-options=gmcast.listen_addr=tcp://127.0.0.1:%1;ist.recv_addr=127.0.0.1:%2")
            .arg(own.GroupPort)
            .arg(own.IncrementPort),
        // The server hands a transfer to rsync as another user when it runs as root; a dump goes over its own port.
        QString("--wsrep-sst-receive-address=127.0.0.1:%1").arg(own.Port),
        "--wsrep-sst-method=mysqldump",
        "--wsrep-sst-auth=root:" + FOptions.Password,
        "--binlog-format=ROW",
        "--default-storage-engine=InnoDB",
        "--innodb-autoinc-lock-mode=2",
        "--innodb-lock-wait-timeout=5",
    };
    return {.Folder = NodeFolder(node),
            .Password = FOptions.Password,
            .Port = own.Port,
            .Disposable = true,
            .Arguments = arguments + FOptions.Arguments + more};
}

int LocalCluster::TransfersFailed(int node) const
{
    int count = 0;
    for (int other = 0; other < Size(); ++other) {
        QFile log(NodeFolder(other) + "/server.log");
        if (other != node && log.open(QIODevice::ReadOnly))
            count += int(log.readAll().count("[ERROR] WSREP: Try 3/3: 'wsrep_sst_"));
    }
    return count;
}

// Until the node is in the cluster's primary component and has taken the cluster's state.
void LocalCluster::WaitUntilMember(int node, const QDeadlineTimer& deadline, int transfersFailed) const
{
    Tconnection connection(Settings(node));
    for (;;) {
        const TQuery status = connection.Query("select (select variable_value from information_schema.global_status"
                                               "        where variable_name = 'wsrep_cluster_status') as cluster,"
                                               "       (select variable_value from information_schema.global_status"
                                               "        where variable_name = 'wsrep_local_state_comment') as state,"
                                               "       (select variable_value from information_schema.global_status"
                                               "        where variable_name = 'wsrep_ready') as ready");
        if (status["cluster"].AsString() == "Primary" && status["state"].AsString() == "Synced" &&
            status["ready"].AsString() == "ON")
            return;
        if (deadline.hasExpired() || TransfersFailed(node) > transfersFailed)
            throw Exception(QString("Node %1 did not join the cluster: it is %2 in a %3 component.%4")
                                .arg(node + 1)
                                .arg(status["state"].AsString(), status["cluster"].AsString(), LogEnds()));
        QThread::msleep(100);
    }
}

QString LocalCluster::LogEnds() const
{
    QString logs;
    for (int each = 0; each < Size(); ++each) {
        QFile log(NodeFolder(each) + "/server.log");
        if (log.open(QIODevice::ReadOnly))
            logs += QString("\nThe end of %1:\n%2").arg(log.fileName(), log.readAll().right(1500));
    }
    return logs;
}

// Until every node counts all the others, is synced in one view of the cluster, and has applied all that any node had
// committed when it was first asked. A node that was stopped and goes on again still tells the view it had until it
// hears that the others left it out; the view's number is what gives it away. Nothing is asked that a node refuses
// while it is on its way back, so that a test sees no error of the cluster's own catching up.
void LocalCluster::WaitUntilSynced() const
{
    const QDeadlineTimer deadline(PatienceMilliseconds);
    std::vector<std::unique_ptr<Tconnection>> connections;
    for (int node = 0; node < Size(); ++node)
        connections.push_back(std::make_unique<Tconnection>(Settings(node)));
    const auto status = [&](int node) {
        return connections[node]->Query("select (select variable_value from information_schema.global_status"
                                        "        where variable_name = 'wsrep_cluster_size') as size,"
                                        "       (select variable_value from information_schema.global_status"
                                        "        where variable_name = 'wsrep_local_state_comment') as state,"
                                        "       (select variable_value from information_schema.global_status"
                                        "        where variable_name = 'wsrep_cluster_status') as cluster,"
                                        "       (select variable_value from information_schema.global_status"
                                        "        where variable_name = 'wsrep_cluster_conf_id') as view,"
                                        "       (select variable_value from information_schema.global_status"
                                        "        where variable_name = 'wsrep_last_committed') as committed");
    };
    qint64 committedWhenAsked = 0;
    for (int node = 0; node < Size(); ++node)
        committedWhenAsked = std::max<qint64>(committedWhenAsked, status(node)["committed"].AsInt64());
    for (;;) {
        QString behind;
        QSet<QString> views;
        for (int node = 0; node < Size() && behind.isEmpty(); ++node) {
            const TQuery each = status(node);
            views << each["view"].AsString();
            if (each["size"].AsInteger() != Size() || each["state"].AsString() != "Synced" ||
                each["cluster"].AsString() != "Primary" || each["committed"].AsInt64() < committedWhenAsked)
                behind = QString("Node %1 of the cluster did not catch up: it counts %2 nodes, is %3 in a %4 component "
                                 "and has applied up to %5 of %6.")
                             .arg(node + 1)
                             .arg(each["size"].AsString(), each["state"].AsString(), each["cluster"].AsString(),
                                  each["committed"].AsString())
                             .arg(committedWhenAsked);
        }
        if (behind.isEmpty() && views.size() > 1)
            behind = "The nodes of the cluster do not see one view of it.";
        if (behind.isEmpty())
            return;
        if (deadline.hasExpired())
            throw Exception(behind + LogEnds());
        QThread::msleep(100);
    }
}
