// The two reports of the main window's side menu that a delegate opens most: the material list and the client
// balances. On the demo company, from the tap to the first picture of the result; on the large company, the run
// through the report framework against its statements alone.
#include "Grids/QorvanStringGrid.h"
#include "app/DataModule.h"
#include "app/home/HomeReports.h"
#include "app/home/MainForm.h"
#include "bench/Bench.h"
#include "bench/DemoScreens.h"
#include "bench/LargeCompany.h"
#include "reports/BC_Report.h"
#include "reports/ReportRegistry.h"
#include "reports/ReportUnit.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTimer>

namespace {

constexpr int Rounds = 7;
constexpr int GiveUpMs = 60'000;

// Watches the report screens that open: answers when one's result grid has painted with rows and the screen has
// nothing more to do, then closes it. What a user waits for is the last picture: one painted before the layout and
// the fits had settled would stop the clock early.
class ResultWatch : public QObject
{
public:
    // Runs on the screen that has just shown, to start the clock and do what is timed.
    std::function<void(QDialog&)> OnShown;

    ResultWatch()
    {
        qApp->installEventFilter(this);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                &ResultWatch::Idle);
    }
    ~ResultWatch() override { qApp->removeEventFilter(this); }

    void StartClock() { FClock.start(); }
    // From the clock's start to the end of the last paint of the result before the screen went idle, in ms.
    double Elapsed() const
    {
        if (FElapsed == 0)
            throw Exception("The report showed no result");
        return FElapsed;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            if (QPointer dialog = qobject_cast<QDialog*>(watched); dialog && dialog->objectName() == "frmReport") {
                FDialog = dialog;
                FGrid = &Find<TQorvanStringGrid>(*dialog, "SGrid");
                // A screen that never shows a result ends the round without a time.
                QTimer::singleShot(GiveUpMs, dialog, &QDialog::reject);
                if (OnShown)
                    QMetaObject::invokeMethod(
                        this, [this, dialog] { OnShown(*dialog); }, Qt::QueuedConnection);
            }
        }
        if (event->type() == QEvent::Paint && FGrid && watched == FGrid->viewport() && FClock.isValid() &&
            FGrid->DataRowsCount() > 0) {
            // A paint is done when it has been delivered, not when it begins: it is delivered here, and the clock
            // read after it.
            TQorvanStringGrid* grid = std::exchange(FGrid, nullptr);
            QCoreApplication::sendEvent(watched, event);
            FGrid = grid;
            FLast = double(FClock.nsecsElapsed()) / 1e6;
            return true;
        }
        return false;
    }

private:
    void Idle()
    {
        if (FLast == 0 || !FClock.isValid())
            return;
        FElapsed = FLast;
        FGrid = nullptr;
        FClock.invalidate();
        QMetaObject::invokeMethod(FDialog, &QDialog::reject, Qt::QueuedConnection);
    }

    QElapsedTimer FClock;
    QPointer<QDialog> FDialog;
    TQorvanStringGrid* FGrid = nullptr;
    double FLast = 0;
    double FElapsed = 0;
};

const char* ButtonOf(HomeReport::Id report)
{
    return std::ranges::find(HomeReports, report, &HomeReportEntry::Id)->ButtonName;
}

// From the tap on the side menu's row to the settled picture of the list, which runs at once.
double MaterialList(TFrmMain& home)
{
    ResultWatch watch;
    Tap(Find(home, "BtnMenu"));
    Settle();
    watch.StartClock();
    Tap(Find(home, ButtonOf(HomeReport::MaterialList)));
    return watch.Elapsed();
}

// Without a visit the balances wait for the search: from its tap to the settled picture of the result.
double ClientBalances(TFrmMain& home)
{
    ResultWatch watch;
    watch.OnShown = [&watch](QDialog& dialog) {
        Settle();
        watch.StartClock();
        Tap(Find(dialog, "BtnSearch"));
    };
    Tap(Find(home, "BtnMenu"));
    Settle();
    Tap(Find(home, ButtonOf(HomeReport::ClientBalances)));
    return watch.Elapsed();
}

// The first of the rounds is the first of its screen in this process, and is told apart.
void MeasureTaps(const QString& name, TFrmMain& home, double (*tap)(TFrmMain&))
{
    const double first = tap(home);
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round)
        times.push_back(tap(home));
    std::ranges::sort(times);
    PrintMeasure(name + " first paint", first, LongestWaitMs, "ms");
    PrintMeasure(name + " paint", times[times.size() / 2], LongestWaitMs, "ms");
}

// Set in a process that the benchmark starts to time the first search of the balances that a process makes: the
// width of its screen.
constexpr const char* FirstSearchVariable = "TARVO_BENCH_FIRST_SEARCH";
constexpr int FirstSearchProcesses = 5;
// The balances' first search in new processes, each logged in and at its home screen of that size as a delegate
// finds it: the median of their times, in ms.
double FirstSearchOfAProcess(QSize size)
{
    std::vector<double> times;
    for (const QString& said : OutputsOfNewProcesses("home-reports", FirstSearchVariable, QString::number(size.width()),
                                                     FirstSearchProcesses))
        times.push_back(FirstFigure(said));
    std::ranges::sort(times);
    return times[times.size() / 2];
}

const Benchmark DemoScreens("home-reports", [] {
    UseBenchServer();
    TDataModule1 app;
    DemoLogIn(app);
    TFrmMain home(app);
    if (const int width = qEnvironmentVariableIntValue(FirstSearchVariable)) {
        ShowHome(home, *std::ranges::find(Laptops, width, &QSize::width));
        std::printf("%.1f\n", ClientBalances(home));
        return;
    }
    // A delegate's laptop may be smaller, where the columns have less room.
    for (const QSize size : Laptops)
        PrintMeasure("client-balances" + SizeName(size) + " first search", FirstSearchOfAProcess(size), LongestWaitMs,
                     "ms");
    for (const QSize size : Laptops) {
        ShowHome(home, size);
        const QString at = SizeName(size);
        MeasureTaps("material-list" + at, home, MaterialList);
        MeasureTaps("client-balances" + at, home, ClientBalances);
    }
});

// The run through the framework (the form's values, the columns, the statements, the result) against the statements
// alone, as the report plans them for the same values.
void AgainstItsQueries(const QString& name, int reportId, int atLeast)
{
    Tu_session& session = BenchSession(CompanySize::Large);
    TBC_Report report(session, reportId);
    report.get_param_search();
    const ReportPlan plan = FindReport(reportId)->Plan(ReportValues(session, report.json));
    Compare(
        name,
        [&] {
            QJsonObject result;
            if (!report.DoSearch(&result) || result["DATA"].toArray().size() < atLeast)
                throw Exception(QString("Report %1 has %2 rows").arg(reportId).arg(result["DATA"].toArray().size()));
        },
        [&] { plan.Open(*session.Connection); });
}

const Benchmark MaterialListRun("report-material-list", [] {
    AgainstItsQueries("report-material-list", HomeReport::MaterialList, BenchCompany::MaterialCount);
});
const Benchmark ClientBalancesRun("report-client-balances", [] {
    AgainstItsQueries("report-client-balances", HomeReport::ClientBalances, BenchCompany::ClientCount);
});

}  // namespace
