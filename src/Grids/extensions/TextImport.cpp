#include "Grids/extensions/TextImport.h"

#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/ClipboardReader.h"
#include "Grids/extensions/DelimitedText.h"
#include "Grids/view/GridControls.h"
#include "core/AccProcs.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStringDecoder>

namespace {

enum Delimiters
{
    rbTab,
    rbSpace,
    rbComma,
    rbSemiComma,
    rbOther
};

QString Text(Tag tag)
{
    return TAccProcs::TranslateLang(tag);
}

// A spreadsheet's copy as comma-separated text, else the plain text.
QString ClipboardText()
{
    return ClipboardReader().AsTextPriorty("CSV", "text/csv");
}

QString IgnoreText()
{
    return Text(9619_tag);
}

TQorvanStringGrid& MakeGrid(QWidget* parent, const QString& name)
{
    auto& grid = *new TQorvanStringGrid(parent);
    grid.setObjectName(name);
    grid.SetSimpleMode();
    grid.KeyEvents.InsertOnKeyInsert = true;
    grid.KeyEvents.DeleteOnKeyDelete = true;
    grid.KeyEvents.AddOnKeyDown = true;
    grid.ClipboardOptions.PasteOnShortCut = false;
    grid.ClipboardOptions.AllowAddRowOnPaste = false;
    grid.SaveOptions.AutoLoad = grid.SaveOptions.AutoSave = false;
    grid.Options.Editing = true;
    return grid;
}

// Sets the grid to this many rows (fixed ones included) and text columns after a row-number column.
void Shape(TQorvanStringGrid& grid, int textCols, int dataRows)
{
    grid.SetColCount(0);
    grid.AddRowNumCell();
    for (int col = 1; col <= textCols; ++col)
        grid.AddCol({.Name = QString("c%1").arg(col), .Title = QString::number(col)});
    grid.ClearData(grid.FixedRows() + std::max(dataRows, 1));
}

void SizeCols(TQorvanStringGrid& grid)
{
    grid.AutoSizeAllCols(50, 300, false);
}

QRadioButton* Radio(QWidget* parent, const QString& name, const QString& text)
{
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(name);
    radio->setMinimumHeight(Look::TouchTarget);
    return radio;
}

QCheckBox* Check(const QString& name, const QString& text)
{
    auto* check = new QCheckBox(text);
    check->setObjectName(name);
    check->setMinimumHeight(Look::TouchTarget);
    return check;
}

QWidget* Button(const QString& name, const QString& text, std::function<void()> onClick,
                GridButton::Kind kind = GridButton::Kind::Filled)
{
    auto* button = new GridButton(name, {}, std::move(onClick), kind);
    button->setText(text);
    button->setMinimumHeight(Look::TouchTarget);
    return button;
}

QLabel* Label(const QString& name, const QString& text = {})
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

}  // namespace

Tfrm_GridTextImport::Tfrm_GridTextImport(TQorvanStringGrid& target, const TClipboardData& data)
    : QDialog(target.window()), grdOrginData(MakeGrid(this, "grdOrginData")),
      grdDelemterGrid(MakeGrid(this, "grdDelemterGrid")), grdChain(MakeGrid(this, "grdChain")), FOrginGrid(target),
      FClipbrdData(data)
{
    setObjectName("frm_GridTextImport");
    setLayoutDirection(target.layoutDirection());
    setMinimumSize(592, 425);
    resize(720, 560);
    auto* layout = new QVBoxLayout(this);
    FHeader = Label("pnlHeader", Text(9601_tag));
    FHeader->setFont(Look::Font(Look::FontSize + 2, true));
    layout->addWidget(FHeader);
    FPages = new QStackedWidget;
    layout->addWidget(FPages, 1);

    // The lines as they came
    auto* first = new QWidget;
    first->setObjectName("TabOrginData");
    auto* firstLayout = new QGridLayout(first);
    FStartFrom = new QSpinBox;
    FStartFrom->setObjectName("edtStartFrom");
    FStartFrom->setRange(1, 999999);
    FStartFrom->setMinimumHeight(Look::TouchTarget);
    FRowsCount = Label("lblRowsCount");
    firstLayout->addWidget(Label("lblView", Text(9603_tag)), 0, 0, 1, 2);
    firstLayout->addWidget(Label("lblStartFrom", Text(9604_tag)), 1, 0);
    firstLayout->addWidget(FStartFrom, 1, 1);
    firstLayout->addWidget(FRowsCount, 1, 2);
    firstLayout->addWidget(Button("btnOpenfile", Text(9606_tag),
                                  [this] {
                                      const QString path = QFileDialog::getOpenFileName(this, Text(9606_tag));
                                      if (!path.isEmpty())
                                          OpenFile(path);
                                  }),
                           1, 3);
    firstLayout->addWidget(&grdOrginData, 2, 0, 1, 4);
    firstLayout->setRowStretch(2, 1);
    FPages->addWidget(first);
    connect(FStartFrom, &QSpinBox::valueChanged, this, [this] { SplitByDelimiter(); });

    // The delimiter
    auto* second = new QWidget;
    second->setObjectName("tabSelectDelemter");
    auto* secondLayout = new QGridLayout(second);
    FDelimiters = new QButtonGroup(this);
    const QList<QPair<QString, Tag>> choices{{"rbTab", 9608_tag},
                                             {"rbSpace", 9609_tag},
                                             {"rbComma", 9610_tag},
                                             {"rbSemiComma", 9611_tag},
                                             {"rbOther", 9612_tag}};
    auto* choiceRow = new QHBoxLayout;
    for (int at = 0; at < choices.size(); ++at) {
        QRadioButton* radio = Radio(second, choices[at].first, Text(choices[at].second));
        FDelimiters->addButton(radio, at);
        choiceRow->addWidget(radio);
    }
    FOther = new QLineEdit;
    FOther->setObjectName("edtOther");
    FOther->setMaxLength(1);
    FOther->setMaximumWidth(60);
    FOther->setMinimumHeight(Look::TouchTarget);
    choiceRow->addWidget(FOther);
    choiceRow->addStretch();
    secondLayout->addWidget(Label("lblDelimiter", Text(9607_tag)), 0, 0);
    secondLayout->addLayout(choiceRow, 1, 0, 1, 2);
    secondLayout->addWidget(&grdDelemterGrid, 2, 0, 1, 2);
    secondLayout->addWidget(Button("btnDeleteEmptyRows", Text(9613_tag), [this] { DeleteEmptySplitRows(); }), 3, 0);
    secondLayout->setRowStretch(2, 1);
    FPages->addWidget(second);
    connect(FDelimiters, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == rbOther)
            FOther->setFocus();
        SplitByDelimiter();
        FChainDiscoverd = false;
        DiscoverChain();
    });
    connect(FOther, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            FDelimiters->button(rbOther)->setChecked(true);
        SplitByDelimiter();
        BuildChainGrid();
    });

    // The binding
    auto* third = new QWidget;
    third->setObjectName("TabColumnChain");
    auto* thirdLayout = new QGridLayout(third);
    FChainFile = Label("lblChainFile");
    FChainRows = Label("lblChainGridRowCount");
    FHeaderFirstRow = Check("chkHeaderFirstRow", Text(9616_tag));
    FAddRows = Check("chkAddRows", Text(9617_tag));
    thirdLayout->addWidget(Label("lblChain", Text(9614_tag)), 0, 0, 1, 2);
    thirdLayout->addWidget(FChainFile, 1, 0);
    thirdLayout->addWidget(FChainRows, 1, 1);
    thirdLayout->addWidget(FHeaderFirstRow, 2, 0, 1, 2);
    thirdLayout->addWidget(&grdChain, 3, 0, 1, 2);
    thirdLayout->addWidget(Button("btnChainClearEmptyRows", Text(9613_tag), [this] { DeleteEmptyChainRows(); }), 4, 0);
    thirdLayout->addWidget(FAddRows, 4, 1);
    thirdLayout->setRowStretch(3, 1);
    FPages->addWidget(third);
    connect(FHeaderFirstRow, &QCheckBox::toggled, this, [this] { BuildChainGrid(); });
    grdChain.OnClickCell.Add([this](int row, int col) {
        if (row == 0 && col >= 1)
            ChooseTarget(col);
    });

    FPrior = Button(
        "btnPrior", Text(9983_tag), [this] { GoToPage(FPages->currentIndex() - 1); }, GridButton::Kind::Plain);
    FNext = Button(
        "btnNext", Text(463_tag), [this] { GoToPage(FPages->currentIndex() + 1); }, GridButton::Kind::Plain);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FPrior);
    buttons->addWidget(FNext);
    buttons->addStretch();
    buttons->addWidget(Button(
        "btnFinish", Text(9618_tag), [this] { Finish(); }, GridButton::Kind::Primary));
    buttons->addWidget(Button("btnCancel", Text(1799_tag), [this] { reject(); }));
    layout->addLayout(buttons);

    for (TQorvanStringGrid* grid : {&grdOrginData, &grdDelemterGrid, &grdChain}) {
        grid->setMinimumHeight(160);
        auto* menu = new QMenu(grid);
        menu->addAction(Text(9622_tag), this, [grid] { grid->SetRow(grid->InsertRow(grid->Row())); });
        menu->addAction(Text(9623_tag), this, [grid] { grid->DeleteRow(grid->Row()); });
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, menu,
                [grid, menu](QPoint at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    }

    FClipboardSeen = ClipboardText();
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            ReadClipboardAgain();
    });

    // The text is split and bound at once, so that Finish on any page imports it.
    LoadLines(DelimitedText::Lines(FClipbrdData.TextData));
    if (FClipbrdData.Source == csExcel) {
        FHeader->setText(Text(9602_tag));
        FChainFile->setText(Text(9615_tag) + u' ' + FClipbrdData.FilePath);
        GoToPage(2);
    } else
        GoToPage(0);
}

void Tfrm_GridTextImport::LoadLines(const QStringList& lines)
{
    FOrginData = lines;
    Shape(grdOrginData, 2, int(lines.size()));
    {
        GridUpdate update(grdOrginData);
        for (int at = 0; at < lines.size(); ++at) {
            grdOrginData.SetCells(1, at + 1, QString(lines[at]).replace(u'\t', u' '));
            grdOrginData.SetCells(2, at + 1, lines[at]);
        }
    }
    grdOrginData.GetColObject(2)->SetHidden(true);
    grdOrginData.AutoSizeColsToGridWidth();
    FRowsCount->setText(Text(9605_tag) + u' ' + QString::number(lines.size()));
    FDelmiterDiscoverd = FChainDiscoverd = false;
    DiscoverDelimiter();
    DiscoverChain();
}

void Tfrm_GridTextImport::OpenFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    // A byte-order mark names the encoding (UTF-8, UTF-16 or UTF-32, either byte order); without one it is UTF-8.
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);
    FClipbrdData.FilePath = path;
    FChainFile->setText(Text(9615_tag) + u' ' + path);
    LoadLines(DelimitedText::Lines(text));
}

void Tfrm_GridTextImport::ReadClipboardAgain()
{
    if (FPages->currentIndex() != 0)
        return;
    // Lines that came from a file, or from the clipboard as it still is, stay; an emptied clipboard takes nothing.
    const QString text = ClipboardText();
    if (text.isEmpty() || text == FClipboardSeen)
        return;
    FClipboardSeen = text;
    if (const QStringList lines = DelimitedText::Lines(text); lines != FOrginData)
        LoadLines(lines);
}

QChar Tfrm_GridTextImport::Delimiter() const
{
    switch (FDelimiters->checkedId()) {
    case rbTab:
        return u'\t';
    case rbSpace:
        return u' ';
    case rbComma:
        return u',';
    case rbSemiComma:
        return u';';
    case rbOther:
        return FOther->text().isEmpty() ? QChar() : FOther->text().front();
    default:
        return {};
    }
}

void Tfrm_GridTextImport::SplitByDelimiter()
{
    if (FSplitting)
        return;
    FSplitting = true;
    const QChar delimiter = Delimiter();
    const int first = FStartFrom->value() - 1 < FOrginData.size() ? FStartFrom->value() - 1 : 0;
    QList<QStringList> rows;
    int widest = 1;
    for (qsizetype at = first; at < FOrginData.size(); ++at) {
        rows << DelimitedText::SplitLine(FOrginData[at], delimiter);
        widest = std::max(widest, int(rows.back().size()));
    }
    Shape(grdDelemterGrid, widest, int(rows.size()));
    {
        GridUpdate update(grdDelemterGrid);
        for (int row = 0; row < rows.size(); ++row)
            for (int field = 0; field < rows[row].size(); ++field)
                grdDelemterGrid.SetCells(field + 1, row + 1, rows[row][field]);
    }
    SizeCols(grdDelemterGrid);
    FSplitting = false;
}

void Tfrm_GridTextImport::BuildChainGrid()
{
    FAddRows->setVisible(FOrginGrid.KeyEvents.AddOnKeyDown && FOrginGrid.ClipboardOptions.AllowAddRowOnPaste);
    const int textCols = grdDelemterGrid.ColCount() - 1;
    const int splitRows = grdDelemterGrid.DataRowsCount();
    const bool header = FHeaderFirstRow->isChecked();
    Shape(grdChain, textCols, header ? splitRows - 1 : splitRows);
    {
        GridUpdate update(grdChain);
        for (int row = 1; row <= splitRows; ++row) {
            const int to = header ? row - 1 : row;
            if (to == 0)
                continue;
            for (int col = 1; col <= textCols; ++col)
                grdChain.SetCells(col, to, grdDelemterGrid.GetCells(col, row));
        }
    }
    FNoData = true;
    for (int col = 1; col <= textCols; ++col)
        BindColumn(col, -1);
    if (header) {
        for (int col = 1; col <= textCols; ++col)
            if (const TQorvanGridCol* target = FOrginGrid.ColByTitle(grdDelemterGrid.GetCells(col, 1).trimmed());
                target && target->IsDataCol()) {
                BindColumn(col, target->ColIndex());
                FNoData = false;
            }
    } else if (textCols == 1)
        BindColumn(1, FOrginGrid.Col());
    else
        for (int col = 1, target = FOrginGrid.Col(); col <= textCols && target >= 0; ++col) {
            BindColumn(col, target);
            FNoData = false;
            target = FOrginGrid.GetFirstVisibleCol(target, -1);
        }
    SizeCols(grdChain);
    FChainRows->setText(Text(9605_tag) + u' ' + QString::number(grdChain.DataRowsCount()));
}

void Tfrm_GridTextImport::BindColumn(int chainCol, int targetCol)
{
    TQorvanGridCol* col = grdChain.GetColObject(chainCol);
    const TQorvanGridCol* target = FOrginGrid.GetColObject(targetCol);
    col->Tag = target ? targetCol : -1;
    col->SetTitle(target ? target->Title() : IgnoreText());
}

void Tfrm_GridTextImport::ChooseTarget(int chainCol)
{
    QMenu menu(this);
    menu.setObjectName("mnuVisibleCol");
    auto* group = new QActionGroup(&menu);
    const auto add = [&](const QString& title, int tag) {
        QAction* action = menu.addAction(title, this, [this, chainCol, tag] {
            BindColumn(chainCol, tag);
            grdChain.Refresh();
        });
        action->setCheckable(true);
        action->setChecked(grdChain.GetColObject(chainCol)->Tag == tag);
        group->addAction(action);
    };
    add(IgnoreText(), -1);
    for (const TQorvanGridCol* col : FOrginGrid.VisibleCols())
        if (col->IsDataCol())
            add(col->Title(), col->ColIndex());
    menu.setStyleSheet(QString("QMenu::item { min-height: %1px; }").arg(Look::TouchTarget));
    const QRect cell = grdChain.CellRect(chainCol, 0);
    const QPoint at = isRightToLeft() ? cell.bottomRight() : cell.bottomLeft();
    menu.exec(grdChain.mapToGlobal(at));
}

void Tfrm_GridTextImport::DiscoverDelimiter()
{
    if (FDelmiterDiscoverd)
        return SplitByDelimiter();
    for (const int choice : {rbTab, rbComma, rbSemiComma, rbSpace}) {
        FDelimiters->button(choice)->setChecked(true);
        SplitByDelimiter();
        if (grdDelemterGrid.ColCount() > 2)
            break;
    }
    FDelmiterDiscoverd = true;
}

void Tfrm_GridTextImport::DiscoverChain()
{
    if (FChainDiscoverd)
        return BuildChainGrid();
    const QSignalBlocker quiet(FHeaderFirstRow);
    FHeaderFirstRow->setChecked(true);
    BuildChainGrid();
    if (ChainedColsCount() == 0) {
        FHeaderFirstRow->setChecked(false);
        BuildChainGrid();
    }
    FChainDiscoverd = true;
}

int Tfrm_GridTextImport::ChainedColsCount()
{
    int count = 0;
    for (int col = 1; col < grdChain.ColCount(); ++col)
        count += grdChain.GetColObject(col)->Tag != -1;
    if (count == 0)
        FNoData = true;
    return count;
}

void Tfrm_GridTextImport::DeleteEmptySplitRows()
{
    std::vector<int> empty;
    for (int row = grdDelemterGrid.FirstDataRow(); row <= grdDelemterGrid.LastDataRow(); ++row)
        if (grdDelemterGrid.IsRowEmpty(row))
            empty.push_back(row);
    grdDelemterGrid.DeleteRows(empty);
    BuildChainGrid();
}

void Tfrm_GridTextImport::DeleteEmptyChainRows()
{
    std::vector<int> empty;
    for (int row = grdChain.FirstDataRow(); row <= grdChain.LastDataRow(); ++row)
        if (grdChain.IsRowEmpty(row))
            empty.push_back(row);
    grdChain.DeleteRows(empty);
    FChainRows->setText(Text(9605_tag) + u' ' + QString::number(grdChain.DataRowsCount()));
}

void Tfrm_GridTextImport::GoToPage(int page)
{
    if (page < 0 || page >= FPages->count())
        return;
    FPages->setCurrentIndex(page);
    UpdateNavButtons();
}

void Tfrm_GridTextImport::UpdateNavButtons()
{
    FPrior->setEnabled(FPages->currentIndex() > 0);
    FNext->setEnabled(FPages->currentIndex() < FPages->count() - 1);
}

void Tfrm_GridTextImport::Finish()
{
    if (ChainedColsCount() > 0)
        return accept();
    TAccProcs::message_disp(MessageKind::Error, 1, TAccProcs::TranslateLang(9620_tag));
}

bool Tfrm_GridTextImport::Run()
{
    if (grdChain.ColCount() == 2) {
        DeleteEmptyChainRows();
        ImportToGrid();
        return true;
    }
    if (exec() != QDialog::Accepted)
        return false;
    ClipboardReader().Clear();
    ImportToGrid();
    return true;
}

void Tfrm_GridTextImport::ImportToGrid()
{
    TQorvanStringGrid& grid = FOrginGrid;
    int row = FAddRows->isChecked() && FAddRows->isVisibleTo(this) ? grid.GetLastEmptyRow(true) - 1 : grid.Row() - 1;
    GridPasteRequest request{.Source = psSimpleText, .SimpleText = FOrginData.join(u'\n')};
    grid.OnBeforePasteTrigger.Fire(request);
    if (!request.AllowPaste)
        return;
    grid.PastingMode = true;
    {
        GridUpdate update(grid, true);
        for (int from = grdChain.FirstDataRow(); from <= grdChain.LastDataRow(); ++from) {
            ++row;
            if (row > grid.LastDataRow())
                row = grid.AddRow();
            for (int col = 1; col < grdChain.ColCount(); ++col) {
                const int target = grdChain.GetColObject(col)->Tag;
                if (target < 0)
                    continue;
                GridPasteCell cell{target, row, grid.GetCells(target, row), grdChain.GetCells(col, from)};
                grid.OnPasteCell.Fire(cell);
                if (cell.AllowPaste) {
                    grid.WriteCellValue(target, row, true, cell.Value);
                    grid.OnAfterPaste.Fire(target, row, cell.OldValue, cell.Value);
                }
            }
            if (row == grid.LastDataRow() && !grid.ClipboardOptions.AllowAddRowOnPaste)
                break;
        }
    }
    grid.PastingMode = false;
    grid.OnAfterPasteTrigger.Fire(request.SimpleText, psSimpleText);
    grid.SetRow(row);
}

Tfrm_GridTextImport::TClipboardData Tfrm_GridTextImport::FromClipboard()
{
    TClipboardData data;
    const QString link = ClipboardReader().AsText("ObjectLink");
    if (link.startsWith("Excel")) {
        data.Source = csExcel;
        data.FilePath = link.split(QChar(0)).value(1);
        data.TextData = ClipboardText();
    } else
        data.TextData = QApplication::clipboard()->text();
    return data;
}

void ImportClipboardTextToGrid(TQorvanStringGrid& grid)
{
    const Tfrm_GridTextImport::TClipboardData data = Tfrm_GridTextImport::FromClipboard();
    if (data.TextData.isEmpty()) {
        TAccProcs::message_disp(MessageKind::Error, 1, TAccProcs::TranslateLang(9621_tag));
        return;
    }
    Tfrm_GridTextImport form(grid, data);
    form.Run();
}
