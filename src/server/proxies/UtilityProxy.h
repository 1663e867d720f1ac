// The remote methods of the central log and the server's computer (ServiceRole::Utility).
#pragma once

#include "server/proxies/RemoteProxy.h"

// The Boolean methods answer whether the server did what was asked.
class TMiscfunctionsClient : public RemoteProxy
{
public:
    explicit TMiscfunctionsClient(RemoteConnection& connection) : RemoteProxy(connection, "TMiscfunctions") {}

    REMOTE_METHOD(bool, CheckUpdate, int Aport, QString Aapps_to_update, QString Acurrent_ver);
    REMOTE_METHOD(bool, AddLog, QString AVal, QString Adb, QString Apc, QString Auser, QString Abranch, int AType,
                  int Appid);
    REMOTE_METHOD(QJsonValue, GetLog, int AType, int Appid, QString Acompany, int Afromd, int Afromm, int Afromy,
                  int Afromhour, int Afromminute, int Atod, int Atom, int Atoy, int Atohour, int Atominute);
    REMOTE_METHOD(QJsonValue, GetLogColumns);
    REMOTE_METHOD(QJsonValue, GetLogtypes);
    REMOTE_METHOD(QJsonValue, GetLogapps);
    REMOTE_METHOD(QJsonValue, GetLogcompanies);
    REMOTE_METHOD(void, CheckAndRunSynC, int Acompid);
    REMOTE_METHOD(bool, ShowConfirmationMsg, QString Atitle, QString Abody, QString Aperiod);
    REMOTE_METHOD(bool, ShowWarningError, QString Atitle, QString Abody, QString Aperiod);
    REMOTE_METHOD(void, ShowErrorMsg, int Atitle, QString Aperiod);
    REMOTE_METHOD(void, ShowErrorMsg2, QString Atitle, QString Aperiod);
    REMOTE_METHOD(QJsonValue, GetWindowsActiveSession);
    REMOTE_METHOD(QJsonValue, APISessionsSnapShot);
    REMOTE_METHOD(bool, UpdateDependencies, QString AserviceName, QString ADependecies, QString Amachine);
    REMOTE_METHOD(bool, ServiceStart, QString AserviceName);
    REMOTE_METHOD(bool, ServiceReStart, QString AserviceName);
    REMOTE_METHOD(QJsonValue, GetCompanies, QString AcompaniesIDS);
    REMOTE_METHOD(void, Sendmail, QString Ato, QString Asubject, QString Abody);
    REMOTE_METHOD(QString, test);
    REMOTE_METHOD(void, StartPrintService);
};
