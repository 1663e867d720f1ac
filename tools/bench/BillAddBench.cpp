// The delegate's "Add to the bill" on the items page of a visit's sales bill, in Arabic on the demo company: from the
// tap to the end of the last paint of the bill's lines before the screen has nothing left to do. The first of a
// process stands apart, as each new process makes it.
#include "Grids/QorvanStringGrid.h"
#include "app/documents/bills/BillForm.h"
#include "app/home/Today.h"
#include "app/visits/DelegateVisit.h"
#include "bench/Bench.h"
#include "bench/DemoScreens.h"
#include "bench/LargeCompany.h"
#include "touch/Touch.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <deque>

namespace {

// Set in a process that the benchmark starts to time its adds: how many follow the first.
constexpr const char* AddsVariable = "TARVO_BENCH_BILL_ADDS";
constexpr int Processes = 5;
constexpr int LaterAdds = 5;
constexpr int GiveUpMs = 60'000;

// Answers the dialogs that open, in turn, once each has shown; one that nobody expected ends the measure.
class DialogSteps : public QObject
{
public:
    using Step = std::function<void(QDialog&)>;

    DialogSteps() { qApp->installEventFilter(this); }
    ~DialogSteps() override { qApp->removeEventFilter(this); }

    void Expect(Step step) { FSteps.push_back(std::move(step)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || event->spontaneous())
            return false;
        QPointer dialog = qobject_cast<QDialog*>(watched);
        // The main window is a dialog too.
        if (!dialog || dynamic_cast<TFrmMain*>(watched))
            return false;
        if (FSteps.empty()) {
            const auto* message = qobject_cast<TFDialog*>(dialog);
            throw Exception(QString("An unexpected dialog opened: %1 %2")
                                .arg(dialog->objectName(), message ? message->Text : QString()));
        }
        Step step = std::move(FSteps.front());
        FSteps.pop_front();
        QMetaObject::invokeMethod(
            this, [dialog, step] { step(*dialog); }, Qt::QueuedConnection);
        return false;
    }

private:
    std::deque<Step> FSteps;
};

// The time from the tap to the end of the widget's last paint before the event loop would wait, in ms.
double UntilPaintedAndIdle(QWidget& painted, const std::function<void()>& tap)
{
    struct Watch : QObject
    {
        QWidget* Painted;
        QElapsedTimer Clock;
        double Last = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched != Painted || event->type() != QEvent::Paint)
                return false;
            // Delivered here, so that the clock is read when the paint is done.
            Painted = nullptr;
            QCoreApplication::sendEvent(watched, event);
            Painted = static_cast<QWidget*>(watched);
            Last = double(Clock.nsecsElapsed()) / 1e6;
            return true;
        }
    } watch;
    watch.Painted = &painted;
    painted.installEventFilter(&watch);
    QEventLoop loop;
    const auto idle =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
            if (watch.Last > 0)
                loop.quit();
        });
    QTimer::singleShot(GiveUpMs, &loop, &QEventLoop::quit);
    watch.Clock.start();
    tap();
    loop.exec();
    QObject::disconnect(idle);
    painted.removeEventFilter(&watch);
    if (watch.Last == 0)
        throw Exception("The bill's lines were never painted");
    return watch.Last;
}

// On the items page: one piece of the first class's first item, then "Add to the bill", timed.
double AddOneItem(TFBill& editor, DialogSteps& dialogs)
{
    Tap(Find(editor, "BtnAddMats"));
    Settle();
    auto& classes = Find<TTochStringGrid>(editor, "TSGClasses");
    Tap(*classes.viewport(), classes.CellRect(1).center());
    Settle();
    dialogs.Expect([](QDialog& keypad) {
        Tap(Find(keypad, "key1"));
        Tap(Find(keypad, "BtnOk"));
    });
    auto& items = Find<TTochStringGrid>(editor, "TSGMats");
    Tap(*items.viewport(), items.CellRect(0).center());
    Settle();
    auto& lines = Find<TQorvanStringGrid>(editor, "SGBill");
    return UntilPaintedAndIdle(*lines.viewport(), [&] { Tap(Find(editor, "BtnAddMatsToBill")); });
}

// Prints the first add's time and the median of the later ones.
void AddsOfThisProcess(int laterAdds)
{
    UseBenchServer();
    TDataModule1 app;
    DemoLogIn(app);
    app.SelectLanguage(0);
    DialogSteps dialogs;
    // The visit that an earlier process left open is opened again, with a word; else the next client's begins.
    const bool reopened = FindUnfinishedVisit(app.Session).has_value();
    if (reopened)
        dialogs.Expect([](QDialog& told) { Tap(Find(told, "BtnOk")); });
    TFrmMain home(app);
    ShowHome(home, Laptops.first());
    Settle();
    if (!reopened)
        Tap(Find(home, "btnNextClient"));
    Settle();

    double first = 0;
    std::vector<double> later;
    dialogs.Expect([&](QDialog& dialog) {
        auto& editor = dynamic_cast<TFBill&>(dialog);
        Settle();
        first = AddOneItem(editor, dialogs);
        for (int add = 0; add < laterAdds; ++add)
            later.push_back(AddOneItem(editor, dialogs));
        // Leaving a bill with lines asks first.
        dialogs.Expect([](QDialog& question) { Tap(Find(question, "BtnOk")); });
        Tap(Find(editor, "BtnCancel"));
    });
    Tap(Find(home, "btnBill1"));
    // The other measures of the delegate's screens begin without a visit.
    if (!app.Visit->Delete())
        throw Exception("The visit of the measure could not be deleted");
    std::ranges::sort(later);
    std::printf("%.1f %.1f\n", first, later[later.size() / 2]);
}

const Benchmark BillAdd("bill-add", [] {
    if (const int laterAdds = qEnvironmentVariableIntValue(AddsVariable))
        return AddsOfThisProcess(laterAdds);
    std::vector<double> first, later;
    for (const QString& said : OutputsOfNewProcesses(
             "bill-add", AddsVariable, QString::number(OncePass() ? 1 : LaterAdds), OncePass() ? 1 : Processes)) {
        first.push_back(FirstFigure(said));
        later.push_back(FirstFigure(said.section(u' ', 1)));
    }
    std::ranges::sort(first);
    std::ranges::sort(later);
    PrintMeasure("bill-add first", first[first.size() / 2], LongestWaitMs, "ms");
    PrintMeasure("bill-add", later[later.size() / 2], LongestWaitMs, "ms");
});

}  // namespace
