#include "platform/Descriptors.h"

#include <QProcess>

#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

bool SocketIsReadable(qintptr socket)
{
    pollfd watched{.fd = int(socket), .events = POLLIN};
    return poll(&watched, 1, 0) > 0;
}

void CutSocket(qintptr socket)
{
    shutdown(int(socket), SHUT_RDWR);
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
