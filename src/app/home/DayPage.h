// The home page while no visit is open: today's date and visits, and the progress along the route and the targets.
#pragma once

#include <QWidget>

#include <optional>

class ProgressPie;
class TDataModule1;
class TQorvanStringGrid;
class TQVButton;
class TQVPanel;
struct TodaysRoute;

class DayPage : public QWidget
{
    Q_OBJECT

public:
    explicit DayPage(TDataModule1& app);

    // Without a route, as when it could not be read, the page shows no progress along it.
    void FillDayOverview(const std::optional<TodaysRoute>& route);
    // What kept the day from being read, with a button to read it again; nothing hides them.
    void ShowTrouble(const QString& message);
    void SetLandscape(bool landscape);

signals:
    void GoalsTapped();
    void ReadAgainTapped();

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
    TQVPanel* FTrouble;
    TQVButton* BtnReadAgain;
    QWidget* FTroubleBar;
    QWidget* FSide;
};
