// The program's colours, font sizes and shared styles. The theme is dark, and fixed.
#pragma once

#include "touch/QVStyle.h"

class TQorvanStringGrid;

// Shades run from 0 (lightest) to 9 (darkest).
QColor PrimaryShade(int shade);
QColor BackgroundShade(int shade);
QColor AccentShade(int shade);

QColor ThemeColorAction();
QColor ThemeColorBG1();  // what stands out from a card
QColor ThemeColorBG2();  // a card
QColor ThemeColorBG3();  // a screen

inline constexpr int SmallestFontSize = 8;
inline constexpr int LargestFontSize = 24;

// The size of the settings, in points. Other sizes are steps from it, and follow it when it changes.
int GetFontSize();
inline TQVFont FontLook(int steps, QColor color = Look::Text, bool bold = false)
{
    return {.Grow = steps, .Color = color, .Bold = bold};
}

// Takes the grid's columns away, and gives it the look of a touch list.
void StyleStringGrid(TQorvanStringGrid& grid, bool rowNumbers);

struct SharedStyles
{
    void InitStyles();

    TQVStyle StyleToolBar;
    TQVStyle StyleActionBar;  // the bar at the foot of a screen
    TQVStyle StyleBG1;
    TQVStyle StyleBG2;
    TQVStyle StyleBG3;
    TQVStyle StyleEdits;
    TQVStyle QVEditsBG2;
    TQVStyle StyleCheckBtns;
    TQVStyle StyleRadioBtns;
    TQVStyle StyleRadioBtnsSecondery;
    TQVStyle StyleActionBtns;
    TQVStyle StyleBtnsActionPrimery;
    TQVStyle StyleBtnsRoundedSeconderyColor;
};
