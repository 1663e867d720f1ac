#include "app/start/Application.h"

#include "app/shared/Trouble.h"
#include "core/sql/DatabaseError.h"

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

// A database server that is gone or full is told in the user's words; the log keeps what the server said.
void TarvoApplication::ReportLater(const std::exception& error)
{
    const QString text = QString::fromUtf8(error.what());
    QString shown = text;
    if (const auto* database = dynamic_cast<const EDatabaseError*>(&error); database && LoggingSession)
        if (const QString trouble = TroubleInWords(*LoggingSession, *database, Stopped::Working); !trouble.isEmpty())
            shown = trouble;
    QMetaObject::invokeMethod(
        this, [this, text, shown] { Report(text, shown); }, Qt::QueuedConnection);
}

// An error that comes again while it is on show, as one of a timer would, opens no second dialog.
void TarvoApplication::Report(const QString& error, const QString& shown)
{
    if (FUnseenErrors.contains(shown))
        return;
    FUnseenErrors << shown;
    Log(error);
    ShowErrorDialog(shown);
    FUnseenErrors.removeOne(shown);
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
