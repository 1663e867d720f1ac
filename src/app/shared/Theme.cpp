#include "app/shared/Theme.h"

#include "Grids/QorvanStringGrid.h"
#include "touch/Palette.h"

QColor PrimaryShade(int shade)
{
    return PaletteShade(Hue::Teal, shade);
}

QColor BackgroundShade(int shade)
{
    return PaletteShade(Hue::Slate, shade);
}

QColor AccentShade(int shade)
{
    return PaletteShade(Hue::Amber, shade);
}

QColor ThemeColorAction()
{
    return PrimaryShade(7);
}

QColor ThemeColorBG1()
{
    return BackgroundShade(7);
}

QColor ThemeColorBG2()
{
    return BackgroundShade(8);
}

QColor ThemeColorBG3()
{
    return BackgroundShade(9);
}

int GetFontSize()
{
    return QApplication::font().pointSize();
}

void StyleStringGrid(TQorvanStringGrid& grid, bool rowNumbers)
{
    grid.AllowFilter = grid.AllowMultiSelect = false;
    grid.Options = {.RangeSelect = false};
    grid.setFont(Look::Font(GetFontSize() + 1));
    grid.SetDefaultRowHeight(Look::TouchTarget);
    grid.SetColors({.FoucsedRow = PrimaryShade(7)});
    grid.SetScrollBars(false);
    grid.SetColCount(0);
    if (rowNumbers)
        grid.AddRowNumCell();
}

void SharedStyles::InitStyles()
{
    const QColor edge = DarkenColor(ThemeColorBG2(), 15, 15, 15);
    StyleToolBar.Assign({.Color = ThemeColorAction(), .Font = FontLook(3, Look::Text, true), .Round = 0});
    StyleActionBar.Assign({.Color = ThemeColorAction(), .BorderColor = edge, .Borders = {0, 2, 0, 0}, .Round = 0});
    StyleBG1.Assign({.Color = ThemeColorBG3(), .Font = FontLook(2)});
    StyleBG2.Assign({.Color = ThemeColorBG2(), .Font = FontLook(1), .Round = 16, .Alignment = Qt::AlignHCenter});
    StyleBG3.Assign({.Color = ThemeColorBG1(), .Alignment = Qt::AlignHCenter});

    StyleEdits.Assign({.Color2 = ThemeColorBG1(), .Font = FontLook(0, Look::MutedText), .Font2 = FontLook(1)});
    QVEditsBG2.Assign(
        {.Color2 = ThemeColorBG2(), .Font = FontLook(0, Look::MutedText), .Font2 = FontLook(1, PrimaryShade(3))});

    TQVCustomStyle choice = Styles::CheckButton();
    choice.Font2 = FontLook(0, PrimaryShade(2));
    StyleCheckBtns.Assign(choice);
    choice.ButtonType = btRadioButton;
    StyleRadioBtns.Assign(choice);
    StyleRadioBtnsSecondery.Assign(
        {.Color2 = AccentShade(7), .ButtonType = btRadioButton, .ViewType = VT_ImageOnly, .ShowsMark = false});

    StyleActionBtns.Assign({.Color = PrimaryShade(6), .Font = FontLook(1), .Padding = 16});
    StyleBtnsActionPrimery.Assign(
        {.Color = PrimaryShade(7), .Font = FontLook(1), .Alignment = Qt::AlignHCenter, .ViewType = VT_ImageOnly});
    StyleBtnsRoundedSeconderyColor.Assign({.Color = AccentShade(7), .Font = FontLook(1), .ViewType = VT_ImageOnly});
}
