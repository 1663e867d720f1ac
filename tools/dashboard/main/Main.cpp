// tarvo-dashboard: the main menu of the logged-in user as a tree, and his dashboard as a web page of grids, charts
// and tiles, each drawn from the JSON and JavaScript that its section writes.
//
//   tarvo-dashboard [--company ID] [--user NAME --password PASSWORD] [--lang ar|en] [--sample] [--screenshot FILE]
//
// Without a login it logs in to the demo company as its administrator; without a running database it starts the private
// one, as ./run does. --sample gives a user whose page shows no section one of most kinds. With --screenshot it writes
// a picture of the window once the page is drawn, and ends.
#include "core/QorvanApp.h"
#include "core/ui/Look.h"
#include "dashboard/Dashboard.h"
#include "dashboard/page/DashboardPage.h"
#include "database/DatabaseUse.h"
#include "demo/DemoCompany.h"
#include "platform/Descriptors.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Languages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <QWebEngineView>

int main(int argc, char** argv)
{
    // The web engine's sandbox refuses to start as root, and the page shows nothing but the program's own data.
    if (IsSuperUser()) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        std::fprintf(stderr, "Run as root: the dashboard's web page is drawn without its sandbox.\n");
    }
    QApplication application(argc, argv);
    Look::ApplyToDesktop();
    QCommandLineParser options;
    options.addHelpOption();
    options.addOptions({{"company", "The company's number.", "id"},
                        {"user", "The login.", "name"},
                        {"password", "The password.", "text"},
                        {"lang", "ar or en.", "code", "ar"},
                        {"sample", "Gives a user whose page shows no section one of most kinds."},
                        {"screenshot", "Writes a picture of the window and ends.", "file"}});
    options.process(application);
    try {
        const DatabaseUse database;
        Tu_session session(SessionSetup{.LoadDlls = false});
        AccApplication = session.AccApp.get();
        Demo::LogIn(session, options.value("company").toInt(), options.value("user"), options.value("password"),
                    options.value("lang"));
        Look::UseLanguage(session.Languages->lang_Code, AccApplication->RTL_Layout);
        // The page of a user whose sections are all hidden says as well that --sample gives him some.
        if (options.isSet("sample") && ShowsNoSection(session))
            AddSampleSections(session);

        DashboardPage window(session);
        window.setWindowTitle("Tarvo");
        Look::ShowFitted(window, {1400, 900});
        window.Reload([&](bool ok) {
            if (!ok)
                std::fprintf(stderr, "The dashboard's web page could not be drawn.\n");
            if (options.isSet("screenshot"))
                QTimer::singleShot(1500, &window, [&] {
                    window.grab().save(options.value("screenshot"));
                    window.close();
                });
        });
        return application.exec();
    } catch (const EAccountException& refusal) {
        // A refused login says why in the language asked for.
        std::fprintf(stderr, "%s\n", refusal.what());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The dashboard could not start: %s\n", error.what());
        return 1;
    }
}
