// The home page while no visit is open: today's date and visits, and the progress along the route and the targets.
#pragma once

#include <QWidget>

class ProgressPie;
class TDataModule1;
class TQorvanStringGrid;
class TQVPanel;
struct TodaysRoute;

class DayPage : public QWidget
{
    Q_OBJECT

public:
    explicit DayPage(TDataModule1& app);

    void FillDayOverview(const TodaysRoute& route);
    void SetLandscape(bool landscape);

signals:
    void GoalsTapped();

private:
    QWidget* MakeCalendar();
    QWidget* MakeVisitList();
    int FillVisits();

    TDataModule1& FApp;
    TQVPanel* FDayName;
    TQVPanel* FDayNumber;
    TQVPanel* FMonthName;
    ProgressPie* ChartVisited;
    ProgressPie* ChartGoals;
    TQorvanStringGrid* SGrid;
    TQVPanel* FNoVisits;
    QWidget* FSide;
};
