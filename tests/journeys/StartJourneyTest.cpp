// From the start of the program to its main window.
#include "app/home/MainForm.h"
#include "app/start/CompanyForm.h"
#include "app/start/Login.h"
#include "app/start/LoginForm.h"
#include "app/start/StartUp.h"
#include "platform/ComputerInfo.h"
#include "platform/Folders.h"
#include "session/Branch.h"
#include "support/app/AppTest.h"

#include <QTimer>

namespace {

class StartJourney : public DemoTest
{
protected:
    // Language 0 is Arabic, 1 English.
    void Start(int language = 1)
    {
        AnswerNextDialog(Ui::Pick(language));
        app = StartProgram(Setup);
    }

    static void Enter(QDialog& form, const QString& user, const QString& password)
    {
        Ui::Fill(Ui::Find<TQVEdit>(form, "edtUser"), user);
        Ui::Fill(Ui::Find<TQVEdit>(form, "edtPassword"), password);
        Ui::Press(form, Qt::Key_Return);
    }

    static void LogIn(QDialog& form) { Enter(form, Demo::DelegateLogin, DelegatePassword); }

    std::unique_ptr<TDataModule1> app;
};

}  // namespace

TEST_F(StartJourney, TheFirstStartAsksForTheLanguageAndTheNextRemembersAll)
{
    Start();
    {
        TFrmMain home(*app);
        Ui::Show(home, Landscape);
        AnswerNextDialog([](QDialog& splash) { splash.accept(); });
        AnswerNextDialog([](QDialog& form) {
            Enter(form, Demo::DelegateLogin, "wrong");
            EXPECT_NE(Ui::Find<TQVPanel>(form, "lbl_LogMsg").Caption(), "");
            LogIn(form);
        });
        home.Start();
        EXPECT_TRUE(app->LoggedIn);
        EXPECT_EQ(Ui::Find<TQVPanel>(home, "Lbl_Company").Caption(),
                  u"\u2068Test company\u2069: \u2068Sami Al Hassan\u2069"_qs);
        EXPECT_EQ(Ui::Find<TQVPanel>(home, "lbl_UserName").Caption(), "Sami Al Hassan");
        EXPECT_TRUE(Ui::Find(home, "btn_Clients").isVisible());
        Ui::Tap(home, "BtnClose");
        EXPECT_FALSE(home.isVisible());
    }

    app.reset();
    app = StartProgram(Setup);
    EXPECT_FALSE(app->IsRightToLeft());
    AnswerNextDialog([](QDialog& form) {
        Ui::Type(form, DelegatePassword);
        Ui::Tap(form, "BtnEnter");
    });
    EXPECT_TRUE(TfrmLogin(*app).ShowModal());
}

TEST_F(StartJourney, WithoutALoginTheProgramEnds)
{
    AnswerNextDialog(Ui::Cancel());
    EXPECT_FALSE(StartProgram(Setup));

    Start();
    TFrmMain home(*app);
    Ui::Show(home, Landscape);
    AnswerNextDialog([](QDialog& form) { Ui::Tap(form, "BtnClose"); });
    home.ShowLogin();
    EXPECT_FALSE(home.isVisible());
}

TEST_F(StartJourney, AServerThatDoesNotAnswerIsReplacedByATypedOne)
{
    AppSettings stored;
    stored.ServerName = "127.0.0.2";
    stored.LanguageId = 1;
    stored.CompId = stored.BranchId = 5;
    stored.SaveSettings();

    ExpectDatabaseError("127.0.0.2");
    AnswerNextDialog(Ui::Message("127.0.0.2"));
    if (const QStringList neighbours = ListNetworkComputers(); !neighbours.isEmpty())
        AnswerNextDialog(Ui::Pick("Another server ..."));
    AnswerNextDialog(Ui::Text("127.0.0.1"));
    app = StartProgram(Setup);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->Settings.ServerName, "127.0.0.1");
    EXPECT_EQ(app->Settings.CompId, -1);
}

TEST_F(StartJourney, OnlyADelegateOnARegisteredDeviceGetsIn)
{
    Db.Execute("update tbl_pockets set pocket_id = 'another computer'");
    Start();
    AnswerNextDialog([&](QDialog& form) {
        AnswerNextDialog(Ui::Message("not linked to a delegate"));
        Enter(form, AdminName, AdminPassword);
        ASSERT_TRUE(form.isVisible());
        AnswerNextDialog(Ui::Message("not registered"));
        LogIn(form);
    });
    EXPECT_FALSE(TfrmLogin(*app).ShowModal());
    EXPECT_FALSE(app->LoggedIn);
}

TEST_F(StartJourney, ACompanyWithBranchesAsksForOne)
{
    const int north = company.AddBranch({.Name = "North"});
    Start();
    TfrmLogin form(*app);
    AnswerNextDialog(Ui::Pick(1));
    Ui::Show(form, Landscape);
    EXPECT_EQ(Ui::Find<TQVButton>(form, "BtnCompany").Caption(), "Test company\rNorth");
    LogIn(form);
    EXPECT_EQ(app->Session.Branch->br_id, north);
}

TEST_F(StartJourney, ANewCompanyHasItsAdministratorAndNoDelegates)
{
    Start();
    AnswerNextDialog([&](QDialog& form) {
        Ui::Fill(Ui::Find<TQVEdit>(form, "edtName"), "New company");
        Ui::Fill(Ui::Find<TQVEdit>(form, "edtUserName"), "boss");
        AnswerNextDialog(Ui::Message("password"));
        Ui::Tap(form, "btnOk");
        Ui::Type(form, "1357");
        Ui::Screenshot(form, "company");
        Ui::Tap(form, "btnOk");
    });
    ASSERT_TRUE(OpenCompany(*app, CreateCompanyDialog(*app)));
    EXPECT_EQ(ListCompanies(*app).size(), 2);
    EXPECT_FALSE(HasDelegates(*app));
    EXPECT_EQ(LoginUser(*app, "boss", "1357").Outcome, LoginOutcome::NotADelegate);
}

// The screen answers while the backup program runs, but a tap then does not open the company a second time.
TEST_F(StartJourney, ACompanyThatIsUpdatedSaysWhereItWasBackedUp)
{
    Db.Execute("delete from update_database where update_id = 2");
    const QString folder = GetProgramDataDir("backups") + CompanyDatabase + '/';
    QDir(folder).removeRecursively();
    Start();
    TfrmLogin form(*app);
    int taps = 0;
    QTimer tapper;
    QObject::connect(&tapper, &QTimer::timeout, [&] {
        if (taps > 0 || !QDir(folder).exists())
            return;
        ++taps;
        Ui::Tap(form, "BtnCompany");
    });
    tapper.start(1);
    AnswerNextDialog([&](QDialog& message) {
        Ui::Screenshot(message, "update-backup");
        Ui::Message(QDir::toNativeSeparators(folder))(message);
    });
    Ui::Show(form, Landscape);
    tapper.stop();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(Db.CheckIfQueryHaveResult("select 1 from update_database where update_id = 2"));
    LogIn(form);
    EXPECT_TRUE(app->LoggedIn);
}

// The backup and then the update each say what they do on the login screen, with a bar that counts their parts.
TEST_F(StartJourney, TheLoginScreenShowsTheBackupAndTheUpdateAsTheyGo)
{
    for (const auto& [language, code] : {std::pair(1, "en"), std::pair(0, "ar")}) {
        SCOPED_TRACE(code);
        Db.Execute("delete from update_database where update_id = 2");
        const QString folder = GetProgramDataDir("backups") + CompanyDatabase + '/';
        // The second start takes the language that the settings name.
        if (app) {
            app->Settings.WriteSettingInt("LanguageId", language);
            app.reset();
            app = StartProgram(Setup);
        } else {
            Start(language);
        }
        TfrmLogin form(*app);
        QStringList seen;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const auto& doing = Ui::Find<TQVPanel>(form, "lblProgress");
            if (!doing.isVisible() || seen.contains(doing.Caption()))
                return;
            EXPECT_TRUE(Ui::Find(form, "ProgressBar").isVisible());
            seen << doing.Caption();
            Ui::Screenshot(form, QString("opening-%1-%2").arg(seen.size()).arg(code));
        });
        watch.start(1);
        AnswerNextDialog(Ui::Message(QDir::toNativeSeparators(folder)));
        Ui::Show(form, Landscape);
        watch.stop();
        const QString company = app->Settings.CompName;
        EXPECT_THAT(seen, testing::ElementsAre(app->TranslateTag(7239_tag) + ' ' + company,
                                               app->TranslateTag(2930_tag) + ' ' + company));
        EXPECT_FALSE(Ui::Find(form, "lblProgress").isVisible());
        EXPECT_FALSE(Ui::Find(form, "ProgressBar").isVisible());
        form.reject();
    }
}

// Once at the start and once at each try, with the reason.
TEST_F(StartJourney, ACompanyThatANewerProgramUpdatedIsRefused)
{
    Db.Execute("update installed_versions set part_version = part_version + 1 where part_name = 'Program'");
    Start();
    TfrmLogin form(*app);
    const QString refusal = app->TranslateTag(2931_tag);
    AnswerNextDialog(Ui::Message(refusal));
    Ui::Show(form, Landscape);
    AnswerNextDialog([&](QDialog& message) {
        Ui::Screenshot(message, "newer-program");
        Ui::Message(refusal)(message);
    });
    LogIn(form);
    EXPECT_FALSE(app->LoggedIn);
    EXPECT_TRUE(form.isVisible());
}
