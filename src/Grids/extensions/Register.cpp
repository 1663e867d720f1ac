// Enters the extensions in the grid's registry when the library loads.
#include "DataBuilder/DynamicData.h"
#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/AdvanceReplace.h"
#include "Grids/extensions/ColumnPopup.h"
#include "Grids/extensions/ColumnSnap.h"
#include "Grids/extensions/ExpressionCols.h"
#include "Grids/extensions/FillSeries.h"
#include "Grids/extensions/FlowForms.h"
#include "Grids/extensions/GridClipboard.h"
#include "Grids/extensions/PickerEditors.h"
#include "Grids/extensions/PictureCol.h"
#include "Grids/extensions/QuickCharts.h"
#include "Grids/extensions/RowData.h"
#include "Grids/extensions/frame/OverlayFrame.h"
#include "core/AccProcs.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScroller>

namespace {

/// The grid's one popup of a class. A popup is a child of the grid's window, but goes when the grid does.
template <typename Popup>
struct PopupOfGrid : TQorvanGridObject
{
    using TQorvanGridObject::TQorvanGridObject;
    ~PopupOfGrid() override { delete Form; }

    QPointer<Popup> Form;
};

template <typename Popup>
Popup& PopupOf(TQorvanStringGrid& grid)
{
    QPointer<Popup>& form = grid.Attached<PopupOfGrid<Popup>>().Form;
    if (!form)
        form = new Popup(grid.window());
    return *form;
}

// Copy, cut, paste and the advanced replace under the keys. Answers false when it took the key.
bool ClipboardKeys(TQorvanStringGrid& grid, QKeyEvent& key)
{
    TQorvanGridClipboard& clipboard = GridClipboard();
    if (key.matches(QKeySequence::Copy))
        clipboard.Copy(grid, false, false);
    else if (key.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && key.key() == Qt::Key_C)
        clipboard.Copy(grid, true, false);
    else if (key.matches(QKeySequence::Cut) && !grid.ReadOnly)
        clipboard.Copy(grid, false, true);
    else if (key.matches(QKeySequence::Paste))
        TQGClipBrdUtils::PasteFromClipboard(grid);
    else if (key.matches(QKeySequence::Replace) && grid.CheckAdvanceOptions(gaoAdvanceReplace))
        Tfrm_QGAdvanceReplace::ShowAdvanceReplace(grid, grid.Col(), grid.Row());
    else
        return true;
    return false;
}

void AddClipboardActions(TQorvanStringGrid& grid, QMenu* menu, QPoint cell)
{
    TQorvanGridClipboard& clipboard = GridClipboard();
    QPointer<TQorvanStringGrid> alive(&grid);
    menu->addAction(TAccProcs::TranslateLang(9668_tag), [alive, &clipboard] {
        if (alive)
            clipboard.Copy(*alive, false, false);
    });
    menu->addAction(TAccProcs::TranslateLang(9671_tag), [alive, &clipboard] {
        if (alive)
            clipboard.Copy(*alive, true, false);
    });
    if (!grid.ReadOnly) {
        menu->addAction(TAccProcs::TranslateLang(9669_tag), [alive, &clipboard] {
            if (alive)
                clipboard.Copy(*alive, false, true);
        });
        if (grid.ClipboardOptions.ShowPasteCmdOnPopup)
            menu->addAction(TAccProcs::TranslateLang(9670_tag), [alive] {
                if (alive)
                    TQGClipBrdUtils::PasteFromClipboard(*alive);
            });
        if (grid.CanEditCell(cell.x(), cell.y()))
            menu->addAction(TAccProcs::TranslateLang(9679_tag), [alive, cell] {
                if (alive)
                    if (TQorvanGridCell* target = alive->GetCellObj(cell.x(), cell.y());
                        target && alive->OnAdvanceInputClick.Fire(*target))
                        TQGAdvanceInput::ShowAdvanceInput(*target);
            });
        if (grid.CheckAdvanceOptions(gaoAdvanceReplace))
            menu->addAction(TAccProcs::TranslateLang(9624_tag), [alive] {
                if (alive)
                    Tfrm_QGAdvanceReplace::ShowAdvanceReplace(*alive, alive->Col(), alive->Row());
            });
    }
    menu->addAction(TAccProcs::TranslateLang(9681_tag), [alive, cell] {
        if (!alive)
            return;
        TQorvanGridCell* target = alive->GetCellObj(cell.x(), cell.y());
        if (target && target->ColObj().IsNumeric())
            TQG_FastFloatColChart::ShowFastChartForCol(*target);
        else if (target)
            TQG_FastStringColChart::ShowFastChartForCol(*target);
    });
}

// A finger held on a selected cell offers what the keys do, and on any row what its references offer.
bool HoldMenu(TQorvanStringGrid& grid, QPoint cell)
{
    const bool current = cell == QPoint(grid.Col(), grid.Row());
    // Held alone, the current cell shows its whole text instead.
    const bool clipboardActions =
        (grid.SelectionList().IsContainCell(cell.x(), cell.y()) || current) &&
        !(current && grid.SelectionList().IsEmpty() && !grid.GetDisplayCell(cell.x(), cell.y()).isEmpty());
    auto* menu = new QMenu(&grid);
    menu->setObjectName("GridClipboardMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(grid.layoutDirection());
    menu->setStyleSheet(QString("QMenu::item { min-height: %1px; padding: 0 16px; }").arg(Look::TouchTarget));
    if (clipboardActions)
        AddClipboardActions(grid, menu, cell);
    if (TQorvanGridRow* row = grid.GetRowObject(cell.y()))
        TQG_DynamicDataProcs::GetDataProcs(grid).DoAddRowActions(*row, *menu);
    if (menu->actions().isEmpty()) {
        delete menu;
        return true;
    }
    const QRect rect = grid.CellRect(cell.x(), cell.y());
    menu->popup(grid.mapToGlobal(grid.isRightToLeft() ? rect.bottomRight() : rect.bottomLeft()));
    return false;
}

// The fill handle takes a press on it, and the moves and the release that follow.
int RowUnder(TQorvanStringGrid& grid, const QMouseEvent& event)
{
    const int row = grid.CellAt(event.pos() + grid.viewport()->pos()).y();
    return row >= grid.FirstDataRow() ? row : -1;
}

bool HandlePress(TQorvanStringGrid& grid, QMouseEvent& event)
{
    if (!grid.CheckAdvanceOptions(gaoSerilizerRect))
        return true;
    auto& handle = grid.Attached<TQGSerializerRect>();
    if (event.button() != Qt::LeftButton || !handle.IsContainCursor(event.pos()))
        return true;
    QScroller::scroller(grid.viewport())->stop();
    handle.SetStart(grid.Col(), grid.Row());
    return false;
}

bool HandleMove(TQorvanStringGrid& grid, QMouseEvent& event)
{
    if (!grid.CheckAdvanceOptions(gaoSerilizerRect))
        return true;
    auto& handle = grid.Attached<TQGSerializerRect>();
    if (!handle.Dragging())
        return true;
    if (const int row = RowUnder(grid, event); row >= 0)
        handle.SetCurrCell(grid.Col(), row);
    return false;
}

bool HandleRelease(TQorvanStringGrid& grid, QMouseEvent& event)
{
    if (!grid.CheckAdvanceOptions(gaoSerilizerRect))
        return true;
    auto& handle = grid.Attached<TQGSerializerRect>();
    if (!handle.Dragging())
        return true;
    const int row = RowUnder(grid, event);
    handle.SetStopCell(grid.Col(), row >= 0 ? row : grid.Row());
    return false;
}

const bool Registered = [] {
    GridHooks& hooks = GridHooks::Registry();
    hooks.ShowColPopup = [](TQorvanGridCol& col) { PopupOf<TQGColumnPopup>(col.Grid()).ShowColPopup(col); };
    hooks.ShowColSnap = [](TQorvanStringGrid& grid, QWidget& control) {
        PopupOf<TQGColumnSnap>(grid).ShowColSnap(grid, control);
    };
    hooks.Editors = {{dtDate, EditorClass<TQG_DatePickerEditor>()},
                     {dtTime, EditorClass<TQG_TimePickerEditor>()},
                     {dtPickList, EditorClass<GridPickListEditor>()},
                     {dtMultiSelection, EditorClass<GridPickListEditor>()}};
    hooks.SideProcs[dtPic] = [](TQorvanGridCol& col) -> std::unique_ptr<TQorvanGridColSideProcs> {
        return std::make_unique<TQorvanGridColSideProcs_PIC>(col);
    };
    hooks.KeyDown.Add(ClipboardKeys);
    hooks.CellHeld.Add(HoldMenu);
    hooks.Destroying.Add([](TQorvanStringGrid& grid) { GridClipboard().OnGridDestroy(grid); });
    hooks.AfterFill.Add([](TQorvanStringGrid& grid, GridFillSource) { GridRowData::AfterFill(grid); });
    hooks.SavingLayout.Add(GridRowData::SaveInputCols);
    hooks.CellTapped.Add(OpenCellPopups);
    hooks.MousePress.Add(HandlePress);
    hooks.MouseMove.Add(HandleMove);
    hooks.MouseRelease.Add(HandleRelease);
    hooks.PaintOver.Add([](TQorvanStringGrid& grid, QPainter& painter) {
        if (grid.CheckAdvanceOptions(gaoSerilizerRect))
            grid.Attached<TQGSerializerRect>().DoDraw(painter);
    });
    hooks.LoadingLayout.Add(GridRowData::LoadInputCols);
    hooks.SavingLayout.Add(ExpressionCols::SaveLayout);
    hooks.LoadingLayout.Add(ExpressionCols::LoadLayout);
    hooks.AfterFill.Add([](TQorvanStringGrid& grid, GridFillSource) { ExpressionCols::RefreshAll(grid); });
    TQG_DynamicDataProcs::RegisterHooks();
    hooks.PleaseWait.Add([](TQorvanStringGrid& grid, bool shown) {
        QPointer<TQGOverlayFrame>& overlay = grid.Attached<PopupOfGrid<TQGOverlayFrame>>().Form;
        delete overlay;
        if (shown && grid.window() != &grid) {
            overlay = new TQGOverlayFrame(*grid.window(), grid);
            overlay->UpdateShadow();
        }
    });
    return true;
}();

}  // namespace
