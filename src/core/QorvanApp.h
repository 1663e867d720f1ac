// The application object: the host program's services as callbacks, and a few facts about the running program.
// The session makes one and fills it. A callback that the host does not bind stays empty, so test it before calling;
// frameworks go through TAccProcs, which does.
#pragma once

#include "core/HostTypes.h"

#include <QJsonObject>
#include <optional>

class Tconnection;
class TQorvanFrame;

struct TQorvanUserInfo
{
    int UserID = 0;
    QString UserName;
    QString password;  // the stored digest; never part of the JSON
    int PermLevel = 0;
    bool IsAdmin = false;

    QJsonObject ToJson() const;
};

struct TQorvanCompanyInfo
{
    int ID = 0;
    QString Name, DataBaseName, Owner, Work, Tel1, Tel2, MOb, Fax, Box, Email, WebSite, Address, Cr, Ir;
    QString Brname;
    bool IsAlternateDB = false;
    QString CompType;

    QJsonObject ToJson() const;
};

struct TProgramOptions
{
    bool PrintCompanyInfo = false;
    bool ShowMereonInfo = true;
    bool HijriDate = false;
    QString DateFormat;
    QString BackupPwd;  // never part of the JSON

    QJsonObject ToJson() const;
};

using TShowMessageForm = std::function<int(MessageKind MsgType, int buttoncount, const QString& text, bool FoucsOnOk)>;
using TOpenAttachments = std::function<void(HostCaller, const AttachmentsRequest&)>;

class TQorvanApplication
{
public:
    virtual ~TQorvanApplication() = default;

    QJsonObject ToJson() const;

    TShowMessageForm ShowMessageForm;
    // The page, or nothing when the request failed.
    std::function<std::optional<QString>(const QString& URL)> HttpGetRequest;
    std::function<bool(const EMailMessage&, bool WithMsg)> SendEMail;
    std::function<QString(const QString& FieldKey, const QString& DefaultValue, bool BranchOption)> GetOption;
    std::function<void(const QString& FieldKey, const QVariant& FieldValue, bool BranchOption)> AccSaveOption;
    std::function<QString(const QString& Fname, const QString& RealFilename)> ExtracCompressFile;

    std::function<void(HostCaller, const QString& Title, const QString& Text, int TotalParts, int PartsComplete)>
        InitProgress;
    std::function<void(HostCaller, bool CloseOnComplete)> IncProgress;
    std::function<void(HostCaller)> CloseProgress;
    std::function<void(HostCaller)> InitDllForm;

    TOpenAttachments OpenAttachments;
    TOpenAttachments RefreshAttachments;
    std::function<int(HostCaller, int WindowID, int KeyID)> GetAttachmentsCount;
    std::function<void(HostCaller, int WindowID, int KeyID, int DeletePrivilageID)> DeleteAttachments;

    std::function<int(HostCaller, const FollowUpWindow&)> InitFollowUp;
    std::function<QWidget*(HostCaller, int KeyID, const QString& Title)> OpenFollowUp;
    std::function<int(HostCaller, int KeyID)> DeleteFollowUp;
    std::function<int(HostCaller, int KeyID)> GetFollowUpState;
    std::function<int(int AppID, int WindowID, int SubWindowID, int KeyID)> GetFollowUpState_ws;
    std::function<QWidget*(int SenderAppID, int WindowID, const QString& Title)> OpenFollowUpReport;

    std::function<RemoteResponse(const RemoteRequest&)> RemoteServerRequest;
    std::function<bool(const QString& JSONActivity)> ActivityMove;

    Tconnection* Connection = nullptr;  // of the company database; the session's
    int Lang_Id = 0;
    int Lang_Name = 0;
    bool RTL_Layout = false;
    TQorvanUserInfo User_Info;
    TQorvanCompanyInfo Company_Info;
    TProgramOptions ProgramOptions;
    QString ComputerIniFile;
    QString TempDir;
    bool IsRemoteApp = false;
};

struct TAccProgramOptions
{
    DateTime AccFileStartDate;
    DateTime AccFileEndDate;
    DateTime AccFileLockDate;
};

// Key codes combined with their modifiers; 0 is no shortcut.
struct TAccProgramShortCut
{
    int ShortCust_Key_Delete = 0, ShortCust_Key_Cancel = 0, ShortCust_Key_Post = 0, ShortCust_Key_RepaetFrm = 0,
        ShortCust_Key_Post_Append = 0, ShortCust_Key_opencash = 0, ShortCust_Key_Edit = 0, ShortCust_Key_Print = 0,
        ShortCust_Key_Next = 0, ShortCust_Key_Prior = 0, ShortCust_Key_Last = 0, ShortCust_Key_First = 0,
        ShortCust_Key_Search = 0, ShortCust_Key_Close = 0, ShortCust_Key_calc = 0, ShortCust_Key_Repeat = 0,
        ShortCust_Key_Preview = 0, ShortCust_Key_SearchPreview = 0, ShortCust_Key_NewForm = 0,
        ShortCust_Key_ChangeBill = 0, ShortCust_Key_ShowShortCust = 0, ShortCust_Key_ActiveShortCust = 0;
};

using TCallForm = std::function<TCallResult(HostCaller, TCallMethods, const RecordParams&)>;
using TDeleteProc = std::function<TDeleteResult(HostCaller, const RecordParams&)>;
using TInsertProc =
    std::function<InsertAnswer(HostCaller, const TOnGetValue&, const TOnGetSubDetailValue&, const RecordParams&)>;

// Adds what accounting frameworks and module libraries ask of an accounting host.
class TQorvanAccApplication : public TQorvanApplication
{
public:
    // Does nothing while the interface language is written left to right.
    void MakeRightToLeft(QWidget* window) const;
    // When `frame` is still null, has the host make a lookup frame and fills `parent` with it.
    // A `captionWidth` of 0 keeps the frame's own.
    void CreateFindFrame(TQorvanFrame*& frame, QWidget* parent, const FindRequest& request, const QString& caption,
                         int captionWidth = 0, const TProc& notFindProc = {}) const;

    std::function<TQorvanFrame*(QWidget* AOwner, const FindRequest&, const TProc& OnNotFindProc)> GetFindFrame;
    TCallForm OpenBond, OpenBill, OpenAccount;
    TDeleteProc DeleteBond, DeleteBill, DeleteAccount;
    TInsertProc InsertBond, InsertBill, InsertAccount;
    std::function<LookupAnswer(const AccountValueRequest&)> GetAccountValue;
    std::function<LookupAnswer(const FindRequest&)> OpenFindForm;
    std::function<int(const PrintRequest&)> DoPrint;
    std::function<void(const TSenderApplication*)> RebuildMenus;
    std::function<bool(const TSenderApplication*, int Perm, bool ShowMsg)> CheckDllPerm;

    std::function<Extended(const QString& S, Extended Default, bool UseExtendedRound)> AccStrToFloat;
    std::function<QString(Extended value, bool UseExtendedRound, bool IsCurrency)> AccFloatToStr;
    std::function<Extended(Extended val, bool UseExtendedRound)> RoundFloat;
    std::function<QString(const QString& DefStr, bool verslang, int Specificlangid, int PharseNo)> TranslateByString;
    std::function<QString(int Tag)> TranslateByTag;
    std::function<QString(const QString& StringTag)> TranslateByStringTag;
    std::function<QString(DateTime Date)> AccDateToStr;
    std::function<DateTime(const QString& str, DateTime Def)> AccStrToDate;
    std::function<DateTime(DateTime aDate, TDateOperation DateOper)> DateOperation;

    std::function<TCallResult(HostCaller, const QString& ProcedureName, const TOnGetValue&,
                              TQorvanStringGrid& ResultGrid)>
        AccGetDataGrid;
    std::function<TCallResult(HostCaller, const QString& ProcedureName, const TOnGetValue&, QVariant& ResultVar)>
        AccGetDataVar;

    TAccProgramOptions AccProgramOptions;
    TAccProgramShortCut AccProgramShortCut;
};

// The program's start-up points this at the session's object.
extern TQorvanAccApplication* AccApplication;

// What only a widget can do. core/ui fills these in when it is loaded; a program without screens has none.
struct ApplicationWidgetHooks
{
    std::function<int(MessageKind, int buttonCount, const QString& text)> ShowMessageBox;
    std::function<void(QWidget& window)> MakeRightToLeft;
    std::function<void(TQorvanFrame&, QWidget& parent, const QString& caption, int captionWidth)> PlaceFindFrame;
};
ApplicationWidgetHooks& WidgetHooks();
