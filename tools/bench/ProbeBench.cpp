// Throwaway: keeps the benchmarks' server up for a client, after logging the statements of three reports.
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "reports/BC_Report.h"

#include <QFile>
#include <QJsonArray>
#include <QThread>

namespace {

void RunReport(Tu_session& session, int id, const QList<std::pair<QString, QVariant>>& values)
{
    TBC_Report report(session, id);
    report.get_param_search();
    for (const auto& [name, value] : values)
        report.json.SetControlValue(name, value);
    QJsonObject result;
    report.DoSearch(&result);
    std::fprintf(stderr, "report %d: %d rows\n", id, int(result["DATA"].toArray().size()));
}

const Benchmark ProbeBench("probe", [] {
    Tu_session& session = BenchSession(CompanySize::Large);
    const ConnectionSettings server = BenchServer();
    std::fprintf(stderr, "port %d database %s\n", server.Port,
                 qPrintable(session.Connection->RunSelect("select database()", QString())));
    Tconnection root(server);
    root.Execute("set global general_log_file = '/tmp/speed-general.log'");
    root.Execute("set global general_log = 1");
    const int busy = session.Connection
                         ->Query("select Process_Material_ID from bill_detail group by Process_Material_ID order by "
                                 "count(*) desc, 1 limit 1")
                         .RowAt(0)[0]
                         .AsInteger();
    std::fprintf(stderr, "busiest %d\n", busy);
    RunReport(session, 14,
              {{"F_Material", busy},
               {"CB_Ut", 1},
               {"DTP_From", QVariant::fromValue(DateTime::FromDate(BenchCompany::Year, 1, 1))}});
    RunReport(session, 857,
              {{"ch_GroupBy", "0"},
               {"Cb_Ut", 1},
               {"DTo", QVariant::fromValue(DateTime::FromDate(BenchCompany::Year, 12, 31))},
               {"Cb_PeriodType", 1},
               {"Edt_PeriodLength", 30},
               {"Edt_PeriodCount", 6}});
    for (const int kind : {0, 13}) {
        RunReport(session, 33,
                  {{"DT_Frm", QVariant::fromValue(DateTime::FromDate(BenchCompany::Year, 1, 1))},
                   {"Dt_To", QVariant::fromValue(DateTime::FromDate(BenchCompany::Year, 12, 31))},
                   {"Cb_BalanceStyle", 0},
                   {"ch_enabletreelevel", true},
                   {"Edit_Level", 3},
                   {"Frm_asset", 10},
                   {"frm_lastpermotAcc", 18},
                   {"Frm_PrType1", kind}});
    }
    RunReport(session, 30,
              {{"DFrom", QVariant::fromValue(DateTime::FromDate(BenchCompany::Year, 1, 1))},
               {"DTo", QVariant::fromValue(DateTime::FromDate(BenchCompany::Year, 12, 31))}});
    root.Execute("set global general_log = 0");
    std::fprintf(stderr, "waiting for /tmp/speed-probe-stop\n");
    while (!QFile::exists("/tmp/speed-probe-stop"))
        QThread::msleep(500);
    QFile::remove("/tmp/speed-probe-stop");
});

}  // namespace
