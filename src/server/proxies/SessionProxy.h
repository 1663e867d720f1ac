// The remote methods of a session on the report server (ServiceRole::Reports).
#pragma once

#include "server/proxies/RemoteProxy.h"

// The server's session is the connection: initialize, Authenticate, and then the rest.
class TSessionClient : public RemoteProxy
{
public:
    explicit TSessionClient(RemoteConnection& connection) : RemoteProxy(connection, "TSession") {}

    REMOTE_METHOD(QJsonValue, Authenticate, QString username, QString password, int company, int branch, QString sn);
    REMOTE_METHOD(QString, PriceCheckerGetUserAndPwd, int company);
    REMOTE_METHOD(QJsonValue, AppointmentGetDetail, int id);
    REMOTE_METHOD(QJsonValue, AppointmentSave, QString jsonstr);
    REMOTE_METHOD(QJsonValue, BranchesGetBranchList, int compid);
    REMOTE_METHOD(QJsonValue, CompanyGetlist, QString SpecialCompanyList);
    REMOTE_METHOD(QJsonValue, CompanyGetInfo);
    REMOTE_METHOD(QString, CustomReportName, int id);
    REMOTE_METHOD(QJsonValue, CalendarGetEvents, int year, int month, int day, int eventtype);
    REMOTE_METHOD(QJsonValue, CalendarGetEventCountInMonth, int y, int m);
    REMOTE_METHOD(QJsonValue, ReportExecute, int repid, QString params, int customreportid, int Acollevel);
    REMOTE_METHOD(QJsonValue, find, int whattofind, QString filter);
    REMOTE_METHOD(QString, FunctionGetAccName, int accid);
    REMOTE_METHOD(QString, FunctionGetCurName, int curid);
    REMOTE_METHOD(QString, FunctionGetBranchName, int brid);
    REMOTE_METHOD(QString, FunctionGetAllBillSources);
    REMOTE_METHOD(QString, FunctionGetAllBondsSources);
    REMOTE_METHOD(QJsonValue, languagegetlist);
    REMOTE_METHOD(QJsonValue, TranslateLang, int tag);
    REMOTE_METHOD(QJsonValue, ReportsGet, int ResultType, bool withcontrols);
    REMOTE_METHOD(double, RoundVal, double val);
    REMOTE_METHOD(qint64, DateToUNIXDate, double date);
    REMOTE_METHOD(QJsonValue, RTDGetList, int typeId);
    REMOTE_METHOD(QJsonValue, RTDGetDetail, int RTDid);
    REMOTE_METHOD(QJsonValue, RTDGetFullList, int typeId);
    REMOTE_METHOD(QString, RTDConvertFromJSParams, int rtdtype, QString params);
    REMOTE_METHOD(QJsonValue, RTDSaveRecord, QString jsondata);
    REMOTE_METHOD(QString, RTDExecute, int rtdid);
    REMOTE_METHOD(QString, RTDDelete, QString json);
    REMOTE_METHOD(QString, TranslateByStrinTag, QString tag);
    REMOTE_METHOD(QJsonValue, AvailableLanguages);
    REMOTE_METHOD(QJsonValue, languagegetinfo);
    REMOTE_METHOD(QJsonValue, DashboardExecuteSec, int id);
    REMOTE_METHOD(QString, DashboardGetJsParams, int id);
    REMOTE_METHOD(QString, DashboardAddSec, QString json);
    REMOTE_METHOD(QString, DashboardChangeSecGroup, QString json);
    REMOTE_METHOD(QString, DashboardDeleteSec, QString json);
    REMOTE_METHOD(QString, DashboardChangeSecOrder, QString json);
    REMOTE_METHOD(QString, DashboardUpdateSec, QString json);
    REMOTE_METHOD(QJsonValue, DashboardGetUserList, bool loadhidden);
    REMOTE_METHOD(QString, MailsGetList, int folder_id);
    REMOTE_METHOD(QString, MailsGetFolder);
    REMOTE_METHOD(QString, MailsLoadMail, int mail_id, int folder_id);
    REMOTE_METHOD(QString, MailsDeleteMail, QString mail_id_list, int folder_id);
    REMOTE_METHOD(QString, MailsSendMail, QString To_id_list, QString subject, QString body);
    REMOTE_METHOD(int, MailGetNewcount);
    REMOTE_METHOD(QJsonValue, NotificationGet);
    REMOTE_METHOD(QString, OptionGetUserOption, int Control_ID, QString Default, int CUserId, QString Tbname);
    REMOTE_METHOD(QString, OptionWriteUserOption, int Control_ID, QString val, int CUserId, QString Tbname);
    REMOTE_METHOD(QString, Optionsgetoptions);
    REMOTE_METHOD(QString, OptionSaveOption_account_m, QString key, QString value);
    REMOTE_METHOD(QString, OptionGetOption_account_m, QString key, QString def);
    REMOTE_METHOD(QString, GetPriceList, int prtype);
    REMOTE_METHOD(QString, MenuGet);
    REMOTE_METHOD(QString, PeriodsGet, bool addwithout);
    REMOTE_METHOD(QString, PapernotesGetAvailableStatus);
    REMOTE_METHOD(QString, rss_getlist);
    REMOTE_METHOD(QString, RssDelete, QString json);
    REMOTE_METHOD(QString, RssAdd, QString json);
    REMOTE_METHOD(QString, ReportGetReportName, int repid);
    REMOTE_METHOD(QString, ReportGetColHeader, int repid, int AcolLevel);
    REMOTE_METHOD(QJsonValue, ReportGetSearchParams, int repid, int customreportid, bool IncludeSpecialVisible,
                  int ControlsLevel);
    REMOTE_METHOD(QString, ReportGetSearchParamsFromRtd, int repid, int rtdid, bool IncludeSpecialVisible,
                  int ControlsLevel);
    REMOTE_METHOD(QString, initialize, int FeatureId, bool IsMereonHost);
    REMOTE_METHOD(QString, UserSnapShot, int OpID, int CustId, int Curid, int periodid);
    REMOTE_METHOD(QString, UserGetInfo);
    REMOTE_METHOD(QString, ItemSnapShot, int OpID, int ItemId, int periodid);
    REMOTE_METHOD(QString, ChangeLang, int langid);
    REMOTE_METHOD(bool, IsThereBranches);
    REMOTE_METHOD(bool, ISThereDelegates);
    REMOTE_METHOD(bool, ISThereClientRegion);
    REMOTE_METHOD(QString, GetCashAccList);
    REMOTE_METHOD(QString, GetBanksAccList);
    REMOTE_METHOD(QString, GetSalesAccList);
    REMOTE_METHOD(bool, ISThereCurrencies);
    REMOTE_METHOD(bool, ISTherePaperNotes);
    REMOTE_METHOD(QString, CheckMatPrice, QString MatBarcode, int prindex, int MatId, int Unitid,
                  bool SeachJustByBarcode, QString SpecialClasses, int Prid, double PrEqual, int Str_id);
    REMOTE_METHOD(QString, SetCallbackInformation, QString channelname, QString client, QString callback);
    REMOTE_METHOD(QString, ChannelGetStoredClient);
    REMOTE_METHOD(QString, logout);
    REMOTE_METHOD(QJsonValue, UserOptions, int Auserid);
    REMOTE_METHOD(QJsonValue, UserOptionsBasic, int Auserid);
    REMOTE_METHOD(QJsonValue, GetServerStaticInformation);
    REMOTE_METHOD(void, BillStart, int btypeid);
    REMOTE_METHOD(QString, Billfindmaterial, QString data);
};
