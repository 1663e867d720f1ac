#include "Grids/extensions/UserColEditor.h"

#include "DataBuilder/ColsList.h"
#include "DataBuilder/DynamicColumn.h"
#include "Grids/GridStringBuilder.h"
#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/ColSearchEditor.h"
#include "Grids/extensions/ExpressionCols.h"
#include "Grids/extensions/GridExpression.h"
#include "Grids/extensions/NumColsFrame.h"
#include "Grids/extensions/RowData.h"
#include "Grids/view/GridControls.h"
#include "core/AccProcs.h"
#include "core/ui/Icons.h"
#include "core/ui/Look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSizeGrip>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr QColor Invalid{0xFF, 0xCC, 0xCC};
constexpr QColor Valid{0xF0, 0xFF, 0xF2};

QString YesOrNo()
{
    return TAccProcs::TranslateLang({532_tag, 8571_tag, 533_tag});
}

QLabel* Caption(const QString& name, const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

QComboBox* Combo(const QString& name)
{
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    combo->setMinimumHeight(Look::TouchTarget);
    return combo;
}

// A grid of a few rows that the user fills, with its numbers.
void PrepareInputGrid(TQorvanStringGrid& grid, int rows)
{
    grid.SetSimpleMode();
    grid.AllowFilter = false;
    grid.AllowSort = false;
    grid.AllowMultiSelect = false;
    grid.ClearData(rows);
    grid.SetColCount(0);
    grid.SetFixedCols(0);
    grid.AddRowNumCell();
}

using TCompareType = TQorvanGridMultiCaseCol::TColCase::TCompareType;

}  // namespace

TQGUserColEditor::TQGUserColEditor(TQorvanStringGrid& grid, TFormType formType, TQorvanGridCol* editingCol)
    : QDialog(grid.window()), FGrid(grid), FFormType(formType), FEditingCol(editingCol)
{
    setObjectName("QGUserColEditor");
    setModal(true);
    setLayoutDirection(grid.layoutDirection());
    resize(860, 760);
    AFormCaption =
        formType == ftAddUserCol ? TAccProcs::TranslateLang(1185_tag) : TAccProcs::TranslateLang({6444_tag, 8301_tag});

    pnlHeader = Caption("pnlHeader", AFormCaption);
    pnlHeader->setFont(Look::Font(Look::FontSize + 2, true));
    pnlHeader->setCursor(Qt::SizeAllCursor);
    pnlHeader->installEventFilter(this);
    edtColumnTitle = new TQorvanEdit(nullptr, "edtColumnTitle");
    edtColumnTitle->setMinimumHeight(Look::TouchTarget);
    auto* pnlTitle = GridStrip({Caption("lbl2", TAccProcs::TranslateLang(5182_tag)), edtColumnTitle});
    pnlTitle->setObjectName("pnlColumnTitle");

    PagesMain = new QTabWidget;
    PagesMain->setObjectName("PagesMain");
    PagesMain->tabBar()->setStyleSheet(
        QString("QTabBar::tab { min-height: %1px; padding: 0 12px; }").arg(Look::TouchTarget));
    const auto page = [this](TColKind kind, const QString& name, const QString& icon, const QString& title) {
        auto* widget = new QWidget;
        widget->setObjectName(name);
        new QVBoxLayout(widget);
        FPages[kind] = widget;
        PagesMain->addTab(widget, Icons::Icon(icon, Look::Text), title);
    };
    page(kindExper, "tabExperCol", "functions", TAccProcs::TranslateLang(8514_tag));
    page(kindBoolean, "tabBooleanCol", "check_box", YesOrNo());
    page(kindMultiCase, "tabMultiCAse", "rule", TAccProcs::TranslateLang(4899_tag));
    page(kindDynamicData, "tabDynamicData", "dataset", TAccProcs::TranslateLang(9881_tag));
    page(kindUserInput, "TabUserInputCol", "edit_note", TAccProcs::TranslateLang(9882_tag));

    pnlControls = MakeExpressionControls();
    FPages[kindMultiCase]->layout()->addWidget(MakeMultiCasePage());
    DataBuilderFrame = new Tframe_DataBuilderColsList;
    DataBuilderFrame->setObjectName("frame_DataBuilderColsList");
    FPages[kindDynamicData]->layout()->addWidget(DataBuilderFrame);
    FPages[kindUserInput]->layout()->addWidget(MakeUserInputPage());

    chkAllUsersColumn = new QCheckBox(TAccProcs::TranslateLang(9125_tag));
    chkAllUsersColumn->setObjectName("chkAllUsersColumn");
    chkAllUsersColumn->setMinimumHeight(Look::TouchTarget);
    btnCancel = new GridButton("btnCancel", "close", [this] { reject(); });
    btnCancel->setText(TAccProcs::TranslateLang(91_tag));
    btnApplyFilter = new GridButton(
        "btnApplyFilter", "done", [this] { Confirm(); }, GridButton::Kind::Primary);
    btnApplyFilter->setText(TAccProcs::TranslateLang(496_tag));
    btnApplyFilter->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Look::Margin, Look::Margin, Look::Margin, Look::Margin);
    layout->setSpacing(Look::Gap);
    layout->addWidget(pnlHeader);
    layout->addWidget(pnlTitle);
    layout->addWidget(PagesMain, 1);
    auto* grip = new QSizeGrip(this);
    layout->addWidget(GridStrip({chkAllUsersColumn, nullptr, btnCancel, btnApplyFilter, grip}));

    connect(PagesMain, &QTabWidget::currentChanged, this, [this, pnlTitle] {
        ArrangePage(GetColKind());
        pnlTitle->setVisible(GetColKind() != kindDynamicData);
        PageChanged();
    });
    connect(DataBuilderFrame, &Tframe_DataBuilderColsList::SelectChange, this, [this] {
        if (GetColKind() == kindDynamicData)
            btnApplyFilter->setEnabled(DataBuilderFrame->SelectedCount() > 0);
    });
    InitEditor();
    FIsCreating = false;
}

bool TQGUserColEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != pnlHeader)
        return QDialog::eventFilter(watched, event);
    // An event is a mouse event only once its type says so.
    const auto mouse = [event] { return static_cast<const QMouseEvent*>(event); };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse()->button() == Qt::LeftButton)
            pnlHeaderMouseDown(mouse()->globalPosition().toPoint());
        return true;
    case QEvent::MouseMove:
        if (FDragOffset && mouse()->buttons() & Qt::LeftButton)
            move(mouse()->globalPosition().toPoint() - *FDragOffset);
        return true;
    case QEvent::MouseButtonRelease:
        FDragOffset.reset();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

// Where the platform places windows itself, it is asked to move the dialog; elsewhere the dialog follows the mouse.
void TQGUserColEditor::pnlHeaderMouseDown(QPoint globalPos)
{
    if (QGuiApplication::platformName().startsWith("wayland") && windowHandle() && windowHandle()->startSystemMove())
        return;
    FDragOffset = globalPos - pos();
}

QWidget* TQGUserColEditor::MakeExpressionControls()
{
    frame_NumColsList = new Tframe_NumColsList;
    edtExper = new QPlainTextEdit;
    edtExper->setObjectName("edtExper");
    edtExper->setFixedHeight(3 * Look::TouchTarget / 2);
    edtResult = new QLineEdit;
    edtResult->setObjectName("edtResult");
    edtResult->setReadOnly(true);
    edtResult->setMinimumHeight(Look::TouchTarget);
    auto* controls = new QWidget;
    controls->setObjectName("pnlControls");
    auto* layout = new QVBoxLayout(controls);
    layout->setContentsMargins({});
    layout->addWidget(Caption("lbl1", TAccProcs::TranslateLang(6735_tag)));
    layout->addWidget(frame_NumColsList, 1);
    layout->addWidget(Caption("lbl4", TAccProcs::TranslateLang(6682_tag)));
    layout->addWidget(edtExper);
    layout->addWidget(Caption("lbl3", TAccProcs::TranslateLang(5225_tag)));
    layout->addWidget(edtResult);

    // The names are typed in capitals.
    connect(edtExper, &QPlainTextEdit::textChanged, this, [this] {
        if (const QString text = edtExper->toPlainText(); text != text.toUpper()) {
            const QSignalBlocker quiet(edtExper);
            QTextCursor cursor = edtExper->textCursor();
            const int at = cursor.position();
            edtExper->setPlainText(text.toUpper());
            cursor = edtExper->textCursor();
            cursor.setPosition(std::min(at, int(text.size())));
            edtExper->setTextCursor(cursor);
        }
        btnApplyFilter->setEnabled(UpdatePreview());
    });
    // A double tap or Enter on a variable writes it into the expression.
    for (TQorvanStringGrid* list : {frame_NumColsList->grdNumuricVars, frame_NumColsList->grdTextBoxesVars}) {
        list->OnDblClickCell.Add([this](int, int) { InsertVariable(); }, this);
        list->OnKeyDown.Add(
            [this](QKeyEvent& key) {
                if ((key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) || key.modifiers() != Qt::NoModifier)
                    return true;
                InsertVariable();
                return false;
            },
            this);
    }
    return controls;
}

QWidget* TQGUserColEditor::MakeMultiCasePage()
{
    cboMultiCaseLookupCols = Combo("cboMultiCaseLookupCols");
    cboMultiCaseResultType = Combo("cboMultiCaseResultType");
    cboMultiCaseResultType->addItem(TAccProcs::TranslateLang(6709_tag), int(dtString));
    cboMultiCaseResultType->addItem(TAccProcs::TranslateLang(6682_tag), int(dtFloat));
    grdMultiCaseGrid = new TQorvanStringGrid;
    grdMultiCaseGrid->setObjectName("grdMultiCaseGrid");
    connect(cboMultiCaseLookupCols, &QComboBox::currentIndexChanged, this, [this] { FillCompareTypes(); });
    grdMultiCaseGrid->OnAfterUserCellChanged.Add([this](const GridCellChange&) { btnApplyFilter->setEnabled(true); },
                                                 this);
    grdMultiCaseGrid->OnUpdateCustomEditor.Add(
        [this](TQorvanGridEditor& editor, TQorvanGridCell& cell) {
            auto* search = dynamic_cast<TQG_InplaceEditor_ColSearch*>(&editor);
            if (!search)
                return;
            search->LookUpGrid = &FGrid;
            search->LookUpCol = ChosenLookupCol();
            search->SetPageVisible(TQG_InplaceEditor_ColSearch::tabFormat, cell.ColObj().Name() == "ExperResultStr");
        },
        this);
    const auto rowButton = [this](const QString& name, const QString& icon, std::function<void(int)> action) {
        return new GridButton(
            name, icon,
            [this, action = std::move(action)] {
                action(grdMultiCaseGrid->Row());
                btnApplyFilter->setEnabled(true);
            },
            GridButton::Kind::Filled);
    };
    QWidget* buttons = GridStrip(
        {rowButton("btnMultiCase_MoveUp", "arrow_upward", [this](int) { grdMultiCaseGrid->MoveSelectedRowUp(); }),
         rowButton("btnMultiCase_MoveDown", "arrow_downward", [this](int) { grdMultiCaseGrid->MoveSelectedRowDown(); }),
         rowButton("btnMultiCase_DuplicateRow", "content_copy",
                   [this](int row) {
                       const int copy = grdMultiCaseGrid->InsertRow(row + 1);
                       grdMultiCaseGrid->DuplicateRow(row, copy);
                   }),
         rowButton("btnMultiCase_DelRow", "delete", [this](int row) { grdMultiCaseGrid->DeleteRow(row); }), nullptr});
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins({});
    layout->addWidget(GridStrip({Caption("lbl5", TAccProcs::TranslateLang(2085_tag)), cboMultiCaseLookupCols,
                                 Caption("lbl6", TAccProcs::TranslateLang(6696_tag)), cboMultiCaseResultType}));
    layout->addWidget(grdMultiCaseGrid, 1);
    layout->addWidget(buttons);
    return page;
}

QWidget* TQGUserColEditor::MakeUserInputPage()
{
    cboUserInputColType = Combo("cboUserInputColType");
    connect(cboUserInputColType, &QComboBox::currentIndexChanged, this, [this] { UpdatePickListPanel(); });
    grdUserInputPickList = new TQorvanStringGrid;
    grdUserInputPickList->setObjectName("grdUserInputPickList");
    const auto button = [this](const QString& name, const QString& icon, std::function<void()> action) {
        return new GridButton(name, icon, std::move(action), GridButton::Kind::Filled);
    };
    QWidget* buttons = GridStrip(
        {button("btnUserInputPickList_AddRow", "add", [this] { grdUserInputPickList->AddRowAndEdit(); }),
         button("btnUserInputPickList_DelRow", "delete", [this] { grdUserInputPickList->DelSelectedRow(); }),
         button("btnUserInputPickList_MoveUp", "arrow_upward", [this] { grdUserInputPickList->MoveSelectedRowUp(); }),
         button("btnUserInputPickList_MoveDown", "arrow_downward",
                [this] { grdUserInputPickList->MoveSelectedRowDown(); }),
         nullptr});
    pnlPickList = new QWidget;
    pnlPickList->setObjectName("pnlPickList");
    auto* pickLayout = new QVBoxLayout(pnlPickList);
    pickLayout->setContentsMargins({});
    pickLayout->addWidget(grdUserInputPickList, 1);
    pickLayout->addWidget(buttons);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins({});
    layout->addWidget(cboUserInputColType);
    layout->addWidget(pnlPickList, 1);
    layout->addStretch();
    return page;
}

int TQGUserColEditor::CurrentUserId() const
{
    return FGrid.StorageOptions().UserID;
}

void TQGUserColEditor::InitEditor()
{
    frame_NumColsList->DataGrid = &FGrid;
    frame_NumColsList->EditingCol = FEditingCol;
    frame_NumColsList->setLayoutDirection(FGrid.layoutDirection());
    frame_NumColsList->InitFrame();
    frame_NumColsList->FillNumVarValues(FGrid.Row());
    DataBuilderFrame->SetDataGrid(&FGrid);
    PagesMain->setTabVisible(kindDynamicData, DataBuilderFrame->InitFrame(false));
    PagesMain->setTabVisible(kindUserInput,
                             GridRowData::IsCanSaveUserData(FGrid) && FGrid.CheckAdvanceOptions(gaoUserInputCOl, true));
    InitMultiCase();

    const std::vector<std::pair<QString, TColDataType>> types{{TAccProcs::TranslateLang(4306_tag), dtString},
                                                              {TAccProcs::TranslateLang(8514_tag), dtFloat},
                                                              {TAccProcs::TranslateLang(2784_tag), dtDate},
                                                              {TAccProcs::TranslateLang(4307_tag), dtTime},
                                                              {TAccProcs::TranslateLang(5921_tag), dtMultiSelection},
                                                              {TAccProcs::TranslateLang(9883_tag), dtPickList},
                                                              {YesOrNo(), dtBoolean},
                                                              {TAccProcs::TranslateLang(5920_tag), dtPic}};
    cboUserInputColType->clear();
    for (const auto& [text, type] : types)
        cboUserInputColType->addItem(text, int(type));
    cboUserInputColType->setCurrentIndex(0);
    InitPickListGrid();
    UpdatePickListPanel();
    ArrangePage(kindExper);
}

void TQGUserColEditor::InitMultiCase()
{
    const QSignalBlocker quiet(cboMultiCaseLookupCols);
    cboMultiCaseLookupCols->clear();
    for (TQorvanGridCol* col : FGrid.Cols())
        if (col->IsDataCol() && !col->Hidden() && !col->IsDeleted() && col != FEditingCol) {
            cboMultiCaseLookupCols->addItem(col->Title(), QVariant::fromValue<void*>(col));
            if (col == FGrid.CurrColObj())
                cboMultiCaseLookupCols->setCurrentIndex(cboMultiCaseLookupCols->count() - 1);
        }
    cboMultiCaseResultType->setCurrentIndex(0);
    InitCasesGrid();
    FillCompareTypes();
}

void TQGUserColEditor::InitCasesGrid()
{
    TQorvanStringGrid& grid = *grdMultiCaseGrid;
    PrepareInputGrid(grid, 8);
    grid.AddCol(
        {.Name = "CompareType", .Title = TAccProcs::TranslateLang(5146_tag), .Width = 40, .DataType = dtPickList});
    for (const auto& [name, tag, width] : {std::tuple{"ExperStr", 2085_tag, 70}, {"ExperResultStr", 3444_tag, 100}}) {
        TQorvanGridCol* col =
            grid.AddCol({.Name = name, .Title = TAccProcs::TranslateLang(tag), .Width = width, .DataType = dtString});
        col->CustomEditorClass = EditorClass<TQG_InplaceEditor_ColSearch>();
    }
    grid.AutoSizeColsToGridWidth();
}

TQorvanGridCol* TQGUserColEditor::ChosenLookupCol() const
{
    for (TQorvanGridCol* col : FGrid.Cols())
        if (col == cboMultiCaseLookupCols->currentData().value<void*>())
            return col;
    return FGrid.GetColObject(FGrid.GetFirstVisibleCol());
}

void TQGUserColEditor::FillCompareTypes()
{
    TQorvanGridCol& compare = *grdMultiCaseGrid->ColByName("CompareType");
    compare.ClearPickList();
    const TQorvanGridCol* lookup = ChosenLookupCol();
    if (lookup && lookup->IsNumeric())
        for (const auto& [tag, type] : {std::pair{507_tag, TCompareType::ctEqual},
                                        {4886_tag, TCompareType::ctNotEqual},
                                        {4971_tag, TCompareType::ctLargerEqual},
                                        {4887_tag, TCompareType::ctLarger},
                                        {4890_tag, TCompareType::ctSmallerEqual},
                                        {4889_tag, TCompareType::ctSmaller}})
            compare.AddToPickList(TAccProcs::TranslateLang(tag), type);
    else
        for (const auto& [tag, type] : {std::pair{6856_tag, TCompareType::ctContain},
                                        {6857_tag, TCompareType::ctNotContain},
                                        {507_tag, TCompareType::ctStrEqual}})
            compare.AddToPickList(TAccProcs::TranslateLang(tag), type);
}

void TQGUserColEditor::InitPickListGrid()
{
    TQorvanStringGrid& grid = *grdUserInputPickList;
    PrepareInputGrid(grid, 2);
    grid.AddCol({.Name = "Col_Strings", .Title = TAccProcs::TranslateLang(4383_tag), .DataType = dtString});
    grid.AutoSizeColsToGridWidth();
}

void TQGUserColEditor::UpdatePickListPanel()
{
    const int type = cboUserInputColType->currentData().toInt();
    pnlPickList->setVisible(type == dtPickList || type == dtMultiSelection);
}

QString TQGUserColEditor::PickListText() const
{
    QStringList entries;
    for (int row = grdUserInputPickList->FirstDataRow(); row <= grdUserInputPickList->LastDataRow(); ++row)
        if (const QString text = grdUserInputPickList->GetCells(1, row).trimmed(); !text.isEmpty())
            entries << text;
    return entries.join(u',');
}

TQGUserColEditor::TColKind TQGUserColEditor::GetColKind() const
{
    return TColKind(PagesMain->currentIndex());
}

void TQGUserColEditor::ArrangePage(TColKind kind)
{
    pnlHeader->setText(AFormCaption + " - " + PagesMain->tabText(kind));
    if (kind == kindExper || kind == kindBoolean)
        FPages[kind]->layout()->addWidget(pnlControls);
}

void TQGUserColEditor::PageChanged()
{
    const bool valid = UpdatePreview();
    switch (GetColKind()) {
    case kindExper:
    case kindBoolean:
        btnApplyFilter->setEnabled(valid);
        break;
    case kindDynamicData:
        btnApplyFilter->setEnabled(DataBuilderFrame->SelectedCount() > 0);
        break;
    case kindUserInput:
        btnApplyFilter->setEnabled(true);
        break;
    case kindMultiCase:
        break;
    }
}

QString TQGUserColEditor::DefaultColTitle() const
{
    const QString base = TAccProcs::TranslateLang(6869_tag);
    const auto counted = std::ranges::count_if(FGrid.Cols(), [&](const TQorvanGridCol* col) {
        return col->IsUserCol() && !col->Hidden() && !col->IsDeleted() && col->Title().startsWith(base);
    });
    return counted == 0 ? base : base + u' ' + QString::number(counted + 1);
}

bool TQGUserColEditor::UpdatePreview()
{
    if (FIsCreating)
        return false;
    const auto show = [this](const QString& text, const QColor& ground) {
        edtResult->setText(text);
        edtResult->setStyleSheet(
            QString("QLineEdit { background: %1; color: %2 }").arg(ground.name(), Look::DarkText.name()));
    };
    const QString text = edtExper->toPlainText().trimmed();
    if (text.isEmpty()) {
        show(TAccProcs::TranslateLang(823_tag), Invalid);
        return false;
    }
    std::map<QString, double> constants;
    using Kind = Tframe_NumColsList::TDataColsType;
    for (int index = 0; index < frame_NumColsList->VarsCount(); ++index) {
        if (frame_NumColsList->GetNumVar(index, Kind::dctCurrValue).Name.isEmpty())
            continue;
        for (const Kind kind : {Kind::dctCurrValue, Kind::dctMinValue, Kind::dctMaxValue, Kind::dctSumValue,
                                Kind::dctPrivValue, Kind::dctAvgValue})
            if (const TNumVar var = frame_NumColsList->GetNumVar(index, kind); !var.Name.isEmpty())
                constants[var.Name] = var.Value;
    }
    for (int index = 0; index < frame_NumColsList->BoxesCount(); ++index)
        if (const TNumVar var = frame_NumColsList->GetNumVar(index, Kind::dctTextBoxVal); !var.Name.isEmpty())
            constants[var.Name] = var.Value;
    try {
        // The column keeps the stored form, whose references are longer than the names typed: it must read too.
        GridExpression{frame_NumColsList->EncodeExper(text)};
        const double value = GridExpression(text).Evaluate([&](const QString& name) -> std::optional<double> {
            const auto found = constants.find(name);
            return found == constants.end() ? std::nullopt : std::optional(found->second);
        });
        show(GetColKind() == kindBoolean ? TAccProcs::TranslateLang(value != 0 ? 9158_tag : 9159_tag)
                                         : TAccProcs::FloatToStr(value),
             Valid);
        return true;
    } catch (const GridExpressionError&) {
        show(TAccProcs::TranslateLang(4270_tag), Invalid);
        return false;
    }
}

void TQGUserColEditor::InsertVariable()
{
    const QString name = frame_NumColsList->SelectedVar();
    if (name.isEmpty())
        return;
    edtExper->setPlainText((edtExper->toPlainText() + u' ' + name).trimmed() + u' ');
    edtExper->setFocus();
    edtExper->moveCursor(QTextCursor::End);
}

void TQGUserColEditor::LoadMultiCase(const TQorvanGridMultiCaseCol& col)
{
    if (TQorvanGridCol* lookup = col.LookupCol())
        cboMultiCaseLookupCols->setCurrentIndex(cboMultiCaseLookupCols->findData(QVariant::fromValue<void*>(lookup)));
    cboMultiCaseResultType->setCurrentIndex(col.ResultType() == dtFloat ? 1 : 0);
    FillCompareTypes();
    TQorvanStringGrid& grid = *grdMultiCaseGrid;
    GridUpdate update(grid);
    grid.ClearData(2);
    const TQorvanGridCol& compare = *grid.ColByName("CompareType");
    for (const auto& colCase : col.ColCases) {
        const int row = grid.GetLastEmptyRow();
        for (const GridPickItem& item : compare.PickList())
            if (item.Value == colCase.CompareType)
                grid.SetCells(compare.ColIndex(), row, item.Text);
        grid.SetCells(2, row, TQorvanGridStringBuilder::ConvertColNameToTitle(FGrid, colCase.ExperStr));
        grid.SetCells(3, row, TQorvanGridStringBuilder::ConvertColNameToTitle(FGrid, colCase.ResultExperStr));
        TQorvanGridCell& result = *grid.GetCellObj(3, row);
        result.SetColor(colCase.BackColor);
        result.SetFontColor(colCase.FontColor);
        result.SetFontSize(colCase.FontSize);
        if (colCase.IconStatus != isNone)
            result.SetIcon(colCase.IconType, colCase.IconStatus, colCase.IconSize);
    }
}

void TQGUserColEditor::SaveMultiCase(TQorvanGridMultiCaseCol& col) const
{
    col.ColCases.clear();
    col.SetLookupCol(ChosenLookupCol());
    col.SetResultType(cboMultiCaseResultType->currentIndex() == 1 ? dtFloat : dtString);
    TQorvanStringGrid& grid = *grdMultiCaseGrid;
    const TQorvanGridCol& compare = *grid.ColByName("CompareType");
    for (int row = grid.FirstDataRow(); row <= grid.LastDataRow(); ++row) {
        const QString compareText = grid.GetCells(compare.ColIndex(), row);
        const QString condition = grid.GetCells(2, row).trimmed();
        const auto item = std::ranges::find(compare.PickList(), compareText, &GridPickItem::Text);
        if (compareText.isEmpty() || condition.isEmpty() || item == compare.PickList().end())
            continue;
        auto& added = col.AddCase(
            TCompareType(item->Value), TQorvanGridStringBuilder::ConvertColTitleToName(FGrid, condition).trimmed(),
            TQorvanGridStringBuilder::ConvertColTitleToName(FGrid, grid.GetCells(3, row)).trimmed());
        const TQorvanGridCell& result = *grid.GetCellObj(3, row);
        added.BackColor = result.Color();
        added.FontColor = result.FontColor();
        added.FontSize = result.FontSize();
        added.IconStatus = result.IconStatus();
        added.IconType = result.IconType();
        added.IconSize = result.IconSize();
    }
}

void TQGUserColEditor::Confirm()
{
    if (FFormType == ftAddUserCol)
        ApplyToNew();
    else
        ApplyToEdited();
    accept();
}

void TQGUserColEditor::ApplyToNew()
{
    const QString name = ExpressionCols::NewColName();
    const QString title = edtColumnTitle->text().trimmed();
    const QString exper = frame_NumColsList->EncodeExper(edtExper->toPlainText());
    TQorvanGridCol* made = nullptr;
    switch (GetColKind()) {
    case kindExper:
        made = ExpressionCols::AddExperCol(FGrid, name, title, exper);
        break;
    case kindBoolean:
        made =
            ExpressionCols::AddBoolExperCol(FGrid, name, title, exper, pngCheckedCheckbox, pngUncheckedCheckbox, false);
        break;
    case kindMultiCase: {
        auto* cases = ExpressionCols::AddMultiCaseCol(FGrid, name, title);
        SaveMultiCase(*cases);
        cases->RefreshAllValues();
        made = cases;
        break;
    }
    case kindDynamicData:
        DataBuilderFrame->AddColsToGrid(chkAllUsersColumn->isChecked());
        FGrid.SetCol(FGrid.ColCount() - 1);
        return;
    case kindUserInput: {
        const QString entries = PickListText();
        made = TQorvanGridUserInputCol::AddToGrid(FGrid, name, title,
                                                  entries.isEmpty() ? QStringList() : entries.split(u','),
                                                  TColDataType(cboUserInputColType->currentData().toInt()));
        break;
    }
    }
    made->CreatedBy = chkAllUsersColumn->isChecked() ? TQorvanGridCol::cbPublicUser : TQorvanGridCol::cbPrivateUser;
    made->CreatedUser = CurrentUserId();
    FGrid.SetCol(made->ColIndex());
}

void TQGUserColEditor::ApplyToEdited()
{
    TQorvanGridCol& col = *FEditingCol;
    col.SetTitle(edtColumnTitle->text());
    col.OrginalTitle = edtColumnTitle->text();
    auto* expression = dynamic_cast<TQorvanGridExpressionCol*>(&col);
    if (auto* cases = dynamic_cast<TQorvanGridMultiCaseCol*>(&col))
        SaveMultiCase(*cases);
    else if (expression)
        expression->SetExper(frame_NumColsList->EncodeExper(edtExper->toPlainText()));
    col.CreatedBy = chkAllUsersColumn->isChecked() ? TQorvanGridCol::cbPublicUser : TQorvanGridCol::cbPrivateUser;
    col.CreatedUser = CurrentUserId();
    if (expression)
        expression->RefreshAllValues();
}

bool TQGUserColEditor::AddUserCol(TQorvanStringGrid& grid)
{
    TQGUserColEditor editor(grid, ftAddUserCol, nullptr);
    editor.edtExper->clear();
    editor.edtColumnTitle->setText(editor.DefaultColTitle());
    editor.UpdatePreview();
    editor.FCreatedUser = editor.CurrentUserId();
    editor.edtExper->setFocus();
    return editor.exec() == QDialog::Accepted;
}

bool TQGUserColEditor::EditCol(TQorvanGridCol& col)
{
    TQGUserColEditor editor(col.Grid(), ftEditCol, &col);
    auto* expression = dynamic_cast<TQorvanGridExpressionCol*>(&col);
    {
        const QSignalBlocker quiet(editor.edtExper);
        editor.edtExper->setPlainText(expression ? editor.frame_NumColsList->DecodeExper(expression->Exper())
                                                 : QString());
    }
    editor.edtColumnTitle->setText(col.Title());
    editor.chkAllUsersColumn->setChecked(col.CreatedBy == TQorvanGridCol::cbPublicUser);
    editor.FCreatedUser = col.CreatedUser;
    const bool mine = editor.FCreatedUser == editor.CurrentUserId();
    editor.btnApplyFilter->setVisible(mine);

    const auto only = [&](TColKind kind) {
        for (int page = 0; page < editor.PagesMain->count(); ++page)
            editor.PagesMain->setTabVisible(page, page == kind);
        editor.PagesMain->setCurrentIndex(kind);
        editor.ArrangePage(kind);
    };
    if (auto* input = dynamic_cast<TQorvanGridUserInputCol*>(&col)) {
        only(kindUserInput);
        editor.cboUserInputColType->setCurrentIndex(editor.cboUserInputColType->findData(int(input->DataType())));
        QStringList entries;
        for (const GridPickItem& item : input->PickList())
            entries << item.Text;
        TQorvanStringGrid& list = *editor.grdUserInputPickList;
        list.ClearData(2);
        for (const QString& entry : entries)
            list.SetCells(1, list.GetLastEmptyRow(), entry);
        editor.UpdatePickListPanel();
        editor.btnApplyFilter->setEnabled(true);
    } else if (dynamic_cast<TQorvanGridBooleanExperCol*>(&col)) {
        only(kindBoolean);
        editor.btnApplyFilter->setEnabled(editor.UpdatePreview());
    } else if (auto* cases = dynamic_cast<TQorvanGridMultiCaseCol*>(&col)) {
        editor.LoadMultiCase(*cases);
        only(kindMultiCase);
        editor.btnApplyFilter->setEnabled(true);
    } else {
        only(kindExper);
        editor.btnApplyFilter->setEnabled(editor.UpdatePreview());
    }
    editor.edtExper->setFocus();
    return editor.exec() == QDialog::Accepted;
}
