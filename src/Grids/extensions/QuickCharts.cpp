#include "Grids/extensions/QuickCharts.h"

#include "Grids/QorvanStringGrid.h"
#include "Grids/view/GridControls.h"
#include "core/AccProcs.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr QColor TopColor{0x80, 0x80, 0xC0};
constexpr QColor CurrentColor{0xFF, 0x80, 0x00};
constexpr QColor RestColor{0x00, 0x80, 0xFF};
constexpr int BarWidth = 36;
constexpr int PullOut = 20;
const QString DataColKey = "FlowChartString_Datacol";

template <typename Form>
struct ChartOfGrid : TQorvanGridObject
{
    using TQorvanGridObject::TQorvanGridObject;
    ~ChartOfGrid() override { delete Chart; }
    QPointer<Form> Chart;
};

bool ClosingKey(const QKeyEvent& event)
{
    return !(event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace

// How the total divides

std::array<int, 3> TQG_FastFloatColChart::BarHeights(int height, Extended top, Extended current, Extended bottom,
                                                     Extended total)
{
    // Without a total or a rest there is nothing to divide: the bar is all rest.
    const int above = total > 0 ? int(height / total * top) : 0;
    const int topHeight = above <= 4 ? 0 : std::min(height, above - 5);
    const int room = height - topHeight;
    int currentHeight = 0;
    if (current > 0 && bottom > 0)
        currentHeight = std::clamp(int(room / bottom * current), 4, room);
    return {topHeight, currentHeight, room - currentHeight};
}

TQG_FastFloatColChart::TQG_FastFloatColChart(TQorvanStringGrid& grid) : TQGFlowForm(grid)
{
    setObjectName("QG_FastFloatColChart");
    setFixedSize(297, 200);
    auto* layout = new QGridLayout(this);
    FTitle = new QLabel;
    FTitle->setObjectName("pnlColTitle");
    FTitle->setFont(Look::Font(Look::FontSize, true));
    layout->addWidget(FTitle, 0, 0, 1, 2);
    FLegendGrid = new TQorvanStringGrid;
    FLegendGrid->setObjectName("grdLegend");
    FLegendGrid->SetSimpleMode();
    FLegendGrid->SaveOptions.AutoLoad = FLegendGrid->SaveOptions.AutoSave = false;
    FLegendGrid->SetFixedRows(0);
    FLegendGrid->AddCol({.Name = "ColColor", .Width = 20});
    FLegendGrid->AddCol({.Name = "ColName", .Width = 130});
    FLegendGrid->AddCol({.Name = "ColVal", .Width = 80, .DataType = dtFloat});
    FLegendGrid->SetDefaultRowHeight(28);
    FLegendGrid->ReadOnly = true;
    FLegendGrid->Options.RowSelect = true;
    FLegendGrid->setMinimumWidth(230);
    layout->addWidget(FLegendGrid, 1, 1);
    layout->setColumnMinimumWidth(0, BarWidth);
}

TQG_FastFloatColChart& TQG_FastFloatColChart::ShowFastChartForCol(TQorvanGridCell& cell)
{
    TQorvanStringGrid& grid = cell.Grid();
    auto& slot = grid.Attached<ChartOfGrid<TQG_FastFloatColChart>>();
    if (!slot.Chart)
        slot.Chart = new TQG_FastFloatColChart(grid);
    TQG_FastFloatColChart& form = *slot.Chart;
    TQorvanGridCol& col = cell.ColObj();
    form.FTitle->setText(col.Title());
    const GridStatistics figures = col.GetStatistics();
    const GridStatistics::Scope& scope = grid.IsFilterd() ? figures.Filterd : figures.All;
    const Extended current = col.Value(cell.AsString()).value_or(0);
    form.FLegend.clear();
    const auto add = [&](Tag name, Extended value, const QColor& color) {
        if (value != 0)
            form.FLegend.push_back({TAccProcs::TranslateLang(name), value, color});
    };
    add(9682_tag, figures.All.Total, Qt::gray);
    add(9683_tag, current, CurrentColor);
    if (figures.Group.Count > 1)
        add(9684_tag, figures.Group.Total, Qt::red);
    add(9685_tag, scope.TotalTopValues, TopColor);
    add(9686_tag, scope.TotalBottomValues, RestColor);
    form.FLegendGrid->ClearData(std::max<int>(1, int(form.FLegend.size())));
    for (int at = 0; at < int(form.FLegend.size()); ++at) {
        form.FLegendGrid->GetCellObj(0, at)->SetColor(form.FLegend[at].Color);
        form.FLegendGrid->SetCells(1, at, form.FLegend[at].Name);
        form.FLegendGrid->GetCellObj(1, at)->SetFontColor(Look::Text);
        form.FLegendGrid->SetFloatCell(2, at, form.FLegend[at].Value);
    }
    form.FLegendGrid->SetCurrent(-1, -1);
    form.FBar = BarHeights(form.height() - 60, scope.TotalTopValues, current, scope.TotalBottomValues, scope.Total);
    form.ShowPopup(cell.Col(), cell.Row());
    form.update();
    return form;
}

void TQG_FastFloatColChart::paintEvent(QPaintEvent* event)
{
    TQGFlowForm::paintEvent(event);
    QPainter painter(this);
    const int left = isRightToLeft() ? width() - BarWidth - 12 : 12;
    int top = 48;
    for (const auto& [height, color] : {std::pair{FBar[0], TopColor}, {FBar[1], CurrentColor}, {FBar[2], RestColor}}) {
        painter.fillRect(left, top, BarWidth, height, color);
        top += height;
    }
    painter.setPen(Look::Outline);
    painter.drawRect(left, 48, BarWidth, top - 48);
}

void TQG_FastFloatColChart::keyReleaseEvent(QKeyEvent* event)
{
    if (ClosingKey(*event))
        CloseUp();
}

// A pie of the texts

TQG_FastStringColChart::TQG_FastStringColChart(TQorvanStringGrid& grid) : TQGFlowForm(grid)
{
    setObjectName("QG_FastStringColChart");
    setFixedSize(300, 380);
    auto* layout = new QVBoxLayout(this);
    FTitle = new QLabel;
    FTitle->setObjectName("pnlColTitle");
    FTitle->setFont(Look::Font(Look::FontSize, true));
    FFoot = new QLabel;
    FFoot->setObjectName("lblFoot");
    FFoot->setWordWrap(true);
    layout->addWidget(FTitle);
    layout->addStretch();
    layout->addWidget(FFoot);
    auto* buttons = new QHBoxLayout;
    for (int number = 1; number <= 9; ++number) {
        auto* button = new GridButton(QString("btnNum%1").arg(number), {}, [this, number] {
            if (number <= int(FButtonCols.size()))
                SetDataCol(FButtonCols[number - 1]);
        });
        button->setText(QString::number(number));
        button->setCheckable(true);
        button->setMinimumSize(Look::TouchTarget - 16, Look::TouchTarget);
        button->hide();
        buttons->addWidget(button);
        FButtons.push_back(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
}

TQG_FastStringColChart& TQG_FastStringColChart::ShowFastChartForCol(TQorvanGridCell& cell)
{
    TQorvanStringGrid& grid = cell.Grid();
    auto& slot = grid.Attached<ChartOfGrid<TQG_FastStringColChart>>();
    if (!slot.Chart)
        slot.Chart = new TQG_FastStringColChart(grid);
    TQG_FastStringColChart& form = *slot.Chart;
    form.FCol = &cell.ColObj();
    form.FDataCol = nullptr;
    form.FButtonCols.clear();
    for (TQorvanGridCol* col : grid.Cols())
        if (col->IsDataCol() && col->DataType() == dtFloat && !col->Hidden() && form.FButtonCols.size() < 9)
            form.FButtonCols.push_back(col);
    for (size_t at = 0; at < form.FButtons.size(); ++at) {
        form.FButtons[at]->setVisible(at < form.FButtonCols.size());
        if (at < form.FButtonCols.size())
            form.FButtons[at]->setToolTip(form.FButtonCols[at]->Title());
    }
    TQorvanGridCol* chosen = grid.ColByName(form.FCol->GetAddionalVal(DataColKey));
    if (!chosen || std::ranges::find(form.FButtonCols, chosen) == form.FButtonCols.end())
        chosen = form.FButtonCols.empty() ? nullptr : form.FButtonCols.front();
    form.SetDataCol(chosen);
    form.Build();
    form.ShowPopup(cell.Col(), cell.Row());
    return form;
}

void TQG_FastStringColChart::SetDataCol(TQorvanGridCol* col)
{
    if (!col || col == FDataCol || col->DataType() != dtFloat)
        return;
    FDataCol = col;
    FCol->SetAddionalVal(DataColKey, col->Name());
    for (size_t at = 0; at < FButtons.size(); ++at)
        FButtons[at]->setChecked(at < FButtonCols.size() && FButtonCols[at] == col);
    Build();
}

void TQG_FastStringColChart::Build()
{
    FSlices.clear();
    FCurrent = -1;
    if (!Grid || !FCol)
        return;
    FTitle->setText(FCol->Title() + (FDataCol ? " - " + FDataCol->Title() : QString()));
    if (!FDataCol) {
        FFoot->clear();
        return update();
    }
    const QString current = Grid->GetCells(FCol->ColIndex(), Grid->Row());
    QHash<QString, size_t> slotOf;
    Extended total = 0;
    for (const TQorvanGridRow* row : Grid->VisibleRows()) {
        const QString text = row->Text(*FCol);
        if (text.isEmpty())
            continue;
        auto found = slotOf.find(text);
        if (found == slotOf.end()) {
            found = slotOf.insert(text, FSlices.size());
            FSlices.push_back({text, 0, row->Row(), QColor::fromHsv(int(FSlices.size() * 67 % 360), 150, 230)});
        }
        const Extended value = FDataCol->Value(row->Text(*FDataCol)).value_or(0);
        FSlices[*found].Value += value;
        total += value;
    }
    if (const auto found = slotOf.find(current); found != slotOf.end())
        FCurrent = int(*found);
    FFoot->setText(FCurrent >= 0 ? QString("%1: %2 (%3%)")
                                       .arg(FSlices[FCurrent].Text, TAccProcs::FloatToStr(FSlices[FCurrent].Value))
                                       .arg(total != 0 ? qRound(double(FSlices[FCurrent].Value / total * 100)) : 0)
                                 : QString());
    update();
}

QRect TQG_FastStringColChart::PieRect() const
{
    const int side = std::min(width() - 2 * PullOut - 24, 200);
    return {(width() - side) / 2, 56 + PullOut, side, side};
}

void TQG_FastStringColChart::paintEvent(QPaintEvent* event)
{
    TQGFlowForm::paintEvent(event);
    Extended total = 0;
    for (const Slice& slice : FSlices)
        total += std::fabs(double(slice.Value));
    if (total == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect pie = PieRect();
    double start = 90;
    for (int at = 0; at < int(FSlices.size()); ++at) {
        const double span = 360.0 * std::fabs(double(FSlices[at].Value)) / double(total);
        QRectF place = pie;
        if (at == FCurrent) {
            const double middle = qDegreesToRadians(start + span / 2);
            place.translate(PullOut * std::cos(middle), -PullOut * std::sin(middle));
        }
        painter.setBrush(FSlices[at].Color);
        painter.setPen(Look::Surface);
        painter.drawPie(place, int(start * 16), int(span * 16));
        start += span;
    }
}

int TQG_FastStringColChart::SliceAt(QPoint at) const
{
    Extended total = 0;
    for (const Slice& slice : FSlices)
        total += std::fabs(double(slice.Value));
    const QRect pie = PieRect();
    const QPointF from = QPointF(at) - QRectF(pie).center();
    if (total == 0 || std::hypot(from.x(), from.y()) > pie.width() / 2.0 + PullOut)
        return -1;
    double angle = qRadiansToDegrees(std::atan2(-from.y(), from.x())) - 90;
    while (angle < 0)
        angle += 360;
    double start = 0;
    for (int slice = 0; slice < int(FSlices.size()); ++slice) {
        start += 360.0 * std::fabs(double(FSlices[slice].Value)) / double(total);
        if (angle < start)
            return slice;
    }
    return -1;
}

void TQG_FastStringColChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (const int slice = SliceAt(event->pos()); slice >= 0 && Grid) {
        Grid->SetRow(FSlices[slice].Row);
        Build();
    }
}

void TQG_FastStringColChart::keyReleaseEvent(QKeyEvent* event)
{
    const int number = event->key() - Qt::Key_0;
    if (number >= 1 && number <= int(FButtonCols.size()))
        SetDataCol(FButtonCols[number - 1]);
    else if (ClosingKey(*event))
        CloseUp();
}
