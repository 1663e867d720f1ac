// The external on-screen keyboard, and the button that brings it up.
#pragma once

class TDataModule1;
class TQVButton;
class TQVToolBar;

bool FreeVKExists(const TDataModule1& app);
// Without the external keyboard it opens the desktop's own, and says so when there is none.
void StartFreeVK(const TDataModule1& app);
// False when it was not running.
bool CloseFreeVK();
void ToggleFreeVK(const TDataModule1& app);

// Adds `btnKeyboard`, which shows only while the settings ask for the external keyboard.
TQVButton* AddKeyboardButton(const TDataModule1& app, TQVToolBar& bar);
