// Files attached to cards and documents: a row of `attachments` each, and a copy in the company's attachments folder.
#pragma once

#include "server/sync/ChangeLog.h"

#include <QJsonObject>

class Row;
class Tu_session;

// The kinds of att_fileorigin.
namespace AttachmentOrigin {
enum Kind : int
{
    Material = 1,
    Client = 2,
    Branch = 3,
    Asset = 4,
    PaperNote = 5,
    Bond = 6,
    Bill = 7,
    Delegate = 8,
    MaterialClass = 12,
    CostCentre = 13,
};
}

struct AttachmentRow
{
    int AttId = 0;
    QString AttFileName = {};  // as the user named it
    int AttFileOrigin = 0;
    int AttFileOrginID = 0;
    int AttUid = 0;
    int AttPerLevel = 0;
    int AttExtRef1 = 0;  // the two references narrow the owner
    int AttExtRef2 = 0;
};

// One attachment by its id, or those of an owner. A member that is 0 sets no limit.
struct AttachmentFilter
{
    int Origin = 0;
    int OriginId = 0;
    int ExtRef1 = 0;
    int ExtRef2 = 0;
    int Id = 0;
};

class TDC_Attachments : public AttachmentRow
{
public:
    explicit TDC_Attachments(Tu_session& session) : Fsession(&session) {}

    // The owner stays.
    void clear();
    void LoadAttachment(int id);
    void LoadAttachment(const Row& row);
    // Stores the row and the file at AttFullPath, or neither. Refusals have the code 11001.
    bool SaveData();

    QString GetAttFullPAth() const;
    // The file's name without its folder and extension.
    static QString GetFName(const QString& path);
    QJsonObject ToJson() const;

    // The privilege that guards an operation; 0 for none.
    static int GetPermid(int origin, OPerationMode operation);
    static QString GetOriginUUid(Tu_session& session, int origin, int originId);
    static int GetOriginId(Tu_session& session, int origin, const QString& originUuid);
    // Another attachment of the same owner and name; 0 when there is none.
    static int GetAttIdByName(Tu_session& session, const AttachmentRow& attachment);
    static StrArray GetAttachmetFileslist(Tu_session& session, int origin, int originId);

    // The row alone. The stored file is named after the row's uuid, with the extension and its dot.
    static int insup_Attachments(Tu_session& session, const AttachmentRow& attachment, const QString& extension,
                                 const QString& uuid = {}, const ChangeLogging& logging = {});
    // False, with nothing done, when the filter has neither id. The files go once the outermost transaction commits.
    static bool Del_Attachments(Tu_session& session, const AttachmentFilter& filter, const ChangeLogging& logging = {});

    QString AttFileUUID;  // the name of the stored file
    QString AttFullPath;  // the stored file; before a save, the file to attach

private:
    void CheckData();

    Tu_session* Fsession;
};

class TDC_Attachment_List : public QList<TDC_Attachments>
{
public:
    explicit TDC_Attachment_List(Tu_session& session) : fsession(&session) {}

    void Clear() { clear(); }
    void get_attachments(int origin, int originId);

    QJsonValue MembersToJson() const;
    QString AttschmentsAsJson() const;

private:
    Tu_session* fsession;
};
