#include "app/shared/Keyboard.h"

#include "app/DataModule.h"
#include "platform/Processes.h"
#include "platform/ScreenKeyboard.h"
#include "touch/Touch.h"

namespace {

constexpr char KeyboardProgram[] = "FreeVK.exe";

QString KeyboardFile(const TDataModule1& app)
{
    return app.Session.ApplicationFilesDir() + ProgramFileName(KeyboardProgram);
}

}  // namespace

bool FreeVKExists(const TDataModule1& app)
{
    return QFile::exists(KeyboardFile(app));
}

void StartFreeVK(const TDataModule1& app)
{
    if (IsProcessRunning(KeyboardProgram))
        return;
    if (!(FreeVKExists(app) ? ShellOpen(KeyboardFile(app)) : OpenWindowsKeyboard()))
        ShowToast(app.TranslateTag(9900_tag));
}

bool CloseFreeVK()
{
    return KillProcessByName(KeyboardProgram);
}

void ToggleFreeVK(const TDataModule1& app)
{
    if (!CloseFreeVK())
        StartFreeVK(app);
}

TQVButton* AddKeyboardButton(const TDataModule1& app, TQVToolBar& bar)
{
    TQVButton* button = bar.AddButton("btnKeyboard", "keyboard");
    button->setVisible(app.Settings.IsAdditionalKeyboard());
    QObject::connect(button, &TQVButton::OnClick, [&app] { ToggleFreeVK(app); });
    return button;
}
