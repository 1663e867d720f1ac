// A dashboard of ten sections over the large company, against running the bare statements of those sections one
// after another. The best clients, best vendors and compared clients stand on the sales analysis, whose figures they
// hold in a work table only while they run: their bare form is that run itself, on both sides.
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "dashboard/Dashboard.h"
#include "session/DC_user_Unit.h"

namespace {

constexpr int BooksToDate = 8;

const Benchmark Dashboard("dashboard", [] {
    using namespace BenchCompany;
    Tu_session& session = BenchSession(CompanySize::Large);
    Tconnection& connection = *session.Connection;
    connection.Execute(Sql("delete from user_dashboard where user_id = {}", session.user->UserID));

    const QString period = QString(R"("periodid":%1)").arg(BooksToDate);
    QStringList accounts, clients;
    for (int client = 1; client <= 10; ++client) {
        accounts << QString::number(AccountOf(client));
        clients << QString::number(client);
    }
    const QList<std::pair<int, QString>> sections{
        {9, period + R"(,"count":10)"},
        {10, period + R"(,"count":10)"},
        {14, period + R"(,"count":10)"},
        {12, R"("cur":1,"clients":[],"groups":[])"},
        {13, R"("cur":1,"vendors":[])"},
        {11, QString(R"("ids":[%1])").arg(accounts.join(u','))},
        {29, R"("duration":30,"accid":0,"ids":[])"},
        {28, R"("curid":1)"},
        {31, period + QString(R"(,"ids":[%1])").arg(clients.join(u','))},
        {6, R"("cur":1,"inids":[],"outids":[])"},
    };
    TBC_db dashboard(session);
    for (const auto& [funcId, params] : sections)
        dashboard.add_section(funcId, "Bench", "{" + params + "}", "Y", 0, "");

    QList<Sql> statements;
    QList<int> analysed;
    dashboard.Load_Reports(false, 0);
    for (int at = 0; at < dashboard.count(); ++at) {
        dashboard.Get(at).Do_new_Report();
        if (dashboard.Get(at).Tq.SQL.Text().contains("section_clients"))
            analysed << at;
        else
            statements << dashboard.Get(at).Tq.SQL;
    }
    Compare(
        "dashboard",
        [&] {
            TBC_db page(session);
            page.Load_Reports(false, 0);
            for (int at = 0; at < page.count(); ++at) {
                TBC_section& section = page.Get(at);
                section.Do_new_Report();
                section.AsJson();
                section.get_params_as_JSstring();
            }
        },
        [&] {
            TBC_db page(session);
            page.Load_Reports(false, 0);
            for (const int at : analysed)
                page.Get(at).Do_new_Report();
            for (const Sql& statement : statements)
                connection.Query(statement);
        });
    connection.Execute(Sql("delete from user_dashboard where user_id = {}", session.user->UserID));
});

}  // namespace
