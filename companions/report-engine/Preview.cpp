#include "Preview.h"

#include "Document.h"
#include "core/ui/Look.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

// The preview covers the program's window that it opens over, whatever smaller windows stand between, within that
// window's screen; the whole screen where there is none.
QRect ProgramWindowBounds(const QWidget* owner)
{
    const QWidget* program = owner ? owner->window() : nullptr;
    for (const QWindow* handle = program ? program->windowHandle() : nullptr; handle && handle->transientParent();
         handle = handle->transientParent())
        if (const QWidget* below = QWidget::find(handle->transientParent()->winId()))
            program = below;
    const QRect screen = (program ? program->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    return program && program->isVisible() ? program->geometry().intersected(screen) : screen;
}

// Paints only the pages in view, so that a long report opens at once.
class Pages : public QWidget
{
public:
    explicit Pages(const Document& document) : FDocument(document) {}

protected:
    void resizeEvent(QResizeEvent*) override { setMinimumHeight(int(PageRect(FDocument.PageCount()).top())); }

    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        for (int page = 0; page < FDocument.PageCount(); ++page) {
            const QRectF rect = PageRect(page);
            if (!rect.intersects(event->rect()))
                continue;
            painter.setTransform(QTransform::fromTranslate(rect.left(), rect.top()));
            painter.fillRect(QRectF({}, rect.size()), Qt::white);
            FDocument.PaintPage(painter, page, rect.size());
        }
    }

private:
    QRectF PageRect(int page) const
    {
        constexpr qreal LargestScale = 1.6;
        const QSizeF points = FDocument.PageSize();
        const QSizeF size = points * std::min(LargestScale, (width() - 2 * Look::Margin) / points.width());
        return {{(width() - size.width()) / 2, page * (size.height() + Look::Margin)}, size};
    }

    const Document& FDocument;
};

QPushButton* AddButton(QBoxLayout& bar, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setAutoDefault(false);
    bar.addWidget(button);
    return button;
}

}  // namespace

PreviewDialog::PreviewDialog(const Document& document, const Actions& actions) : QDialog(QApplication::activeWindow())
{
    setObjectName("PrintPreview");
    setWindowTitle(actions.Title);
    // Without a window manager, as on a kiosk device, nothing honours the maximised state: the preview takes the
    // program's window itself, or it opens at the size of its button bar.
    const QRect bounds = ProgramWindowBounds(parentWidget());
    setGeometry(bounds);
    if (bounds == screen()->availableGeometry())
        setWindowState(Qt::WindowMaximized);

    auto* title = new QLabel(actions.Title);
    title->setTextFormat(Qt::PlainText);
    title->setFont(Look::Font(Look::FontSize + 2, true));
    auto* printers = new QComboBox(this);
    printers->addItems(actions.Printers);
    printers->setCurrentText(actions.Printer);
    printers->setHidden(actions.Printers.isEmpty());

    auto* bar = new QHBoxLayout;
    bar->addWidget(title);
    bar->addStretch();
    bar->addWidget(printers);
    QPushButton* print = AddButton(*bar, "btnPrint", actions.Text(9301_tag));
    QPushButton* save = AddButton(*bar, "btnExport", actions.Text(9302_tag));
    QPushButton* close = AddButton(*bar, "btnClose", actions.Text(9303_tag));
    save->setEnabled(bool(actions.Export));

    auto* status = new QLabel(this);
    status->setObjectName("lblStatus");
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    status->hide();
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(new Pages(document));
    Look::EnableKineticScrolling(area);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(status);
    layout->addWidget(area, 1);

    const auto attempt = [status](const std::function<QString()>& action) {
        QPalette palette = status->palette();
        try {
            status->setText(action());
            palette.setColor(QPalette::WindowText, Look::Success);
        } catch (const std::exception& error) {
            status->setText(QString::fromUtf8(error.what()));
            palette.setColor(QPalette::WindowText, Look::Danger);
        }
        status->setPalette(palette);
        status->show();
    };
    connect(print, &QPushButton::clicked, this,
            [=] { attempt([&] { return actions.Print(printers->currentText()); }); });
    connect(save, &QPushButton::clicked, this, [=] { attempt(actions.Export); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}
