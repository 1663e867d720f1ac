// A user of the company: the login, the rights checks, and the user's own record.
#pragma once

#include "core/QorvanGlobalTypes.h"
#include "session/Permissions.h"

#include <QByteArray>
#include <QJsonObject>
#include <optional>

constexpr int AdministratorId = 1;

namespace Privilege {
constexpr int ShowCostPrices = 448;
}

struct LoginRequest
{
    QString UserName;
    QString Password;
    QString ComputerName = {};
    int BranchId = -1;  // -1: the user's own
    int LangId = 0;
    bool UsePasswordToLogin = false;  // the password alone names the user
    bool HaveBransh = true;
    bool IsLocalConnection = false;
    // The password is the stored digest already: only for the report server, whose client has logged in with the
    // service's own account and then names its user as the session holds it.
    bool PasswordIsDigest = false;
};

struct LoginResult
{
    int UserId;  // below 1 when the login failed
    int BranchId;
};

struct SupervisedCheck
{
    bool Granted = false;
    int SuperVisorId = 0;  // who allowed it, when the user could not

    explicit operator bool() const { return Granted; }
};

struct PriceExpression
{
    bool addas = false;  // "as Price"
    bool IgnorPricePrivilage = false;
    bool GetNetPrice = false;
    bool excludeMatVat4ttc = false;
    bool GetRowTotal = false;
    Sql UtEQualField = "units.Ut_Equal";
    Sql BtypeTbl = "bill_type";
    Sql ATbBillDet = "bill_detail";
};

struct CostPriceExpression
{
    bool addas = false;  // "as costprice"
    bool IgnorPricePrivilage = false;
    bool CheckCostPricePrivilage = true;
    Sql sql_BType_iO_field = "bill_type.BType_iO";
    Sql sql_WorkasResturn = "bill_type.WorkasResturn";
    Sql sql_perlevel_field = "bill_type.per_level";
    Sql sql_costprice_field = "bill_detail.costprice";
    bool AddMatVat4ttc = false;
    Sql sql_amount_field = "bill_detail.Amount";
    Sql sql_UtEqual_field = "units.Ut_Equal";
};

struct UserRecord
{
    int UserID = 0;
    QString Name;
    QString Father_Name;
    QString Mother_Name;
    QString Mobile;
    QString Phone;
    QString Address;
    QString Login_Name;
    QString Password;  // its digest, once stored
    QString ConfirmPassword;
    QString Host = "%";
    QString User_Type;
    bool Is_Active = true;
    bool Super_User = false;
    QString backup_password;
    int per_level = 0;    // records of a higher level are hidden
    int user_brid = 0;    // 0: every branch
    int user_tempid = 0;  // the rights template that the user follows
    bool autoupdate_template = false;
    bool IsAdmin = false;
    bool ThereAdvancedPerms = false;  // some user of the company has a list of accounts, centres, classes or stores
    int MaxPrivilageId = 0;
    QByteArray user_sign;  // JPEG
};

class TBC_user : public TDc_Permissions, public UserRecord
{
public:
    explicit TBC_user(Tu_session& session, bool loadPermissionTypes = false);

    void Clear() override;
    // A user that does not exist holds no right.
    void SetUserInfo(int id);
    bool CheckData();
    // Always answers true: a failure raises instead.
    bool SaveData(OPerationMode mode);
    bool DeleteRecord();
    // Without the passwords.
    QJsonObject AsMereonJson() const;
    // The name that screens and prints give the user. A user's card has no Latin name, so outside Arabic it is that
    // of the delegate who works under this user, when the delegate has one.
    QString ShownName() const;
    // The same as an SQL expression, for the user of id `userId` whose card's name is `name`; or for the row of
    // user_permissions that stands under the name `table`.
    static Sql ShownNameColumn(const Tu_session& session, const Sql& userId, const Sql& name);
    static Sql ShownNameColumn(const Tu_session& session, const char* table = "user_permissions");

    // Raises the codes 600 to 606 for the refusals that it knows.
    LoginResult Authenticate(const LoginRequest& request) const;
    // The stored form of a typed password: always its digest, so that a digest read somewhere is no password.
    static QString CorrectPWd(const QString& password);
    bool CheckUserPassword(const QString& password) const;
    bool CheckIsAdminPwd(const QString& password) const;
    QString GetAdminPwd() const;
    QString GetAdminLoginName() const;
    int GetUserIdByPwd(const QString& password) const;

    // The administrator passes every check.
    bool Check_privileges(int privilege, bool withMessage = false, int appId = 0) const;
    bool Check_user_privileges_spec(DocumentKind kind, int typeId, int position) const;
    bool CheckSuperVisor(const QString& password, int privilege, int appId = 0) const;
    // With `askSupervisor`, asks for the password of someone who holds the privilege until one fits or none is given.
    SupervisedCheck Check_PrivilegesWithSupervisorCheck(int privilege, int appId, bool askSupervisor,
                                                        const TInputDialoge& ask) const;

    // Lets a new card be seen by its maker and by all whose list holds its father.
    void AddIdToAdvancedPrivilage(CardKind kind, int id, int fatherId);

    // SQL for a bill line's price and cost, 0 where this user may not see it.
    Sql CorrectPricePrivilage(const PriceExpression& price = {}) const;
    Sql CorrectCostPricePrivilage(const CostPriceExpression& cost = {}) const;

private:
    void WriteRow(bool isUpdate);
    bool HasRecords() const;
    // What SaveData stores: the loaded digest while the password is left as loaded, else the digest of the new one.
    QString PasswordToStore() const;

    QString FLoadedPassword;
};

using TDC_user = TBC_user;
