// All that the grid knows of its extensions. They fill this registry when the library loads; a hook left empty is
// skipped.
#pragma once

#include "Grids/GridEvent.h"
#include "Grids/GridTypes.h"

#include <QPoint>

#include <map>
#include <memory>

class QJsonObject;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWidget;
class TQorvanGridColSideProcs;
class TQorvanGridEditor;
class DataSet;

using GridEditorClass = std::function<TQorvanGridEditor*(QWidget* parent)>;
using GridSideProcsClass = std::function<std::unique_ptr<TQorvanGridColSideProcs>(TQorvanGridCol&)>;

/// Where a fill takes its rows from; one of the two is set.
struct GridFillSource
{
    DataSet* Rows = nullptr;            ///< Its cursor follows the fill.
    const QJsonObject* Json = nullptr;  ///< The whole result before and after the fill, the row's object for each row.
};

struct GridHooks
{
    static GridHooks& Registry();

    std::function<void(TQorvanGridCol&)> ShowColPopup;
    std::function<void(TQorvanStringGrid&, QWidget& control)> ShowColSnap;

    /// What a column gets along with its data type.
    std::map<TColDataType, GridEditorClass> Editors;
    std::map<TColDataType, GridSideProcsClass> SideProcs;

    GridEvent<TQorvanStringGrid&> Created;
    GridEvent<TQorvanStringGrid&> Destroying;
    GridEvent<TQorvanStringGrid&, int, int> CellSelected;  ///< Column and row, in any grid.
    GridVeto<TQorvanStringGrid&, QKeyEvent&> KeyDown;      ///< Refusing takes the key from the grid.
    /// Presses, moves and releases on the grid's cells, in the viewport's coordinates. Refusing takes the event.
    GridVeto<TQorvanStringGrid&, QMouseEvent&> MousePress;
    GridVeto<TQorvanStringGrid&, QMouseEvent&> MouseMove;
    GridVeto<TQorvanStringGrid&, QMouseEvent&> MouseRelease;
    /// Drawing over the cells, with a painter on the viewport.
    GridEvent<TQorvanStringGrid&, QPainter&> PaintOver;
    /// A tap on a data cell (column as x, row as y) at a point in the grid's coordinates. Refusing takes the tap.
    GridVeto<TQorvanStringGrid&, QPoint, QPoint> CellTapped;
    /// A finger rests on a data cell (column as x, row as y). Refusing takes the hold from the grid.
    GridVeto<TQorvanStringGrid&, QPoint> CellHeld;

    GridEvent<TQorvanStringGrid&, GridFillSource> BeforeFill;
    GridEvent<TQorvanGridRow&, GridFillSource> RowFilled;
    GridEvent<TQorvanStringGrid&, GridFillSource> AfterFill;  ///< Not after a fill that was stopped.

    /// The busy overlay over a grid comes (true) or goes (false).
    GridEvent<TQorvanStringGrid&, bool> PleaseWait;

    /// The rows in the order of a sort by columns, or back in their first order, which a listener may rearrange before
    /// the grid takes it.
    GridEvent<TQorvanStringGrid&, std::vector<TQorvanGridRow*>&> Sorting;

    GridEvent<TQorvanStringGrid&, const QJsonObject&> LoadingLayout;  ///< Before the columns take their settings.
    GridEvent<TQorvanStringGrid&, QJsonObject&> SavingLayout;
};
