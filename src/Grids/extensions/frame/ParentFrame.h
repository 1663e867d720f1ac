// The frame that takes a data grid's place and surrounds it with its tools: the search bar, the title, the aggregates
// under the grid, the status bar, and the pivot and grouping views of the same data.
#pragma once

#include "DataBuilder/TreeStruct.h"
#include "Grids/GridObjects.h"
#include "core/ui/QorvanParentFrame.h"

#include <QPointer>
#include <QVBoxLayout>

class GridButton;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;
class QPainter;
class Tframe_DataBuilderColsList;
class TQG_ChartParentForm;
class TQG_GroupingForm;
class TQG_PivotForm;
class TQorvanGridCell;

enum TQuickSearchType
{
    qstQuickSearch,
    qstFilterSelected,
    qstFilterAll
};

enum TCloneBtnType
{
    cbtClone,
    cbtCopy
};

class TQGParentFrame;

class TParentFrameSaveElement : public TQorvanGridSaveElement
{
    Q_OBJECT
public:
    enum TParentFrameType
    {
        pftData,
        pftPivot,
        pftChart,
        pftGroup
    };
    Q_ENUM(TParentFrameType)

private:
    Q_PROPERTY(TParentFrameType ParentFrameType READ ParentFrameType WRITE SetParentFrameType)

public:
    TParentFrameSaveElement(TQorvanStringGrid& grid, TQGParentFrame& frame);
    ~TParentFrameSaveElement() override;

    TParentFrameType ParentFrameType() const;
    void SetParentFrameType(TParentFrameType type);

private:
    QPointer<TQGParentFrame> FFrameParent;
};

class TQGParentFrame : public Tfram_Parent
{
    Q_OBJECT
public:
    explicit TQGParentFrame(QWidget* owner = nullptr);
    ~TQGParentFrame() override;

    /// Makes a frame and puts the grid into it.
    static QWidget* CreateFrameClass(TQorvanStringGrid& grid);
    /// The frame that holds the grid, or null.
    static TQGParentFrame* FrameOf(const TQorvanStringGrid& grid);

    void RestoreParent() override;

    TQorvanStringGrid* DataGrid() const { return FDataGrid; }
    TGridViewType ViewType() const;
    /// The grid of the active view; null for the charts.
    TQorvanStringGrid* ViewGrid() const;

    void ShowDataView();
    void ShowPivotView();
    void ShowGroupingView();
    void ShowChartView();
    /// Draws chart number chartNo of the chart view, when it is the active view, for printing.
    void DrawChart(int chartNo, QPainter& painter, const QRectF& rect, int fontHeight);

    void SetQuickSearchType(TQuickSearchType type);
    TQuickSearchType QuickSearchType() const { return FQuickSearchType; }
    void UpdateRowStatus(int row);
    void SetShowTitleBar(bool on);
    bool ShowTitleBar() const;

    void Init2Progress(int totalParts);
    void Inc2Progress();
    void Close2Progress();
    /// The button that stops the grid's worker, over the busy overlay.
    void InitCancelProgressBtn();
    void HideCancelProgressBtn();
    QPushButton* CancelButton() const { return btnCancelProgress; }
    QWidget* ProgressPanel() const { return pnlProgress; }

    /// The kind that later frames start with.
    static TCloneBtnType& DefaultCloneBtnType();
    void SetCloneBtnType(TCloneBtnType type);
    /// A window of its own with a copy of the grid, or of its selected rows.
    QWidget* CloneGrid();

    TQG_PivotForm* PivotForm() const { return FPivotForm; }
    /// The tree of the data-builder node of that caption; an empty caption shows none.
    void ShowTree(const QString& caption);
    const TQorvanGridDataBuliderTreeNodeList& DynamicDataTreeList() const { return FDynamicDataTreeList; }
    TQG_GroupingForm* GroupingForm() const { return FGroupingForm; }
    TQG_ChartParentForm* ChartForm() const { return FChartForm; }

protected:
    void AdoptChildControl() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildSearchBar();
    void BuildStatusBar();
    void ListenToGrid();
    void ForgetGrid();
    void SearchTextChanged();
    void SearchFrom(bool forward);
    void UpdateQuickFilterButton();
    void RefreshAggregates();
    void ShowSelectionStatistics();
    void ShowFillProgress(int total, int done);
    void ShowZoom(double factor);
    void AddErrorBtn(TQorvanGridCell& cell, int code);
    void DelErrorBtn(TQorvanGridCell& cell, int code);
    void GoToLineNumber();
    void ShowView(int page);
    void PerformCloneBtn();
    void RefreshTreeFields();
    void CheckAltForChart();
    void CloseFlowCharts();
    void ShowAddionalData();
    void RefreshAddionalData(TQorvanGridRow& row);
    void BuildTreeBar();

    QPointer<TQorvanStringGrid> FDataGrid;
    TQG_PivotForm* FPivotForm = nullptr;
    TQG_GroupingForm* FGroupingForm = nullptr;
    TQG_ChartParentForm* FChartForm = nullptr;
    QPointer<TParentFrameSaveElement> FSaveElement;
    std::vector<std::function<void()>> FListeners;  // each one takes one of the frame's listeners off the grid
    int FCurrRow = 0;
    int FUpdatingSearchText = 0;
    bool FShowTitleBar = false;
    TQuickSearchType FQuickSearchType = qstQuickSearch;
    TCloneBtnType FCloneBtnType = cbtClone;

    QStackedWidget* PagesMain;
    QWidget* tabDataGrid;
    QWidget* pnlSearch;
    QWidget* pnlTitle;
    QLabel* lblTitle;
    QWidget* pnlGrid;
    QVBoxLayout* pnlGridLayout;
    QWidget* pnlTitleButtons;
    QToolButton* btnSnapColumns;
    QToolButton* btnCloneGrid;
    QLineEdit* edtSearchText;
    QToolButton* btnQuickFilter;
    QToolButton* btnClearSearch;
    QToolButton* btnGoPrivSearch;
    QToolButton* btnGoNextSearch;
    TQorvanStringGrid* grdAggregates;
    QPushButton* btnCancelProgress;
    QWidget* pnlStatus;
    QWidget* pnlHorzControls;
    QToolButton* btnAddRow;
    QToolButton* btnDeleteRow;
    QToolButton* btnFirstRow;
    QToolButton* btnPrivRow;
    QToolButton* btnNextRow;
    QToolButton* btnLastRow;
    QLineEdit* edtLineNum;
    QLabel* edtTotalLines;
    QWidget* pnlErrorBtns;
    QWidget* pnlProgress;
    QProgressBar* barProgress;
    QWidget* pnlSelectionData;
    QLabel* lblSelCount;
    QLabel* lblSelSum;
    QLabel* lblSelAvg;
    QWidget* pnlSecProgress;
    QProgressBar* barSecProgress;
    QSlider* ZoomTrack;
    QToolButton* btnZoomCaption;
    QWidget* pnlMoveBtns;
    QAction* actDataGrid;
    QAction* actPivot;
    QAction* actGrouping;
    QAction* actShowChart;
    QAction* actFullScreen;
    QAction* mnuClone;
    QAction* mnuCopyClipboard;
    QAction* mnuReplace;
    QPointer<QWidget> FlowChart_Float;
    QPointer<QWidget> FlowChart_String;
    QPointer<QWidget> AdvanceInput_Dialog;
    bool FWaitForAlt = false;
    QList<QAction*> FQuickFilterItems;
    struct ErrorBtn
    {
        TQorvanGridCell* Cell;
        int Code;
        QToolButton* Button;
    };
    std::vector<ErrorBtn> FErrorBtnList;
    TQorvanGridDataBuliderTreeNodeList FDynamicDataTreeList;
    QString FCurrDataTreeTable;  // the caption of the node whose tree is shown
    QToolButton* btnShowTree;
    QToolButton* btnAddionalData;
    QToolButton* btnHotHoverSelection;
    QToolButton* btnLevels;
    QMenu* mnuLevelsCount;
    std::vector<QPointer<Tframe_DataBuilderColsList>> FAddionalDataFramesList;
    QWidget* pnlTreeProp;
    QComboBox* cboDynamicTreeFields;
};
