#include "Grids/QorvanStringGrid.h"
#include "app/shared/Distances.h"
#include "app/shared/Figures.h"
#include "app/shared/Printing.h"
#include "app/shared/Rights.h"
#include "app/shared/Trouble.h"
#include "app/start/Application.h"
#include "core/sql/DatabaseError.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Pictures.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "support/app/AppTest.h"
#include "support/core/PrintedPages.h"

using SharedRoutines = AppTest;

TEST_F(SharedRoutines, DistancesAreKnownOnlyBetweenTwoRealPoints)
{
    UseEnglish();
    EXPECT_THAT(*GetDistanceKm("-10", "20", "-11", "20"), IsAmount(111.195L));
    EXPECT_EQ(GetDistanceKm("10", "20", "10", "20"), 0);
    EXPECT_FALSE(GetDistanceKm("10", "0", "10", "20"));
    EXPECT_FALSE(GetDistanceKm("10", "20", "north", "20"));
    EXPECT_EQ(DistanceText(session, 0.25L), "250 m");
    EXPECT_EQ(DistanceText(session, 1.5L), "1.5 km");
    EXPECT_EQ(DistanceText(session, {}), "");
}

TEST_F(SharedRoutines, AVisitStartsWithinAHundredMetresOfTheClient)
{
    Db.Execute("update client set Client_Latitude = '24.7', Client_Longitude = '46.7' where Client_ID = 1");
    EXPECT_TRUE(CheckLocationForVisit(app, 1)) << "The settings do not care";

    app.Settings.CheckLocatinForVisit = true;
    MoveTo(24.7009, 46.7);
    EXPECT_TRUE(CheckLocationForVisit(app, 1));
    MoveTo(24.70091, 46.7);
    AnswerNextDialog(Ui::Message("لا يمكن بدأ الزيارة قبل الوصول إلى العميل"));
    EXPECT_FALSE(CheckLocationForVisit(app, 1));
    app.SetPosition({});
    AnswerNextDialog(Ui::Ok());
    EXPECT_FALSE(CheckLocationForVisit(app, 1));
}

TEST_F(SharedRoutines, AClientWithoutCoordinatesMayTakeThoseOfTheDevice)
{
    Db.Execute("update client set Client_Latitude = '', Client_Longitude = '' where Client_ID = 1");
    app.Settings.CheckLocatinForVisit = true;
    const Sql stored = "select Client_Latitude from client where Client_ID = 1";

    AnswerNextDialog(Ui::Cancel());
    EXPECT_TRUE(CheckLocationForVisit(app, 1));
    EXPECT_EQ(Db.RunSelect(stored, ""), "");
    AnswerNextDialog(Ui::Ok());
    EXPECT_TRUE(CheckLocationForVisit(app, 1));
    EXPECT_EQ(Db.RunSelect(stored, ""), "24.7000000");
}

TEST_F(SharedRoutines, ATargetsReportThatCannotRunGivesNoProgress)
{
    EXPECT_FALSE(TargetProgress(session, -1, 1));
}

TEST_F(SharedRoutines, PrintLinesNameTheClientOrHoldDashes)
{
    UseEnglish();
    Db.Execute("update client set Client_Name = 'Corner shop', Client_EName = '' where Client_ID = 1");
    // The whole address, as the clients screen shows it; a part left empty adds no dash.
    Db.Execute(R"(update client set Client_country = 'السعودية', Client_city = 'الرياض', Client_region = '',
                                    Client_street = ' شارع الوشم ', Client_Address = 'مبنى 26' where Client_ID = 1)");
    QStringList lines;
    FillClientBalanceLines(session, 0, lines);
    FillClientBalanceLines(session, 1, lines);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], "Client|-");
    EXPECT_EQ(lines[4], "Balance|");
    EXPECT_EQ(lines[5], "Client|Corner shop");
    EXPECT_EQ(QString(lines[8]).remove(u'\u2060').replace(QChar::Nbsp, u' '),
              "Address|السعودية - الرياض - شارع الوشم - مبنى 26");
    EXPECT_TRUE(lines[9].startsWith("Balance|0.00 "));
}

// A grid column of amounts writes what the formatted amount writes, also where the company keeps more places than
// its picture: there the picture alone would show a half cent rounded up beside the even cent of the reports.
TEST_F(SharedRoutines, AnAmountColumnWritesWhatTheAmountTextWrites)
{
    for (const bool rounded : {true, false}) {
        session.Options->roundafet_comma = rounded;
        for (const Extended value : {1.125L, 0.375L, -2.675L, 243.675L, 1234.5L})
            EXPECT_EQ(FormatFloat(AmountPicture(session), session.Functions->RoundVal(value)),
                      AmountText(session, value))
                << "rounded to the company's places: " << rounded << ", " << double(value);
    }
}

// A record with a Latin name gives it to English screens and prints; Arabic ones keep the Arabic name, and so does a
// record without a Latin one. The user takes the Latin name of the delegate who works under it.
TEST_F(SharedRoutines, EnglishPrintsGiveTheLatinNames)
{
    Db.Execute("update client set Client_Name = 'بقالة الزاوية', Client_EName = 'Corner shop' where Client_ID = 1");
    Db.Execute("update client set Client_Name = 'بقالة النور', Client_EName = '' where Client_ID = 2");
    const struct
    {
        int Language;
        QString Client1, Client2, User;
    } cases[] = {{0, "بقالة الزاوية", "بقالة النور", "سامي الحسن"},
                 {1, "Corner shop", "بقالة النور", "Sami Al Hassan"}};
    for (const auto& expected : cases) {
        app.SelectLanguage(expected.Language);
        SCOPED_TRACE(expected.Language);
        QStringList lines;
        FillClientBalanceLines(session, 1, lines);
        FillClientBalanceLines(session, 2, lines);
        ASSERT_EQ(lines.size(), 10);
        EXPECT_EQ(lines[0].section(u'|', 1), expected.Client1);
        EXPECT_EQ(lines[5].section(u'|', 1), expected.Client2);
        EXPECT_EQ(session.user->ShownName(), expected.User);
    }
    Db.Execute(Sql("update delegate set del_EName = '' where Del_UserId = {}", session.user->UserID));
    EXPECT_EQ(session.user->ShownName(), "سامي الحسن");
}

TEST_F(SharedRoutines, AMissingPrivilegeShowsAToast)
{
    Db.Execute("update user_permissions set Permision = repeat('0', 20001) where User_Permissions_ID = 2");
    Login();
    EXPECT_FALSE(CheckPrivilege(session, 224));
    EXPECT_EQ(Ui::ToastText(), session.Text(2924_tag));
}

TEST_F(SharedRoutines, AnErrorThatNoScreenCatchesIsShownAndLogged)
{
    TQVButton button("Fail");
    int taps = 0;
    QObject::connect(&button, &TQVButton::OnClick, [&] { throw Exception(QString("Fault %1").arg(++taps)); });
    Ui::Show(button);
    for (const char* fault : {"Fault 1", "Fault 2"}) {
        AnswerNextDialog(Ui::Message(fault));
        Ui::Tap(button);
        EXPECT_TRUE(ReadWholeFile(TarvoApplication::LogFileName()).contains(fault));
    }
}

// A save whose commit went unanswered is told in the user's words as what became of it, wherever it is caught: a card
// saved outside the documents' own saving, or an error that no screen catches, too.
TEST_F(SharedRoutines, ASaveWhoseCommitWentUnansweredIsToldInTheUsersWords)
{
    const struct
    {
        int Code;
        Tag Words;
    } outcomes[] = {{DatabaseErrorCode::CommitNotStored, 7300_tag}, {DatabaseErrorCode::CommitUnknown, 7301_tag}};
    TQVButton button("Save");
    int code = 0;
    QObject::connect(&button, &TQVButton::OnClick, [&] { throw EDatabaseError("lost", code, "commit"); });
    Ui::Show(button);
    for (const bool arabic : {true, false}) {
        app.SelectLanguage(arabic ? 0 : 1);
        for (const auto& [lost, words] : outcomes) {
            SCOPED_TRACE(lost);
            const EDatabaseError error("lost", lost, "commit");
            for (const Stopped stopped : {Stopped::Saving, Stopped::Reading, Stopped::Working})
                EXPECT_EQ(TroubleInWords(session, error, stopped), session.Text(words));
            EXPECT_EQ(ErrorInWords(session, error), session.Text(words));
            code = lost;
            AnswerNextDialog(Ui::Message(session.Text(words)));
            Ui::Tap(button);
        }
    }
}

// A printed list keeps a heading that spans its row on the page of the row under it, wherever the page breaks; the
// other rows break where the page ends.
TEST_F(SharedRoutines, APrintedListKeepsAHeadingWithTheRowUnderIt)
{
    session.Options->AutoPrintRep = true;
    const QString printed = GetProgramDataDir("printed");
    bool crossed = false;
    for (int above = 20; above < 80 && !crossed; ++above) {
        SCOPED_TRACE(above);
        QDir(printed).removeRecursively();
        TQorvanStringGrid grid;
        grid.AddCol({.Name = "kind", .Title = "Kind"});
        grid.AddCol({.Name = "number", .Title = "Number"});
        const int first = grid.FixedRows();
        grid.SetRowCount(first + above + 2);
        for (int row = 0; row < above; ++row) {
            grid.SetCells(0, first + row, "Receipt");
            grid.SetCells(1, first + row, QString::number(row + 1));
        }
        grid.SetCells(0, first + above, "Heading of March");
        grid.MergeCells({0, first + above, 2, 1});
        grid.SetCells(0, first + above + 1, "Sale of March");
        grid.SetCells(1, first + above + 1, "7");
        PrintList(session, grid, 0, {.RepCaption = "List"});
        const QStringList pages = PrintedPages(printed);
        const qsizetype heading = PageOf(pages, "Heading of March");
        ASSERT_LT(heading, pages.size());
        EXPECT_EQ(PageOf(pages, "Sale of March"), heading);
        crossed = heading > 0;
    }
    EXPECT_TRUE(crossed) << "the heading never reached the second page: the case shows nothing";
}
