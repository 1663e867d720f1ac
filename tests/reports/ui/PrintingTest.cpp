#include "core/DataProviders.h"
#include "platform/Folders.h"
#include "reports/printing/NetPrintServers.h"
#include "reports/printing/QorvanRep.h"
#include "reports/printing/RemoteDesktopPrinting.h"
#include "session/Company.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"
#include "support/SessionTest.h"
#include "support/core/PrintedPages.h"
#include "support/ui/UiTest.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QThread>
#include <QtEndian>
#include <csignal>
#include <future>
#include <sys/resource.h>

using namespace testing;

namespace {

// A print server on a thread of its own, which sends its answers a few bytes at a time.
class PrintServerPeer
{
public:
    PrintServerPeer()
    {
        std::promise<quint16> listening;
        auto port = listening.get_future();
        FThread.reset(QThread::create([this, listening = std::move(listening)]() mutable {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost);
            listening.set_value(server.serverPort());
            while (!FStop) {
                if (server.waitForNewConnection(10))
                    Serve(*server.nextPendingConnection());
            }
        }));
        FThread->start();
        FPort = port.get();
    }

    ~PrintServerPeer()
    {
        FStop = true;
        FThread->wait();
    }

    // Answers the list's call as a server would, and waits until the list has taken the answer.
    void Announce(TNetPrintServers& list)
    {
        QUdpSocket socket;
        socket.bind(QHostAddress::LocalHost);
        list.DiscoveryPort = socket.localPort();
        list.ListenPort = 0;
        list.Connect();
        ASSERT_TRUE(socket.hasPendingDatagrams() || socket.waitForReadyRead(20'000));
        const QNetworkDatagram call = socket.receiveDatagram();
        EXPECT_EQ(call.data(), "server");
        socket.writeDatagram(call.makeReply("noise"));
        for (const char* name : {"Old", "Office"})
            socket.writeDatagram(
                call.makeReply(QString("Port=%1\r\nMacAddress=0A\r\nName=%2").arg(FPort).arg(name).toLatin1()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.GetServerByName("Office") != nullptr; }, 20'000));
        EXPECT_EQ(list.Servers().size(), 1U);
    }

    std::atomic<const char*> PrintAnswer = "\r\ndone\r\n";
    std::atomic<int> PrintedPdfs = 0;

private:
    void Serve(QTcpSocket& socket)
    {
        QByteArray input;
        while (!FStop && socket.state() == QAbstractSocket::ConnectedState) {
            socket.waitForReadyRead(10);
            input += socket.readAll();
            if (input.size() < 4 || input.size() < 4 + qFromBigEndian<qint32>(input.constData()))
                continue;
            const QByteArray request = std::exchange(input, {}).mid(4);
            PrintedPdfs += request.startsWith("%PDF");
            const QByteArray list = R"({"PrintersList":[{"Name":"HP"}]})";
            const QByteArray answer =
                request == "printers" ? QByteArray(3, 0) + char(list.size()) + list : QByteArray(PrintAnswer);
            for (qsizetype at = 0; at < answer.size(); at += 3) {
                socket.write(answer.mid(at, 3));
                socket.waitForBytesWritten();
                QThread::msleep(1);
            }
        }
    }

    std::unique_ptr<QThread> FThread;
    std::atomic<bool> FStop = false;
    quint16 FPort = 0;
};

class Printing : public SessionTest
{
protected:
    Printing()
    {
        Look::Apply();
        UseEnglish();
        QDir(GetProgramDataDir("printed")).removeRecursively();
    }

    static PrintJob Bill(int lines)
    {
        TReportGrid grid{
            .Columns = {{"Material"}, {"Unit"}, {"Quantity", true}, {"Price", true}, {"Line total", true}}};
        for (int line = 1; line <= lines; ++line)
            grid.Rows << QStringList{QString("زيت زيتون Oil%1").arg(line), "كرتونة", "3", "12.50", "-1,250.50"};
        return {.PrintReport = true,
                .Grids = {grid},
                .Variables = {"||Bill details", "Client|بقالة النور <b>", "Number|17", "Date|26/12/2026"},
                .Totals = {"VAT|5.63", "Net total|43.13", "In words|ثلاثة وأربعون ريالاً وثلاث عشرة هللة فقط لا غير"},
                .RepCaption = "../Sales bill"};
    }

    // The text of each page of each PDF in the data folder; laid out, a line of the page is a line of the text.
    static QStringList PrintedPages(bool laidOut = false)
    {
        return ::PrintedPages(GetProgramDataDir("printed"), laidOut);
    }

    TReport& report = *session.Report;
    Ui::DialogAnswers dialogs;
};

TEST_F(Printing, ALongDocumentKeepsEveryLineAndRepeatsItsHeader)
{
    PrintJob job = Bill(90);
    job.AskBe4Print = true;
    Answers << true;
    EXPECT_EQ(report.PrintFastReport(job), 1);

    const QStringList pages = PrintedPages();
    ASSERT_EQ(pages.size(), 3);
    for (const char* text : {"Test company", "Sales bill", "1/3"})
        EXPECT_THAT(pages.first().toStdString(), HasSubstr(text));
    EXPECT_EQ(pages.filter("Line total").size(), 3);
    EXPECT_EQ(pages.filter("Sales bill").size(), 3) << "a page that does not name its document";
    EXPECT_THAT(pages.join(' ').toStdString(), Not(HasSubstr("Bill details"))) << "a group of variables is no heading";
    EXPECT_EQ(pages.join(' ').count("-1,250.50"), 90);
    EXPECT_THAT(pages.last().toStdString(), HasSubstr("43.13"));
}

// A print that the disk has no room for is refused in one language, the user's: what failed, where, and why.
TEST_F(Printing, APrintThatTheDiskHasNoRoomForIsRefusedInTheUsersWords)
{
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
    for (const char* language : {"ar", "en"}) {
        session.SetLang_Code(language);
        const rlimit limited{1000, unlimited.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        QString refusal;
        try {
            report.PrintFastReport(Bill(1));
        } catch (const Exception& error) {
            refusal = error.Message();
        }
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
        EXPECT_TRUE(refusal.startsWith(session.Text(7265_tag))) << refusal.toStdString();
        EXPECT_TRUE(refusal.endsWith(session.Text(7266_tag))) << refusal.toStdString();
        EXPECT_FALSE(refusal.contains("Cannot")) << refusal.toStdString();
    }
    std::signal(SIGXFSZ, signalBefore);
    EXPECT_TRUE(PrintedPages().isEmpty());
}

TEST_F(Printing, AJobWithoutACaptionIsNamedByItsFirstGroup)
{
    PrintJob job = Bill(1);
    job.RepCaption.clear();
    EXPECT_EQ(report.PrintFastReport(job), 1);
    ASSERT_EQ(PrintedPages().size(), 1);
    EXPECT_EQ(PrintedPages().first().count("Bill details"), 2) << "the heading and the footer";
}

// However many columns share the page, titles over texts wrap first, then the texts, and a title over figures only
// when nothing else can give way.
TEST_F(Printing, TitlesWrapBeforeTextsAndTitlesOverFiguresLast)
{
    const QList<std::pair<QString, bool>> columns{{"#", true},
                                                  {"Item", false},
                                                  {"Unit", false},
                                                  {"Quantity", true},
                                                  {"Price", true},
                                                  {"VAT %", true},
                                                  {"Total", true},
                                                  {"Gifts", true},
                                                  {"Discount", true},
                                                  {"Reference number", false},
                                                  {"Serial number", false},
                                                  {"Notes", false}};
    const QStringList values{"1", "Basmati rice 1 kg", "Piece", "10", "8.00", "15", "80.00", "1", "0.00", "",
                             "",  "Cheque No.: C-2207"};
    for (int extra = 0; extra <= 6; ++extra) {
        SCOPED_TRACE(extra);
        QDir(GetProgramDataDir("printed")).removeRecursively();
        TReportGrid grid{.Rows = {values}};
        for (const auto& [title, isNumber] : columns)
            grid.Columns << TReportGrid::Column{title, isNumber};
        for (int column = 1; column <= extra; ++column) {
            grid.Columns << TReportGrid::Column{QString("Extra %1").arg(column), true};
            grid.Rows.first() << "1,234.00";
        }
        PrintJob job = Bill(1);
        job.Grids = {grid};
        EXPECT_EQ(report.PrintFastReport(job), 1);
        ASSERT_EQ(PrintedPages(true).size(), 1);
        const std::string page = PrintedPages(true).first().toStdString();
        EXPECT_THAT(page, HasSubstr("VAT %"));
        if (extra == 0) {
            EXPECT_THAT(page, HasSubstr("Cheque No.: C-2207"));
        }
    }
}

// The amounts above the table stand under each other by their last digit, whatever their length; other values
// begin where their column begins.
TEST_F(Printing, AmountsAboveTheTableLineUpByTheirLastDigit)
{
    PrintJob job = Bill(1);
    job.Variables = {"||Bill details", "Lines total|1,090.00", "Client|Huda",       "Discount|0.00", "Number|17",
                     "VAT|-11.25",     "Date|26/12/2026",      "Balance|42.00 USD", "Paid|7.50 ر.س"};
    EXPECT_EQ(report.PrintFastReport(job), 1);
    ASSERT_EQ(PrintedPages(true).size(), 1);
    const QStringList lines = PrintedPages(true).first().split(u'\n');
    const auto column = [&](const QString& caption, const QString& value, bool end) {
        for (const QString& line : lines)
            if (const qsizetype at = line.indexOf(caption); at >= 0)
                return int(line.indexOf(value, at + caption.size()) + (end ? value.size() : 0));
        ADD_FAILURE() << "No line holds " << caption.toStdString();
        return -1;
    };
    // The laid-out text places the letters of a proportional type on a grid of fixed ones, within a column or two.
    const int end = column("Lines total", "1,090.00", true);
    EXPECT_NEAR(column("Discount", "0.00", true), end, 2);
    EXPECT_NEAR(column("VAT", "-11.25", true), end, 2);
    EXPECT_GE(column("Discount", "0.00", false) - column("Lines total", "1,090.00", false), 3);
    EXPECT_EQ(column("Client", "Huda", false), column("Number", "17", false));
    // An amount with its currency's code, in either script, stands at the end of its field too.
    EXPECT_NEAR(column("Balance", "USD", true), end, 2);
    EXPECT_NEAR(column("Balance", "42.00", true), end - 4, 2);
    EXPECT_GE(column("Paid", "7.50", false) - column("Number", "17", false), 10);
}

// Only an amount, alone or followed by a word of a currency's code, stands at the end of its field: a percent, a
// quantity counted in pieces, a street, a date or a code before a figure begins where the field begins.
TEST_F(Printing, OnlyAnAmountAndItsCurrencyStandAtTheEndOfTheField)
{
    const QList<std::pair<QString, bool>> cases{
        {"42.00 USD", true}, {"-11.25 SR", true},       {"12.50 $", true},          {"1.090,00 EUR", true},
        {"٤٢٫٥٠", true},     {"١٬٠٩٠٫٠٠ ر.س", true},    {"15.00 %", false},         {"15.00 ٪", false},
        {"16 St.", false},   {"3 pcs", false},          {"26.12.2026", false},      {"SAR 12.50", false},
        {"2.5.1", false},    {"12.50 USD only", false}, {"31.12.2026 10:30", false}};
    PrintJob job = Bill(1);
    job.Variables = {"||Bill details", "Lines total|1,090.00", "Client|Huda", "Discount|0.00", "Paid now|1,090.00"};
    for (qsizetype index = 0; index < cases.size(); ++index)
        job.Variables << QString("Figure %1|1.00").arg(QChar(char16_t(u'A' + index)))
                      << QString("Case %1|%2").arg(QChar(char16_t(u'A' + index))).arg(cases[index].first);
    EXPECT_EQ(report.PrintFastReport(job), 1);
    ASSERT_EQ(PrintedPages(true).size(), 1);
    const QStringList lines = PrintedPages(true).first().split(u'\n');
    const auto column = [&](const QString& caption, const QString& value, bool end) {
        for (const QString& line : lines)
            if (const qsizetype at = line.indexOf(caption + ' '); at >= 0) {
                const qsizetype found = line.indexOf(value, at + caption.size());
                return found < 0 ? -1 : int(found + (end ? value.size() : 0));
            }
        return -1;
    };
    const int start = column("Client", "Huda", false), end = column("Paid now", "1,090.00", true);
    ASSERT_GT(start, 0);
    ASSERT_GT(end, start);
    for (qsizetype index = 0; index < cases.size(); ++index) {
        const auto& [text, amount] = cases[index];
        const QString caption = QString("Case %1").arg(QChar(char16_t(u'A' + index)));
        // A word in the other script may be set on either side of the figure; the figure tells where the value is.
        const QString figure = text.section(u' ', 0, 0);
        if (amount && figure == text)
            EXPECT_NEAR(column(caption, text, true), end, 2) << text.toStdString();
        else if (amount)
            EXPECT_GE(column(caption, figure, false), start + 4) << text.toStdString();
        else
            EXPECT_NEAR(column(caption, text, false), start, 1) << text.toStdString();
    }
    // With TARVO_SCREENSHOTS set, the page in either language lands there as a picture.
    if (const QString folder = qEnvironmentVariable("TARVO_SCREENSHOTS"); !folder.isEmpty()) {
        for (const char* language : {"ar", "en"}) {
            session.SetLang_Code(language);
            QApplication::setLayoutDirection(language == QString("ar") ? Qt::RightToLeft : Qt::LeftToRight);
            TReport front(session);
            front.InitQorvanRep();
            QByteArray png;
            job.BitmapStream = &png;
            EXPECT_EQ(front.PrintFastReport(job), 0);
            QImage::fromData(png, "PNG").save(QString("%1/printed-amounts-%2.png").arg(folder, language));
        }
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
}

// A statement's columns that hold nothing give up their room before an item's or a note's text wraps, and the largest
// amounts print whole, in either direction.
TEST_F(Printing, EmptyColumnsGiveTheirRoomToTextsAndAmountsStayWhole)
{
    const QString amount = "1,437,500.00";
    TReportGrid grid;
    for (const auto& [title, isNumber] : QList<std::pair<QString, bool>>{{"Kind of dealing", false},
                                                                         {"Voucher number", true},
                                                                         {"Type", false},
                                                                         {"Reference number", false},
                                                                         {"Date", false},
                                                                         {"Debit", true},
                                                                         {"Credit", true},
                                                                         {"Balance", true},
                                                                         {"Description", false},
                                                                         {"Serial number", false},
                                                                         {"Quantity", true},
                                                                         {"Unit", false},
                                                                         {"Unit price", true},
                                                                         {"Total", true},
                                                                         {"Notes", false}})
        grid.Columns << TReportGrid::Column{title, isNumber};
    grid.Rows = {
        {"Client", "1", "Sales", "", "05/03/2024", amount, "", amount},
        {"", "", "", "", "", "", "", "", "Basmati rice 1 kg", "", "999,999,999.00", "Piece", "12.50", amount},
        {"Client", "2", "Cheque", "", "05/03/2024", "", amount, "0.00", "", "", "", "", "", "", "Cheque No.: C-2207"}};
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction);
        QApplication::setLayoutDirection(direction);
        QDir(GetProgramDataDir("printed")).removeRecursively();
        PrintJob job = Bill(1);
        job.Grids = {grid};
        EXPECT_EQ(report.PrintFastReport(job), 1);
        ASSERT_EQ(PrintedPages(true).size(), 1);
        const QString page = PrintedPages(true).first();
        for (const char* whole : {"Basmati rice 1 kg", "Cheque No.: C-2207", "999,999,999.00"})
            EXPECT_TRUE(page.contains(whole)) << whole << "\n" << page.toStdString();
        EXPECT_EQ(page.count(amount), 4) << page.toStdString();
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// Rows kept with the next go to the next page together, a heading with the bill under it and the bill with its first
// line, wherever the page breaks: each row more above them moves them down by one.
TEST_F(Printing, RowsKeptWithTheNextNeverEndAPage)
{
    bool crossed = false;
    for (int above = 20; above < 60 && !crossed; ++above) {
        SCOPED_TRACE(above);
        QDir(GetProgramDataDir("printed")).removeRecursively();
        TReportGrid grid{.Columns = {{"Kind"}, {"Number", true}, {"Amount", true}}};
        for (int row = 1; row <= above; ++row)
            grid.Rows << QStringList{"Receipt", QString::number(row), "1,250.00"};
        grid.Rows << QStringList{"Heading of March"} << QStringList{"Credit sale 7", "7", "28.75"}
                  << QStringList{"Line of oil", "", "25.00"} << QStringList{"Line of rice", "", "3.75"};
        grid.KeepWithNext = QList<bool>(above, false) << true << true;
        PrintJob job = Bill(1);
        job.Grids = {grid};
        job.Totals.clear();
        EXPECT_EQ(report.PrintFastReport(job), 1);
        const QStringList pages = PrintedPages();
        const qsizetype heading = PageOf(pages, "Heading of March");
        ASSERT_LT(heading, pages.size());
        EXPECT_EQ(PageOf(pages, "Credit sale 7"), heading);
        EXPECT_EQ(PageOf(pages, "Line of oil"), heading);
        // The first time that they cross, they begin the page.
        crossed = heading > 0;
        if (crossed) {
            EXPECT_FALSE(pages[heading].contains("Receipt")) << pages[heading].toStdString();
        }
    }
    EXPECT_TRUE(crossed) << "the rows never began a page: the case shows nothing";
}

// Rows that keep together beyond what a page holds break where the page ends: moving them would only leave the page
// before them empty, and each row is printed once.
TEST_F(Printing, ARunLongerThanAPageBreaksWhereThePageEnds)
{
    QDir(GetProgramDataDir("printed")).removeRecursively();
    TReportGrid grid{.Columns = {{"Kind"}, {"Number", true}}};
    grid.Rows << QStringList{"Receipt", "1"} << QStringList{"Receipt", "2"};
    for (int row = 1; row <= 120; ++row)
        grid.Rows << QStringList{"Kept", QString("K%1.").arg(row)};
    grid.KeepWithNext = QList<bool>(2, false) << QList<bool>(119, true);
    PrintJob job = Bill(1);
    job.Grids = {grid};
    job.Totals.clear();
    EXPECT_EQ(report.PrintFastReport(job), 1);
    const QStringList pages = PrintedPages();
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages.first().contains("K1.")) << pages.first().toStdString();
    for (int row = 1; row <= 120; ++row) {
        const QString text = QString("K%1.").arg(row);
        EXPECT_EQ(std::ranges::count_if(pages, [&](const QString& page) { return page.contains(text); }), 1) << row;
    }
}

// A date in the footer stays whole after a name in a script that reads the other way.
TEST_F(Printing, TheFooterKeepsEachPartInItsOwnOrder)
{
    const FixedClock clock(DateTime::FromDate(2026, 12, 26).AddSeconds(8 * 3600 + 30 * 60));
    session.user->Name = "سامي الحسن";
    TReport front(session);
    front.InitQorvanRep();
    EXPECT_EQ(front.PrintFastReport(Bill(1)), 1);
    ASSERT_EQ(PrintedPages().size(), 1);
    EXPECT_THAT(PrintedPages().first().toStdString(), HasSubstr("26/12/2026 08:30"));
}

// A reader of the PDF finds the words as they were typed, not the joined forms of their letters, in either layout.
TEST_F(Printing, ThePrintedTextReadsAsItWasTyped)
{
    PrintJob job = Bill(2);
    job.Variables << "Note|لا إله إلا الله، مبيعات «لاحقة» fine ﬁle";
    for (const char* language : {"ar", "en"}) {
        SCOPED_TRACE(language);
        QDir(GetProgramDataDir("printed")).removeRecursively();
        session.SetLang_Code(language);
        QApplication::setLayoutDirection(language == QString("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        TReport front(session);
        front.InitQorvanRep();
        EXPECT_EQ(front.PrintFastReport(job), 1);
        ASSERT_EQ(PrintedPages().size(), 1);
        const std::string page = PrintedPages().first().toStdString();
        // A reader sets a vowel mark apart and turns brackets around by its own rules; the words are whole.
        for (const char* words : {"زيت زيتون", "بقالة النور", "ثلاثة وأربعون", "وثلاث عشرة هللة فقط لا غير",
                                  "لا إله إلا الله", "مبيعات", "لاحقة", "Sales bill", "Oil2", "file"})
            EXPECT_THAT(page, HasSubstr(words));
        for (char16_t joined = 0xfb50; joined <= 0xfeff; ++joined)
            ASSERT_EQ(QString::fromStdString(page).indexOf(QChar(joined)), -1) << page;
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// With TARVO_SCREENSHOTS set, the first pages land there as pictures.
TEST_F(Printing, AFirstPageComesAsAPictureAndNothingIsPrinted)
{
    for (const char* language : {"ar", "en"}) {
        session.SetLang_Code(language);
        QByteArray png;
        PrintJob job = Bill(30);
        job.BitmapStream = &png;
        EXPECT_EQ(report.PrintFastReport(job), 0);
        const QImage page = QImage::fromData(png, "PNG");
        ASSERT_FALSE(page.isNull());
        EXPECT_NEAR(double(page.height()) / page.width(), 297.0 / 210, 0.01);
        if (const QString folder = qEnvironmentVariable("TARVO_SCREENSHOTS"); !folder.isEmpty())
            page.save(QString("%1/printed-bill-%2.png").arg(folder, language));
    }
    EXPECT_THAT(PrintedPages(), IsEmpty());
}

TEST_F(Printing, OnlyRealPrintsCountTowardsTheCopyLimit)
{
    const int clerk = company.AddUser({.Denied = {873}});
    const int bill = company.Insert("bill", "bill_uuid = 'u1', bill_printcount = 1");
    const auto count = [&] {
        return Db.RunSelect(Sql("select bill_printcount from bill where Bill_ID = {}", bill), 0);
    };
    LoginAs(clerk);
    session.SetLang_Code("ar");
    QApplication::setLayoutDirection(Qt::RightToLeft);
    session.company->Comp_Tel1 = "+966 11 234 5678";
    PrintJob job = Bill(4);
    job.PrintGuild = "u1";
    job.MaxCopiesAllowed = 2;

    job.PrinterName = "Unplugged";
    EXPECT_THROW(report.PrintFastReport(job), Exception);
    EXPECT_EQ(report.GetPrintJobStatus({}).Error, "Check Printer");

    job.PrinterName.clear();
    job.PrintReport = false;
    dialogs.Expect([&](QWidget& preview) {
        Ui::Show(preview, {1280, 800});
        EXPECT_EQ(count(), 1);
        EXPECT_FALSE(Ui::Find(preview, "btnExport").isEnabled());
        Ui::Tap(preview, "btnPrint");
        Ui::Screenshot(preview, "print-preview");
        Ui::Tap(preview, "btnPrint");
        EXPECT_EQ(Ui::Find<QLabel>(preview, "lblStatus").text(), session.Text(9304_tag));
        Ui::Tap(preview, "btnClose");
    });
    EXPECT_EQ(report.PrintFastReport(job), 1);
    EXPECT_EQ(count(), 2);
    ASSERT_EQ(PrintedPages().size(), 1);
    EXPECT_THAT(PrintedPages().first().toStdString(), HasSubstr("+966 11 234 5678"));
}

TEST_F(Printing, AnExportIsNoPrintAndIsNotOfferedPastACopyLimit)
{
    const int bill = company.Insert("bill", "bill_uuid = 'u2'");
    PrintJob job = Bill(3);
    job.PrintReport = false;
    job.PrintGuild = "u2";
    for (const int limit : {0, 1}) {
        SCOPED_TRACE(limit);
        job.MaxCopiesAllowed = limit;
        dialogs.Expect([&](QWidget& preview) {
            Ui::Show(preview, {1280, 800});
            QWidget& exporting = Ui::Find(preview, "btnExport");
            EXPECT_EQ(exporting.isEnabled(), limit == 0);
            if (exporting.isEnabled())
                Ui::Tap(preview, "btnExport");
            Ui::Tap(preview, "btnClose");
        });
        EXPECT_EQ(report.PrintFastReport(job), 0);
    }
    EXPECT_EQ(PrintedPages().size(), 1);
    EXPECT_EQ(Db.RunSelect(Sql("select bill_printcount from bill where Bill_ID = {}", bill), -1), 0);
}

TEST_F(Printing, APrintServerPrintsOrItsFailureIsReported)
{
    PrintServerPeer peer;
    TReport front(session);
    peer.Announce(front.PrintServers());
    front.InitQorvanRep();
    EXPECT_EQ(front.GetPrinterList().last(), "HP@Office");

    PrintJob job = Bill(2);
    job.PrinterName = "HP@Office";
    EXPECT_EQ(front.PrintFastReport(job), 1);
    EXPECT_EQ(peer.PrintedPdfs, 1);

    peer.PrintAnswer = "out of paper\n";
    EXPECT_THROW(front.PrintFastReport(job), Exception);

    TNetPrintServer& server = *front.PrintServers().GetServerByIP("127.0.0.1");
    peer.PrintAnswer = "don";
    server.TimeOut = 200;
    EXPECT_FALSE(server.print("page"));
    server.TimeOut = 20'000;
    EXPECT_THAT(PrinterNames(server.getPrinters()), ElementsAre("HP"));
}

TEST_F(Printing, LayoutsLookUpOnlyWhatIsListedAndAllowed)
{
    const auto oil = company.AddMaterial({.SellPrice = 2.5, .Units = {{"Box", 12}}, .Set = "Material_code = 'o''1'"});
    company.Insert("mat_balancing", Sql("mat_id = {}, storage_id = 1, mat_amount = 30", oil.Id));
    company.AddClient({.Name = "Nour"});
    const TQorvanDataProviders& providers = report.DataProviders();
    const auto value = [&](const char* provider, const QString& element, const QStringList& keys) {
        return providers.GetElementData(provider, element, keys).toString();
    };

    for (int index = 0; index < providers.Count(); ++index) {
        for (const TQorvanDataElement& element : providers.Get(index)->Elements())
            providers.Get(index)->GetElementData(element.Name, {"x\\'", "y", "z"});
    }
    EXPECT_EQ(value("material", "Ut_Sell_Price2", {"o'1"}), "30");
    EXPECT_EQ(value("material", "Ut_Balance", {"o'1", "Box", ""}), "2.5");
    EXPECT_EQ(value("material", "Ut_Balance", {"o'1", "", "Elsewhere"}), "0");

    session.Options->Permission_ShowAccBalance = true;
    EXPECT_EQ(value("client", "Client_AccBalance", {"Nour"}), "0");
    EXPECT_EQ(value("client", "(select Password from user_permissions limit 1)", {"Nour"}), "");
    session.Options->Permission_ShowAccBalance = false;
    EXPECT_EQ(value("client", "CLIENT_ACCBALANCE", {"Nour"}), "");
}

TEST(RemoteDesktop, FramesArePaddedAndAFailedWriteIsAFailure)
{
    struct Channel : VirtualChannel
    {
        bool Open(const QByteArray& name) override { return name == "Mereon"; }
        bool Close() override { return true; }
        qint64 Write(const QByteArray& bytes) override { return Broken ? 0 : (Frame = bytes).size(); }
        QByteArray Read(int, int) override { return Pieces.isEmpty() ? QByteArray() : Pieces.takeFirst(); }

        bool Broken = false;
        QByteArray Frame;
        QByteArrayList Pieces = {"", R"({"ResponseJSON")", R"(:{"a":1}})"};
    };
    auto owned = std::make_unique<Channel>();
    Channel& channel = *owned;
    TMereon_PrintServer server(std::move(owned));
    EXPECT_FALSE(server.DoPrintStream("12345678"));

    ASSERT_TRUE(server.Connect());
    EXPECT_TRUE(server.DoPrintStream("12345678"));
    EXPECT_EQ(channel.Frame, QByteArray("\x0fPrintFromStream\0\0\0\0\0"
                                        "12345678\0",
                                        30));

    RemoteResponse response;
    EXPECT_TRUE(server.GetRequest({.RequestName = "ask"}, response, true));
    EXPECT_EQ(response.ResponseJSON, R"({"a":1})");

    channel.Broken = true;
    EXPECT_FALSE(server.DoPrintStream("1"));
}

}  // namespace
