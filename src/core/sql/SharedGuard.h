// A guard that every station sees through whichever node of a cluster it reaches. A lock of the server (GET_LOCK)
// holds on its own node only; a row that the holder writes is carried to every node, and of two stations that take it
// at once through two nodes, one is undone. The holder's session holds the server's lock beside the row, so that
// through the same server a holder that is gone, killed or cut off, gives the guard up at once; through another node
// its row holds until its lease runs out. While the guard lives, a connection of its own renews the lease a few
// times a lease, whatever the holder is doing, so that only a holder that is gone loses it.
#pragma once

#include <QString>
#include <thread>

class Sql;
class Tconnection;

class SharedGuard
{
public:
    struct Options
    {
        // What is guarded; at most 64 characters.
        QString Name;
        // A holder that is gone leaves its row behind, which holds the others off through other nodes this long.
        int LeaseSeconds = 60;
        // How long to wait for another holder. 0 gives up at once.
        int WaitSeconds = 0;
    };

    // Takes the guard in `station_guards` of the connection's database, and makes that table where it is missing.
    // Raises EDatabaseError with LockWaitTimeout when another station still holds it after the wait.
    SharedGuard(Tconnection& connection, Options options);
    // Stops the renewal and gives it back.
    ~SharedGuard();
    Q_DISABLE_COPY_MOVE(SharedGuard)

    // Holds it for another lease from now, through the holder's connection. Raises when its lease ran out, as when
    // the renewals could not reach the server, and another station took it meanwhile.
    void Renew();

    static constexpr auto Table = "station_guards";

private:
    bool TryToTake();
    Sql SessionLock() const;
    QString ThisNode() const;
    // Whether this session holds the server's lock, after taking it if it was free.
    bool HoldSession();
    void LetGoOfSession() noexcept;
    void GiveBack() noexcept;

    Tconnection& FConnection;
    Options FOptions;
    QString FHolder;
    // Renews the lease through a connection of its own while the guard lives.
    std::jthread FRenewal;
};
