#include "Grids/extensions/frame/ParentFrame.h"

#include "DataBuilder/ColsList.h"
#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/AdvanceReplace.h"
#include "Grids/extensions/FlowForms.h"
#include "Grids/extensions/QuickCharts.h"
#include "Grids/extensions/frame/ChartForm.h"
#include "Grids/extensions/frame/GroupingForm.h"
#include "Grids/extensions/frame/PivotForm.h"
#include "core/AccProcs.h"
#include "core/ui/Look.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace {

enum Page
{
    PageData,
    PageCharts,
    PagePivot,
    PageGrouping
};

QToolButton* ToolButton(const QString& name, const QString& text, Tag hint)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(TAccProcs::TranslateLang(hint));
    button->setMinimumSize(36, 36);
    button->setAutoRaise(true);
    return button;
}

QString Amount(Extended value)
{
    return TAccProcs::FloatToStr(value);
}

/// The selected cells as lines of tab-separated texts, with the titles of their columns first when asked.
QString SelectionText(const TQorvanStringGrid& grid, bool withHeaders)
{
    const TQorvanGridSelectionList& selection = grid.SelectionList();
    const QRect bounds(selection.MinCoord(), selection.MaxCoord());
    QStringList lines;
    if (withHeaders) {
        QStringList titles;
        for (int col = bounds.left(); col <= bounds.right(); ++col)
            if (grid.GetColObject(col)->Visible())
                titles << grid.GetColObject(col)->Title();
        lines << titles.join(u'\t');
    }
    for (const TQorvanGridRow* row : grid.VisibleRows()) {
        if (row->Row() < bounds.top() || row->Row() > bounds.bottom())
            continue;
        QStringList texts;
        bool any = false;
        for (int col = bounds.left(); col <= bounds.right(); ++col) {
            const TQorvanGridCol* column = grid.GetColObject(col);
            if (!column->Visible())
                continue;
            const bool selected = selection.IsContainCell(col, row->Row());
            any |= selected;
            texts << (selected ? column->DisplayText(*row) : QString());
        }
        if (any)
            lines << texts.join(u'\t');
    }
    return lines.join(u'\n');
}

}  // namespace

// The save element

TParentFrameSaveElement::TParentFrameSaveElement(TQorvanStringGrid& grid, TQGParentFrame& frame)
    : TQorvanGridSaveElement(grid, "ParentFrame"), FFrameParent(&frame)
{
}

TParentFrameSaveElement::~TParentFrameSaveElement()
{
    if (FFrameParent)
        Save();
}

TParentFrameSaveElement::TParentFrameType TParentFrameSaveElement::ParentFrameType() const
{
    if (!FFrameParent)
        return pftData;
    switch (FFrameParent->ViewType()) {
    case gvtPivot:
        return pftPivot;
    case gvtGroup:
        return pftGroup;
    case gvtChart:
        return pftChart;
    default:
        return pftData;
    }
}

void TParentFrameSaveElement::SetParentFrameType(TParentFrameType type)
{
    if (!FFrameParent)
        return;
    switch (type) {
    case pftPivot:
        FFrameParent->ShowPivotView();
        break;
    case pftGroup:
        FFrameParent->ShowGroupingView();
        break;
    case pftChart:
        FFrameParent->ShowChartView();
        break;
    default:
        FFrameParent->ShowDataView();
        break;
    }
}

// Building the frame

TCloneBtnType& TQGParentFrame::DefaultCloneBtnType()
{
    static TCloneBtnType kind = cbtClone;
    return kind;
}

TQGParentFrame::TQGParentFrame(QWidget* owner)
    : Tfram_Parent(owner), PagesMain(new QStackedWidget), tabDataGrid(new QWidget), pnlSearch(new QWidget),
      pnlTitle(new QWidget), lblTitle(new QLabel), pnlGrid(new QWidget), pnlGridLayout(new QVBoxLayout(pnlGrid)),
      pnlTitleButtons(new QWidget), grdAggregates(new TQorvanStringGrid), btnCancelProgress(new QPushButton(pnlGrid)),
      pnlStatus(new QWidget)
{
    setObjectName("QGParentFrame");
    actDataGrid = new QAction(TAccProcs::TranslateLang(8707_tag), this);
    actPivot = new QAction(TAccProcs::TranslateLang(8552_tag), this);
    actGrouping = new QAction(TAccProcs::TranslateLang(8554_tag), this);
    actFullScreen = new QAction(TAccProcs::TranslateLang(7388_tag), this);
    actShowChart = new QAction(TAccProcs::TranslateLang(8553_tag), this);
    actShowChart->setObjectName("actShowChart");
    connect(actShowChart, &QAction::triggered, this, &TQGParentFrame::ShowChartView);
    actDataGrid->setObjectName("actDataGrid");
    actPivot->setObjectName("actPivot");
    actGrouping->setObjectName("actGrouping");
    actFullScreen->setObjectName("actFullScreen");
    connect(actDataGrid, &QAction::triggered, this, &TQGParentFrame::ShowDataView);
    connect(actPivot, &QAction::triggered, this, &TQGParentFrame::ShowPivotView);
    connect(actGrouping, &QAction::triggered, this, &TQGParentFrame::ShowGroupingView);
    connect(actFullScreen, &QAction::triggered, this, [this] { SetFullScreen(!FullScreen()); });

    PagesMain->setObjectName("PagesMain");
    for (int page = 0; page < 4; ++page)
        PagesMain->addWidget(page == PageData ? tabDataGrid : new QWidget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PagesMain);

    BuildSearchBar();
    BuildTreeBar();
    pnlTitle->setObjectName("pnlTitle");
    lblTitle->setObjectName("lblTitle");
    auto* titleLayout = new QHBoxLayout(pnlTitle);
    titleLayout->setContentsMargins(4, 0, 4, 0);
    titleLayout->addWidget(lblTitle, 1);
    QFont bold = lblTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lblTitle->setFont(bold);
    pnlTitle->hide();
    pnlSearch->installEventFilter(this);
    pnlTitle->installEventFilter(this);

    pnlGrid->setObjectName("pnlGrid");
    pnlGridLayout->setContentsMargins(0, 0, 0, 0);
    pnlGridLayout->setSpacing(0);
    grdAggregates->setObjectName("grdAggregates");
    grdAggregates->ParentFrameClass = nullptr;
    grdAggregates->SetSimpleMode();
    grdAggregates->ReadOnly = true;
    grdAggregates->SaveOptions.AutoLoad = grdAggregates->SaveOptions.AutoSave = false;
    grdAggregates->SetFixedRows(0);
    grdAggregates->SetDefaultRowHeight(28);
    grdAggregates->SetScrollBars(false);
    grdAggregates->hide();
    pnlGridLayout->addWidget(grdAggregates);

    btnCancelProgress->setObjectName("btnCancelProgress");
    btnCancelProgress->hide();
    connect(btnCancelProgress, &QPushButton::clicked, this, [this] {
        if (!FDataGrid || FDataGrid->ConnectedThread.isEmpty())
            return;
        btnCancelProgress->setEnabled(false);
        FDataGrid->DoKillConnectedThread();
        if (!FDataGrid->IsUpdateing())
            while (FDataGrid->PleaseWaitShown())
                FDataGrid->ShowPleaseWaitOverlay(false);
        HideCancelProgressBtn();
    });

    BuildStatusBar();
    auto* data = new QVBoxLayout(tabDataGrid);
    data->setContentsMargins(0, 0, 0, 0);
    data->setSpacing(0);
    data->addWidget(pnlSearch);
    data->addWidget(pnlTitle);
    data->addWidget(pnlTreeProp);
    data->addWidget(pnlGrid, 1);
    data->addWidget(pnlStatus);

    FCloneBtnType = DefaultCloneBtnType();
    SetCloneBtnType(FCloneBtnType);
}

void TQGParentFrame::BuildSearchBar()
{
    pnlSearch->setObjectName("pnlSearch");
    auto* bar = new QHBoxLayout(pnlSearch);
    bar->setContentsMargins(2, 2, 2, 2);
    btnSnapColumns = ToolButton("btnSnapColumns", QString(u'\u2630'), 6560_tag);
    btnCloneGrid = ToolButton("btnCloneGrid", QString(u'\u29C9'), 9157_tag);
    btnCloneGrid->setPopupMode(QToolButton::MenuButtonPopup);
    auto* cloneMenu = new QMenu(btnCloneGrid);
    cloneMenu->setObjectName("pmCopyOptions");
    mnuClone = cloneMenu->addAction(TAccProcs::TranslateLang(9157_tag));
    mnuClone->setObjectName("mnuClone");
    mnuCopyClipboard = cloneMenu->addAction(TAccProcs::TranslateLang(5319_tag));
    mnuCopyClipboard->setObjectName("mnuCopyClipboard");
    mnuReplace = cloneMenu->addAction(TAccProcs::TranslateLang(96_tag));
    mnuReplace->setObjectName("mnuReplace");
    connect(mnuReplace, &QAction::triggered, this, [this] {
        if (FDataGrid)
            Tfrm_QGAdvanceReplace::ShowAdvanceReplace(*FDataGrid, FDataGrid->Col(), FDataGrid->Row());
    });
    btnCloneGrid->setMenu(cloneMenu);
    connect(mnuClone, &QAction::triggered, this, [this] {
        SetCloneBtnType(cbtClone);
        PerformCloneBtn();
    });
    connect(mnuCopyClipboard, &QAction::triggered, this, [this] {
        SetCloneBtnType(cbtCopy);
        PerformCloneBtn();
    });
    connect(btnCloneGrid, &QToolButton::clicked, this, &TQGParentFrame::PerformCloneBtn);

    edtSearchText = new QLineEdit;
    edtSearchText->setObjectName("edtSearchText");
    edtSearchText->setAlignment(Qt::AlignCenter);
    edtSearchText->setMinimumHeight(36);
    edtSearchText->installEventFilter(this);
    connect(edtSearchText, &QLineEdit::textChanged, this, &TQGParentFrame::SearchTextChanged);
    btnQuickFilter = ToolButton("btnQuickFilter", QString(u'\u2315'), 174_tag);
    btnQuickFilter->setPopupMode(QToolButton::InstantPopup);
    auto* filterMenu = new QMenu(btnQuickFilter);
    filterMenu->setObjectName("mnuQuickFilter");
    const std::pair<QString, QString> items[] = {{"mnuQuickFind", TAccProcs::TranslateLang(8573_tag)},
                                                 {"mnuFilterSelected", TAccProcs::TranslateLang(8562_tag)},
                                                 {"mnuFilterAll", TAccProcs::TranslateLang(8579_tag)}};
    for (int type = qstQuickSearch; type <= qstFilterAll; ++type) {
        QAction* item = filterMenu->addAction(items[type].second);
        item->setObjectName(items[type].first);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, type] {
            SetQuickSearchType(TQuickSearchType(type));
            edtSearchText->setFocus();
        });
        FQuickFilterItems << item;
    }
    FQuickFilterItems[0]->setShortcut(Qt::Key_F3);
    FQuickFilterItems[1]->setShortcut(Qt::CTRL | Qt::Key_F3);
    btnQuickFilter->setMenu(filterMenu);
    btnClearSearch = ToolButton("btnClearSearch", QString(u'\u2715'), 8575_tag);
    btnGoPrivSearch = ToolButton("btnGoPrivSearch", QString(u'\u25B2'), 8576_tag);
    btnGoNextSearch = ToolButton("btnGoNextSearch", QString(u'\u25BC'), 8577_tag);
    connect(btnClearSearch, &QToolButton::clicked, this, [this] {
        edtSearchText->clear();
        if (FDataGrid)
            FDataGrid->setFocus();
    });
    connect(btnGoNextSearch, &QToolButton::clicked, this, [this] { SearchFrom(true); });
    connect(btnGoPrivSearch, &QToolButton::clicked, this, [this] { SearchFrom(false); });

    pnlTitleButtons->setObjectName("pnlTitleButtons");
    auto* views = new QHBoxLayout(pnlTitleButtons);
    views->setContentsMargins(0, 0, 0, 0);
    for (QAction* action : {actDataGrid, actShowChart, actPivot, actGrouping, actFullScreen}) {
        auto* button = new QToolButton;
        button->setObjectName("btn" + action->objectName().mid(3));
        button->setDefaultAction(action);
        button->setMinimumHeight(36);
        views->addWidget(button);
    }
    btnShowTree = ToolButton("btnShowTree", QString(u'\u2A4B'), 8747_tag);
    btnShowTree->setCheckable(true);
    btnShowTree->hide();
    bar->addWidget(btnSnapColumns);
    bar->addWidget(btnCloneGrid);
    bar->addWidget(btnShowTree);
    btnAddionalData = ToolButton("btnAddionalData", QString(u'\u24D8'), 1400_tag);
    btnAddionalData->hide();
    connect(btnAddionalData, &QToolButton::clicked, this, &TQGParentFrame::ShowAddionalData);
    bar->addWidget(btnAddionalData);
    btnHotHoverSelection = ToolButton("btnHotHoverSelection", QString(u'\u254B'), 8758_tag);
    btnHotHoverSelection->setCheckable(true);
    connect(btnHotHoverSelection, &QToolButton::toggled, this, [this](bool on) {
        if (!FDataGrid)
            return;
        FDataGrid->SetHotHoverSelection(on);
        const QSignalBlocker quiet(btnHotHoverSelection);
        btnHotHoverSelection->setChecked(FDataGrid->HotHoverSelection());
    });
    bar->addWidget(btnHotHoverSelection);
    bar->addStretch();
    bar->addWidget(btnQuickFilter);
    bar->addWidget(edtSearchText, 2);
    bar->addWidget(btnClearSearch);
    bar->addWidget(btnGoPrivSearch);
    bar->addWidget(btnGoNextSearch);
    bar->addStretch();
    bar->addWidget(pnlTitleButtons);
    SetQuickSearchType(qstQuickSearch);
}

void TQGParentFrame::BuildStatusBar()
{
    pnlStatus->setObjectName("pnlStatus");
    auto* bar = new QHBoxLayout(pnlStatus);
    bar->setContentsMargins(2, 0, 2, 0);

    pnlHorzControls = new QWidget;
    pnlHorzControls->setObjectName("pnlHorzControls");
    auto* nav = new QHBoxLayout(pnlHorzControls);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(0);
    btnDeleteRow = ToolButton("btnDeleteRow", "-", 8580_tag);
    btnAddRow = ToolButton("btnAddRow", "+", 8581_tag);
    btnFirstRow = ToolButton("btnFirstRow", QString(u'\u23EE'), 8582_tag);
    btnPrivRow = ToolButton("btnPrivRow", QString(u'\u25C0'), 8583_tag);
    edtLineNum = new QLineEdit;
    edtLineNum->setObjectName("edtLineNum");
    edtLineNum->setAlignment(Qt::AlignCenter);
    edtLineNum->setValidator(new QIntValidator(0, std::numeric_limits<int>::max(), edtLineNum));
    edtLineNum->installEventFilter(this);
    connect(edtLineNum, &QLineEdit::returnPressed, this, &TQGParentFrame::GoToLineNumber);
    btnNextRow = ToolButton("btnNextRow", QString(u'\u25B6'), 8584_tag);
    btnLastRow = ToolButton("btnLastRow", QString(u'\u23ED'), 8585_tag);
    edtTotalLines = new QLabel;
    edtTotalLines->setObjectName("edtTotalLines");
    edtTotalLines->hide();
    for (QWidget* widget : std::initializer_list<QWidget*>{btnDeleteRow, btnAddRow, btnFirstRow, btnPrivRow, edtLineNum,
                                                           btnNextRow, btnLastRow, edtTotalLines})
        nav->addWidget(widget);
    const auto onGrid = [this](auto step) {
        return [this, step] {
            if (!FDataGrid)
                return;
            step(*FDataGrid);
            FDataGrid->setFocus();
        };
    };
    connect(btnFirstRow, &QToolButton::clicked, this, onGrid([](TQorvanStringGrid& grid) { grid.FirstRow(); }));
    connect(btnPrivRow, &QToolButton::clicked, this, onGrid([](TQorvanStringGrid& grid) { grid.PrivRow(); }));
    connect(btnNextRow, &QToolButton::clicked, this, onGrid([](TQorvanStringGrid& grid) { grid.NextRow(false); }));
    connect(btnLastRow, &QToolButton::clicked, this, onGrid([](TQorvanStringGrid& grid) { grid.LastRow(); }));
    connect(btnAddRow, &QToolButton::clicked, this,
            onGrid([](TQorvanStringGrid& grid) { grid.SetRow(grid.InsertRow(grid.Row())); }));
    connect(btnDeleteRow, &QToolButton::clicked, this,
            onGrid([](TQorvanStringGrid& grid) { grid.DeleteRow(grid.Row()); }));

    pnlErrorBtns = new QWidget;
    pnlErrorBtns->setObjectName("pnlErrorBtns");
    (new QHBoxLayout(pnlErrorBtns))->setContentsMargins(0, 0, 0, 0);
    pnlErrorBtns->hide();

    pnlProgress = new QWidget;
    pnlProgress->setObjectName("pnlProgress");
    barProgress = new QProgressBar;
    (new QHBoxLayout(pnlProgress))->addWidget(barProgress);
    pnlProgress->layout()->setContentsMargins(0, 0, 0, 0);
    pnlProgress->hide();

    pnlSelectionData = new QWidget;
    pnlSelectionData->setObjectName("pnlSelectionData");
    auto* selection = new QHBoxLayout(pnlSelectionData);
    selection->setContentsMargins(0, 0, 0, 0);
    auto* btnCopySelection = ToolButton("btnCopySelection", QString(u'\u2398'), 8586_tag);
    connect(btnCopySelection, &QToolButton::clicked, this, [this] {
        if (FDataGrid)
            QApplication::clipboard()->setText(SelectionText(*FDataGrid, false));
    });
    lblSelCount = new QLabel;
    lblSelSum = new QLabel;
    lblSelAvg = new QLabel;
    lblSelCount->setObjectName("lblSelCount");
    lblSelSum->setObjectName("lblSelSum");
    lblSelAvg->setObjectName("lblSelAvg");
    for (QWidget* widget : std::initializer_list<QWidget*>{btnCopySelection, lblSelCount, lblSelSum, lblSelAvg})
        selection->addWidget(widget);
    pnlSelectionData->hide();

    pnlSecProgress = new QWidget;
    pnlSecProgress->setObjectName("pnlSecProgress");
    barSecProgress = new QProgressBar;
    (new QHBoxLayout(pnlSecProgress))->addWidget(barSecProgress);
    pnlSecProgress->layout()->setContentsMargins(0, 0, 0, 0);
    pnlSecProgress->hide();

    auto* pnlZoomTools = new QWidget;
    pnlZoomTools->setObjectName("pnlZoomTools");
    auto* zoom = new QHBoxLayout(pnlZoomTools);
    zoom->setContentsMargins(0, 0, 0, 0);
    auto* btnZoomOut = ToolButton("btnZoomOut", "-", 8587_tag);
    auto* btnZoomIN = ToolButton("btnZoomIN", "+", 8588_tag);
    btnZoomCaption = ToolButton("btnZoomCaption", "100%", 8589_tag);
    ZoomTrack = new QSlider(Qt::Horizontal);
    ZoomTrack->setObjectName("ZoomTrack");
    ZoomTrack->setRange(-50, 50);
    ZoomTrack->setFixedWidth(120);
    for (QWidget* widget : std::initializer_list<QWidget*>{btnZoomOut, ZoomTrack, btnZoomIN, btnZoomCaption})
        zoom->addWidget(widget);
    connect(btnZoomOut, &QToolButton::clicked, this, [this] {
        if (FDataGrid)
            FDataGrid->SetZoom(FDataGrid->Zoom() - 0.1);
    });
    connect(btnZoomIN, &QToolButton::clicked, this, [this] {
        if (FDataGrid)
            FDataGrid->SetZoom(FDataGrid->Zoom() + 0.1);
    });
    connect(btnZoomCaption, &QToolButton::clicked, this, [this] {
        if (FDataGrid)
            FDataGrid->SetZoom(1);
    });
    connect(ZoomTrack, &QSlider::valueChanged, this, [this](int p) {
        if (FDataGrid && ZoomTrack->isSliderDown())
            FDataGrid->SetZoom(p > 0 ? 1 + 3.0 * p / 100 : 1 - std::abs(p) / 100.0);
    });
    connect(ZoomTrack, &QSlider::sliderReleased, this, [this] {
        const int p = ZoomTrack->value();
        if (FDataGrid)
            FDataGrid->SetZoom(p > 0 ? 1 + 3.0 * p / 100 : 1 - std::abs(p) / 100.0);
    });

    pnlMoveBtns = new QWidget;
    pnlMoveBtns->setObjectName("pnlMoveBtns");
    auto* move = new QHBoxLayout(pnlMoveBtns);
    move->setContentsMargins(0, 0, 0, 0);
    auto* btnMoveDown = ToolButton("btnMoveDown", QString(u'\u2193'), 8590_tag);
    auto* btnMoveUp = ToolButton("btnMoveUp", QString(u'\u2191'), 8591_tag);
    move->addWidget(btnMoveDown);
    move->addWidget(btnMoveUp);
    connect(btnMoveDown, &QToolButton::clicked, this, [this] {
        if (FDataGrid)
            FDataGrid->MoveSelectedRowDown();
    });
    connect(btnMoveUp, &QToolButton::clicked, this, [this] {
        if (FDataGrid)
            FDataGrid->MoveSelectedRowUp();
    });

    for (QWidget* widget : {pnlHorzControls, pnlErrorBtns, pnlProgress, pnlSelectionData, pnlSecProgress})
        bar->addWidget(widget);
    bar->addStretch();
    bar->addWidget(pnlZoomTools);
    bar->addWidget(pnlMoveBtns);
}

TQGParentFrame::~TQGParentFrame()
{
    ForgetGrid();
    delete FSaveElement;
}

QWidget* TQGParentFrame::CreateFrameClass(TQorvanStringGrid& grid)
{
    auto* frame = new TQGParentFrame(grid.parentWidget());
    frame->SwapParent(&grid);
    return frame;
}

TQGParentFrame* TQGParentFrame::FrameOf(const TQorvanStringGrid& grid)
{
    return qobject_cast<TQGParentFrame*>(grid.ParentFrame.data());
}

// Taking the grid in

void TQGParentFrame::AdoptChildControl()
{
    auto* grid = qobject_cast<TQorvanStringGrid*>(FChildControl.data());
    if (!grid)
        return;
    FDataGrid = grid;
    grid->setParent(pnlGrid);
    pnlGridLayout->insertWidget(0, grid, 1);
    grid->setFrameShape(QFrame::NoFrame);
    grid->SetColSnapControl(btnSnapColumns);
    btnSnapColumns->setVisible(grid->CheckFrameSpecification(fsSnapButton));
    btnCloneGrid->setVisible(grid->CheckFrameSpecification(fsCloneBtn));
    actPivot->setVisible(grid->CheckFrameSpecification(fsPivot));
    actGrouping->setVisible(grid->CheckFrameSpecification(fsGroup));
    actFullScreen->setVisible(grid->CheckFrameSpecification(fsFullScreen));
    actShowChart->setVisible(grid->CheckFrameSpecification(fsChart));
    pnlSearch->setVisible(grid->CheckFrameSpecification(fsSearchBar));
    btnHotHoverSelection->setVisible(grid->CheckAdvanceOptions(gaoHotHoverSelection, true) &&
                                     grid->CheckFrameSpecification(fsSnapButton));
    pnlStatus->setVisible(grid->CheckFrameSpecification(fsStatusBar));
    FShowTitleBar = grid->CheckFrameSpecification(fsTitleBar);
    setLayoutDirection(grid->layoutDirection());
    ListenToGrid();
    // The strip's columns stay under the grid's.
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, grdAggregates->horizontalScrollBar(),
            &QScrollBar::setValue);

    // Its own colours, as the grid has them, whatever the application's are.
    setPalette(Look::PaletteOn(grid->Colors().Fixed));
    setAutoFillBackground(true);
    QPalette total;
    total.setColor(QPalette::WindowText, Look::ReadableOn(grid->Colors().Fixed, Look::Danger));
    edtTotalLines->setPalette(total);
    edtSearchText->clear();

    GridColors strip = grid->Colors();
    strip.FirstRow = strip.SecoundRow = strip.Background = strip.FoucsedRow = grid->Colors().Fixed;
    grdAggregates->SetColors(strip);
    RefreshAggregates();
    RefreshTreeFields();
    UpdateRowStatus(grid->Row());

    FSaveElement = new TParentFrameSaveElement(*grid, *this);
    FSaveElement->Load();
    const QSignalBlocker quiet(btnHotHoverSelection);
    btnHotHoverSelection->setChecked(grid->HotHoverSelection());
}

void TQGParentFrame::ListenToGrid()
{
    TQorvanStringGrid& grid = *FDataGrid;
    const auto keep = [this](auto& event, auto listener) {
        const int id = event.Add(std::move(listener), this);
        FListeners.push_back([&event, id] { event.Remove(id); });
    };
    keep(grid.OnAfterSelectRow, [this](TQorvanGridRow& row) {
        UpdateRowStatus(row.Row());
        RefreshAddionalData(row);
    });
    keep(grid.OnEndUpdate, [this] {
        // After the update has ended, not inside it.
        QTimer::singleShot(0, this, [this] {
            HideCancelProgressBtn();
            RefreshAggregates();
            RefreshTreeFields();
            if (FDataGrid)
                UpdateRowStatus(FDataGrid->Row());
        });
    });
    keep(grid.OnAfterSelectCol, [this](TQorvanGridCol& col) {
        if (grdAggregates->isVisible() && col.ColIndex() < grdAggregates->ColCount())
            grdAggregates->SetCol(col.ColIndex());
        UpdateQuickFilterButton();
    });
    keep(grid.OnFillProgress, [this](int total, int done) {
        ShowFillProgress(total, done);
        return true;
    });
    keep(grid.OnUpdateCellsSelection, [this] { ShowSelectionStatistics(); });
    keep(grid.OnSelectedRowsChanged, [this] { ShowSelectionStatistics(); });
    keep(grid.OnSetErrorCell, [this](TQorvanGridCell& cell, int code) { AddErrorBtn(cell, code); });
    keep(grid.OnUnSetErrorCell, [this](TQorvanGridCell& cell, int code) { DelErrorBtn(cell, code); });
    keep(grid.OnAfterSelectCell, [this](int, int) {
        ShowSelectionStatistics();
        // An open quick chart follows the current cell while it stays in a column of its kind.
        const TQorvanGridCol* col = FDataGrid ? FDataGrid->CurrColObj() : nullptr;
        if (FlowChart_String && col && col->DataType() == dtString && FDataGrid->CurrColObj()->CurrCell())
            FlowChart_String = &TQG_FastStringColChart::ShowFastChartForCol(*FDataGrid->CurrColObj()->CurrCell());
        else if (FlowChart_Float && col && col->DataType() == dtFloat && FDataGrid->CurrColObj()->CurrCell())
            FlowChart_Float = &TQG_FastFloatColChart::ShowFastChartForCol(*FDataGrid->CurrColObj()->CurrCell());
        else
            CloseFlowCharts();
    });
    keep(grid.OnZoom, [this](double factor) { ShowZoom(factor); });
    keep(grid.OnAdvanceInputClick, [this](TQorvanGridCell& cell) {
        AdvanceInput_Dialog = &TQGAdvanceInput::ShowAdvanceInput(cell);
        return false;
    });
    keep(grid.OnAfterAggregateCalc, [this](const TQorvanGridAggregate&, Extended&) {});
    grid.installEventFilter(this);
    FListeners.push_back([this] {
        if (FDataGrid)
            FDataGrid->removeEventFilter(this);
    });
}

void TQGParentFrame::ForgetGrid()
{
    if (FDataGrid)
        for (const auto& forget : FListeners)
            forget();
    FListeners.clear();
}

void TQGParentFrame::RestoreParent()
{
    ForgetGrid();
    if (FDataGrid) {
        FDataGrid->SetColSnapControl(nullptr);
        FDataGrid->ParentFrame = nullptr;
    }
    delete FSaveElement;
    Tfram_Parent::RestoreParent();
    FDataGrid = nullptr;
}

void TQGParentFrame::CloseFlowCharts()
{
    for (QPointer<QWidget>* chart : {&FlowChart_Float, &FlowChart_String})
        if (*chart)
            (*chart)->close();
}

void TQGParentFrame::CheckAltForChart()
{
    FWaitForAlt = false;
    if (!FDataGrid || !FDataGrid->CheckFrameSpecification(fsChart) || FDataGrid->EditorMode() ||
        QGuiApplication::queryKeyboardModifiers() != Qt::AltModifier || !FDataGrid->window()->isActiveWindow())
        return;
    TQorvanGridCol* col = FDataGrid->CurrColObj();
    TQorvanGridCell* cell = col ? col->CurrCell() : nullptr;
    if (!cell)
        return;
    switch (col->DataType()) {
    case dtDefualt:
    case dtString:
    case dtPickList:
    case dtMultiState:
    case dtMultiSelection:
        if (!FlowChart_String)
            FlowChart_String = &TQG_FastStringColChart::ShowFastChartForCol(*cell);
        break;
    case dtFloat:
        if (!FlowChart_Float)
            FlowChart_Float = &TQG_FastFloatColChart::ShowFastChartForCol(*cell);
        break;
    default:
        break;
    }
}

bool TQGParentFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FDataGrid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Alt && key->modifiers() == Qt::AltModifier && !FWaitForAlt) {
            FWaitForAlt = true;
            QTimer::singleShot(400, this, &TQGParentFrame::CheckAltForChart);
        }
    } else if (watched == FDataGrid && event->type() == QEvent::KeyRelease) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt)
            CloseFlowCharts();
    } else if (watched == FDataGrid && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Turning to another control of the window closes the popups; focus that moves into a popup does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            CloseFlowCharts();
            if (AdvanceInput_Dialog)
                AdvanceInput_Dialog->close();
        }
    }
    if ((watched == pnlSearch || watched == pnlTitle) && event->type() == QEvent::Enter && FDataGrid)
        FDataGrid->DoMouseLeave();
    if (watched == edtSearchText && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            SearchFrom(!(key->modifiers() & Qt::ControlModifier));
            return true;
        }
    } else if (watched == edtLineNum) {
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, edtLineNum, &QLineEdit::clear);
        else if (event->type() == QEvent::FocusOut && FDataGrid)
            UpdateRowStatus(FDataGrid->Row());
    }
    return Tfram_Parent::eventFilter(watched, event);
}

// Additional data of the current row

void TQGParentFrame::RefreshAddionalData(TQorvanGridRow& row)
{
    btnAddionalData->setVisible(!row.Attached<TQG_RowReferances>().IsEmpty());
    std::erase_if(FAddionalDataFramesList, [](const auto& frame) { return !frame; });
    for (const auto& frame : FAddionalDataFramesList)
        frame->RefreshData(row.Row());
}

void TQGParentFrame::ShowAddionalData()
{
    if (!FDataGrid)
        return;
    auto* window = new QWidget(FDataGrid->window(), Qt::Tool);
    window->setObjectName("AddionalData");
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(FDataGrid->window()->windowTitle() + " " + TAccProcs::TranslateLang(1400_tag) + " ");
    window->setLayoutDirection(layoutDirection());
    window->resize(540, 300);
    window->move(mapToGlobal(QPoint(20, 20)));
    auto* picker = new Tframe_DataBuilderColsList(window);
    (new QVBoxLayout(window))->addWidget(picker);
    picker->SetDataGrid(FDataGrid);
    picker->InitFrame(true);
    FAddionalDataFramesList.push_back(picker);
    window->show();
}

// The tree of rows

void TQGParentFrame::BuildTreeBar()
{
    pnlTreeProp = new QWidget;
    pnlTreeProp->setObjectName("pnlTreeProp");
    pnlTreeProp->hide();
    auto* bar = new QHBoxLayout(pnlTreeProp);
    bar->setContentsMargins(2, 0, 2, 0);
    cboDynamicTreeFields = new QComboBox;
    cboDynamicTreeFields->setObjectName("cboDynamicTreeFields");
    const auto onTree = [this](auto step) {
        return [this, step] {
            if (!FDataGrid || !FDataGrid->CurrRowObj())
                return;
            step(FDataGrid->Attached<TQG_DynamicTreeStruc>(), *FDataGrid->CurrRowObj());
            FDataGrid->setFocus();
        };
    };
    auto* close = ToolButton("btnCloseTree", QString(u'\u2715'), 8742_tag);
    auto* collapse = ToolButton("btnCollapse", QString(u'\u25B8'), 8743_tag);
    auto* expand = ToolButton("btnExpand", QString(u'\u25BE'), 8744_tag);
    auto* down = ToolButton("btnTreeMoveDown", QString(u'\u2193'), 8590_tag);
    auto* up = ToolButton("btnTreeMoveUp", QString(u'\u2191'), 8591_tag);
    auto* apply = ToolButton("btnApplyTree", QString(u'\u2713'), 8745_tag);
    connect(close, &QToolButton::clicked, this, [this] { ShowTree({}); });
    connect(collapse, &QToolButton::clicked, this,
            onTree([](TQG_DynamicTreeStruc& tree, TQorvanGridRow& row) { tree.CloseTreeStrctRow(row); }));
    connect(expand, &QToolButton::clicked, this,
            onTree([](TQG_DynamicTreeStruc& tree, TQorvanGridRow& row) { tree.OpenTreeStrctRow(row); }));
    connect(down, &QToolButton::clicked, this,
            onTree([](TQG_DynamicTreeStruc& tree, TQorvanGridRow& row) { tree.MoveOrderTreeStrctRow(row, false); }));
    connect(up, &QToolButton::clicked, this,
            onTree([](TQG_DynamicTreeStruc& tree, TQorvanGridRow& row) { tree.MoveOrderTreeStrctRow(row, true); }));
    // With no tree chosen in the list these buttons leave the tree as it is.
    const auto showChosen = [this] {
        if (cboDynamicTreeFields->currentIndex() >= 0)
            ShowTree(cboDynamicTreeFields->currentText());
    };
    connect(apply, &QToolButton::clicked, this, showChosen);
    btnLevels = ToolButton("btnLevels", QString(u'\u2261'), 8760_tag);
    btnLevels->setPopupMode(QToolButton::MenuButtonPopup);
    connect(btnLevels, &QToolButton::clicked, this, showChosen);
    mnuLevelsCount = new QMenu(btnLevels);
    mnuLevelsCount->setObjectName("mnuLevelsCount");
    auto* levels = new QActionGroup(mnuLevelsCount);
    for (int level = 0; level < 9; ++level) {
        QAction* item =
            mnuLevelsCount->addAction(TAccProcs::TranslateLang(8761_tag) + ' ' + QString::number(level + 1));
        item->setObjectName("mnuLevel" + QString::number(level));
        item->setCheckable(true);
        levels->addAction(item);
        // The circled figure of the chosen level becomes the button's picture.
        connect(item, &QAction::triggered, btnLevels, [this, level] { btnLevels->setText(QChar(0x2460 + level)); });
    }
    btnLevels->setMenu(mnuLevelsCount);
    for (QWidget* widget : std::initializer_list<QWidget*>{close, collapse, expand, down, up})
        bar->addWidget(widget);
    bar->addStretch();
    bar->addWidget(cboDynamicTreeFields, 1);
    bar->addWidget(apply);
    bar->addWidget(btnLevels);

    auto* menu = new QMenu(this);
    menu->setObjectName("mnuTrees");
    connect(btnShowTree, &QToolButton::clicked, this, [this, menu] {
        if (!FCurrDataTreeTable.isEmpty()) {
            ShowTree({});
            return;
        }
        btnShowTree->setChecked(false);
        menu->clear();
        for (const TQorvanDataBuliderTreeNode* node : FDynamicDataTreeList.TreeNodes())
            menu->addAction(node->Caption, this, [this, caption = node->Caption] { ShowTree(caption); });
        menu->popup(btnShowTree->mapToGlobal(QPoint(0, btnShowTree->height())));
    });
}

void TQGParentFrame::RefreshTreeFields()
{
    if (!FDataGrid)
        return;
    FDynamicDataTreeList.FillFromGridDataProc(*FDataGrid);
    const QSignalBlocker quiet(cboDynamicTreeFields);
    cboDynamicTreeFields->clear();
    for (const TQorvanDataBuliderTreeNode* node : FDynamicDataTreeList.TreeNodes())
        cboDynamicTreeFields->addItem(node->Caption);
    btnShowTree->setVisible(cboDynamicTreeFields->count() > 0);
    cboDynamicTreeFields->setCurrentIndex(cboDynamicTreeFields->findText(FCurrDataTreeTable));
    // A refill takes the tree's rows away: it is built again over the new rows.
    if (!FCurrDataTreeTable.isEmpty() && !FDataGrid->Attached<TQG_DynamicTreeStruc>().IsShown()) {
        const QString caption = std::exchange(FCurrDataTreeTable, {});
        ShowTree(caption);
    }
}

void TQGParentFrame::ShowTree(const QString& caption)
{
    if (!FDataGrid)
        return;
    const TQorvanDataBuliderTreeNode* node = nullptr;
    for (const TQorvanDataBuliderTreeNode* candidate : FDynamicDataTreeList.TreeNodes())
        if (candidate->Caption == caption)
            node = candidate;
    btnShowTree->setChecked(node);
    pnlTreeProp->setVisible(node);
    TQG_DynamicTreeStruc& tree = FDataGrid->Attached<TQG_DynamicTreeStruc>();
    const QString wanted = node ? caption : QString();
    if (wanted != FCurrDataTreeTable || (node && !tree.IsShown())) {
        FCurrDataTreeTable = wanted;
        tree.AddTreeRows(node);
    }
    cboDynamicTreeFields->setCurrentIndex(cboDynamicTreeFields->findText(FCurrDataTreeTable));
    FDataGrid->setFocus();
}

// Views

TGridViewType TQGParentFrame::ViewType() const
{
    switch (PagesMain->currentIndex()) {
    case PagePivot:
        return gvtPivot;
    case PageGrouping:
        return gvtGroup;
    case PageCharts:
        return gvtChart;
    default:
        return gvtDetails;
    }
}

TQorvanStringGrid* TQGParentFrame::ViewGrid() const
{
    switch (ViewType()) {
    case gvtPivot:
        return FPivotForm ? &FPivotForm->ResultGrid() : nullptr;
    case gvtGroup:
        return FGroupingForm ? &FGroupingForm->ResultGrid() : nullptr;
    case gvtChart:
        return nullptr;
    default:
        return FDataGrid;
    }
}

void TQGParentFrame::ShowView(int page)
{
    PagesMain->setCurrentIndex(page);
}

void TQGParentFrame::ShowDataView()
{
    ShowView(PageData);
    if (FDataGrid)
        FDataGrid->setFocus();
}

void TQGParentFrame::ShowPivotView()
{
    if (!FDataGrid || !FDataGrid->CheckFrameSpecification(fsPivot))
        return;
    if (!FPivotForm) {
        FPivotForm = new TQG_PivotForm;
        FPivotForm->SetViewActions({actDataGrid, actShowChart, actGrouping, actFullScreen});
        (new QVBoxLayout(PagesMain->widget(PagePivot)))->addWidget(FPivotForm);
        PagesMain->widget(PagePivot)->layout()->setContentsMargins(0, 0, 0, 0);
        FPivotForm->SetDataGrid(FDataGrid);
    }
    ShowView(PagePivot);
    FPivotForm->Prepare();
}

void TQGParentFrame::ShowGroupingView()
{
    if (!FDataGrid || !FDataGrid->CheckFrameSpecification(fsGroup))
        return;
    if (!FGroupingForm) {
        FGroupingForm = new TQG_GroupingForm;
        FGroupingForm->SetViewActions({actDataGrid, actShowChart, actPivot, actFullScreen});
        (new QVBoxLayout(PagesMain->widget(PageGrouping)))->addWidget(FGroupingForm);
        PagesMain->widget(PageGrouping)->layout()->setContentsMargins(0, 0, 0, 0);
        FGroupingForm->SetDataGrid(FDataGrid);
    }
    ShowView(PageGrouping);
    FGroupingForm->Prepare();
}

void TQGParentFrame::ShowChartView()
{
    if (!FDataGrid || !FDataGrid->CheckFrameSpecification(fsChart))
        return;
    if (!FChartForm) {
        FChartForm = new TQG_ChartParentForm;
        FChartForm->SetViewActions({actDataGrid, actPivot, actGrouping, actFullScreen});
        (new QVBoxLayout(PagesMain->widget(PageCharts)))->addWidget(FChartForm);
        PagesMain->widget(PageCharts)->layout()->setContentsMargins(0, 0, 0, 0);
        FChartForm->SetDataGrid(FDataGrid);
    }
    ShowView(PageCharts);
    FChartForm->Prepare();
}

void TQGParentFrame::DrawChart(int chartNo, QPainter& painter, const QRectF& rect, int fontHeight)
{
    if (FChartForm && ViewType() == gvtChart)
        FChartForm->DrawChart(chartNo, painter, rect, fontHeight);
}

// The search bar

void TQGParentFrame::SetQuickSearchType(TQuickSearchType type)
{
    FQuickSearchType = type;
    for (int index = 0; index < FQuickFilterItems.size(); ++index)
        FQuickFilterItems[index]->setChecked(index == type);
    {
        const QScopedValueRollback guard(FUpdatingSearchText, FUpdatingSearchText + 1);
        if (type == qstQuickSearch) {
            edtSearchText->setPlaceholderText(TAccProcs::TranslateLang(8573_tag) + " (F3)");
        } else if (type == qstFilterSelected) {
            const TQorvanGridCol* col = FDataGrid ? FDataGrid->CurrColObj() : nullptr;
            edtSearchText->setText(col ? col->QuickFilterText : QString());
            edtSearchText->setPlaceholderText(TAccProcs::TranslateLang(174_tag) + " (Ctrl+F3)");
        } else {
            edtSearchText->setText(FDataGrid ? FDataGrid->QuickFilterText() : QString());
            edtSearchText->setPlaceholderText(TAccProcs::TranslateLang(174_tag));
        }
    }
    UpdateQuickFilterButton();
}

void TQGParentFrame::UpdateQuickFilterButton()
{
    const TQorvanGridCol* col = FDataGrid ? FDataGrid->CurrColObj() : nullptr;
    if (FQuickSearchType == qstFilterSelected && col) {
        btnQuickFilter->setToolButtonStyle(Qt::ToolButtonTextOnly);
        btnQuickFilter->setText(col->Title());
    } else {
        btnQuickFilter->setText(QString(FQuickSearchType == qstQuickSearch ? u'\u2315' : u'\u29E9'));
    }
}

void TQGParentFrame::SearchTextChanged()
{
    const QString text = edtSearchText->text().trimmed();
    btnGoNextSearch->setVisible(!text.isEmpty() && FQuickSearchType == qstQuickSearch);
    btnGoPrivSearch->setVisible(!text.isEmpty() && FQuickSearchType == qstQuickSearch);
    btnClearSearch->setVisible(!text.isEmpty());
    if (FUpdatingSearchText > 0 || !FDataGrid)
        return;
    switch (FQuickSearchType) {
    case qstQuickSearch:
        if (!text.isEmpty())
            FDataGrid->SelectNearestCell(text, true, true);
        break;
    case qstFilterSelected:
        if (TQorvanGridCol* col = FDataGrid->CurrColObj()) {
            col->QuickFilterText = text;
            FDataGrid->RefreshFilter();
        }
        break;
    case qstFilterAll:
        FDataGrid->SetQuickFilterText(text);
        break;
    }
}

void TQGParentFrame::SearchFrom(bool forward)
{
    if (FDataGrid)
        FDataGrid->SelectNearestCell(edtSearchText->text().trimmed(), forward, false);
}

// The status bar

void TQGParentFrame::SetShowTitleBar(bool on)
{
    FShowTitleBar = on;
    if (FDataGrid)
        UpdateRowStatus(FDataGrid->Row());
}

bool TQGParentFrame::ShowTitleBar() const
{
    return pnlTitle->isVisibleTo(tabDataGrid);
}

void TQGParentFrame::UpdateRowStatus(int row)
{
    if (!FDataGrid)
        return;
    TQorvanStringGrid& grid = *FDataGrid;
    lblTitle->setText(grid.GridTitle);
    const bool titled = FShowTitleBar && !grid.GridTitle.isEmpty();
    pnlTitle->setVisible(titled);
    QLayout* home = titled ? pnlTitle->layout() : pnlSearch->layout();
    if (pnlTitleButtons->parentWidget() != home->parentWidget())
        home->addWidget(pnlTitleButtons);

    int total = 0;
    if (grid.IsFilterd()) {
        const TQorvanGridRow* last = grid.GetRowObject(grid.LastVisableRow());
        total = last ? last->VisibleNum() : 0;
        const TQorvanGridRow* current = grid.GetRowObject(row);
        FCurrRow = current ? current->VisibleNum() : 0;
        edtTotalLines->setText("(" + QString::number(grid.DataRowsCount()) + ")");
        edtTotalLines->show();
    } else {
        total = grid.RowCount() - grid.FixedRows();
        FCurrRow = row - grid.FixedRows() + 1;
        edtTotalLines->hide();
    }
    // The one blank row of an empty grid is no line of it.
    if (grid.IsEmpty())
        total = FCurrRow = 0;
    edtLineNum->setText(
        total == 0 ? TAccProcs::TranslateLang(9436_tag)
                   : TAccProcs::TranslateLang({3430_tag, QString::number(FCurrRow), 7503_tag, QString::number(total)}));
    edtLineNum->setFixedWidth(edtLineNum->fontMetrics().horizontalAdvance(edtLineNum->text()) + 24);
    btnDeleteRow->setVisible(!grid.ReadOnly);
    btnAddRow->setVisible(!grid.ReadOnly);
    pnlMoveBtns->setVisible(!grid.ReadOnly);
    btnFirstRow->setEnabled(FCurrRow > 1);
    btnPrivRow->setEnabled(FCurrRow > 1);
    btnNextRow->setEnabled(FCurrRow < total);
    btnLastRow->setEnabled(FCurrRow < total);
}

void TQGParentFrame::GoToLineNumber()
{
    if (!FDataGrid)
        return;
    TQorvanStringGrid& grid = *FDataGrid;
    const int number = edtLineNum->text().toInt();
    int row = 0;
    if (number > 0) {
        if (grid.IsFilterd()) {
            const TQorvanGridRowList& rows = grid.VisibleRows();
            if (number <= int(rows.size()))
                row = rows[number - 1]->Row();
        } else {
            row = number + grid.FixedRows() - 1;
        }
    }
    if (row > 0 && row < grid.RowCount())
        grid.SetRow(row);
    grid.setFocus();
    UpdateRowStatus(grid.Row());
}

void TQGParentFrame::RefreshAggregates()
{
    if (!FDataGrid)
        return;
    const TQorvanStringGrid& grid = *FDataGrid;
    std::map<const TQorvanGridCol*, std::vector<const TQorvanGridAggregate*>> byCol;
    for (const TQorvanGridAggregate& aggregate : grid.Aggergates())
        byCol[aggregate.Col].push_back(&aggregate);
    const bool shown = !byCol.empty() && grid.CheckFrameSpecification(fsAggregates);
    grdAggregates->setVisible(shown);
    if (!shown)
        return;
    size_t rows = 1;
    for (const auto& [col, aggregates] : byCol)
        rows = std::max(rows, aggregates.size());
    GridUpdate update(*grdAggregates);
    grdAggregates->ClearData(int(rows));
    grdAggregates->SetColCount(grid.ColCount());
    for (int index = 0; index < grid.ColCount(); ++index) {
        const TQorvanGridCol* source = grid.GetColObject(index);
        TQorvanGridCol* col = grdAggregates->GetColObject(index);
        col->SetWidth(source->Width());
        col->SetVisible(source->Visible());
    }
    grdAggregates->SetFixedCols(grid.FixedCols());
    for (const auto& [col, aggregates] : byCol)
        for (size_t index = 0; index < aggregates.size(); ++index) {
            const TQorvanGridAggregate& aggregate = *aggregates[index];
            const Extended value = aggregate.Value();
            const QString shown =
                col->DataType() == dtDate ? TAccProcs::DateToStr(DateTime::FromDays(double(value))) : Amount(value);
            const bool alone = aggregates.size() == 1 && aggregate.Type == atSum;
            grdAggregates->SetCells(col->ColIndex(), int(index),
                                    alone ? shown : TAccProcs::Labelled(aggregate.Title, shown));
        }
    grdAggregates->setFixedHeight(int(rows) * grdAggregates->DefaultRowHeight() + 2);
}

void TQGParentFrame::ShowSelectionStatistics()
{
    if (!FDataGrid)
        return;
    TQorvanStringGrid& grid = *FDataGrid;
    const TQorvanGridSelectionList& selection = grid.SelectionList();
    const int count = selection.Count();
    pnlSelectionData->setVisible(count > 1);
    if (count <= 1)
        return;
    Extended sum = 0;
    int nonZero = 0;
    const QRect bounds(selection.MinCoord(), selection.MaxCoord());
    for (int row = bounds.top(); row <= bounds.bottom(); ++row)
        for (int col = bounds.left(); col <= bounds.right(); ++col)
            if (selection.IsContainCell(col, row)) {
                const Extended value = TAccProcs::StrToFloat(grid.GetCells(col, row));
                sum += value;
                nonZero += value != 0;
            }
    const Extended average = nonZero ? sum / nonZero : 0;
    lblSelCount->setText(TAccProcs::TranslateLang(278_tag) + ": " + QString::number(count));
    lblSelSum->setText(sum == 0 ? QString() : TAccProcs::TranslateLang(1130_tag) + ": " + Amount(sum));
    lblSelAvg->setText(average == 0 ? QString() : TAccProcs::TranslateLang(6689_tag) + ": " + Amount(average));
}

void TQGParentFrame::ShowFillProgress(int total, int done)
{
    const bool finished = total == 0 || done >= total;
    pnlHorzControls->setVisible(finished);
    pnlProgress->setVisible(!finished);
    barProgress->setRange(0, std::max(total, 1));
    barProgress->setValue(done);
}

void TQGParentFrame::ShowZoom(double factor)
{
    const int percent = int(std::lround(factor * 100));
    btnZoomCaption->setText(QString::number(percent) + "%");
    const QSignalBlocker quiet(ZoomTrack);
    ZoomTrack->setValue(percent > 100 ? (percent - 100) / 3 : percent - 100);
}

void TQGParentFrame::Init2Progress(int totalParts)
{
    barSecProgress->setRange(0, std::max(totalParts, 1));
    barSecProgress->setValue(0);
    pnlSecProgress->show();
    pnlStatus->repaint();
}

void TQGParentFrame::Inc2Progress()
{
    if (pnlSecProgress->isHidden())
        return;
    barSecProgress->setValue(barSecProgress->value() + 1);
    if (barSecProgress->value() >= barSecProgress->maximum())
        Close2Progress();
}

void TQGParentFrame::Close2Progress()
{
    barSecProgress->setValue(0);
    pnlSecProgress->hide();
}

void TQGParentFrame::InitCancelProgressBtn()
{
    if (!FDataGrid || FDataGrid->ConnectedThread.isEmpty())
        return;
    btnCancelProgress->setText(TAccProcs::TranslateLang(8757_tag) + '\n' + TAccProcs::TranslateLang(8578_tag));
    btnCancelProgress->setEnabled(true);
    btnCancelProgress->adjustSize();
    btnCancelProgress->move((pnlGrid->width() - btnCancelProgress->width()) / 2,
                            (pnlGrid->height() - btnCancelProgress->height()) / 2);
    btnCancelProgress->raise();
    btnCancelProgress->show();
    btnCancelProgress->setFocus();
}

void TQGParentFrame::HideCancelProgressBtn()
{
    btnCancelProgress->hide();
}

// Errors

void TQGParentFrame::AddErrorBtn(TQorvanGridCell& cell, int code)
{
    if (code == 0 ||
        std::ranges::any_of(FErrorBtnList, [&](const ErrorBtn& btn) { return btn.Cell == &cell && btn.Code == code; }))
        return;
    const auto found = std::ranges::find(cell.ErrorCodes(), code, &TQorvanGridErrorCode::Code);
    if (found == cell.ErrorCodes().end())
        return;
    const TQorvanGridErrorCode error = *found;
    auto* button = new QToolButton;
    button->setObjectName("ErrorBtn");
    button->setText(QString(u'\u26A0'));
    button->setFixedSize(28, 28);
    button->setAutoRaise(true);
    button->setToolTip(error.Title + " - (" + QString::number(cell.Row() - cell.Grid().FixedRows() + 1) + ")");
    connect(button, &QToolButton::clicked, this, [this, cellObj = &cell, error] {
        if (!FDataGrid)
            return;
        const auto known = std::ranges::find(FErrorBtnList, cellObj, &ErrorBtn::Cell);
        if (known == FErrorBtnList.end())
            return;
        FDataGrid->SetCurrent(cellObj->Col(), cellObj->Row());
        if (error.OnClick)
            error.OnClick(*cellObj, error.Code);
        if (error.ClearOnClick)
            cellObj->RemoveErrorCode(error.Code);
    });
    pnlErrorBtns->layout()->addWidget(button);
    FErrorBtnList.push_back({&cell, code, button});
    pnlErrorBtns->show();
}

void TQGParentFrame::DelErrorBtn(TQorvanGridCell& cell, int code)
{
    const auto found =
        std::ranges::find_if(FErrorBtnList, [&](const ErrorBtn& btn) { return btn.Cell == &cell && btn.Code == code; });
    if (found == FErrorBtnList.end())
        return;
    found->Button->deleteLater();
    FErrorBtnList.erase(found);
    pnlErrorBtns->setVisible(!FErrorBtnList.empty());
}

// Clone and copy

void TQGParentFrame::SetCloneBtnType(TCloneBtnType type)
{
    FCloneBtnType = type;
    DefaultCloneBtnType() = type;
    const QAction* item = type == cbtClone ? mnuClone : mnuCopyClipboard;
    btnCloneGrid->setToolTip(item->text());
    btnCloneGrid->setText(QString(type == cbtClone ? u'\u29C9' : u'\u2398'));
}

void TQGParentFrame::PerformCloneBtn()
{
    if (!FDataGrid)
        return;
    if (FCloneBtnType == cbtClone) {
        CloneGrid();
        return;
    }
    TQorvanStringGrid& grid = *FDataGrid;
    if (grid.SelectedRows().empty())
        grid.SelectAllRows();
    QApplication::clipboard()->setText(SelectionText(grid, true));
    grid.UnSelectAllRows();
}

QWidget* TQGParentFrame::CloneGrid()
{
    if (!FDataGrid)
        return nullptr;
    TQorvanStringGrid& grid = *FDataGrid;
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName("GridClone");
    window->setWindowTitle(this->window()->windowTitle());
    window->setLayoutDirection(layoutDirection());
    window->resize(size());
    window->move(mapToGlobal(QPoint(20, 20)));
    auto* clone = new TQorvanStringGrid(window);
    clone->setObjectName("CloneGrid");
    clone->ParentFrameClass = nullptr;
    clone->SaveOptions.AutoLoad = clone->SaveOptions.AutoSave = false;
    clone->setFont(grid.font());
    (new QVBoxLayout(window))->addWidget(clone);
    clone->AssignCols(grid);
    if (!grid.SelectedRows().empty()) {
        clone->DoOtherGridPaste(grid);
        if (clone->IsRowEmpty(clone->LastDataRow()) && clone->DataRowsCount() > 1)
            clone->DeleteRow(clone->LastDataRow());
        grid.UnSelectAllRows();
    } else {
        GridUpdate update(*clone);
        clone->SetRowCount(grid.RowCount());
        for (int row = grid.FirstDataRow(); row < grid.RowCount(); ++row)
            clone->GetRowObject(row)->Assign(*grid.GetRowObject(row));
    }
    window->show();
    return window;
}
