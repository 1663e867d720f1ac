// Settings files: whatever a file holds, a key that was written reads back as written, and the other keys stay.
#include "FuzzInput.h"

#include "platform/Exception.h"
#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Taker input(data, size);
    const QString section = QString::fromUtf8(input.Piece());
    const QString key = QString::fromUtf8(input.Piece());
    const QString value = QString::fromUtf8(input.Piece());
    const QString file = fuzz::AsFile(input.Rest(), ".ini");
    try {
        IniFile ini(file);
        const QString before = ini.ReadString("Other", "Name", "none");
        ini.ReadInteger(section, key);
        ini.ReadBool(section, key);
        const bool plainNames = !section.isEmpty() && !key.isEmpty() && !section.contains(u']') &&
                                !key.contains(u'=') && section.trimmed() == section && key.trimmed() == key &&
                                !key.startsWith(u'[') && !key.startsWith(u';') && !section.contains(u'\n') &&
                                !section.contains(u'\r') && !key.contains(u'\n') && !key.contains(u'\r');
        const bool plainValue = !value.contains(u'\n') && !value.contains(u'\r') && value.trimmed() == value &&
                                !(value.startsWith(u'"') && value.endsWith(u'"'));
        if (!plainNames || !plainValue || section.compare(u"Other", Qt::CaseInsensitive) == 0)
            return 0;
        ini.WriteString(section, key, value);
        fuzz::Check(ini.ReadString(section, key) == value, "a written key does not read back");
        const IniFile reread(file);
        fuzz::Check(reread.ReadString(section, key) == value, "a written key does not read back from the file");
        fuzz::Check(reread.ReadString("Other", "Name", "none") == before, "writing a key changed another");
    } catch (const Exception&) {
    }
    return 0;
}
