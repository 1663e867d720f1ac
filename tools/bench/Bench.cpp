// tarvo-bench [--once] [name...]: runs the named benchmarks, or all of them.
#include "bench/Bench.h"

#include "database/PrivateServer.h"

#include <QElapsedTimer>
#include <QUuid>
#include <malloc.h>

namespace {

std::unique_ptr<PrivateServer> Server;
bool Once = false;

std::map<QString, std::function<void()>>& Benchmarks()
{
    static std::map<QString, std::function<void()>> all;
    return all;
}

double Milliseconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

QString KeptPassword()
{
    QFile file(BenchFolder() + "/password");
    if (!file.open(QIODevice::ReadWrite) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        throw Exception("Cannot write " + file.fileName());
    if (file.size() == 0)
        file.write(QUuid::createUuid().toByteArray(QUuid::Id128));
    file.seek(0);
    return file.readAll();
}

void Run(QStringList names)
{
    QStringList known;
    for (const auto& [name, run] : Benchmarks())
        known << name;
    for (const QString& name : names.isEmpty() ? known : names) {
        if (!known.contains(name))
            throw Exception(QString("There is no benchmark \"%1\". Choose from: %2").arg(name, known.join(' ')));
        Benchmarks()[name]();
    }
}

}  // namespace

bool OncePass()
{
    return Once;
}

Benchmark::Benchmark(const char* name, std::function<void()> run)
{
    Benchmarks()[name] = std::move(run);
}

std::pair<double, double> Compare(const QString& name, const std::function<void()>& ours,
                                  const std::function<void()>& reference, int rounds)
{
    if (Once)
        rounds = 1;
    else {
        ours();
        reference();
    }
    std::vector<double> ourTimes;
    std::vector<double> referenceTimes;
    for (int round = 0; round < rounds; ++round) {
        ourTimes.push_back(Milliseconds(ours));
        referenceTimes.push_back(Milliseconds(reference));
    }
    const std::pair medians(Median(ourTimes), Median(referenceTimes));
    PrintMeasure(name, medians.first, medians.second, "ms");
    return medians;
}

void ExpectSame(Extended ours, Extended reference, Extended within)
{
    if (std::abs(ours - reference) > within * std::max<Extended>(1, std::abs(reference)))
        throw Exception(QString("The figures differ: %1 against %2").arg(double(ours)).arg(double(reference)));
}

void CompareFigures(const QString& name, const std::function<Extended()>& ours,
                    const std::function<Extended()>& reference)
{
    ExpectSame(ours(), reference());
    Compare(
        name, [&] { ours(); }, [&] { reference(); });
}

void PrintMeasure(const QString& name, double ours, double reference, const QString& unit)
{
    std::printf("%-20s %10.2f%s %10.2f%s %6.2f\n", qPrintable(name), ours, qPrintable(unit), reference,
                qPrintable(unit), ours / reference);
    std::fflush(stdout);
}

void ResetPeakMemory()
{
    malloc_trim(0);
    QFile control("/proc/self/clear_refs");
    if (control.open(QIODevice::WriteOnly))
        control.write("5");
}

double PeakMemory()
{
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    return QRegularExpression(R"(VmHWM:\s*(\d+))").match(QString(status.readAll())).captured(1).toDouble() / 1024;
}

QString BenchFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../bench-data");
}

ConnectionSettings BenchServer(const QString& database)
{
    ConnectionSettings server;
    // A process that a benchmark started uses its server.
    if (const int port = qEnvironmentVariableIntValue(BenchPortVariable)) {
        server = {.Port = port, .Password = KeptPassword()};
    } else {
        if (!Server) {
            Server = std::make_unique<PrivateServer>(
                PrivateServer::Options{.Folder = BenchFolder() + "/server",
                                       .Password = KeptPassword(),
                                       .Arguments = {"--innodb-buffer-pool-size=2G", "--innodb-log-file-size=512M",
                                                     "--innodb-flush-log-at-trx-commit=2", "--max-connections=1000"}});
        }
        server = Server->Settings();
    }
    Tconnection(server).Execute(Tconnection::GetCreateDataBase(database));
    server.Database = database;
    return server;
}

Sql WideTable(Tconnection& connection, int rows)
{
    if (!connection.CheckTableIfExits("wide") || connection.RunSelect("select count(*) from wide", 0) != rows) {
        connection.Execute(Sql(R"(
            drop table if exists wide;
            create table wide (id int primary key, code varchar(20), name varchar(200), latin_name varchar(200),
                               class_id int, store_id int, amount decimal(28,10), price decimal(28,10),
                               rate decimal(28,14), day date, moment datetime, posted char(1));
            insert into wide
            select seq, lpad(seq, 8, '0'), concat('زيت زيتون ', seq), concat('Olive oil ', seq), seq % 50, seq % 7,
                   seq % 90 + 1, (seq % 9973) / 4, 1 + (seq % 3) / 8, '2026-01-01' + interval seq % 365 day,
                   '2026-01-01' + interval seq second, if(seq % 2, 'Y', 'N')
            from seq_1_to_{})",
                               rows));
    }
    return "select * from wide";
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    QDir().mkpath(BenchFolder());
    qputenv("TARVO_PRINT_SERVERS", "127.0.0.1");
    qputenv("TARVO_HOME", qEnvironmentVariable(BenchHomeVariable, BenchFolder()).toUtf8());

    int result = 0;
    try {
        QStringList names = application.arguments().mid(1);
        Once = names.removeAll("--once") > 0;
        Run(names);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        result = 1;
    }
    Server.reset();
    return result;
}
