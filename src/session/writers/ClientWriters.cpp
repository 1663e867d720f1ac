#include "session/writers/ClientWriters.h"

#include "accounts/AccountChart.h"
#include "core/QorvanGlobalProcs.h"
#include "session/BC_Usersession.h"
#include "session/Languages.h"
#include "session/MereonRtti.h"
#include "session/options/Options.h"
#include "session/writers/CardRow.h"
#include "session/writers/RowWriter.h"

namespace {

// The details that another program may send.
constexpr auto ExchangedFields = std::tuple{
    Field{"Client_Name", &ClientRecord::Client_Name, Stored::Trimmed},
    Field{"Client_F_Name", &ClientRecord::Client_F_Name, Stored::Trimmed},
    Field{"Client_EName", &ClientRecord::Client_EName, Stored::Trimmed},
    Field{"Client_Address", &ClientRecord::Client_Address, Stored::Trimmed},
    Field{"Client_Job", &ClientRecord::Client_Job, Stored::Trimmed},
    Field{"Client_Status", &ClientRecord::Client_Status, Stored::Trimmed},
    Field{"Client_Gender", &ClientRecord::Client_Gender, Stored::Trimmed},
    Field{"Client_TEL", &ClientRecord::Client_TEL, Stored::Trimmed},
    Field{"Client_Mobile", &ClientRecord::Client_Mobile, Stored::Trimmed},
    Field{"Client_Blood_Group", &ClientRecord::Client_Blood_Group, Stored::Trimmed},
    Field{"Client_SN", &ClientRecord::Client_SN, Stored::Trimmed},
    Field{"Num_Visit", &ClientRecord::Num_Visit, Stored::Trimmed},
    Field{"Client_Notes", &ClientRecord::Client_Notes, Stored::Trimmed},
    Field{"Client_tel2", &ClientRecord::Client_tel2, Stored::Trimmed},
    Field{"Client_street", &ClientRecord::Client_street, Stored::Trimmed},
    Field{"Client_region", &ClientRecord::Client_region, Stored::Trimmed},
    Field{"Client_city", &ClientRecord::Client_city, Stored::Trimmed},
    Field{"Client_country", &ClientRecord::Client_country, Stored::Trimmed},
    Field{"ClientBarcode", &ClientRecord::ClientBarcode, Stored::Trimmed},
    Field{"ClientTitle", &ClientRecord::ClientTitle, Stored::Trimmed},
    Field{"Clientfollowup", &ClientRecord::Clientfollowup, Stored::Trimmed},
    Field{"Client_fax", &ClientRecord::Client_fax, Stored::Trimmed},
    Field{"Client_website", &ClientRecord::Client_website, Stored::Trimmed},
    Field{"Client_email", &ClientRecord::Client_email, Stored::Trimmed},
    Field{"client_bank", &ClientRecord::client_bank, Stored::Trimmed},
    Field{"client_bankAccNum", &ClientRecord::client_bankAccNum, Stored::Trimmed},
    Field{"client_bankIBAN", &ClientRecord::client_bankIBAN, Stored::Trimmed},
    Field{"client_bankNote", &ClientRecord::client_bankNote, Stored::Trimmed},
    Field{"Client_Latitude", &ClientRecord::Client_Latitude, Stored::Trimmed},
    Field{"Client_Longitude", &ClientRecord::Client_Longitude, Stored::Trimmed},
    Field{"Client_MaxVal", &ClientRecord::Client_MaxVal},
    Field{"Client_DisAcc_Acc", &ClientRecord::Client_DisAcc_Acc},
    Field{"ID_GROUP", &ClientRecord::ID_GROUP},
    Field{"pr_type", &ClientRecord::pr_type},
    Field{"per_level", &ClientRecord::per_level},
    Field{"dayesnum", &ClientRecord::dayesnum},
    Field{"paytype", &ClientRecord::paytype},
    Field{"payval", &ClientRecord::payval},
    Field{"salesman_id", &ClientRecord::salesman_id},
    Field{"client_CreditLimit", &ClientRecord::client_CreditLimit},
};
constexpr auto OwnFields = std::tuple{
    Field{"Create_Date", &ClientRecord::Create_Date, Stored::DateOnly},
    Field{"client_pc_disdayscount", &ClientRecord::client_pc_disdayscount, Stored::Trimmed},
    Field{"client_pc_disper", &ClientRecord::client_pc_disper, Stored::Trimmed},
    Field{"client_pc_disval", &ClientRecord::client_pc_disval, Stored::Trimmed},
    Field{"Client_Num_Child", &ClientRecord::Client_Num_Child},
    Field{"User_ID", &ClientRecord::User_ID},
    Field{"Is_Active", &ClientRecord::Is_Active},
    Field{"Client_Acc_ID", &ClientRecord::Client_Acc_ID},
    Field{"IsSuplier", &ClientRecord::IsSuplier},
    Field{"Cur_Id", &ClientRecord::Cur_Id},
    Field{"therepaytype", &ClientRecord::therepaytype},
    Field{"client_vatstat", &ClientRecord::client_vatstat},
    Field{"client_pc_type", &ClientRecord::client_pc_type},
    Field{"client_pc_count", &ClientRecord::client_pc_count},
    Field{"client_pc_datetype", &ClientRecord::client_pc_datetype},
    Field{"client_pc_AllowPaperNote", &ClientRecord::client_pc_AllowPaperNote},
    Field{"client_pc_PaperNoteDayslimit", &ClientRecord::client_pc_PaperNoteDayslimit},
    Field{"client_brid", &ClientRecord::client_brid},
    Field{"Client_cc_id", &ClientRecord::Client_cc_id},
    Field{"client_StorId", &ClientRecord::client_StorId},
};
constexpr auto WrittenFields = std::tuple_cat(ExchangedFields, OwnFields);
constexpr auto AllFields = std::tuple_cat(WrittenFields, std::tuple{
                                                             Field{"Client_ID", &ClientRecord::Client_ID},
                                                             Field{"Client_Age", &ClientRecord::Client_Age},
                                                             Field{"client_uuid", &ClientRecord::client_uuid},
                                                         });

constexpr auto LinkFields = std::tuple{
    Field{"Client_Id", &ClientAccountLink::client_id},
    Field{"Acc_Id", &ClientAccountLink::acc_id},
    Field{"Client_acc_Type", &ClientAccountLink::Manipulate_Name, Stored::Trimmed},
    Field{"IsSuplier", &ClientAccountLink::IsSuplier},
};

void KeepStored(ClientRecord& client, const ClientRecord& stored, const QStringList& columns)
{
    ForEachField(std::tuple_cat(AllFields, std::tuple{Field{"client_curlist", &ClientRecord::client_curlist}}),
                 [&](const auto& field) {
                     if (columns.contains(QLatin1String(field.Name), Qt::CaseInsensitive))
                         client.*field.Member = stored.*field.Member;
                 });
}

void UpdateOwnAccount(Tu_session& session, const ClientRecord& client, const QString& storedName,
                      const QStringList& unchanged)
{
    TBC_acc_chart account(session);
    if (session.Options->UseSameAccForClients || client.Client_Acc_ID <= 0 || !account.SetAccInfo(client.Client_Acc_ID))
        return;
    const auto changes = [&](QStringView column) { return !unchanged.contains(column, Qt::CaseInsensitive); };
    account.Acc_Type = AccountType::Client;
    if (changes(u"per_level"))
        account.per_level = client.per_level;
    if (changes(u"IsSuplier"))
        account.Acc_direct = account.acc_alertdirc = int(client.IsSuplier);
    if (changes(u"client_curlist"))
        account.acc_curlist = client.client_curlist;
    // Of two clients with one name, the second has an account with a suffix: that stays while the name does.
    const QString name = client.Client_Name.trimmed();
    if (name != storedName && !storedName.isEmpty() && account.Acc_Name.contains(storedName))
        account.Acc_Name = name;
    account.update();
}

}  // namespace

QString JoinedAddress(const QStringList& parts)
{
    QStringList kept;
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            kept << part.trimmed();
    // Held to the parts on both sides (a line may break after a dash, but not after a word joiner), a dash never ends
    // or starts a line where the address wraps; on a screen that reads from the left, a dash that ended a line of
    // Arabic would stand first in it.
    return kept.join(u"\u00A0-\u2060\u00A0");
}

QString ClientRecord::FullAddress() const
{
    return JoinedAddress({Client_country, Client_city, Client_region, Client_street, Client_Address});
}

void ClientRecord::ReadColumns(const Row& row)
{
    LoadFields(*this, row, AllFields);
    client_curlist = SplitToIntArray(row["client_curlist"].AsString(), ",", true);
}

QJsonObject ClientRecord::ColumnsToJson() const
{
    QJsonObject json = TMereonRtti::WriteMembers(*this, AllFields);
    json["client_curlist"] = TMereonRtti::serialize(client_curlist);
    return json;
}

void ClientRecord::FromMereonJson(const QJsonObject& json)
{
    FieldsFromJson(*this, json, ExchangedFields);
    JsonReadInt(json, "Client_ID", Client_ID);
    if (json.contains(u"client_cur_id"))
        client_curlist = {JsonGetInt(json, "client_cur_id")};
}

int insup_client(Tu_session& session, OPerationMode mode, ClientRecord client, const ClientWrite& write)
{
    Transaction transaction(*session.Connection);
    if (mode != MyInsert) {
        ClientRecord stored;
        stored.ReadColumns(
            session.Connection->Query(Sql("select * from client where Client_ID = {}", client.Client_ID)));
        if (stored.Client_ID == 0)
            session.Refuse(1200, 3807_tag);
        KeepStored(client, stored, write.Unchanged);
        if (write.UpdateAccount)
            UpdateOwnAccount(session, client, stored.Client_Name, write.Unchanged);
    }

    const Sql assignments("{}, Client_Age = {}, client_curlist = {}", AssignFields(client, WrittenFields),
                          client.Client_Age.IsZero() ? Sql("null") : DateToSql(client.Client_Age),
                          IntArrayToText(client.client_curlist, ","));
    const int id = WriteCardRow(session, mode,
                                {"client", "Client_ID", client.Client_ID, assignments,
                                 Sql("client_uuid = {}", UuidOrNew(client.client_uuid)), write.ManipluateBranch});
    if (write.WriteAccountLink) {
        insup_client_accs(session, mode,
                          {.client_id = id,
                           .acc_id = client.Client_Acc_ID,
                           .Manipulate_Name = ClientAccountKindName(session, client.IsSuplier),
                           .IsSuplier = client.IsSuplier});
    }
    transaction.Commit();
    return id;
}

void ClientAccountLink::ReadColumns(const Row& row)
{
    LoadFields(*this, row, LinkFields);
    id = row["Client_accId"].AsInteger();
    client_accs_uuid = row["client_accs_uuid"].AsString();
}

QString ClientAccountKindName(const Tu_session& session, bool isSupplier)
{
    return session.Text(isSupplier ? 3291_tag : 1421_tag);
}

QStringList ClientAccountKindNames(const Tu_session& session, bool isSupplier)
{
    QStringList names;
    for (int language = 0; language < session.LanguagesList->Count(); ++language) {
        const QString name = session.LanguagesList->GetItem(language).TranslateLang(isSupplier ? 3291_tag : 1421_tag);
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

Sql ClientAccountKindShown(const Tu_session& session, const Sql& column)
{
    return Sql("(case when {} in {} then {} when {} in {} then {} else {} end)", column,
               ClientAccountKindNames(session, false), ClientAccountKindName(session, false), column,
               ClientAccountKindNames(session, true), ClientAccountKindName(session, true), column);
}

int FirstClientAccountLink(Tu_session& session, int clientId)
{
    return session.Connection->RunSelect(
        Sql("select min(Client_accId) from client_accs where Client_Id = {}", clientId), 0);
}

int insup_client_accs(Tu_session& session, OPerationMode mode, ClientAccountLink link)
{
    if (mode != MyInsert && link.id == 0)
        link.id = FirstClientAccountLink(session, link.client_id);
    return WriteCardRow(session, link.id == 0 ? MyInsert : mode,
                        {"client_accs", "Client_accId", link.id, AssignFields(link, LinkFields),
                         Sql("client_accs_uuid = {}", UuidOrNew(link.client_accs_uuid))});
}

void Del_ClientAccount(Tu_session& session, int accountId, bool keepAccount)
{
    TBC_acc_chart account(session);
    if (session.Connection->CheckIfQueryHaveResult(
            Sql("select 1 from client_accs where Acc_Id = {} limit 1", accountId)) ||
        !account.SetAccInfo(accountId))
        return;
    Transaction transaction(*session.Connection);
    account.Acc_Type = AccountType::Ordinary;
    account.Acc_R_ID = 0;
    account.update();
    if (!keepAccount)
        account.Delete();
    transaction.Commit();
}
