#include "session/writers/RowWriter.h"

#include "core/QorvanConnection.h"
#include "server/sync/ChangeLog.h"

int WriteRow(Tconnection& connection, const RowKey& key, const Sql& assignments, const Sql& onInsert)
{
    if (key.Id == 0)
        return connection.Insert(Sql("insert into {} set {}", key.Table, Sql::Join({assignments, onInsert})));
    connection.Execute(Sql("update {} set {} where {} = {}", key.Table, assignments, key.Column, key.Id));
    return key.Id;
}

Sql UuidOrNew(const QString& uuid)
{
    return AsksForNewUuid(uuid) ? Sql("uuid()") : QuotedSqlStr(uuid);
}
