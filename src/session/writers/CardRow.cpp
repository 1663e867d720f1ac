#include "session/writers/CardRow.h"

#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

int WriteCardRow(Tu_session& session, OPerationMode mode, const CardRow& row)
{
    Tconnection& connection = *session.Connection;
    const Identifier table(row.Table);
    const Identifier keyColumn(row.KeyColumn);
    const Sql thisRow("where {} = {}", keyColumn, row.Id);
    if (mode != MyInsert)
        return connection.Execute(Sql("update {} set {} {}", table, row.Assignments, thisRow)) > 0 ? row.Id : 0;

    int key = row.Id;
    if (key <= 0 || connection.CheckIfQueryHaveResult(Sql("select 1 from {} {}", table, thisRow)))
        key = session.Functions->GetIdForMultiBranches(
            {.ManipluateBranch = row.ManipluateBranch, .Fieldname = row.KeyColumn, .tablename = row.Table});
    return connection.ExecuteInsert(Sql("insert into {} set {} = {}, {}", table, keyColumn, NullIfZero(key),
                                        Sql::Join({row.Assignments, row.OnInsert})),
                                    key);
}
