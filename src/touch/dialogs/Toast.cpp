#include "touch/dialogs/Toast.h"

#include "touch/QVForm.h"
#include "touch/QVPanel.h"

#include <QStyle>
#include <QWindow>

namespace {

QPointer<TQVPanel> Showing;

TQVStyle& ToastStyle()
{
    static TQVStyle style(
        {.Color = QColor(0x1565C0), .Font = {.Size = 14}, .Round = 14, .Padding = 24, .Alignment = Qt::AlignHCenter});
    return style;
}

}  // namespace

void ShowToast(const QString& text, int seconds)
{
    constexpr int Widest = 640;
    constexpr int AboveBottom = 96;
    Look::Apply();
    delete Showing;

    auto* toast = new TQVPanel(text, ToastStyle());
    toast->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus);
    toast->setAttribute(Qt::WA_TranslucentBackground);
    toast->setAttribute(Qt::WA_ShowWithoutActivating);
    toast->SetWordWrap(true);

    const QWidget* owner = Look::FrontWindow();
    const QRect area = ScreenBounds(owner).adjusted(Look::Margin, 0, -Look::Margin, -AboveBottom);
    const int width = std::min({toast->sizeHint().width(), Widest, area.width()});
    const QSize size(width, toast->heightForWidth(width) + 20);
    toast->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignHCenter | Qt::AlignBottom, size, area));
    toast->winId();
    toast->windowHandle()->setTransientParent(owner ? owner->windowHandle() : nullptr);
    toast->show();

    QTimer::singleShot(std::chrono::seconds(std::max(1, seconds)), toast, &QObject::deleteLater);
    Showing = toast;
}

QWidget* CurrentToast()
{
    return Showing;
}
