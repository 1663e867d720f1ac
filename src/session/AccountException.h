// The exception of a broken business rule: a text ready to show, and a code that tells the rule.
#pragma once

#include "platform/Exception.h"

#include <any>

class EAccountException : public Exception
{
public:
    // `subObject` points at what the rule is about (a posting, a paper note); `sender` at who raised it.
    EAccountException(const QString& message, int errorCode, std::any subObject = {}, std::any sender = {})
        : Exception(message), ErrorCode(errorCode), ExceptionMsg(message), Sender(std::move(sender)),
          SubObject(std::move(subObject))
    {
    }

    // The object at fault when it was given as a pointer to T, else null.
    template <class T>
    const T* SubObjectAs() const
    {
        if (auto object = std::any_cast<T*>(&SubObject))
            return *object;
        auto object = std::any_cast<const T*>(&SubObject);
        return object ? *object : nullptr;
    }

    int ErrorCode;
    QString ExceptionMsg;
    std::any Sender;
    std::any SubObject;
};
