// tarvo-workbench: opens a report's result or a table of a company in a grid inside its host frame, with the search,
// the status bar, the aggregates and the pivot and grouping views.
//
//   tarvo-workbench [--company ID] [--user NAME --password PASSWORD] [--lang ar|en] [--table NAME | --report N]
//                   [--view data|pivot|grouping|charts] [--screenshot FILE]
//
// Without a login it logs in to the demo company as its administrator; without a running database it starts the private
// one, as ./run does. With --screenshot it writes a picture of the window and ends.
#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/frame/ParentFrame.h"
#include "core/QorvanApp.h"
#include "core/ui/Look.h"
#include "database/DatabaseUse.h"
#include "demo/DemoCompany.h"
#include "session/AccountException.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Languages.h"
#include "workbench/window/Workbench.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

namespace {

int ReportNumber(const Tu_session& session, const QString& text)
{
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (!isNumber)
        session.Refuse(Workbench::NoSuchReport, session.Text(9961_tag) + ": " + text);
    return number;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    Look::ApplyToDesktop();
    QCommandLineParser options;
    options.addHelpOption();
    options.addOptions({{"company", "The company's number.", "id"},
                        {"user", "The login.", "name"},
                        {"password", "The password.", "text"},
                        {"lang", "ar or en.", "code", "ar"},
                        {"table", "A table to open.", "name"},
                        {"report", "A report to run.", "number"},
                        {"view", "data, pivot, grouping or charts.", "view", "data"},
                        {"screenshot", "Writes a picture of the window and ends.", "file"}});
    options.process(application);
    try {
        const DatabaseUse database;
        Tu_session session(SessionSetup{.LoadDlls = false});
        AccApplication = session.AccApp.get();
        Demo::LogIn(session, options.value("company").toInt(), options.value("user"), options.value("password"),
                    options.value("lang"));
        Look::UseLanguage(session.Languages->lang_Code, AccApplication->RTL_Layout);

        GridClassDefaults& grids = TQorvanStringGrid::Defaults();
        grids.ParentFrameClass = &TQGParentFrame::CreateFrameClass;
        grids.ClassSaveOptions = {
            .DBConnection = session.Connection.get(), .AppID = 41, .UserID = session.user->UserID};

        Workbench window(session);
        // What cannot be opened is said over the window, which keeps the boxes of tables and reports.
        try {
            if (options.isSet("table"))
                window.OpenTable(options.value("table"));
            else if (options.isSet("report"))
                window.OpenReport(ReportNumber(session, options.value("report")));
        } catch (const EAccountException& refusal) {
            std::fprintf(stderr, "%s\n", refusal.what());
            QTimer::singleShot(0, &window, [&window, text = refusal.Message()] { window.Warn(text); });
        }
        Look::ShowFitted(window, {1280, 800});
        const QString view = options.value("view");
        QTimer::singleShot(300, &window, [&] {
            if (TQGParentFrame* frame = window.Grid() ? TQGParentFrame::FrameOf(*window.Grid()) : nullptr) {
                if (view == "pivot")
                    frame->ShowPivotView();
                else if (view == "grouping")
                    frame->ShowGroupingView();
                else if (view == "charts")
                    frame->ShowChartView();
                else if (view == "data")
                    frame->ShowDataView();
            }
        });
        if (options.isSet("screenshot"))
            QTimer::singleShot(900, &window, [&] {
                window.grab().save(options.value("screenshot"));
                window.close();
            });
        return application.exec();
    } catch (const EAccountException& refusal) {
        // A refused login says why in the language asked for.
        std::fprintf(stderr, "%s\n", refusal.what());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The workbench could not start: %s\n", error.what());
        return 1;
    }
}
