#include "app/start/Login.h"

#include "Grids/QorvanStringGrid.h"
#include "app/DataModule.h"
#include "app/visits/DelegateVisit.h"
#include "app/visits/Tracking.h"
#include "catalogue/stock/StorFunctions.h"
#include "platform/ComputerInfo.h"
#include "server/sync/Ptp.h"
#include "session/Branch.h"
#include "session/Company.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"
#include "touch/dialogs/Messages.h"

namespace {

constexpr int NewCompanyType = 6;
constexpr int ActivitiesOption = 44;

void AdoptUser(TDataModule1& app, const QString& userName)
{
    AppSettings& settings = app.Settings;
    TQorvanStringGrid::Defaults().ClassSaveOptions.UserID = settings.UserId = app.Session.user->UserID;
    app.Visit = std::make_shared<TBC_DelegateVisit>(app.Session);
    settings.UserName = userName;
    settings.SaveLoginSettings();
    settings.LoadUserSettings();
}

// How far the backup and the update have come, and where the company was backed up before its database was updated. A
// path reads from left to right in every language.
UpdateCallbacks UpdateMessages(TDataModule1& app, const OpeningProgress& progress)
{
    return {.ShowProgress = progress.Begin,
            .IncProgress =
                [step = progress.PartDone](bool) {
                    if (step)
                        step();
                },
            .CloseProgress = progress.End,
            .BackedUp =
                [&app](const QString& file) {
                    const auto isolated = [](const QString& path) { return QChar(0x2066) + path + QChar(0x2069); };
                    const QFileInfo backup(file);
                    ShowInfoDialog(QStringList{app.TranslateTag(9990_tag),
                                               isolated(QDir::toNativeSeparators(backup.path()) + QDir::separator()),
                                               isolated(backup.fileName())}
                                       .join(u'\n'));
                }};
}

bool CheckDelegate(TDataModule1& app)
{
    const TBc_StorFunctions& lookups = *app.Session.StorFunctions;
    app.DelegateId = lookups.GetDelByUserId(app.Session.user->UserID);
    app.DelegateName = lookups.GetDelName(app.DelegateId);
    return app.DelegateId > 0;
}

bool LoadDevice(TDataModule1& app)
{
    if (!app.Pocket.Load(0, app.Session.ComputerInfo->ComputerName))
        return false;
    const TBC_Options& options = *app.Session.Options;
    app.Activities = options.get_pocketoptions(ActivitiesOption, {});
    app.NotSellingReasons = options.get_pocketoptions(PocketOption::NoSaleReasons, {});
    app.Visit->FDev_Id = app.Pocket.Id;
    app.Tracking->Start();
    return true;
}

}  // namespace

QList<LoginChoice> ListCompanies(TDataModule1& app)
{
    QList<LoginChoice> choices;
    TBC_companyList companies(*app.Session.MConnection, app.Session);
    for (companies.GetCompanyList(); !companies.Eof(); companies.Next())
        choices.append({companies.Item().Comp_Id, companies.Item().Comp_Name});
    return choices;
}

int CreateCompany(TDataModule1& app, const QString& name, const QString& adminName, const QString& adminPassword,
                  const std::function<void(int)>& progress)
{
    TBC_company company(*app.Session.MConnection, app.Session);
    company.Comp_Name = name;
    company.CompanyIndexToType(NewCompanyType);
    const bool made = company.Insert({.AccStartDate = DateTime::FromDate(Today().Year(), 1, 1),
                                      .AccEndDate = DateTime::FromDate(Today().Year(), 12, 31),
                                      .AdminUserName = adminName,
                                      .AdminPwd = adminPassword,
                                      .Currency = {.Preset = "Syria",
                                                   .Name = "ليرة سورية",
                                                   .Code = "ل.س",
                                                   .Single = "ليرة",
                                                   .Fraction = "قرش",
                                                   .Plural = "ليرات",
                                                   .FractionPlural = "قروش",
                                                   .Latin = "Pound",
                                                   .LatinFraction = "Piasters",
                                                   .Country = "سورية",
                                                   .LatinCountry = "Syrian",
                                                   .FracsInUnit = 0},
                                      .OnCreateProgress = progress});
    if (!made)
        throw Exception(app.TranslateTag(9905_tag));
    return company.Comp_Id;
}

bool OpenCompany(TDataModule1& app, int companyId, const OpeningProgress& progress)
{
    AppSettings& settings = app.Settings;
    settings.CompId = settings.BranchId = 0;
    settings.CompName = settings.BranchName = QString();
    if (!app.Session.ConnectToCompany(companyId, UpdateMessages(app, progress)))
        return false;
    settings.CompId = companyId;
    settings.CompName = app.Session.company->Comp_Name;
    return true;
}

void ReopenCompany(TDataModule1& app, const OpeningProgress& progress)
{
    app.Session.logout();
    app.Session.ConnectToCompany(app.Settings.CompId, UpdateMessages(app, progress));
}

QList<LoginChoice> ListBranches(TDataModule1& app)
{
    const TBC_branch& branch = *app.Session.Branch;
    QList<LoginChoice> choices;
    if (branch.GetSubBranchCount(0) > 1)
        for (const Row& row : branch.GetCompanyBranchList(app.Settings.CompId))
            choices.append({row["br_id"].AsInteger(), row["br_name"].AsString()});
    return choices;
}

bool HasDelegates(TDataModule1& app)
{
    return app.Session.Connection->CheckIfQueryHaveResult("select 1 from delegate limit 1");
}

LoginAnswer LoginUser(TDataModule1& app, const QString& userName, const QString& password)
{
    app.LoggedIn = false;
    try {
        if (!app.Session.authenticate(userName, password, app.Settings.BranchId))
            return {LoginOutcome::Refused, app.TranslateTag(3384_tag)};
    } catch (const Exception& refusal) {
        return {LoginOutcome::Refused, refusal.Message()};
    }

    AdoptUser(app, userName);
    if (!CheckDelegate(app))
        return {LoginOutcome::NotADelegate, app.TranslateTag(8641_tag)};
    if (!LoadDevice(app))
        return {LoginOutcome::UnknownDevice, app.TranslateTag(8646_tag)};
    app.Session.Options->loadUserOPtion();
    app.Session.Ptp->RunPtpSyncApp();
    app.LoggedIn = true;
    return {LoginOutcome::LoggedIn};
}
