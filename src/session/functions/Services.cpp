// Write guards, permission templates, the error log and other small services of the session.
#include "core/IniOption.h"
#include "core/PathComponent.h"
#include "core/QorvanGlobalProcs.h"
#include "server/sync/Ptp.h"
#include "session/BC_Usersession.h"
#include "session/Company.h"
#include "session/CompanyOptions.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

#include <QDir>

namespace {

constexpr char UpdatePasswordKey[] = "UpdatePwd";

}  // namespace

Tconnection& TDc_Functions::Connection() const
{
    return *FSession.Connection;
}
const TBC_Options& TDc_Functions::Options() const
{
    return *FSession.Options;
}

bool TDc_Functions::CheckIfUseAlternateServer() const
{
    return FSession.UseAlternateServer || FSession.company->comp_AlternateDb;
}

void TDc_Functions::CheckInUpCard(int tableId, bool allowBranshToAdd) const
{
    if (CheckIfUseAlternateServer() || FSession.company->comp_RepDb)
        FSession.Refuse(1407, 4807_tag);
    if (!allowBranshToAdd && !FSession.Ptp->AllowPcToAddCard(tableId))
        FSession.Refuse(1408, 4808_tag);
}

void TDc_Functions::CheckReadOnlymod(bool checkClosedFile) const
{
    if (checkClosedFile && Options().IsClosedFile)
        FSession.Refuse(1402, 2940_tag);
}

void TDc_Functions::applytemplatetouser(int userId, int templateId) const
{
    // permission_details holds a template's rows under its negated id, and a user's under the user's own.
    const int source = -templateId;
    if (templateId == 0 || source == userId)
        return;

    const Sql rights = templateId > 0 ? Sql("user_pertemplate source on source.template_ID = {}", templateId)
                                      : Sql("user_permissions source on source.User_Permissions_ID = {}", source);
    Transaction transaction(Connection());
    Connection().Execute(Sql(R"(delete from permission_details where user_id = {};
                                insert into permission_details (user_id, permission, per_type, per_type_det)
                                select {}, permission, per_type, per_type_det from permission_details where user_id = {})",
                             userId, userId, source));
    Connection().Execute(Sql(R"(update user_permissions target join {}
                                set target.Permision = source.Permision,
                                    target.User_Type = source.User_Type,
                                    target.per_level = source.per_level,
                                    target.Perm_BranchCard = source.Perm_BranchCard,
                                    target.Perm_AccCard = source.Perm_AccCard,
                                    target.Perm_CcCard = source.Perm_CcCard,
                                    target.Perm_ClassCard = source.Perm_ClassCard,
                                    target.Perm_StorCard = source.Perm_StorCard
                                where target.User_Permissions_ID = {})",
                             rights, userId));
    transaction.Commit();
}

void TDc_Functions::updateuserTemplate(int templateId) const
{
    Transaction transaction(Connection());
    const Sql followers(
        "select User_Permissions_ID from user_permissions where user_tempid = {} and autoupdate_template = 'Y'",
        templateId);
    for (const int userId : Connection().SelectIds(followers))
        applytemplatetouser(userId, templateId);
    transaction.Commit();
}

void TDc_Functions::SetUpdatePassword(const QString& password) const
{
    SetCompanyOption(*FSession.MConnection, UpdatePasswordKey, StrMD5(password));
}

QString TDc_Functions::GetUpdatePassword() const
{
    return GetCompanyOption(*FSession.MConnection, UpdatePasswordKey, {});
}

bool TDc_Functions::CheckUpdatePassword(const QString& password) const
{
    return GetUpdatePassword() == StrMD5(password);
}

QString TBc_Functions::GetTempVar(const QString& key, const QString& fallback) const
{
    return Options().GetOption(key, fallback, OptionTable::Temporary);
}

bool TBc_Functions::SaveTempVar(const QString& key, const QString& value) const
{
    return Options().SaveOption(key, value, OptionTable::Temporary);
}

QString TBc_Functions::GetAttachamentFolder(const QString& name) const
{
    return QDir(Options().AttachmentsFolder)
        .filePath(PathComponent(name.isEmpty() ? FSession.company->Comp_Name : name));
}

int TBc_Functions::GetspecialCashID(int fallback) const
{
    return Options().UsesPosSettings() && Options().Cur_PosCash != 0 ? Options().Cur_PosCash : fallback;
}

bool TBc_Functions::Is_Test_Project(const QString& fileName) const
{
    return QFileInfo(FSession.ApplicationFilesDir() + fileName).isFile();
}

void TBc_Functions::AddException(const QString& text, ExceptionType type, bool critical) const
{
    const int host = FSession.HostProgramId();
    const bool hostHasScreens = host == 0 || host == 2 || host == 3;
    if (FSession.ShowExceptions && hostHasScreens && type <= ExceptionType::Shown)
        FSession.ErrorMsg("Exception:\r" + text);
    if (critical || type == ExceptionType::AlwaysLogged || FSession.ini_option->AddExceptionToLog())
        AddExceptionLog(text, type);
}
