// The JSON of a report's form, as a saved report or a caller gives it.
#include "FuzzInput.h"

#include "platform/Exception.h"
#include "reports/form/JsonHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Taker input(data, size);
    const int level = input.Byte() % 4;
    const bool skipInvisible = input.Byte() & 1;
    const QString text = QString::fromUtf8(input.Rest());
    try {
        TJsonHelper form;
        form.parse(text, skipInvisible, level);
        const QString written = form.AsString(true);
        // What was read writes out again, and reads back into a form of the same shape.
        TJsonHelper again;
        again.parse(written, skipInvisible, level);
        fuzz::Check(again.CatCount() <= form.CatCount(), "a form grows when written and read again");
        fuzz::Check(again.AsString(true) == written, "a form reads back otherwise than it was written");
    } catch (const Exception&) {
    }
    return 0;
}
