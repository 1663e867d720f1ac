#pragma once

// Ready answers to the touch dialogs, for AnswerNextDialog. Each works by taps and keys.

#include "support/ui/UiTest.h"
#include "touch/Touch.h"

#include <QLineEdit>

#include <gmock/gmock.h>

namespace Ui {

inline Answer Ok()
{
    return [](QDialog& dialog) { Tap(dialog, "BtnOk"); };
}

inline Answer Cancel()
{
    return [](QDialog& dialog) { Tap(dialog, "BtnCancel"); };
}

// Expects a message that holds the text, then answers it.
inline Answer Message(const QString& text, Answer then = Ok())
{
    return [=](QDialog& dialog) {
        EXPECT_THAT(dynamic_cast<TFDialog&>(dialog).Text.toStdString(), testing::HasSubstr(text.toStdString()));
        then(dialog);
    };
}

// Taps the keys and then OK: digits, "." and "-", "<" for backspace, "C" for clear.
inline Answer Keypad(const QString& keys)
{
    return [=](QDialog& dialog) {
        const QHash<QChar, QString> names{{'.', "Point"}, {'-', "Sign"}, {'<', "Back"}, {'C', "Clear"}};
        for (const QChar key : keys)
            Tap(Find(dialog, "key" + names.value(key, key)));
        Tap(dialog, "BtnOk");
    };
}

inline Answer Pick(int index)
{
    return [=](QDialog& dialog) { Tap(Find(dialog, QString("item%1").arg(index))); };
}

inline Answer Pick(const QString& item)
{
    return [=](QDialog& dialog) { Pick(int(dynamic_cast<TFMenu&>(dialog).Items.indexOf(item)))(dialog); };
}

inline Answer Text(const QString& text)
{
    return [=](QDialog& dialog) {
        Type(dialog, text);
        Tap(dialog, "BtnOk");
    };
}

inline Answer Date(int year, int month, int day)
{
    return [=](QDialog& dialog) {
        const QDate shown = dynamic_cast<TfDateTimeDialog&>(dialog).Date();
        for (int step = 0; step < std::abs(year - shown.year()); ++step)
            Tap(dialog, year > shown.year() ? "btnNextYear" : "btnPriorYear");
        for (int step = 0; step < std::abs(month - shown.month()); ++step)
            Tap(dialog, month > shown.month() ? "btnNextMonth" : "btnPriorMonth");
        Tap(Find(dialog, QString("day%1").arg(day)));
        Tap(dialog, "BtnOk");
    };
}

// Replaces the text of an edit from the keyboard, without committing it.
inline void Fill(TQVPanelLabeled& input, const QString& text)
{
    input.setFocus();
    Press(input, Qt::Key_A, Qt::ControlModifier);
    Type(input, text);
}

inline void TapCell(TTochStringGrid& grid, int index)
{
    Settle();
    Tap(*grid.viewport(), grid.CellRect(index).center());
}

// Whether the field shows its value from the first character to the last: a line edit scrolls a value that is too
// long for it to keep the cursor in sight, so the two ends then lie closer together than the value is wide.
inline bool ShowsWholeValue(const TQVEdit& field)
{
    auto& line = *field.findChild<QLineEdit*>();
    const auto cursorAt = [&line](qsizetype position) {
        line.setCursorPosition(int(position));
        line.repaint();  // where the line edit works out its scrolling
        return line.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    const int first = cursorAt(0);
    const int last = cursorAt(line.text().size());
    return first >= 0 && last <= line.width() &&
           last - first >= QFontMetrics(line.font()).horizontalAdvance(line.text()) - 1;
}

inline QString ToastText()
{
    return CurrentToast() ? CurrentToast()->accessibleName() : QString();
}

}  // namespace Ui
