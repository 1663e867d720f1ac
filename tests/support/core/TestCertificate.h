// A self-signed certificate for a TLS peer of a test, with its key: two PEM files in the scratch folder.
#pragma once

#include <QString>

struct TestCertificate
{
    // `host` is a name or an IP address.
    explicit TestCertificate(const QString& host = "127.0.0.1");

    QString CertificateFile;
    QString KeyFile;
};
