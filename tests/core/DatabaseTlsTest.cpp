// The link to a database server off this computer: encrypted, and only to the server whose certificate is trusted.
#include "core/QorvanConnection.h"
#include "database/PrivateServer.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "support/core/TestCertificate.h"
#include "support/core/TestProcess.h"

#include <QNetworkInterface>

using testing::HasSubstr;
using testing::ThrowsMessage;

namespace {

QString OutsideAddress()
{
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.toIPv4Address() && address.isGlobal())
            return address.toString();
    }
    return {};
}

void SetTls(const QString& mode, const QString& authorities)
{
    IniFile settings(GetSettingsDir() + "config.ini");
    settings.WriteString("Account", "DatabaseTls", mode);
    settings.WriteString("Account", "DatabaseCA", authorities);
}

TEST(DatabaseTls, ARemoteServerIsReachedOnlyWithTheCertificateOfItsAuthority)
{
    const QString host = OutsideAddress();
    if (host.isEmpty())
        GTEST_SKIP() << "this computer has no network address";
    const TestCertificate right(host), stranger(host);
    const PrivateServer server({.Folder = ScratchFolder() + "/tls server",
                                .Password = "p",
                                .Disposable = true,
                                .Arguments = {"--bind-address=127.0.0.1," + host, "--ssl-cert=" + right.CertificateFile,
                                              "--ssl-key=" + right.KeyFile}});
    Tconnection(server.Settings()).Execute("create user remote@'%' identified by 'pw' require ssl");

    ConnectionSettings remote = server.Settings();
    remote.Server = host;
    remote.UserName = "remote";
    remote.Password = "pw";
    // Empty when the link is in clear.
    const auto cipherOf = [](const ConnectionSettings& settings) {
        try {
            return Tconnection(settings).RunSelect(
                "select variable_value from information_schema.session_status where variable_name = 'Ssl_cipher'", "");
        } catch (const EDatabaseError&) {
            return QString("refused");
        }
    };

    // The account takes only encrypted links, which the program does not ask for without the settings.
    EXPECT_EQ(cipherOf(remote), "refused");
    SetTls("required", stranger.CertificateFile);
    EXPECT_EQ(cipherOf(remote), "refused");
    SetTls("required", "");
    EXPECT_EQ(cipherOf(remote), "refused");
    SetTls("", right.CertificateFile);
    EXPECT_NE(cipherOf(remote), "refused");
    EXPECT_NE(cipherOf(remote), "");

    // A certificate of that authority for another name is not that server's.
    const TestCertificate otherName("192.0.2.99");
    const PrivateServer impostor(
        {.Folder = ScratchFolder() + "/impostor",
         .Password = "p",
         .Disposable = true,
         .Arguments = {"--bind-address=127.0.0.1," + host, "--ssl-cert=" + otherName.CertificateFile,
                       "--ssl-key=" + otherName.KeyFile}});
    Tconnection(impostor.Settings()).Execute("create user remote@'%' identified by 'pw' require ssl");
    ConnectionSettings elsewhere = remote;
    elsewhere.Port = impostor.Settings().Port;
    SetTls("required", otherName.CertificateFile);
    EXPECT_EQ(cipherOf(elsewhere), "refused");
    EXPECT_EQ(cipherOf(remote), "refused");

    // The private database on loopback is left as it is.
    SetTls("required", stranger.CertificateFile);
    EXPECT_EQ(cipherOf(server.Settings()), "");

    SetTls("sometimes", "");
    EXPECT_THAT([&] { Tconnection(remote).open_connecttion(); },
                ThrowsMessage<EDatabaseError>(HasSubstr("DatabaseTls")));
    SetTls("required", ScratchFolder() + "/missing.crt");
    EXPECT_THAT([&] { Tconnection(remote).open_connecttion(); },
                ThrowsMessage<EDatabaseError>(HasSubstr("missing.crt")));
}

}  // namespace
