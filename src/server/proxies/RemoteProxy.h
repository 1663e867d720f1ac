// The base of the proxies of remote classes. A proxy is a table of its methods, each of which is then called like any
// other: `TMiscfunctionsClient(*connection).ServiceStart(name)`. Proxies catch nothing.
#pragma once

#include "platform/remote/Wire.h"

class RemoteProxy
{
public:
    // Raises when the connection is not open. The connection must outlive the proxy.
    RemoteProxy(RemoteConnection& connection, const char* remoteClass);
    Q_DISABLE_COPY_MOVE(RemoteProxy)

    // Raise it for calls that work long or carry much.
    std::chrono::milliseconds Timeout = RemoteCallTimeout;

protected:
    template <class Signature>
    struct Method;

    template <class Result, class... Arguments>
    struct Method<Result(Arguments...)>
    {
        const RemoteProxy& Proxy;
        const char* Name;

        Result operator()(const Arguments&... arguments) const
        {
            QJsonArray values;
            (values.append(arguments), ...);
            [[maybe_unused]] const QJsonValue result = Proxy.Call(Name, values);
            if constexpr (!std::is_void_v<Result>)
                return Wire::Read<Result>(result);
        }
    };

private:
    QJsonValue Call(const char* method, const QJsonArray& arguments) const;

    RemoteConnection& FConnection;
    const char* FRemoteClass;
};

// A row of a proxy's table: the result, the name, and the parameters in the order in which they travel.
#define REMOTE_METHOD(Result, Name, ...) const Method<Result(__VA_ARGS__)> Name = {*this, #Name}
