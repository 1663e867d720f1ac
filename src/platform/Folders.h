// Where the program keeps its files. Folders that end with "/" say so.
#pragma once

#include <QStandardPaths>
#include <QString>

// The system's temporary folder, ending with "/".
QString GetTempDirectory();

// One of the user's standard folders; empty when the system has none of that kind.
QString GetSpecialFolder(QStandardPaths::StandardLocation folder);

// The root of all stored data: TARVO_HOME, else "tarvo" in the user's data folder. It is made on first use, for the
// owner alone; empty when that fails.
QString GetCommonAppDataDir();

// A folder below the root, made when missing and ending with "/". Without a root it is the program's folder when
// asked for, else empty.
QString GetProgramDataDir(const QString& subFolder, bool useProgramFolder = true);

// The folder that holds "config.ini" and the other settings files, ending with "/".
QString GetSettingsDir();

// The folder of the running program, ending with "/".
QString GetProgramDir();

// Makes a folder, and its missing parents, that only the owner can enter. An existing one keeps its permissions.
bool CreatePrivateDir(const QString& path);
