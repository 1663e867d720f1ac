// The private database server for as long as a program needs it, as ./run has it: the first user starts it and names it
// in the settings, later ones use the same, and it stops once the last has finished. When the settings name another
// server, nothing is started.
#pragma once

#include "database/PrivateServer.h"
#include "platform/FileLock.h"

#include <memory>

class DatabaseUse
{
public:
    // Raises what keeps the server from starting.
    DatabaseUse();
    // The one that started the server waits until its other users have finished.
    ~DatabaseUse();
    Q_DISABLE_COPY_MOVE(DatabaseUse)

private:
    FileLock FUsers{"database-users"};
    FileLock FOwner{"database-owner"};
    std::unique_ptr<PrivateServer> FServer;
};
