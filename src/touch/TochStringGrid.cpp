#include "touch/TochStringGrid.h"

#include "touch/QVForm.h"

#include <QScrollBar>
#include <QStyle>

TTochStringGrid::TTochStringGrid()
{
    setFrameShape(NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    Look::EnableKineticScrolling(this);
}

void TTochStringGrid::SetCellPanel(QWidget* cellPanel)
{
    if (FTemplate.get() == cellPanel)
        return;
    cellPanel->setParent(nullptr);
    FTemplate.reset(cellPanel);
}

void TTochStringGrid::Init(QWidget* cellPanel, const TileLayout& layout)
{
    SetCellPanel(cellPanel);
    FLayout = layout;
    FLayout.CellWidth = std::max(1, layout.CellWidth);
    FLayout.CellHeight = std::max(1, layout.CellHeight);
    FSelected = -1;
    LayOut();
}

void TTochStringGrid::InitGrid(int count)
{
    FObjects = QList<QVariant>(std::max(0, count));
    FSelected = FPressed = -1;
    verticalScrollBar()->setValue(0);
    ReInit();
}

void TTochStringGrid::ReInit()
{
    LayOut();
    emit OnInitGrid();
}

void TTochStringGrid::ReDraw()
{
    FTiles.clear();
    viewport()->update();
}

void TTochStringGrid::LayOut()
{
    verticalScrollBar()->setRange(0, std::max(0, sizeHint().height() - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(Look::TouchTarget / 2);
    updateGeometry();
    ReDraw();
}

QSize TTochStringGrid::sizeHint() const
{
    return {FLayout.CellWidth, std::max(1, RowCount()) * RowPitch() - FLayout.LineWidth};
}

int TTochStringGrid::ColCount() const
{
    return std::max(1, (viewport()->width() + FLayout.LineWidth) / (FLayout.CellWidth + FLayout.LineWidth));
}

QPoint TTochStringGrid::CellToColRow(int index) const
{
    return index >= 0 && index < Count() ? QPoint(index % ColCount(), index / ColCount()) : QPoint(-1, -1);
}

QRect TTochStringGrid::CellRect(int index) const
{
    const QPoint cell = CellToColRow(index);
    if (cell.x() < 0)
        return {};
    const auto edge = [this](int column) { return column * (viewport()->width() + FLayout.LineWidth) / ColCount(); };
    const QRect rect(edge(cell.x()), cell.y() * RowPitch() - verticalScrollBar()->value(),
                     edge(cell.x() + 1) - edge(cell.x()) - FLayout.LineWidth, FLayout.CellHeight);
    return QStyle::visualRect(layoutDirection(), viewport()->rect(), rect);
}

int TTochStringGrid::CellAt(QPoint position) const
{
    if (!viewport()->rect().contains(position))
        return -1;
    const int first = (position.y() + verticalScrollBar()->value()) / RowPitch() * ColCount();
    for (int index = first; index < first + ColCount(); ++index)
        if (CellRect(index).contains(position))
            return index;
    return -1;
}

void TTochStringGrid::SetCellObject(int index, const QVariant& object)
{
    if (index < 0 || index >= Count())
        return;
    FObjects[index] = object;
    FTiles.remove(index);
    viewport()->update();
}

void TTochStringGrid::select(int index)
{
    const QRect rect = CellRect(index);
    FSelected = rect.isValid() ? index : -1;
    if (rect.isValid()) {
        const int hidden = rect.top() < 0 ? rect.top() : std::max(0, rect.bottom() + 1 - viewport()->height());
        verticalScrollBar()->setValue(verticalScrollBar()->value() + hidden);
    }
    ReDraw();
}

void TTochStringGrid::SetDesignMode(bool on)
{
    FDesignMode = on;
    Look::EnableKineticScrolling(this, !on);
}

QPixmap TTochStringGrid::Tile(int index)
{
    if (const QPixmap* tile = FTiles.object(index); tile && tile->devicePixelRatio() == devicePixelRatio())
        return *tile;

    emit InitCellPanel(index);
    const QSize size = CellRect(index).size();
    FTemplate->setLayoutDirection(layoutDirection());
    FTemplate->setFixedSize(size);
    // The template is never shown, so its layouts do not follow its content by themselves.
    for (QLayout* layout : FTemplate->findChildren<QLayout*>()) {
        layout->invalidate();
        layout->activate();
    }

    QPixmap tile(size * devicePixelRatio());
    tile.setDevicePixelRatio(devicePixelRatio());
    tile.fill(Qt::transparent);
    FTemplate->render(&tile, {}, {}, QWidget::DrawChildren);
    FTiles.insert(index, new QPixmap(tile));
    return tile;
}

void TTochStringGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    if (FLayout.BorderColor.isValid())
        painter.fillRect(viewport()->rect(), FLayout.BorderColor);
    if (!FTemplate)
        return;
    painter.setOpacity(isEnabled() ? 1 : Look::DisabledOpacity);

    for (int index = verticalScrollBar()->value() / RowPitch() * ColCount(); index < Count(); ++index) {
        const QRect rect = CellRect(index);
        if (rect.top() > viewport()->height())
            break;
        painter.drawPixmap(rect.topLeft(), Tile(index));
        if (index == FPressed)
            Look::FillRounded(painter, rect, Look::Faded(Look::Text, 0.16));
        if (index == FSelected)
            Look::OutlineRounded(painter, rect, Look::Accent);
    }
    if (FDesignMode && FPressed >= 0)
        PaintCarriedTile(painter);
}

void TTochStringGrid::PaintCarriedTile(QPainter& painter)
{
    if (const int target = CellAt(FFinger); target >= 0)
        Look::OutlineRounded(painter, CellRect(target), Look::PrimaryLight);
    painter.setOpacity(0.85);
    painter.drawPixmap(CellRect(FPressed).topLeft() + FFinger - FPressPoint, Tile(FPressed));
}

void TTochStringGrid::resizeEvent(QResizeEvent*)
{
    LayOut();
}

void TTochStringGrid::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        ReDraw();
    QAbstractScrollArea::changeEvent(event);
}

void TTochStringGrid::mousePressEvent(QMouseEvent* event)
{
    FPressPoint = FFinger = event->pos();
    FPressed = event->button() == Qt::LeftButton ? CellAt(FFinger) : -1;
    viewport()->update();
}

void TTochStringGrid::mouseMoveEvent(QMouseEvent* event)
{
    FFinger = event->pos();
    if (FDesignMode)
        viewport()->update();
}

void TTochStringGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const int from = std::exchange(FPressed, -1);
    const int to = CellAt(event->pos());
    viewport()->update();
    if (from < 0 || to < 0)
        return;
    if (FDesignMode && from != to) {
        ReDraw();
        emit OnMoveCell(from, to);
    } else if (!FDesignMode && from == to && CommitPendingEdit(*this) && to < Count()) {
        ReDraw();
        emit CellClick(to);
    }
}
