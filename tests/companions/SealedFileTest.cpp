#include "companions/backup/SealedFile.h"
#include "platform/Exception.h"
#include "support/core/ScratchFiles.h"

#include <gtest/gtest.h>

namespace {

QByteArray Unsealed(const QByteArray& sealed)
{
    UnsealFile(ScratchFile("changed.cfk", sealed), ScratchPath("out"), "secret");
    return ReadWholeFile(ScratchPath("out"));
}

// Plain texts that end a piece at every kind of place: none, short, exactly one piece and a byte over.
TEST(SealedFile, OpensWhatWasSealedAndRefusesAnythingAddedToIt)
{
    constexpr qsizetype Piece = 1 << 20;
    for (const QByteArray& plain :
         {QByteArray(), QByteArray("company"), QByteArray(Piece, 'x'), QByteArray(Piece + 1, 'y')}) {
        SCOPED_TRACE(plain.size());
        SealFile(ScratchFile("plain", plain), ScratchPath("sealed.cfk"), "secret");
        const QByteArray sealed = ReadWholeFile(ScratchPath("sealed.cfk"));
        EXPECT_EQ(Unsealed(sealed), plain);
        for (const QByteArray& added : {QByteArray("x"), QByteArray(17, '\0'), sealed.right(17)})
            EXPECT_THROW(Unsealed(sealed + added), Exception);
        EXPECT_THROW(Unsealed(sealed.chopped(1)), Exception);
    }
}

// A backup holds the whole company, so only its owner may read it, even where an earlier file was readable by all.
TEST(SealedFile, OnlyTheOwnerCanReadTheSealedFile)
{
    constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString sealed = ScratchPath("private.cfk");
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed);
        QFile::remove(sealed);
        if (existed)
            QFile::setPermissions(ScratchFile("private.cfk", "old"),
                                  OwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        SealFile(ScratchFile("plain", "company"), sealed, "secret");
        constexpr QFileDevice::Permissions OwnerBits = OwnerOnly | QFileDevice::ExeOwner;
        constexpr QFileDevice::Permissions Others(0x0077);
        EXPECT_EQ(QFile::permissions(sealed) & (OwnerBits | Others), OwnerOnly);
    }
}

}  // namespace
