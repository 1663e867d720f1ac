// The fixtures of tests that drive the program's screens, on the demo company. An error that no screen catches opens
// the message dialog here too, which fails a test that did not expect it.
#pragma once

#include "app/DataModule.h"
#include "demo/DemoCompany.h"
#include "support/SessionTest.h"
#include "support/ui/TouchAnswers.h"

inline constexpr QSize Landscape{1280, 800};
inline constexpr QSize Portrait{800, 1280};

// The company is there, and the program has never run. It is a Monday, 28 December 2026, at half past eight, whatever
// the day on which the tests run: the demo's rows, the login's financial year and the route of the day all follow it.
class DemoTest : public CompanyDatabaseTest
{
protected:
    static inline const QString DelegatePassword = "2468";
    static DateTime TheDay() { return DateTime::FromDate(2026, 12, 28).At(DateTime::FromTime(8, 30)); }

    DemoTest();

    // First, so that the rows of the demo are written on that day. Set or advance it to let time pass.
    FixedClock Clock{TheDay()};

    // Call it before the action that opens the dialog, once for each dialog, in the order in which they open. A modal
    // screen is a dialog too.
    void AnswerNextDialog(Ui::Answer answer) { FDialogs.Expect(std::move(answer)); }
    // Takes back the last answer given, whose dialog did not open.
    void WithdrawLastAnswer() { FDialogs.Withdraw(); }

    const SessionSetup Setup;
    TestCompany company;

private:
    Ui::DialogAnswers FDialogs;
};

// The program has started in Arabic, the demo delegate has logged in, and the device stands in the middle of the route.
class AppTest : public DemoTest
{
protected:
    AppTest();

    // A login reads user, device and options anew: log in again after changing their rows.
    void Login();
    // For the screens that are made from now on.
    void UseEnglish() { app.SelectLanguage(1); }
    void MoveTo(double latitude, double longitude);

    TDataModule1 app;
    Tu_session& session = app.Session;
};
