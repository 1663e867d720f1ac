#pragma once

// The base of the touch dialogs: a card with a title, a body, and OK and Cancel, for which Enter and Escape stand.

#include "core/ui/Look.h"
#include "touch/QVForm.h"

class QBoxLayout;
class TQVButton;

// Each kind of dialog has one of these, which the program sets when it knows its language.
struct DialogStyle
{
    bool RightToLeft = true;
    QString OkCaption = "موافق";
    QString CancelCaption = "إلغاء";
    QColor Color = Look::Primary;  // the OK button and whatever is chosen
    QColor ToolBarColor;           // the card
    int FontSize = Look::FontSize;
};

class TQVDialog : public TQVForm
{
    Q_OBJECT

protected:
    TQVDialog(const DialogStyle& style, int width, bool sizeable = false);

    // A dialog without a title has no title bar.
    void Compose(const QString& title, QLayout* body, QLayout* buttons);
    QLayout* Buttons(bool withCancel = true);
    TQVButton* CancelButton();

    void keyPressEvent(QKeyEvent* event) override;

    const DialogStyle FStyle;
};
