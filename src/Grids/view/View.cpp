// Keeps Qt's view in step with the grid's objects, and answers where a cell is.
#include "Grids/GridLayout.h"
#include "Grids/QorvanStringGrid.h"
#include "Grids/view/GridEditing.h"
#include "Grids/view/GridHeader.h"
#include "Grids/view/GridModel.h"
#include "Grids/view/GridPainter.h"
#include "core/ui/Icons.h"

#include <QAbstractItemDelegate>
#include <QDebug>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolTip>

namespace {

class CellDelegate : public QAbstractItemDelegate
{
public:
    CellDelegate(TQorvanStringGrid& grid, const GridModel& model)
        : QAbstractItemDelegate(&grid), FGrid(grid), FModel(model)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        FGrid.PaintCell(*painter, index.column(), FModel.GridRow(index.row()), option.rect, true);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {}; }

private:
    const TQorvanStringGrid& FGrid;
    const GridModel& FModel;
};

GridHeader& HeaderOf(const QTableView& view)
{
    return *static_cast<GridHeader*>(view.horizontalHeader());
}

}  // namespace

void TQorvanStringGrid::SetUpView()
{
    FModel = new GridModel(*this);
    setHorizontalHeader(new GridHeader(*this));
    setItemDelegate(new CellDelegate(*this, *FModel));
    setModel(FModel);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    setFrameShape(NoFrame);
    setShowGrid(false);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    Look::EnableKineticScrolling(this);
    SetColors(FColors);
}

void TQorvanStringGrid::SetColors(const GridColors& colors)
{
    FColors = colors;
    QPalette own = palette();
    own.setColor(QPalette::Base, colors.Background);
    own.setColor(QPalette::Window, colors.Background);
    setPalette(own);
    Refresh();
}

void TQorvanStringGrid::SetDefaultRowHeight(int height)
{
    FDefaultRowHeight = height;
    Refresh();
}

void TQorvanStringGrid::SetScrollBars(bool visible)
{
    setHorizontalScrollBarPolicy(visible ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(visible ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TQorvanStringGrid::SetZoom(double factor)
{
    const double zoom = CheckAdvanceOptions(gaoZoom) ? std::clamp(factor, 0.5, 2.5) : 1;
    if (std::exchange(FZoom, zoom) == zoom)
        return;
    Refresh();
    OnZoom.Fire(zoom);
}

void TQorvanStringGrid::Refresh()
{
    if (!std::exchange(FViewStale, true) && isVisible())
        QMetaObject::invokeMethod(this, &TQorvanStringGrid::SyncView, Qt::QueuedConnection);
}

void TQorvanStringGrid::SyncView()
{
    if (!FViewStale || FSyncing)
        return;
    const QScopedValueRollback guard(FSyncing, true);
    FViewStale = false;
    FModel->Resize();
    if (const int height = qRound(FDefaultRowHeight * FZoom); height != verticalHeader()->defaultSectionSize())
        verticalHeader()->setDefaultSectionSize(height);
    horizontalHeader()->setHidden(FFixedRows == 0);
    SyncCols();

    clearSpans();
    for (const Merge& merge : FMerges) {
        const QRect cells = merge.Cells();
        const int rows = int(std::count_if(&FRows[cells.top()], &FRows[cells.bottom()] + 1,
                                           [](const auto& row) { return row->Visible(); }));
        if (const QModelIndex first = FModel->IndexOf(cells.left(), cells.top());
            first.isValid() && rows * cells.width() > 1)
            setSpan(first.row(), first.column(), rows, cells.width());
    }
    updateGeometries();
    FitRowsOnScreen();
    if (isVisible() && std::exchange(FRevealCurrent, false))
        RevealCurrent();
    FEditing->Place();
    horizontalHeader()->viewport()->update();
    viewport()->update();
}

void TQorvanStringGrid::SyncCols()
{
    FitColsToWidth();
    for (const auto& col : FCols) {
        horizontalHeader()->setSectionHidden(col->ColIndex(), !col->Visible());
        if (col->Visible())
            horizontalHeader()->resizeSection(col->ColIndex(), col->Width());
    }
}

// Only the rows in sight are measured, so that the cost does not grow with the grid.
void TQorvanStringGrid::FitRowsOnScreen()
{
    const GridPainter painter(*this);
    for (int at = std::max(rowAt(0), 0); at < FModel->rowCount() && rowViewportPosition(at) < viewport()->height();
         ++at)
        if (const TQorvanGridRow* row = GetRowObject(FModel->GridRow(at)))
            verticalHeader()->resizeSection(at, painter.RowHeight(*row));
}

void TQorvanStringGrid::ScrollToCurrent()
{
    FRevealCurrent = true;
    Refresh();
}

void TQorvanStringGrid::RevealCurrent()
{
    const QModelIndex index = FModel->IndexOf(Col(), Row());
    if (!index.isValid())
        return;
    verticalHeader()->resizeSection(index.row(), GridPainter(*this).RowHeight(*CurrRowObj()));
    updateGeometries();
    const auto reveal = [](QScrollBar* bar, int start, int size, int room) {
        bar->setValue(std::min(start, std::max(bar->value(), start + size - room)));
    };
    reveal(verticalScrollBar(), verticalHeader()->sectionPosition(index.row()), rowHeight(index.row()),
           viewport()->height());
    if (Options.RowSelect || !CurrColObj()->Visible() || IsPinned(*CurrColObj()))
        return;
    const int pinned = PinnedWidthBefore(Col());
    reveal(horizontalScrollBar(), horizontalHeader()->sectionPosition(Col()) - pinned, columnWidth(Col()),
           viewport()->width() - pinned);
}

bool TQorvanStringGrid::IsPinned(const TQorvanGridCol& col) const
{
    return col.Visible() && (col.ColIndex() < FFixedCols || col.StickyCol());
}

int TQorvanStringGrid::PinnedWidthBefore(int col) const
{
    int width = 0;
    for (int before = 0; before < col; ++before)
        width += IsPinned(*FCols[before]) ? columnWidth(before) : 0;
    return width;
}

// A pinned column scrolls until it meets the side, or the pinned ones before it, and stays there.
QRect TQorvanStringGrid::ColStrip(int col) const
{
    int start = horizontalHeader()->sectionPosition(col) - horizontalHeader()->offset();
    if (IsPinned(*FCols[col]))
        start = std::max(start, PinnedWidthBefore(col));
    return QStyle::visualRect(layoutDirection(), viewport()->rect(),
                              {start, 0, columnWidth(col), viewport()->height()});
}

int TQorvanStringGrid::ColAt(int viewportX) const
{
    for (const auto& col : FCols)
        if (IsPinned(*col) && ColStrip(col->ColIndex()).contains(viewportX, 0))
            return col->ColIndex();
    return columnAt(viewportX);
}

QRect TQorvanStringGrid::CellRect(int col, int row)
{
    SyncView();
    if (!GetColObject(col) || !FCols[col]->Visible() || !GetRowObject(row))
        return {};
    if (row < FFixedRows)
        return HeaderOf(*this).CellRect(col, row).translated(horizontalHeader()->pos());
    QRect rect = visualRect(FModel->IndexOf(col, row));
    if (rect.isValid() && IsPinned(*FCols[col]))
        rect.translate(ColStrip(col).left() - columnViewportPosition(col), 0);
    return rect.translated(viewport()->pos());
}

QPoint TQorvanStringGrid::CellAt(QPoint point)
{
    SyncView();
    if (FFixedRows > 0 && horizontalHeader()->geometry().contains(point))
        return HeaderOf(*this).CellAt(point - horizontalHeader()->pos());
    const QPoint inside = point - viewport()->pos();
    const int row = viewport()->rect().contains(inside) ? FModel->GridRow(rowAt(inside.y())) : -1;
    const int col = ColAt(inside.x());
    return row < 0 || col < 0 ? QPoint(-1, -1) : MergedRect(col, row).topLeft();
}

void TQorvanStringGrid::PaintCell(QPainter& painter, int col, int row, const QRect& rect, bool live) const
{
    if (GetColObject(col) && GetRowObject(row))
        GridPainter(*this, live).PaintCell(painter, *FCols[col], *FRows[row], rect);
}

void TQorvanStringGrid::paintEvent(QPaintEvent* event)
{
    SyncView();
    const bool blank = VisibleRows().empty() || (IsEmpty() && DataRowsCount() == 1 && !Options.Editing);
    if (!blank)
        QTableView::paintEvent(event);
    QPainter painter(viewport());
    if (!blank) {
        PaintOverCells(painter);
        GridHooks::Registry().PaintOver.Fire(*this, painter);
        return;
    }
    const QRect mark = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, {56, 56}, viewport()->rect());
    Icons::Paint(painter, mark, "inbox", Look::Mix(FColors.Background, Look::TextOn(FColors.Background), 0.15));
}

// What Qt's view does not draw: the rows beyond the last column, and the pinned columns above those that scrolled
// under.
void TQorvanStringGrid::PaintOverCells(QPainter& painter)
{
    const QRect whole = viewport()->rect();
    const int end = horizontalHeader()->length() - horizontalHeader()->offset();
    const QRect beyond = QStyle::visualRect(layoutDirection(), whole, whole.adjusted(end, 0, 0, 0));
    std::vector<std::pair<int, QRect>> held;
    for (const auto& col : FCols)
        if (const int index = col->ColIndex();
            IsPinned(*col) && ColStrip(index).left() != columnViewportPosition(index))
            held.emplace_back(index, ColStrip(index));

    for (int at = std::max(rowAt(0), 0); FModel->GridRow(at) >= 0 && rowViewportPosition(at) < whole.height(); ++at) {
        const int row = FModel->GridRow(at);
        const QRect band(0, rowViewportPosition(at), whole.width(), rowHeight(at));
        const auto within = [&](const QRect& strip) {
            return QRect(strip.left(), band.top(), strip.width(), band.height());
        };
        if (end < whole.width())
            GridPainter(*this, true).PaintFiller(painter, *FRows[row], within(beyond));
        for (const auto& [col, strip] : held)
            PaintCell(painter, col, row, within(strip), true);
    }
    if (!held.empty()) {
        const QRect& last = held.back().second;
        painter.fillRect(isRightToLeft() ? last.left() : last.right(), 0, 1,
                         verticalHeader()->length() - verticalOffset(), FColors.FixedLine);
    }
}

void TQorvanStringGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    Refresh();
    SyncView();
}

void TQorvanStringGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    FitRowsOnScreen();
    FEditing->Place();
    // Other cells come under a mouse that stays where it was.
    if (FHotCell.x() >= 0)
        HoverAt(FHoverPoint);
    if (dx != 0) {
        viewport()->update();
        horizontalHeader()->viewport()->update();
    }
}

bool TQorvanStringGrid::event(QEvent* event)
{
    const bool handled = QTableView::event(event);
    switch (event->type()) {
    case QEvent::Show:
        if (!std::exchange(FShownBefore, true))
            PrepareFirstShow();
        Refresh();
        SyncView();
        break;
    case QEvent::Hide:
        FEditing->CloseUp();
        break;
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        Refresh();
        break;
    default:
        break;
    }
    return handled;
}

void TQorvanStringGrid::PrepareFirstShow()
{
    FLayout->WindowName();
    try {
        if (SaveOptions.AutoLoad)
            LoadGrid();
    } catch (const Exception& error) {
        qWarning() << "The grid layout was not loaded:" << error.Message();
    }
    // Queued, because the frame gives the grid another parent.
    QTimer::singleShot(0, this, [this] {
        if (ParentFrameClass && parentWidget())
            ParentFrame = ParentFrameClass(*this);
    });
}

void TQorvanStringGrid::ShowHintBisideCell(int col, int row, const QString& text)
{
    QToolTip::showText(mapToGlobal(CellRect(col, row).bottomLeft()), "<p>" + text.toHtmlEscaped() + "</p>", this);
}

void TQorvanStringGrid::HideHints()
{
    QToolTip::hideText();
}

void TQorvanStringGrid::SetColSnapControl(QAbstractButton* button)
{
    disconnect(FColSnapClick);
    if (!button)
        return;
    FColSnapClick = connect(button, &QAbstractButton::clicked, this, [this, button] {
        SetEditorMode(false);
        if (const auto& show = GridHooks::Registry().ShowColSnap)
            show(*this, *button);
    });
}
