// The remote methods of the tracking server (ServiceRole::Tracking).
#pragma once

#include "server/proxies/RemoteProxy.h"

// Each gives the text of a JSON object whose "type" is "success" or "error". Authenticate comes first.
class TGPSMethodsClient : public RemoteProxy
{
public:
    explicit TGPSMethodsClient(RemoteConnection& connection) : RemoteProxy(connection, "TGPSMethods")
    {
        Timeout = std::chrono::seconds(30);
    }

    REMOTE_METHOD(QString, Authenticate, QString UserName, QString password);
    REMOTE_METHOD(QString, GetSubscriptionDetails, QString UserName, QString password);
    REMOTE_METHOD(QString, Logout, );

    REMOTE_METHOD(QString, record_location, QString lat, QString lon, QString agentguide, QString agentname,
                  QString deviceguide, QString devicename);
    REMOTE_METHOD(QString, record_visit, QString lat, QString lon, QString agentguide, QString agentname,
                  QString deviceguide, QString devicename, QString clientguide, QString clientname, int visittype,
                  int duration, QString notes);

    REMOTE_METHOD(QString, getsalesmanlist, );
    REMOTE_METHOD(QString, getdeviceslist, );
    REMOTE_METHOD(QString, getsaleslastlocations, );
    REMOTE_METHOD(QString, getdeviceslastlocations, );
    REMOTE_METHOD(QString, getdevicelocations, quint16 fromy, quint16 fromm, quint16 fromd, quint16 toy, quint16 tom,
                  quint16 tod, QString deviceguide, int recordetype);
    REMOTE_METHOD(QString, getsalelocations, quint16 fromy, quint16 fromm, quint16 fromd, quint16 toy, quint16 tom,
                  quint16 tod, QString salesguid, int recordetype);
};
