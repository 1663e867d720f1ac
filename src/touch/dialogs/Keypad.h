#pragma once

// The modal numeric keypad. The first digit replaces the value shown; a hardware keyboard works as well.

#include "platform/Numbers.h"
#include "touch/dialogs/QVDialog.h"

class TQVPanel;

struct KeypadOptions
{
    bool WholeNumber = false;
    // Quantities and prices are never negative: their keypad has no sign key.
    bool Signed = true;
};

class TFKeyboard : public TQVDialog
{
    Q_OBJECT

public:
    TFKeyboard(const QString& title, Extended value, KeypadOptions options);

    Extended Value() const;
    void done(int result) override;

    static DialogStyle Shared;
    // Where the user last left the keypad, for the program to store. A position of (-1, -1) is "not placed yet".
    static QRect LastBounds;

protected:
    QRect FloatingBounds(QSize size, const QRect& area) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TQVButton* Key(const QString& name, const QString& keys, const QString& icon = {});
    QLayout* Keys();
    void Type(QChar key);
    void ShowEntry();

    const Extended FStartValue;
    const KeypadOptions FOptions;
    QString FEntry;
    bool FTouched = false;
    QRect FOpenedAt;
    TQVPanel* FDisplay;
};

// The new value, or nothing when cancelled.
std::optional<Extended> EditFloatByKeypad(const QString& title, Extended value, KeypadOptions options = {});
