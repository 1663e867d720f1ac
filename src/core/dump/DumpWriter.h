// Turns schema objects and rows into SQL text.
#pragma once

#include "core/QorvanConnection.h"
#include "core/dump/SchemaObjects.h"

class DumpWriter
{
public:
    // Gets whole statements only, ending with ";" CR LF, so the text may be cut after any call.
    using Sink = std::function<void(QByteArrayView statements)>;

    // Reads through a connection of its own, which sees the database as it was at this moment.
    DumpWriter(const Tconnection& source, Sink sink);

    QList<SchemaObject> List(const DumpObjects& kinds, const QStringList& tableNames);
    void Write(const SchemaObject& object, const DumpObjects& kinds);

private:
    TQuery ShowCreate(const SchemaObject& object);
    void PutViewsAfterTheirSources(QList<SchemaObject>& objects);
    void WriteDefinition(const SchemaObject& object);
    void WriteStoredProgram(const SchemaObject& object);
    void WriteRows(const QString& table);

    Tconnection FConnection;
    Sink FSink;
};
