#include "touch/Containers.h"

#include "touch/Layout.h"
#include "touch/QVForm.h"

#include <QKeyEvent>
#include <QStyle>
#include <QWindow>

namespace {

bool IsOnFloatingForm(const QWidget& widget)
{
    const auto* form = qobject_cast<TQVForm*>(widget.window());
    return form && form->IsFloating();
}

}  // namespace

TQVToolBar::TQVToolBar(const QString& title, TQVStyle& style)
    : TQVPanel(title, style), FTitle(new TQVPanel), FRow(Padded(Row({Grow(FTitle)}, 4), Look::Gap))
{
    FTitle->setContentsMargins(Look::Gap, 0, Look::Gap, 0);
    FTitle->setMinimumHeight(Look::TouchTarget);
    setLayout(FRow);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    TQVToolBar::Restyle();
}

TQVButton* TQVToolBar::AddLeadingButton(const QString& name, const QString& icon)
{
    TQVButton* button = Named(name, IconButton(icon));
    FRow->insertWidget(FRow->indexOf(FTitle), button);
    return button;
}

TQVButton* TQVToolBar::AddButton(const QString& name, const QString& icon)
{
    TQVButton* button = Named(name, IconButton(icon));
    Add(button);
    return button;
}

void TQVToolBar::Add(QWidget* widget)
{
    FRow->addWidget(widget);
}

void TQVToolBar::Restyle()
{
    FTitle->SetCaption(Caption());
    FTitle->SetFont(Font());
    TQVPanel::Restyle();
}

void TQVToolBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (Color().isValid() && IsOnFloatingForm(*this) && mapTo(window(), QPoint()).isNull())
        Look::FillRounded(painter, rect().adjusted(0, 0, 0, FloatingRadius), Color(), FloatingRadius);
    else
        PaintFrame(painter, Color());
}

void TQVToolBar::mousePressEvent(QMouseEvent*)
{
    if (IsOnFloatingForm(*this))
        window()->windowHandle()->startSystemMove();
}

TQVScrollBox::TQVScrollBox(QLayout* content, int gap) : FColumn(Column({}, gap))
{
    if (content)
        FColumn->addLayout(content);
    setWidget(new TQVPanel(Column({FColumn, Spacer()}, 0)));
    setWidgetResizable(true);
    setFrameShape(NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    widget()->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);

    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    Look::EnableKineticScrolling(this);
}

void TQVScrollBox::Append(QWidget* widget)
{
    FColumn->addWidget(widget);
    updateGeometry();
}

void TQVScrollBox::Clear()
{
    for (QWidget* child : widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->setParent(nullptr);
        child->deleteLater();
    }
    updateGeometry();
}

QSize TQVScrollBox::sizeHint() const
{
    return widget()->sizeHint();
}

QSize TQVScrollBox::minimumSizeHint() const
{
    return {widget()->minimumSizeHint().width(), std::min(sizeHint().height(), Look::TouchTarget)};
}

int TQVScrollBox::heightForWidth(int width) const
{
    return widget()->hasHeightForWidth() ? widget()->heightForWidth(width) : sizeHint().height();
}

TQVSplitView::TQVSplitView(QWidget* host, QLayout* content, int width)
    : QWidget(host), FDrawer(new TQVPanel(content, Styles::Card()))
{
    FDrawer->SetRound(0);
    FDrawer->setFixedWidth(width);
    setLayout(Row({FDrawer, Spacer()}));
    host->installEventFilter(this);
    hide();
}

void TQVSplitView::SetOpened(bool opened)
{
    const bool changed = opened != Opened();
    if (!opened)
        CommitPendingEdit(*this);
    setGeometry(parentWidget()->rect());
    raise();
    if (changed && opened)
        FFocusBefore = window()->focusWidget();
    setVisible(opened);
    if (!changed)
        return;
    if (opened) {
        if (QWidget* first = DrawerFocusChain().value(0))
            first->setFocus(Qt::OtherFocusReason);
    } else if (FFocusBefore && FFocusBefore->isVisible()) {
        FFocusBefore->setFocus(Qt::OtherFocusReason);
    }
}

QList<QWidget*> TQVSplitView::DrawerFocusChain() const
{
    QList<QWidget*> chain;
    for (QWidget* next = FDrawer->nextInFocusChain(); next != FDrawer && FDrawer->isAncestorOf(next);
         next = next->nextInFocusChain())
        if (next->isVisibleTo(FDrawer) && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus))
            chain << next;
    return chain;
}

bool TQVSplitView::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    if (event->type() == QEvent::KeyPress && Opened() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        SetOpened(false);
        return true;
    }
    return false;
}

// Tab goes round the drawer's own inputs.
bool TQVSplitView::focusNextPrevChild(bool next)
{
    const QList<QWidget*> chain = DrawerFocusChain();
    if (chain.isEmpty())
        return QWidget::focusNextPrevChild(next);
    const qsizetype at = chain.indexOf(window()->focusWidget());
    const qsizetype size = chain.size();
    chain[at < 0 ? 0 : (at + (next ? 1 : size - 1)) % size]->setFocus(next ? Qt::TabFocusReason
                                                                           : Qt::BacktabFocusReason);
    return true;
}

void TQVSplitView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintScrim(painter, *parentWidget());
}

void TQVSplitView::mousePressEvent(QMouseEvent* event)
{
    if (!FDrawer->geometry().contains(event->pos()))
        SetOpened(false);
}

TQVImage::TQVImage() : TQVPanel({}, Styles::Hint())
{
    SetICon("image");
    SetIconSize(40);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void TQVImage::paintEvent(QPaintEvent* event)
{
    if (FPicture.isNull())
        return TQVPanel::paintEvent(event);
    QPainter painter(this);
    PaintFrame(painter, Color());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = FPicture.size().scaled(size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, fitted, rect()), FPicture);
}
