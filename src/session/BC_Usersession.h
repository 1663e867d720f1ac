// The login session: the root of the business layer. Every business class holds it and reaches through it the
// connections, the company, the user, the branch, the options, the shared services and the host's callbacks.
#pragma once

#include "core/QorvanConnection.h"
#include "core/QorvanGlobalTypes.h"
#include "core/Tag.h"
#include "session/AccountException.h"

#include <functional>
#include <memory>
#include <vector>

class TBC_branch;
class TBC_company;
class TBC_Languages;
class TBC_LanguagesList;
class TBC_MenuItems;
class TBC_Options;
class TBC_Plugin;
class TBC_user;
class PluginCalls;
class TBc_AccFunctions;
class TBc_Functions;
class TBc_Ptp;
class TBc_StorFunctions;
class TComputerInfo;
class TEditingList;
class TIni_option;
class TQorvanAccApplication;
class TQorvanFollowUpModule;
class TReport;
struct TSenderApplication;
class Tu_session;

using TSessionPro = std::function<void(Tu_session&)>;

constexpr int FieldSalesFeatureId = 40;

struct SessionSetup
{
    int FeatureId = FieldSalesFeatureId;
    int SpecialMySqlPort = -1;  // -1: the port of the settings file
    TSessionPro OnCreatePro = {};
    TSessionPro OnDestroyPro = {};
    QString AppDir = {};  // empty: the folder of the executable
    int HostProgramId = 0;
    bool LoadDlls = true;        // the follow-up module and the report engine, at every login
    bool WritesSettings = true;  // false: what it sets of config.ini stays in memory (TIni_option::WritesFile)
};

// How business code reaches a person. Any of them may be left out.
struct HostCallbacks
{
    TErrorMsg ErrorMsg = {};
    TDialogMsg DialogMsg = {};
    TShowProgress ShowProgress = {};
    TIncProgress IncProgress = {};
    TCloseProgress CloseProgress = {};
    TInputDialoge InputDialoge = {};
};

// What the host hears of the migration while a company opens.
struct UpdateCallbacks
{
    TSessionPro BeforeUpdatePro = {};
    TSessionPro OnStartUpdatePro = {};
    TSessionPro OnEndUpdatePro = {};  // also after a failure
    TShowProgress ShowProgress = {};
    TIncProgress IncProgress = {};
    TCloseProgress CloseProgress = {};
    // The file into which the company was backed up before the steps ran, also when they then failed.
    std::function<void(const QString& file)> BackedUp = {};
};

class Tu_session
{
public:
    explicit Tu_session(SessionSetup setup = {});
    ~Tu_session();
    Tu_session(const Tu_session&) = delete;
    Tu_session& operator=(const Tu_session&) = delete;

    // True when the server has the master database, or it could be made there.
    bool CheckAccountServer(const QString& serverName);
    void ConnectToAccountM(const QString& host = {});
    // Opens the company's database as it is, updating nothing: for a check of a user's password that anyone may ask
    // for. False when there is no such company.
    bool ConnectToCompanyAsItIs(int companyId);
    bool ConnectToCompany(int companyId, const UpdateCallbacks& callbacks = {});
    // Branch -1 lets the database choose the user's own. A refusal raises one of the codes 600 to 606.
    bool authenticate(const QString& userName, const QString& password, int branchId = -1);
    // For the report server alone, behind its service account: the client names its user by the stored digest.
    bool AuthenticateServedUser(const QString& userName, const QString& digest, int branchId = -1);
    // The session keeps its user until another one logs in; its connections to the application server prove him no
    // more from here on, nor do the tokens that they were given for him.
    void logout();

    void SetDefaultConnectionSettings(int times = 1);
    void InitQorvanRep();
    // What the session's own code needs of the report engine and the menus, which lie above it.
    int PrinterIndex(const QString& printerName) const;
    void DeleteUserMenus(int userId) const;
    // Caches remember the SessionCashId under which they were filled; a new one empties them all.
    void ClearCash();

    QString Server() const;
    void SetServer(const QString& host);
    int Port() const;
    void SetPort(int port);
    bool IsLocalServer() const;
    int FeatureId() const { return FSetup.FeatureId; }
    int HostProgramId() const { return FSetup.HostProgramId; }
    // Ends with a separator.
    QString ApplicationFilesDir() const;

    // A position in LanguagesList; -1 until a language has been chosen.
    int lang_id() const;
    void SetLang_id(int position);
    void SetLang_Code(const QString& code);

    // The text of a tag in the current language; several tags are joined by blanks.
    QString Text(Tag tag) const;
    template <class... Tags>
    QString Text(Tag first, Tag second, Tags... more) const
    {
        return Text(first) + u' ' + Text(second, more...);
    }

    // "Balance: 12.00" as the current language writes a label and its value (see LabelPattern).
    QString Labelled(const QString& label, const QString& value) const;
    QString Labelled(Tag label, const QString& value) const { return Labelled(Text(label), value); }
    // What stands between them.
    QString LabelSeparator() const { return Labelled(QString(), QString()); }

    // Raises EAccountException: Refuse(201, 2880_tag, 535_tag). `subject` points at the object at fault.
    [[noreturn]] void Refuse(int code, const QString& message, std::any subject = {}) const;
    template <class... Tags>
    [[noreturn]] void Refuse(int code, Tag first, Tags... more) const
    {
        Refuse(code, Text(first, more...));
    }

    // The name in the current language: outside Arabic the Latin one, unless it is empty.
    Sql NameColumn(const Sql& arabicColumn, const Sql& latinColumn) const;
    QString Name(const QString& arabic, const QString& latin) const;

    void SetClassExternalEvents(HostCallbacks callbacks) { FHost = std::move(callbacks); }
    const HostCallbacks& Host() const { return FHost; }
    void ErrorMsg(const QString& message) const;
    // `defaultResult` is the answer when there is nobody to ask.
    bool DialogMsg(const QString& question, bool defaultResult) const;
    void ShowProgress(const QString& text, int totalParts) const;
    void IncProgress(bool closeOnComplete = true) const;
    void CloseProgress() const;
    QString InputDialoge(const QString& prompt, const QString& defaultText = {}, QChar passwordChar = {}) const;

    // The session alone owns these; a shared_ptr only because it needs no complete type here.
    template <class T>
    using Owned = std::shared_ptr<T>;

    Owned<TIni_option> ini_option;
    Owned<TComputerInfo> ComputerInfo;
    Owned<Tconnection> MConnection;  // the master database
    Owned<Tconnection> Connection;   // the company's
    Owned<TQorvanAccApplication> AccApp;
    Owned<TSenderApplication> AccountSenderApp;
    Owned<TBC_LanguagesList> LanguagesList;
    TBC_Languages* Languages = nullptr;  // an item of LanguagesList; null when there is no language file
    Owned<TBC_company> company;
    Owned<TBC_user> user;
    Owned<TBC_Options> Options;
    Owned<TBC_branch> Branch;
    Owned<TBc_Ptp> Ptp;
    Owned<TBc_Functions> Functions;
    Owned<TBc_AccFunctions> AccFunctions;
    Owned<TBc_StorFunctions> StorFunctions;
    Owned<TBC_Plugin> PluginManager;
    Owned<PluginCalls> Plugins;  // the manager, as the layers below the dashboard ask it
    Owned<TBC_MenuItems> Menu;
    Owned<TEditingList> EditingList;
    Owned<TReport> Report;
    Owned<TQorvanFollowUpModule> FollowUp;

    QString SessionCashId;
    bool ShowExceptions = false;
    bool UseAlternateServer = false;

private:
    bool LogIn(const QString& userName, const QString& password, int branchId, bool passwordIsDigest);
    void CreateConnections();
    void CreateServices();
    void BindApplication();
    void PublishCompany();
    void PublishLogin();
    void OpenCompanyDatabase();

    SessionSetup FSetup;
    HostCallbacks FHost;
    // Set while the program's connections prove the user who logged in here.
    bool FShowsProof = false;
};
