// Throwaway: times the item card's statement on the large company in several shapes.
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "reports/BC_Report.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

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

QStringList Statements(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression entry(
        R"((?:^|\n)(?:\d{6} +[\d:]+|)\t\s*\d+ (Query|Connect|Quit|Init DB|Prepare|Execute|Close stmt|Field List)\t)");
    QStringList statements;
    QRegularExpressionMatchIterator it = entry.globalMatch(text);
    qsizetype start = -1;
    QString kind;
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (start >= 0 && kind == "Query")
            statements << text.mid(start, match.capturedStart() - start);
        start = match.capturedEnd();
        kind = match.captured(1);
    }
    if (start >= 0 && kind == "Query")
        statements << text.mid(start);
    return statements;
}

double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

double Time(Tconnection& db, const QString& sql, int rounds = 40)
{
    QList<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        db.Query(Sql::Trusted(sql));
        times << timer.nsecsElapsed() / 1e6;
    }
    return Median(times);
}

const Benchmark ProbeBench("probe", [] {
    Tu_session& session = BenchSession(CompanySize::Large);
    const ConnectionSettings server = BenchServer();
    Tconnection root(server);
    const QString log = "/tmp/speed-general.log";
    QFile::remove(log);
    root.Execute(Sql::Trusted(QString("set global general_log_file = '%1'").arg(log)));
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
    root.Execute("set global general_log = 0");
    QString card;
    for (const QString& statement : Statements(log)) {
        if (statement.contains("MatMM_TEMP"))
            card = statement.trimmed();
    }
    QFile out("/tmp/speed-card.sql");
    out.open(QIODevice::WriteOnly);
    out.write(card.toUtf8());
    out.close();
    Tconnection& db = *session.Connection;
    std::fprintf(stderr, "plain %.2f ms\n", Time(db, card));
    if (qEnvironmentVariableIsSet("PROBE_QUICK"))
        goto variants;
    db.Execute(Sql("prepare card_s from {}", card));
    std::fprintf(stderr, "prepared %.2f ms\n", Time(db, "execute card_s"));
    std::fprintf(stderr, "explain %.2f ms\n", Time(db, "explain " + card));
    std::fprintf(stderr, "depth 1 %.2f ms\n", Time(db, "set statement optimizer_search_depth = 1 for " + card));
    std::fprintf(stderr, "plain %.2f ms\n", Time(db, card));
variants:
    const QByteArray extra = qgetenv("PROBE_SQL");
    if (!extra.isEmpty()) {
        QFile variants(QString::fromLocal8Bit(extra));
        variants.open(QIODevice::ReadOnly);
        for (const QString& variant : QString::fromUtf8(variants.readAll()).split("\n;;\n", Qt::SkipEmptyParts)) {
            const QString sql = QString(variant).replace("$CARD", card).trimmed();
            if (sql.startsWith("--"))
                continue;
            try {
                if (sql.startsWith("analyze")) {
                    const TQuery shown = db.Query(Sql::Trusted(sql));
                    std::fprintf(stderr, "%s\n", qPrintable(shown.RowAt(0)[0].AsString()));
                    continue;
                }
                std::fprintf(stderr, "%.2f ms  %s\n", Time(db, sql), qPrintable(sql.left(100).simplified()));
            } catch (const std::exception& error) {
                std::fprintf(stderr, "error %s: %s\n", error.what(), qPrintable(sql.left(100).simplified()));
            }
        }
    }
});

}  // namespace
