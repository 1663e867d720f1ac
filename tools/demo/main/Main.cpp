// tarvo-demo: makes the demo company on a server that has no company yet, and prints its logins.
#include "core/GpsAccounts.h"
#include "demo/DemoCompany.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Secrets.h"
#include "session/BC_Usersession.h"
#include "session/options/Options.h"

#include <QCoreApplication>
#include <QRandomGenerator>

namespace {

// Digits, since it is typed on a touch screen.
QString NewPassword()
{
    return QString::number(QRandomGenerator::system()->bounded(10'000'000, 100'000'000));
}

// The device stands in the middle of its route, and reports to the server on this computer.
void SetUpTracking(Tconnection& company)
{
    const QString password = GeneratePassword();
    SetGpsAccount(Demo::DelegateLogin, password);
    TDC_Options::SavePocketOption(company, PocketOption::GpsUser, Demo::DelegateLogin);
    TDC_Options::SavePocketOption(company, PocketOption::GpsPassword, password);
    IniFile(GetSettingsDir() + "Tarvo.ini")
        .WriteStrings("Public", {{"TrackingServer", "127.0.0.1"},
                                 {"PositionSource", QString("%1,%2").arg(Demo::Latitude).arg(Demo::Longitude)}});
}

void Run()
{
    Tu_session session;
    if (!session.CheckAccountServer(session.Server()))
        throw Exception(QString("The database server %1 cannot be used").arg(session.Server()));
    session.ConnectToAccountM();

    const QString passwordFile = GetSettingsDir() + "demo-passwords";
    if (!session.MConnection->CheckIfQueryHaveResult("select 1 from company")) {
        std::puts("== Making the demo company");
        std::fflush(stdout);
        const QStringList passwords = {NewPassword(), NewPassword()};
        ReplaceFile(passwordFile, ProtectSecret(passwords.join(' ')).toUtf8());
        Demo::Create(session, passwords[0], passwords[1]);
        SetUpTracking(*session.Connection);
    }

    if (!QFile::exists(passwordFile))
        return;
    const QStringList passwords = UnprotectSecret(ReadWholeFile(passwordFile)).value_or(QString()).split(' ');
    if (passwords.size() == 2) {
        std::printf("Log in to the demo company as \"%s\" with the password %s. (Its administrator is \"%s\", %s.)\n",
                    qPrintable(Demo::DelegateLogin), qPrintable(passwords[1]), qPrintable(Demo::AdminLogin),
                    qPrintable(passwords[0]));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const QCoreApplication application(argc, argv);
    try {
        Run();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The demo company could not be made: %s\n", error.what());
        return 1;
    }
}
