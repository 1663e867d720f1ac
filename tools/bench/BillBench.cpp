// Checking and saving a credit sale: against the bare writes that it needs, in a company with a hundred times the
// history, and with ten times the lines.
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "database/LocalCluster.h"
#include "documents/Bill.h"
#include "documents/finder/MaterialFinder.h"
#include "documents/lines/BillDetailsList.h"
#include "session/AccountException.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cmath>

namespace {

constexpr int SalesBill = 1;
constexpr int SalesAccount = 51;
constexpr int MainStore = 1;
// A process that saves: how many sales of ten lines.
constexpr const char* SaverVariable = "TARVO_BENCH_SAVES";
constexpr int SavesEach = 10;

// A credit sale to a client, with one piece of each of the first stocked materials, as the finder makes its lines.
std::unique_ptr<TBC_bill> CreditSale(Tu_session& session, int lines)
{
    auto bill = std::make_unique<TBC_bill>(session, SalesBill);
    bill->SetClient(2, 0, {.CheckCLientValidation = false});
    bill->Setpay_type(false);
    TBillMatList chosen(session);
    for (int material = 1; material <= lines; ++material) {
        TBillMat& item = chosen.Add();
        item.Material_ID = material;
        item.Mat_WantedAmt = 1;
    }
    TFindBillMatList finder(*bill);
    finder.LoadFromBillMatList(chosen);
    if (bill->bill_detailsList->Count() != lines)
        throw Exception(QString("The sale has %1 lines, not %2").arg(bill->bill_detailsList->Count()).arg(lines));
    return bill;
}

// Undone afterwards, so that the company stays as the other benchmarks expect it; the bill is as it was before.
void CheckAndSave(TBC_bill& bill)
{
    const Transaction undone(bill.Connection());
    if (!bill.CheckData() || !bill.SaveData({.CheckDataVaildation = false}))
        throw Exception("The sale was not saved");
}

// What the save cannot do without: the lines, the stock they take, and a voucher of four postings.
void BareWrites(Tconnection& connection, int lines)
{
    const Transaction undone(connection);
    connection.Execute("insert into bill (Bill_Type_ID, Client_ID, Movement_Date) values (1, 2, curdate())");
    const int bill = connection.RunSelect("select last_insert_id()", 0);
    for (int material = 1; material <= lines; ++material) {
        connection.Execute(Sql(R"(insert into bill_detail (Bill_ID, Process_Material_ID, Unit_ID, Amount, Price,
                                                              Store_From_ID)
                                     values ({}, {}, {}, 1, {}, {}))",
                               bill, material, BenchCompany::PieceOf(material), 10, MainStore));
        connection.Execute(Sql(R"(update mat_balancing
                                     set mat_outamount = mat_outamount + 1, mat_amount = mat_amount - 1,
                                         mat_outtotalprice = mat_outtotalprice + 10, mat_totalprice = mat_totalprice - 10
                                     where mat_id = {} and storage_id = {})",
                               material, MainStore));
    }
    connection.Execute("insert into acc_bonds (Bn_Type, Bn_Orgin2, Bn_Date) values (1, 65, curdate())");
    const int voucher = connection.RunSelect("select last_insert_id()", 0);
    for (const auto& [account, value] :
         {std::pair{BenchCompany::AccountOf(2), 10 * lines}, std::pair{SalesAccount, -10 * lines},
          std::pair{83, 8 * lines}, std::pair{18, -8 * lines}})
        connection.Execute(
            Sql("insert into acc_moneymoves (MM_Bn_Id, MM_Acc_Id, MM_Val, mm_date) values ({}, {}, {}, curdate())",
                voucher, account, value));
}

const Benchmark BillSave("bill-save", [] {
    Tu_session& session = BenchSession(CompanySize::Small);
    const auto bill = CreditSale(session, 50);
    Compare(
        "bill-save", [&] { CheckAndSave(*bill); }, [&] { BareWrites(*session.Connection, 50); });
});

const Benchmark BillHistory("bill-history", [] {
    Tu_session& large = BenchSession(CompanySize::Large);
    Tu_session& small = BenchSession(CompanySize::Small);
    const auto inLarge = CreditSale(large, 50);
    const auto inSmall = CreditSale(small, 50);
    Compare(
        "bill-history", [&] { CheckAndSave(*inLarge); }, [&] { CheckAndSave(*inSmall); });
});

const Benchmark BillLines("bill-lines", [] {
    Tu_session& session = BenchSession(CompanySize::Small);
    Compare(
        "bill-lines", [&] { CheckAndSave(*CreditSale(session, 500)); }, [&] { CheckAndSave(*CreditSale(session, 50)); },
        3);
});

// Set for the process that makes the company of kept sales anew before the others look for it.
constexpr const char* AnewVariable = "TARVO_BENCH_ANEW";

// In a process of its own: logs in, says "ready", and on a line from the benchmark saves its sales. Sales that are
// kept are new ones each time, in the company of their own, and the process then tells how long each save took
// ("took" and milliseconds) and how many were refused ("refused"); the others are undone in the small company.
void SaveWhenTold(int saves, bool keep = false)
{
    if (keep && qEnvironmentVariableIsSet(AnewVariable))
        RemoveBenchCompany(CompanySize::Kept);
    Tu_session& session = BenchSession(keep ? CompanySize::Kept : CompanySize::Small);
    const auto bill = CreditSale(session, 10);
    // Sales that are kept are made before the others start, so that the processes meet at the books' lock.
    std::vector<std::unique_ptr<TBC_bill>> sales;
    for (int save = 0; keep && save < saves; ++save)
        sales.push_back(CreditSale(session, 10));
    std::printf("ready\n");
    std::fflush(stdout);
    std::getchar();
    QStringList took;
    int refused = 0;
    for (int save = 0; save < saves; ++save) {
        if (!keep) {
            CheckAndSave(*bill);
            continue;
        }
        QElapsedTimer timer;
        timer.start();
        try {
            refused += !sales[std::size_t(save)]->SaveData({.CheckDataVaildation = false});
        } catch (const EAccountException&) {
            ++refused;
        }
        took << QString::number(double(timer.nsecsElapsed()) / 1e6, 'f', 1);
    }
    if (keep)
        std::printf("took %s\nrefused %d\n", qPrintable(took.join(' ')), refused);
}

// What processes that saved at once tell of their saves.
struct Saving
{
    double Each = 0;  // milliseconds of the whole run for each save
    QList<double> Took;
    int Refused = 0;

    double Longest() const { return Took.isEmpty() ? 0 : *std::ranges::max_element(Took); }
    // The time within which 99 saves in 100 ended.
    double P99() const
    {
        if (Took.isEmpty())
            return 0;
        QList<double> sorted = Took;
        std::ranges::sort(sorted);
        return sorted[qsizetype(std::ceil(0.99 * double(sorted.size()))) - 1];
    }
};

// The saves of one process each through these servers at once, each process saving that many.
Saving SaveInProcesses(const QList<int>& ports, const QString& benchmark = "saves-64", int savesEach = SavesEach,
                       bool anew = false)
{
    std::vector<std::unique_ptr<QProcess>> savers;
    for (const int port : ports) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(BenchPortVariable, QString::number(port));
        environment.insert(SaverVariable, QString::number(savesEach));
        if (anew)
            environment.insert(AnewVariable, "1");
        // Processes that are given other servers must not share their settings.
        environment.insert(BenchHomeVariable, QString("%1/stations/%2").arg(BenchFolder()).arg(savers.size()));
        auto& saver = *savers.emplace_back(std::make_unique<QProcess>());
        saver.setProcessEnvironment(environment);
        saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        saver.start(QCoreApplication::applicationFilePath(), {benchmark});
    }
    for (const auto& saver : savers) {
        while (!saver->canReadLine())
            if (!saver->waitForReadyRead(600'000))
                throw Exception("A saving process did not start");
        if (saver->readLine() != "ready\n")
            throw Exception("A saving process did not log in");
    }
    QElapsedTimer timer;
    timer.start();
    // Written out at once: a process's input otherwise waits for the event loop, or for the wait on that process,
    // and the processes would save one after another.
    for (const auto& saver : savers) {
        saver->write("go\n");
        saver->waitForBytesWritten(10'000);
    }
    Saving saving;
    for (const auto& saver : savers) {
        if (!saver->waitForFinished(600'000) || saver->exitStatus() != QProcess::NormalExit || saver->exitCode() != 0)
            throw Exception("A saving process failed");
        for (const QString& line : QString::fromUtf8(saver->readAll()).split('\n', Qt::SkipEmptyParts)) {
            if (line.startsWith("took "))
                for (const QString& each : line.mid(5).split(' ', Qt::SkipEmptyParts))
                    saving.Took << each.toDouble();
            else if (line.startsWith("refused "))
                saving.Refused += line.mid(8).toInt();
        }
    }
    saving.Each = double(timer.nsecsElapsed()) / 1e6 / (double(ports.size()) * savesEach);
    return saving;
}

double SaveInProcesses(int processes)
{
    return SaveInProcesses(QList<int>(processes, BenchServer().Port)).Each;
}

// Sales of ten lines saved by 64 processes at once, each save against one process saving alone.
const Benchmark Saves64("saves-64", [] {
    if (const int saves = qEnvironmentVariableIntValue(SaverVariable)) {
        SaveWhenTold(saves);
        return;
    }
    BenchSession(CompanySize::Small);  // made before the processes look for it
    const double alone = SaveInProcesses(1);
    const double together = SaveInProcesses(64);
    PrintMeasure("saves-64", together, alone, "ms");
    PrintMeasure("saves-64 per second", 1000 / together, 1000 / alone, "");
});

// Sales of ten lines, kept, by 6, 12, 24 and 48 processes at once: a third through each node of a cluster of three,
// against all of them through one server. Each count also tells how many saves were refused, the longest save and the
// time within which 99 saves in 100 ended. The sales are kept in a company of their own, on the server and on the
// cluster, which each run makes anew: the small company, which other measures read, stays as it was, and every run
// saves into the same books.
const Benchmark SavesCluster("saves-cluster", [] {
    if (const int saves = qEnvironmentVariableIntValue(SaverVariable)) {
        SaveWhenTold(saves, true);
        return;
    }
    if (LocalCluster::Provider().isEmpty()) {
        std::printf("saves-cluster: skipped, since the package galera-4 is not installed\n");
        return;
    }
    RemoveBenchCompany(CompanySize::Kept);
    BenchSession(CompanySize::Kept);  // made before the processes look for it
    const LocalCluster cluster({.Folder = BenchFolder() + "/cluster",
                                .Password = BenchServer().Password,
                                .Nodes = 3,
                                .Arguments = {"--innodb-buffer-pool-size=512M", "--max-connections=1000"}});
    QList<int> nodes;
    for (int node = 0; node < cluster.Size(); ++node)
        nodes << cluster.Settings(node).Port;
    // The first process makes the company on the cluster anew before the others look for it.
    SaveInProcesses({nodes.first()}, "saves-cluster", 1, true);
    // About as many saves in each run, so that the longest and the 99th in a hundred are read from some hundreds.
    constexpr int SavesInARun = 480;
    for (const int processes : OncePass() ? QList<int>{6} : QList<int>{6, 12, 24, 48}) {
        const int each = OncePass() ? 2 : SavesInARun / processes;
        QList<int> spread;
        while (spread.size() < processes)
            spread += nodes;
        const Saving alone = SaveInProcesses(QList<int>(processes, BenchServer().Port), "saves-cluster", each);
        const Saving through = SaveInProcesses(spread.mid(0, processes), "saves-cluster", each);
        const QString name = processes == 6 ? QString("saves-cluster") : QString("saves-cluster %1").arg(processes);
        PrintMeasure(name, through.Each, alone.Each, "ms");
        PrintMeasure(name + " per second", 1000 / through.Each, 1000 / alone.Each, "");
        for (const auto& [where, saving] : {std::pair{"cluster", &through}, std::pair{"one server", &alone}})
            std::printf("  %d processes through %s: %d refused of %lld, longest %.0f ms, 99 in 100 within %.0f ms\n",
                        processes, where, saving->Refused, qint64(saving->Took.size()), saving->Longest(),
                        saving->P99());
        std::fflush(stdout);
    }
});

}  // namespace
