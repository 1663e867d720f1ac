// What a user may do: the login, passwords, the rights checks, and the prices that stay hidden.
#include "session/DC_user_Unit.h"

#include "core/QorvanGlobalProcs.h"
#include "core/sql/Flags.h"
#include "core/sql/ServerTrouble.h"
#include "session/BC_Usersession.h"

namespace {

// A document type without a stored row has this many switches, all on.
constexpr int UnrestrictedSwitches = 50;

struct LoginRefusal
{
    int Result;
    int Code;
    Tag Text;
};

// What acc_authenticate answers.
constexpr LoginRefusal LoginRefusals[] = {
    {-1, 600, 2909_tag}, {-2, 601, 2926_tag}, {-3, 602, 2927_tag}, {-4, 603, 2928_tag}, {-5, 606, 7888_tag},
};

// Sales and their returns: the documents whose prices do not give the cost away.
Sql SalesOnly(const Sql& direction, const Sql& isReturn)
{
    return Sql("and (({} = -1 and {} = 'N') or ({} = 1 and {} = 'Y'))", direction, isReturn, direction, isReturn);
}

Sql Masked(const Sql& value, const Sql& levelColumn, int userLevel, const Sql& restriction)
{
    return Sql("if({} <= {} {}, {}, 0)", levelColumn, userLevel, restriction, value);
}

}  // namespace

LoginResult TBC_user::Authenticate(const LoginRequest& request) const
{
    if (request.UserName.trimmed().isEmpty() && !request.UsePasswordToLogin)
        FParentSession.Refuse(604, 2907_tag);
    if (request.Password.trimmed().isEmpty())
        FParentSession.Refuse(605, 2908_tag);

    const auto branch = request.BranchId == -1 ? std::nullopt : std::optional(request.BranchId);
    const QString digest = request.PasswordIsDigest ? request.Password.toUpper() : CorrectPWd(request.Password);
    const TQuery answer = FParentSession.Connection->Query(
        Sql(R"(set @res = 0, @GV_Branch_br_id = null;
               call acc_authenticate({}, {}, {}, {}, {}, {}, {}, '', {}, @res, @permited_branches);
               select @res as result, @GV_Branch_br_id as br_id)",
            QuotedSqlStr(request.UserName), digest, request.LangId, int(request.HaveBransh), branch,
            int(request.UsePasswordToLogin), request.ComputerName, int(request.IsLocalConnection)));

    const int result = answer["result"].AsInteger();
    for (const LoginRefusal& refusal : LoginRefusals)
        if (refusal.Result == result)
            FParentSession.Refuse(refusal.Code, refusal.Text);
    return {result, result > 0 ? answer["br_id"].AsInteger() : request.BranchId};
}

QString TBC_user::CorrectPWd(const QString& password)
{
    return StrMD5(password);
}

bool TBC_user::CheckUserPassword(const QString& password) const
{
    return CorrectPWd(password) == Password.toUpper();
}

bool TBC_user::CheckIsAdminPwd(const QString& password) const
{
    return CorrectPWd(password) == GetAdminPwd();
}

QString TBC_user::GetAdminPwd() const
{
    const Sql sql("select Password from user_permissions where User_Permissions_ID = {}", AdministratorId);
    return FParentSession.Connection->RunSelect(sql, "").toUpper();
}

QString TBC_user::GetAdminLoginName() const
{
    const Sql sql("select User_Name from user_permissions where User_Permissions_ID = {}", AdministratorId);
    return FParentSession.Connection->RunSelect(sql, "");
}

int TBC_user::GetUserIdByPwd(const QString& password) const
{
    const Sql sql("select min(User_Permissions_ID) from user_permissions where Password = {}", CorrectPWd(password));
    return FParentSession.Connection->RunSelect(sql, 0);
}

bool TBC_user::Check_privileges(int privilege, bool withMessage, int appId) const
{
    if (IsAdmin || UserPermissions.Grants(privilege, appId))
        return true;
    if (withMessage) {
        try {
            FParentSession.ErrorMsg(FParentSession.Text(2924_tag) + "\n\r\n\r" + FParentSession.Text(2925_tag));
        } catch (const std::exception&) {
            // The refusal stands, whether or not it could be shown.
        }
    }
    return false;
}

bool TBC_user::Check_user_privileges_spec(DocumentKind kind, int typeId, int position) const
{
    if (IsAdmin || UserID == 0)
        return IsAdmin;
    const Sql sql(
        "select permission from permission_details where per_type = {} and per_type_det = {} and user_id = {}", kind,
        typeId, UserID);
    try {
        return IsSwitchOn(FParentSession.Connection->RunSelect(sql, QString(UnrestrictedSwitches, u'1')), position);
    } catch (const EDatabaseError& error) {
        // A server that is gone refuses no right: the user must learn what failed.
        if (IsConnectionLoss(error))
            throw;
        return false;
    }
}

bool TBC_user::CheckSuperVisor(const QString& password, int privilege, int appId) const
{
    const Sql sql("select acc_CheckSuperVisor({}, {}, {})", CorrectPWd(password), privilege, appId);
    return FParentSession.Connection->RunSelect(sql, 0) == 1;
}

SupervisedCheck TBC_user::Check_PrivilegesWithSupervisorCheck(int privilege, int appId, bool askSupervisor,
                                                              const TInputDialoge& ask) const
{
    if (Check_privileges(privilege, false, appId))
        return {.Granted = true};
    while (askSupervisor && ask) {
        const QString password = ask(FParentSession.Text(3966_tag) + u'\r' + FParentSession.Text(3967_tag), {}, u'*');
        if (password.trimmed().isEmpty())
            break;
        if (CheckSuperVisor(password, privilege, appId))
            return {.Granted = true, .SuperVisorId = GetUserIdByPwd(password)};
    }
    return {};
}

Sql TBC_user::CorrectPricePrivilage(const PriceExpression& price) const
{
    const Sql& line = price.ATbBillDet;
    const Sql& type = price.BtypeTbl;
    const Sql quantity("(if({}.Amount = 0, 1, {}.Amount) / {})", line, line, price.UtEQualField);

    Sql value("{}.Price", line);
    if (price.GetRowTotal)
        value = Sql("{} * {}", value, quantity);
    if (price.GetNetPrice) {
        // Discounts, additions and VAT are amounts of the whole line.
        const Sql vat =
            SqlIf(price.excludeMatVat4ttc, Sql(" + if({}, -bd_vatval, 0)", FlagIsSet(Sql("{}.btype_usettc", type))));
        const Sql changes("(-MatDiscount + MatAdd - MatDiscount2{})", vat);
        value = Sql("({} + {})", value, price.GetRowTotal ? changes : Sql("{} / {}", changes, quantity));
    }
    if (!price.IgnorPricePrivilage) {
        const Sql salesOnly = SalesOnly(Sql("{}.BType_iO", type), Sql("{}.WorkasResturn", type));
        value = Masked(value, Sql("{}.per_level", type), per_level,
                       SqlIf(!Check_privileges(Privilege::ShowCostPrices), salesOnly));
    }
    return price.addas ? Sql("{} as Price", value) : value;
}

Sql TBC_user::CorrectCostPricePrivilage(const CostPriceExpression& cost) const
{
    Sql value = cost.sql_costprice_field;
    if (cost.AddMatVat4ttc)
        value = Sql("({} + if({}, bd_vatval / ({} / {}), 0))", value, FlagIsSet("btype_usettc"), cost.sql_amount_field,
                    cost.sql_UtEqual_field);
    if (!cost.IgnorPricePrivilage) {
        const bool restricted = cost.CheckCostPricePrivilage && !Check_privileges(Privilege::ShowCostPrices);
        value = Masked(value, cost.sql_perlevel_field, per_level,
                       SqlIf(restricted, SalesOnly(cost.sql_BType_iO_field, cost.sql_WorkasResturn)));
    }
    return cost.addas ? Sql("{} as costprice", value) : value;
}
