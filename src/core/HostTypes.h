// The codes and requests that pass between the frameworks, module libraries and the host program.
#pragma once

#include "core/QorvanGlobalTypes.h"
#include "platform/DateTime.h"

#include <QVariant>

class QCoreApplication;
class QWidget;
class TQorvanDataProviders;
class TQorvanStringGrid;

using stringArr = QStringList;
using TSQlValue = QVariant;

enum class MessageKind
{
    Warning,
    Error,
    Information,
    Confirmation,
    Custom
};

// What a message box answers.
namespace ModalResult {
inline constexpr int NotShown = -1;
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
}  // namespace ModalResult

enum TCallResult
{
    crOk,
    crNotfound,
    crNoPermison,
    crUnknown
};
enum TCallMethod
{
    cmModal = 1
};
using TCallMethods = QFlags<TCallMethod>;
enum TInsertResult
{
    irOk,
    irNoPermison,
    irUnknown
};
enum TDeleteResult
{
    drOk,
    drNoPermison,
    drUnknown
};
enum TValueType
{
    vtInteger,
    vtFloat,
    vtString,
    vtDate,
    vtTime,
    vtDateTime,
    vtBlob,
    vtVariant,
    vtboolean
};
enum TAccountValues
{
    avAccName,
    avAccBalance,
    avCurrName,
    avCurrEqual,
    avMatName,
    avMatBalance,
    avMatUnits,
    avBillTypeName,
    avUserName,
    avUserIsAdmin,
    avUserHasPermisson
};
enum TDateOperation
{
    doStartMonth,
    doEndMonth,
    doStartYear,
    doEndYear,
    doStartQuarter,
    doEndQuarter,
    doFinancialStart,
    doFinancialEnd
};
enum TRemoteServerRequestStatus
{
    rsUnKnownRequest,
    rsSuccess,
    rsFailed,
    rsTimeout
};
enum TPrintJobStatus
{
    pjsOk,
    pjsInProgress,
    pjsInQue,
    pjsDenied,
    pjsUnknownError,
    pjsOutOfpaper,
    pjsOutOfCartidge,
    pjsPrinterOffLine,
    pjsCheckPrinter
};

struct TServerPrinters
{
    QString ServerName;
    QString ServerIP;
    QString PrinterJSON;
};
using TServerPrintersArr = QList<TServerPrinters>;

// The application on whose behalf a framework or a module library calls.
struct TSenderApplication
{
    QCoreApplication* OrginApplication = nullptr;
    quintptr AppHandle = 0;
    QString AppName{};
    int AppId = 0;
    int AppNameID = 0;  // the tag of its display name
    QString PermissionTable{};
};

// Who calls the host. Either may be missing.
struct HostCaller
{
    const TSenderApplication* SenderApplication = nullptr;
    QWidget* SenderForm = nullptr;
};

using TOnGetValue = std::function<TSQlValue(const QString& ValueName, TValueType ValueType, const TSQlValue& DefVal)>;
using TOnGetSubDetailValue =
    std::function<TSQlValue(const QString& ValueName, TValueType ValueType, const QString& SubDetail, int& RemainValues,
                            const TSQlValue& DefVal)>;
using TGetPicStream = std::function<QByteArray(const QString& FieldName, int Ro)>;

struct WindowPrivileges
{
    int OpenPrivilageID = 0;
    int NewPrivilageID = 0;
    int EditPrivilageID = 0;
    int DeletePrivilageID = 0;
};

struct AttachmentsRequest
{
    QString Title{};
    QString WindowName{};
    int WindowID = 0;
    int KeyID = 0;
    WindowPrivileges Privileges{};
};

struct FollowUpWindow
{
    int WindowID = 0;
    int SubWindowID = 0;
    int WindowNameID = 0;
    QString SubWindowName{};
    QString SubWindowEName{};
    WindowPrivileges Privileges{};
};

struct EMailMessage
{
    QString ToAddress{};
    QString Subject{};
    QString AttachPath{};
    QString body{};
};

struct RemoteRequest
{
    int FromApp = 0;
    int ToApp = 0;
    QString RequestName{};
    QString RequestJSON{};
};

struct RemoteResponse
{
    TRemoteServerRequestStatus ResponseStatus = rsUnKnownRequest;
    QString ResponseDetailsJSON{};
    QString ResponseJSON{};
};

// Names a bond, bill or account; the host gives the members their meaning.
struct RecordParams
{
    int Param1 = 0;
    int Param2 = 0;
    QString ParamStr1{};
    QString ParamStr2{};
};

struct InsertAnswer
{
    TInsertResult Result = irUnknown;
    int ResultKey = 0;
};

struct AccountValueRequest
{
    TAccountValues AccountValue = avAccName;
    int ParamInt1 = 0;
    int ParamInt2 = 0;
    DateTime ParamDate1{};
    DateTime ParamDate2{};
};

struct FindRequest
{
    int FindParam = 0;
    QString Tbname{};
    QString keyfield{};
    stringArr fieldsarr{};
    stringArr fieldsCapArr{};
    stringArr fieldsforSearch{};
    QString PrivateCondition{};
};

struct LookupAnswer
{
    TCallResult Result = crUnknown;
    QString ResText1{};
    QString ResText2{};
    int ResId1 = 0;
    int ResId2 = 0;
    int ResId3 = 0;
    Extended ResDouble1 = 0;
    Extended ResDouble2 = 0;
};

struct PrintRequest
{
    bool DesignMode = false;
    bool PreviewReport = false;
    bool PrintReport = false;
    bool AskBe4Print = false;
    bool AllowDefualt = false;
    TQorvanStringGrid* StringGrid = nullptr;
    IntArray ExceptCol{};
    QStringList Variables{};
    QString RepName{};
    QString RepCaption{};
    int Param1 = 0;
    int Param2 = 0;
    int PrinterID = 0;
    QString PrinterName{};
    StrArray PicFieldsNames{};
    StrArray PicFieldsCaptions{};
    IntArray AllowCol{};
    bool AllowDelete = false;
    bool AllowEdit = false;
    bool AllowNew = false;
    TGetPicStream GetPicFunc{};
    TQorvanDataProviders* DataProviders = nullptr;
    QString PrintGuild{};
    QString EMailTo{};
    QString EMailSubject{};
    QString EMailBody{};
    int MaxCopiesAllowed = 0;
    bool AllowExportPDF = true;
    bool AllowExportOthers = true;
};
