// The system's on-screen keyboard.
#pragma once

// Starts the first known keyboard program that is installed, unless one is running. Desktops with a built-in keyboard
// raise it by themselves for a focused edit. False when there is no program to start.
bool OpenWindowsKeyboard();
