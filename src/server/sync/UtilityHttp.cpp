#include "server/sync/UtilityHttp.h"

#include "core/IniOption.h"
#include "core/ServiceSettings.h"
#include "platform/Files.h"
#include "session/BC_Usersession.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QUrlQuery>

namespace {

constexpr char Agent[] = "mereon";
constexpr char DownloadMark[] = "D@NLOAD SUCCESSFUL";

void UseProxy(Tu_session& session, QNetworkAccessManager& manager)
{
    const QString proxy = session.ini_option->CON_Proxy().trimmed();
    if (proxy.isEmpty())
        manager.setProxy(QNetworkProxy::NoProxy);
    else
        manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy, quint16(session.ini_option->CON_Port())));
}

// The system's authorities, and those of the setting.
QSslConfiguration Verified()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (const QString trusted = ServiceSetting("TrustedCertificates");
        !trusted.isEmpty() && !tls.addCaCertificates(trusted))
        throw Exception(QString("The certificate file %1 cannot be read or holds no certificate.").arg(trusted));
    return tls;
}

// Only HTTPS: the calls carry passwords and tokens, and the certificate proves whom they go to. An address without
// a scheme is taken as HTTPS.
QUrl SecureAddress(const QString& address)
{
    const QString trimmed = address.trimmed();
    const QUrl url(trimmed.contains(u"://") ? trimmed : "https://" + trimmed);
    if (url.scheme().compare(u"https", Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        throw Exception(QString("\"%1\" is not an HTTPS address.")
                            .arg(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
    return url;
}

QNetworkRequest Request(const QString& address, std::chrono::milliseconds timeout, bool withAgent)
{
    QNetworkRequest request{SecureAddress(address)};
    request.setSslConfiguration(Verified());
    request.setTransferTimeout(int(timeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (withAgent)
        request.setHeader(QNetworkRequest::UserAgentHeader, Agent);
    return request;
}

// Waits for the reply, turning a local event loop; a failed transfer raises.
QByteArray Finish(QNetworkReply* reply, const TransferProgress& progress)
{
    std::unique_ptr<QNetworkReply> owned(reply);
    if (progress) {
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, progress);
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, progress);
    }
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (reply->error() != QNetworkReply::NoError)
        throw Exception(QString("%1: %2").arg(reply->url().toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery),
                                              reply->errorString()));
    return reply->readAll();
}

bool HasFiles(const tphpfucparams& params)
{
    return std::ranges::any_of(params.HtppParams, &HtppParam::IsSubmiteFileParam);
}

// Fields alone go as an ordinary form, each name and value URL-encoded.
QByteArray EncodedForm(const tphpfucparams& params)
{
    QByteArrayList fields;
    for (const HtppParam& param : params.HtppParams)
        fields << QUrl::toPercentEncoding(param.paramname) + '=' + QUrl::toPercentEncoding(param.paramvalue);
    return fields.join('&');
}

// With a file, every parameter is a part of its own, the file under its parameter name.
QHttpMultiPart* Form(const tphpfucparams& params)
{
    auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const HtppParam& param : params.HtppParams) {
        QHttpPart part;
        QString disposition = QString("form-data; name=\"%1\"").arg(param.paramname);
        if (param.IsSubmiteFileParam) {
            disposition += QString("; filename=\"%1\"").arg(QFileInfo(param.paramvalue).fileName());
            part.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
            part.setBody(ReadWholeFile(param.paramvalue));
        } else {
            part.setBody(param.paramvalue.toUtf8());
        }
        part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
        form->append(part);
    }
    return form.release();
}

bool Accepted(ReplyCheck check, QStringList& lines, const QString& text)
{
    switch (check) {
    case ReplyCheck::Download:
        if (lines.isEmpty() || !lines.last().contains(DownloadMark))
            return false;
        lines.last().remove(DownloadMark);
        return true;
    case ReplyCheck::Xml:
        return text.contains("xml");
    case ReplyCheck::Plain:
        return lines.isEmpty() || lines.last().trimmed() != u"error";
    }
    return false;
}

}  // namespace

bool RunPhpFunction(Tu_session& session, const PhpCall& call, QStringList& reply)
{
    return WhileOnline(session, [&] {
        QNetworkAccessManager manager;
        UseProxy(session, manager);
        QByteArray body;
        if (call.Params && call.Params->count() > 0) {
            QNetworkRequest request = Request(call.Address, call.Timeout.value_or(PostTimeout), true);
            if (HasFiles(*call.Params)) {
                QHttpMultiPart* form = Form(*call.Params);
                QNetworkReply* posted = manager.post(request, form);
                form->setParent(posted);
                body = Finish(posted, call.Progress);
            } else {
                request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
                body = Finish(manager.post(request, EncodedForm(*call.Params)), call.Progress);
            }
        } else {
            body = Finish(manager.get(Request(call.Address, call.Timeout.value_or(GetTimeout), false)), call.Progress);
        }

        const QString text = QString::fromUtf8(body);
        reply = text.split(QRegularExpression("\r\n|\n|\r"));
        if (!reply.isEmpty() && reply.last().isEmpty())
            reply.removeLast();
        if (!Accepted(call.Check, reply, text)) {
            const QString message = text.contains("errormsg") ? text.section(u'#', 1, 1).trimmed() : QString();
            if (message.isEmpty())
                session.Refuse(1452, 4259_tag);
            session.Refuse(1452, message);
        }
        if (!call.SaveTo.isEmpty())
            ReplaceFile(call.SaveTo, reply.join("\r\n").toUtf8());
        return true;
    });
}

QByteArray FetchFile(Tu_session& session, const QString& address, const TransferProgress& progress)
{
    QNetworkAccessManager manager;
    UseProxy(session, manager);
    return Finish(manager.get(Request(address, GetTimeout, true)), progress);
}

bool IsInternetConnected()
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return true;
    return QNetworkInformation::instance()->reachability() != QNetworkInformation::Reachability::Disconnected;
}

bool DialUpConnect(Tu_session& session)
{
    if (session.ini_option->CON_NAME().trimmed().isEmpty())
        return false;
    session.Refuse(1450, 9997_tag);
}

void DialUpDisconnect(Tu_session&) {}
