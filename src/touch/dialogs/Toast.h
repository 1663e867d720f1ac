#pragma once

// A short notice near the bottom of the screen. It takes neither taps nor the focus, outlives the form that raised it,
// and gives way to the next one.

#include <QString>

class QWidget;

void ShowToast(const QString& text, int seconds = 3);

// The toast that is showing, or none. Its accessible name is its text.
QWidget* CurrentToast();
