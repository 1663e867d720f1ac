#include "Grids/extensions/StatisticsPage.h"

#include "Grids/QorvanStringGrid.h"
#include "Grids/view/GridControls.h"
#include "core/AccProcs.h"
#include "core/ui/Icons.h"

#include <QClipboard>

namespace {

enum LineIndex
{
    Count,
    Total,
    Avg,
    Max,
    Min
};

constexpr std::array Names{"Count", "Total", "Avg", "Max", "Min"};
constexpr std::array Captions{6743_tag, 3037_tag, 6689_tag, 5988_tag, 6687_tag};

std::array<Extended, 5> InOrder(const GridFigures& figures)
{
    return {Extended(figures.Count), figures.Total, figures.Avg(), figures.Max, figures.Min};
}

TQorvanNumEdit* FigureEdit(const QString& name, bool whole)
{
    auto* edit = new TQorvanNumEdit(nullptr, name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->AllowBlank = true;
    edit->IntegersOnly = whole;
    return edit;
}

QLabel* Mark(const QString& icon)
{
    auto* mark = new QLabel;
    mark->setPixmap(Icons::Icon(icon, Look::MutedText).pixmap(Look::IconSize));
    mark->setAlignment(Qt::AlignCenter);
    return mark;
}

}  // namespace

GridStatisticsPage::GridStatisticsPage()
    : FFieldName(new QLabel), FFilteredMark(Mark("filter_list")), FAllMark(Mark("reorder")),
      FCopy(new GridButton(
          "btnCopyStats", "content_copy", [this] { CopyStatistics(); }, GridButton::Kind::Filled))
{
    FFieldName->setTextFormat(Qt::PlainText);
    FFieldName->setFont(Look::Font(Look::FontSize + 1, true));
    FFieldName->setMinimumHeight(Look::TouchTarget);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(Look::Gap);
    layout->addWidget(FFieldName, 0, 0, 1, 4);
    layout->addWidget(FFilteredMark, 1, 1);
    layout->addWidget(FAllMark, 1, 2);
    constexpr int FirstLine = 2;
    for (int index = Count; index <= Min; ++index) {
        const QString name = QString("edtStats_") + Names[index];
        FLines[index] = {new QLabel, FigureEdit(name, index == Count), FigureEdit(name + "All", index == Count)};
        layout->setRowMinimumHeight(FirstLine + index, Look::TouchTarget);
        layout->addWidget(FLines[index].Caption, FirstLine + index, 0);
        layout->addWidget(FLines[index].Shown, FirstLine + index, 1);
        layout->addWidget(FLines[index].All, FirstLine + index, 2);
    }
    layout->addWidget(new GridButton("btnGoToMax", "my_location", [this] { emit RowChosen(FMaxRow); }), FirstLine + Max,
                      3);
    layout->addWidget(new GridButton("btnGoToMin", "my_location", [this] { emit RowChosen(FMinRow); }), FirstLine + Min,
                      3);
    layout->setRowStretch(layout->rowCount(), 1);
    layout->addWidget(FCopy, layout->rowCount(), 0, 1, 4);
}

void GridStatisticsPage::ShowStatistics(const TQorvanGridCol& col)
{
    const GridStatistics statistics = col.GetStatistics();
    const bool filtered = col.Grid().IsFilterd();
    const auto shown = InOrder(statistics.Filterd);
    const auto all = InOrder(filtered ? GridFigures(statistics.All) : GridFigures());
    for (int index = Count; index <= Min; ++index) {
        FLines[index].Caption->setText(TAccProcs::TranslateLang(Captions[index]));
        FLines[index].Shown->SetValue(shown[index]);
        FLines[index].All->SetValue(all[index]);
        FLines[index].All->setVisible(filtered);
    }
    FFilteredMark->setVisible(filtered);
    FAllMark->setVisible(filtered);
    FFieldName->setText(col.Title());
    FCopy->setText(TAccProcs::TranslateLang(1187_tag));
    FMaxRow = statistics.Filterd.MaxRow;
    FMinRow = statistics.Filterd.MinRow;
}

void GridStatisticsPage::CopyStatistics() const
{
    QString text = FFieldName->text();
    for (const Line& line : FLines)
        text += u'\r' + line.Caption->text() + u'\t' + line.Shown->text() + u'\t' + line.All->text();
    QApplication::clipboard()->setText(text);
}
