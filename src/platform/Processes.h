// Starting, finding and ending other programs. Arguments are passed one by one, never through a shell.
#pragma once

#include <QMap>
#include <QStringList>

#include <functional>

// The name or path of a program on this system: "Sync.exe" is "Sync" on Linux. The functions below apply it themselves.
QString ProgramFileName(const QString& name);

struct ProgramOptions
{
    QMap<QString, QString> Environment = {};  // added to our own; the way to hand over a secret
    QString WorkingFolder = {};
    std::function<void(const QString& line)> OnOutputLine = {};
};

struct ProgramResult
{
    int ExitCode = -1;  // -1 when the program did not start or did not end by itself
    QString ErrorText;  // its standard error, or why it did not run

    bool Succeeded() const { return ExitCode == 0; }
};

// Runs a program to its end while the event loop keeps turning.
ProgramResult ShellExecuteAndWait(const QString& file, const QStringList& arguments = {},
                                  const ProgramOptions& options = {});

// Starts a program, or opens a document or address with the user's program for it, without waiting.
bool ShellOpen(const QString& file, const QStringList& arguments = {});

// Starts a program in its own folder, with "/" before the arguments. Gives its exit code when waiting, else 0; -1 when
// it did not start.
int CreateProcessInUserSession(const QString& file, const QStringList& arguments, bool wait);

// Both compare the program's file name or its full path, ignoring case.
bool IsProcessRunning(const QString& executableName);
bool KillProcessByName(const QString& executableName);

// Whether a running program holds the name. With `keep`, a free name is held by this process until it ends.
bool AppAlreadyRunning(const QString& name, bool keep);
