// Starting the program up to its login form, without the splash, against the second that a user should wait at most.
// The process itself (loading the libraries, making the application object) comes before this and is not counted.
#include "app/home/MainForm.h"
#include "app/start/LoginForm.h"
#include "app/start/StartUp.h"
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "session/BC_Usersession.h"
#include "session/Company.h"

#include <QElapsedTimer>

namespace {

constexpr double LongestStartMs = 1000;
constexpr int Rounds = 7;

// The language and the company are known, as they are after the first start.
void RememberCompany()
{
    TDataModule1 app;
    BenchLogIn(app.Session, CompanySize::Small);
    app.Settings.LanguageId = 0;
    app.Settings.Ask4Language = false;
    app.Settings.CompId = app.Session.company->Comp_Id;
    app.Settings.CompName = app.Session.company->Comp_Name;
    app.Settings.BranchId = 0;
    app.Settings.SaveSettings();
}

const Benchmark Start("start", [] {
    UseBenchServer();
    RememberCompany();
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const std::unique_ptr<TDataModule1> app = StartProgram();
        if (!app)
            throw Exception("The program did not start");
        TFrmMain window(*app);
        window.setGeometry(0, 0, 1280, 800);
        window.show();
        TfrmLogin login(*app);
        login.show();
        QApplication::processEvents();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::ranges::sort(times);
    PrintMeasure("start", times[times.size() / 2], LongestStartMs, "ms");
});

}  // namespace
