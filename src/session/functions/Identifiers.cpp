// New uuids and keys, and lookups between ids, uuids and names.
#include "accounts/vouchers/Undo.h"
#include "core/QorvanConnection.h"
#include "server/sync/Ptp.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

#include <QUuid>

QString TDc_Functions::GetNewUuid(bool fromDatabase) const
{
    if (fromDatabase)
        return Connection().RunSelect("select uuid()", "");
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

int TDc_Functions::GetIdByGuid(const UuidTable& table, const QString& uuid) const
{
    return GetRelatedColID(table.Table, table.IdColumn, table.UuidColumn, uuid);
}

QString TDc_Functions::GetGuidByid(const UuidTable& table, int id) const
{
    if (id == 0)
        return {};
    return Connection().RunSelect(
        Sql("select {} from {} where {} = {}", table.UuidColumn, table.Table, table.IdColumn, id), "");
}

int TDc_Functions::GetRelatedColID(const Sql& table, const Sql& idColumn, const Sql& column, const QString& value,
                                   int fallback) const
{
    if (column.IsEmpty() || column == Sql("0"))
        return fallback;
    return Connection().RunSelect(
        Sql("select {} from {} where {} = {} limit 1", idColumn, table, column, QuotedSqlStr(value)), fallback);
}

int TDc_Functions::GetIdForMultiBranches(const ReplicatedKey& key) const
{
    const bool cardsAreReplicated = FSession.Ptp->PtpEnabled && FSession.Ptp->SyncCard_count > 0;
    return cardsAreReplicated ? FreeReplicatedId(key) : 0;
}

int TDc_Functions::FreeReplicatedId(const ReplicatedKey& key) const
{
    BooksTransaction transaction(Connection());
    const int id =
        Connection().RunSelect(Sql("set @lvres = {}; call acc_GetIdForMultSync(@lvres, {}, {}, {}, {}); select @lvres",
                                   key.id, int(key.ManipluateBranch), key.Fieldname, key.tablename, int(key.newindex)),
                               0);
    transaction.Commit();
    return id;
}

int TDc_Functions::GetLastUpdateNumber(Tconnection* connection) const
{
    return (connection ? *connection : Connection()).RunSelect("select max(update_id) from update_database", 0);
}

qint64 TDc_Functions::GetMaxTrnlID(int origin, int type) const
{
    Sql sql("select max(trlg_id) from transactions_log");
    if (origin != -1)
        sql += Sql("where tran_orgin = {}", origin) + SqlIf(type != 0, Sql("and tran_type = {}", type));
    return Connection().RunSelect(sql, qint64(0));
}

bool TDc_Functions::IsTblCashAble(const QString& table)
{
    static const QStringList cacheable{"material",
                                       "acc_account",
                                       "client",
                                       "bill_type",
                                       "client_accs",
                                       "acc_costcenter",
                                       "delegate",
                                       "pos",
                                       "insurance_comp",
                                       "insurance_class",
                                       "currency",
                                       "storage",
                                       "units",
                                       "assets",
                                       "pos_offers",
                                       "paper_operationtype",
                                       "custom_fields_groups",
                                       "custom_fields"};
    return cacheable.contains(table, Qt::CaseInsensitive);
}
