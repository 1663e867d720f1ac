// An embedded web browser. It lives in a plug-in that is loaded when the first map opens, because it is large.
#pragma once

#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>

class Browser : public QWidget
{
public:
    // Raises when the plug-in cannot be loaded from that folder.
    static Browser* Create(const QString& folder);

    // A request to the host "home" leads back here.
    virtual void LoadHome(const QUrl& address) = 0;
    virtual void LoadPage(const QString& html, const QUrl& base) = 0;
    virtual void RunScript(const QString& script, const std::function<void(const QVariant&)>& onResult = {}) = 0;

    std::function<void(bool succeeded)> OnLoadEnd;
};

// A call of a page's function. The arguments go in as JSON, so no text can become script.
QString ScriptCall(const QString& function, const QJsonArray& arguments = {});
