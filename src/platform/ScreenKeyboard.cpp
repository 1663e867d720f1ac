#include "platform/ScreenKeyboard.h"

#include "platform/Processes.h"

#include <QStandardPaths>

bool OpenWindowsKeyboard()
{
    for (const char* name : {"onboard", "wvkbd-mobintl", "matchbox-keyboard"})
        if (const QString program = QStandardPaths::findExecutable(name); !program.isEmpty())
            return IsProcessRunning(name) || ShellOpen(program);
    return false;
}
