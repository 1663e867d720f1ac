#include "app/start/StartUp.h"

#include "app/start/Application.h"
#include "platform/ComputerInfo.h"
#include "platform/Folders.h"
#include "platform/JobFolder.h"
#include "session/Dc_Functions.h"
#include "session/Languages.h"
#include "touch/Touch.h"

namespace {

bool ChooseLanguage(TDataModule1& app)
{
    const TBC_LanguagesList& languages = *app.Session.LanguagesList;
    const int stored = app.Settings.LanguageId;
    const bool known = stored >= 0 && stored < languages.Count();
    if (known)
        app.SelectLanguage(stored);
    if (known && !app.Settings.Ask4Language)
        return true;

    QStringList names;
    for (int position = 0; position < languages.Count(); ++position)
        names << languages.GetItem(position).lang_name;
    const std::optional<int> chosen = names.size() < 2 ? 0 : PickFromList({}, names, stored);
    if (!chosen)
        return false;
    app.SelectLanguage(*chosen);
    app.Settings.WriteSettingInt("LanguageId", *chosen);
    return true;
}

bool CheckServerAddress(TDataModule1& app)
{
    Tu_session& session = app.Session;
    const QString& server = app.Settings.ServerName;
    if (!session.CheckAccountServer(server))
        return false;
    if (session.Connection->Server() != server) {
        session.SetServer(server);
        session.Connection->SetServer(server);
        session.MConnection->SetServer(server);
    }
    return true;
}

std::optional<QString> AskServerName(const TDataModule1& app)
{
    const QString title = app.TranslateTag(4159_tag);
    if (const QStringList computers = ListNetworkComputers(); !computers.isEmpty()) {
        const std::optional<int> chosen = PickFromList(title, computers + QStringList(app.TranslateTag(9904_tag)));
        if (!chosen)
            return {};
        if (*chosen < computers.size())
            return computers[*chosen];
    }
    return InputTextDialog(title, {.Default = app.Settings.ServerName});
}

bool ChooseServer(TDataModule1& app)
{
    AppSettings& settings = app.Settings;
    while (!CheckServerAddress(app)) {
        ShowErrorDialog(app.TranslateTag(4160_tag) + u'\r' + settings.ServerName);
        const std::optional<QString> name = AskServerName(app);
        if (!name)
            return false;
        // Another server has other companies.
        if (std::exchange(settings.ServerName, name->trimmed()) != name->trimmed())
            settings.CompId = settings.BranchId = -1;
    }
    return true;
}

bool StartCheck(TDataModule1& app)
{
    if (!ChooseLanguage(app) || !ChooseServer(app))
        return false;
    app.Session.ConnectToAccountM();
    app.Session.Functions->CheckReadOnlymod();
    return true;
}

}  // namespace

std::unique_ptr<TDataModule1> StartProgram(const SessionSetup& setup)
{
    try {
        // A backup that was broken off leaves the company's plain text in its scratch folder.
        RemoveAbandonedJobFolders(GetSettingsDir(), BackupScratch);
        auto app = std::make_unique<TDataModule1>(setup);
        if (StartCheck(*app))
            return app;
    } catch (const std::exception& error) {
        // The language files may be what is wrong.
        TarvoApplication::Log(error.what());
        ShowErrorDialog(QString("حدث خطأ غير معروف. سيتم إغلاق البرنامج\r") + error.what());
    }
    return nullptr;
}
