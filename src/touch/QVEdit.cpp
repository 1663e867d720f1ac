#include "touch/QVEdit.h"

#include "platform/ScreenKeyboard.h"
#include "touch/QVForm.h"
#include "touch/dialogs/Keypad.h"

#include <QMetaMethod>
#include <QStyle>
#include <QTextEdit>
#include <QValidator>

namespace {

// What a line edit keeps between its edge and its text, on each side.
constexpr int LineEditMargin = 2;
// The smallest a value is drawn, whatever its length.
constexpr qreal SmallestPointSize = 5;

QString PlainNumber(const QString& text)
{
    return Look::WesternDigits(text).remove(',');
}

class NumberValidator : public QValidator
{
public:
    NumberValidator(bool whole, QObject* parent)
        : QValidator(parent), FPattern(whole ? R"(^-?\d{0,9}$)" : R"(^-?\d{0,15}(\.\d*)?$)")
    {
    }

    State validate(QString& text, int&) const override
    {
        text = Look::WesternDigits(text);
        return FPattern.match(PlainNumber(text)).hasMatch() ? Acceptable : Invalid;
    }

private:
    QRegularExpression FPattern;
};

class MemoText : public QTextEdit
{
public:
    QSize sizeHint() const override { return {200, 3 * Look::LineHeight(font())}; }
    QSize minimumSizeHint() const override { return {Look::TouchTarget, Look::TouchTarget}; }
};

}  // namespace

TQVEdit::TQVEdit(const QString& caption, TInputType type, TQVStyle& style)
    : TQVPanelLabeled(caption, style), FEdit(new QLineEdit), FButton(AddButton("btnEdit", "close"))
{
    FEdit->setFrame(false);
    FEdit->setTextMargins(2, 0, 2, 0);
    FButton->hide();
    AdoptEditor(FEdit, FEdit);
    SetInputType(type);

    connect(FButton, &TQVButton::OnClick, this, &TQVEdit::OnButtonClick);
    connect(FEdit, &QLineEdit::textChanged, this, [this] {
        if (FShrinkToFit)
            FitText();
    });
    connect(FEdit, &QLineEdit::textEdited, this, [this] {
        if (CommitWhileTyping)
            Commit();
    });
}

void TQVEdit::SetPlaceholder(const QString& text)
{
    FEdit->setPlaceholderText(text);
}

QString TQVEdit::Text() const
{
    return FEdit->text();
}

void TQVEdit::SetText(const QString& text)
{
    if (text != Text())
        FEdit->setText(text);
    FCommitted = Text();
}

Extended TQVEdit::FloatValue(Extended fallback) const
{
    return StrToFloatDef(PlainNumber(Text()), fallback);
}

int TQVEdit::IntValue(int fallback) const
{
    return StrToIntDef(PlainNumber(Text()), fallback);
}

void TQVEdit::SetInputType(TInputType type)
{
    delete FEdit->validator();
    Change(FInputType, type);
    if (IsNumeric())
        FEdit->setValidator(new NumberValidator(type == IT_Integer, FEdit));
    else if (type == IT_Code)
        Look::AcceptArabicDigits(FEdit);
    FEdit->setInputMethodHints(IsNumeric() ? Qt::ImhFormattedNumbersOnly : Qt::ImhNone);
}

void TQVEdit::SetShrinkToFit(bool shrink)
{
    FShrinkToFit = shrink;
    if (shrink)
        FitText();
    else if (FFullFont != QFont())
        FEdit->setFont(FFullFont);
}

int TQVEdit::TextRoom() const
{
    const QMargins margins = FEdit->textMargins();
    // The cursor takes a pixel after the text.
    return FEdit->width() - margins.left() - margins.right() - 2 * LineEditMargin - 1;
}

int TQVEdit::WidthToShow(qreal scale) const
{
    QFont font = FFullFont;
    font.setPointSizeF(std::max(SmallestPointSize, font.pointSizeF() * scale));
    const qreal text = QFontMetricsF(font).horizontalAdvance(FEdit->displayText());
    return width() - TextRoom() + int(std::ceil(text)) + 1;
}

// Steps of half a point, from the style's size down, until the value fits.
void TQVEdit::FitText()
{
    if (!FShrinkToFit || FFullFont == QFont())
        return;
    QFont font = FFullFont;
    const QString text = FEdit->displayText();
    const int room = TextRoom();
    while (font.pointSizeF() > SmallestPointSize && QFontMetricsF(font).horizontalAdvance(text) + 1 > room)
        font.setPointSizeF(std::max(SmallestPointSize, font.pointSizeF() - 0.5));
    if (FEdit->font() != font)
        FEdit->setFont(font);
}

void TQVEdit::SetPassword(bool masked)
{
    FEdit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

void TQVEdit::SelectAll()
{
    FEdit->selectAll();
}

void TQVEdit::SetButtonIcon(const QString& icon)
{
    FButton->SetICon(icon);
    SetButtonVisible(true);
}

void TQVEdit::SetButtonVisible(bool visible)
{
    FButton->setVisible(visible);
}

void TQVEdit::Commit()
{
    if (std::exchange(FCommitted, Text()) != Text())
        emit OnEditChange();
}

void TQVEdit::Tapped()
{
    if (IsNumeric() && FUseNumPad.value_or(Style().UseNumPad))
        AskKeypad();
    else if (Style().TouchKeyBoard)
        OpenWindowsKeyboard();
}

void TQVEdit::AskKeypad()
{
    // Tapping here may have left another edit, whose commit is still queued and may change this value.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);

    const auto value = EditFloatByKeypad(Caption(), FloatValue(), {.WholeNumber = FInputType == IT_Integer});
    if (!value || TryStrToFloat(PlainNumber(Text())) == value)
        return;
    FEdit->setText(FloatToStr(*value));
    Commit();
}

void TQVEdit::Restyle()
{
    TQVPanelLabeled::Restyle();
    FEdit->setReadOnly(ReadOnly());
    FFullFont = FEdit->font();
    // A value drawn smaller keeps the height of the field.
    FEdit->setFixedHeight(Look::LineHeight(FFullFont) + 6);
    // Values line up with the screen's direction, whichever way their own text runs.
    FEdit->setAlignment(QStyle::visualAlignment(layoutDirection(), FEditAlignment) | Qt::AlignVCenter);
    FEdit->setLayoutDirection(FInputType == IT_String ? layoutDirection() : Qt::LeftToRight);
    if (FShrinkToFit)
        FitText();
}

bool TQVEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == FEdit && FShrinkToFit)
        FitText();
    if (event->type() == QEvent::KeyPress && !ReadOnly()) {
        const auto& key = static_cast<QKeyEvent&>(*event);
        if (IsEnter(key)) {
            if (!CommitPendingEdit(*this))
                return true;
            // Where nobody waits on the key, Enter goes on to the form, which may take it as its OK.
            if (!isSignalConnected(QMetaMethod::fromSignal(&TQVEdit::OnEditKeyPress)))
                return false;
            emit OnEditKeyPress(Qt::Key_Return);
            return true;
        }
        emit OnEditKeyPress(key.key());
    }
    return TQVPanelLabeled::eventFilter(watched, event);
}

TQVMemo::TQVMemo(const QString& caption, TQVStyle& style) : TQVPanelLabeled(caption, style), FMemo(new MemoText)
{
    FMemo->setFrameShape(QFrame::NoFrame);
    FMemo->setAcceptRichText(false);
    FMemo->setTabChangesFocus(true);
    FMemo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    Look::EnableKineticScrolling(FMemo);
    AdoptEditor(FMemo, FMemo->viewport());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    TQVMemo::Restyle();
}

QString TQVMemo::Text() const
{
    return FMemo->toPlainText();
}

void TQVMemo::SetText(const QString& text)
{
    FMemo->setPlainText(text);
    FCommitted = Text();
}

void TQVMemo::Commit()
{
    if (std::exchange(FCommitted, Text()) != Text())
        emit OnMemoChange();
}

void TQVMemo::Tapped()
{
    if (Style().TouchKeyBoard)
        OpenWindowsKeyboard();
}

void TQVMemo::Restyle()
{
    TQVPanelLabeled::Restyle();
    FMemo->setReadOnly(ReadOnly());
    FMemo->document()->setDefaultTextOption(QTextOption(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft)));
}
