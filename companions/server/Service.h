// How a file of this folder adds remote methods to the server:
//
//     bool AddLog(Call& call, const QString& text, int type) { ... }
//     const Service Log(ServiceRole::Utility, {{"TMiscfunctions.AddLog", AddLog}});
//
// Only the role's account may call them. The arguments are checked against the function's own, and whatever it raises
// reaches the client as an error.
#pragma once

#include "core/ServiceSettings.h"
#include "platform/remote/Wire.h"

#include <QHostAddress>
#include <map>
#include <typeindex>

using ConnectionState = std::map<std::type_index, std::shared_ptr<void>>;
using Sender = std::function<void(const QJsonValue&)>;

class Call
{
public:
    Call(ConnectionState& state, const QHostAddress& from, Sender sendEvent, Sender sendResult)
        : From(from), SendEvent(std::move(sendEvent)), FState(state), FSendResult(std::move(sendResult))
    {
    }

    // What a service remembers of the caller: made at first use, and destroyed when the connection goes.
    template <class T>
    T& State()
    {
        std::shared_ptr<void>& state = FState[typeid(T)];
        if (!state)
            state = std::make_shared<T>();
        return *static_cast<T*>(state.get());
    }

    // The method's own result is then dropped: the caller waits until the function given here is called, once.
    Sender AnswerLater()
    {
        FAnswersLater = true;
        return FSendResult;
    }
    bool AnswersLater() const { return FAnswersLater; }

    // The caller's address.
    const QHostAddress From;
    // May be kept; it does nothing once the connection has gone.
    const Sender SendEvent;

private:
    ConnectionState& FState;
    Sender FSendResult;
    bool FAnswersLater = false;
};

struct ServiceMethod
{
    template <class Result, class... Arguments>
    ServiceMethod(const char* name, Result (*function)(Call&, Arguments...)) : Name(name)
    {
        Run = [function](Call& call, const QJsonArray& values) {
            if (values.size() != qsizetype(sizeof...(Arguments)))
                throw ERemoteError("The remote call has a wrong number of arguments.");
            return Apply(function, call, values, std::index_sequence_for<Arguments...>());
        };
    }

    const char* Name;
    std::function<QJsonValue(Call&, const QJsonArray&)> Run;

private:
    template <class Result, class... Arguments, size_t... Index>
    static QJsonValue Apply(Result (*function)(Call&, Arguments...), Call& call,
                            [[maybe_unused]] const QJsonArray& values, std::index_sequence<Index...>)
    {
        const auto run = [&] { return function(call, Wire::Read<std::decay_t<Arguments>>(values[Index])...); };
        if constexpr (std::is_void_v<Result>)
            return run(), QJsonValue();
        else
            return run();
    }
};

// Either way the methods of a service run one at a time, and its states end on the same thread.
enum class ServiceThread
{
    Network,  // for methods that answer at once: while one runs, no client is served
    Main,     // for methods that use a session or the database
};

struct Service
{
    Service(ServiceRole role, std::vector<ServiceMethod> methods, ServiceThread thread = ServiceThread::Network);
    Q_DISABLE_COPY_MOVE(Service)

    // Both null when no service has the method.
    static std::pair<const Service*, const ServiceMethod*> Find(const QString& method);

    const ServiceRole Role;
    const std::vector<ServiceMethod> Methods;
    const ServiceThread Thread;
};
