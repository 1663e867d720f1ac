#include "session/records/Attachments.h"

#include "core/PathComponent.h"
#include "core/sql/Fields.h"
#include "platform/Files.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/writers/LogWriters.h"
#include "session/writers/RowWriter.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr int AttachmentRefusal = 11001;

constexpr auto Columns = std::tuple{
    Field{"att_filename", &AttachmentRow::AttFileName, Stored::Trimmed},
    Field{"att_uId", &AttachmentRow::AttUid},
    Field{"att_fileorigin", &AttachmentRow::AttFileOrigin},
    Field{"att_fileoriginid", &AttachmentRow::AttFileOrginID},
    Field{"per_level", &AttachmentRow::AttPerLevel},
    Field{"att_extref1", &AttachmentRow::AttExtRef1},
    Field{"att_extref2", &AttachmentRow::AttExtRef2},
};

struct OwnerKind
{
    int ViewPrivilege = 0;
    int InsertPrivilege = 0;  // those of editing and deleting follow it
    UuidTable Records = {};
};

OwnerKind KindOf(int origin)
{
    using namespace AttachmentOrigin;
    static const QMap<int, OwnerKind> kinds{
        {Material, {600, 608, {"material", "material_uuid", "Material_id"}}},
        {Client, {601, 611, {"client", "client_uuid", "Client_ID"}}},
        {Branch, {604, 620, {"comp_branchs", "br_uuid", "br_id"}}},
        {Asset, {603, 617, {"assets", "uuid", "Ass_Id"}}},
        {PaperNote, {607, 629, {"paper_note", "pn_uuid", "pn_id"}}},
        {Bond, {605, 623, {"acc_bonds", "bn_uuid", "Bn_Id"}}},
        {Bill, {606, 626, {"bill", "bill_uuid", "Bill_ID"}}},
        {Delegate, {602, 614, {"delegate", "del_uuid", "del_ID"}}},
        {9, {861, 863}},
        {10, {862, 866}},
        {MaterialClass, {771, 772, {"material_class", "material_class_uuid", "Material_Class_ID"}}},
        {CostCentre, {775, 776, {"acc_costcenter", "cc_uuid", "CC_Id"}}},
    };
    return kinds.value(origin);
}

QString StoredPath(Tu_session& session, const QString& storedName)
{
    return QDir(session.Functions->GetAttachamentFolder()).filePath(PathComponent(storedName));
}

// With its dot.
QString ExtensionOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : u'.' + suffix;
}

void RemoveAfterCommit(Tu_session& session, const QString& path)
{
    session.Connection->AfterCommit([path] { QFile::remove(path); });
}

void EndOfAttachmentsInsertUpdateDelete(Tu_session& session, const RecordChange& change)
{
    LogRecordChange(session, ChangeOrigin::Attachment, {"attachments", "att_uuid", "att_id"}, change);
}

}  // namespace

void TDC_Attachments::clear()
{
    AttId = AttUid = AttPerLevel = 0;
    AttFileName = AttFileUUID = AttFullPath = {};
}

void TDC_Attachments::LoadAttachment(int id)
{
    clear();
    for (const Row& row : Fsession->Connection->Query(Sql("select * from attachments where att_id = {}", id)))
        LoadAttachment(row);
}

void TDC_Attachments::LoadAttachment(const Row& row)
{
    LoadFields(*this, row, Columns);
    AttId = row["att_id"].AsInteger();
    AttFileUUID = row["att_fileuuid"].AsString();
    AttFullPath = GetAttFullPAth();
}

QString TDC_Attachments::GetAttFullPAth() const
{
    return StoredPath(*Fsession, AttFileUUID);
}

QString TDC_Attachments::GetFName(const QString& path)
{
    return QFileInfo(path).fileName().remove(ExtensionOf(path));
}

QJsonObject TDC_Attachments::ToJson() const
{
    return {{"AttId", AttId},
            {"AttFileName", AttFileName},
            {"AttFileUUID", AttFileUUID},
            {"AttFileOrigin", AttFileOrigin},
            {"AttFileOrginID", AttFileOrginID},
            {"AttUid", AttUid},
            {"AttPerLevel", AttPerLevel},
            {"AttExtRef1", AttExtRef1},
            {"AttExtRef2", AttExtRef2},
            {"AttFullPath", AttFullPath}};
}

void TDC_Attachments::CheckData()
{
    AttFileName = AttFileName.trimmed();
    if (AttFullPath.isEmpty())
        Fsession->Refuse(AttachmentRefusal, 2880_tag, 2475_tag);
    if (AttFileName.isEmpty())
        Fsession->Refuse(AttachmentRefusal, 2880_tag, 1301_tag);
    if (!QFileInfo(AttFullPath).isFile())
        Fsession->Refuse(AttachmentRefusal, 2880_tag, 2475_tag);
    if (GetAttIdByName(*Fsession, *this) != 0)
        Fsession->Refuse(AttachmentRefusal, 2899_tag);
    if (Fsession->Options->AttachmentsFolder.trimmed().isEmpty())
        Fsession->Refuse(AttachmentRefusal, 4279_tag);
    if (!QDir().mkpath(Fsession->Functions->GetAttachamentFolder()))
        Fsession->Refuse(AttachmentRefusal, 4280_tag);
    Fsession->Functions->CheckReadOnlymod();
}

bool TDC_Attachments::SaveData()
{
    CheckData();

    Transaction transaction(*Fsession->Connection);
    TDC_Attachments saved = *this;
    saved.AttUid = Fsession->user->UserID;
    saved.LoadAttachment(insup_Attachments(*Fsession, saved, ExtensionOf(AttFullPath)));
    if (saved.AttId == 0)
        return false;  // deleted meanwhile

    if (saved.AttFullPath != AttFullPath) {
        if (!QFile::exists(saved.AttFullPath))
            transaction.OnRollback([path = saved.AttFullPath] { QFile::remove(path); });
        ReplaceFile(saved.AttFullPath, ReadWholeFile(AttFullPath));
    }
    if (AttId != 0 && AttFileUUID != saved.AttFileUUID)  // another extension
        RemoveAfterCommit(*Fsession, GetAttFullPAth());
    transaction.Commit();
    *this = saved;
    return true;
}

int TDC_Attachments::GetPermid(int origin, OPerationMode operation)
{
    const OwnerKind kind = KindOf(origin);
    if (operation == MyView || kind.ViewPrivilege == 0)
        return kind.ViewPrivilege;
    return kind.InsertPrivilege + (operation - MyInsert);
}

QString TDC_Attachments::GetOriginUUid(Tu_session& session, int origin, int originId)
{
    const UuidTable records = KindOf(origin).Records;
    return records.Table.IsEmpty() ? QString() : session.Functions->GetGuidByid(records, originId);
}

int TDC_Attachments::GetOriginId(Tu_session& session, int origin, const QString& originUuid)
{
    const UuidTable records = KindOf(origin).Records;
    return records.Table.IsEmpty() || originUuid.isEmpty() ? 0 : session.Functions->GetIdByGuid(records, originUuid);
}

int TDC_Attachments::GetAttIdByName(Tu_session& session, const AttachmentRow& attachment)
{
    return session.Connection->RunSelect(Sql(R"(select att_id from attachments
               where att_fileorigin = {} and att_fileoriginid = {} and att_extref1 = {} and att_extref2 = {}
                 and att_filename = {} and att_id != {})",
                                             attachment.AttFileOrigin, attachment.AttFileOrginID, attachment.AttExtRef1,
                                             attachment.AttExtRef2, QuotedSqlStr(attachment.AttFileName),
                                             attachment.AttId),
                                         0);
}

StrArray TDC_Attachments::GetAttachmetFileslist(Tu_session& session, int origin, int originId)
{
    TDC_Attachment_List attachments(session);
    attachments.get_attachments(origin, originId);
    StrArray paths;
    for (const TDC_Attachments& attachment : attachments)
        paths << attachment.AttFullPath;
    return paths;
}

int TDC_Attachments::insup_Attachments(Tu_session& session, const AttachmentRow& attachment, const QString& extension,
                                       const QString& uuid, const ChangeLogging& logging)
{
    Tconnection& connection = *session.Connection;
    Transaction transaction(connection);
    const int id = WriteRow(connection, {"attachments", "att_id", attachment.AttId}, AssignFields(attachment, Columns),
                            Sql("att_uuid = {}", UuidOrNew(uuid)));
    connection.Execute(Sql("update attachments set att_fileuuid = concat(att_uuid, {}) where att_id = {}",
                           QuotedSqlStr(extension), id));
    EndOfAttachmentsInsertUpdateDelete(session, {id, attachment.AttId == 0 ? MyInsert : Myedit, {}, logging});
    transaction.Commit();
    return id;
}

bool TDC_Attachments::Del_Attachments(Tu_session& session, const AttachmentFilter& filter, const ChangeLogging& logging)
{
    if (filter.Id == 0 && filter.OriginId == 0)
        return false;

    const auto is = [](const Sql& column, int value) { return SqlIf(value != 0, Sql("{} = {}", column, value)); };
    Tconnection& connection = *session.Connection;
    const TQuery rows = connection.Query(Sql(
        "select att_id, att_fileuuid, att_uuid from attachments where {}",
        AllOf({is("att_id", filter.Id), is("att_fileorigin", filter.Origin), is("att_fileoriginid", filter.OriginId),
               is("att_extref1", filter.ExtRef1), is("att_extref2", filter.ExtRef2)})));
    if (rows.IsEmpty())
        return true;

    Transaction transaction(connection);
    for (const Row& row : rows) {
        const int id = row["att_id"].AsInteger();
        connection.Execute(Sql("delete from attachments where att_id = {}", id));
        EndOfAttachmentsInsertUpdateDelete(session, {id, MyDel, row["att_uuid"].AsString(), logging});
        RemoveAfterCommit(session, StoredPath(session, row["att_fileuuid"].AsString()));
    }
    transaction.Commit();
    return true;
}

void TDC_Attachment_List::get_attachments(int origin, int originId)
{
    Clear();
    for (const Row& row : fsession->Connection->Query(
             Sql("select * from attachments where att_fileorigin = {} and att_fileoriginid = {} order by att_id",
                 origin, originId)))
        emplace_back(*fsession).LoadAttachment(row);
}

QJsonValue TDC_Attachment_List::MembersToJson() const
{
    QJsonArray items;
    for (const TDC_Attachments& attachment : *this)
        items.append(QJsonObject{{"path", attachment.AttFullPath}, {"filename", attachment.AttFileUUID}});
    return items;
}

QString TDC_Attachment_List::AttschmentsAsJson() const
{
    return QString::fromUtf8(QJsonDocument(MembersToJson().toArray()).toJson(QJsonDocument::Compact));
}
