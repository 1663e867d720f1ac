// The account with which the program logs in to the database server: the keys "MUser" and "MPassword" of "config.ini".
#pragma once

#include <QString>

struct DatabaseLogin
{
    QString UserName;
    QString Password;
};

// "root" without a password until one is set. A password that was typed into the file is protected at this moment.
DatabaseLogin LoadDatabaseLogin();

void SaveDatabaseLogin(const DatabaseLogin& login);
