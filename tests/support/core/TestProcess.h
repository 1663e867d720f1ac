// What every test program has: a scratch folder that is its TARVO_HOME, and the places of the build and the sources.
#pragma once

#include "core/sql/Sql.h"

#include <QString>
#include <functional>
#include <ostream>

// Removed when the program ends.
QString ScratchFolder();
// build/bin, with the programs, templates and language files. Both end with a separator.
QString ProgramFolder();
QString SourceFolder();

// Stops a process (SIGSTOP) and returns once every thread of it has stopped, as a process that hangs; and lets it go
// on.
void StopProcess(qint64 process);
void ContinueProcess(qint64 process);

// Runs the tests, between making the application object and destroying it.
int RunTestProcess(int argc, char** argv, const std::function<std::shared_ptr<void>()>& makeApplication);

// How failed expectations show the program's values.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QByteArray& bytes, std::ostream* out);
QT_END_NAMESPACE
void PrintTo(const DateTime& moment, std::ostream* out);
void PrintTo(const Sql& sql, std::ostream* out);
