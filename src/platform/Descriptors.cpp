#include "platform/Descriptors.h"

#include <QProcess>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

KeptSocket::KeptSocket(qintptr socket) : FNumber(socket >= 0 ? fcntl(int(socket), F_DUPFD_CLOEXEC, 0) : -1)
{
    // Out of numbers, the socket's own is better than no cut at all.
    if (FNumber < 0 && socket >= 0) {
        FNumber = int(socket);
        FOwned = false;
    }
}

KeptSocket::~KeptSocket()
{
    if (FOwned && FNumber >= 0)
        close(FNumber);
}

void KeptSocket::Cut() const
{
    if (FNumber >= 0)
        shutdown(FNumber, SHUT_RDWR);
}

SocketEvents WaitForSocket(qintptr socket, SocketEvents wanted, int milliseconds)
{
    pollfd watched{
        .fd = int(socket),
        .events = short((wanted.Read ? POLLIN : 0) | (wanted.Write ? POLLOUT : 0) | (wanted.Except ? POLLPRI : 0))};
    int ready = 0;
    do
        ready = poll(&watched, 1, milliseconds);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return {};
    const bool failed = watched.revents & (POLLERR | POLLHUP | POLLNVAL);
    return {.Read = wanted.Read && (failed || (watched.revents & POLLIN)),
            .Write = wanted.Write && (failed || (watched.revents & POLLOUT)),
            .Except = wanted.Except && (watched.revents & POLLPRI)};
}

bool SocketIsReadable(qintptr socket)
{
    return WaitForSocket(socket, {.Read = true}, 0).Read;
}

void EndWithThisProcess(QProcess& child)
{
    child.setChildProcessModifier([] {
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
}

bool IsSuperUser()
{
    return geteuid() == 0;
}

void EndWithParentProcess()
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}
