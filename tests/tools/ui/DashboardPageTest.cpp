#include "dashboard/page/DashboardPage.h"
#include "core/QorvanApp.h"
#include "dashboard/Dashboard.h"
#include "dashboard/Menu.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "support/ReportLedger.h"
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

    // Waits for the page, then for each section to be drawn; answers how many were.
    int Show(DashboardPage& page)
    {
        bool loaded = false;
        page.Reload([&](bool ok) { loaded = ok; });
        QElapsedTimer timer;
        timer.start();
        while (!loaded && timer.elapsed() < 60'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(loaded);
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
        QElapsedTimer paint;
        paint.start();
        while (paint.elapsed() < 1500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return drawn;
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
        "[Array.from(document.querySelectorAll('td.num, .bar .value')).map(n => n.textContent),"
        " Array.from(document.querySelectorAll('.bar .label')).map(n => n.textContent)]",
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
