#include "demo/DemoCompany.h"

#include "platform/ComputerInfo.h"
#include "platform/Files.h"
#include "session/BC_Usersession.h"
#include "session/Company.h"
#include "session/DC_user_Unit.h"

namespace {

NewCompany Founding(const QString& adminPassword)
{
    // The books open in the year in which the history begins.
    return {.AccStartDate = DateTime::FromDate(Today().AddMonths(-3).Year(), 1, 1),
            .AccEndDate = DateTime::FromDate(Today().Year() + 1, 12, 31),
            .AdminUserName = Demo::AdminLogin,
            .AdminPwd = adminPassword,
            .Currency = {.Name = "SaudiaArabia",
                         .Code = "ر.س",
                         .Single = "ريال",
                         .Fraction = "هللة",
                         .Plural = "ريالات",
                         .FractionPlural = "هللات",
                         .Latin = "Saudi Riyal",
                         .LatinFraction = "Halala",
                         .Country = "السعودية",
                         .LatinCountry = "Saudi Arabia"}};
}

}  // namespace

void Demo::Fill(Tconnection& company, const QString& delegatePassword)
{
    Transaction transaction(company);
    company.Execute(Sql("set @login = {}, @password_digest = {}, @computer = {}, @today = {}", DelegateLogin,
                        TBC_user::CorrectPWd(delegatePassword), GetComputerNameStr(), DateToSql(Today())));
    for (const char* script : {":/demo/catalogue.sql", ":/demo/clients.sql", ":/demo/delegate.sql"})
        company.Execute(Sql::Trusted(QString::fromUtf8(ReadWholeFile(script))));
    transaction.Commit();
}

int Demo::Create(Tu_session& session, const QString& adminPassword, const QString& delegatePassword)
{
    TBC_company company(*session.MConnection, session);
    company.Comp_Name = CompanyName;
    company.Comp_Work = "توزيع المواد الغذائية";
    company.Comp_Add = "الرياض، حي العليا";
    company.Comp_Tel1 = "0110000100";
    company.Insert(Founding(adminPassword));
    try {
        session.ConnectToCompany(company.Comp_Id);
        Fill(*session.Connection, delegatePassword);
    } catch (const std::exception&) {
        company.DeleteCompany(true);
        throw;
    }
    return company.Comp_Id;
}
