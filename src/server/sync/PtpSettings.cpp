// Loading and storing the replication settings.
#include "server/sync/Ptp.h"

#include "core/QorvanGlobalProcs.h"
#include "core/sql/Fields.h"
#include "platform/Secrets.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Company.h"
#include "session/options/Options.h"

namespace {

constexpr int MainSyncServerId = 1;

// The sync card belongs to the site's database, so that all the computers of a site agree on it.
constexpr char SyncIdKey[] = "LocalSyncId";
constexpr char UserKey[] = "web_user";
constexpr char PasswordKey[] = "web_pass";
constexpr char TransferKey[] = "trstype";  // 0: through the file-exchange service
constexpr char ExpiryKey[] = "PtpEdate";
constexpr char ExportedLogKey[] = "maxportedtrlog";

constexpr auto CardFields = std::tuple{
    Field{"sync_expbills", &SyncSettings::Expbills},
    Field{"sync_expbn", &SyncSettings::Expbn},
    Field{"sync_exporders", &SyncSettings::Exporders},
    Field{"sync_exppr", &SyncSettings::Exppr},
    Field{"sync_exppns", &SyncSettings::Exppn},
    Field{"sync_impbills", &SyncSettings::Impbills},
    Field{"sync_impbn", &SyncSettings::Impbn},
    Field{"sync_imporders", &SyncSettings::Imporders},
    Field{"sync_imppr", &SyncSettings::Imppr},
    Field{"sync_imppns", &SyncSettings::Imppn},
    Field{"sync_ExpTbls", &SyncSettings::ExpTbls},
    Field{"sync_ImpTbls", &SyncSettings::ImpTbls},
    Field{"sync_Expstrbalance", &SyncSettings::Expstrbalance},
    Field{"sync_syncperiod", &SyncSettings::Syncperiod},
    Field{"sync_syncStorbalperiod", &SyncSettings::SyncStorbalperiod},
    Field{"sync_syncedit", &SyncSettings::SyncEdits},
    Field{"sync_syncdel", &SyncSettings::SyncDel},
    Field{"sync_name", &SyncSettings::SyncCardName},
    Field{"sync_uuid", &SyncSettings::Sync_UUid},
    Field{"sync_Brid", &SyncSettings::SyncImpBrid},
    Field{"sync_plugins", &SyncSettings::SyncPluginList},
};

void StoreOptions(Tu_session& session, OptionTable table, const QList<std::pair<QString, QString>>& values)
{
    Transaction transaction(*session.Connection);
    for (const auto& [key, value] : values)
        session.Options->SaveOption(key, value, table);
    transaction.Commit();
}

}  // namespace

Tconnection& TDC_Ptp::Connection() const
{
    return *FSenderSession.Connection;
}

const TBC_Options& TDC_Ptp::Options() const
{
    return *FSenderSession.Options;
}

void TDC_Ptp::GetPtpOptions()
{
    EmptyPtp();
    LoadAccount();
    transactions_logEnabled =
        PtpEnabled || Connection().CheckIfQueryHaveResult("select 1 from transactions_log limit 1");
    UseSameIds = Options().GetOption("impusesameids", "1", OptionTable::Branch) == u"1";
    SyncCard_count = Connection().RunSelect("select count(*) from sync", 0);
    LocalSyncId = StrToIntDefEx(Options().GetOption(SyncIdKey, "0", OptionTable::Branch), 0);
    ISMainSyncServer = LocalSyncId == MainSyncServerId;
    if (LocalSyncId != 0)
        LoadCard();
}

void TDC_Ptp::LoadAccount()
{
    Uname = Options().GetOption(UserKey, {}, OptionTable::Branch);
    const QString stored = Options().GetOption(PasswordKey, {}, OptionTable::Branch);
    Pwd = UnprotectSecret(stored).value_or(QString());
    // A computer that lacks the key to the password still belongs to a replicated site, and must keep to its rules.
    PtpEnabled = StrToIntDefEx(Options().GetOption(TransferKey, "0"), 0) == 0 && !Uname.isEmpty() && !stored.isEmpty();
}

void TDC_Ptp::LoadCard()
{
    const TQuery card = Connection().Query(Sql("select * from sync where sync_id = {}", LocalSyncId));
    if (card.IsEmpty())
        return;

    LoadFields<SyncSettings>(*this, card, CardFields);
    SyncAttachments = Options().GetOption("SyncAttachments", "0", OptionTable::Branch) == u"1";
    if (SyncImpBrid != 0)
        SyncImpBrArr = FSenderSession.Branch->GetBranchSonList(SyncImpBrid);
    SyncImpBrList = SyncImpBrArr.ToText();
    SyncPluginArr = SplitToIntArray(SyncPluginList, ",", true);
    ExportServerInfo = ISMainSyncServer;
    LockSyncDate = card["sync_locksyncb4date"].AsDateTime().Date();
    Syncactivity = card["sync_syncactivity"].AsBoolean() && !ISMainSyncServer;
    HaveSubSync = !GetSubSyncs().IsEmpty();
    HaveImportByBranchFilter = Connection().RunSelect("select sum(sync_Brid) from sync", 0) > 0;
}

TQuery TDC_Ptp::GetSubSyncs(bool getAll) const
{
    return Connection().Query(Sql("select sync_uuid from sync where sync_id != {} {} order by sync_id", LocalSyncId,
                                  SqlIf(!getAll, Sql("and sync_syncserverid = {}", LocalSyncId))));
}

bool TDC_Ptp::CheckRunSync() const
{
    return LocalSyncId > 0 && PtpEnabled && !Options().IsClosedFile && FSenderSession.IsLocalServer() &&
           FSenderSession.company->IsNormalCompany();
}

std::optional<QString> TDC_Ptp::CheckIfPtpEnabledInOtherCompany(const QString& subscription) const
{
    const Sql others("select Comp_DataBase, Comp_Name from company where Comp_DataBase != {} order by Comp_ID",
                     FSenderSession.company->Comp_DataBase);
    for (const Row& other : FSenderSession.MConnection->Query(others)) {
        const QString database = other["Comp_DataBase"].AsString();
        if (!Connection().CheckDBIfExits(database))
            continue;
        // Exchange is on unless an option says otherwise.
        const Sql usesAccount(R"(select 1 from {} where OP_Var = {} and OP_Value = {}
                                 and not exists (select 1 from {} where OP_Var = {} and OP_Value not in ('0', '')))",
                              Identifier(database, "branch_a_options"), QString(UserKey), QuotedSqlStr(subscription),
                              Identifier(database, "a_options"), QString(TransferKey));
        if (Connection().CheckIfQueryHaveResult(usesAccount))
            return other["Comp_Name"].AsString();
    }
    return std::nullopt;
}

void TDC_Ptp::SetLocalSyncId(int syncId)
{
    StoreOptions(FSenderSession, OptionTable::Branch, {{SyncIdKey, QString::number(syncId)}});
    GetPtpOptions();
}

void TDC_Ptp::SetPtpAccount(const QString& userName, const QString& password)
{
    StoreOptions(FSenderSession, OptionTable::Branch,
                 {{UserKey, userName}, {PasswordKey, password.isEmpty() ? QString() : ProtectSecret(password)}});
    GetPtpOptions();
}

void TDC_Ptp::DisablePtp() const
{
    StoreOptions(FSenderSession, OptionTable::Company, {{TransferKey, "1"}});
}

void TDC_Ptp::SetExportOPtionsVal(const ExportPositions& positions) const
{
    QList<std::pair<QString, QString>> values{{ExportedLogKey, QString::number(positions.LogEntry)},
                                              {"maxportedSalesVisitId", QString::number(positions.SalesVisit)}};
    if (positions.Activity)
        values.append({"maxportedActivityId", QString::number(*positions.Activity)});
    StoreOptions(FSenderSession, OptionTable::Company, values);
}

int TDC_Ptp::ExportedLogPosition() const
{
    return StrToIntDefEx(Options().GetOption(ExportedLogKey, "0"), 0);
}

void TDC_Ptp::SetPtpEdate(DateTime date) const
{
    StoreOptions(FSenderSession, OptionTable::Company, {{ExpiryKey, SqlDateStr(date)}});
}

DateTime TDC_Ptp::GetPtpEdate(DateTime fallback) const
{
    return SqlToDate(Options().GetOption(ExpiryKey, SqlDateStr(fallback)), fallback);
}
