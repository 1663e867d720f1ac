// The data grid of every list, document and report screen.
//
// It owns its column, row and cell objects. Column and row indexes count the fixed ones: with the usual title row the
// first data row is 1. The data side (table/) works on a grid that is never shown; the view (view/) follows it lazily.
#pragma once

#include "Grids/GridException.h"
#include "Grids/GridOptions.h"
#include "Grids/table/GridCell.h"
#include "Grids/table/GridCol.h"
#include "Grids/table/GridSelection.h"

#include <QTableView>

#include <list>

class GridEditing;
class GridLayout;
class GridModel;
class QAbstractButton;
class Tconnection;

/// A change of one cell on its way through the write path. Listeners that are asked first may alter Value.
struct GridCellChange
{
    TQorvanGridCol& Col;
    TQorvanGridRow& Row;
    QString OldValue;
    QString Value;
    bool ByUser;
};

class TQorvanStringGrid : public QTableView
{
    Q_OBJECT
public:
    using RowClass = std::function<std::unique_ptr<TQorvanGridRow>()>;
    using ColClass = std::function<std::unique_ptr<TQorvanGridCol>()>;

    /// Starts without columns, with a title row and one empty data row.
    explicit TQorvanStringGrid(QWidget* parent = nullptr);
    ~TQorvanStringGrid() override;

    /// What every new grid starts from.
    static GridClassDefaults& Defaults();

    // Columns

    int ColCount() const { return int(FCols.size()); }
    void SetColCount(int count);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int count);
    TQorvanGridCol* AddCol(const GridColSpec& spec = {.DataType = dtDefualt});
    TQorvanGridCol* AddRefCol(const QString& name);
    /// Numbers the groups of rows that the change flags delimit.
    TQorvanGridCol* AddGroupCol(const QString& name);
    TQorvanGridCol* AddRowNumCell();
    int RowNumCol() const;
    TQorvanGridCol* GetColObject(int index) const;
    TQorvanGridCol* ColByName(const QString& name) const;
    TQorvanGridCol* ColByTitle(const QString& title) const;
    TQorvanGridColList Cols() const;
    TQorvanGridColList VisibleCols() const;
    int GetFirstVisibleCol(int afterCol = -1, int fallback = -1) const;
    QStringList ColGroupList() const;
    /// Drops the data and takes the source's columns.
    void AssignCols(const TQorvanStringGrid& source);
    /// Gives every column that is not hidden its first title, width, visibility and place.
    void RestoreDefaultCols();

    /// From now on the columns share the grid's width in proportion to their widths.
    void AutoSizeColsToGridWidth();
    /// Sizes the columns to their texts; a limit of 0 is none, and fast looks at the first and last rows only.
    void AutoSizeAllCols(int minWidth = 0, int maxWidth = 0, bool fast = true);
    /// The width in which a grid fitted to its width shows every column whole, its figures at their smallest.
    int LeastFittedWidth() const;
    /// Whether every column shows each of its cells whole at full size; those whose texts wrap always do.
    bool ShowsEveryCellWhole() const;
    /// From now on the columns are sized to their texts after every batch update.
    void AutoFit();
    void CancelAutoFit();

    // Rows

    int RowCount() const { return int(FRows.size()); }
    void SetRowCount(int count);
    int FixedRows() const { return FFixedRows; }
    /// Adds or removes title rows; the data rows stay.
    void SetFixedRows(int count);
    int DataRowsCount() const { return RowCount() - FFixedRows; }
    int FirstDataRow() const { return FFixedRows; }
    int LastDataRow() const { return RowCount() - 1; }
    int FirstVisableRow() const;
    int LastVisableRow() const;
    int GetNextVisibleRow(int fromRow, int fallback = 0) const;
    TQorvanGridRow* GetRowObject(int index) const;
    /// -1 when no data row has that id.
    int GetRowByID(qint64 id) const;
    TQorvanGridRowList DataRows() const;
    const TQorvanGridRowList& VisibleRows() const;

    /// Makes the rows of class T from now on, the empty one of an empty grid included.
    template <std::derived_from<TQorvanGridRow> T>
    void SetRowClass()
    {
        DefualtRowClass = [] { return std::make_unique<T>(); };
        if (IsEmpty())
            ClearData();
    }
    template <std::derived_from<TQorvanGridRow> T>
    T* RowAs(int index) const
    {
        return dynamic_cast<T*>(GetRowObject(index));
    }

    int AddRow();
    /// Answers the new row's index.
    int InsertRow(int beforeRow);
    void DuplicateRow(int sourceRow, int destRow);
    /// These answer the number of rows deleted. An empty row takes the place of the last one.
    int DeleteRow(int row) { return DeleteRows({row}); }
    int DeleteRows(const std::vector<int>& rows);
    int DelSelectedRow();
    void AddRowAndEdit();
    void MoveSelectedRowUp() { MoveCurrentRow(-1); }
    void MoveSelectedRowDown() { MoveCurrentRow(1); }
    /// Inserts copies of the source's selected rows at the current row.
    void DoOtherGridPaste(const TQorvanStringGrid& source);
    /// Also ends the sort. The new count includes the fixed rows; one data row always remains.
    void ClearData(int newRowCount = 0, bool clearFixedRow = false);
    bool IsEmpty(bool allRowEmpty = true) const;
    bool IsRowEmpty(int row, bool allRowEmpty = true) const;
    int GetFirstEmptyRow(bool allowAdd = true, bool allRowEmpty = true);
    /// The row after the last one in use; -1 when there is none and none may be added.
    int GetLastEmptyRow(bool allowAdd = true, bool allRowEmpty = true);

    // Cells. Reading outside the grid gives an empty cell; writing there raises.

    QString GetCells(int col, int row) const;
    void SetCells(int col, int row, const QString& text) { WriteCellValue(col, row, FUserUpdate, text); }
    QString GetDisplayCell(int col, int row) const;
    Extended GetFloatCell(int col, int row) const;
    void SetFloatCell(int col, int row, Extended value);
    TQorvanGridCell* GetCellObj(int col, int row);
    /// The one way by which a cell changes. False when the value was refused.
    bool WriteCellValue(int col, int row, bool byUser, const QString& value);
    bool CanEditCell(int col, int row) const;

    /// Joins a rectangle of data cells (columns as x, rows as y), which then shows its first cell.
    void MergeCells(const QRect& cells);
    /// The merged rectangle that holds the cell, or the cell alone.
    QRect MergedRect(int col, int row) const;

    // Fills. They replace the data, and match the columns by name. A worker thread may call them, and nothing else of a
    // grid: the fill then follows on the main thread.

    void FillFromDataTable(const DataSet& dataSet);
    /// Fills the rows from "DATA".
    void FillFromSuperO(const QJsonObject& result);
    /// Builds the columns from "columns" and "datafields" first.
    void InitAndFillSuperO(const QJsonObject& result);

    // Sorting, filtering and figures

    TQorvanGridCol* SortedCol() const { return FSortList.empty() ? nullptr : FSortList.front(); }
    /// Sorts by the column's SortMode, ascending when it has none; columns sorted earlier break the ties.
    void SetSortedCol(TQorvanGridCol* col);
    void DoSort();
    /// Returns the rows to the order in which they came.
    void CancelSort();
    /// Puts the data rows into the given order, which must name each of them once.
    void ReorderRows(const TQorvanGridRowList& order);
    void RefreshFilter();
    bool IsFilterd() const;
    const QString& QuickFilterText() const { return FQuickFilterText; }
    /// Leaves the rows in which some text column matches.
    void SetQuickFilterText(const QString& text);

    TQorvanGridAggregate& AddAggregate(TQorvanGridCol& col, TGridAggregateType type, const QString& title = {});
    const std::list<TQorvanGridAggregate>& Aggergates() const { return FAggregates; }
    /// Replaces the legend of that name, if there is one.
    const TQorvanGridLegend* AddLegend(const TQorvanGridLegend& legend);
    const TQorvanGridLegend* LegendByName(const QString& name) const;
    const std::list<TQorvanGridLegend>& Legends() const { return FLegends; }
    /// The row's legend, else the column's, else null.
    const TQorvanGridLegend* GetCellLegendStyle(int col, const TQorvanGridRow& row) const;
    TQorvanGridChangeFlag& AddChangeFlag(const QString& name, const TQorvanGridColList& cols, const QColor& color);
    const std::list<TQorvanGridChangeFlag>& ChangeFlagList() const { return FChangeFlags; }
    /// The first change flag whose group ends with this row, or null.
    const TQorvanGridChangeFlag* GroupEndingAt(const TQorvanGridRow& row) const;
    /// The visible rows of the group that holds this row.
    TQorvanGridRowList GroupOf(const TQorvanGridRow& row) const;
    int GroupNumber(const TQorvanGridRow& row) const;

    // The current cell and the selection

    int Col() const;
    int Row() const { return FCurrentRow ? FCurrentRow->Row() : FFixedRows; }
    void SetCol(int col) { SetCurrent(col, Row()); }
    void SetRow(int row) { SetCurrent(Col(), row); }
    /// False when there is no such data cell, or a listener refused.
    bool SetCurrent(int col, int row);
    TQorvanGridCol* CurrColObj() const { return GetColObject(Col()); }
    TQorvanGridRow* CurrRowObj() const { return GetRowObject(Row()); }
    /// Moves off a column that is no longer visible.
    void NearestCol();
    void FirstCell() { SetCurrent(GetFirstVisibleCol(), FirstVisableRow()); }
    void FirstRow() { SetRow(FirstVisableRow()); }
    void LastRow() { SetRow(LastVisableRow()); }
    void PrivRow() { StepRows(-1); }
    void NextRow(bool allowAddRow = false);
    /// Moves to the next visible cell whose text contains the given one, wrapping round.
    bool SelectNearestCell(const QString& text, bool forward = true, bool fromStart = false);
    /// Remembers the current row: the row object wherever it moves, or just its index.
    void SetBookmark(bool byRowObj = true);
    void RestoreBookmark();
    TQorvanGridSelectionList& SelectionList() { return FSelection; }
    const TQorvanGridSelectionList& SelectionList() const { return FSelection; }
    TQorvanGridRowList SelectedRows() const { return FSelection.SelectionRows(); }
    void SelectAllRows() { FSelection.SelectAllRows(); }
    void UnSelectAllRows() { FSelection.Clear(); }

    // Batch updates nest; GridUpdate is their scope guard. Writes inside a user update count as the user's.

    void BeginUpdate(bool isUserUpdate = false);
    void EndUpdate();
    bool IsUpdateing() const { return FUpdateDepth > 0; }
    /// The batch update of the first grid whose ConnectedThread is that name.
    static void BeginUpdateByThreadName(const QString& threadName);
    static void EndUpdateByThreadName(const QString& threadName);
    /// Stops the worker of ConnectedThread: it delivers nothing more, and its statement is cancelled on the server.
    /// False when no such worker runs.
    bool DoKillConnectedThread();

    // The user's layout, kept under the names of the grid and its window

    /// Writes at once. Without a name, a connection or a user there is nothing to keep it under, and nothing is done.
    void SaveGrid();
    /// Columns that are built later by InitAndFillSuperO take the layout too.
    void LoadGrid();
    bool IsLoading() const;
    GridLayout& Layout() const { return *FLayout; }
    /// The class-level save options, completed from this grid and the application.
    TssClassSaveOptions StorageOptions() const;
    /// The grid's own connection, else the default one, else the application's; null without any.
    Tconnection* GetMyConnection() const;

    // The view

    const GridColors& Colors() const { return FColors; }
    void SetColors(const GridColors& colors);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int height);
    void SetScrollBars(bool visible);
    double Zoom() const { return FZoom; }
    void SetZoom(double factor);
    /// In the grid's own coordinates; empty for a cell that is not visible.
    QRect CellRect(int col, int row);
    /// The column and row under a point of the grid; (-1, -1) outside the cells.
    QPoint CellAt(QPoint point);
    /// Draws one cell with any painter, on screen or off; without `live` it shows no selection, press or filter button.
    void PaintCell(QPainter& painter, int col, int row, const QRect& rect, bool live = false) const;
    /// Shows the effect of changes to plain members, such as Options or a column's WrapText.
    void Refresh();
    void ShowHintBisideCell(int col, int row, const QString& text);
    void HideHints();
    /// A click on the button opens the column chooser.
    void SetColSnapControl(QAbstractButton* button);
    /// No host frame, filter, sort, multi-selection or automatic sizing.
    void SetSimpleMode();
    bool CheckAdvanceOptions(TGridAdvanceOption option, bool onlyClass = false) const;
    /// The row and the column of the cell under the mouse stand out; only where the class's advance option allows it,
    /// as it does the host frame's button that switches it.
    bool HotHoverSelection() const { return FHotHoverSelection; }
    void SetHotHoverSelection(bool on);
    /// The cell under the mouse while the hot-hover selection is on, else (-1, -1).
    QPoint HotCell() const { return FHotCell; }
    /// Ends what follows the mouse over the cells.
    void DoMouseLeave();
    /// The part of the host frame is allowed by the grid and by its class.
    bool CheckFrameSpecification(TFrameSpecification part) const;

    /// Counted: each call that shows the overlay needs one that hides it. The last batch update to end hides it too.
    void ShowPleaseWaitOverlay(bool show);
    bool PleaseWaitShown() const { return FPleaseWait > 0; }

    bool EditorMode() const;
    /// Switching it off keeps what was typed.
    void SetEditorMode(bool on);
    QString EditorOrginalText() const;
    GridEditing& Editing() { return *FEditing; }

    /// The grid's one object of class T, made on first use.
    template <std::derived_from<TQorvanGridObject> T>
    T& Attached()
    {
        // Most children are the view's own widgets; the cheap meta-object test passes them by before the cast.
        for (QObject* child : children())
            if (auto* object = qobject_cast<TQorvanGridObject*>(child))
                if (auto* found = dynamic_cast<T*>(object))
                    return *found;
        return *new T(*this);
    }

    GridOptions Options;
    GridKeyEvents KeyEvents;
    TQorvanGridSaveOptions SaveOptions;
    TQorvanGridClipboardOptions ClipboardOptions;
    bool PastingMode = false;  ///< While a paste writes its cells.
    std::set<TGridAdvanceOption> AdvanceOptions;
    std::set<TFrameSpecification> FrameSpecifications{AllFrameSpecifications.begin(), AllFrameSpecifications.end()};
    bool AllowFilter = true;
    bool AllowSort = true;
    bool AllowMultiSelect = true;
    bool ReadOnly = false;
    bool ShowBlankValue = true;  ///< A zero shows as a blank.
    /// The picture of the amounts of a report result whose column brings none, as the company shows amounts.
    QString AmountFormat;
    bool FixDuplicateColNames = false;
    int AutoSizeOffset = 0;  ///< Added to the width that the columns share.
    /// For a result that is only read. In a grid fitted to its width, what a column does not hold of its share goes to
    /// the texts that lack room, and where they lack it even so, the columns that hold nothing give up even that of
    /// their titles: such a column can no longer be tapped. Where the grid scrolls even so, each column shows what it
    /// holds whole, up to the grid's width. Measuring what each column holds costs about a millisecond
    /// at each fit, which screens that fit often, such as the clients', are spared.
    bool EmptyColsGiveWay = false;
    /// How small a fit to the grid's width may draw the figures before the grid scrolls instead, down to the smallest
    /// that the painter draws (0); 1 keeps them at their size, for a result whose many narrow columns of figures would
    /// otherwise be drawn too small to read.
    double LeastFigureScale = 0;
    QString GridTitle;
    QString ConnectedThread;
    Tconnection* Connection = nullptr;
    RowClass DefualtRowClass;
    ColClass DefualtColClass;
    GridFrameClass ParentFrameClass;
    QPointer<QWidget> ParentFrame;

    GridEvent<int, int> OnClickCell;        ///< Row, then column; also on the title row.
    GridEvent<int, int> OnDblClickCell;     ///< Row, then column.
    GridVeto<int, int> OnSelectCell;        ///< Column, then row.
    GridEvent<int, int> OnAfterSelectCell;  ///< The column and the row that were left.
    GridEvent<TQorvanGridRow&> OnAfterSelectRow;
    GridEvent<TQorvanGridCol&> OnAfterSelectCol;
    GridEvent<> OnSelectedRowsChanged;
    GridEvent<> OnUpdateCellsSelection;
    GridVeto<GridCellChange&> OnCellChanging;
    GridEvent<const GridCellChange&> OnCellChanged;
    GridEvent<const GridCellChange&> OnAfterUserCellChanged;
    GridEvent<TQorvanGridCell&, int> OnSetErrorCell;
    GridEvent<TQorvanGridCell&, int> OnUnSetErrorCell;
    GridEvent<int, RowClass&> OnCreateRowClass;
    GridEvent<int> OnAfterInsertRow;
    GridVeto<TQorvanGridRow&> OnBeforeDeleteRow;
    GridEvent<int> OnAfterDeleteRow;
    GridEvent<> OnBeginUpdate;
    GridEvent<> OnEndUpdate;
    GridVeto<int, int> OnFillProgress;  ///< Rows in all and rows done; refusing stops the fill.
    GridEvent<const TQorvanGridAggregate&> OnBeforeAggregateCalc;
    GridEvent<const TQorvanGridAggregate&, Extended&> OnAfterAggregateCalc;
    GridEvent<TQorvanGridEditor&, TQorvanGridCell&> OnUpdateCustomEditor;
    /// The user asks to give many cells of the cell's column one new value; a listener that opens the input answers
    /// false, and those after it are not asked.
    GridVeto<TQorvanGridCell&> OnAdvanceInputClick;
    GridVeto<QKeyEvent&> OnKeyDown;
    GridEvent<double> OnZoom;
    GridEvent<GridPasteRequest&> OnBeforePasteTrigger;
    GridEvent<GridPasteCell&> OnPasteCell;
    GridEvent<int, int, const QString&, const QString&> OnAfterPaste;  ///< Column, row, old value, value.
    GridEvent<const QString&, TGridPasteSource> OnAfterPasteTrigger;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class TQorvanGridCol;
    friend class TQorvanGridRow;
    friend class GridEditing;
    friend class GridHeader;
    friend class GridLayout;
    friend class GridPainter;

    enum class Fit
    {
        None,
        GridWidth,
        Contents
    };
    struct Merge
    {
        TQorvanGridCol* Col;
        TQorvanGridRow* Row;
        QSize Span;
        QRect Cells() const { return {QPoint(Col->ColIndex(), Row->Row()), Span}; }
    };

    // table/
    std::unique_ptr<TQorvanGridRow> MakeRow(int index);
    void RemoveRows(const std::function<bool(const TQorvanGridRow&)>& doomed);
    void RemoveAllRows();
    void RemoveLastCol();
    void ReorderCols(const TQorvanGridColList& order);
    void ArrangeCols(const std::function<double(const TQorvanGridCol&)>& rank);
    void IndexRows(int from = 0);
    void RowsChanged();
    void MoveCurrentRow(int step);
    void LeaveInvisibleRow();
    void StepRows(int count);
    void StepCols(int step);
    int VisiblePosition(const TQorvanGridRow& row) const;

    void Fill(GridFillSource source, int count, const std::function<void(TQorvanGridRow&, int)>& fillRow);
    void BuildColsFromSuperO(const QJsonObject& result);

    // view/
    void SetUpView();
    void SyncView();
    void SyncCols();
    void FitColsToWidth();
    int ContentWidth(const TQorvanGridCol& col, bool fast) const;
    void FitRowsOnScreen();
    void ScrollToCurrent();
    void RevealCurrent();
    void PrepareFirstShow();
    void PaintOverCells(QPainter& painter);
    int PinnedWidthBefore(int col) const;
    bool IsPinned(const TQorvanGridCol& col) const;
    QRect ColStrip(int col) const;
    int ColAt(int viewportX) const;
    void Tap(QPoint cell, Qt::KeyboardModifiers modifiers, QPoint at);
    void TapTitle(QPoint cell, bool onFilterButton);
    bool SelectByUser(QPoint cell, Qt::KeyboardModifiers modifiers);
    void FollowCurrentWithSelection(QPoint from, bool extend);
    bool HandleMoveKey(const QKeyEvent& event);
    /// The cell under the mouse, at that point of the viewport, is marked while the hot-hover selection is on.
    void HoverAt(QPoint inViewport);
    bool HandleEditKey(const QKeyEvent& event);
    void EnterNextCell();

    std::vector<std::unique_ptr<TQorvanGridCol>> FCols;
    std::vector<std::unique_ptr<TQorvanGridRow>> FRows;
    int FFixedCols = 0;
    int FFixedRows = 1;
    int FNextUnsortedOrder = 0;
    mutable std::optional<TQorvanGridRowList> FVisibleRows;
    TQorvanGridColList FSortList;
    QString FQuickFilterText;
    std::vector<Merge> FMerges;
    std::list<TQorvanGridAggregate> FAggregates;
    std::list<TQorvanGridLegend> FLegends;
    std::list<TQorvanGridChangeFlag> FChangeFlags;

    TQorvanGridCol* FCurrentCol = nullptr;
    TQorvanGridRow* FCurrentRow = nullptr;
    TQorvanGridRow* FBookmarkRow = nullptr;
    int FBookmarkIndex = -1;
    TQorvanGridSelectionList FSelection{*this};
    int FUpdateDepth = 0;
    int FPleaseWait = 0;
    bool FUserUpdate = false;
    std::unique_ptr<GridLayout> FLayout;

    GridModel* FModel = nullptr;
    GridEditing* FEditing = nullptr;
    GridColors FColors;
    int FDefaultRowHeight = 44;
    double FZoom = 1;
    Fit FFit = Fit::None;
    bool FViewStale = false;
    bool FSyncing = false;
    bool FRevealCurrent = false;
    bool FShownBefore = false;
    QPoint FPressedCell{-1, -1};
    QPoint FPressedAt;
    int FPresses = 0;  // a held press shows its cell's whole text, unless another press or a drag came meanwhile
    QPoint FAnchorCell{-1, -1};
    bool FHotHoverSelection = false;
    QPoint FHotCell{-1, -1};
    QPoint FHoverPoint;  // where the mouse was last seen over the viewport
    QMetaObject::Connection FColSnapClick;
};

/// A batch update for the length of a scope.
class GridUpdate
{
public:
    explicit GridUpdate(TQorvanStringGrid& grid, bool isUserUpdate = false) : FGrid(grid)
    {
        grid.BeginUpdate(isUserUpdate);
    }
    ~GridUpdate() { FGrid.EndUpdate(); }
    Q_DISABLE_COPY_MOVE(GridUpdate)

private:
    TQorvanStringGrid& FGrid;
};
