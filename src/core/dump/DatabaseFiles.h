// Operations on the whole database of a connection: dumps, template files, script files and the character set.
#pragma once

#include "core/dump/Dump.h"

void DumpToStream(Tconnection& connection, QIODevice& stream);
QStringList DumpToTstrings(Tconnection& connection);

void DumpRestor(Tconnection& connection, QIODevice& dump, const TDumpProgress& onRestor = {});
void DumpRestor(Tconnection& connection, const QStringList& dump, const TDumpProgress& onRestor = {});

// Makes a database from a template whose first header line is `fileType`; false, with the server untouched, for any
// other file. Raises rather than overwrite a database that has tables, and leaves no half-made one behind.
bool CreateDAtabaseFrmQorvanFile(Tconnection& connection, const QString& newDbName, const QString& fileName,
                                 const QString& fileType, const TDumpProgress& onRestor = {});

// Runs a script file of that header name and of a version above `minFileVersion`; false for any other.
bool ExecuteQorvanFile(Tconnection& connection, const QString& inputFileName, const QString& fileHeader,
                       int minFileVersion, bool continueOnExceptions = false);

// Converts the database, its tables and their text columns; false when the server refused one of them.
bool ChangeDAtaBaseCharSet(Tconnection& connection, const QString& toCharSet);

// "my.ini" in the server's base folder.
QString GetMyIniPath(Tconnection& connection);
void ChangeMyIniCharset(Tconnection& connection, const QString& toCharSet);
