// The little that the database layer needs to know of sockets and child processes beyond what Qt offers.
#pragma once

#include <QtGlobal>

class QProcess;

// True when reading from the socket would not wait: it has data, or its peer has closed it.
bool SocketIsReadable(qintptr socket);
// A socket kept to be cut from another thread, by a number of its own: whatever its owner does with the socket, even
// closing it, as a client library does of a link that it finds lost, no other file can come to bear that number while
// it is kept.
class KeptSocket
{
public:
    explicit KeptSocket(qintptr socket);
    ~KeptSocket();
    Q_DISABLE_COPY_MOVE(KeptSocket)

    // Ends both ways of the socket, from any thread: a read or write that waits on it returns at once.
    void Cut() const;

private:
    int FNumber;
    bool FOwned = true;
};

struct SocketEvents
{
    bool Read = false;
    bool Write = false;
    bool Except = false;  // urgent data
};
// Waits until one of the events wanted comes on the socket, or the time has passed (none then; a negative time waits
// for good). A socket that has been cut or has failed comes as readable and writable.
SocketEvents WaitForSocket(qintptr socket, SocketEvents wanted, int milliseconds);

// Before start: the child is asked to end when this process ends in any way, and a Ctrl+C in the terminal does not
// reach it first.
void EndWithThisProcess(QProcess& child);

// This process is asked to end when the one that started it has ended.
void EndWithParentProcess();

bool IsSuperUser();
