// Both ends of the wire against peers that misbehave, and the server's accounts and encryption.
#include "core/IniOption.h"
#include "core/ServiceSettings.h"
#include "platform/Files.h"
#include "server/proxies/LockProxy.h"
#include "server/proxies/UtilityProxy.h"
#include "support/ApplicationServer.h"
#include "support/core/MemoryMeasured.h"
#include "support/core/TestCertificate.h"
#include "support/core/TestProcess.h"

#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>

#include <future>
#include <iostream>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::ThrowsMessage;

namespace {

const QByteArray BadInput[] = {
    "GET / HTTP/1.1\r\n\r\n",
    QByteArray("\0\0\0\5{{{{{", 9),
    QByteArray("\0\0\0\2[]", 6),
    QByteArray("\4\0\0\1", 4),
    Wire::Encode({{"neither", "call nor answer"}}),
};
// The handshake comes within the time to log in, and a loaded machine may take longer over it than a site's server.
const QString LoginSecondsOverEncryption = "30";
const QByteArray HalfMessage = Wire::Encode({{"result", "half"}}).left(9);

class ServerWire : public testing::Test
{
protected:
    ServerWire()
    {
        QFile::remove(TIni_option().GetInitFilePath());
        TIni_option().SetServer("127.0.0.1");
        server.emplace();
    }

    static RemoteAddress Address() { return ServiceAddress(ServiceRole::Locks, "127.0.0.1"); }
    static QByteArray Login() { return Wire::Encode({{"user", Address().User}, {"password", Address().Password}}); }

    static std::unique_ptr<QTcpSocket> Send(const QByteArray& bytes, const QString& host = "127.0.0.1")
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(host, Address().Port);
        EXPECT_TRUE(socket->waitForConnected());
        socket->write(bytes);
        socket->flush();
        return socket;
    }

    // All that the server says before it hangs up.
    static std::string LastWords(QTcpSocket& socket)
    {
        EXPECT_TRUE(socket.waitForDisconnected());
        return socket.readAll().toStdString();
    }

    static bool Serves(RemoteConnection& connection, const QString& record = "r")
    {
        return connection.Connected() &&
               TMereonEntityMethodsClient(connection).RemoveEntity(1, 39, record)["result"] == "success";
    }

    std::optional<ApplicationServer> server;
};

TEST_F(ServerWire, BadClientsAreDismissedAndOthersServed)
{
    const auto good = OpenRemoteConnection(Address());
    const auto silent = Send({}), halfLogin = Send(HalfMessage), halfCall = Send(Login() + HalfMessage);
    for (const QByteArray& input : BadInput) {
        EXPECT_THAT(LastWords(*Send(input)), HasSubstr("error"));
        EXPECT_THAT(LastWords(*Send(Login() + input)), HasSubstr("error"));
        EXPECT_TRUE(Serves(*good));
    }
    EXPECT_THAT(LastWords(*Send(QByteArray("\0\1\0\0", 4))), HasSubstr("too long"));
    EXPECT_TRUE(Serves(*good, QString(1 << 20, u'ض')));

    LastWords(*silent);
    LastWords(*halfLogin);
    EXPECT_TRUE(std::async(std::launch::async, [&] { return Serves(*good); }).get());
}

TEST_F(ServerWire, AnAccountNeedsItsPasswordAndOpensOnlyItsOwnMethods)
{
    const auto locks = OpenRemoteConnection(Address());
    const auto fails = [&](const QString& method, const QJsonArray& arguments, const char* reason) {
        EXPECT_THAT([&] { locks->Call(method, arguments); }, ThrowsMessage<ERemoteError>(HasSubstr(reason)));
    };
    fails("TMiscfunctions.AddLog", {"", "", "", "", "", 0, 0}, "may not call");
    fails("TMiscfunctions.test", {}, "not supported");
    fails("TMereonEntityMethods.RemoveEntity", {1, 39}, "number of arguments");
    for (const QJsonValue& company : QJsonArray{"1", 1.5, 1e12, QJsonValue()})
        fails("TMereonEntityMethods.RemoveEntity", {company, 39, "r"}, "expected kind");
    EXPECT_TRUE(Serves(*locks));

    const auto wrong = CreateDataSnapConnection("127.0.0.1", Address().Port, "miscuser", Address().Password);
    EXPECT_THAT([&] { TMiscfunctionsClient{*wrong}; }, ThrowsMessage<ERemoteError>(HasSubstr("password is wrong")));

    server->Stop();
    SetServicePassword(ServiceRole::Locks, "");
    SetServiceSetting("UtilityPassword", "typed by hand");
    server->Start({});
    EXPECT_THAT(LastWords(*Send(Login())), HasSubstr("password is wrong"));
    EXPECT_TRUE(ConnectToService(ServiceRole::Utility, "localhost")->Connected());
    EXPECT_FALSE(ReadWholeFile(TIni_option().GetInitFilePath()).contains("typed by hand"));
}

TEST_F(ServerWire, EncryptionNeedsATrustedCertificateOfThatHost)
{
    const TestCertificate right, stranger;
    RemoteAddress address = Address();
    address.EncryptOnLoopback = true;
    address.TrustedCertificates = right.CertificateFile;
    EXPECT_FALSE(OpenRemoteConnection(address)->Connected());

    server->Stop();
    SetServiceSetting("Certificate", right.CertificateFile);
    SetServiceSetting("PrivateKey", right.KeyFile);
    SetServiceSetting("LoginSeconds", LoginSecondsOverEncryption);
    server->Start({});
    address.Port = Address().Port;
    EXPECT_TRUE(Serves(*OpenRemoteConnection(address), QString(1 << 20, u'x')));

    RemoteAddress otherName = address;
    otherName.Host = "localhost";
    EXPECT_FALSE(OpenRemoteConnection(otherName)->Connected());
    address.TrustedCertificates = stranger.CertificateFile;
    EXPECT_FALSE(OpenRemoteConnection(address)->Connected());

    // The file is read again at each connection, and one among others in it is enough.
    address.TrustedCertificates = ScratchFolder() + "/trusted.pem";
    ReplaceFile(address.TrustedCertificates, ReadWholeFile(stranger.CertificateFile));
    EXPECT_FALSE(OpenRemoteConnection(address)->Connected());
    ReplaceFile(address.TrustedCertificates,
                ReadWholeFile(stranger.CertificateFile) + ReadWholeFile(right.CertificateFile));
    EXPECT_TRUE(Serves(*OpenRemoteConnection(address)));

    // A file that gives no certificate is said to, and trusts nothing of its own.
    const QString garbage = ScratchFolder() + "/garbage.pem", empty = ScratchFolder() + "/empty.pem";
    ReplaceFile(garbage, "-----BEGIN CERTIFICATE-----\nnot one\n-----END CERTIFICATE-----\n");
    ReplaceFile(empty, "");
    for (const QString& file : {ScratchFolder() + "/missing.pem", garbage, empty, ScratchFolder()}) {
        address.TrustedCertificates = file;
        const auto connection = OpenRemoteConnection(address);
        EXPECT_FALSE(connection->Connected());
        EXPECT_THAT(connection->Failure().toStdString(), HasSubstr("cannot be read or holds no certificate"))
            << file.toStdString();
    }
}

TEST_F(ServerWire, OffLoopbackOnlyEncryptedConnectionsAreServed)
{
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    const auto outside =
        std::ranges::find_if(all, [](const QHostAddress& a) { return a.toIPv4Address() && a.isGlobal(); });
    const QString host = outside == all.end() ? "0.0.0.0" : outside->toString();
    server->Stop();
    SetServiceSetting("Listen", host);
    QProcess withoutCertificate;
    withoutCertificate.start(ProgramFolder() + "tarvo-server", QStringList());
    ASSERT_TRUE(withoutCertificate.waitForFinished());
    EXPECT_THAT(withoutCertificate.readAllStandardError().toStdString(), HasSubstr("Certificate and PrivateKey"));
    if (outside == all.end())
        GTEST_SKIP() << "this computer has no network address";

    const TestCertificate certificate(host);
    SetServiceSetting("Certificate", certificate.CertificateFile);
    SetServiceSetting("PrivateKey", certificate.KeyFile);
    SetServiceSetting("TrustedCertificates", certificate.CertificateFile);
    SetServiceSetting("LoginSeconds", LoginSecondsOverEncryption);
    server->Start({});
    EXPECT_TRUE(Serves(*ConnectToService(ServiceRole::Locks, host)));
    EXPECT_THAT(LastWords(*Send(Login(), host)), testing::Not(HasSubstr("result")));
}

// Answers a client's messages with the replies in turn, then falls silent, and gives the error that the client met.
QString ErrorAgainst(const QByteArrayList& replies)
{
    QTcpServer peer;
    EXPECT_TRUE(peer.listen(QHostAddress::LocalHost));
    auto client = std::async(std::launch::async, [port = peer.serverPort()] {
        const auto connection = OpenRemoteConnection({"127.0.0.1", port, "user", "password"});
        EXPECT_THROW(connection->Call("TMiscfunctions.test", {}, 300ms), EServerUnreachable);
        return connection->Failure();
    });
    EXPECT_TRUE(peer.waitForNewConnection(30'000));
    QTcpSocket* socket = peer.nextPendingConnection();
    for (const QByteArray& reply : replies) {
        socket->waitForReadyRead();
        socket->write(reply);
        socket->flush();
    }
    return client.get();
}

TEST(ClientWire, ABadServerGivesAnErrorAndClosesTheConnection)
{
    const QByteArray welcome = Wire::Encode({{"result", true}});
    for (const QByteArray& input : BadInput) {
        EXPECT_NE(ErrorAgainst({input}), "");
        EXPECT_NE(ErrorAgainst({welcome, input}), "");
    }
    for (const QByteArrayList& replies : {QByteArrayList{}, {welcome}, {welcome, HalfMessage}})
        EXPECT_THAT(ErrorAgainst(replies).toStdString(), HasSubstr("does not answer"));
}

// What reading the text takes of the memory that the system holds for a process, in bytes; measured in a child process
// that does nothing else, so that what this one has left free does not hide it.
[[maybe_unused]] qint64 TakenToRead(const QByteArray& text)
{
    const auto resident = [] {
        char status[64] = {};
        const int file = open("/proc/self/statm", O_RDONLY);
        const ssize_t length = read(file, status, sizeof status - 1);
        close(file);
        return length <= 0 ? 0 : QByteArray(status).split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
    };
    int channel[2];
    EXPECT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    if (child == 0) {
        // What a first read sets up once for all that follow is not what this text takes.
        QJsonDocument::fromJson(R"([{"a":["\n"]}])");
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        const qint64 before = resident();
        const QJsonDocument document = QJsonDocument::fromJson(text);
        // What it held while it read and has let go is not what it holds, whatever the state of the heap before.
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        const qint64 taken = document.isNull() ? -1 : resident() - before;
        _exit(write(channel[1], &taken, sizeof taken) == sizeof taken ? 0 : 1);
    }
    close(channel[1]);
    qint64 taken = -1;
    EXPECT_EQ(read(channel[0], &taken, sizeof taken), ssize_t(sizeof taken));
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return taken;
}

// What a message takes once read is reckoned before it is read, from above, for the shapes of JSON that take the most
// for their length; and a long text, the most common long message, is not reckoned at many times its length.
TEST(ClientWire, AMessagesRoomOnceReadIsReckonedFromAboveBeforeItIsRead)
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 256 << 10);  // as the server has it
#endif
    const auto many = [](const QByteArray& item, qsizetype bytes) {
        QByteArray text = "[";
        while (text.size() < bytes)
            text += item + ',';
        text.back() = ']';
        return text;
    };
    constexpr qsizetype Length = 2 << 20;
    const QByteArray longText = '"' + QByteArray(Length, 'a') + '"';
    const QByteArray accented = '"' + QByteArray(Length, 'a').replace("aa", "\xc3\xa9") + '"';
    QByteArray keys = "{";
    for (int key = 0; keys.size() < Length; ++key)
        keys += '"' + QByteArray::number(key) + "\":0,";
    keys.back() = '}';
    struct Shape
    {
        const char* Name;
        QByteArray Text;
        bool Texts = false;  // of long texts
        double Most = 2;     // times its length that it may be reckoned at, when it is of long texts
    };
    const Shape shapes[] = {
        {"arrays of one number", many("[0]", Length)},
        {"arrays within arrays", many("[[0]]", Length)},
        {"arrays of an empty text", many(R"([""])", Length)},
        {"objects of one member", many(R"({"a":0})", Length)},
        {"objects of an array", many(R"({"":[]})", Length)},
        {"numbers", many("0", Length)},
        {"short texts", many(R"("a")", Length)},
        {"escapes", many(R"("\n\u0041\"")", Length)},
        {"texts with an escape", many('"' + QByteArray(1000, 'a') + R"(\n")", Length), true, 2.2},
        {"names", "[" + keys + "]"},
        {"a long text", "[" + longText + "]", true},
        {"a long text with accents", "[" + accented + "]", true},
        {"a long text with an escape", "[" + longText.chopped(1) + R"(\n")" + "]", true, 2.1},
        {"a long text of escaped characters beyond the first plane",
         "[\"" + QByteArray(R"(\ud83d\ude00)").repeated(Length / 12) + "\"]", true, 2.1},
        {"the texts of a call", R"({"method":"x","arguments":[)" + longText + "," + longText + "]}", true},
    };
#ifdef MEMORY_UNMEASURED
    std::cout << "What a message takes once read is not held against its reckoning under a sanitizer." << std::endl;
#endif
    for (const auto& [name, text, texts, most] : shapes) {
        SCOPED_TRACE(name);
        const qint64 reckoned = Wire::ParsedSize(text);
#ifndef MEMORY_UNMEASURED
        const qint64 taken = TakenToRead(text);
        ASSERT_GT(taken, 0);
        // A long text is reckoned at its length: the room that it grows into may take as much again, but while it
        // is read its connection counts its bytes on the wire as well.
        EXPECT_GE(reckoned + (texts ? text.size() : 0), taken) << taken / double(text.size()) << " times its length";
#endif
        EXPECT_TRUE(!texts || reckoned < most * text.size()) << reckoned / double(text.size()) << " times its length";
    }
}

}  // namespace
