// The client side of one callback channel, over which the application server relays messages between programs.
// Delivery is best effort: a sender is not told of a failure.
#pragma once

#include "core/QorvanGlobalTypes.h"

#include <QJsonObject>
#include <memory>

class Tcallback;
class Tu_session;

inline const QString GeneralChannel = "MereonCallack";
inline const QString SyncChannel = "SyncCallack";

// Runs on the main thread, for one message at a time, and gives the answer.
using TFuncLoadCallackJson =
    std::function<QString(const QString& text, int number, const QString& clientId, const QString& callBackId)>;

class TBC_CallBack
{
public:
    // The fields of a client identifier, which are joined by "#".
    enum IdField
    {
        UniqueField,
        ComputerField,
        CompanyField,
        UserField,
        ServiceField,
        HostProgramField,
    };

    TBC_CallBack(Tu_session& session, bool runAsService, TFuncLoadCallackJson handler = {});
    ~TBC_CallBack();

    // Never raises: a receiver that could not connect is built again at its next use.
    void CreateDataSnapReciver(const QString& channel);
    void CheckConnection();
    void DestroyCallback();
    bool Connected() const;

    // Both do nothing without a receiver. An empty channel is the receiver's own.
    void BroadCastMsg(int number, const QString& text, const QString& channel = {});
    // Raises when the server cannot be reached at all.
    void SendMsg(const QString& clientId, const QString& callBackId, const QString& text, int number);

    // They change whenever the receiver is built.
    const QString& ClientId() const { return FDataSnapClientid; }
    const QString& CallBackId() const { return FDataSnapCallBackid; }
    QJsonObject ToJson() const;

    static QString GenerateDataSnapClientid(const Tu_session& session, bool runAsService);
    static QString GetCallBackDetInfo(const QString& clientId, int index);
    static QString GetCallBackDetInfo(const QJsonObject& item, int index);
    // The identifiers of the clients on a channel; a server that cannot be reached has none.
    static QStringList ChannelClients(const QString& server, const QString& channel);

private:
    QJsonObject Message(const QString& text, int number) const;

    Tu_session& FSession;
    const bool FRunasService;
    const TFuncLoadCallackJson FFuncLoadCallackJson;
    QString FChannel;
    QString FDataSnapClientid;
    QString FDataSnapCallBackid;
    std::unique_ptr<Tcallback> Fclientcallback;
};
