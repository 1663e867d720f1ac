#include "app/start/Application.h"

#include "core/ui/Look.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Pictures.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "touch/dialogs/Messages.h"

namespace {

constexpr qint64 LogLimitBytes = 1'000'000;

Tu_session* LoggingSession = nullptr;

}  // namespace

TarvoApplication::TarvoApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationVersion(TARVO_VERSION);
    setApplicationDisplayName("Tarvo");
    setQuitOnLastWindowClosed(false);
    Look::SetUncaughtErrorHandler([this](std::exception_ptr failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            ReportLater(error);
        }
    });
}

TarvoApplication::~TarvoApplication()
{
    Look::SetUncaughtErrorHandler({});
}

bool TarvoApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportLater(error);
        return true;
    }
}

void TarvoApplication::ReportLater(const std::exception& error)
{
    QMetaObject::invokeMethod(
        this, [this, text = QString::fromUtf8(error.what())] { Report(text); }, Qt::QueuedConnection);
}

// An error that comes again while it is on show, as one of a timer would, opens no second dialog.
void TarvoApplication::Report(const QString& error)
{
    if (FUnseenErrors.contains(error))
        return;
    FUnseenErrors << error;
    Log(error);
    ShowErrorDialog(error);
    FUnseenErrors.removeOne(error);
}

void TarvoApplication::LogThrough(Tu_session* session)
{
    LoggingSession = session;
}

void TarvoApplication::Log(const QString& error)
{
    AppendToLog(LogFileName(), (FormatDateTime("yyyy-mm-dd hh:nn:ss ", Now()) + error.simplified()).toUtf8(),
                LogLimitBytes);
    if (LoggingSession)
        LoggingSession->Functions->AddExceptionLog(error, ExceptionType::AlwaysLogged);
}

QString TarvoApplication::LogFileName()
{
    return GetSettingsDir() + "errors.log";
}
