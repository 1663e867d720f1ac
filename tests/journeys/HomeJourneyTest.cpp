// A delegate's day at the main window.
#include "Grids/QorvanStringGrid.h"
#include "accounts/vouchers/Bond.h"
#include "app/home/Today.h"
#include "app/settings/AboutForm.h"
#include "app/settings/SettingsForm.h"
#include "app/start/LoginForm.h"
#include "app/visits/Tracking.h"
#include "catalogue/Client.h"
#include "platform/Folders.h"
#include "session/Company.h"
#include "support/Bills.h"
#include "support/app/HomeTest.h"
#include "touch/Containers.h"

#include <QFileDialog>
#include <QTemporaryDir>

using testing::HasSubstr;

namespace {

Ui::Answer ChooseFile(const QString& path)
{
    return [=](QDialog& dialog) {
        Ui::Find<QLineEdit>(dialog, "fileNameEdit").setText(path);
        dialog.accept();
    };
}

// An error message that begins with what failed and then gives the reason.
Ui::Answer FailureMessage(const QString& start, const QString& reason)
{
    return [=](QDialog& dialog) {
        const auto& message = dynamic_cast<TFDialog&>(dialog);
        EXPECT_EQ(message.Kind, DialogKind::Error);
        EXPECT_THAT(message.Text.toStdString(), testing::StartsWith(start.toStdString()));
        EXPECT_THAT(message.Text.mid(start.size()).toStdString(), HasSubstr(reason.toStdString()));
        Ui::Ok()(dialog);
    };
}

class HomeJourney : public HomeTest
{
protected:
    HomeJourney() { UseEnglish(); }

    void WriteReceipt()
    {
        TBC_Bond bond(session);
        bond.Set_acc_bonds_Variables({.Bn_Date = Today()}, Template::Receipt);
        bond.Acc_moneymovesList.Add({.FMM_Acc_Id = app.Visit->FClient->Client_Acc_ID, .FMM_Val = -1250});
        bond.Acc_moneymovesList.Add({.FMM_Acc_Id = Template::Cash, .FMM_Val = 1000});
        bond.Acc_moneymovesList.Add({.FMM_Acc_Id = Template::Bank, .FMM_Val = 250});
        bond.SaveData();
        app.Visit->AddEvent(
            {.eve_type = VisitEvent::Bond, .eve_orgin_id = bond.Bn_Id, .eve_orgin_type = Template::Receipt});
    }

    void RecordActivities()
    {
        app.Visit->AddEvent({.eve_type = VisitEvent::Activity, .eve_note = "Shelves^\"Call again\""});
    }

    void TickVisitTimer()
    {
        QTimerEvent tick(Home().findChild<QTimer*>("TimerVisit")->timerId());
        QCoreApplication::sendEvent(Home().findChild<QTimer*>("TimerVisit"), &tick);
    }

    // The routes' table answers as a server whose disk is full does when the day's route is put in its work table.
    void FillTheDisk()
    {
        ExpectDatabaseError(1005);
        Db.Execute(R"(rename table tbl_delways to tbl_delways_kept;
                      delimiter //
                      create function tarvo_full_disk() returns int not deterministic
                      begin
                          signal sqlstate 'HY000' set mysql_errno = 1005, message_text =
                              'Can''t create table `account_1`.`schedule_temp` (errno: 28 "No space left on device")';
                          return 0;
                      end //
                      delimiter ;
                      create view tbl_delways as select * from tbl_delways_kept where tarvo_full_disk() = 0)");
    }
    void FreeTheDisk()
    {
        Db.Execute(
            "drop view tbl_delways; drop function tarvo_full_disk; rename table tbl_delways_kept to tbl_delways");
    }

    bool IsOutlined(const QString& button) { return !Ui::Find<TQVButton>(Home(), button).Borders().isNull(); }
    int Visits() { return Db.RunSelect("select count(*) from tarvo_visits", 0); }

    FixedClock clock{Today().AddMinutes(9 * 60)};
};

}  // namespace

TEST_F(HomeJourney, AClosedVisitJoinsTheDayAndTheRouteMovesOn)
{
    const TQuery route = app.Pocket.GetDevSchedule(Today());
    QStringList names;
    for (const auto& stop : route)
        names << TBC_Client(session, stop["Client_ID"].AsInteger()).Client_EName;  // an English screen

    EXPECT_EQ(Caption("btnNextClient"), "Next: " + names[0]);
    VisitNextClient();
    EXPECT_EQ(Caption("btnClientName"), names[0]);
    EXPECT_FALSE(Ui::Find(Home(), "btn_Clients").isEnabled());
    WriteReceipt();
    RecordActivities();
    app.Visit->AddEvent({.eve_type = VisitEvent::Bill, .eve_orgin_id = 987654});
    AnswerNextDialog(Ui::Ok());
    Ui::Tap(Home(), "BtnCloseVisit");

    EXPECT_EQ(Caption("btnNextClient"), "Next: " + names[1]);
    EXPECT_EQ(Ui::Find<TQVPanel>(Ui::Find(Home(), "ChartVisited"), "lblFigure").Caption(),
              QString("1/%1").arg(names.size()));
    const auto& grid = Ui::Find<TQorvanStringGrid>(Home(), "SGrid");
    ASSERT_EQ(grid.DataRowsCount(), 1);
    EXPECT_TRUE(grid.GetCells(1, 0).endsWith(names[0]));
    const QString rule = '\r' + QString(35, '-') + '\r';
    EXPECT_EQ(grid.GetCells(2, 0),
              "  Receipt:  - Amount = 1,250.00" + rule + "  Activities: \r\u200E     - Shelves\r  Notes\rCall again");
}

// With the server's disk full, the day that follows the close of a visit is read as far as it can be: its visits as
// stored, a word on what failed in the user's language, and the route again when asked once there is room.
TEST_F(HomeJourney, ADayThatTheFullDiskKeepsFromBeingReadShowsWhatIsStoredAndIsReadAgainWhenAsked)
{
    const TQuery route = app.Pocket.GetDevSchedule(Today());
    QStringList names;
    for (const auto& stop : route)
        names << TBC_Client(session, stop["Client_ID"].AsInteger()).Client_EName;
    ASSERT_GE(names.size(), 2);

    VisitNextClient();
    FillTheDisk();
    AnswerNextDialog(Ui::Ok());
    AnswerNextDialog(Ui::Message(session.Text(7263_tag)));
    Ui::Tap(Home(), "BtnCloseVisit");

    const auto& grid = Ui::Find<TQorvanStringGrid>(Home(), "SGrid");
    ASSERT_EQ(grid.DataRowsCount(), 1);
    EXPECT_TRUE(grid.GetCells(1, 0).endsWith(names[0]));
    EXPECT_TRUE(Ui::Find(Home(), "SGrid").isVisible());
    EXPECT_TRUE(Ui::Find(Home(), "lblDayTrouble").isVisible());
    EXPECT_FALSE(Ui::Find(Home(), "btnNextClient").isEnabled());

    FreeTheDisk();
    Ui::Tap(Home(), "btnReadDayAgain");
    EXPECT_EQ(Caption("btnNextClient"), "Next: " + names[1]);
    EXPECT_TRUE(Ui::Find(Home(), "btnNextClient").isEnabled());
    EXPECT_FALSE(Ui::Find(Home(), "lblDayTrouble").isVisible());
    ASSERT_EQ(grid.DataRowsCount(), 1);
}

// A close that the full disk refuses says so in the user's words, and the close screen stays with what was typed for
// the next try, which closes the visit.
TEST_F(HomeJourney, AVisitsCloseThatTheFullDiskRefusesStaysForTheNextTry)
{
    VisitNextClient();
    ExpectDatabaseError(1021);
    Db.Execute(R"(create trigger tarvo_full_disk before update on tarvo_visits for each row
                  signal sqlstate 'HY000' set mysql_errno = 1021,
                      message_text = 'Disk full (/var/tmp/#sql_1.MAI); waiting for someone to free some space...')");
    AnswerNextDialog([&](QDialog& close) {
        Ui::Fill(Ui::Find<TQVMemo>(close, "mem_Notes"), "back on Tuesday");
        AnswerNextDialog(Ui::Message(session.Text(7261_tag)));
        Ui::Tap(close, "BtnOk");
        ASSERT_TRUE(close.isVisible());
        EXPECT_TRUE(app.Visit->FOpened);
        Db.Execute("drop trigger tarvo_full_disk");
        Ui::Tap(close, "BtnOk");
    });
    Ui::Tap(Home(), "BtnCloseVisit");
    EXPECT_FALSE(app.Visit->FOpened);
    EXPECT_EQ(Db.RunSelect("select vst_note from tarvo_visits order by vst_id desc limit 1", QString()),
              "back on Tuesday");
}

// The word on what kept the day from being read, and its button, stand whole on the small screens in both languages.
TEST_F(HomeJourney, TheDayThatCouldNotBeReadSaysSoWholeEverywhere)
{
    FillTheDisk();
    for (const bool arabic : {false, true})
        for (const QSize size : {QSize(1280, 720), QSize(1366, 768)}) {
            app.SelectLanguage(arabic ? 0 : 1);
            const QString where = QString("%1-%2x%3").arg(arabic ? "ar" : "en").arg(size.width()).arg(size.height());
            SCOPED_TRACE(where.toStdString());
            AnswerNextDialog(Ui::Message(session.Text(7263_tag)));
            ShowHome(size);
            const auto& trouble = Ui::Find<TQVPanel>(Home(), "lblDayTrouble");
            ASSERT_TRUE(trouble.isVisible());
            EXPECT_EQ(trouble.Caption(), session.Text(7263_tag));
            EXPECT_GE(trouble.height(), trouble.heightForWidth(trouble.width())) << "cut";
            const auto& again = Ui::Find<TQVButton>(Home(), "btnReadDayAgain");
            EXPECT_GE(again.width(), again.sizeHint().width()) << "cut";
            Ui::Screenshot(Home(), "day-unread-" + where);
        }
    FreeTheDisk();
}

TEST_F(HomeJourney, TheDayTellsTheTotalOfABillAndTheValueOfAPaperNote)
{
    VisitNextClient();
    const auto bill = company.NewPurchase(0, {{company.AddMaterial(), 3, 12.50}});
    bill->SaveData();
    app.Visit->AddEvent({.eve_type = VisitEvent::Bill, .eve_orgin_id = bill->bill_id});
    const int paper = Db.Insert(Sql("insert into paper_note set pn_type = {}, pn_value = 700", Template::Cheque));
    app.Visit->AddEvent({.eve_type = VisitEvent::PaperNote, .eve_orgin_id = paper, .eve_orgin_type = Template::Cheque});

    EXPECT_EQ(VisitEventsText(session, app.Visit->FId),
              "  Purchases:  - Total = 37.50\r" + QString(35, '-') + "\r  Cheque:  - Amount = 700.00");
    Home().ShowVisitState();
    EXPECT_EQ(Caption("btnPaperNote1"), "Cheque (1)");
}

// The reasons for not selling stand under a rule of their own, also in a visit that has no events to show.
TEST_F(HomeJourney, TheReasonsForNotSellingFollowARuleEvenWithoutEvents)
{
    VisitNextClient();
    Db.Execute(Sql("update tarvo_visits set vst_notsalereasons = 'Shop closed\rToo dear\r', vst_note = ' Late '"
                   " where vst_id = {}",
                   app.Visit->FId));
    const QList<TodaysVisit> visits = LoadTodaysVisits(session);
    ASSERT_EQ(visits.size(), 1);
    const QString rule = '\r' + QString(31, '-') + '\r';
    EXPECT_EQ(visits[0].Events, rule + "Shop closed\rToo dear");
    EXPECT_TRUE(visits[0].Summary.endsWith('\r' + QString(27, '-') + "\rLate")) << visits[0].Summary.toStdString();

    RecordActivities();
    EXPECT_EQ(LoadTodaysVisits(session)[0].Events,
              "  Activities: \r\u200E     - Shelves\r  Notes\rCall again" + rule + "Shop closed\rToo dear");
}

TEST_F(HomeJourney, TheNextClientMustBeWithinReachWhenTheSettingsAsk)
{
    app.Settings.CheckLocatinForVisit = true;
    MoveTo(30, 40);
    AnswerNextDialog(Ui::Message("before you reach the client"));
    VisitNextClient();
    EXPECT_EQ(Visits(), 0);
}

TEST_F(HomeJourney, AVisitThatAKilledProgramLeftOpenIsReopened)
{
    VisitNextClient();
    WriteReceipt();
    const int visit = app.Visit->FId;

    Login();
    ASSERT_FALSE(app.Visit->FOpened);
    clock.Advance(3'605'000);
    AnswerNextDialog(Ui::Message("still open"));
    ShowHome();
    EXPECT_EQ(app.Visit->FId, visit);
    EXPECT_EQ(Caption("lblTime"), "01:00:05");
    EXPECT_TRUE(IsOutlined("btnBond1"));
    EXPECT_FALSE(IsOutlined("btnBond2"));
}

TEST_F(HomeJourney, AnOpenVisitStandsInTheWayOfLeaving)
{
    VisitNextClient();
    for (const char* item : {"BtnLogout", "BtnAddClient", "btnBackup", "btnRestore"}) {
        AnswerNextDialog(Ui::Message("must be closed first"));
        TapMenu(item);
    }
    AnswerNextDialog(Ui::Cancel());
    Home().close();
    ASSERT_TRUE(Home().isVisible());

    AnswerNextDialog(Ui::Ok());
    AnswerNextDialog(Ui::Ok());
    Ui::Tap(Home(), "BtnClose");
    EXPECT_FALSE(Home().isVisible());
    EXPECT_FALSE(FindUnfinishedVisit(session));
}

TEST_F(HomeJourney, OnlyAnEmptyVisitCanBeDeleted)
{
    VisitNextClient();
    AnswerNextDialog(Ui::Ok());
    Ui::Tap(Home(), "BtnDelVisit");
    EXPECT_EQ(Visits(), 0);

    VisitNextClient();
    RecordActivities();
    AnswerNextDialog(Ui::Message("cannot be deleted"));
    Ui::Tap(Home(), "BtnDelVisit");
    EXPECT_EQ(Visits(), 1);
}

TEST_F(HomeJourney, ForcedActivitiesComeBeforeTheClose)
{
    app.Settings.ForceSelectActivities = true;
    VisitNextClient();
    AnswerNextDialog(Ui::Cancel());
    Ui::Tap(Home(), "BtnCloseVisit");
    EXPECT_TRUE(app.Visit->FOpened);
}

TEST_F(HomeJourney, TheAlarmOfALongVisitSoundsOnce)
{
    app.Settings.VisitDuration = 30;
    VisitNextClient();
    clock.Advance(1'799'000);
    TickVisitTimer();
    EXPECT_EQ(Caption("lblTime"), "29:59");

    clock.Advance(1000);
    AnswerNextDialog(Ui::Message("longer than planned"));
    TickVisitTimer();
    TickVisitTimer();
}

TEST_F(HomeJourney, ItShowsOnlyWhatTheDeviceHas)
{
    Db.Execute("update tbl_pockets set papernote_types = '', foreDelway = 'N'; delete from tbl_pocket_options");
    Login();
    app.SetPosition({});
    EXPECT_TRUE(Ui::Find(Home(), "lblNoPosition").isVisible());
    for (const char* name : {"pnlPaperNotes", "BtnPaperNoteSearch", "btnNextClient", "ChartVisited", "btnActivities"})
        EXPECT_TRUE(Ui::Find(Home(), name).isHidden()) << name;
}

// While the tracking server does not take the positions, the toolbar says so in words, and a tap says that it tries
// again.
TEST_F(HomeJourney, TheTrackingButtonSaysWhatItIsFor)
{
    OnSmallScreens([&](const QString& where, QSize) {
        emit app.Tracking->ActiveChanged(false);
        auto& tracking = Ui::Find<TQVButton>(Home(), "btnTracking");
        ASSERT_TRUE(tracking.isVisible());
        EXPECT_EQ(tracking.Caption(), session.Text(7279_tag));
        EXPECT_GE(tracking.width(), tracking.sizeHint().width()) << "cut";
        Ui::Screenshot(Home(), "home-tracking-off-" + where);
        Ui::Tap(tracking);
        EXPECT_EQ(Ui::ToastText(), session.Text(7280_tag));
    });
}

TEST_F(HomeJourney, AConnectionLostWhileIdleIsOpenedAgain)
{
    Home();
    Db.Execute(Sql("kill {}", session.Connection->ServerThreadId()));
    VisitNextClient();
    EXPECT_EQ(Visits(), 1);
}

TEST_F(HomeJourney, ABackupIsRestoredAndTheLoginStartsAgain)
{
    MasterDb.Execute("update company set Comp_Name = '../Odd/name'");
    Login();
    const QTemporaryDir folder;
    AnswerNextDialog(Ui::Text(AdminPassword));
    AnswerNextDialog(ChooseFile(folder.path()));
    TapMenu("btnBackup");
    EXPECT_TRUE(Ui::ToastText().startsWith("Done\n")) << Ui::ToastText().toStdString();
    const QFileInfoList files = QDir(folder.path()).entryInfoList({"*.cfk"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 1);

    // A folder stands where the file would go: the failure says why, as an error.
    {
        const QTemporaryDir other;
        // The clock stands still, so the name is the one just written.
        const QString name = files[0].fileName();
        ASSERT_TRUE(QDir(other.path()).mkdir(name));
        AnswerNextDialog(Ui::Text(AdminPassword));
        AnswerNextDialog(ChooseFile(other.path()));
        AnswerNextDialog(FailureMessage("The backup failed\n", name));
        TapMenu("btnBackup");
    }

    Db.Execute("delete from client where Client_ID = 1");
    AnswerNextDialog(Ui::Text(DelegatePassword));
    AnswerNextDialog(Ui::Message("password is wrong"));
    TapMenu("btnRestore");

    const QString damaged = folder.filePath("damaged.cfk");
    ASSERT_TRUE(QFile::copy(files[0].filePath(), damaged) && QFile::resize(damaged, files[0].size() / 2));
    AnswerNextDialog(Ui::Text(AdminPassword));
    AnswerNextDialog(ChooseFile(damaged));
    AnswerNextDialog(FailureMessage("The restore failed\n", "damaged"));
    TapMenu("btnRestore");

    AnswerNextDialog(Ui::Text(AdminPassword));
    AnswerNextDialog(ChooseFile(files[0].filePath()));
    AnswerNextDialog([](QDialog& login) {
        Ui::Type(login, DelegatePassword);
        Ui::Tap(login, "BtnEnter");
    });
    TapMenu("btnRestore");
    EXPECT_TRUE(app.LoggedIn);
    EXPECT_EQ(session.Connection->RunSelect("select count(*) from client where Client_ID = 1", 0), 1);
}

// A backup says where its file went, and the next backup and the restore open in that folder; the first backup opens
// in the program's folder of backups.
TEST_F(HomeJourney, ABackupSaysWhereItWentAndTheChoosersOpenThere)
{
    Login();
    const QTemporaryDir folder;
    const auto opensIn = [](const QString& expected) {
        return [=](QDialog& chooser) {
            EXPECT_EQ(QDir(Ui::Find<QFileDialog>(chooser, "FileDialog").directory().absolutePath()), QDir(expected));
            chooser.reject();
        };
    };
    AnswerNextDialog(Ui::Text(AdminPassword));
    AnswerNextDialog([&](QDialog& chooser) { opensIn(GetProgramDataDir("backups", false))(chooser); });
    TapMenu("btnBackup");

    AnswerNextDialog(Ui::Text(AdminPassword));
    AnswerNextDialog(ChooseFile(folder.path()));
    TapMenu("btnBackup");
    const QFileInfoList files = QDir(folder.path()).entryInfoList({"*.cfk"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_THAT(Ui::ToastText().toStdString(), HasSubstr(QDir::toNativeSeparators(files[0].filePath()).toStdString()));

    for (const char* item : {"btnBackup", "btnRestore"}) {
        AnswerNextDialog(Ui::Text(AdminPassword));
        AnswerNextDialog(opensIn(folder.path()));
        TapMenu(item);
    }

    // The toast says it whole on the small screens, in both languages.
    OnSmallScreens([&](const QString& where, QSize) {
        const QTemporaryDir other;
        AnswerNextDialog(Ui::Text(AdminPassword));
        AnswerNextDialog(ChooseFile(other.path()));
        TapMenu("btnBackup");
        ASSERT_TRUE(CurrentToast());
        EXPECT_THAT(Ui::ToastText().toStdString(), HasSubstr(QDir::toNativeSeparators(other.path()).toStdString()));
        EXPECT_TRUE(Home().geometry().contains(CurrentToast()->geometry())) << "beyond the window";
        Ui::Screenshot(*CurrentToast(), "backup-done-" + where);
    });
}

// The restore opens where the copies taken before an update lie, once there are any, and in the home folder before.
TEST_F(HomeJourney, TheRestoreOpensWhereTheBackupsBeforeAnUpdateLie)
{
    Login();
    const QString updates = session.company->UpdateBackupFolder();
    ASSERT_FALSE(updates.isEmpty());
    for (const QString& expected : {QDir::homePath(), updates}) {
        if (expected == updates) {
            ASSERT_TRUE(QDir().mkpath(updates));
        }
        AnswerNextDialog(Ui::Text(AdminPassword));
        AnswerNextDialog([&](QDialog& chooser) {
            EXPECT_EQ(QDir(Ui::Find<QFileDialog>(chooser, "FileDialog").directory().absolutePath()), QDir(expected));
            Ui::Screenshot(chooser, expected == updates ? "restore-updates" : "restore-home");
            chooser.reject();
        });
        TapMenu("btnRestore");
    }
}

// On the smallest screen the side menu shows each of its entries whole, the last one too, in both languages; where
// the rows give up some of their air, they all give up alike, whichever group of the menu they stand in.
TEST_F(HomeJourney, TheMenuShowsEveryEntryWholeOnASmallScreen)
{
    for (const int language : {0, 1}) {
        app.SelectLanguage(language);
        Login();
        ShowHome(QSize(1280, 720));
        Ui::Tap(Home(), "BtnMenu");
        Ui::Settle();
        Ui::Screenshot(Home(), QString("menu-%1-1280x720").arg(language));
        for (const char* entry : {"BtnAddClient", "btnBackup", "btnRestore", "BtnLogout"}) {
            const QWidget& item = Ui::Find(Home(), entry);
            EXPECT_EQ(item.visibleRegion().boundingRect(), item.rect()) << entry << " in language " << language;
        }
        // The entries of the scrolling part: the new client, a custom payment, the reports and the backup.
        QMap<QString, int> heights;
        for (const TQVButton* row :
             Ui::Find(Home(), "sv_SideMenu").findChild<TQVScrollBox*>()->findChildren<TQVButton*>())
            if (row->isVisible())
                heights[row->objectName()] = row->height();
        ASSERT_TRUE(heights.contains("btnCustomPayment1") && heights.contains("BtnClientBalance"));
        const auto [lowest, highest] = std::ranges::minmax(heights.values());
        EXPECT_LE(highest - lowest, 1) << "in language " << language << ": "
                                       << QStringList(heights.keys()).join(' ').toStdString();
    }
}

namespace {

// Calls back on each event of that type that reaches the widget.
class EventWatcher : public QObject
{
public:
    EventWatcher(QWidget& widget, QEvent::Type type, std::function<void()> seen) : FType(type), FSeen(std::move(seen))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == FType)
            FSeen();
        return false;
    }

private:
    QEvent::Type FType;
    std::function<void()> FSeen;
};

}  // namespace

// The side menu is drawn where it stays: its rows stand where they were first painted after everything has settled,
// also when the window was another size before, and a tap on what was painted opens that entry, in both languages on
// both small screens.
TEST_F(HomeJourney, TheMenuTakesItsPlacesBeforeItIsDrawn)
{
    const char* entries[] = {"BtnAddClient", "btnVisitsSearch", "BtnDailyAcountBook", "BtnClientBalance", "btnBackup"};
    const QSize sizes[] = {QSize(1280, 720), QSize(1366, 768)};
    for (const int language : {0, 1})
        for (const QSize& size : sizes)
            for (const QSize& before : sizes) {
                SCOPED_TRACE(QString("%1 %2x%3 after %4x%5")
                                 .arg(language)
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(before.width())
                                 .arg(before.height())
                                 .toStdString());
                app.SelectLanguage(language);
                Login();
                TFrmMain& home = ShowHome(before);
                home.setGeometry({{}, size});
                Ui::Settle();
                // Each row's rectangle in the window, as "x,y width x height".
                const auto places = [&] {
                    QStringList rects;
                    for (const char* entry : entries) {
                        const QWidget& row = Ui::Find(home, entry);
                        const QPoint at = row.mapTo(&home, QPoint());
                        rects << QString("%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(row.width()).arg(row.height());
                    }
                    return rects;
                };
                QStringList painted;
                QPoint aim;  // the middle of the client balances, where it was drawn
                const EventWatcher watcher(Ui::Find(home, "BtnClientBalance"), QEvent::Paint, [&] {
                    if (!painted.isEmpty())
                        return;
                    painted = places();
                    const QWidget& row = Ui::Find(home, "BtnClientBalance");
                    aim = row.mapTo(&home, row.rect().center());
                });
                Ui::Tap(home, "BtnMenu");
                Ui::Settle();
                ASSERT_FALSE(painted.isEmpty()) << "the menu was not drawn";
                // Anything that later asks for the layout again, a caption that changes or a row shown, finds the
                // rows where they were drawn.
                for (QLayout* layout : Ui::Find(home, "sv_SideMenu").findChildren<QLayout*>())
                    layout->invalidate();
                Ui::Settle();
                EXPECT_EQ(places(), painted);

                QString opened;
                AnswerNextDialog([&](QDialog& form) {
                    opened = form.findChild<TQVToolBar*>()->Caption();
                    Ui::Tap(form, "BtnCancel");
                });
                Ui::Tap(home, aim);
                EXPECT_EQ(opened, Ui::Find<TQVButton>(home, "BtnClientBalance").Caption());
            }
}

// With TARVO_SCREENSHOTS set, this is also how to look at them.
TEST_F(HomeJourney, EveryScreenFitsBothOrientationsAndDirections)
{
    for (const int language : {0, 1})
        for (const QSize size : {Landscape, Portrait}) {
            const auto look = [&](QWidget& form, const QString& name) {
                Ui::Screenshot(form, QString("%1-%2-%3").arg(name).arg(language).arg(size.width()));
                EXPECT_EQ(form.size(), size) << name.toStdString();
            };
            app.SelectLanguage(language);
            Login();
            look(ShowHome(size), "day");
            Ui::Tap(Home(), "BtnMenu");
            look(Home(), "menu");
            Ui::Tap(Home(), "btnAbout");
            auto* about = qobject_cast<TfrmAbout*>(QApplication::activeWindow());
            ASSERT_TRUE(about);
            Ui::Screenshot(*about, "about");
            Ui::Tap(*about);

            VisitNextClient();
            WriteReceipt();
            RecordActivities();
            Home().ShowVisitState();
            look(Home(), "visit");
            clock.Advance(1'200'000);
            app.Visit->Close();

            TfrmSettings settings(app);
            Ui::Show(settings, size);
            for (const char* tab : {"btnPublicSets", "btnBillsSetts", "btnReports"}) {
                Ui::Tap(settings, tab);
                look(settings, tab);
            }
            TfrmLogin login(app);
            Ui::Show(login, size);
            look(login, "login");
        }
}
