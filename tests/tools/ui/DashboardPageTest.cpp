#include "dashboard/page/DashboardPage.h"
#include "core/QorvanApp.h"
#include "dashboard/Dashboard.h"
#include "dashboard/Menu.h"
#include "session/BC_Usersession.h"
#include "support/ReportLedger.h"
#include "support/ui/UiTest.h"

#include <QElapsedTimer>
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
        session.SetLang_Code(code);
        QApplication::setLayoutDirection(QString(code) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        DashboardPage page(session);
        page.resize(1280, 900);
        page.show();
        EXPECT_EQ(Show(page), sections.count());
        EXPECT_GT(page.Menu()->topLevelItemCount(), 3);
        Ui::Screenshot(page, name);
    }
}

}  // namespace
