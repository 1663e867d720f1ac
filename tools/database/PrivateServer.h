// A MariaDB server of our own on loopback: the one that ./run starts, and the one of each test process and benchmark.
#pragma once

#include "core/QorvanConnection.h"

#include <QProcess>

class PrivateServer
{
public:
    struct Options
    {
        // Holds the data, the socket and the log. It is made, for its owner alone, when it is missing.
        QString Folder;
        // The password of "root". It is set when the data is first made, and must be the same afterwards.
        QString Password;
        // 0 takes a free one.
        int Port = 0;
        // Small, and without waiting for the disk: for data that need not survive a crash.
        bool Disposable = false;
        // Further server options.
        QStringList Arguments;
    };

    // Starts the server and waits until it answers; raises with the end of its log when it does not. The server stops
    // with this object, or with this process should that be killed.
    explicit PrivateServer(Options options);
    ~PrivateServer();
    Q_DISABLE_COPY_MOVE(PrivateServer)

    ConnectionSettings Settings(const QString& database = {}) const;
    // Of the server's process, for a test that stops it for a while.
    qint64 ProcessId() const { return FProcess.processId(); }
    // A port of loopback that nothing listens on now, outside the range of connections' local ends or in the one that
    // TARVO_PORTS names, which no other process takes from this one for as long as this one lives.
    static int FreePort();
    // After Kill: runs the server once on its data to find the last transaction of a cluster that it holds, and
    // answers it in the form of --wsrep-start-position; empty when it holds none.
    QString RecoveredPosition() const;
    // The same of the data of a server that is not running, as one that ended while it started is not.
    static QString RecoveredPosition(const Options& options);
    // As a power cut would: what it had not handed to the disk yet is lost, and it recovers at its next start.
    void Kill();
    // Asks the server to stop, and kills it when it has not stopped within a minute. The destructor does it.
    void Stop();

private:
    // Of the data alone: starts nothing.
    struct Stopped
    {
    };
    PrivateServer(Options options, Stopped) : FOptions(std::move(options)) {}

    void Install();
    bool Start();
    void Prepare(QProcess& process) const;
    QStringList CommonArguments(const QString& dataFolder) const;
    QString Path(const QString& name) const;
    [[noreturn]] void Fail(const QString& what) const;

    Options FOptions;
    int FPort = 0;
    QProcess FProcess;
};
