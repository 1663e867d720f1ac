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

// How a database server off this computer is reached: the keys "DatabaseTls" and "DatabaseCA" of "config.ini".
struct DatabaseTls
{
    // Encrypted, with the server's certificate and name checked; otherwise as the server offers.
    bool Required = false;
    // A PEM file of the authorities that may sign the server's certificate; without it, the system's.
    QString Authorities;
};

// Raises for a value of "DatabaseTls" other than "required" or "off".
DatabaseTls LoadDatabaseTls();
