#include "app/home/ProgressPie.h"

#include "app/shared/Theme.h"
#include "touch/Layout.h"

#include <QChartView>
#include <QGraphicsLayout>
#include <QPieSeries>

namespace {

QWidget* BareChart(QPieSeries* series)
{
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins({});
    chart->layout()->setContentsMargins(0, 0, 0, 0);

    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(Qt::NoBrush);
    view->setFocusPolicy(Qt::NoFocus);
    view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    view->setMinimumSize(80, 80);
    view->setAutoFillBackground(false);
    view->viewport()->setAutoFillBackground(false);
    return view;
}

}  // namespace

ProgressPie::ProgressPie(const QString& title)
    : TQVButton({}, Styles::Card()), FSeries(new QPieSeries),
      FFigure(Named("lblFigure", new TQVPanel({}, Styles::Title())))
{
    QWidget* chart = BareChart(FSeries);
    FSeries->setPieSize(0.96);
    FSeries->setHoleSize(0.7);
    for (const QColor& color : {AccentShade(5), PrimaryShade(6)}) {
        QPieSlice* slice = FSeries->append({}, 0);
        slice->setColor(color);
        slice->setPen(Qt::NoPen);
    }

    auto* caption = new TQVPanel(title);
    auto* ring = new QGridLayout;
    ring->addWidget(chart, 0, 0);
    ring->addWidget(FFigure, 0, 0);
    setLayout(Padded(Column({caption, Grow(ring)}, 4), 12));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    for (TQVPanel* label : {caption, FFigure})
        label->SetAlignment(Qt::AlignHCenter);
    for (QWidget* part : findChildren<QWidget*>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetProgress(0, 0, {});
}

void ProgressPie::SetProgress(int done, int remaining, const QString& figure)
{
    // Two empty slices would leave no ring.
    FSeries->slices()[0]->setValue(done);
    FSeries->slices()[1]->setValue(std::max(remaining, done > 0 ? 0 : 1));
    FFigure->SetCaption(figure);
}
