// Gives the application object the few things that need a widget, as soon as this library is loaded.
#include "core/QorvanApp.h"
#include "core/ui/QorvanFrame.h"

#include <QApplication>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

QMessageBox::Icon IconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

int ShowMessageBox(MessageKind kind, int buttonCount, const QString& text)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes;
    buttons.setFlag(QMessageBox::No, buttonCount >= 2).setFlag(QMessageBox::Cancel, buttonCount >= 3);
    QMessageBox box(IconOf(kind), QApplication::applicationDisplayName(), text, buttons, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    const int pressed = box.exec();
    return pressed == QMessageBox::Yes  ? ModalResult::Yes
           : pressed == QMessageBox::No ? ModalResult::No
                                        : ModalResult::Cancel;
}

void MakeRightToLeft(QWidget& window)
{
    window.setLayoutDirection(Qt::RightToLeft);
}

void PlaceFindFrame(TQorvanFrame& frame, QWidget& parent, const QString& caption, int captionWidth)
{
    if (!parent.layout())
        (new QVBoxLayout(&parent))->setContentsMargins({});
    frame.setObjectName(QString());
    parent.layout()->addWidget(&frame);
    frame.SetCaption(caption);
    if (captionWidth != 0)
        frame.SetCaptionWidth(captionWidth);
}

void InstallHooks()
{
    WidgetHooks() = {ShowMessageBox, MakeRightToLeft, PlaceFindFrame};
}

}  // namespace

Q_CONSTRUCTOR_FUNCTION(InstallHooks)
