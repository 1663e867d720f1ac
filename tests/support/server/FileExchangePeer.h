// A file-exchange service on loopback for as long as the object lives, on a thread of its own: the login and the form
// endpoint over HTTPS with a test certificate (kind 0), and the remote class TMereonPTP on this program's wire
// (kind 1). It keeps its files in memory. Make it after the session's fixture: it enters its wire port and account in
// the settings.
#pragma once

#include "support/core/TestCertificate.h"

#include <QByteArray>
#include <QJsonArray>
#include <QStringList>
#include <QThread>

#include <mutex>

class FileExchangePeer
{
public:
    // Off loopback, both servers listen on `host`, and the remote class speaks TLS too, with `wireCertificate` when
    // given.
    explicit FileExchangePeer(int serverType, const TestCertificate& certificate = TestCertificate(),
                              const QString& host = "127.0.0.1", const TestCertificate* wireCertificate = nullptr);
    ~FileExchangePeer();
    Q_DISABLE_COPY_MOVE(FileExchangePeer)

    // The base address of the login, for the setting UtilityHost.
    QString LoginHost() const;

    struct File
    {
        QString Name;
        QString Guid;
        QString Md5;  // as the sender gave it
        QString From;
        QStringList To;  // empty: for any receiver of the account
        QString Type;
        QByteArray Content;
    };

    // What the service holds and has been asked. Any thread.
    QList<File> Files() const;
    void Put(const File& file);
    QStringList Functions() const;

    const QString User = "north-site";
    const QString Password = "dates and figs";
    const QString Token = "t0k3n";
    std::atomic<bool> CorruptFetches = false;  // files come back with another body than their digest says
    std::atomic<bool> Silent = false;          // the form endpoint takes requests and never answers
    std::atomic<bool> RefuseDeletes = false;   // files cannot be deleted

private:
    struct Servers;

    QString Serve(const QString& function, const QMap<QString, QByteArray>& fields);
    QByteArray Fetch(const QString& guid);
    QString Remote(const QString& method, const QJsonArray& arguments);
    QString Xml(bool succeeded, const QString& text, const QList<File>& items = {}) const;

    const int FServerType;
    const QString FHost;
    QThread FThread;
    QObject FContext;
    Servers* FServers = nullptr;
    int FHttpsPort = 0;
    mutable std::mutex FGuard;
    QList<File> FFiles;
    QStringList FFunctions;
    int FNextGuid = 1;
};
