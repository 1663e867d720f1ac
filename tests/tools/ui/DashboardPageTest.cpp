#include "dashboard/page/DashboardPage.h"
#include "core/QorvanApp.h"
#include "dashboard/Dashboard.h"
#include "dashboard/Menu.h"
#include "platform/Pictures.h"
#include "reports/ReportTiles.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "support/ReportLedger.h"
#include "support/ReportRun.h"
#include "support/ui/UiTest.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// The web engine wants its contexts shared, and runs without its sandbox as the tests' user.
const bool WebEngineReady = [] {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

class DashboardPageTest : public ReportLedger
{
protected:
    // The page in a language, shown at the size of the pictures.
    std::unique_ptr<DashboardPage> PageIn(const QString& code)
    {
        session.SetLang_Code(code);
        QApplication::setLayoutDirection(code == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        auto page = std::make_unique<DashboardPage>(session);
        page->resize(1280, 900);
        page->show();
        return page;
    }

    // Waits for the page to load.
    static void Load(DashboardPage& page)
    {
        bool loaded = false;
        page.Reload([&](bool ok) { loaded = ok; });
        QElapsedTimer timer;
        timer.start();
        while (!loaded && timer.elapsed() < 60'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(loaded);
    }

    // Lets the loaded page paint, for a picture of it.
    static void LetPaint()
    {
        QElapsedTimer paint;
        paint.start();
        while (paint.elapsed() < 1500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    // Waits for the page, then for each section to be drawn; answers how many were.
    int Show(DashboardPage& page)
    {
        Load(page);
        QElapsedTimer timer;
        timer.start();
        int drawn = -1;
        while (timer.elapsed() < 60'000) {
            bool answered = false;
            page.View()->page()->runJavaScript("document.querySelectorAll('section').length",
                                               [&](const QVariant& value) {
                                                   drawn = value.toInt();
                                                   answered = true;
                                               });
            while (!answered && timer.elapsed() < 60'000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (drawn > 0)
                break;
        }
        LetPaint();
        return drawn;
    }

    // What the script gives on the drawn page.
    static QVariant Evaluate(DashboardPage& page, const QString& script)
    {
        QVariant result;
        bool answered = false;
        page.View()->page()->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            answered = true;
        });
        QElapsedTimer timer;
        timer.start();
        while (!answered && timer.elapsed() < 60'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(answered);
        return result;
    }
};

TEST_F(DashboardPageTest, TheMenuAndEverySectionAreShownInBothLanguages)
{
    ASSERT_TRUE(WebEngineReady);
    AddSampleSections(session);
    TBC_db sections(session);
    sections.Load_Reports(false, 0);
    // A name with quotes and a closing tag draws as text.
    Db.Execute(Sql("update client set Client_Name = 'Samir \"<b>\" </script>' where Client_ID = {}", Samir.Id));
    for (const auto& [code, name] : {std::pair{"ar", "dashboard-arabic"}, {"en", "dashboard-english"}}) {
        SCOPED_TRACE(code);
        const auto page = PageIn(code);
        EXPECT_EQ(Show(*page), sections.count());
        EXPECT_GT(page->Menu()->topLevelItemCount(), 3);
        Ui::Screenshot(*page, name);
    }
}

// A user without sections reads, in his language, what the dashboard would show him and how he gets it, where the page
// was once empty; once he has sections, they take its place.
TEST_F(DashboardPageTest, AUserWithoutSectionsIsToldWhatTheyWouldShowAndHowToGetThem)
{
    ASSERT_TRUE(WebEngineReady);
    for (const auto& [code, name] : {std::pair{"ar", "dashboard-empty-arabic"}, {"en", "dashboard-empty-english"}}) {
        SCOPED_TRACE(code);
        const auto page = PageIn(code);
        Load(*page);
        const QVariantList shown = Evaluate(*page, R"js(
            [document.body.innerText, (() => {
                const box = document.getElementById('empty');
                const place = box ? box.getBoundingClientRect() : {};
                return !!box && place.top >= 0 && place.bottom <= innerHeight && place.width > 200;
            })(), (() => {
                // The option to type stands on one line and reads from the left, dashes first.
                const option = document.querySelector('#empty .option');
                if (!option || option.getClientRects().length !== 1) return false;
                const glyph = at => {
                    const range = document.createRange();
                    range.setStart(option.firstChild, at); range.setEnd(option.firstChild, at + 1);
                    return range.getBoundingClientRect();
                };
                return option.textContent === '--sample' && glyph(0).right <= glyph(2).left + 0.5;
            })()])js")
                                       .toList();
        const QString text = shown.value(0).toString();
        for (const Tag tag : {9964_tag, 9965_tag, 9966_tag}) {
            EXPECT_FALSE(session.Text(tag).isEmpty());
            EXPECT_TRUE(text.contains(session.Text(tag))) << text.toStdString();
        }
        EXPECT_TRUE(shown.value(1).toBool()) << "the words stand whole on the page";
        EXPECT_TRUE(shown.value(2).toBool()) << "--sample reads as it is typed";
        LetPaint();
        Ui::Screenshot(*page, name);
    }

    AddSampleSections(session);
    const auto page = PageIn("en");
    ASSERT_GT(Show(*page), 0);
    EXPECT_FALSE(Evaluate(*page, "!!document.getElementById('empty')").toBool());
}

// A user whose sections are all hidden reads the same page, so what it tells him must hold for him too: --sample gives
// him sections that it shows.
TEST_F(DashboardPageTest, TheSampleReachesAUserWhoseSectionsAreAllHidden)
{
    TBC_db(session).add_section(12, "Hidden", R"({"cur":1,"clients":[],"groups":[]})", "N", 0, "");
    session.SetLang_Code("en");
    EXPECT_TRUE(DashboardPage::PageHtml(session).contains("id=\"empty\""));
    ASSERT_TRUE(ShowsNoSection(session));
    AddSampleSections(session);
    EXPECT_FALSE(ShowsNoSection(session));
    EXPECT_FALSE(DashboardPage::PageHtml(session).contains("id=\"empty\""));
}

}  // namespace

// Every figure of the page and every day of a currency's rates or of a chart's months is written in the company's
// pictures, not as the database gives it.
TEST_F(DashboardPageTest, FiguresAndDaysAreInTheCompanysPictures)
{
    ASSERT_TRUE(WebEngineReady);
    AddSampleSections(session);
    const DateTime rateDay = DateTime::FromDate(Today().Year(), 1, 5);
    Db.Execute(Sql("insert into Currency_Bulletin set cb_curid = {}, cb_CurEqaul = 2.5, cb_Sdate = {}", Dollar,
                   DateToSql(rateDay)));
    // Two decimals always, so that a figure passed on as the database wrote it shows.
    session.Options->Format_price_thousand = "#,###,##0.00";
    session.Options->Show_Zero_After_POint = true;
    DashboardPage page(session);
    page.resize(1280, 900);
    page.show();
    ASSERT_GT(Show(page), 0);
    QStringList figures, labels;
    bool answered = false;
    page.View()->page()->runJavaScript(
        "[Array.from(document.querySelectorAll('td.num, .bars .value')).map(n => n.textContent),"
        " Array.from(document.querySelectorAll('.bars .label')).map(n => n.textContent)]",
        [&](const QVariant& value) {
            figures = value.toList().value(0).toStringList();
            labels = value.toList().value(1).toStringList();
            answered = true;
        });
    while (!answered)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_GT(figures.size(), 5);
    for (const QString& figure : figures)
        EXPECT_TRUE(QRegularExpression("^-?\\d{1,3}(,\\d{3})*\\.\\d\\d+$").match(figure).hasMatch())
            << figure.toStdString();
    EXPECT_TRUE(labels.contains(session.Functions->Date2Str(rateDay))) << labels.join(" | ").toStdString();
    for (const QString& label : labels)
        EXPECT_FALSE(QRegularExpression("\\d{4}-\\d\\d?-\\d").match(label).hasMatch()) << label.toStdString();
}

// A negative figure has its sign in front of its digits on an Arabic page too, as on the screens and in print.
TEST_F(DashboardPageTest, TheSignOfAFigureStandsBeforeItInBothDirections)
{
    ASSERT_TRUE(WebEngineReady);
    AddSampleSections(session);
    for (const char* code : {"ar", "en"}) {
        SCOPED_TRACE(code);
        const auto page = PageIn(code);
        ASSERT_GT(Show(*page), 0);
        // Where each negative figure draws its sign, against its first digit.
        QVariantList signs;
        bool answered = false;
        page->View()->page()->runJavaScript(R"(
            Array.from(document.querySelectorAll('td.num, .value'))
                .filter(n => n.textContent.startsWith('-'))
                .map(n => {
                    const range = document.createRange(), text = n.firstChild;
                    range.setStart(text, 0); range.setEnd(text, 1);
                    const sign = range.getBoundingClientRect();
                    range.setStart(text, 1); range.setEnd(text, 2);
                    return [n.textContent, sign.right <= range.getBoundingClientRect().left + 0.5];
                }))",
                                            [&](const QVariant& value) {
                                                signs = value.toList();
                                                answered = true;
                                            });
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_FALSE(signs.isEmpty()) << "The suppliers' balances are below nothing";
        for (const QVariant& sign : signs)
            EXPECT_TRUE(sign.toList().value(1).toBool()) << sign.toList().value(0).toString().toStdString();
    }
}

namespace {

// The bars of a chart, measured as drawn: each starts on the line where the others start, and its length against the
// room that all have is its figure against the largest of its section.
TEST_F(DashboardPageTest, EveryBarStandsOnOneLineAndIsAsLongAsItsFigure)
{
    ASSERT_TRUE(WebEngineReady);
    AddSampleSections(session);
    session.Options->Format_price_thousand = "#,###,##0.00";
    for (const QString code : {"ar", "en"}) {
        SCOPED_TRACE(code.toStdString());
        session.SetLang_Code(code);
        const bool rightToLeft = code == "ar";
        QApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        DashboardPage page(session);
        page.resize(1280, 900);
        page.show();
        ASSERT_GT(Show(page), 0);
        const QVariantList sections = Evaluate(page, R"js(
            Array.from(document.querySelectorAll('section')).filter(s => s.querySelector('.fill')).map(s =>
              Array.from(s.querySelectorAll('.fill')).map(fill => {
                const room = fill.closest('.track') || fill.parentNode;
                const bar = fill.getBoundingClientRect();
                return [bar.left, bar.right, bar.width, room.getBoundingClientRect().width,
                        (fill.closest('.track') || fill).nextElementSibling.textContent];
              })))js")
                                          .toList();
        ASSERT_GE(sections.size(), 3) << "the best clients, the best items, the sales by month and the rates";
        for (const QVariant& section : sections) {
            const QVariantList bars = section.toList();
            ASSERT_GE(bars.size(), 1);
            double largest = 0;
            for (const QVariant& bar : bars)
                largest = std::max(largest, std::abs(bar.toList()[4].toString().remove(',').toDouble()));
            ASSERT_GT(largest, 0);
            const QVariantList first = bars.front().toList();
            for (const QVariant& bar : bars) {
                const QVariantList measured = bar.toList();
                const QString figure = measured[4].toString();
                SCOPED_TRACE(figure.toStdString());
                const int start = rightToLeft ? 1 : 0;
                EXPECT_NEAR(measured[start].toDouble(), first[start].toDouble(), 0.5) << "one base line";
                EXPECT_NEAR(measured[3].toDouble(), first[3].toDouble(), 0.5) << "the same room";
                EXPECT_NEAR(measured[2].toDouble(),
                            measured[3].toDouble() * std::abs(QString(figure).remove(u',').toDouble()) / largest, 1.0);
            }
        }
    }
}

// The titles and headings say what the figures are: no column of ids is shown as figures, and the tile of the sales
// analysis shows the net sales that the report gives.
TEST_F(DashboardPageTest, EachSectionShowsWhatItsTitleSays)
{
    ASSERT_TRUE(WebEngineReady);
    session.SetLang_Code("en");
    AddSampleSections(session);
    session.Options->Format_price_thousand = "#,###,##0.00";
    QApplication::setLayoutDirection(Qt::LeftToRight);
    DashboardPage page(session);
    page.resize(1280, 900);
    page.show();
    ASSERT_GT(Show(page), 0);
    const QStringList titles =
        Evaluate(page, "Array.from(document.querySelectorAll('h2')).map(n => n.textContent)").toStringList();
    // The shares of chosen clients keep the name that the section's kind has in the menu.
    EXPECT_TRUE(titles.contains(session.Text(1679_tag))) << titles.join(" | ").toStdString();
    const QStringList headings =
        Evaluate(page, "Array.from(document.querySelectorAll('th')).map(n => n.textContent)").toStringList();
    ASSERT_GT(headings.size(), 5);
    EXPECT_FALSE(headings.contains(session.Text(2591_tag))) << headings.join(" | ").toStdString();

    const std::optional<double> sales = RunReport(session, 509).Total("total");
    ASSERT_TRUE(sales.has_value());
    ASSERT_GT(*sales, 0);
    const QStringList tiles =
        Evaluate(page, "Array.from(document.querySelectorAll('.tile.chosen')).map(n => n.textContent)").toStringList();
    EXPECT_EQ(tiles, QStringList{session.Text(9709_tag) + FormatFloat("#,###,##0.00", *sales)});
}

// A tile of a report that has no one value, such as a client's statement, shows its name and no figure of 0.
TEST_F(DashboardPageTest, ATileOfAReportWithoutOneValueShowsNoFigure)
{
    ASSERT_TRUE(WebEngineReady);
    session.SetLang_Code("en");
    TBC_Report statement(session, 63);
    statement.get_param_search();
    TBC_RTD tile(session);
    tile.RTD_Name = "Samir";
    tile.RTD_Type = 63;
    tile.RTD_Params = statement.json.AsString(true);
    tile.saverecord();
    TBC_db(session).add_section(30, {}, QString(R"({"rtdtypeid":63,"ids":[%1]})").arg(tile.RTD_ID), "Y", 0, "");
    DashboardPage page(session);
    page.resize(1280, 900);
    page.show();
    ASSERT_EQ(Show(page), 1);
    EXPECT_EQ(
        Evaluate(page, "Array.from(document.querySelectorAll('.tile.chosen')).map(n => n.textContent)").toStringList(),
        QStringList{"Samir"});
}

}  // namespace
