#pragma once

// The modal pick list. It answers the index of the item tapped, or nothing when cancelled or when there are no items.

#include "touch/dialogs/QVDialog.h"

class TQVScrollBox;

class TFMenu : public TQVDialog
{
    Q_OBJECT

public:
    TFMenu(const QString& title, const QStringList& items, const QList<QColor>& colors, int current);

    static void SetStyle(const DialogStyle& style) { Shared = style; }
    static DialogStyle Shared;

    std::optional<int> Pick();
    void accept() override;

    const QStringList Items;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void MoveTo(int index);

    QList<TQVButton*> FButtons;
    TQVScrollBox* FList;
    int FCurrent = -1;
};

// `current` is marked and in view when the list opens.
std::optional<int> PickFromList(const QString& title, const QStringList& items, int current = -1);
// With a colour for each item.
std::optional<int> PickFromListEx(const QString& title, const QStringList& items, const QList<QColor>& colors);
