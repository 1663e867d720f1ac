#include "session/options/UserOptions.h"

#include <QHash>

namespace {

// `name` is in upper case. Letters and digits are their own codes.
TShortCut KeyCode(const QString& name)
{
    static const QHash<QString, TShortCut> named{{"BKSP", 0x08},  {"TAB", 0x09},  {"ENTER", 0x0D}, {"ESC", 0x1B},
                                                 {"SPACE", 0x20}, {"PGUP", 0x21}, {"PGDN", 0x22},  {"END", 0x23},
                                                 {"HOME", 0x24},  {"LEFT", 0x25}, {"UP", 0x26},    {"RIGHT", 0x27},
                                                 {"DOWN", 0x28},  {"INS", 0x2D},  {"DEL", 0x2E}};
    constexpr TShortCut F1 = 0x70;

    if (name.size() == 1)
        return name[0].unicode() < 128 && name[0].isLetterOrNumber() ? name[0].unicode() : 0;
    if (const int number = name.startsWith(u'F') ? StrToIntDef(name.mid(1), 0) : 0; number >= 1 && number <= 24)
        return F1 + number - 1;
    return named.value(name);
}

}  // namespace

TShortCut TextToShortCut(const QString& text)
{
    static const QHash<QString, TShortCut> modifiers{
        {"SHIFT", ShortCutShift}, {"CTRL", ShortCutCtrl}, {"ALT", ShortCutAlt}};

    QStringList parts = text.trimmed().toUpper().split(u'+');
    TShortCut shortCut = KeyCode(parts.takeLast());
    if (shortCut == 0)
        return 0;
    for (const QString& part : parts) {
        if (!modifiers.contains(part))
            return 0;
        shortCut |= modifiers[part];
    }
    return shortCut;
}
