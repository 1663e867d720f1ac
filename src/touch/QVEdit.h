#pragma once

// The inputs that are typed into: one line of text or a number, and the memo.

#include "platform/Numbers.h"
#include "touch/QVPanelLabeled.h"

class QLineEdit;
class QTextEdit;

// IT_Code is a text such as a barcode or a phone number: Arabic-Indic digits become 0-9, as they do in numbers.
enum TInputType
{
    IT_String,
    IT_Integer,
    IT_Float,
    IT_Code
};

class TQVEdit : public TQVPanelLabeled
{
    Q_OBJECT

public:
    explicit TQVEdit(const QString& caption = {}, TInputType type = IT_String, TQVStyle& style = Styles::Input());

    QString Text() const;
    void SetText(const QString& text);
    // The fallback stands for a text that is not a number.
    Extended FloatValue(Extended fallback = 0) const;
    void SetFloatValue(Extended value) { SetText(FloatToStr(value)); }
    int IntValue(int fallback = 0) const;
    void SetIntValue(int value) { SetText(QString::number(value)); }

    TInputType InputType() const { return FInputType; }
    void SetInputType(TInputType type);
    void SetPassword(bool masked);
    void SetEditAlignment(Qt::Alignment alignment) { Change(FEditAlignment, alignment); }
    void SetEditFont(const TQVFont& font) { Change(FEditFont, font); }
    // A value wider than the field is drawn smaller, so that no digit is ever out of sight.
    void SetShrinkToFit(bool shrink);
    // How wide the field would have to be to show its value at `scale` times its font.
    int WidthToShow(qreal scale) const;
    void SetUseNumPad(bool use) { FUseNumPad = use; }
    void SelectAll();
    // A grey text that the empty edit shows.
    void SetPlaceholder(const QString& text);

    // The button that raises OnButtonClick. There is none until it is given an icon.
    void SetButtonIcon(const QString& icon);
    void SetButtonVisible(bool visible);

    void Commit() override;

    // For a search box or a lookup: every keystroke is a commit.
    bool CommitWhileTyping = false;

signals:
    // After Enter, the keypad's OK, leaving the edit, or a tap on any button.
    void OnEditChange();
    // For Enter (Qt::Key_Return) it follows the commit; for other keys it comes before the text changes.
    void OnEditKeyPress(int key);
    void OnButtonClick();

protected:
    void Tapped() override;
    TQVFont ValueFont() const override { return FEditFont.value_or(Style().Font2); }
    void Restyle() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsNumeric() const { return FInputType == IT_Integer || FInputType == IT_Float; }
    void AskKeypad();
    int TextRoom() const;
    void FitText();

    QLineEdit* FEdit;
    TQVButton* FButton;
    QString FCommitted;
    TInputType FInputType = IT_String;
    Qt::Alignment FEditAlignment = Qt::AlignLeft;
    std::optional<TQVFont> FEditFont;
    std::optional<bool> FUseNumPad;
    bool FShrinkToFit = false;
    QFont FFullFont;
};

class TQVMemo : public TQVPanelLabeled
{
    Q_OBJECT

public:
    explicit TQVMemo(const QString& caption = {}, TQVStyle& style = Styles::Input());

    QString Text() const;
    void SetText(const QString& text);

    void Commit() override;

signals:
    void OnMemoChange();

protected:
    void Tapped() override;
    void Restyle() override;

private:
    QTextEdit* FMemo;
    QString FCommitted;
};
