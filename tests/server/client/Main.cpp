// second-client PROGRAM_FOLDER USER PASSWORD BILL: another program of the same company. It holds the bill's edit lock,
// greets the channel "Tests", and answers every message there until it is ended.
#include "platform/Descriptors.h"
#include "server/CallBack.h"
#include "server/EditingList.h"
#include "session/BC_Usersession.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    const QCoreApplication application(argc, argv);
    EndWithParentProcess();
    Tu_session session({.AppDir = argv[1], .LoadDlls = false});
    session.SetLang_Code("en");
    session.ConnectToAccountM();
    session.ConnectToCompany(1);
    session.authenticate(argv[2], argv[3]);
    session.EditingList->Add(LockedRecord::Bill, argv[4], &session);

    TBC_CallBack channel(session, true, [&](const QString& text, int number, const QString& sender, const QString&) {
        if (sender != channel.ClientId())
            channel.BroadCastMsg(number + 1, "heard " + text);
        return "answer to " + text;
    });
    channel.CreateDataSnapReciver("Tests");
    channel.BroadCastMsg(1, "مرحباً");
    return QCoreApplication::exec();
}
