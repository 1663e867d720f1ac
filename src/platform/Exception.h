// The root of all errors that the system raises. Its message is fit to show to a person.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception
{
public:
    explicit Exception(const QString& message) : FMessage(message.toUtf8()) {}

    QString Message() const { return QString::fromUtf8(FMessage); }
    const char* what() const noexcept override { return FMessage.constData(); }

private:
    QByteArray FMessage;
};

// A text or a number that does not stand for a value of the wanted kind.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};
