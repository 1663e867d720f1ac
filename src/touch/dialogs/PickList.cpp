#include "touch/dialogs/PickList.h"

#include "touch/Containers.h"
#include "touch/Layout.h"

DialogStyle TFMenu::Shared;

TFMenu::TFMenu(const QString& title, const QStringList& items, const QList<QColor>& colors, int current)
    : TQVDialog(Shared, 440), Items(items), FList(new TQVScrollBox(nullptr, 6))
{
    for (int index = 0; index < items.size(); ++index) {
        auto* item = FList->Add(Named(QString("item%1").arg(index), new TQVButton(items[index])));
        item->setMinimumHeight(56);
        item->setFocusPolicy(Qt::NoFocus);
        item->SetAlignment(Qt::AlignLeft);
        item->SetWordWrap(true);
        item->SetFont({.Grow = 1});
        item->SetColor(colors.value(index, Look::Faded(FStyle.Color, 0.2)));
        item->SetColorOn(colors.value(index, FStyle.Color));
        connect(item, &TQVButton::OnClick, this, [this, index] {
            FCurrent = index;
            accept();
        });
        FButtons.append(item);
    }
    Compose(title, Column({FList}), Row({CancelButton()}));
    MoveTo(current);
}

void TFMenu::MoveTo(int index)
{
    if (index < 0 || index >= FButtons.size())
        return;
    FCurrent = index;
    for (TQVButton* item : FButtons) {
        item->SetChecked(item == FButtons[index]);
        item->SetICon(item->Checked() ? "check" : "");
    }
    FList->ensureWidgetVisible(FButtons[index]);
}

void TFMenu::accept()
{
    if (FCurrent >= 0)
        TQVDialog::accept();
}

void TFMenu::showEvent(QShowEvent* event)
{
    TQVDialog::showEvent(event);
    MoveTo(FCurrent);
}

void TFMenu::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        MoveTo(FCurrent + (event->key() == Qt::Key_Down ? 1 : -1));
        // Enter now takes the marked item, not the button that held the focus.
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
    } else
        TQVDialog::keyPressEvent(event);
}

std::optional<int> TFMenu::Pick()
{
    return !Items.isEmpty() && ShowModal() ? std::optional(FCurrent) : std::nullopt;
}

std::optional<int> PickFromList(const QString& title, const QStringList& items, int current)
{
    return TFMenu(title, items, {}, current).Pick();
}

std::optional<int> PickFromListEx(const QString& title, const QStringList& items, const QList<QColor>& colors)
{
    return TFMenu(title, items, colors, -1).Pick();
}
