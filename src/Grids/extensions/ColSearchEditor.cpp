#include "Grids/extensions/ColSearchEditor.h"

#include "Grids/GridIcons.h"
#include "Grids/GridStringBuilder.h"
#include "Grids/QorvanStringGrid.h"
#include "Grids/view/GridControls.h"
#include "core/AccProcs.h"

#include <QStackedLayout>

namespace {

constexpr int ChoicesPerLine = 7;
constexpr QRgb Swatches[] = {0xFFFFFF, 0x475569, 0xEF4444, 0xF97316, 0xFACC15, 0x22C55E, 0x14B8A6,
                             0x3B82F6, 0x8B5CF6, 0xEC4899, 0x94A3B8, 0x7F1D1D, 0x14532D};

struct TColValuesRow : TQorvanGridRow
{
    const TQorvanGridCol* RelatedCol = nullptr;
};

QWidget* ChoiceGrid(const QList<GridButton*>& choices)
{
    auto* panel = new QWidget;
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins({});
    layout->setSpacing(2);
    for (int at = 0; at < choices.size(); ++at)
        layout->addWidget(choices[at], at / ChoicesPerLine, at % ChoicesPerLine);
    return panel;
}

QLabel* Caption(const QString& arabic, const QString& latin)
{
    auto* label = new QLabel(TAccProcs::GetArabicLatinStr(arabic, latin));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

}  // namespace

TQG_InplaceEditor_ColSearch::TQG_InplaceEditor_ColSearch(QWidget* parent)
    : TQorvanGridEditor(parent), grdColValues(MakeList("grdColValues")), grdColsNames(MakeList("grdColsNames")),
      FPages(new QStackedLayout)
{
    grdColValues->AddCol({.Name = "Values", .Title = TAccProcs::TranslateLang(2508_tag), .Width = 50});
    grdColsNames->SetRowClass<TColValuesRow>();
    grdColsNames->AddCol({.Name = "ColTitle", .Title = TAccProcs::TranslateLang(3524_tag), .Width = 50});
    grdColsNames->AddCol({.Name = "CurrVal", .Title = TAccProcs::TranslateLang(6686_tag), .Width = 60});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Look::Gap, Look::Gap, Look::Gap, Look::Gap);
    layout->addLayout(FPages, 1);
    FPages->addWidget(grdColValues);
    FPages->addWidget(grdColsNames);
    FPages->addWidget(MakeFormatPage());

    FTabs = {new GridButton("tabColValues", "list", [this] { ShowPage(tabColValues); }),
             new GridButton("tabCols", "view_column", [this] { ShowPage(tabCols); }),
             new GridButton("tabFormat", "palette", [this] { ShowPage(tabFormat); })};
    auto* close = new GridButton(
        "btnClose", {}, [this] { FGrid->SetEditorMode(false); }, GridButton::Kind::Filled);
    close->setText(TAccProcs::GetArabicLatinStr("إغلاق", "Close"));
    layout->addWidget(GridStrip({FTabs[tabColValues], FTabs[tabCols], FTabs[tabFormat], nullptr, close}));
    ShowPage(tabColValues);
}

TQorvanStringGrid* TQG_InplaceEditor_ColSearch::MakeList(const QString& name)
{
    auto* list = new TQorvanStringGrid;
    list->setObjectName(name);
    list->setFocusPolicy(Qt::NoFocus);
    list->SaveOptions.AutoLoad = list->SaveOptions.AutoSave = false;
    list->Options.RowSelect = true;
    list->SetSimpleMode();
    list->AutoSizeColsToGridWidth();
    list->OnDblClickCell.Add([this, list](int row, int) { InsertChoice(*list, row); });
    return list;
}

GridButton* TQG_InplaceEditor_ColSearch::LookChoice(const QString& name, const QString& icon,
                                                    std::function<bool()> isChosen, std::function<void()> choose)
{
    auto* button = new GridButton(name, icon, [this, choose = std::move(choose)] {
        choose();
        ShowCellFormat();
    });
    FLookChoices.emplace_back(button, std::move(isChosen));
    return button;
}

QWidget* TQG_InplaceEditor_ColSearch::MakeColorChoices(const QString& name, QColor (TQorvanGridCell::*get)() const,
                                                       void (TQorvanGridCell::*set)(const QColor&))
{
    QList<QColor> colors{QColor()};
    for (const QRgb swatch : Swatches)
        colors << QColor(swatch);
    QList<GridButton*> choices;
    for (const QColor& color : colors) {
        choices << LookChoice(
            name + (color.isValid() ? color.name() : "None"), color.isValid() ? "lens" : "block",
            [=, this] { return (FCell->*get)() == color; }, [=, this] { (FCell->*set)(color); });
        choices.back()->SetTint(color);
    }
    return ChoiceGrid(choices);
}

QWidget* TQG_InplaceEditor_ColSearch::MakeIconChoices()
{
    QList<GridButton*> choices{LookChoice(
        "btnNoIcon", "clear", [this] { return FCell->IconStatus() == isNone; },
        [this] { FCell->SetIconStatus(isNone); })};
    for (int number = 0; number < TQorvanResource::IconCount; ++number) {
        const auto icon = TQorvanPNGIcon(number);
        if (icon == pngDelete2 || icon == pngMore)
            continue;
        choices << LookChoice(
            QString("btnIcon%1").arg(number), TQorvanResource::IconName(icon),
            [this, icon] { return FCell->IconStatus() != isNone && FCell->IconType() == icon; },
            [this, icon] { FCell->SetIcon(icon, isLeft, FCell->IconSize()); });
        choices.back()->SetTint(TQorvanResource::IconColor(icon, {}));
    }
    return ChoiceGrid(choices);
}

QWidget* TQG_InplaceEditor_ColSearch::MakeFormatPage()
{
    QList<QWidget*> sizes;
    for (const TGridFontSize size : {fsSmall, fsNormal, fsLarge, fsLargest}) {
        GridButton* button = LookChoice(
            QString("btnFontSize") + std::array{"Small", "Normal", "Large", "Largest"}[size], {},
            [this, size] { return FCell->FontSize() == size; }, [this, size] { FCell->SetFontSize(size); });
        button->setText("A");
        button->setFont(Look::Font(Look::FontSize - 3 + 3 * size));
        sizes << button;
    }
    auto* page = new QScrollArea;
    page->setFocusPolicy(Qt::NoFocus);
    page->setFrameShape(NoFrame);
    page->setWidgetResizable(true);
    page->setWidget(
        GridStrip({Caption("لون الخلية", "Cell colour"),
                   MakeColorChoices("edtCellColor", &TQorvanGridCell::Color, &TQorvanGridCell::SetColor),
                   Caption("لون الخط", "Font colour"),
                   MakeColorChoices("edtCellFontColor", &TQorvanGridCell::FontColor, &TQorvanGridCell::SetFontColor),
                   Caption("حجم الخط", "Font size"), GridStrip(sizes), Caption("الرمز", "Icon"), MakeIconChoices()},
                  Qt::Vertical));
    page->widget()->setAutoFillBackground(false);
    page->viewport()->setAutoFillBackground(false);
    Look::EnableKineticScrolling(page);
    return page;
}

void TQG_InplaceEditor_ColSearch::ShowPage(Page page)
{
    FPages->setCurrentIndex(page);
    for (GridButton* tab : FTabs)
        tab->setChecked(tab == FTabs[page]);
}

void TQG_InplaceEditor_ColSearch::SetPageVisible(Page page, bool visible)
{
    FTabs[page]->setHidden(!visible);
    if (!FTabs[FPages->currentIndex()]->isHidden())
        return;
    if (const auto first = std::ranges::find(FTabs, false, &QWidget::isHidden); first != FTabs.end())
        ShowPage(Page(first - FTabs.begin()));
}

TQorvanStringGrid* TQG_InplaceEditor_ColSearch::ActiveList() const
{
    return qobject_cast<TQorvanStringGrid*>(FPages->currentWidget());
}

void TQG_InplaceEditor_ColSearch::DoUpdateContents()
{
    TQorvanGridEditor::DoUpdateContents();
    for (TQorvanStringGrid* list : {grdColValues, grdColsNames}) {
        list->ClearData();
        list->SetQuickFilterText({});
    }
    if (LookUpGrid)
        FillNames();
    if (LookUpCol)
        FillValues();
    ShowCellFormat();
}

void TQG_InplaceEditor_ColSearch::FillNames()
{
    for (const TQorvanGridCol* col : LookUpGrid->Cols()) {
        if (!col->IsDataCol() || col->Hidden())
            continue;
        const int row = grdColsNames->GetLastEmptyRow();
        grdColsNames->SetCells(0, row, col->Title());
        grdColsNames->SetCells(1, row, col->DisplayText(*LookUpGrid->CurrRowObj()));
        grdColsNames->RowAs<TColValuesRow>(row)->RelatedCol = col;
    }
}

void TQG_InplaceEditor_ColSearch::FillValues()
{
    for (const GridColValue& value : LookUpCol->Values())
        grdColValues->SetCells(0, grdColValues->GetLastEmptyRow(), value.Text);
}

void TQG_InplaceEditor_ColSearch::ShowCellFormat()
{
    for (const auto& [button, isChosen] : FLookChoices)
        button->setChecked(isChosen());
}

QString TQG_InplaceEditor_ColSearch::WordBeingTyped() const
{
    const QString text = OwnerEditor->text();
    if (OwnerEditor->cursorPosition() < text.size() || text.endsWith(u'}') || text.endsWith(u'{'))
        return {};
    return text.mid(text.lastIndexOf(u' ') + 1);
}

void TQG_InplaceEditor_ColSearch::EditorKeyPress(bool listVisible)
{
    TQorvanStringGrid* list = ActiveList();
    if (!list)
        return;
    const QString word = WordBeingTyped();
    list->SetQuickFilterText(word);
    if (!listVisible && !word.isEmpty())
        FGrid->Editing().DropDown();
}

bool TQG_InplaceEditor_ColSearch::EditorKeyDown(const QKeyEvent& event)
{
    TQorvanStringGrid* list = ActiveList();
    if (!list)
        return false;
    switch (event.key()) {
    case Qt::Key_Down:
        list->NextRow();
        return true;
    case Qt::Key_Up:
        list->PrivRow();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return InsertChoice(*list, list->Row());
    default:
        return false;
    }
}

// False when the list has nothing to offer, which leaves the typed word alone.
bool TQG_InplaceEditor_ColSearch::InsertChoice(const TQorvanStringGrid& list, int row)
{
    if (list.IsRowEmpty(row) || !list.GetRowObject(row)->Visible())
        return false;
    QString text = OwnerEditor->text().chopped(WordBeingTyped().size());
    if (const auto* colRow = list.RowAs<TColValuesRow>(row))
        text = TQorvanGridStringBuilder::AddColTitleToString(text, *colRow->RelatedCol);
    else
        text += u' ' + list.GetCells(0, row);
    OwnerEditor->setText(text.trimmed() + u' ');
    return true;
}
