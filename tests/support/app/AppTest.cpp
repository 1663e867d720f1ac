#include "support/app/AppTest.h"

#include "app/start/Login.h"

DemoTest::DemoTest() : Setup(FreshSessionSetup()), company(Db)
{
    QFile::remove(AppSettings::GetSettingsFileName());
    qputenv("TARVO_POSITION", "none");
    Demo::Fill(Db, DelegatePassword);
}

AppTest::AppTest() : app(Setup)
{
    company.Session = &session;
    app.SelectLanguage(0);
    Login();
    MoveTo(Demo::Latitude, Demo::Longitude);
}

void AppTest::Login()
{
    OpenCompany(app, CompanyId);
    const LoginAnswer answer = LoginUser(app, Demo::DelegateLogin, DelegatePassword);
    if (answer.Outcome != LoginOutcome::LoggedIn)
        throw Exception("The login failed: " + answer.Message);
}

void AppTest::MoveTo(double latitude, double longitude)
{
    app.SetPosition({QString::number(latitude, 'f', 7), QString::number(longitude, 'f', 7), true});
}
