#pragma once

// A style gives many controls their colours, fonts, borders and shape. What is set on a control wins over its style.

#include "core/ui/Look.h"

#include <QMargins>
#include <QObject>

enum TButtonType
{
    btButton,
    btCheckBox,
    btRadioButton
};
enum TViewType
{
    VT_ImageSideText,
    VT_ImageAboveText,
    VT_ImageOnly,
    VT_TextOnly
};

struct TQVFont
{
    int Size = 0;  // points; 0 follows the form's font
    int Grow = 0;  // points added to the size
    QColor Color;  // gives way to white or black where it could not be read
    bool Bold = false;

    QFont AppliedTo(QFont font) const;
};

struct TQVCustomStyle
{
    QColor Color;   // none lets the parent show through
    QColor Color2;  // a checked button; the field of an input
    QColor BorderColor;
    TQVFont Font;
    TQVFont Font2;  // a checked button; the value of an input
    QMargins Borders;
    int Round = Look::Radius;
    int Padding = 12;                         // beside the caption
    Qt::Alignment Alignment = Qt::AlignLeft;  // left is the side where reading starts
    TButtonType ButtonType = btButton;
    TViewType ViewType = VT_ImageSideText;
    bool ShowsMark = true;  // a check or radio button without an icon shows a box or a ring
    bool TouchKeyBoard = false;
    bool UseNumPad = true;
};

class TQVStyle : public QObject, public TQVCustomStyle
{
    Q_OBJECT

public:
    explicit TQVStyle(const TQVCustomStyle& values = {}) : TQVCustomStyle(values) {}

    // Replaces the values, and redraws the controls that use them.
    void Assign(const TQVCustomStyle& values);
    void SetUseNumPad(bool use) { UseNumPad = use; }
    void SetTouchKeyBoard(bool use) { TouchKeyBoard = use; }

signals:
    void Changed();
};

// The styles that controls have until they are given another, and the starting points for a program's own.
namespace Styles {

TQVStyle& Label();
TQVStyle& Hint();
TQVStyle& Title();
TQVStyle& Card();
TQVStyle& Badge();
TQVStyle& ToolBar();
TQVStyle& Input();

TQVStyle& Button();
TQVStyle& PrimaryButton();
TQVStyle& DangerButton();
TQVStyle& IconButton();
TQVStyle& MenuItem();
TQVStyle& CheckButton();
TQVStyle& RadioButton();
TQVStyle& Segment();  // a radio button that fills with colour: tabs and either-or choices

}  // namespace Styles
