#include "support/server/FileExchangePeer.h"

#include "core/ServiceSettings.h"
#include "platform/Files.h"
#include "platform/remote/Wire.h"
#include "server/sync/FileExchange.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <future>

namespace {

constexpr char FormPath[] = "/exchange.php";
constexpr char FilesPath[] = "/files/";

QString Md5(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

struct HttpRequest
{
    QByteArray Method;
    QString Path;
    QMap<QString, QByteArray> Fields;
    QByteArray Body;
};

// One request in `buffer`, once it is whole.
std::optional<HttpRequest> ReadRequest(const QByteArray& buffer)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    QMap<QByteArray, QByteArray> headers;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            headers[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
    }
    const qsizetype length = headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return std::nullopt;
    const QByteArray body = buffer.mid(headerEnd + 4, length);

    HttpRequest request;
    const QList<QByteArray> start = lines[0].trimmed().split(' ');
    request.Method = start.value(0);
    request.Path = QString::fromUtf8(start.value(1));
    request.Body = body;
    const QByteArray type = headers.value("content-type");
    if (type.startsWith("application/x-www-form-urlencoded")) {
        for (const QByteArray& field : body.split('&')) {
            const qsizetype equals = field.indexOf('=');
            const auto decoded = [](QByteArray text) {
                return QByteArray::fromPercentEncoding(text.replace('+', ' '));
            };
            request.Fields[QString::fromUtf8(decoded(field.left(equals)))] = decoded(field.mid(equals + 1));
        }
        return request;
    }
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return request;
    QByteArray boundary = "--" + type.mid(at + 9);
    boundary.replace("\"", "");
    qsizetype from = body.indexOf(boundary);
    while (from >= 0) {
        from += boundary.size();
        if (body.mid(from, 2) == "--")
            break;
        const qsizetype next = body.indexOf(boundary, from);
        if (next < 0)
            break;
        const QByteArray part = body.mid(from + 2, next - from - 4);  // without the line breaks around it
        const qsizetype split = part.indexOf("\r\n\r\n");
        const QByteArray partHeaders = part.left(split);
        const qsizetype name = partHeaders.indexOf("name=\"");
        const QByteArray fieldName = partHeaders.mid(name + 6, partHeaders.indexOf('"', name + 6) - name - 6);
        request.Fields[QString::fromUtf8(fieldName)] = part.mid(split + 4);
        from = next;
    }
    return request;
}

QByteArray HttpAnswer(const QByteArray& body, int status = 200)
{
    return QString("HTTP/1.1 %1 %2\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: %3\r\n"
                   "Connection: close\r\n\r\n")
               .arg(status)
               .arg(status == 200 ? "OK" : "Not Found")
               .arg(body.size())
               .toUtf8() +
           body;
}

}  // namespace

namespace {

QSslConfiguration ServerTls(const TestCertificate& certificate)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(QSslCertificate::fromPath(certificate.CertificateFile));
    tls.setPrivateKey(QSslKey(ReadWholeFile(certificate.KeyFile), QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

}  // namespace

struct FileExchangePeer::Servers
{
    QSslServer Https;
    std::unique_ptr<QTcpServer> Remote;
};

FileExchangePeer::FileExchangePeer(int serverType, const TestCertificate& certificate, const QString& host,
                                   const TestCertificate* wireCertificate)
    : FServerType(serverType), FHost(host)
{
    const QSslConfiguration tls = ServerTls(certificate);
    const bool encrypted = !QHostAddress(host).isLoopback();
    const QSslConfiguration wireTls = ServerTls(wireCertificate ? *wireCertificate : certificate);

    FContext.moveToThread(&FThread);
    FThread.start();
    std::promise<std::pair<int, int>> ports;
    QMetaObject::invokeMethod(
        &FContext,
        [&] {
            FServers = new Servers;
            // Qt gives a handshake five seconds, which a loaded machine may take.
            constexpr int handshakeMs = 60'000;
            FServers->Https.setSslConfiguration(tls);
            FServers->Https.setHandshakeTimeout(handshakeMs);
            if (encrypted) {
                auto secure = std::make_unique<QSslServer>();
                secure->setSslConfiguration(wireTls);
                secure->setHandshakeTimeout(handshakeMs);
                FServers->Remote = std::move(secure);
            } else {
                FServers->Remote = std::make_unique<QTcpServer>();
            }
            QObject::connect(&FServers->Https, &QTcpServer::pendingConnectionAvailable, &FServers->Https, [this] {
                while (auto* socket = FServers->Https.nextPendingConnection()) {
                    auto buffer = std::make_shared<QByteArray>();
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                        *buffer += socket->readAll();
                        const auto request = ReadRequest(*buffer);
                        if (!request || Silent)
                            return;
                        if (request->Method == "GET" && request->Path.startsWith(FilesPath)) {
                            socket->write(HttpAnswer(Fetch(request->Path.mid(int(strlen(FilesPath))))));
                        } else {
                            QMap<QString, QByteArray> fields = request->Fields;
                            fields["@path"] = request->Path.toUtf8();
                            fields["@body"] = request->Body;
                            socket->write(
                                HttpAnswer(Serve(QString::fromUtf8(fields.value("function")), fields).toUtf8()));
                        }
                        socket->disconnectFromHost();
                    });
                }
            });
            QTcpServer* remote = FServers->Remote.get();
            QObject::connect(remote, &QTcpServer::pendingConnectionAvailable, remote, [this, remote] {
                while (QTcpSocket* socket = remote->nextPendingConnection()) {
                    auto reader = std::make_shared<Wire::Reader>();
                    auto loggedIn = std::make_shared<bool>(false);
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, reader, loggedIn] {
                        reader->Append(socket->readAll());
                        try {
                            while (const auto message = reader->Next()) {
                                if (message->isEmpty())
                                    continue;
                                if (!*loggedIn) {
                                    const RemoteAddress account = ServiceAddress(ServiceRole::FileExchange);
                                    *loggedIn = (*message)["user"] == account.User &&
                                                (*message)["password"] == account.Password;
                                    socket->write(Wire::Encode(*loggedIn ? QJsonObject{{"result", true}}
                                                                         : QJsonObject{{"error", "refused"}}));
                                    continue;
                                }
                                socket->write(Wire::Encode({{"result", Remote((*message)["method"].toString(),
                                                                              (*message)["arguments"].toArray())}}));
                            }
                        } catch (const Exception&) {
                            socket->abort();
                        }
                    });
                }
            });
            FServers->Https.listen(QHostAddress(FHost));
            remote->listen(QHostAddress(FHost));
            ports.set_value({FServers->Https.serverPort(), remote->serverPort()});
        },
        Qt::QueuedConnection);
    const auto [https, remote] = ports.get_future().get();
    FHttpsPort = https;
    SetServicePort(ServiceRole::FileExchange, remote);
    SetServicePassword(ServiceRole::FileExchange, "exchange-account");
}

FileExchangePeer::~FileExchangePeer()
{
    QMetaObject::invokeMethod(
        &FContext, [this] { delete FServers; }, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
}

QString FileExchangePeer::LoginHost() const
{
    return QString("https://%1:%2").arg(FHost).arg(FHttpsPort);
}

QList<FileExchangePeer::File> FileExchangePeer::Files() const
{
    const std::lock_guard lock(FGuard);
    return FFiles;
}

void FileExchangePeer::Put(const File& file)
{
    const std::lock_guard lock(FGuard);
    FFiles.append(file);
    FFiles.last().Guid = QString("file-%1").arg(FNextGuid++);
}

QStringList FileExchangePeer::Functions() const
{
    const std::lock_guard lock(FGuard);
    return FFunctions;
}

QString FileExchangePeer::Xml(bool succeeded, const QString& text, const QList<File>& items) const
{
    QString xml = QString("<?xml version=\"1.0\"?><message><message_type>%1</message_type><message_text>%2"
                          "</message_text>")
                      .arg(succeeded ? (FServerType == 0 ? "1" : "Success") : "0", text.toHtmlEscaped());
    if (!items.isEmpty()) {
        xml += "<items>";
        for (const File& file : items) {
            const QString path = FServerType == 0 ? LoginHost() + FilesPath + file.Guid : file.Guid;
            xml += QString("<item><name>%1</name><guide>%2</guide><fileguide>%3</fileguide><md5>%4</md5>"
                           "<from_br>%5</from_br><udate>2026-01-02</udate></item>")
                       .arg(file.Name.toHtmlEscaped(), file.Guid, path, file.Md5, file.From.toHtmlEscaped());
        }
        xml += "</items>";
    }
    return xml + "</message>";
}

QString FileExchangePeer::Serve(const QString& function, const QMap<QString, QByteArray>& fields)
{
    const auto field = [&](const char* name) { return QString::fromUtf8(fields.value(name)); };
    {
        const std::lock_guard lock(FGuard);
        FFunctions << function;
    }
    if (function == u"authenticate") {
        if (field("user") != User || field("password") != Password || field("ver") != u"3")
            return R"({"status": "failed", "errormsg": "The account is not known."})";
        const QString server = FServerType == 0 ? LoginHost() + FormPath : FHost;
        return QJsonDocument(QJsonObject{{"status", "success"},
                                         {"userid", 7},
                                         {"servername", ' ' + server + ' '},
                                         {"servertype", FServerType},
                                         {"daystoexpire", "30"},
                                         {"tblname", "balances_7"},
                                         {"token", Token},
                                         {"quota", "100"}})
            .toJson();
    }
    if (function == u"echo")
        return field("reply");
    if (function == u"body")
        return field("@body");
    if (function == u"sendmail")
        return field("@path") == u"/mereon_utils/functions.php" && !field("email").isEmpty() ? "sent" : "error";
    if (field("token") != Token)
        return Xml(false, "The token is not valid.");

    const std::lock_guard lock(FGuard);
    if (function == u"quota2")
        return Xml(true, "12");
    if (function == u"up") {
        const QByteArray content = fields.value("file1");
        if (Md5(content) != field("MD5val"))
            return Xml(false, "The file is not whole.");
        FFiles.append({"upload" + field("ext").toLower(), QString("file-%1").arg(FNextGuid++), field("MD5val"),
                       field("from"), field("to").split(u',', Qt::SkipEmptyParts), field("file_type"), content});
        return Xml(true, "uploaded");
    }
    if (function == u"getfilelist") {
        QList<File> listed;
        for (const File& file : FFiles)
            if (file.Type == field("f_type") && (file.To.isEmpty() || file.To.contains(field("br"))) &&
                file.Name.endsWith(field("f_ext"), Qt::CaseInsensitive))
                listed << file;
        return Xml(true, {}, listed);
    }
    if (function == u"delete") {
        if (RefuseDeletes)
            return "error";
        FFiles.removeIf([&](const File& file) { return file.Guid == field("br"); });
        return Xml(true, "deleted");
    }
    if (function == u"clear_account") {
        const QString day = Md5((Token + u':' + QDate::currentDate().toString(Qt::ISODate)).toUtf8());
        if (field("ps") != day)
            return "errormsg#The guard code is wrong.#";
        FFiles.removeIf([&](const File& file) {
            return (field("file_type") == u"all" || file.Type == field("file_type")) && file.To.contains(field("br"));
        });
        return Xml(true, "cleared");
    }
    return "error";
}

QByteArray FileExchangePeer::Fetch(const QString& guid)
{
    const std::lock_guard lock(FGuard);
    for (const File& file : FFiles)
        if (file.Guid == guid)
            return CorruptFetches ? file.Content + "!" : file.Content;
    return {};
}

// The methods of TMereonPTP that the client calls, over the same store.
QString FileExchangePeer::Remote(const QString& method, const QJsonArray& arguments)
{
    const auto text = [&](int at) { return arguments[at].toString(); };
    const auto json = [](const QJsonObject& object) { return QString(QJsonDocument(object).toJson()); };
    QMap<QString, QByteArray> fields{{"token", text(0).toUtf8()}};
    if (method == u"TMereonPTP.getquota")
        return text(0) == Token ? json({{"result", "success"}, {"value", "12"}})
                                : json({{"result", "failed"}, {"value", "The token is not valid."}});
    if (method == u"TMereonPTP.uploadfile") {
        const QByteArray content = QByteArray::fromBase64(text(0).toLatin1());
        fields = {{"token", text(1).toUtf8()},    {"file1", content},         {"MD5val", text(2).toUtf8()},
                  {"ext", text(4).toUtf8()},      {"from", text(5).toUtf8()}, {"to", text(6).toUtf8()},
                  {"file_type", text(7).toUtf8()}};
        const bool stored = Serve("up", fields).contains("<message_type>Success<");
        return json({{"result", stored ? "success" : "failed"}, {"value", stored ? "" : "refused"}});
    }
    if (method == u"TMereonPTP.listfile")
        return Serve("getfilelist", {{"token", text(0).toUtf8()},
                                     {"br", text(1).toUtf8()},
                                     {"f_type", text(2).toUtf8()},
                                     {"f_ext", text(4).toUtf8()}});
    if (method == u"TMereonPTP.getfile") {
        const QByteArray content = Fetch(text(1));
        return json({{"result", "success"}, {"filebase64", QString::fromLatin1(content.toBase64())}});
    }
    if (method == u"TMereonPTP.delete_file") {
        if (RefuseDeletes)
            return json({{"result", "failed"}});
        Serve("delete", {{"token", text(0).toUtf8()}, {"br", text(1).toUtf8()}});
        return json({{"result", "success"}});
    }
    if (method == u"TMereonPTP.cleardata") {
        const QString answer = Serve("clear_account", {{"token", text(0).toUtf8()},
                                                       {"ps", text(1).toUtf8()},
                                                       {"br", text(2).toUtf8()},
                                                       {"file_type", text(3).toUtf8()}});
        return json({{"result", answer.contains("errormsg") ? "failed" : "success"}});
    }
    return json({{"result", "failed"}, {"value", "not supported"}});
}
