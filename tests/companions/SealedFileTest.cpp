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

}  // namespace
