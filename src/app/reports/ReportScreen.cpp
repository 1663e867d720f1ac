#include "app/reports/ReportScreen.h"

#include "Grids/GridHooks.h"
#include "Grids/QorvanStringGrid.h"
#include "app/DataModule.h"
#include "app/documents/bills/BillEditor.h"
#include "app/home/HomeReports.h"
#include "app/reports/ParameterPanel.h"
#include "app/reports/ReportRunner.h"
#include "app/shared/Figures.h"
#include "app/shared/Keyboard.h"
#include "app/shared/Printing.h"
#include "reports/accounts/StatementQuery.h"
#include "touch/Touch.h"

namespace {

constexpr int DrawerWidth = 400;
constexpr int LeastTotalWidth = 180;
// The grid is drawn smaller in steps of 5 %, to 75 %: so that no text is cut off, else so that every title has room.
// Below that the figures are too small to read, and the grid scrolls instead.
constexpr int SmallerSteps = 5;
constexpr int BillDetailsOption = 6;  // a position in the account statement's list of what to show

class TfrmReport : public TQVForm
{
public:
    TfrmReport(TDataModule1& app, int reportId, int clientId);

    void done(int result) override;

private:
    void CreateToolBar();
    void CreateResultGrid();
    void FitResultToWidth();
    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* CreateTotalsStrip();
    void ShowTotals();
    void FitTotalsToFigures();
    QLayout* CreateSearchOptions();
    void OrientationChanged(bool landscape) override;

    void RunReport();
    void ApplyShowOptions();
    void ShowResult();
    void OpenBill();
    void PrintReport();

    TDataModule1& FApp;
    const ScreenReport FReport;
    ReportRunner FRunner;
    QJsonObject SOResults;
    QJsonArray Totals;
    QStringList FDateLines;  // those of the result on show
    bool SGLoaded = false;
    bool FSized = false;
    int FFittedWidth = -1;  // of the grid's viewport, when the result was last fitted

    ParameterPanel* Parameters;
    TQVToolBar* ToolBar = Named("ToolBar", new TQVToolBar(FApp.TranslateTag(FReport.Title), FApp.StyleToolBar));
    TQorvanStringGrid* SGrid = Named("SGrid", new TQorvanStringGrid);
    // Until a search has shown a result, what to do for one.
    TQVPanel* lblSearchHint = Named("lblSearchHint", new TQVPanel(FApp.TranslateTag(9439_tag), Styles::Hint()));
    TTochStringGrid* TSGTotals = Named("TSGTotals", new TTochStringGrid);
    QWidget* TotalTile = nullptr;  // the template of the totals' tiles
    TQVButton* btnShowBillDetails =
        Named("btnShowBillDetails", new TQVButton(FApp.TranslateTag(9876_tag), FApp.StyleCheckBtns));
    TQVButton* btnDetails = nullptr;
    TQVButton* btnCols = nullptr;
    TQVButton* BtnPrint = nullptr;
    TQVSplitView* SplitView = nullptr;
};

TfrmReport::TfrmReport(TDataModule1& app, int reportId, int clientId)
    : FApp(app), FReport(ScreenReport::Of(reportId)), FRunner(app, reportId),
      Parameters(new ParameterPanel(app, FReport, FRunner.Report.json, clientId))
{
    setObjectName("frmReport");
    CreateToolBar();
    CreateResultGrid();
    lblSearchHint->SetWordWrap(true);
    lblSearchHint->SetAlignment(Qt::AlignHCenter);
    auto* body =
        Named("pnlMain", new TQVPanel(Padded(Column({lblSearchHint, Grow(SGrid), CreateTotalsStrip()}), Look::Gap)));
    SplitView = Named("SplitView", new TQVSplitView(body, CreateSearchOptions(), DrawerWidth));
    setLayout(Column({ToolBar, Grow(body)}, 0));

    if (FReport.RunsAtOnce == FirstRun::Always || (FReport.RunsAtOnce == FirstRun::WithClient && clientId != 0))
        RunReport();
}

void TfrmReport::CreateToolBar()
{
    connect(ToolBar->AddLeadingButton("BtnCancel", "close"), &TQVButton::OnClick, this, &QDialog::reject);
    btnDetails = Named("btnDetails", new TQVButton(FApp.TranslateTag(1693_tag), "open_in_new", FApp.StyleActionBtns));
    ToolBar->Add(btnDetails);
    btnDetails->setHidden(FReport.Id != HomeReport::BillSearch);
    AddKeyboardButton(FApp, *ToolBar);
    btnCols = ToolBar->AddButton("btnCols", "view_column");
    BtnPrint = ToolBar->AddButton("BtnPrint", "print");
    for (TQVButton* button : {btnDetails, btnCols, BtnPrint})
        button->setEnabled(false);

    connect(ToolBar->AddButton("BtnSearchOptions", "tune"), &TQVButton::OnClick, this, [this] { SplitView->Toggle(); });
    connect(btnDetails, &TQVButton::OnClick, this, &TfrmReport::OpenBill);
    connect(BtnPrint, &TQVButton::OnClick, this, &TfrmReport::PrintReport);
    connect(btnCols, &TQVButton::OnClick, this, [this] {
        if (const auto& showChooser = GridHooks::Registry().ShowColSnap)
            showChooser(*SGrid, *btnCols);
    });
}

void TfrmReport::CreateResultGrid()
{
    StyleStringGrid(*SGrid, false);
    SGrid->Options.RowSelect = true;
    SGrid->SaveOptions.AutoLoad = SGrid->SaveOptions.AutoSave = false;
    SGrid->SaveOptions.SaveParameters.WindowName = objectName();
    SGrid->SaveOptions.SaveParameters.SubWindowID = FReport.Id;
    SGrid->setParent(this);
    SGrid->LoadGrid();
    if (FReport.KeepsRowOrder) {
        SGrid->AllowSort = false;
        SGrid->SetSortedCol(nullptr);
    }
    // A finger cannot reach a column past the edge: the columns share the width of the screen in either orientation.
    SGrid->EmptyColsGiveWay = true;
    SGrid->AutoSizeColsToGridWidth();
    SGrid->AmountFormat = AmountPicture(FApp.Session);
    SGrid->InitAndFillSuperO(FRunner.Report.ColHeader);
    // Later runs keep whatever the user chose in the column chooser.
    for (const QString& name : FReport.HiddenColumns)
        if (TQorvanGridCol* col = SGrid->ColByName(name))
            col->SetVisible(false);
    SGrid->installEventFilter(this);
}

// The columns share the width, those that hold less than their share giving the rest to texts that lack room. Where
// they need more than it, the grid is drawn smaller: first until each column shows its cells whole, else until each
// has room for its title.
void TfrmReport::FitResultToWidth()
{
    // Before the screen shows, the grid has no width of its own to fit: the resize that shows it fits it.
    if (!SGrid->isVisible())
        return;
    FFittedWidth = SGrid->viewport()->width();
    const auto fits = [this](double zoom, bool contents) {
        SGrid->SetZoom(zoom);
        SGrid->AutoSizeColsToGridWidth();
        int width = 0;
        for (const TQorvanGridCol* col : SGrid->VisibleCols())
            width += col->Width();
        return width <= SGrid->viewport()->width() && (!contents || SGrid->ShowsEveryCellWhole());
    };
    for (const bool contents : {true, false})
        for (int step = 0; step <= SmallerSteps; ++step)
            if (fits(1 - step * 0.05, contents))
                return;
}

bool TfrmReport::eventFilter(QObject* watched, QEvent* event)
{
    // The fit depends on the width alone. The totals that a search shows take height from the grid; fitting the same
    // result again at the same width doubled the wait for it.
    if (watched == SGrid && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (SGrid->viewport()->width() != FFittedWidth) {
                    FitResultToWidth();
                    ShowTotals();
                }
            },
            Qt::QueuedConnection);
    return TQVForm::eventFilter(watched, event);
}

QWidget* TfrmReport::CreateTotalsStrip()
{
    auto* name = Named("lblTotalCaption", new TQVPanel({}, Styles::Hint()));
    auto* value = Named("lblTotalValue", new TQVPanel);
    value->SetFont(FontLook(2, PrimaryShade(2), true));
    for (TQVPanel* label : {name, value})
        label->SetAlignment(Qt::AlignHCenter);
    TotalTile = Named("pnlTotalTile", new TQVPanel(Padded(Column({name, value}, 0), 4), FApp.StyleBG3));
    TSGTotals->Init(TotalTile, {.CellWidth = LeastTotalWidth, .CellHeight = 16 + 4 * GetFontSize(), .BorderColor = {}});
    TSGTotals->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    TSGTotals->hide();
    connect(TSGTotals, &TTochStringGrid::InitCellPanel, this, [=, this](int index) {
        name->SetCaption(Totals.at(index)["controlcaption"].toString());
        value->SetCaption(Totals.at(index)["val"].toString());
    });
    return TSGTotals;
}

// A tile named as a column sums it: where that column holds nothing and gave way to the others, its tile goes too.
void TfrmReport::ShowTotals()
{
    QHash<QString, bool> givenWay;
    for (const TQorvanGridCol* col : SGrid->VisibleCols())
        if (col->IsDataCol())
            givenWay.insert(col->Title(), givenWay.value(col->Title(), true) && col->Width() == 0);
    Totals = {};
    for (const QJsonValue total : SOResults.value("totals").toArray()) {
        if (!givenWay.value(total["controlcaption"].toString()))
            Totals << total;
    }
    FitTotalsToFigures();
    TSGTotals->InitGrid(int(Totals.size()));
    TSGTotals->setHidden(Totals.isEmpty());
}

// The tiles are as wide as the longest caption or figure among them, so that a long total shows whole.
void TfrmReport::FitTotalsToFigures()
{
    int width = LeastTotalWidth;
    for (int index = 0; index < Totals.size(); ++index) {
        emit TSGTotals->InitCellPanel(index);
        width = std::max(width, TotalTile->sizeHint().width());
    }
    TSGTotals->Init(TotalTile, {.CellWidth = width, .CellHeight = 16 + 4 * GetFontSize(), .BorderColor = {}});
}

QLayout* TfrmReport::CreateSearchOptions()
{
    auto* search = Named("BtnSearch", new TQVButton(FApp.TranslateTag(482_tag), "search", Styles::PrimaryButton()));
    btnShowBillDetails->SetChecked(true);
    if (FReport.Id != HomeReport::AccountStatement)
        btnShowBillDetails->hide();
    for (TQVButton* button : {search, btnShowBillDetails})
        connect(button, &TQVButton::OnClick, this, &TfrmReport::RunReport);
    return Padded(Column({Grow(Parameters), btnShowBillDetails, search}), 12);
}

// At first the drawer must not cover a result, and without one there is nothing else to see.
void TfrmReport::OrientationChanged(bool landscape)
{
    SplitView->SetOpened(std::exchange(FSized, true) ? landscape : !SGLoaded);
}

void TfrmReport::RunReport()
{
    btnCols->setEnabled(true);
    Parameters->ReadParamControls();
    // A statement of no one would only come back empty.
    if (FReport.Id == HomeReport::AccountStatement && Parameters->ClientId() == 0) {
        SplitView->SetOpened(true);
        ShowInfoDialog(FApp.TranslateTag(4242_tag));
        return;
    }
    ApplyShowOptions();
    FDateLines = Parameters->DateLines();
    try {
        SOResults = FRunner.Run();
    } catch (const Exception& failure) {
        SOResults = FRunner.Report.ColHeader;
        ShowResult();
        ShowErrorDialog(failure.Message());
        return;
    }
    ShowResult();
    SGLoaded = true;
    lblSearchHint->hide();
    SplitView->SetOpened(false);
    if (SGrid->IsEmpty())
        ShowToast(FApp.TranslateTag(9879_tag));
}

void TfrmReport::ApplyShowOptions()
{
    TJsonControl* options = FRunner.Report.json.GetControl("CB_SHOW_OPTIONS");
    if (FReport.Id != HomeReport::AccountStatement || !options)
        return;
    IdList values;
    for (int index = 0; const TControlItem& item : std::as_const(options->Items)) {
        if (index++ == BillDetailsOption ? btnShowBillDetails->Checked() : item.Itemselected)
            values << item.ItemValue;
    }
    options->SetValue(values.ToText());
}

// A row that heads those below it (a delegate, a period) has text in its first column only. It spans the row, so that
// the text is not cut off at that column's width.
void SpanHeadingRows(TQorvanStringGrid& grid)
{
    const TQorvanGridColList cols = grid.VisibleCols();
    if (cols.size() < 2)
        return;
    const int first = cols.front()->ColIndex();
    const auto blank = [&](int row) {
        return [&grid, row](const TQorvanGridCol* col) {
            return grid.GetDisplayCell(col->ColIndex(), row).trimmed().isEmpty();
        };
    };
    for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
        if (!blank(row)(cols.front()) && std::all_of(cols.begin() + 1, cols.end(), blank(row)))
            grid.MergeCells({first, row, cols.back()->ColIndex() - first + 1, 1});
}

void TfrmReport::ShowResult()
{
    SGrid->InitAndFillSuperO(SOResults);
    SpanHeadingRows(*SGrid);
    FitResultToWidth();
    ShowTotals();
    btnDetails->setEnabled(!SGrid->IsEmpty());
    BtnPrint->setEnabled(!SGrid->IsEmpty());
}

// The id is in the result's first column, wherever the user has moved that.
void TfrmReport::OpenBill()
{
    const TQorvanGridCol* key = SGrid->ColByName(SOResults.value("columns")[0]["datafield"].toString());
    if (const int billId = key ? SGrid->GetCells(key->ColIndex(), SGrid->Row()).toInt() : 0)
        ShowBillEditor(FApp, {.BillId = billId, .ViewOnly = true});
}

void TfrmReport::PrintReport()
{
    PrintJob job;
    job.RepName = "Tarvoe_Rep" + QString::number(FReport.Id);
    job.RepCaption = ToolBar->Caption();
    job.Variables << PrintHeading(job.RepCaption) << FDateLines;
    if (FReport.Id == HomeReport::AccountStatement)
        FillClientBalanceLines(FApp.Session, Parameters->ClientId(), job.Variables);
    for (const QJsonValue total : std::as_const(Totals))
        job.Totals << PrintLine(total["controlcaption"].toString(),
                                PrintedAmount(FApp.Session, total["val"].toString()));
    PrintList(FApp.Session, *SGrid, Parameters->ClientId(), job, [this](int row, int next) {
        // A bill's row stays with its first line.
        const TQorvanGridCol* kind = SGrid->ColByName("Recordtype");
        const auto isLine = [&](int at) {
            const auto type = StatementRow(SGrid->GetCells(kind->ColIndex(), at).toInt());
            return type == StatementRow::BillLine || type == StatementRow::BillDiscount;
        };
        return FReport.Id == HomeReport::AccountStatement && kind && !isLine(row) && isLine(next);
    });
}

void TfrmReport::done(int result)
{
    if (SGLoaded)
        SGrid->SaveGrid();
    TQVForm::done(result);
}

}  // namespace

void ShowServerReport(TDataModule1& app, int reportId, int clientId)
{
    TfrmReport(app, reportId, clientId).ShowModal();
}
