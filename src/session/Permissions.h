// The three kinds of rights: numbered privileges, switches for each document type, and lists of visible cards.
#pragma once

#include "core/sql/Sql.h"

#include <QString>
#include <vector>

class Tconnection;
class Tu_session;

// The `per_type` of a row of permission_details.
enum class DocumentKind
{
    Bill = 1,
    Bond = 2,
    PointOfSale = 3,
    Order = 4,
    PaperNote = 5,
    PaperOperation = 6
};

// The switches that mean the same for every kind of document; later positions depend on the kind.
namespace DocumentRight {
constexpr int Use = 1, Add = 2, Edit = 3, Delete = 4, Print = 5;
}

enum class CardKind
{
    Branch = 1,
    Account,
    CostCentre,
    MaterialClass,
    Store
};

// Switches are a text of "1" and "0", counted from 1. One beyond the end is off.
bool IsSwitchOn(const QString& switches, int position);
void SetSwitch(QString& switches, int position, bool on);

struct permissionRec
{
    QString privileges;
    int ApplicationId = 0;
};

struct PrivilegeChange
{
    int Privilege;
    bool Granted;
};

// A privilege text such as "0101,40:11": the switches of application 0, then those of others behind their id.
class TUserPermissions
{
public:
    explicit TUserPermissions(const QString& text = {}) { Load_Permission(text); }

    void Load_Permission(const QString& text);
    QString Get_Permission() const;
    bool Grants(int privilege, int appId = 0) const;

    // The text stays as it is when the application has no segment.
    static QString UpdatePrivilageVal(const QString& text, int appId, const std::vector<PrivilegeChange>& changes);
    // Grants a privilege of application 0 to every user and template; with `justNotExist`, only where it is new.
    static void UpdateAllUserPerm(Tconnection& connection, int privilege, bool justNotExist);

    std::vector<permissionRec> Permissions;
};

// A user's switches for one document type.
struct TPermission_detail
{
    static QString GetDefaultPerVal() { return QString(100, u'1'); }
    bool GetPerVal(int position) const { return IsSwitchOn(permission, position); }
    void SetPerVal(int position, bool on) { SetSwitch(permission, position, on); }

    QString permission = GetDefaultPerVal();
    DocumentKind per_type = DocumentKind::Bill;
    int per_type_det = 0;
    QString per_type_Name;
};

class TPermission_details
{
public:
    explicit TPermission_details(Tu_session& session) : FSession(session) {}

    void LoadTypes();
    void SetDefalutPermissions();
    void Load(int userId);
    void SaveData(int userId);
    void DeleteRecords(int userId);
    TPermission_detail* GetItemByType(DocumentKind kind, int typeId);
    int GetTypeCount(DocumentKind kind) const;

    std::vector<TPermission_detail> Items;

private:
    Tu_session& FSession;
};

// The document types that a user may use. An empty list allows none.
struct userTypesPerRecord
{
    IdList UserBillPer;
    IdList UserBondPer;
    IdList UserOrderPer;
    IdList UserPOsPer;
    IdList UserPnPer;
};

class TDc_Permissions
{
public:
    TDc_Permissions(Tu_session& session, bool loadPermissionTypes);
    virtual ~TDc_Permissions() = default;

    // Leaves everything granted, which is how a new user starts.
    virtual void Clear();
    int GetMaxPrivilageId() const;
    void GetUserTypesPermissions(int userId);

    QString Permision;
    // The cards that the user may see. An empty list sets no limit.
    IdList Perm_BranchCard;
    IdList Perm_AccCard;
    IdList Perm_CcCard;
    IdList Perm_ClassCard;
    IdList Perm_StorCard;
    userTypesPerRecord UserTypePer;
    TUserPermissions UserPermissions;
    TPermission_details Permission_details;

protected:
    void GrantAll();
    void DenyAll();

    Tu_session& FParentSession;
};
