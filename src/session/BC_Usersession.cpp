// The session's life: opening the databases and logging in.
#include "session/BC_Usersession.h"

#include "core/DatabaseLogin.h"
#include "core/IniOption.h"
#include "core/QorvanApp.h"
#include "core/QorvanGlobalProcs.h"
#include "core/ServiceSettings.h"
#include "core/dump/DatabaseFiles.h"
#include "platform/ComputerInfo.h"
#include "platform/Folders.h"
#include "server/EditingList.h"
#include "session/Branch.h"
#include "session/Company.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/Languages.h"
#include "session/ModuleLibrary.h"
#include "session/options/Options.h"

#include <mutex>

namespace {

constexpr char MasterDatabase[] = "account_m";
constexpr int DefaultPort = 3306;
constexpr qint64 DefaultWorkTableBytes = 414'572'800;

// A session may log in on another thread than the others use, as the report server's do.
std::mutex SessionsLock;

std::vector<const Tu_session*>& SessionsList()
{
    static std::vector<const Tu_session*> sessions;
    return sessions;
}

// A database is migrated only by the first session of the process that opens one of its kind.
bool MayMigrate(const Tu_session& session, Tu_session::Owned<Tconnection> Tu_session::*connection)
{
    const std::lock_guard lock(SessionsLock);
    return std::ranges::none_of(SessionsList(), [&](const Tu_session* other) {
        return other != &session && (other->*connection)->OnDatabase();
    });
}

qint64 ReadWorkTableBytes(const Tu_session& session, const QString& option)
{
    try {
        const QString text =
            session.Options->GetOption(option, QString::number(DefaultWorkTableBytes), OptionTable::Branch);
        return StrToInt64DefEx(text, DefaultWorkTableBytes);
    } catch (const Exception&) {
        return DefaultWorkTableBytes;
    }
}

}  // namespace

Tu_session::Tu_session(SessionSetup setup) : FSetup(std::move(setup))
{
    ini_option = std::make_shared<TIni_option>([this] { return company ? company->Comp_DataBase : QString(); });
    const QString folder = FSetup.AppDir.isEmpty() ? GetProgramDir() : FSetup.AppDir;
    ini_option->ApplicationFilesDir = folder.endsWith(u'/') ? folder : folder + u'/';
    ini_option->WritesFile = FSetup.WritesSettings;
    ComputerInfo = std::make_shared<TComputerInfo>();

    LanguagesList = std::make_shared<TBC_LanguagesList>(ApplicationFilesDir());
    if (LanguagesList->Count() > 0)
        Languages = &LanguagesList->GetItem(0);

    CreateConnections();
    CreateServices();
    BindApplication();
    if (FSetup.OnCreatePro)
        FSetup.OnCreatePro(*this);
    const std::lock_guard lock(SessionsLock);
    SessionsList().push_back(this);
}

Tu_session::~Tu_session()
{
    try {
        logout();
    } catch (...) {
        // The tokens of a login that are left behind are never shown again.
    }
    if (FSetup.OnDestroyPro)
        FSetup.OnDestroyPro(*this);
    {
        const std::lock_guard lock(SessionsLock);
        std::erase(SessionsList(), this);
    }
    // The services go before the connections, and the error log with them.
    MConnection->OnError = Connection->OnError = nullptr;
    if (AccApplication == AccApp.get())
        AccApplication = nullptr;
}

void Tu_session::CreateConnections()
{
    SyncSessionTimeZone = false;
    const DatabaseLogin login = LoadDatabaseLogin();
    const ConnectionSettings settings{.Server = Server(),
                                      .Port = FSetup.SpecialMySqlPort == -1 ? Port() : FSetup.SpecialMySqlPort,
                                      .UserName = login.UserName,
                                      .Password = login.Password};
    MConnection = std::make_shared<Tconnection>(settings);
    MConnection->SetDatabase(MasterDatabase);
    Connection = std::make_shared<Tconnection>(settings);
    MConnection->OnError = Connection->OnError = [this](const EDatabaseError& error) {
        if (Functions)
            Functions->AddException(error.Message());
    };
}

bool Tu_session::CheckAccountServer(const QString& serverName)
{
    ConnectionSettings settings = MConnection->Settings();
    settings.Server = serverName;
    settings.Database.clear();
    try {
        Tconnection server(settings);
        return server.CheckDBIfExits(MasterDatabase) ||
               CreateDAtabaseFrmQorvanFile(server, MasterDatabase, ApplicationFilesDir() + "AccM.pft", "MAcc_TreeFile");
    } catch (const Exception&) {
        return false;
    }
}

void Tu_session::ConnectToAccountM(const QString& host)
{
    MConnection->Close_connecttion();
    if (!host.isEmpty())
        MConnection->SetServer(host);
    MConnection->open_connecttion();
    if (MayMigrate(*this, &Tu_session::MConnection))
        TBC_company::Update_AcocuntM(*MConnection, *this);
}

bool Tu_session::ConnectToCompany(int companyId, const UpdateCallbacks& callbacks)
{
    if (!MConnection->Connected())
        ConnectToAccountM();
    if (!company->SetcompanyInfo(companyId))
        Refuse(304, 8146_tag);

    const auto notify = [this](const TSessionPro& callback) {
        if (callback)
            callback(*this);
    };
    bool updated = true;
    try {
        OpenCompanyDatabase();
        notify(callbacks.BeforeUpdatePro);
        LanguagesList->Selected().LoadTermsArr(*Connection);
        notify(callbacks.OnStartUpdatePro);
        if (MayMigrate(*this, &Tu_session::Connection))
            updated = company->Update_Acocunt(false, callbacks);
    } catch (...) {
        notify(callbacks.OnEndUpdatePro);
        throw;
    }
    notify(callbacks.OnEndUpdatePro);
    PublishCompany();
    return updated;
}

bool Tu_session::ConnectToCompanyAsItIs(int companyId)
{
    if (!MConnection->Connected())
        ConnectToAccountM();
    if (!company->SetcompanyInfo(companyId))
        return false;
    OpenCompanyDatabase();
    return true;
}

void Tu_session::OpenCompanyDatabase()
{
    Connection->SetServer(MConnection->Server());
    Connection->SetDatabase(company->Comp_DataBase);
    Connection->open_connecttion();
    SetDefaultConnectionSettings();
}

void Tu_session::SetDefaultConnectionSettings(int times)
{
    times = std::max(times, 1);
    const Sql sizes("set session tmp_table_size = {}, session max_heap_table_size = {}",
                    ReadWorkTableBytes(*this, "tmp_table_size") * times,
                    ReadWorkTableBytes(*this, "max_heap_table_size") * times);
    try {
        Connection->SetUpSession("work table sizes", sizes);
    } catch (const EDatabaseError&) {
        // The server's own sizes will do.
    }
}

bool Tu_session::authenticate(const QString& userName, const QString& password, int branchId)
{
    return LogIn(userName, password, branchId, false);
}

bool Tu_session::AuthenticateServedUser(const QString& userName, const QString& digest, int branchId)
{
    return IsMD5Hex(digest) && LogIn(userName, digest, branchId, true);
}

bool Tu_session::LogIn(const QString& userName, const QString& password, int branchId, bool passwordIsDigest)
{
    const LoginResult login = user->Authenticate({.UserName = userName,
                                                  .Password = password,
                                                  .ComputerName = ComputerInfo->ComputerName,
                                                  .BranchId = branchId,
                                                  .LangId = lang_id(),
                                                  .UsePasswordToLogin = Options->UsePasswordTologin,
                                                  .IsLocalConnection = IsLocalServer(),
                                                  .PasswordIsDigest = passwordIsDigest});
    if (login.UserId < 1)
        return false;

    user->SetUserInfo(login.UserId);
    // The program's connections to the application server show that this user works through them.
    if (!passwordIsDigest) {
        SetServiceProof(company->Comp_Id, user->Login_Name, user->Password);
        FShowsProof = true;
    }
    Branch->SetBranshInfo(login.BranchId);
    Options->loadoption();
    ClearCash();
    if (FSetup.LoadDlls) {
        PublishLogin();
        FollowUp->LoadLibrary(*this, ApplicationFilesDir());
        InitQorvanRep();
    }
    return true;
}

void Tu_session::logout()
{
    if (!std::exchange(FShowsProof, false))
        return;
    SetServiceProof(0, {}, {});
    if (EditingList)
        EditingList->LetGo();
}

void Tu_session::ClearCash()
{
    SessionCashId = Functions->GetNewUuid(true);
}

QString Tu_session::Server() const
{
    return ini_option->Server().isEmpty() ? "127.0.0.1" : ini_option->Server();
}

void Tu_session::SetServer(const QString& host)
{
    ini_option->SetServer(host);
}

int Tu_session::Port() const
{
    return StrToIntDefEx(ini_option->MysqlCOM_Port(), DefaultPort);
}

void Tu_session::SetPort(int port)
{
    ini_option->SetMysqlCOM_Port(QString::number(port));
}

bool Tu_session::IsLocalServer() const
{
    return ComputerInfo->IsLocalPc(Server());
}

QString Tu_session::ApplicationFilesDir() const
{
    return ini_option->ApplicationFilesDir;
}
