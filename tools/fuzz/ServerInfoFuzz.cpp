// Server-information files: the DM8 container, its header lines, and the check that lets only card tables in.
#include "FuzzInput.h"

#include "core/QorvanStream.h"
#include "platform/Exception.h"
#include "server/sync/ServerInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Taker input(data, size);
    const bool contained = input.Byte() & 1;
    const QByteArray bytes = input.Rest();
    QByteArray dump = bytes;
    if (contained) {
        try {
            QBuffer source;
            source.setData(bytes);
            source.open(QIODevice::ReadOnly);
            QBuffer content;
            content.open(QIODevice::ReadWrite);
            const auto header = LoadDM8Strings(source);
            if (!header || !LoadDM8Stream(source, content))
                return 0;
            header->value(2).trimmed().toInt();
            dump = content.data();
        } catch (const Exception&) {
            return 0;
        }
    }
    // The server reads a comment as a blank, so a comment cannot make a refused dump acceptable. (Only empty
    // comments are taken out, and only where no other comment could hold them, nor a blank begin one: "--" followed
    // by a blank begins a comment, but followed by a comment it is two minus signs.)
    const QByteArray blanks = QByteArray(dump).replace("/**/", " ");
    if (IsCardDump(dump, {"mysql", "other_company"}) && blanks != dump && !blanks.contains("/*") &&
        !blanks.contains("*/") && !dump.contains("--/**/"))
        fuzz::Check(IsCardDump(blanks, {"mysql", "other_company"}), "a comment in place of a blank lets a dump in");
    return 0;
}
