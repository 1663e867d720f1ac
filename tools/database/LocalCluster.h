// A replicated cluster of MariaDB nodes on loopback, each with its own folder and ports, made of the installed server
// and its replication library: for the tests and benchmarks that save through several nodes at once.
#pragma once

#include "database/PrivateServer.h"

#include <QDeadlineTimer>
#include <memory>
#include <vector>

class LocalCluster
{
public:
    struct Options
    {
        // Holds a folder for each node.
        QString Folder;
        QString Password;
        int Nodes = 3;
        // Further options of every node.
        QStringList Arguments;
    };

    // Empty where the replication library (the package galera-4) is not installed.
    static QString Provider();

    // Starts the first node as a new cluster, then the others, each of which takes a copy of the first one's data.
    explicit LocalCluster(Options options);
    ~LocalCluster();
    Q_DISABLE_COPY_MOVE(LocalCluster)

    int Size() const { return int(FNodes.size()); }
    ConnectionSettings Settings(int node, const QString& database = {}) const;

    // Of the node's server, which a test may stop and let go on (SIGSTOP, SIGCONT).
    qint64 ProcessId(int node) const { return FNodes.at(node).Server->ProcessId(); }
    // As a power cut would.
    void Kill(int node);
    // Starts a killed node as an administrator does: it recovers its position from its own data, and the others hand
    // it the transactions that it missed.
    void Restart(int node);
    // Until every node is in the cluster and has applied what the others committed.
    void WaitUntilSynced() const;

private:
    struct Node
    {
        int Port = 0;
        int GroupPort = 0;
        int IncrementPort = 0;
        std::unique_ptr<PrivateServer> Server;
    };

    QString NodeFolder(int node) const;
    // Those of its clients too, unless told otherwise.
    void ChoosePorts(int node, bool clientPort = true);
    // Starts the node and waits until it has joined. At its first start its ports may change.
    void Start(int node, const QStringList& more, bool firstStart = false);
    PrivateServer::Options NodeOptions(int node, const QStringList& more) const;
    // Ends with an exception as soon as a donor gives up a state transfer to the node beyond the given count of such.
    void WaitUntilMember(int node, const QDeadlineTimer& deadline, int transfersFailed) const;
    // How many state transfers the other nodes have given up, by their logs.
    int TransfersFailed(int node) const;
    QString LogEnds() const;

    Options FOptions;
    std::vector<Node> FNodes;
};
