// The plug-in behind app/maps/Browser.h.

#include "app/maps/Browser.h"
#include "platform/Folders.h"

#include <QFileDialog>
#include <QOpenGLContext>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

namespace {

// The page's address may hold a password, and both the console and the error page would repeat it.
class DiscreetPage : public QWebEnginePage
{
public:
    explicit DiscreetPage(QObject* parent) : QWebEnginePage(parent)
    {
        settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
};

class HomeRedirect : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& request) override
    {
        if (request.requestUrl().host() == u"home" && Home.isValid() && Home.host() != u"home")
            request.redirect(Home);
    }

    QUrl Home;
};

// A certificate error refuses the request, as nobody here accepts one.
class WebBrowser : public Browser
{
public:
    WebBrowser()
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins({});
        layout->addWidget(FView);
        FView->setPage(new DiscreetPage(FView));
        FView->setContextMenuPolicy(Qt::NoContextMenu);

        QWebEnginePage* page = FView->page();
        page->setUrlRequestInterceptor(FRedirect);
        connect(page, &QWebEnginePage::loadFinished, this, [this](bool succeeded) {
            if (OnLoadEnd)
                OnLoadEnd(succeeded);
        });
        connect(page, &QWebEnginePage::newWindowRequested, this,
                [this](QWebEngineNewWindowRequest& request) { FView->load(request.requestedUrl()); });
        connect(page->profile(), &QWebEngineProfile::downloadRequested, this, &WebBrowser::Download);
    }

    ~WebBrowser() override { FView->page()->disconnect(this); }

    void LoadHome(const QUrl& address) override
    {
        FRedirect->Home = address;
        FView->load(address);
    }

    void LoadPage(const QString& html, const QUrl& base) override { FView->setHtml(html, base); }

    void RunScript(const QString& script, const std::function<void(const QVariant&)>& onResult) override
    {
        FView->page()->runJavaScript(script, onResult);
    }

private:
    void Download(QWebEngineDownloadRequest* download)
    {
        if (download->page() != FView->page())
            return;
        const QFileInfo file(QFileDialog::getSaveFileName(this, {}, GetProgramDir() + download->downloadFileName()));
        if (file.fileName().isEmpty())
            return;
        download->setDownloadDirectory(file.path());
        download->setDownloadFileName(file.fileName());
        download->accept();
    }

    QWebEngineView* FView = new QWebEngineView(this);
    HomeRedirect* FRedirect = new HomeRedirect(this);
};

}  // namespace

extern "C" Q_DECL_EXPORT Browser* CreateBrowser()
{
    // The sandbox refuses to start as root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Drawing by the graphics card would have had to be arranged when the program started, at a cost to every run.
    // The engine needs its shared context all the same.
    qputenv("QT_QUICK_BACKEND", "software");
    if (!QOpenGLContext::globalShareContext())
        QtWebEngineQuick::initialize();
    return new WebBrowser;
}
