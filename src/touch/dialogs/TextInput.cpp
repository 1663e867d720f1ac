#include "touch/dialogs/TextInput.h"

#include "platform/ScreenKeyboard.h"
#include "touch/Layout.h"
#include "touch/QVEdit.h"

DialogStyle TFInputText::Shared{.FontSize = 13};

TQVStyle& TFInputText::EditStyle()
{
    static TQVStyle style({.Font2 = {.Grow = 1, .Bold = true}, .TouchKeyBoard = true});
    return style;
}

TFInputText::TFInputText(const QString& title, const TextInputOptions& options)
    : TQVDialog(Shared, 480), FEdit(Named("edtText", new TQVEdit({}, IT_String, EditStyle())))
{
    FEdit->setMinimumHeight(56);
    FEdit->SetPassword(options.Password);
    FEdit->SetText(options.Default);
    FEdit->SelectAll();
    connect(FEdit, &TQVEdit::OnEditKeyPress, this, [this](int key) {
        if (key == Qt::Key_Return)
            accept();
    });
    Compose(title, Column({FEdit}), Buttons());
    FEdit->setFocus();
}

QString TFInputText::Text() const
{
    return FEdit->Text();
}

// The on-screen keyboard will cover the lower half.
QRect TFInputText::FloatingBounds(QSize size, const QRect& area) const
{
    const int height = std::max(size.height(), area.height() * 3 / 5);
    return TQVDialog::FloatingBounds(size, {area.topLeft(), QSize(area.width(), height)});
}

void TFInputText::showEvent(QShowEvent* event)
{
    TQVDialog::showEvent(event);
    if (EditStyle().TouchKeyBoard)
        OpenWindowsKeyboard();
}

std::optional<QString> InputTextDialog(const QString& title, const TextInputOptions& options)
{
    TFInputText dialog(title, options);
    return dialog.ShowModal() ? std::optional(dialog.Text()) : std::nullopt;
}
