// The remote methods of the record edit locks (ServiceRole::Locks).
#pragma once

#include "server/proxies/RemoteProxy.h"

// AddEntity gives {"result": "success"}, or another result with the holder in "value".
class TMereonEntityMethodsClient : public RemoteProxy
{
public:
    explicit TMereonEntityMethodsClient(RemoteConnection& connection) : RemoteProxy(connection, "TMereonEntityMethods")
    {
    }

    REMOTE_METHOD(QJsonValue, AddEntity, int AMereonCompanyFileID, int AMereonEntityType, QString AMereonEntity,
                  QString AMereonExtradata, int AObjectId);
    REMOTE_METHOD(QJsonValue, RemoveEntity, int AMereonCompanyFileID, int AMereonEntityType, QString AMereonEntity);
    REMOTE_METHOD(QJsonValue, RemoveEntityByObjectId, int AMereonCompanyFileID, int AMereonEntityType, int AObjectId);
    REMOTE_METHOD(QJsonValue, RemoveEntityByMereonExtraData, int AMereonCompanyFileID, QString AMereonExtradata);
};
