#include "server/sync/FileExchange.h"
#include "core/IniOption.h"
#include "core/ServiceSettings.h"
#include "platform/Files.h"
#include "server/sync/Ptp.h"
#include "server/sync/ServerInfo.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "support/SessionTest.h"
#include "support/core/ScratchFiles.h"
#include "support/server/FileExchangePeer.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

QString Md5(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

class Exchange : public SessionTest
{
protected:
    void Start(int kind)
    {
        peer = std::make_unique<FileExchangePeer>(kind, certificate);
        SetServiceSetting("UtilityHost", peer->LoginHost());
        SetServiceSetting("TrustedCertificates", certificate.CertificateFile);
    }

    bool LogIn() { return exchange.CheckPtpSubScribtion(peer->User, peer->Password); }

    QStringList Call(const QString& reply, ReplyCheck check)
    {
        tphpfucparams params;
        params.AddParam("function", "echo");
        params.AddParam("reply", reply);
        QStringList lines;
        RunPhpFunction(session, {.Address = peer->LoginHost() + "/exchange.php", .Params = &params, .Check = check},
                       lines);
        return lines;
    }

    const TestCertificate certificate;
    std::unique_ptr<FileExchangePeer> peer;
    TPtpSubScribtionInfo exchange{session};
};

class BothKinds : public Exchange, public testing::WithParamInterface<int>
{
};

TEST_P(BothKinds, FilesGoToTheirDestinationsAndComeBackWhole)
{
    Start(GetParam());
    EXPECT_REFUSED(exchange.CheckPtpSubScribtion(peer->User, "wrong"), 804);
    session.Ptp->SetPtpEdate(Today());
    ASSERT_TRUE(LogIn());
    EXPECT_EQ(exchange.PtpServerType(), GetParam());
    EXPECT_EQ(exchange.PtpUsedQuota(), "12");
    EXPECT_EQ(session.Ptp->GetPtpEdate({}), Today().AddDays(30));

    TPtpFunctions& files = *exchange.PtpFunctions();
    const QByteArray content("the cards & more", 16);
    ASSERT_TRUE(files.Uploadfile({.Content = content,
                                  .FileName = "cards.servinfo",
                                  .FileSender = "north",
                                  .SubFolerName = "serverinfo",
                                  .destinationList = {"two", "three"}}));
    ASSERT_EQ(peer->Files().size(), 1);
    EXPECT_EQ(peer->Files()[0].To, QStringList({"two", "three"}));
    EXPECT_EQ(peer->Files()[0].Md5, Md5(content));
    peer->Put({.Name = "older.servinfo", .Md5 = Md5("older"), .To = {"two"}, .Type = "serverinfo", .Content = "older"});

    // Two wait: without a choice the first listed comes; a choice of none fetches nothing.
    PtpDownloaded fetched;
    const PtpDownload forTwo{.FileExtention = ".servinfo", .FileType = "serverinfo", .File_Destionation = "two"};
    ASSERT_TRUE(files.Downloadfile(forTwo, fetched));
    EXPECT_EQ(fetched.FileCount, 2);
    EXPECT_EQ(fetched.Content, content);
    EXPECT_EQ(fetched.File.PtpFileSender, "north");
    PtpDownload none = forTwo;
    none.ShowFileList = [](const TPtpFileList&) { return -1; };
    EXPECT_FALSE(files.Downloadfile(none, fetched));
    EXPECT_TRUE(fetched.Content.isEmpty());

    // A body that is not the listed digest is refused without an error, on either kind of server.
    peer->CorruptFetches = true;
    EXPECT_FALSE(files.Downloadfile(forTwo, fetched));
    peer->CorruptFetches = false;

    PtpDownload andDelete = forTwo;
    andDelete.AutoDelFile = true;
    ASSERT_TRUE(files.Downloadfile(andDelete, fetched));
    EXPECT_EQ(peer->Files().size(), 1);
    EXPECT_TRUE(files.ClearAccount("two", "serverinfo"));
    EXPECT_TRUE(peer->Files().isEmpty());
    PtpDownload required = forTwo;
    required.RaiseExceptionWhenNOFiles = true;
    EXPECT_REFUSED(files.Downloadfile(required, fetched), 1453);
}

TEST_P(BothKinds, ServerInformationTravelsThroughTheServiceAndLeavesItOnlyOnceImported)
{
    Start(GetParam());
    ASSERT_TRUE(LogIn());
    const int sara = company.AddUser({.Login = "sara"});
    company.AddDelegate({.Name = "Sara", .User = sara});
    TDC_ExportServerInfo exporter(session);
    ASSERT_TRUE(exporter.ServerInfoToInternet(R"("7","8")", exchange));
    ASSERT_EQ(peer->Files().size(), 1);

    // A file of another schema update is refused, and waits on.
    Db.Execute("delete from delegate");
    TDC_ImportServerInfo importer(session);
    const int update = Db.RunSelect("select max(update_id) from update_database", 0);
    Db.Execute(Sql("insert into update_database (update_id) values ({})", update + 1));
    EXPECT_REFUSED(importer.ServerInfoFromInternet(exchange, {}), 1454);
    EXPECT_EQ(peer->Files().size(), 1);
    EXPECT_EQ(company.Count("delegate"), 0);

    Db.Execute(Sql("delete from update_database where update_id = {}", update + 1));
    // The cards are in, even when the file cannot leave the service.
    peer->RefuseDeletes = true;
    EXPECT_TRUE(importer.ServerInfoFromInternet(exchange, {}));
    EXPECT_EQ(company.Count("delegate"), 1);
    EXPECT_EQ(peer->Files().size(), 1);
    peer->RefuseDeletes = false;

    Db.Execute("delete from delegate");
    EXPECT_TRUE(importer.ServerInfoFromInternet(exchange, {}));
    EXPECT_EQ(company.Count("delegate"), 1);
    EXPECT_TRUE(peer->Files().isEmpty());
    EXPECT_REFUSED(importer.ServerInfoFromInternet(exchange, {}), 1453);
}

INSTANTIATE_TEST_SUITE_P(Server, BothKinds, testing::Values(0, 1),
                         [](const auto& kind) { return kind.param == 0 ? "FormEndpoint" : "ApplicationServer"; });

TEST_F(Exchange, TheMainServerSendsItsChangedCardsToItsSubSyncs)
{
    Start(0);
    Db.Execute("delete from sync; insert into sync (sync_id, sync_uuid, sync_syncserverid, sync_ExpTbls, sync_ImpTbls) "
               "values (1, 'one', 0, '-', ''), (2, 'two', 1, '', '7,8'), (3, 'three', 1, '', '')");
    TBc_Ptp& ptp = *session.Ptp;
    ptp.SetLocalSyncId(1);
    ptp.SetPtpAccount(peer->User, peer->Password);
    ASSERT_TRUE(exchange.CheckPtpSubScribtion(true));
    const int sara = company.AddUser({.Login = "sara"});
    company.AddDelegate({.Name = "Sara", .User = sara});

    TDC_ExportServerInfo exporter(session);
    ASSERT_TRUE(exporter.ServerInfoToPTP(exchange, true));
    ASSERT_EQ(peer->Files().size(), 1);
    EXPECT_EQ(peer->Files()[0].To, QStringList({"two", "three"}));
    EXPECT_NE(session.Options->GetOption("maxtbalterddt", "0"), "0");
    // Nothing changed since.
    EXPECT_FALSE(exporter.ServerInfoToPTP(exchange, true));

    // The sub-sync takes its import groups, and the file leaves its folder.
    Db.Execute("delete from delegate");
    ptp.SetLocalSyncId(2);
    int waiting = 0;
    TPtpFile file;
    EXPECT_TRUE(TDC_ImportServerInfo(session).ServerInfoFromPTP(exchange, waiting, &file));
    EXPECT_EQ(waiting, 1);
    EXPECT_EQ(file.PtpFileSender, session.Branch->br_uuid);
    EXPECT_EQ(company.Count("delegate"), 1);
    EXPECT_FALSE(TDC_ImportServerInfo(session).ServerInfoFromPTP(exchange, waiting));
    EXPECT_EQ(waiting, 0);
}

TEST_F(Exchange, ALoginOfTheSameAccountHoldsForADay)
{
    Start(0);
    session.Ptp->SetPtpAccount(peer->User, peer->Password);
    const auto logins = [&] { return peer->Functions().count("authenticate"); };
    ASSERT_TRUE(exchange.CheckPtpSubScribtion(true));
    ASSERT_TRUE(exchange.CheckPtpSubScribtion(true));
    EXPECT_EQ(logins(), 1);
    EXPECT_TRUE(exchange.CheckPtpSubScribtion(false));
    EXPECT_EQ(logins(), 2);
    {
        const FixedClock tomorrow(Now().AddDays(1));
        EXPECT_TRUE(exchange.CheckPtpSubScribtion(true));
        EXPECT_EQ(logins(), 3);
    }
    session.Ptp->SetPtpAccount(peer->User, "changed");
    EXPECT_REFUSED(exchange.CheckPtpSubScribtion(true), 804);
    EXPECT_EQ(exchange.GetPtpSubScribtionInfo(peer->User, peer->Password),
              session.Text(4760_tag) + " 30 " + session.Text(570_tag));
}

TEST_F(Exchange, RepliesAreCheckedInTheirMode)
{
    Start(0);
    struct Case
    {
        const char* Reply;
        ReplyCheck Check;
        int Refusal;
        QString Message = {};
    };
    const QList<Case> cases{
        {"<message>no mark of the format</message>", ReplyCheck::Xml, 1452, session.Text(4259_tag)},
        {"<?xml version=\"1.0\"?><message/>", ReplyCheck::Xml, 0},
        {"first\n  error  ", ReplyCheck::Plain, 1452},
        {"error\nall is well", ReplyCheck::Plain, 0},
        {"", ReplyCheck::Download, 1452},
        {"the body D@NLOAD SUCCESSFUL", ReplyCheck::Download, 0},
        {"errormsg#The quota is used up.#more", ReplyCheck::Xml, 1452, "The quota is used up."},
        {"errormsg#The quota is used up.", ReplyCheck::Xml, 1452, "The quota is used up."},
        {"errormsg, and no mark", ReplyCheck::Xml, 1452, session.Text(4259_tag)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Reply);
        QString message;
        int code = 0;
        try {
            Call(test.Reply, test.Check);
        } catch (const EAccountException& refusal) {
            code = refusal.ErrorCode;
            message = refusal.Message();
        }
        EXPECT_EQ(code, test.Refusal);
        if (!test.Message.isEmpty()) {
            EXPECT_EQ(message, test.Message);
        }
    }
    EXPECT_EQ(Call("the body D@NLOAD SUCCESSFUL", ReplyCheck::Download), QStringList{"the body "});
    EXPECT_EQ(Call("a & b = c", ReplyCheck::Plain), QStringList{"a & b = c"});

    // Fields alone travel as an ordinary form, URL-encoded.
    tphpfucparams fields;
    fields.AddParam("function", "body");
    fields.AddParam("a b", "x & y=z");
    QStringList lines;
    RunPhpFunction(session, {.Address = peer->LoginHost() + "/exchange.php", .Params = &fields}, lines);
    EXPECT_EQ(lines, QStringList{"function=body&a%20b=x%20%26%20y%3Dz"});
}

TEST_F(Exchange, AServerThatCannotProveItsNameOrIsAwayIsRefused)
{
    Start(0);
    SetServiceSetting("TrustedCertificates", TestCertificate().CertificateFile);
    // A failed transfer, not a refusal of the service.
    try {
        LogIn();
        ADD_FAILURE();
    } catch (const EAccountException&) {
        ADD_FAILURE();
    } catch (const Exception& failure) {
        EXPECT_TRUE(failure.Message().contains("certificate")) << failure.Message().toStdString();
    }
    EXPECT_TRUE(peer->Functions().isEmpty());
    SetServiceSetting("TrustedCertificates", ScratchFolder() + "/missing.pem");
    try {
        LogIn();
        ADD_FAILURE();
    } catch (const Exception& failure) {
        EXPECT_TRUE(failure.Message().contains("cannot be read or holds no certificate"))
            << failure.Message().toStdString();
    }
    EXPECT_TRUE(peer->Functions().isEmpty());

    // The password goes over HTTPS only.
    SetServiceSetting("TrustedCertificates", certificate.CertificateFile);
    SetServiceSetting("UtilityHost", peer->LoginHost().replace("https:", "http:"));
    try {
        LogIn();
        ADD_FAILURE();
    } catch (const Exception& failure) {
        EXPECT_TRUE(failure.Message().contains("HTTPS")) << failure.Message().toStdString();
    }
    EXPECT_TRUE(peer->Functions().isEmpty());

    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const int port = closed.serverPort();
    closed.close();
    SetServiceSetting("UtilityHost", QString("https://127.0.0.1:%1").arg(port));
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(LogIn(), Exception);
    EXPECT_LT(timer.elapsed(), 5000);

    // A form endpoint that takes the request and never answers.
    Start(0);
    peer->Silent = true;
    tphpfucparams params;
    params.AddParam("function", "echo");
    QStringList lines;
    timer.restart();
    EXPECT_THROW(RunPhpFunction(session,
                                {.Address = peer->LoginHost() + "/exchange.php",
                                 .Params = &params,
                                 .Timeout = std::chrono::milliseconds(300)},
                                lines),
                 Exception);
    EXPECT_LT(timer.elapsed(), 5000);

    // Kind 1 with its server away.
    Start(1);
    SetServicePort(ServiceRole::FileExchange, port);
    EXPECT_REFUSED(LogIn(), 805);
}

TEST_F(Exchange, CallsGoThroughTheProxyOfTheSettings)
{
    Start(0);
    QTcpServer proxy;
    ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost));
    QByteArray asked;
    QObject::connect(&proxy, &QTcpServer::newConnection, &proxy, [&] {
        QTcpSocket* socket = proxy.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&asked, socket] {
            asked += socket->readAll();
            if (asked.contains("\r\n\r\n")) {
                socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
                socket->disconnectFromHost();
            }
        });
    });
    session.ini_option->SetCON_Port(proxy.serverPort());
    ASSERT_TRUE(LogIn());  // a port without a proxy host counts for nothing
    EXPECT_TRUE(asked.isEmpty());
    session.ini_option->SetCON_Proxy("127.0.0.1");
    EXPECT_THROW(LogIn(), Exception);
    EXPECT_TRUE(asked.startsWith("CONNECT 127.0.0.1:")) << asked.constData();
}

TEST_F(Exchange, AnApplicationServerOffLoopbackMustProveItsName)
{
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    const auto outside =
        std::ranges::find_if(all, [](const QHostAddress& a) { return a.toIPv4Address() && !a.isLoopback(); });
    if (outside == all.end())
        GTEST_SKIP() << "this computer has no network address";
    const QString host = outside->toString();
    const TestCertificate login(host), wire(host), stranger(host);
    peer = std::make_unique<FileExchangePeer>(1, login, host, &wire);
    SetServiceSetting("UtilityHost", peer->LoginHost());
    const auto trust = [&](const QList<const TestCertificate*>& certificates) {
        QByteArray pem;
        for (const TestCertificate* certificate : certificates)
            pem += ReadWholeFile(certificate->CertificateFile);
        const QString file = ScratchFolder() + "/trusted.pem";
        ReplaceFile(file, pem);
        SetServiceSetting("TrustedCertificates", file);
    };

    trust({&login, &stranger});
    EXPECT_REFUSED(LogIn(), 805);
    EXPECT_TRUE(peer->Functions().contains("authenticate"));
    trust({&login, &wire});
    ASSERT_TRUE(LogIn());
    EXPECT_EQ(exchange.PtpUsedQuota(), "12");
    ASSERT_TRUE(exchange.PtpFunctions()->Uploadfile(
        {.Content = "cards", .FileName = "cards.servinfo", .FileSender = "north", .SubFolerName = "serverinfo"}));
    EXPECT_EQ(peer->Files().size(), 1);
}

TEST_F(Exchange, ASupportMailGoesToTheMailboxOfTheSettings)
{
    Start(0);
    SetServiceSetting("UtilityHost", peer->LoginHost());
    EXPECT_REFUSED(session.Functions->SendEmailToQorvan("Help", "The printer is out of paper."), 1452);
    SetServiceSetting("SupportMailbox", "help@example.com");
    session.Functions->SendEmailToQorvan("Help", "The printer is out of paper.");
    EXPECT_EQ(peer->Functions().count("sendmail"), 2);
}

TEST_F(Exchange, DialUpIsNotAvailable)
{
    session.ini_option->SetCON_NAME("office line");
    EXPECT_REFUSED(DialUpConnect(session), 1450);
    session.ini_option->SetCON_NAME("");
    EXPECT_FALSE(DialUpConnect(session));
}

}  // namespace
