#include "touch/dialogs/Keypad.h"

#include "touch/Layout.h"
#include "touch/QVButton.h"

namespace {

constexpr QChar Backspace('\b');
constexpr QChar ClearAll('C');

// As many as an int and an amount hold exactly.
constexpr int WholeDigits = 9;
constexpr int AmountDigits = 15;

int DigitCount(const QString& entry)
{
    return int(std::count_if(entry.begin(), entry.end(), [](QChar letter) { return letter.isDigit(); }));
}

QString WithThousands(QString entry)
{
    const qsizetype firstDigit = entry.startsWith('-') ? 1 : 0;
    const qsizetype point = entry.contains('.') ? entry.indexOf('.') : entry.size();
    for (qsizetype position = point - 3; position > firstDigit; position -= 3)
        entry.insert(position, ',');
    return entry;
}

}  // namespace

DialogStyle TFKeyboard::Shared;
QRect TFKeyboard::LastBounds(-1, -1, 250, 275);

TFKeyboard::TFKeyboard(const QString& title, Extended value, KeypadOptions options)
    : TQVDialog(Shared, 380, true), FStartValue(value), FOptions(options), FEntry(FloatToStr(value)),
      FDisplay(Named("Display", new TQVPanel({}, Styles::Card())))
{
    FDisplay->setFixedHeight(72);
    FDisplay->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    FDisplay->SetColor(Look::Background);
    FDisplay->SetRound(Look::Radius);
    FDisplay->SetAlignment(Qt::AlignRight | Qt::AlignAbsolute);

    // Digits stand as on any calculator, in every language.
    auto* keys = new TQVPanel(Keys());
    keys->setLayoutDirection(Qt::LeftToRight);
    Compose(title, Column({FDisplay, Grow(keys)}, 12), Buttons());
    ShowEntry();
}

TQVButton* TFKeyboard::Key(const QString& name, const QString& keys, const QString& icon)
{
    auto* button = Named("key" + name, new TQVButton(icon.isEmpty() ? keys : QString(), icon));
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    button->setMinimumSize(64, 60);
    button->SetFont({.Grow = 6});
    if (!keys[0].isDigit() && keys != ".")
        button->SetColor(Look::Faded(FStyle.Color, 0.4));
    connect(button, &TQVButton::OnClick, this, [this, keys] {
        for (const QChar key : keys)
            Type(key);
    });
    return button;
}

QLayout* TFKeyboard::Keys()
{
    const auto digit = [this](const char* digits) { return Key(digits, digits); };
    TQVButton* point = Key("Point", ".");
    point->setEnabled(!FOptions.WholeNumber);
    TQVButton* sign = Key("Sign", "-");
    sign->SetCaption("±");
    if (!FOptions.Signed) {
        QSizePolicy keepsItsPlace = sign->sizePolicy();
        keepsItsPlace.setRetainSizeWhenHidden(true);
        sign->setSizePolicy(keepsItsPlace);
        sign->hide();
    }
    return EvenColumns(4, {digit("7"), digit("8"), digit("9"), Key("Back", Backspace, "backspace"), digit("4"),
                           digit("5"), digit("6"), Key("Clear", ClearAll), digit("1"), digit("2"), digit("3"), sign,
                           digit("0"), digit("00"), digit("000"), point});
}

void TFKeyboard::Type(QChar key)
{
    const bool point = key == '.' && !FOptions.WholeNumber;
    const bool sign = key == '-' && FOptions.Signed;
    if (!key.isDigit() && !point && !sign && key != Backspace && key != ClearAll)
        return;
    if (key == ClearAll || (!FTouched && (key.isDigit() || point)))
        FEntry = "0";
    FTouched = true;

    if (key == '-') {
        FEntry = FEntry.startsWith('-') ? FEntry.mid(1) : '-' + FEntry;
    } else if (key == Backspace) {
        FEntry.chop(1);
        if (DigitCount(FEntry) == 0)
            FEntry = "0";
    } else if (point && !FEntry.contains('.')) {
        FEntry += key;
    } else if (key.isDigit() && DigitCount(FEntry) < (FOptions.WholeNumber ? WholeDigits : AmountDigits)) {
        if (FEntry == "0" || FEntry == "-0")
            FEntry.chop(1);
        FEntry += key;
    }
    ShowEntry();
}

void TFKeyboard::ShowEntry()
{
    const QString text = WithThousands(FEntry);
    FDisplay->SetFont({.Size = text.size() > 14 ? 18 : 26, .Color = FTouched ? Look::Text : Look::PrimaryLight});
    FDisplay->SetCaption(text);
}

Extended TFKeyboard::Value() const
{
    // An untouched value goes back with all its digits, not only those shown.
    if (!FTouched)
        return FStartValue;
    const Extended value = StrToFloatDef(FEntry.endsWith('.') ? FEntry.chopped(1) : FEntry, 0);
    return value == 0 ? 0 : value;  // never a negative zero
}

void TFKeyboard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace)
        Type(Backspace);
    else if (event->key() == Qt::Key_Delete)
        Type(ClearAll);
    else if (event->key() == Qt::Key_Comma && (event->modifiers() & Qt::KeypadModifier))
        Type('.');
    else if (event->text().size() == 1 && event->text()[0].isPrint() && !event->text()[0].isLetter())
        Type(Look::WesternDigits(event->text())[0]);
    else
        TQVDialog::keyPressEvent(event);
}

QRect TFKeyboard::FloatingBounds(QSize size, const QRect& area) const
{
    const QRect last(LastBounds.topLeft(), LastBounds.size().expandedTo(size));
    return LastBounds.topLeft() != QPoint(-1, -1) && area.contains(last) ? last : TQVDialog::FloatingBounds(size, area);
}

void TFKeyboard::showEvent(QShowEvent* event)
{
    TQVDialog::showEvent(event);
    FOpenedAt = geometry();
}

void TFKeyboard::done(int result)
{
    if (geometry() != FOpenedAt)
        LastBounds = geometry();
    TQVDialog::done(result);
}

std::optional<Extended> EditFloatByKeypad(const QString& title, Extended value, KeypadOptions options)
{
    TFKeyboard keypad(title, value, options);
    return keypad.ShowModal() ? std::optional(keypad.Value()) : std::nullopt;
}
