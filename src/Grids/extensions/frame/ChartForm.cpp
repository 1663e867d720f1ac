#include "Grids/extensions/frame/ChartForm.h"

#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/frame/PivotForm.h"
#include "Grids/extensions/frame/ViewForm.h"
#include "core/AccProcs.h"
#include "core/ui/Look.h"
#include "platform/Pictures.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QFormLayout>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QMenu>
#include <QPieSeries>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSlider>
#include <QSplitter>
#include <QToolButton>
#include <QValueAxis>
#include <numbers>

namespace {

constexpr int ColumnRole = Qt::UserRole + 1;
constexpr double SmallSlicePercent = 2;

QColor PaletteColour(int index)
{
    static const QColor colours[] = {QColor(0x42, 0x85, 0xF4), QColor(0xEA, 0x43, 0x35), QColor(0xFB, 0xBC, 0x05),
                                     QColor(0x34, 0xA8, 0x53), QColor(0xAB, 0x47, 0xBC), QColor(0x00, 0xAC, 0xC1),
                                     QColor(0xFF, 0x70, 0x43), QColor(0x9E, 0x9D, 0x24)};
    return colours[index % std::size(colours)];
}

bool IsTextCol(const TQorvanGridCol& col)
{
    return col.DataType() == dtDefualt || col.DataType() == dtString;
}

double ValueOf(TQorvanGridRow& row, TQorvanGridCol& col)
{
    return row.Text(col).isEmpty() ? 0 : double(row.Cell(col).AsFloat());
}

// A figure of a value column as the grid writes it: in the column's own picture, else in the company's.
QString FigureOf(const TQorvanGridCol* col, double value)
{
    if (col && !col->DisplayFormat.isEmpty())
        return FormatFloat(col->DisplayFormat, value) + col->SuffixText;
    return TAccProcs::FloatToStr(value);
}

// The smallest difference between two figures that the column's picture shows apart: 1 for whole numbers, 0.01 for
// cents.
double SmallestUnit(const TQorvanGridCol* col)
{
    static const QRegularExpression Fraction(QStringLiteral("\\.(\\d+)"));
    const QRegularExpressionMatch match = Fraction.match(FigureOf(col, 1.0 / 3));
    return std::pow(10.0, -(match.hasMatch() ? match.capturedLength(1) : 0));
}

// A step that a reader counts in: 1, 2, 2.5 or 5 times a power of ten, the least at or above `rough` that is a whole
// number of the picture's `unit`, so that each mark is written as the figure at which it stands.
double RoundStep(double rough, double unit)
{
    if (!std::isfinite(rough) || rough < unit)
        rough = unit;
    for (double power = std::pow(10.0, std::floor(std::log10(rough)));; power *= 10)
        for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
            const double step = factor * power, units = step / unit;
            if (step >= rough * (1 - 1e-12) && std::abs(units - std::round(units)) < 1e-6)
                return step;
        }
}

// The value axis from below the lowest to above the highest figure, labelled at round steps in the column's picture.
QCategoryAxis* ValueAxis(double low, double high, const TQorvanGridCol* col)
{
    auto* axis = new QCategoryAxis;
    axis->setGridLineVisible(false);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    if (high <= low)
        high = low + 1;
    // Room above the highest bar for its figure.
    const double step = RoundStep((high - low) * 1.1 / 6, SmallestUnit(col));
    const double from = std::floor(low / step) * step;
    const double to = std::ceil(high * (high > 0 ? 1.08 : 1) / step) * step;
    axis->setStartValue(from);
    for (int at = 0; from + at * step <= to + step / 2; ++at) {
        const double value = from + at * step;
        axis->append(FigureOf(col, std::abs(value) < step / 1e6 ? 0 : value), value);
    }
    axis->setRange(from, to);
    return axis;
}

}  // namespace

// The element of one chart

TChartSaveElement::TChartSaveElement(TQorvanStringGrid& grid, TQG_ChartFrame& frame, int index)
    : TQorvanGridSaveElement(grid, "Chart_" + QString::number(index)), FFrame(&frame)
{
}

TChartSaveElement::~TChartSaveElement()
{
    if (FFrame)
        Save();
}

TChartType TChartSaveElement::ChartType() const
{
    return FFrame ? FFrame->ChartType() : ctPie;
}

void TChartSaveElement::SetChartType(TChartType type)
{
    FFrame->SetChartType(type);
}

QString TChartSaveElement::XAxies() const
{
    return FFrame ? FFrame->cboXAxies->currentData().toString() : QString();
}

void TChartSaveElement::SetXAxies(const QString& name)
{
    TQG_ChartFrame::SelectByName(*FFrame->cboXAxies, name);
}

QString TChartSaveElement::YAxies() const
{
    return FFrame ? FFrame->cboYAxies->currentData().toString() : QString();
}

void TChartSaveElement::SetYAxies(const QString& name)
{
    TQG_ChartFrame::SelectByName(*FFrame->cboYAxies, name);
}

QString TChartSaveElement::SingleValue() const
{
    return FFrame ? FFrame->cboSingleValues->currentData().toString() : QString();
}

void TChartSaveElement::SetSingleValue(const QString& name)
{
    TQG_ChartFrame::SelectByName(*FFrame->cboSingleValues, name);
}

QString TChartSaveElement::MultiValue() const
{
    QStringList names;
    if (FFrame)
        for (int index = 0; index < FFrame->cboMultiValues->count(); ++index)
            if (FFrame->cboMultiValues->item(index)->checkState() == Qt::Checked)
                names << FFrame->cboMultiValues->item(index)->data(ColumnRole).toString();
    return CommaText(names);
}

void TChartSaveElement::SetMultiValue(const QString& names)
{
    const QStringList listed = FromCommaText(names);
    for (int index = 0; index < FFrame->cboMultiValues->count(); ++index) {
        QListWidgetItem* item = FFrame->cboMultiValues->item(index);
        const bool checked = listed.contains(item->data(ColumnRole).toString(), Qt::CaseInsensitive);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void TChartSaveElement::EndLoad()
{
    FLoading = false;
    if (FFrame)
        FFrame->Redraw();
}

// One chart

TQG_ChartFrame::TQG_ChartFrame(QWidget* parent)
    : QWidget(parent), cboXAxies(new QComboBox), cboYAxies(new QComboBox), cboSingleValues(new QComboBox),
      cboMultiValues(new QListWidget), chkGroupSlice(new QCheckBox(TAccProcs::TranslateLang(8709_tag))),
      ZoomBar(new QSlider(Qt::Horizontal)), ScrollBar(new QSlider(Qt::Horizontal)), grdPie(new TQorvanStringGrid),
      FChartView(new QChartView), pnlXValues(new QWidget), pnlYValues(new QWidget), pnlSingleValues(new QWidget),
      pnlMultiValues(new QWidget), PnlTools(new QWidget), pnlPie(new QWidget), lblXAxies(new QLabel)
{
    setObjectName("QG_ChartFrame");
    cboXAxies->setObjectName("cboXAxies");
    cboYAxies->setObjectName("cboYAxies");
    cboSingleValues->setObjectName("cboSingleValues");
    cboMultiValues->setObjectName("cboMultiValues");
    chkGroupSlice->setObjectName("chkGroupSlice");
    ZoomBar->setObjectName("ZoomBar");
    ScrollBar->setObjectName("ScrollBar");
    FChartView->setObjectName("Chart");
    FChartView->setRenderHint(QPainter::Antialiasing);
    // Light text on the dark ground of the grids beside it.
    Chart().setTheme(QChart::ChartThemeDark);
    Chart().setBackgroundBrush(Look::Surface);
    Chart().legend()->hide();
    Chart().setMargins({15, 15, 15, 40});
    Chart().setBackgroundRoundness(0);
    connect(&Chart(), &QChart::plotAreaChanged, this, &TQG_ChartFrame::FitLabels);

    // Two rows, so that each caption has room in either language.
    auto* types = new QGridLayout;
    const std::pair<TChartType, Tag> typeButtons[] = {{TChartSaveElement::ctPie, 8730_tag},
                                                      {TChartSaveElement::ctDount, 8731_tag},
                                                      {TChartSaveElement::ctArea, 8732_tag},
                                                      {TChartSaveElement::ctLines, 8733_tag},
                                                      {TChartSaveElement::ctColumns, 8734_tag}};
    const char* names[] = {"btnPie", "btnDount", "btnArea", "btnLines", "btnColumns"};
    for (const auto& [type, caption] : typeButtons) {
        auto* button = new QToolButton;
        button->setObjectName(names[type]);
        button->setText(TAccProcs::TranslateLang(caption));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setMinimumHeight(36);
        connect(button, &QToolButton::clicked, this, [this, type = type] { SetChartType(type); });
        FTypeButtons[type] = button;
        types->addWidget(button, type / 3, type % 3);
    }
    const auto panel = [](QWidget* widget, QLabel* label, QWidget* choice) {
        auto* layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(label);
        layout->addWidget(choice);
    };
    panel(pnlXValues, lblXAxies, cboXAxies);
    panel(pnlYValues, new QLabel(TAccProcs::TranslateLang(8708_tag)), cboYAxies);
    panel(pnlSingleValues, new QLabel(TAccProcs::TranslateLang(4383_tag)), cboSingleValues);

    auto* sortAsc = new QToolButton;
    sortAsc->setObjectName("btnSortAsc");
    sortAsc->setText(QString(u'\u2191'));
    sortAsc->setToolTip(TAccProcs::TranslateLang(2_tag));
    auto* sortDsc = new QToolButton;
    sortDsc->setObjectName("btnSortDsc");
    sortDsc->setText(QString(u'\u2193'));
    sortDsc->setToolTip(TAccProcs::TranslateLang(8756_tag));
    const auto sortCurrent = [this](bool ascending) {
        if (QListWidgetItem* item = cboMultiValues->currentItem(); item && item->checkState() == Qt::Checked)
            SortBars(item->data(ColumnRole).toString(), ascending);
    };
    connect(sortAsc, &QToolButton::clicked, this, [sortCurrent] { sortCurrent(true); });
    connect(sortDsc, &QToolButton::clicked, this, [sortCurrent] { sortCurrent(false); });
    auto* sortIcons = new QWidget;
    sortIcons->setObjectName("pnlSortIcons");
    auto* sortLayout = new QHBoxLayout(sortIcons);
    sortLayout->setContentsMargins(0, 0, 0, 0);
    sortLayout->addWidget(new QLabel(TAccProcs::TranslateLang(4383_tag)), 1);
    sortLayout->addWidget(sortAsc);
    sortLayout->addWidget(sortDsc);
    panel(pnlMultiValues, new QLabel, cboMultiValues);
    static_cast<QVBoxLayout*>(pnlMultiValues->layout())->insertWidget(0, sortIcons);
    delete pnlMultiValues->layout()->itemAt(1)->widget();

    ZoomBar->setRange(0, 99);
    ScrollBar->setRange(0, 99);
    ZoomBar->setToolTip(TAccProcs::TranslateLang(8737_tag));
    ScrollBar->setToolTip(TAccProcs::TranslateLang(8738_tag));
    auto* tools = new QFormLayout(PnlTools);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->addRow(TAccProcs::TranslateLang(8737_tag), ZoomBar);
    tools->addRow(TAccProcs::TranslateLang(8738_tag), ScrollBar);
    connect(ZoomBar, &QSlider::valueChanged, this, &TQG_ChartFrame::ApplyZoom);
    connect(ScrollBar, &QSlider::valueChanged, this, &TQG_ChartFrame::ApplyZoom);

    grdPie->setObjectName("grdPie");
    grdPie->ParentFrameClass = nullptr;
    grdPie->SetSimpleMode();
    grdPie->ReadOnly = true;
    grdPie->Options.RowSelect = true;
    grdPie->SaveOptions.AutoLoad = grdPie->SaveOptions.AutoSave = false;
    grdPie->SetFixedRows(0);
    grdPie->SetDefaultRowHeight(28);
    grdPie->AddCol({.Name = "colour", .Width = 15});
    grdPie->AddCol({.Name = "label", .Width = 120});
    grdPie->AddCol({.Name = "share", .Width = 60})->SuffixText = " %";
    grdPie->OnAfterSelectRow.Add(
        [this](TQorvanGridRow& row) {
            auto* pie = Chart().series().isEmpty() ? nullptr : qobject_cast<QPieSeries*>(Chart().series().front());
            if (!pie || row.Row() >= pie->count())
                return;
            if (FLastSelectedSlice >= 0 && FLastSelectedSlice < pie->count())
                pie->slices()[FLastSelectedSlice]->setExploded(false);
            FLastSelectedSlice = row.Row();
            pie->slices()[FLastSelectedSlice]->setExploded(true);
            pie->slices()[FLastSelectedSlice]->setExplodeDistanceFactor(0.15);
        },
        this);
    auto* pieLayout = new QVBoxLayout(pnlPie);
    pieLayout->setContentsMargins(0, 0, 0, 0);
    pieLayout->addWidget(chkGroupSlice);
    pieLayout->addWidget(grdPie);
    pnlPie->setObjectName("pnlPie");
    connect(chkGroupSlice, &QCheckBox::toggled, this, &TQG_ChartFrame::Redraw);

    auto* settings = new QWidget;
    settings->setObjectName("pnlSettings");
    settings->setFixedWidth(230);
    auto* column = new QVBoxLayout(settings);
    column->setContentsMargins(2, 2, 2, 2);
    column->addLayout(types);
    for (QWidget* widget : {pnlXValues, pnlYValues, pnlSingleValues, pnlMultiValues, PnlTools, pnlPie})
        column->addWidget(widget);
    column->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(settings);
    layout->addWidget(FChartView, 1);

    for (QComboBox* combo : {cboXAxies, cboYAxies, cboSingleValues})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            if (!FFilling)
                Redraw();
        });
    connect(cboMultiValues, &QListWidget::itemChanged, this, [this] {
        if (!FFilling)
            Redraw();
    });
    SetChartType(TChartSaveElement::ctPie);
}

TQG_ChartFrame::~TQG_ChartFrame()
{
    if (FDataGrid)
        FDataGrid->OnEndUpdate.Remove(FUpdateListener);
    delete FSaveElement;
}

QChart& TQG_ChartFrame::Chart() const
{
    return *FChartView->chart();
}

void TQG_ChartFrame::SelectByName(QComboBox& combo, const QString& name)
{
    combo.setCurrentIndex(combo.findData(name));
}

void TQG_ChartFrame::SetDataGrid(TQorvanStringGrid* grid)
{
    if (grid == FDataGrid)
        return;
    if (FDataGrid)
        FDataGrid->OnEndUpdate.Remove(FUpdateListener);
    FDataGrid = grid;
    if (grid)
        FUpdateListener = grid->OnEndUpdate.Add([this] { Redraw(); }, this);
}

void TQG_ChartFrame::Prepare(int chartIndex)
{
    if (!FDataGrid)
        return;
    FChartParentIndex = chartIndex;
    {
        const QScopedValueRollback guard(FFilling, true);
        // The choices stay across showings; only the lists are made anew.
        const QString x = cboXAxies->currentData().toString();
        const QString y = cboYAxies->currentData().toString();
        const QString single = cboSingleValues->currentData().toString();
        QStringList multi;
        for (int index = 0; index < cboMultiValues->count(); ++index)
            if (cboMultiValues->item(index)->checkState() == Qt::Checked)
                multi << cboMultiValues->item(index)->data(ColumnRole).toString();
        cboXAxies->clear();
        cboYAxies->clear();
        cboSingleValues->clear();
        cboMultiValues->clear();
        for (const TQorvanGridCol* col : FDataGrid->Cols()) {
            if (!col->IsDataCol() || col->Hidden() || col->Name().isEmpty())
                continue;
            if (IsTextCol(*col)) {
                cboXAxies->addItem(col->Title(), col->Name());
            } else if (col->DataType() == dtDate) {
                cboYAxies->addItem(col->Title(), col->Name());
            } else if (col->IsNumeric()) {
                cboSingleValues->addItem(col->Title(), col->Name());
                auto* item = new QListWidgetItem(col->Title(), cboMultiValues);
                item->setData(ColumnRole, col->Name());
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(multi.contains(col->Name()) ? Qt::Checked : Qt::Unchecked);
                QPixmap square(18, 18);
                square.fill(PaletteColour(cboMultiValues->count() - 1));
                item->setIcon(square);
            }
        }
        SelectByName(*cboXAxies, x);
        SelectByName(*cboYAxies, y);
        SelectByName(*cboSingleValues, single);
    }
    if (!FSaveElement) {
        FSaveElement = new TChartSaveElement(*FDataGrid, *this, chartIndex);
        FSaveElement->Load();  // redraws at its end
    } else {
        Redraw();
    }
}

void TQG_ChartFrame::SetChartType(TChartType type)
{
    FChartType = type;
    FTypeButtons[type]->setChecked(true);
    ShowPanels();
    Redraw();
}

void TQG_ChartFrame::ShowPanels()
{
    const bool circular = FChartType == TChartSaveElement::ctPie || FChartType == TChartSaveElement::ctDount;
    const bool dated = FChartType == TChartSaveElement::ctArea || FChartType == TChartSaveElement::ctLines;
    pnlXValues->setVisible(!dated);
    lblXAxies->setText(TAccProcs::TranslateLang(circular ? 4023_tag : 4914_tag));
    pnlYValues->setVisible(dated);
    pnlSingleValues->setVisible(circular);
    pnlMultiValues->setVisible(!circular);
    pnlMultiValues->findChild<QWidget*>("pnlSortIcons")
        ->findChild<QToolButton*>("btnSortAsc")
        ->setVisible(FChartType == TChartSaveElement::ctColumns);
    pnlMultiValues->findChild<QWidget*>("pnlSortIcons")
        ->findChild<QToolButton*>("btnSortDsc")
        ->setVisible(FChartType == TChartSaveElement::ctColumns);
    PnlTools->setVisible(!circular);
    pnlPie->setVisible(circular);
}

void TQG_ChartFrame::Gather()
{
    FShown = {};
    TQorvanGridCol* text = FDataGrid->ColByName(cboXAxies->currentData().toString());
    TQorvanGridCol* date = FDataGrid->ColByName(cboYAxies->currentData().toString());
    std::vector<TQorvanGridCol*> values;
    if (FChartType == TChartSaveElement::ctPie || FChartType == TChartSaveElement::ctDount) {
        if (TQorvanGridCol* single = FDataGrid->ColByName(cboSingleValues->currentData().toString()))
            values.push_back(single);
    } else {
        for (int index = 0; index < cboMultiValues->count(); ++index)
            if (cboMultiValues->item(index)->checkState() == Qt::Checked)
                if (TQorvanGridCol* col =
                        FDataGrid->ColByName(cboMultiValues->item(index)->data(ColumnRole).toString()))
                    values.push_back(col);
    }
    const bool dated = FChartType == TChartSaveElement::ctArea || FChartType == TChartSaveElement::ctLines;
    if (values.empty() || (dated ? !date : !text))
        return;
    for (const TQorvanGridCol* col : values)
        FShown.SeriesNames.push_back(col->Name());
    FShown.Values.resize(values.size());

    if (dated) {
        std::map<qint64, std::vector<double>> byDay;
        for (TQorvanGridRow* row : FDataGrid->DataRows()) {
            if (row->Text(*date).isEmpty())
                continue;
            const qint64 day = row->Cell(*date).AsDate().WholeDays();
            auto& sums = byDay[day];
            sums.resize(values.size());
            for (size_t j = 0; j < values.size(); ++j)
                sums[j] += ValueOf(*row, *values[j]);
        }
        for (const auto& [day, sums] : byDay) {
            FShown.Positions.push_back(double(day));
            FShown.Labels << TAccProcs::DateToStr(DateTime::FromDays(double(day)));
            for (size_t j = 0; j < values.size(); ++j)
                FShown.Values[j].push_back(sums[j]);
        }
        return;
    }
    QHash<QString, int> positions;
    for (TQorvanGridRow* row : FDataGrid->DataRows()) {
        const QString label = text->DisplayText(*row).trimmed();
        if (label.isEmpty())
            continue;
        auto found = positions.constFind(label);
        if (found == positions.cend()) {
            found = positions.insert(label, int(FShown.Labels.size()));
            FShown.Labels << label;
            FShown.Positions.push_back(double(FShown.Positions.size()));
            for (auto& series : FShown.Values)
                series.push_back(0);
        }
        for (size_t j = 0; j < values.size(); ++j)
            FShown.Values[j][*found] += ValueOf(*row, *values[j]);
    }
}

void TQG_ChartFrame::Redraw()
{
    if (!FDataGrid || !FSaveElement || FSaveElement->Loading() || FFilling)
        return;
    Gather();
    Draw();
}

void TQG_ChartFrame::SortBars(const QString& colName, bool ascending)
{
    const auto by = std::ranges::find(FShown.SeriesNames, colName);
    if (by == FShown.SeriesNames.end() || FChartType != TChartSaveElement::ctColumns)
        return;
    const std::vector<double>& key = FShown.Values[by - FShown.SeriesNames.begin()];
    std::vector<int> order(key.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(
        order, [&](int left, int right) { return ascending ? key[left] < key[right] : key[left] > key[right]; });
    Shown sorted = FShown;
    for (size_t place = 0; place < order.size(); ++place) {
        sorted.Labels[qsizetype(place)] = FShown.Labels[order[place]];
        for (size_t j = 0; j < FShown.Values.size(); ++j)
            sorted.Values[j][place] = FShown.Values[j][order[place]];
    }
    FShown = std::move(sorted);
    Draw();
}

void TQG_ChartFrame::Draw()
{
    QChart& chart = Chart();
    // The chart deletes the series it lets go of, but hands back the axes.
    qDeleteAll(FBarFigures);
    FBarFigures.clear();
    FBars = nullptr;
    chart.removeAllSeries();
    for (QAbstractAxis* axis : chart.axes()) {
        chart.removeAxis(axis);
        delete axis;
    }
    FLastSelectedSlice = -1;
    grdPie->ClearData();
    const bool empty = FShown.SeriesNames.empty();
    FChartView->setVisible(!empty);
    if (empty)
        return;

    if (FChartType == TChartSaveElement::ctPie || FChartType == TChartSaveElement::ctDount) {
        auto* pie = new QPieSeries;
        const std::vector<double>& values = FShown.Values.front();
        const double total = std::accumulate(values.begin(), values.end(), 0.0);
        double other = 0;
        for (qsizetype index = 0; index < FShown.Labels.size(); ++index) {
            if (chkGroupSlice->isChecked() && total != 0 && values[index] / total * 100 < SmallSlicePercent)
                other += values[index];
            else
                pie->append(FShown.Labels[index], values[index]);
        }
        if (other != 0)
            pie->append(TAccProcs::TranslateLang(8723_tag), other);
        if (FChartType == TChartSaveElement::ctDount)
            pie->setHoleSize(0.45);
        pie->setLabelsVisible(true);
        chart.addSeries(pie);
        GridUpdate update(*grdPie);
        grdPie->SetRowCount(std::max<int>(int(pie->count()), 1));
        const TQorvanGridCol* valueCol = FDataGrid->ColByName(FShown.SeriesNames.front());
        for (int index = 0; index < pie->count(); ++index) {
            QPieSlice* slice = pie->slices()[index];
            slice->setColor(PaletteColour(index));
            slice->setBorderColor(Look::Surface);
            grdPie->GetCellObj(0, index)->SetColor(slice->color());
            grdPie->SetCells(1, index, slice->label());
            grdPie->SetCells(2, index, QString::number(total == 0 ? 0 : slice->value() / total * 100, 'f', 2));
            slice->setLabel(slice->label() + " " + FigureOf(valueCol, slice->value()));
        }
        grdPie->setFixedHeight(std::min(pie->count() * grdPie->DefaultRowHeight(), 260) + 4);
        FitLabels();
        return;
    }

    double low = 0, high = 0;
    for (const auto& series : FShown.Values)
        for (const double value : series) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    QCategoryAxis* left = ValueAxis(low, high, FDataGrid->ColByName(FShown.SeriesNames.front()));
    chart.addAxis(left, Qt::AlignLeft);
    if (FChartType == TChartSaveElement::ctColumns) {
        auto* bars = new QBarSeries;
        for (size_t j = 0; j < FShown.SeriesNames.size(); ++j) {
            auto* set = new QBarSet(FDataGrid->ColByName(FShown.SeriesNames[j])->Title());
            set->setColor(
                PaletteColour(cboMultiValues->row(cboMultiValues->findItems(set->label(), Qt::MatchExactly).value(0))));
            for (const double value : FShown.Values[j])
                *set << value;
            bars->append(set);
        }
        chart.addSeries(bars);
        // The bars stand at 0, 1, 2...; FitLabels names those that the room lets it name whole.
        auto* bottom = new QCategoryAxis;
        bottom->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        bottom->setStartValue(-0.5);
        bottom->setGridLineVisible(false);
        bottom->setRange(-0.5, double(FShown.Labels.size()) - 0.5);
        chart.addAxis(bottom, Qt::AlignBottom);
        bars->attachAxis(bottom);
        bars->attachAxis(left);
        // Each bar's figure in its column's picture, above the bar; PlaceBarFigures puts them in place.
        FBars = bars;
        for (size_t j = 0; j < FShown.SeriesNames.size(); ++j) {
            const TQorvanGridCol* col = FDataGrid->ColByName(FShown.SeriesNames[j]);
            for (size_t index = 0; index < FShown.Values[j].size(); ++index) {
                auto* figure = new QGraphicsSimpleTextItem(FigureOf(col, FShown.Values[j][index]), &chart);
                figure->setBrush(left->labelsBrush());
                figure->setFont(left->labelsFont());
                figure->setZValue(1000);  // over the bars
                figure->setData(0, int(j));
                figure->setData(1, int(index));
                figure->setData(2, FShown.Values[j][index]);
                FBarFigures.push_back(figure);
            }
        }
    } else {
        auto* bottom = new QDateTimeAxis;
        bottom->setFormat("dd/MM/yyyy");
        chart.addAxis(bottom, Qt::AlignBottom);
        for (size_t j = 0; j < FShown.SeriesNames.size(); ++j) {
            auto* line = new QLineSeries;
            for (size_t index = 0; index < FShown.Positions.size(); ++index)
                line->append(double(DateTime::FromDays(FShown.Positions[index]).ToQDateTime().toMSecsSinceEpoch()),
                             FShown.Values[j][index]);
            const QColor colour = PaletteColour(int(j));
            QAbstractSeries* series = line;
            if (FChartType == TChartSaveElement::ctArea) {
                auto* area = new QAreaSeries(line);
                area->setColor(colour);
                area->setBorderColor(colour);
                series = area;
            } else {
                line->setColor(colour);
                line->setPointsVisible(true);
            }
            chart.addSeries(series);
            if (series != line)
                line->setParent(series);  // the chart takes the area, which does not take its line
            series->attachAxis(bottom);
            series->attachAxis(left);
        }
    }
    ApplyZoom();
    FitLabels();
}

void TQG_ChartFrame::PlaceBarFigures()
{
    if (!FBars || FBars->count() == 0)
        return;
    QChart& chart = Chart();
    const QRectF area = chart.plotArea();
    const int sets = FBars->count();
    const qreal width = FBars->barWidth();
    // A category is one unit of the bars' axis; each set has its share of the category's bar width.
    const qreal category =
        std::abs(chart.mapToPosition(QPointF(1, 0), FBars).x() - chart.mapToPosition(QPointF(0, 0), FBars).x());
    for (QGraphicsSimpleTextItem* figure : FBarFigures) {
        const int set = figure->data(0).toInt();
        const double value = figure->data(2).toDouble();
        const qreal x = figure->data(1).toInt() - width / 2 + (set + 0.5) * width / sets;
        const QPointF end = chart.mapToPosition(QPointF(x, value), FBars);
        const QRectF box = figure->boundingRect();
        figure->setPos(end.x() - box.width() / 2, value >= 0 ? end.y() - box.height() - 2 : end.y() + 2);
        // A figure wider than its bar's share of the category would run into its neighbours: the axis tells it.
        figure->setVisible(area.left() <= end.x() && end.x() <= area.right() && box.width() <= category / sets);
    }
}

void TQG_ChartFrame::FitLabels()
{
    QChart& chart = Chart();
    const qreal room = chart.plotArea().width();
    if (room <= 0)
        return;
    const QFontMetricsF metrics(chart.font());
    const qreal gap = metrics.averageCharWidth() * 2;
    if (auto* names = FBars ? qobject_cast<QCategoryAxis*>(chart.axes(Qt::Horizontal).value(0)) : nullptr)
        NameBars(*names, room);
    if (auto* pie = chart.series().isEmpty() ? nullptr : qobject_cast<QPieSeries*>(chart.series().front())) {
        // A slice too thin to keep its label clear of its neighbours' at the pie's edge is named in the legend
        // beside the chart only.
        const qreal radius = pie->pieSize() * std::min(room, chart.plotArea().height()) / 2;
        const qreal least = radius > 0 ? metrics.height() * 1.2 / (2 * std::numbers::pi * radius) : 1;
        std::vector<bool> labelled;
        // A label stands beside the pie, on one side or the other.
        qreal widest = 0;
        for (const QPieSlice* slice : pie->slices()) {
            labelled.push_back(slice->percentage() >= least);
            if (labelled.back())
                widest = std::max(widest, metrics.horizontalAdvance(slice->label()) + gap);
        }
        // The pie grows smaller to make room for its labels, down to about a third of the width.
        const bool fit = 2 * widest <= room * 0.65;
        for (qsizetype index = 0; index < pie->count(); ++index)
            if (QPieSlice* slice = pie->slices()[index]; slice->isLabelVisible() != (fit && labelled[index]))
                slice->setLabelVisible(fit && labelled[index]);
    }
    PlaceBarFigures();
}

// The axis gives each of its labels an equal share of its width, whatever the bars between them, and the chart's layout
// gives the labels under the plot at most about 0.4 of its height, cutting every upright label short when the longest
// would need more; a label that would reach past either end of the axis is not drawn.
void TQG_ChartFrame::NameBars(QCategoryAxis& axis, qreal room)
{
    const QFontMetricsF metrics(axis.labelsFont());
    const qreal padding = metrics.averageCharWidth() * 2;
    const int first = std::max(0, int(std::ceil(axis.min())));
    const int last = std::min(int(FShown.Labels.size()) - 1, int(std::floor(axis.max())));
    const int bars = last - first + 1;
    if (bars <= 0) {
        for (const QString& label : axis.categoriesLabels())
            axis.remove(label);
        return;
    }
    qreal widest = 0;
    for (int index = first; index <= last; ++index)
        widest = std::max(widest, metrics.horizontalAdvance(FShown.Labels[index]));
    const QMarginsF margins = Chart().margins();
    const qreal tallest = 0.4 * (Chart().size().height() - margins.top() - margins.bottom()) - metrics.height();
    // The axis counts its start as one more label.
    const auto fitting = [&](qreal width) { return std::max(1, int(room / (width + padding)) - 1); };
    const int side = fitting(widest);
    const int upright = widest <= tallest ? fitting(metrics.height()) : 0;
    const int step = std::max(1, int(std::ceil(double(bars) / std::min(std::max(side, upright), bars))));
    const int angle = upright > side ? -90 : 0;
    // Every step-th bar is named, from the middle of the first step, so that no name reaches past the axis.
    QStringList named;
    QList<int> at;
    for (int index = first + step / 2; index <= last; index += step) {
        named << FShown.Labels[index];
        at << index;
    }
    if (axis.labelsAngle() != angle)
        axis.setLabelsAngle(angle);
    if (axis.categoriesLabels() == named)
        return;
    for (const QString& label : axis.categoriesLabels())
        axis.remove(label);
    for (qsizetype index = 0; index < named.size(); ++index)
        axis.append(named[index], at[index]);
}

void TQG_ChartFrame::ApplyZoom()
{
    if (FShown.Positions.empty() || FChartType == TChartSaveElement::ctPie || FChartType == TChartSaveElement::ctDount)
        return;
    const double first = FShown.Positions.front();
    const double last = FShown.Positions.back();
    const double width = std::max((last - first) / 100 * (100 - ZoomBar->value()), 1.0);
    const double start = first + std::max(last - first - width, 0.0) * ScrollBar->value() / 99;
    for (QAbstractAxis* axis : Chart().axes(Qt::Horizontal)) {
        if (auto* bars = qobject_cast<QCategoryAxis*>(axis)) {
            const int from = int(start);
            const int to = std::min(int(start + width), int(FShown.Labels.size()) - 1);
            if (ZoomBar->value() == 0)
                bars->setRange(-0.5, double(FShown.Labels.size()) - 0.5);
            else
                bars->setRange(from - 0.5, std::max(from, to) + 0.5);
        } else if (auto* dates = qobject_cast<QDateTimeAxis*>(axis)) {
            dates->setRange(DateTime::FromDays(start).ToQDateTime(), DateTime::FromDays(start + width).ToQDateTime());
        }
    }
    FitLabels();
}

void TQG_ChartFrame::DrawChart(QPainter& painter, const QRectF& rect, int fontHeight)
{
    QChart& chart = Chart();
    std::vector<std::pair<QAbstractAxis*, QFont>> fonts;
    std::vector<QFont> figureFonts;
    if (fontHeight != 0) {
        for (QAbstractAxis* axis : chart.axes()) {
            fonts.emplace_back(axis, axis->labelsFont());
            QFont font = axis->labelsFont();
            font.setPixelSize(fontHeight);
            axis->setLabelsFont(font);
        }
        for (QGraphicsSimpleTextItem* figure : FBarFigures) {
            figureFonts.push_back(figure->font());
            QFont font = figure->font();
            font.setPixelSize(fontHeight);
            figure->setFont(font);
        }
        PlaceBarFigures();
    }
    FChartView->render(&painter, rect);
    for (auto& [axis, font] : fonts)
        axis->setLabelsFont(font);
    for (size_t index = 0; index < figureFonts.size(); ++index)
        FBarFigures[index]->setFont(figureFonts[index]);
    if (fontHeight != 0)
        PlaceBarFigures();
}

// The four charts

TQG_ChartParentForm::TQG_ChartParentForm(QWidget* parent)
    : QWidget(parent), SpliterParent(new QSplitter(Qt::Vertical)), SpliterUpperLeft(new QSplitter),
      SpliterLowerRight(new QSplitter), pnlButtons(new QWidget)
{
    setObjectName("QG_ChartParentForm");
    SpliterParent->setObjectName("SpliterParent");
    SpliterUpperLeft->setObjectName("SpliterUpperLeft");
    SpliterLowerRight->setObjectName("SpliterLowerRight");
    SpliterParent->addWidget(SpliterUpperLeft);
    SpliterParent->addWidget(SpliterLowerRight);
    for (int index = 0; index < 4; ++index) {
        FChartFrames[index] = new TQG_ChartFrame(this);
        FChartFrames[index]->setObjectName("ChartFrame" + QString::number(index + 1));
        FChartFrames[index]->hide();
    }
    auto* btnChartType = new QToolButton;
    btnChartType->setObjectName("btnChartType");
    btnChartType->setText(QString(u'\u25A6'));
    btnChartType->setToolTip(TAccProcs::TranslateLang(8739_tag));
    btnChartType->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(btnChartType);
    const char* glyphs[] = {"\u25A1",        "\u2B12",        "\u25E7",        "\u2B13 \u25EB",
                            "\u25EB \u2B12", "\u25E7 \u2B13", "\u2B13 \u25E8", "\u229E"};
    for (int type = cft1Client; type <= cft4Corrners; ++type) {
        QAction* item = menu->addAction(QString::fromUtf8(glyphs[type]) + "  " + QString::number(type + 1));
        item->setObjectName("popSetChartType" + QString::number(type + 1));
        connect(item, &QAction::triggered, this, [this, type] { SetChartFormType(TChartFormType(type)); });
    }
    btnChartType->setMenu(menu);
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(btnChartType);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlButtons);
    layout->addWidget(SpliterParent, 1);
    SetChartFormType(cft1Client);
}

TQG_ChartParentForm::~TQG_ChartParentForm()
{
    delete FSaveElement;
}

void TQG_ChartParentForm::SetViewActions(const QList<QAction*>& actions)
{
    AddViewButtons(*pnlButtons, actions);
}

TQG_ChartFrame* TQG_ChartParentForm::ChartFrame(int number) const
{
    return number >= 1 && number <= 4 ? FChartFrames[number - 1] : nullptr;
}

void TQG_ChartParentForm::SetDataGrid(TQorvanStringGrid* grid)
{
    FDataGrid = grid;
    for (TQG_ChartFrame* frame : FChartFrames)
        frame->SetDataGrid(grid);
    if (grid)
        setLayoutDirection(grid->layoutDirection());
}

void TQG_ChartParentForm::Prepare()
{
    if (!FDataGrid)
        return;
    if (!FSaveElement) {
        FSaveElement = new TChartParentSaveElement(*FDataGrid, *this);
        FSaveElement->Load();
    }
    for (int index = 0; index < 4; ++index)
        FChartFrames[index]->Prepare(index + 1);
}

void TQG_ChartParentForm::SetChartFormType(TChartFormType type)
{
    FChartFormType = type;
    for (TQG_ChartFrame* frame : FChartFrames) {
        frame->hide();
        frame->setParent(this);
    }
    const auto place = [](QSplitter* splitter, Qt::Orientation orientation, std::initializer_list<int> frames,
                          const std::array<TQG_ChartFrame*, 4>& all) {
        splitter->setOrientation(orientation);
        for (const int number : frames) {
            splitter->addWidget(all[number - 1]);
            all[number - 1]->show();
        }
        splitter->setVisible(frames.size() > 0);
    };
    const Qt::Orientation across = Qt::Horizontal, down = Qt::Vertical;
    switch (type) {
    case cft1Client:
        SpliterParent->setOrientation(down);
        place(SpliterUpperLeft, across, {1}, FChartFrames);
        place(SpliterLowerRight, across, {}, FChartFrames);
        break;
    case cft2UpperLower:
        SpliterParent->setOrientation(down);
        place(SpliterUpperLeft, across, {1}, FChartFrames);
        place(SpliterLowerRight, across, {2}, FChartFrames);
        break;
    case cft2LeftRight:
        SpliterParent->setOrientation(down);
        place(SpliterUpperLeft, across, {1, 2}, FChartFrames);
        place(SpliterLowerRight, across, {}, FChartFrames);
        break;
    case cft1Upper2LeftRight:
        SpliterParent->setOrientation(down);
        place(SpliterUpperLeft, across, {1}, FChartFrames);
        place(SpliterLowerRight, across, {2, 3}, FChartFrames);
        break;
    case cft1Lower2LeftRight:
        SpliterParent->setOrientation(down);
        place(SpliterUpperLeft, across, {2, 3}, FChartFrames);
        place(SpliterLowerRight, across, {1}, FChartFrames);
        break;
    case cft1Left2UpperLower:
        SpliterParent->setOrientation(across);
        place(SpliterUpperLeft, down, {1}, FChartFrames);
        place(SpliterLowerRight, down, {2, 3}, FChartFrames);
        break;
    case cft1Right2UpperLower:
        SpliterParent->setOrientation(across);
        place(SpliterUpperLeft, down, {1, 2}, FChartFrames);
        place(SpliterLowerRight, down, {3}, FChartFrames);
        break;
    case cft4Corrners:
        SpliterParent->setOrientation(down);
        place(SpliterUpperLeft, across, {1, 2}, FChartFrames);
        place(SpliterLowerRight, across, {3, 4}, FChartFrames);
        break;
    }
}

void TQG_ChartParentForm::DrawChart(int chartNo, QPainter& painter, const QRectF& rect, int fontHeight)
{
    if (TQG_ChartFrame* frame = ChartFrame(chartNo))
        frame->DrawChart(painter, rect, fontHeight);
}

// The element of the arrangement

namespace {

int Percent(const QSplitter& splitter)
{
    const QList<int> sizes = splitter.sizes();
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    return sizes.size() < 2 || total == 0 ? 50 : sizes[0] * 100 / total;
}

void SetPercent(QSplitter& splitter, int percent)
{
    percent = std::clamp(percent, 1, 99);
    splitter.setSizes({percent * 100, (100 - percent) * 100});
}

}  // namespace

TChartParentSaveElement::TChartParentSaveElement(TQorvanStringGrid& grid, TQG_ChartParentForm& form)
    : TQorvanGridSaveElement(grid, "ParentChart"), FForm(&form)
{
}

TChartParentSaveElement::~TChartParentSaveElement()
{
    if (FForm)
        Save();
}

TQG_ChartParentForm::TChartFormType TChartParentSaveElement::ChartFormType() const
{
    return FForm ? FForm->ChartFormType() : TQG_ChartParentForm::cft1Client;
}

void TChartParentSaveElement::SetChartFormType(TQG_ChartParentForm::TChartFormType type)
{
    FForm->SetChartFormType(type);
}

int TChartParentSaveElement::SpliterParentPercent() const
{
    return FForm ? Percent(*FForm->SpliterParent) : 50;
}

void TChartParentSaveElement::SetSpliterParentPercent(int percent)
{
    SetPercent(*FForm->SpliterParent, percent);
}

int TChartParentSaveElement::SpliterUpperLeftPercent() const
{
    return FForm ? Percent(*FForm->SpliterUpperLeft) : 50;
}

void TChartParentSaveElement::SetSpliterUpperLeftPercent(int percent)
{
    SetPercent(*FForm->SpliterUpperLeft, percent);
}

int TChartParentSaveElement::SpliterLowerRightPercent() const
{
    return FForm ? Percent(*FForm->SpliterLowerRight) : 50;
}

void TChartParentSaveElement::SetSpliterLowerRightPercent(int percent)
{
    SetPercent(*FForm->SpliterLowerRight, percent);
}
