#include "Grids/extensions/ColumnPopup.h"

#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/CustomFilter.h"
#include "Grids/extensions/StatisticsPage.h"
#include "Grids/extensions/ValueTree.h"
#include "Grids/view/GridControls.h"
#include "core/AccProcs.h"

namespace {

template <TColSortMode Mode>
void SortBy(TQGColumnPopup&, TQorvanGridCol& col)
{
    col.SortMode = Mode;
    col.Grid().SetSortedCol(&col);
}

}  // namespace

TQGColumnPopup::TQGColumnPopup(QWidget* owner) : TQorvanPopupForm(owner), FStatistics(new GridStatisticsPage)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Look::Margin, Look::Margin, Look::Margin, Look::Margin);
    layout->setSpacing(Look::Gap);
    layout->addWidget(MakeTopBar());
    layout->addWidget(FFilterPage = MakeFilterPage(), 1);
    layout->addWidget(FStatistics, 1);
    FStatistics->hide();
    resize(440, 640);

    connect(FStatistics, &GridStatisticsPage::RowChosen, this, [this](int row) {
        CloseUp();
        if (const TQorvanGridCol* col = Col())
            FGrid->SetCurrent(col->ColIndex(), row);
        FGrid->setFocus();
    });
}

TQorvanGridCol* TQGColumnPopup::Col() const
{
    return std::ranges::count(FGrid->Cols(), FCol) ? FCol : nullptr;
}

GridButton* TQGColumnPopup::ClosingButton(const QString& name, const QString& icon,
                                          void (*action)(TQGColumnPopup&, TQorvanGridCol&))
{
    return new GridButton(
        name, icon,
        [this, action] {
            CloseUp();
            if (TQorvanGridCol* col = Col())
                action(*this, *col);
        },
        GridButton::Kind::Filled);
}

QWidget* TQGColumnPopup::MakeTopBar()
{
    btnSortAsc = ClosingButton("btnSortAsc", "arrow_upward", SortBy<smAscending>);
    btnSortDes = ClosingButton("btnSortDes", "arrow_downward", SortBy<smDescending>);
    btnCancelSort =
        ClosingButton("btnCancelSort", {}, [](TQGColumnPopup&, TQorvanGridCol& col) { col.Grid().CancelSort(); });
    tabFilter = new GridButton("tabFilter", "filter_list", [this] { ShowPage(false); });
    tabStatistics = new GridButton("tabStatistics", "functions", [this] { ShowPage(true); });
    return GridStrip({btnSortAsc, btnSortDes, btnCancelSort, nullptr, tabFilter, tabStatistics});
}

QWidget* TQGColumnPopup::MakeFilterPage()
{
    btnClearFilter = ClosingButton("btnClearFilter", "clear", [](TQGColumnPopup&, TQorvanGridCol& col) {
        col.CancelFilter();
        col.Grid().RefreshFilter();
    });
    btnClearFilter->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    btnApplyFilter = ClosingButton("btnApplyFilter", "done",
                                   [](TQGColumnPopup& popup, TQorvanGridCol& col) { popup.ApplyFilter(col); });
    btnApplyFilter->setChecked(true);
    btnCancel = new GridButton(
        "btnCancel", {}, [this] { CloseUp(); }, GridButton::Kind::Filled);
    FFilterCaption = new QLabel;
    FFilterCaption->setForegroundRole(QPalette::PlaceholderText);
    FCustomFilter = new GridCustomFilter;
    edtFilterSearch = GridSearchEdit("edtFilterSearch");
    FTree = new GridValueTree;

    connect(edtFilterSearch, &QLineEdit::textEdited, FTree, &GridValueTree::Search);
    connect(FTree, &GridValueTree::TicksChanged, this, &TQGColumnPopup::UpdateApplyButton);
    connect(FCustomFilter, &GridCustomFilter::Changed, this, &TQGColumnPopup::UpdateApplyButton);
    return GridStrip(
        {btnClearFilter, FFilterCaption, FCustomFilter, edtFilterSearch, FTree, GridStrip({btnCancel, btnApplyFilter})},
        Qt::Vertical);
}

void TQGColumnPopup::ShowColPopup(TQorvanGridCol& col)
{
    FCol = &col;
    FGrid = &col.Grid();
    FTree->setLocale(FGrid->locale());
    SetFmCaptions(col);
    PrepareForCol(col);
    ShowPage(false);

    const QRect title = col.GetCellObject(std::max(FGrid->FixedRows() - 1, 0))->CellRectScreen();
    ShowDropdown(FGrid, {FGrid->isRightToLeft() ? title.right() + 1 - width() : title.left(), title.bottom() + 1},
                 title.top() - 2);
    FTree->setFocus();
}

void TQGColumnPopup::SetFmCaptions(const TQorvanGridCol& col)
{
    btnCancelSort->setText(TAccProcs::TranslateLang(8712_tag));
    btnClearFilter->setText(TAccProcs::TranslateLang(8570_tag) + " \"" + col.Title() + " \"");
    FFilterCaption->setText(TAccProcs::TranslateLang(174_tag));
    edtFilterSearch->setPlaceholderText(TAccProcs::TranslateLang(482_tag));
    btnApplyFilter->setText(TAccProcs::TranslateLang(496_tag));
    btnCancel->setText(TAccProcs::TranslateLang(91_tag));
}

void TQGColumnPopup::PrepareForCol(const TQorvanGridCol& col)
{
    const bool sorted = FGrid->SortedCol() == &col;
    btnCancelSort->setVisible(sorted);
    btnSortAsc->setChecked(sorted && col.SortMode == smAscending);
    btnSortDes->setChecked(sorted && col.SortMode == smDescending);
    const bool byValue = col.IsNumeric() || col.IsTemporal();
    btnSortAsc->SetIconName(byValue ? "trending_up" : "arrow_upward");
    btnSortDes->SetIconName(byValue ? "trending_down" : "arrow_downward");
    tabFilter->setVisible(col.IsNumeric());
    tabStatistics->setVisible(col.IsNumeric());

    btnClearFilter->setVisible(!col.FilterList.empty());
    edtFilterSearch->clear();
    edtFilterSearch->setVisible(col.DataType() != dtDate && col.DataType() != dtTime);
    FTree->Load(col);
    FCustomFilter->Load(col);
    UpdateApplyButton();
}

void TQGColumnPopup::ShowPage(bool statistics)
{
    if (statistics && Col())
        FStatistics->ShowStatistics(*Col());
    tabFilter->setChecked(!statistics);
    tabStatistics->setChecked(statistics);
    (statistics ? FFilterPage : FStatistics)->hide();
    (statistics ? FStatistics : FFilterPage)->show();
}

void TQGColumnPopup::UpdateApplyButton()
{
    btnApplyFilter->setEnabled(FCustomFilter->IsSet() || !FTree->TickedValues().empty());
}

void TQGColumnPopup::ApplyFilter(TQorvanGridCol& col)
{
    col.FilterList.clear();
    for (const GridFilterValue& value : FTree->TickedValues())
        col.FilterList.push_back({.FilterValue = value, .IsQuickFilter = true});
    if (const auto condition = FCustomFilter->Condition())
        col.FilterList.push_back(*condition);
    col.Grid().RefreshFilter();
}
