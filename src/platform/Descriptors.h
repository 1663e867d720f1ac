// The little that the database layer needs to know of sockets and child processes beyond what Qt offers.
#pragma once

#include <QtGlobal>

class QProcess;

// True when reading from the socket would not wait: it has data, or its peer has closed it.
bool SocketIsReadable(qintptr socket);
// Ends both ways of a connected socket, from any thread: a read or write that waits on it returns at once.
void CutSocket(qintptr socket);

// Before start: the child is asked to end when this process ends in any way, and a Ctrl+C in the terminal does not
// reach it first.
void EndWithThisProcess(QProcess& child);

// This process is asked to end when the one that started it has ended.
void EndWithParentProcess();

bool IsSuperUser();
