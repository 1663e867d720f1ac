#include "app/home/DayPage.h"

#include "Grids/QorvanStringGrid.h"
#include "app/DataModule.h"
#include "app/home/ProgressPie.h"
#include "app/home/Today.h"
#include "app/shared/Figures.h"
#include "platform/Pictures.h"
#include "touch/Touch.h"

namespace {

constexpr int SideBreadth = 210;

TQVPanel* Centred(const TQVFont& font)
{
    auto* label = new TQVPanel;
    label->SetFont(font);
    label->SetAlignment(Qt::AlignHCenter);
    return label;
}

}  // namespace

DayPage::DayPage(TDataModule1& app)
    : FApp(app), FDayName(Centred(FontLook(2))), FDayNumber(Centred(FontLook(26, AccentShade(5), true))),
      FMonthName(Centred(FontLook(1, Look::MutedText))),
      ChartVisited(Named("ChartVisited", new ProgressPie(app.TranslateTag(8741_tag)))),
      ChartGoals(Named("ChartGoals", new ProgressPie(app.TranslateTag(551_tag)))),
      SGrid(Named("SGrid", new TQorvanStringGrid)), FNoVisits(Centred(FontLook(1, Look::MutedText))),
      FTrouble(Named("lblDayTrouble", new TQVPanel)),
      BtnReadAgain(Named("btnReadDayAgain", new TQVButton(app.TranslateTag(7264_tag), "refresh"))),
      FTroubleBar(new TQVPanel(Row({Grow(FTrouble), BtnReadAgain}, 12))),
      FSide(new TQVPanel(Column({Grow(MakeCalendar()), Grow(ChartVisited), Grow(ChartGoals)}, 12)))
{
    setLayout(Row({FSide, Grow(MakeVisitList())}, 12));
    connect(ChartGoals, &TQVButton::OnClick, this, &DayPage::GoalsTapped);
    connect(BtnReadAgain, &TQVButton::OnClick, this, &DayPage::ReadAgainTapped);
}

QWidget* DayPage::MakeCalendar()
{
    return new TQVPanel(Padded(Column({Spacer(), FDayName, FDayNumber, FMonthName, Spacer()}, 0), Look::Gap),
                        Styles::Card());
}

QWidget* DayPage::MakeVisitList()
{
    StyleStringGrid(*SGrid, true);
    SGrid->AllowSort = false;
    SGrid->Options.RowSelect = true;
    SGrid->SetFixedRows(0);
    SGrid->setFont(Look::Font(GetFontSize()));
    SGrid->SetColors({.FoucsedRow = PrimaryShade(9), .Fixed = ThemeColorBG1()});
    SGrid->AddCol({.Name = "visit", .Title = FApp.TranslateTag(134_tag), .Width = 40})->WrapText = true;
    SGrid->AddCol({.Name = "events", .Width = 60})->WrapText = true;
    SGrid->AutoSizeColsToGridWidth();

    FNoVisits->SetCaption(FApp.TranslateTag(9910_tag));
    FNoVisits->SetICon("event_available");
    FNoVisits->SetIconSize(64);
    FNoVisits->SetViewType(VT_ImageAboveText);

    FTrouble->SetWordWrap(true);
    FTrouble->SetFont(FontLook(0, Look::Danger));
    FTrouble->SetICon("cloud_off");
    FTroubleBar->hide();

    auto* title = new TQVPanel(FApp.TranslateTag(3778_tag), Styles::Title());
    return new TQVPanel(Padded(Column({title, FTroubleBar, Grow(SGrid), Grow(FNoVisits)}, 12)), Styles::Card());
}

void DayPage::SetLandscape(bool landscape)
{
    static_cast<QBoxLayout*>(layout())->setDirection(landscape ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    static_cast<QBoxLayout*>(FSide->layout())
        ->setDirection(landscape ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    FSide->setMinimumSize(landscape ? QSize(SideBreadth, 0) : QSize(0, SideBreadth));
}

void DayPage::ShowTrouble(const QString& message)
{
    FTrouble->SetCaption(message);
    FTroubleBar->setVisible(!message.isEmpty());
}

void DayPage::FillDayOverview(const std::optional<TodaysRoute>& route)
{
    FDayName->SetCaption(FormatDateTime("dddd", Today()));
    FDayNumber->SetCaption(FormatDateTime("dd", Today()));
    FMonthName->SetCaption(FormatDateTime("mmmm", Today()));

    const int visited = FillVisits();
    ChartVisited->setVisible(FApp.Pocket.ForeDelway && route);
    if (route)
        ChartVisited->SetProgress(visited, route->ClientsCount - visited,
                                  QString("%1/%2").arg(visited).arg(route->ClientsCount));

    const std::optional<int> percent = TargetProgress(FApp.Session, DelegateTargetsReport, FApp.DelegateId);
    ChartGoals->setVisible(percent.has_value());
    if (percent)
        ChartGoals->SetProgress(*percent, 100 - *percent, QString::number(*percent) + u'%');
}

int DayPage::FillVisits()
{
    const QList<TodaysVisit> visits = LoadTodaysVisits(FApp.Session);
    SGrid->setVisible(!visits.isEmpty());
    FNoVisits->setVisible(visits.isEmpty());

    const GridUpdate update(*SGrid);
    SGrid->ClearData(int(visits.size()));
    for (int row = 0; row < visits.size(); ++row) {
        SGrid->GetRowObject(row)->ID = visits[row].Id;
        SGrid->GetRowObject(row)->RefID = visits[row].ClientId;
        SGrid->SetCells(SGrid->ColByName("visit")->ColIndex(), row, visits[row].Summary);
        SGrid->SetCells(SGrid->ColByName("events")->ColIndex(), row, visits[row].Events);
    }
    return int(visits.size());
}
