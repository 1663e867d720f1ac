// The statement that all record writers share. A writer takes a struct named after the columns, inserts when its key is
// 0 and updates otherwise, answers the key, and raises when the server refuses.
#pragma once

#include "core/sql/Sql.h"

class Tconnection;

struct RowKey
{
    Sql Table;
    Sql Column;
    int Id = 0;
};

// `onInsert` holds the assignments that an update never repeats, such as the uuid.
int WriteRow(Tconnection& connection, const RowKey& key, const Sql& assignments, const Sql& onInsert = {});

// The quoted uuid, or the server's uuid() for a text that asks for a new one.
Sql UuidOrNew(const QString& uuid);
