#include "server/proxies/RemoteProxy.h"

RemoteProxy::RemoteProxy(RemoteConnection& connection, const char* remoteClass)
    : FConnection(connection), FRemoteClass(remoteClass)
{
    if (!connection.Connected())
        throw EServerUnreachable("Connection cannot be nil.  Make sure the connection has been opened.\n" +
                                 connection.Failure());
}

QJsonValue RemoteProxy::Call(const char* method, const QJsonArray& arguments) const
{
    return FConnection.Call(QString("%1.%2").arg(FRemoteClass, method), arguments, Timeout);
}
