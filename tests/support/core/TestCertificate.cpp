#include "support/core/TestCertificate.h"

#include "support/core/TestProcess.h"

#include <QHostAddress>
#include <QProcess>
#include <QUuid>

TestCertificate::TestCertificate(const QString& host)
{
    const QString name = QUuid::createUuid().toString(QUuid::Id128);
    CertificateFile = ScratchFolder() + '/' + name + ".crt";
    KeyFile = ScratchFolder() + '/' + name + ".key";

    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                              "-days", "2", "-subj", "/CN=" + name, "-addext",
                              (QHostAddress(host).isNull() ? "subjectAltName=DNS:" : "subjectAltName=IP:") + host,
                              "-out", CertificateFile, "-keyout", KeyFile});
    EXPECT_TRUE(openssl.waitForFinished() && openssl.exitCode() == 0) << openssl.readAllStandardError().constData();
}
