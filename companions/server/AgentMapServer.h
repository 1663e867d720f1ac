// The web server of the agent map: one page, for those who have a GPS account, and the library that draws it.
#pragma once

#include <QHostAddress>
#include <QSslConfiguration>
#include <optional>

// With `tls` it speaks HTTPS. The server becomes a child of `owner`. Answers the port; raises when it cannot listen.
int ServeAgentMap(QObject& owner, const QHostAddress& address, int port, const std::optional<QSslConfiguration>& tls);
