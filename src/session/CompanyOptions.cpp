#include "session/CompanyOptions.h"

#include "core/QorvanConnection.h"

QString GetCompanyOption(Tconnection& connection, const QString& key, const QString& defaultValue)
{
    const TQuery stored =
        connection.Query(Sql("select OP_Value from account_m.company_options where op_Var = {}", key.toLower()));
    if (!stored.IsEmpty())
        return stored[0].AsString();
    connection.RunCommand(
        Sql("insert ignore into account_m.company_options values ({}, {})", key.toLower(), defaultValue));
    return defaultValue;
}

void SetCompanyOption(Tconnection& connection, const QString& key, const QString& value)
{
    connection.Execute(
        Sql("insert into account_m.company_options values ({}, {}) on duplicate key update OP_Value = {}",
            key.toLower(), value, value));
}
