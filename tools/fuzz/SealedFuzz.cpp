// Sealed backups (".cfk"): no file but the ones that were sealed opens with the password, so that a change shows.
#include "FuzzInput.h"

#include "companions/backup/SealedFile.h"
#include "platform/Exception.h"

#include <QDir>

namespace {

constexpr auto Password = "fuzz";

// The sealed seeds: any input that opens must be one of them, since none other can be made without the key.
const QList<QByteArray>& Sealed()
{
    static const QList<QByteArray> sealed = [] {
        QList<QByteArray> files;
        for (const QByteArray& plain : {QByteArray(), QByteArray("QP1 company"), QByteArray(3000, 'x')}) {
            const QString in = fuzz::AsFile(plain, ".plain");
            const QString out = fuzz::OwnFile(".sealed");
            SealFile(in, out, Password);
            files << fuzz::ReadFile(out);
        }
        return files;
    }();
    return sealed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (qsizetype n = 0; n < Sealed().size(); ++n)
        fuzz::WriteSeed(QString("sealed-%1.cfk").arg(n), Sealed()[n]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    const QString sealed = fuzz::AsFile(bytes, ".cfk");
    const QString plain = fuzz::OwnFile(".out");
    try {
        UnsealFile(sealed, plain, Password);
    } catch (const Exception&) {
        return 0;
    }
    fuzz::Check(Sealed().contains(bytes), "a changed sealed file opens");
    return 0;
}
