#include "app/maps/Browser.h"

#include "platform/Exception.h"

#include <QLibrary>

Browser* Browser::Create(const QString& folder)
{
    QLibrary plugIn(folder + "tarvo-browser");
    const auto create = reinterpret_cast<Browser* (*)()>(plugIn.resolve("CreateBrowser"));
    if (!create)
        throw Exception(plugIn.errorString());
    Browser* browser = create();
    browser->setObjectName("Browser");
    return browser;
}

QString ScriptCall(const QString& function, const QJsonArray& arguments)
{
    return function + "(..." + QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)) + ");";
}
