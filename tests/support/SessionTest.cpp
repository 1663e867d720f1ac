#include "support/SessionTest.h"

#include "core/DatabaseLogin.h"
#include "core/IniOption.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"

namespace {

template <class T>
T NextAnswer(QList<T>& answers, const QString& question)
{
    if (!answers.isEmpty())
        return answers.takeFirst();
    ADD_FAILURE() << "An unexpected question: " << question.toStdString();
    return {};
}

}  // namespace

SessionSetup FreshSessionSetup()
{
    const ConnectionSettings server = TestServer();
    QFile::remove(TIni_option().GetInitFilePath());
    TIni_option settings;
    settings.SetServer(server.Server);
    settings.SetMysqlCOM_Port(QString::number(server.Port));
    SaveDatabaseLogin({server.UserName, server.Password});
    return {.AppDir = ProgramFolder()};
}

int RefusalCode(const std::function<void()>& action)
{
    try {
        action();
        return 0;
    } catch (const EAccountException& refusal) {
        return refusal.ErrorCode;
    }
}

SessionTest::SessionTest() : company(Db), session(FreshSessionSetup())
{
    company.Session = &session;
    session.SetClassExternalEvents({
        .ErrorMsg = [this](const QString& message) { Messages << message; },
        .DialogMsg = [this](const QString& question,
                            bool) { return NextAnswer(Answers, Questions.emplace_back(question)); },
        .InputDialoge = [this](const QString& prompt, const QString&,
                               QChar) { return NextAnswer(TypedTexts, Questions.emplace_back(prompt)); },
    });
    session.ConnectToCompany(CompanyId);
    LoginAsAdmin();
}

void SessionTest::LoginAs(int userId, int branchId)
{
    // A login takes the typed password, never the stored digest.
    const QString login =
        Db.RunSelect(Sql("select User_Name from user_permissions where User_Permissions_ID = {}", userId), "");
    if (!session.authenticate(login, userId == AdministratorId ? AdminPassword : company.PasswordOf(userId), branchId))
        throw Exception("The login failed");
}

std::unique_ptr<Tu_session> SessionTest::OpenedAgain()
{
    auto opened = std::make_unique<Tu_session>(FreshSessionSetup());
    opened->SetClassExternalEvents({.ErrorMsg = [this](const QString& message) { Messages << message; },
                                    .DialogMsg = [](const QString&, bool) { return true; }});
    opened->ConnectToCompany(CompanyId);
    if (!opened->authenticate(AdminName, AdminPassword))
        throw Exception("The login failed");
    return opened;
}

void SessionTest::SetOption(const QString& key, const QString& value)
{
    // Each key is read from one of the two tables only.
    for (const OptionTable table : {OptionTable::Company, OptionTable::Branch})
        session.Options->SaveOption(key, value, table);
    session.Options->loadoption(true);
    session.ClearCash();
}
