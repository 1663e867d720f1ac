// The two reports of the main window's side menu that a delegate opens most: the material list and the client
// balances. On the demo company, from the tap to the first picture of the result; on the large company, the run
// through the report framework against its statements alone.
#include "Grids/QorvanStringGrid.h"
#include "app/DataModule.h"
#include "app/home/HomeReports.h"
#include "app/home/MainForm.h"
#include "app/start/Login.h"
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "demo/DemoCompany.h"
#include "reports/BC_Report.h"
#include "reports/ReportRegistry.h"
#include "reports/ReportUnit.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QMouseEvent>
#include <QProcess>
#include <QTimer>

namespace {

constexpr int Rounds = 7;
// What a delegate should wait at most.
constexpr double LongestWaitMs = 500;
constexpr int GiveUpMs = 60'000;

// A finger that presses and lifts in the middle of the widget.
void Tap(QWidget& widget)
{
    const QPointF spot = QRectF(widget.rect()).center();
    const QPointF global = widget.mapToGlobal(spot);
    QMouseEvent press(QEvent::MouseButtonPress, spot, global, Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, spot, global, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(&widget, &press);
    QApplication::sendEvent(&widget, &release);
}

template <typename Widget = QWidget>
Widget& Find(const QObject& root, const char* name)
{
    auto* found = root.findChild<Widget*>(name);
    if (!found)
        throw Exception(QString("No widget is named %1").arg(name));
    return *found;
}

void Settle()
{
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
}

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

// The demo company on the benchmarks' server, made once; leaves the program logged in as its delegate, on his route.
void DemoLogIn(TDataModule1& app)
{
    const ConnectionSettings server = BenchServer();
    // Half of it, because a whole one would be taken for a digest.
    const QString password = server.Password.left(16);
    Tu_session& session = app.Session;
    if (!session.CheckAccountServer(server.Server))
        throw Exception("The master database could not be made");
    session.ConnectToAccountM();
    int companyId = KeptCompany(session, Demo::CompanyName);
    if (companyId == 0) {
        std::fprintf(stderr, "Making the demo company\n");
        companyId = Demo::Create(session, password, password);
        StampCompany(session, *session.Connection);
    }
    if (!OpenCompany(app, companyId))
        throw Exception("The demo company cannot be opened");
    const LoginAnswer answer = LoginUser(app, Demo::DelegateLogin, password);
    if (answer.Outcome != LoginOutcome::LoggedIn)
        throw Exception("The delegate's login failed: " + answer.Message);
    app.SetPosition({QString::number(Demo::Latitude, 'f', 7), QString::number(Demo::Longitude, 'f', 7), true});
}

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
const QList<QSize> Laptops{{1366, 768}, {1280, 720}};

// Measures at the first size are named without it.
QString SizeName(QSize size)
{
    return size == Laptops.first() ? QString() : QString(" %1x%2").arg(size.width()).arg(size.height());
}

// The home screen of the logged-in delegate, at a laptop's size.
void ShowHome(TFrmMain& home, QSize size)
{
    home.setGeometry(QRect({0, 0}, size));
    home.show();
    home.InitAfterLogin();
    Settle();
}

// The balances' first search in new processes, each logged in and at its home screen of that size as a delegate
// finds it: the median of their times, in ms.
double FirstSearchOfAProcess(QSize size)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(BenchPortVariable, QString::number(BenchServer().Port));
    environment.insert(FirstSearchVariable, QString::number(size.width()));
    std::vector<double> times;
    for (int process = 0; process < FirstSearchProcesses; ++process) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"home-reports"});
        if (!child.waitForFinished(300'000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            throw Exception(QString("The process of a first search failed: %1 %2")
                                .arg(child.exitStatus() == QProcess::NormalExit ? "exit code" : "crashed, signal")
                                .arg(child.exitCode()));
        const QByteArray said = child.readAllStandardOutput();
        bool read = false;
        times.push_back(QString(said).trimmed().toDouble(&read));
        if (!read)
            throw Exception("The process of a first search told no time");
    }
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
