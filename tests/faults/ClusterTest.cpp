// A company on a cluster of three nodes. Processes save bills and receipts through every node at once, and one node is
// killed and started again in the middle. Every save that was confirmed is then on every node, no number is used
// twice or skipped, the books are sound and the same on every node, and no save is refused.
#include "accounts/vouchers/Bond.h"
#include "core/DatabaseLogin.h"
#include "core/IniOption.h"
#include "core/dump/Dump.h"
#include "core/sql/SqlThread.h"
#include "core/sql/Transaction.h"
#include "core/sql/WorkTables.h"
#include "database/LocalCluster.h"
#include "documents/lines/BillDetail.h"
#include "migration/AccountUpdate.h"
#include "migration/Migration.h"
#include "platform/Descriptors.h"
#include "platform/Files.h"
#include "session/BC_Usersession.h"
#include "session/options/Options.h"
#include "support/Bills.h"
#include "support/Books.h"
#include "support/CompanyDatabaseTest.h"
#include "support/core/ChildProcess.h"
#include "support/core/CommitRelay.h"
#include "support/core/TestProcess.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <csignal>
#include <future>
#include <ranges>

using namespace Template;

namespace {

constexpr int Nodes = 3, StationsPerNode = 8, KilledNode = 2;
// Saves that every station confirms before the kill, and again after the node is back.
constexpr int SavesBetween = 10;
constexpr double Price = 10, Paid = 4;
constexpr int WaitMilliseconds = 300'000;

void Say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Arguments: the node's port, the password of the servers, the station's number, the file that ends the saving, then
// the client, its account and its link, the material and its unit. Tells of each save on a line of its own: "bill"
// or "receipt" with the id, "refused" with the message, then how long the save took and when each of its tries met a
// conflict or a node that was not ready, "lost" with the message when the answer of its commit was lost and it was not
// saved, "lost unknown bill" or "lost unknown receipt" when it is not known to be, or "failed" with the error.
const ChildWork SaveThroughANode("save-through-a-node", [](const QStringList& arguments) {
    const auto number = [&](int index) { return arguments.at(index).toInt(); };
    // A home of its own, whose settings name the node.
    const QString home = qEnvironmentVariable("TARVO_HOME") + "/station-" + arguments.at(2);
    qputenv("TARVO_HOME", home.toUtf8());
    TIni_option settings;
    settings.SetServer("127.0.0.1");
    settings.SetMysqlCOM_Port(arguments.at(0));
    SaveDatabaseLogin({"root", arguments.at(1)});

    Tu_session own({.AppDir = ProgramFolder()});
    QString message;
    own.SetClassExternalEvents({.ErrorMsg = [&](const QString& text) { message = text; }});
    own.ConnectToCompany(CompanyDatabaseTest::CompanyId);
    own.authenticate(CompanyDatabaseTest::AdminName, CompanyDatabaseTest::AdminPassword);
    TestCompany company(*own.Connection);
    company.Session = &own;
    const TestMaterial oil{number(7), {number(8)}};

    const auto attempt = [&](const char* kind, const std::function<int()>& save) {
        message.clear();
        // What the save met on its way, should it be refused: the seconds since it began, and the error of each try
        // that was run again or given up.
        QElapsedTimer took;
        took.start();
        QStringList met;
        Tconnection& connection = *own.Connection;
        const auto logged = connection.OnError;
        const auto restore = qScopeGuard([&] { connection.OnError = logged; });
        connection.OnError = [&](const EDatabaseError& error) {
            if (logged)
                logged(error);
            if (IsLockConflict(error) || error.Code == DatabaseErrorCode::NodeNotReady)
                met << QString("%1@%2").arg(error.Code).arg(took.elapsed() / 1000.0, 0, 'f', 2);
        };
        const auto refused = [&](const QString& text) {
            Say("refused " + text +
                QString(" [after %1 s, %2 failed tries: %3]")
                    .arg(took.elapsed() / 1000.0, 0, 'f', 2)
                    .arg(met.size())
                    .arg(met.join(' ')));
        };
        try {
            if (const int id = save())
                Say(QString("%1 %2").arg(kind).arg(id));
            else
                refused(message);
        } catch (const EAccountException& refusal) {
            // A save whose commit went unanswered was not confirmed, and is no refusal of the books' lock.
            if (refusal.ErrorCode == DatabaseErrorCode::CommitNotStored)
                Say("lost " + refusal.Message());
            else if (refusal.ErrorCode == DatabaseErrorCode::CommitUnknown)
                Say(QString("lost unknown %1 %2").arg(kind, refusal.Message()));
            else
                refused(refusal.Message());
        } catch (const std::exception& error) {
            // The node is gone: the station waits for it, as a device does.
            Say(QString("failed ") + error.what());
            QThread::msleep(100);
        }
    };
    while (!QFile::exists(arguments.at(3))) {
        attempt("bill", [&] {
            const auto bill = company.NewBill(SalesBill, number(4), {{oil, 1, Price}});
            return bill->SaveData() ? bill->bill_id : 0;
        });
        attempt("receipt", [&] {
            TBC_Bond receipt(own);
            receipt.Clear();
            receipt.SetBond_Type_ID(Receipt);
            receipt.Acc_moneymovesList.Add({.FMM_Acc_Id = number(5), .FMM_Val = -Paid, .FClient_accid = number(6)});
            receipt.Acc_moneymovesList.Add({Cash, Paid});
            return receipt.SaveData() ? receipt.Bn_Id : 0;
        });
    }
});

struct Station
{
    int Node = 0;
    std::unique_ptr<QProcess> Process;
    QStringList Lines;

    void Read()
    {
        while (Process->canReadLine())
            Lines << QString::fromUtf8(Process->readLine()).trimmed();
    }
    int Confirmed() const
    {
        return int(std::ranges::count_if(
            Lines, [](const QString& line) { return line.startsWith("bill ") || line.startsWith("receipt "); }));
    }
};

class Cluster : public DatabaseTest
{
protected:
    void SetUp() override
    {
        if (LocalCluster::Provider().isEmpty())
            GTEST_SKIP() << "The package galera-4 is not installed, so there is no cluster to save through.";
        FCluster = std::make_unique<LocalCluster>(
            LocalCluster::Options{.Folder = ScratchFolder() + "/cluster", .Password = Password, .Nodes = Nodes});
        MakeTestCompany(FCluster->Settings(0));
    }
    void TearDown() override
    {
        FCluster.reset();
        QDir(ScratchFolder() + "/cluster").removeRecursively();
    }

    ConnectionSettings Company(int node) const
    {
        return FCluster->Settings(node, CompanyDatabaseTest::CompanyDatabase);
    }

    // Locks the table `lag` on the third node through the connection given, and makes the cluster's next transaction
    // wait there for it: the transactions after it wait in turn, until the table is unlocked.
    void LagTheThirdNode(Tconnection& laggard)
    {
        laggard.Execute("lock tables lag write");
        Tconnection(Company(1)).Execute("update lag set n = n + 1");
        for (const QDeadlineTimer deadline(WaitMilliseconds / 10);
             laggard.RunSelect("select count(*) from information_schema.processlist "
                               "where state = 'Waiting for table metadata lock'",
                               0) == 0;) {
            ASSERT_FALSE(deadline.hasExpired()) << "the third node does not lag";
            QThread::msleep(10);
        }
    }

    // A list whose worker would write a row of `written` and read the table, through the station's balancer, which
    // sends it to the third node. Once `waits` tells that the worker's new link waits there, the list is closed: that
    // returns at once, long before the wait would end by itself, and the worker has run nothing of its work and
    // delivered nothing.
    void CloseAListWhileItsWorkerWaitsForTheThirdNode(CommitRelay& balancer, Tconnection& station,
                                                      const std::function<bool()>& waits)
    {
        balancer.SendNewLinksTo({FCluster->Settings(2).Port});
        auto list = std::make_unique<QObject>();
        std::atomic<bool> worked = false, delivered = false;
        TQuery query(station, "select count(*) from written");
        query.Open({.RunThreaded = true,
                    .ThreadName = "the closed list",
                    .Work =
                        [&](TQuery& rows) {
                            worked = true;
                            rows.TConnection().Execute("insert into written values (1)");
                            rows.Open();
                        },
                    .OnResult = [&](TQuery&) { delivered = true; },
                    .Owner = list.get()});
        for (const QDeadlineTimer deadline(WaitMilliseconds / 10); !waits();) {
            ASSERT_FALSE(deadline.hasExpired()) << "the worker does not wait for the third node";
            QThread::msleep(5);
        }

        QElapsedTimer closing;
        closing.start();
        list.reset();
        const qint64 took = closing.elapsed();
        std::printf("the list closed in %lld ms\n", took);
        EXPECT_LT(took, 2000);
        EXPECT_NE(TSQLThread::ThreadStatus("the closed list"), qtsRunning);
        EXPECT_FALSE(worked);
        EXPECT_FALSE(delivered);
    }

    // After CloseAListWhileItsWorkerWaitsForTheThirdNode, once the node can go on.
    void ExpectNothingWritten()
    {
        FCluster->WaitUntilSynced();
        for (int node = 0; node < Nodes; ++node) {
            SCOPED_TRACE(testing::Message() << "node " << node + 1);
            EXPECT_EQ(Tconnection(Company(node)).RunSelect("select count(*) from written", -1), 0);
        }
    }

    // Stations that each save through the port given, until told to stop.
    std::vector<Station> StartStations(const std::vector<int>& ports, const TestClient& client, const TestMaterial& oil,
                                       const QString& stop)
    {
        // A test before this one may have stopped its own.
        QFile::remove(stop);
        std::vector<Station> stations;
        for (std::size_t each = 0; each < ports.size(); ++each) {
            Station& station = stations.emplace_back(Station{.Node = int(each)});
            station.Process = SaveThroughANode.Start(
                {QString::number(ports[each]), Password, QString::number(stations.size()), stop,
                 QString::number(client.Id), QString::number(client.Account), QString::number(client.AccountLink),
                 QString::number(oil.Id), QString::number(oil.Unit())});
        }
        return stations;
    }

    void StopStations(std::vector<Station>& stations, const QString& stop)
    {
        ReplaceFile(stop, "");
        for (Station& station : stations) {
            ASSERT_TRUE(station.Process->waitForFinished(WaitMilliseconds));
            station.Read();
            EXPECT_EQ(station.Process->exitCode(), 0) << station.Lines.join('\n').toStdString();
        }
        FCluster->WaitUntilSynced();
    }

    // Every node holds each bill and receipt that a station confirmed, and no other.
    void ExpectStoredAsConfirmed(const std::vector<Station>& stations)
    {
        IdList bills, receipts;
        for (const Station& station : stations)
            for (const QString& line : station.Lines) {
                if (line.startsWith("bill "))
                    bills << line.section(' ', 1).toInt();
                if (line.startsWith("receipt "))
                    receipts << line.section(' ', 1).toInt();
            }
        for (int node = 0; node < Nodes; ++node) {
            SCOPED_TRACE(testing::Message() << "node " << node + 1);
            Tconnection db(Company(node));
            EXPECT_EQ(db.RunSelect(Sql("select count(*) from bill where Bill_ID in {}", bills), 0), bills.size());
            EXPECT_EQ(db.RunSelect(Sql("select count(*) from acc_bonds where Bn_Id in {}", receipts), 0),
                      receipts.size());
            EXPECT_EQ(db.RunSelect(Sql("select count(*) from bill where Bill_Type_ID = {}", SalesBill), 0),
                      bills.size());
            EXPECT_EQ(db.RunSelect(Sql("select count(*) from acc_bonds where Bond_Type_ID = {}", Receipt), 0),
                      receipts.size());
            ExpectSoundBooks(db);
        }
        std::printf("%lld bills and %lld receipts confirmed\n", qint64(bills.size()), qint64(receipts.size()));
    }

    const QString Password = QUuid::createUuid().toString(QUuid::Id128);
    std::unique_ptr<LocalCluster> FCluster;

    // Until every station, but those on a node that is down, has confirmed that many saves more than it had.
    void WaitForSaves(std::vector<Station>& stations, int more, int nodeDown = -1)
    {
        std::vector<int> wanted;
        for (Station& station : stations)
            wanted.push_back(station.Confirmed() + (station.Node == nodeDown ? 0 : more));
        const QDeadlineTimer deadline(WaitMilliseconds);
        for (std::size_t index = 0; index < stations.size(); ++index) {
            Station& station = stations[index];
            while (station.Confirmed() < wanted[index]) {
                ASSERT_FALSE(deadline.hasExpired()) << "station " << index << " saved no more:\n"
                                                    << station.Lines.join('\n').right(2000).toStdString();
                ASSERT_NE(station.Process->state(), QProcess::NotRunning) << station.Lines.join('\n').toStdString();
                station.Process->waitForReadyRead(50);
                for (Station& each : stations)
                    each.Read();
            }
        }
    }
};

}  // namespace

TEST_F(Cluster, SavesThroughEveryNodeKeepTheirNumbersWhileANodeIsKilled)
{
    // Conflicts between the nodes undo and repeat saves; the parent's own connections meet the kill only.
    ExpectDatabaseError(DatabaseErrorCode::Deadlock);
    LocalCluster& cluster = *FCluster;
    const QString& password = Password;
    Tconnection first(Company(0));
    TestCompany company(first);
    const TestMaterial oil = company.AddMaterial({.Name = "Oil"});
    const TestClient client = company.AddClient();

    const QString stop = ScratchFolder() + "/stop-saving";
    std::vector<Station> stations;
    for (int node = 0; node < Nodes; ++node)
        for (int each = 0; each < StationsPerNode; ++each) {
            Station& station = stations.emplace_back(Station{.Node = node});
            station.Process = SaveThroughANode.Start(
                {QString::number(cluster.Settings(node).Port), password, QString::number(stations.size()), stop,
                 QString::number(client.Id), QString::number(client.Account), QString::number(client.AccountLink),
                 QString::number(oil.Id), QString::number(oil.Unit())});
        }
    WaitForSaves(stations, SavesBetween);
    cluster.Kill(KilledNode);
    WaitForSaves(stations, SavesBetween, KilledNode);
    cluster.Restart(KilledNode);
    WaitForSaves(stations, SavesBetween);
    ReplaceFile(stop, "");
    for (Station& station : stations) {
        ASSERT_TRUE(station.Process->waitForFinished(WaitMilliseconds));
        station.Read();
        EXPECT_EQ(station.Process->exitCode(), 0) << station.Lines.join('\n').toStdString();
    }
    cluster.WaitUntilSynced();

    IdList bills, receipts;
    QStringList refused;
    // A save whose commit was under way through the node as it was killed may have been stored or not, and was
    // reported as such: the node that could tell is gone.
    qint64 unknownBills = 0, unknownReceipts = 0;
    for (const Station& station : stations)
        for (const QString& line : station.Lines) {
            if (line.startsWith("refused"))
                refused << line;
            unknownBills += line.startsWith("lost unknown bill ");
            unknownReceipts += line.startsWith("lost unknown receipt ");
            if (station.Node != KilledNode) {
                EXPECT_FALSE(line.startsWith("failed")) << line.toStdString();
            }
            if (line.startsWith("bill "))
                bills << line.section(' ', 1).toInt();
            if (line.startsWith("receipt "))
                receipts << line.section(' ', 1).toInt();
        }

    QStringList checksums;
    for (int node = 0; node < Nodes; ++node) {
        SCOPED_TRACE(testing::Message() << "node " << node + 1);
        Tconnection db(Company(node));
        EXPECT_EQ(db.RunSelect(Sql("select count(*) from bill where Bill_ID in {}", bills), 0), bills.size());
        EXPECT_EQ(db.RunSelect(Sql("select count(*) from acc_bonds where Bn_Id in {}", receipts), 0), receipts.size());
        // Nor is a save stored that was not confirmed, unless it was reported as not known to be.
        const qint64 unconfirmedBills =
            db.RunSelect(Sql("select count(*) from bill where Bill_Type_ID = {}", SalesBill), qint64(0)) - bills.size();
        const qint64 unconfirmedReceipts =
            db.RunSelect(Sql("select count(*) from acc_bonds where Bond_Type_ID = {}", Receipt), qint64(0)) -
            receipts.size();
        EXPECT_GE(unconfirmedBills, 0);
        EXPECT_LE(unconfirmedBills, unknownBills) << "a bill stored that was reported as not saved";
        EXPECT_GE(unconfirmedReceipts, 0);
        EXPECT_LE(unconfirmedReceipts, unknownReceipts) << "a receipt stored that was reported as not saved";
        for (const Sql& numbers : {Sql("select bill_tid as number from bill where Bill_Type_ID = {}", SalesBill),
                                   Sql("select Bn_Origin as number from acc_bonds where Bond_Type_ID = {}", Receipt)}) {
            const TQuery counted = db.Query(Sql("select count(*) as saved, count(distinct number) as different, "
                                                "max(number) - min(number) + 1 as span from ({}) as numbers",
                                                numbers));
            EXPECT_EQ(counted["different"].AsInteger(), counted["saved"].AsInteger()) << "a number used twice";
            EXPECT_EQ(counted["span"].AsInteger(), counted["saved"].AsInteger()) << "a number skipped";
        }
        ExpectSoundBooks(db);
        QStringList sums;
        for (const Row& row : db.Query("checksum table bill, bill_detail, acc_bonds, acc_moneymoves, acc_account"))
            sums << row[1].AsString();
        checksums << sums.join(' ');
    }
    EXPECT_EQ(checksums.count(checksums.first()), Nodes) << "the nodes differ: " << checksums.join(" / ").toStdString();
    EXPECT_GE(bills.size(), Nodes * StationsPerNode * SavesBetween);
    // Stations that save without a pause all take the one lock of the books: one that loses again and again claims it.
    EXPECT_EQ(refused.join('\n'), "");
    const auto [fewest, most] = std::ranges::minmax(stations | std::views::transform(&Station::Confirmed));
    std::printf("%lld bills and %lld receipts confirmed, %lld refused; %d to %d by each station\n",
                qint64(bills.size()), qint64(receipts.size()), qint64(refused.size()), fewest, most);
}

// Stations open a company of the release before at once, one through each node: one updates it while the others wait,
// and then find nothing left to do, and the guard is given back.
TEST_F(Cluster, StationsOpenAnOlderCompanyAtOnceThroughEveryNode)
{
    ExpectDatabaseError(DatabaseErrorCode::Deadlock);
    Tconnection(Company(0)).Execute(R"(alter table books_lock drop column books_lock_writes,
                                           drop column books_claim, drop column books_claim_until;
                                       drop table books_queue;
                                       delete from update_database where update_id in (6, 8, 11);
                                       delete from installed_versions)");
    FCluster->WaitUntilSynced();
    const auto update = [&](int node) {
        Tconnection station(Company(node));
        Migration migration(station, CompanyPlan());
        for (const Migration::Job& job : migration.CompanyJobs(ProgramFolder(), false))
            job();
    };
    std::vector<std::future<void>> others;
    for (int node = 1; node < Nodes; ++node)
        others.push_back(std::async(std::launch::async, update, node));
    EXPECT_NO_THROW(update(0));
    for (auto& other : others)
        EXPECT_NO_THROW(other.get());

    FCluster->WaitUntilSynced();
    for (int node = 0; node < Nodes; ++node) {
        SCOPED_TRACE(testing::Message() << "node " << node + 1);
        Tconnection db(Company(node));
        EXPECT_EQ(db.RunSelect("select count(*) from update_database where update_id in (6, 8, 11)", 0), 3);
        EXPECT_TRUE(db.CheckIfQueryHaveResult("show columns from books_lock like 'books_lock_writes'"));
        EXPECT_TRUE(db.CheckIfQueryHaveResult("show columns from books_lock like 'books_claim'"));
        EXPECT_TRUE(db.CheckTableIfExits("books_queue"));
        EXPECT_EQ(db.RunSelect("select count(*) from station_guards", -1), 0);
    }
}

// A node undoes a transaction for another node's write while it waits between two statements. Whatever the program
// sends next, the undoing of an inner scope or the drop of a work table, the cause reaches the outermost scope, so
// that the save is tried again, and nothing sent after it is written on its own.
TEST_F(Cluster, ATransactionUndoneByAnotherNodeTellsWhyWhateverComesNext)
{
    ExpectDatabaseError(DatabaseErrorCode::Deadlock);
    Tconnection here(Company(0)), there(Company(1)), watch(Company(0));
    here.Execute("create table undone (id int primary key, mark int not null) comment = 'A test''s own'");
    here.Execute("insert into undone values (1, 0)");
    FCluster->WaitUntilSynced();
    watch.Execute("set session wsrep_sync_wait = 1");
    const auto writtenThroughAnotherNode = [&] {
        there.Execute("update undone set mark = mark + 1 where id = 1");
        // Once this node has applied it, the transaction that held the row here is undone.
        watch.RunSelect("select mark from undone where id = 1", 0);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> meetings{
        {"an inner scope that ends without a commit",
         [&] {
             Transaction inner(here);
             writtenThroughAnotherNode();
         }},
        {"a work table that is dropped",
         [&] {
             WorkTables tables(here);
             tables.Create("scratch", "select 1 as a");
             writtenThroughAnotherNode();
         }},
    };
    for (const auto& [meeting, meet] : meetings) {
        SCOPED_TRACE(meeting);
        int code = 0;
        try {
            Transaction outer(here);
            here.Execute("update undone set mark = 100 where id = 1");
            meet();
            here.Execute("insert into undone values (2, 0)");
            outer.Commit();
        } catch (const EDatabaseError& error) {
            code = error.Code;
        }
        EXPECT_EQ(code, DatabaseErrorCode::Deadlock);
        EXPECT_EQ(watch.RunSelect("select count(*) from undone where id <> 1 or mark = 100", -1), 0);
        here.Execute("delete from undone where id <> 1");
    }
}

// Stations save through relays in front of every node, which cut the answer of every third commit, or the commit
// itself before it reaches the node. Each save is reported as what became of it: every one that was stored is
// confirmed, the others are refused as not saved, and none is stored twice.
TEST_F(Cluster, SavesWhoseCommitIsCutOffAreReportedAsWhatBecameOfThem)
{
    ExpectDatabaseError(DatabaseErrorCode::Deadlock);
    Tconnection first(Company(0));
    TestCompany company(first);
    const TestMaterial oil = company.AddMaterial({.Name = "Oil"});
    const TestClient client = company.AddClient();
    std::vector<std::unique_ptr<CommitRelay>> relays;
    std::vector<int> ports;
    for (int node = 0; node < Nodes; ++node) {
        relays.push_back(std::make_unique<CommitRelay>(FCluster->Settings(node).Port));
        ports.push_back(relays.back()->Port());
    }
    const QString stop = ScratchFolder() + "/stop-saving";
    std::vector<Station> stations = StartStations(ports, client, oil, stop);
    // Once the stations have logged in.
    WaitForSaves(stations, 1);
    for (int node = 0; node < Nodes; ++node)
        relays[node]->ArmEvery(3, node == Nodes - 1 ? CommitRelay::Fault::CutCommit : CommitRelay::Fault::CutAnswer);
    WaitForSaves(stations, SavesBetween);
    StopStations(stations, stop);

    for (int node = 0; node < Nodes; ++node)
        EXPECT_GT(relays[node]->Strikes(), 0) << "node " << node + 1;
    int lost = 0;
    for (const Station& station : stations)
        for (const QString& line : station.Lines) {
            EXPECT_FALSE(line.startsWith("failed") || line.startsWith("refused")) << line.toStdString();
            lost += line.startsWith("lost");
        }
    EXPECT_GT(lost, 0);
    ExpectStoredAsConfirmed(stations);
}

// HAProxy in front of the nodes as docs/server.md sets it up, with its check of each node's state: a node that hangs
// is counted down within seconds, the sessions through it are closed, so that their devices open new ones, and new
// sessions reach the nodes that answer.
TEST_F(Cluster, ABalancerThatAsksEachNodeItsStateLeavesAHungNodeOut)
{
    const QString haproxy = QStandardPaths::findExecutable("haproxy", {"/usr/sbin", "/usr/bin"});
    if (haproxy.isEmpty())
        GTEST_SKIP() << "The package haproxy is not installed.";
    ExpectDatabaseError(DatabaseErrorCode::ConnectionLost);
    ExpectDatabaseError(DatabaseErrorCode::ServerGone);
    ExpectDatabaseError("Can't connect");
    const QString checkPassword = QUuid::createUuid().toString(QUuid::Id128);
    Tconnection(Company(0)).Execute(Sql("create user node_check@'127.0.0.1' identified by {}", checkPassword));
    FCluster->WaitUntilSynced();

    // The check and its account, as an administrator places them.
    const QString folder = ScratchFolder() + "/balancer";
    QDir().mkpath(folder);
    QFile::remove(folder + "/node-synced");
    ASSERT_TRUE(QFile::copy(SourceFolder() + "scripts/haproxy/node-synced", folder + "/node-synced"));
    ReplaceFile(folder + "/node-check.cnf", "[client]\nuser=node_check\npassword=" + checkPassword.toUtf8() + "\n");
    ConnectionSettings through = Company(0);
    through.Port = PrivateServer::FreePort();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TARVO_BALANCER", QString("127.0.0.1:%1").arg(through.Port));
    environment.insert("TARVO_NODE_CHECK", folder + "/node-synced");
    for (int node = 0; node < Nodes; ++node)
        environment.insert(QString("TARVO_NODE%1").arg(node + 1),
                           QString("127.0.0.1:%1").arg(FCluster->Settings(node).Port));
    QProcess balancer;
    balancer.setProcessEnvironment(environment);
    balancer.setProcessChannelMode(QProcess::MergedChannels);
    EndWithThisProcess(balancer);
    balancer.start(haproxy, {"-db", "-f", SourceFolder() + "scripts/haproxy/haproxy.cfg"});
    ASSERT_TRUE(balancer.waitForStarted());
    const auto end = qScopeGuard([&] {
        balancer.terminate();
        balancer.waitForFinished();
    });
    const auto told = [&] {
        balancer.waitForReadyRead(200);
        return balancer.readAll().toStdString();
    };
    // Once it has found the nodes up.
    for (const QDeadlineTimer deadline(WaitMilliseconds / 10); !Tconnection(through).RunCommand("do 1");) {
        ASSERT_FALSE(deadline.hasExpired()) << told();
        QThread::msleep(200);
    }

    // Sessions through it, which it shares among the nodes: some are on the node that is to hang.
    const int hungPort = FCluster->Settings(0).Port;
    std::vector<std::unique_ptr<Tconnection>> sessions, onTheHungNode;
    for (int each = 0; each < 3 * Nodes; ++each) {
        auto session = std::make_unique<Tconnection>(through);
        (session->RunSelect("select @@port", 0) == hungPort ? onTheHungNode : sessions).push_back(std::move(session));
    }
    ASSERT_FALSE(onTheHungNode.empty());
    const qint64 hung = FCluster->ProcessId(0);
    StopProcess(hung);
    const auto goOn = qScopeGuard([&] { ContinueProcess(hung); });
    QElapsedTimer clock;
    clock.start();
    constexpr int CountedDownMs = 8'000;
    // A session through the hung node is closed, or is found closed, and the next statement opens another one,
    // which reaches a node that answers.
    for (const auto& session : onTheHungNode) {
        auto asked = std::async(std::launch::async, [&] {
            try {
                return session->RunSelect("select @@port", 0);
            } catch (const EDatabaseError&) {
                return session->RunSelect("select @@port", 0);
            }
        });
        if (asked.wait_for(std::chrono::milliseconds(3 * CountedDownMs)) != std::future_status::ready) {
            ContinueProcess(hung);
            ADD_FAILURE() << "a session through the hung node was kept open\n" << told();
        }
        EXPECT_NE(asked.get(), hungPort);
    }
    EXPECT_LT(clock.elapsed(), CountedDownMs) << told();
    // The cluster takes some seconds to count the hung node out, and then answers on the others.
    Tconnection fresh(through);
    EXPECT_NE(fresh.RunSelect("select @@port", 0), hungPort);
    EXPECT_TRUE(fresh.RunCommand(Sql("update books_lock set books_lock_writes = books_lock_writes where lock_id = 1")));
    std::printf("the hung node was left out after %lld ms\n", clock.elapsed());
    ContinueProcess(hung);
    FCluster->WaitUntilSynced();
}

// Two devices reopen one receipt, each through a node of its own, and both change it, one after the other and without
// waiting for the cluster to carry the first change: the second is refused, whichever node saves first, and the first
// stays on every node.
TEST_F(Cluster, TwoDevicesOnTwoNodesNeverSaveOverEachOther)
{
    ExpectDatabaseError(DatabaseErrorCode::Deadlock);
    Tconnection first(Company(0));
    TestCompany company(first);
    const TestClient client = company.AddClient();
    const auto device = [&](int node) {
        TIni_option settings;
        settings.SetServer("127.0.0.1");
        settings.SetMysqlCOM_Port(QString::number(FCluster->Settings(node).Port));
        SaveDatabaseLogin({"root", Password});
        auto session = std::make_unique<Tu_session>(SessionSetup{.AppDir = ProgramFolder()});
        session->ConnectToCompany(CompanyDatabaseTest::CompanyId);
        session->authenticate(CompanyDatabaseTest::AdminName, CompanyDatabaseTest::AdminPassword);
        // Edits are granted without a lock, as while the application server is away.
        session->Options->SaveOption("DisableEditlist", "1", OptionTable::Company);
        session->Options->loadoption(true);
        return session;
    };
    const auto one = device(0), other = device(1);
    for (const bool oneFirst : {true, false}) {
        SCOPED_TRACE(oneFirst ? "the first node saves first" : "the second node saves first");
        TBC_Bond receipt(*one);
        receipt.Clear();
        receipt.SetBond_Type_ID(Receipt);
        receipt.Acc_moneymovesList.Add(
            {.FMM_Acc_Id = client.Account, .FMM_Val = -10, .FClient_accid = client.AccountLink});
        receipt.Acc_moneymovesList.Add({Cash, 10});
        ASSERT_TRUE(receipt.SaveData());
        FCluster->WaitUntilSynced();

        TBC_Bond here(*one), there(*other);
        for (TBC_Bond* opened : {&here, &there}) {
            opened->LoadBond(receipt.Bn_Id);
            opened->LockOnEdit = true;
            opened->SetEditMode(true);
        }
        TBC_Bond& earlier = oneFirst ? here : there;
        TBC_Bond& later = oneFirst ? there : here;
        earlier.Bn_Note = "first";
        later.Bn_Note = "second";
        EXPECT_TRUE(earlier.SaveData({.Mode = Myedit}));
        int refused = 0;
        try {
            later.SaveData({.Mode = Myedit});
        } catch (const EAccountException& refusal) {
            refused = refusal.ErrorCode;
        }
        EXPECT_EQ(refused, 1406);
        FCluster->WaitUntilSynced();
        for (int node = 0; node < Nodes; ++node)
            EXPECT_EQ(Tconnection(Company(node))
                          .RunSelect(Sql("select bn_Note from acc_bonds where Bn_Id = {}", receipt.Bn_Id), ""),
                      "first")
                << "node " << node + 1;
    }
}

namespace {

// The refusals of a return beyond what its sale still holds, and of a sale cut below what its returns took.
constexpr const char* BeyondWhatIsLeft = "The quantity exceeds what is left on the source bill";
constexpr const char* BelowTheReturn =
    "Oil: A line of this bill cannot go below what the bills made from it, such as its returns, took of it, nor leave "
    "the bill, nor change its item or the price, serial number, expiry date or section by which they took it. Change "
    "those bills first.";
// Of a save that went through.
constexpr int Saved = 0;

struct Outcome
{
    int Code = -100;
    QString Message;
};

Outcome Attempt(TBC_bill& bill, const TProc& alsoWrite = {})
{
    Outcome outcome;
    try {
        outcome.Code = bill.SaveData({.AlsoWrite = alsoWrite}) ? Saved : -100;
    } catch (const EAccountException& refusal) {
        outcome.Code = refusal.ErrorCode;
        outcome.Message = refusal.Message();
    } catch (const Exception& error) {
        outcome.Message = error.what();
    }
    return outcome;
}

// Two saves, each through a node of its own, that hold their node's lock of the books at the same moment, their lines
// checked against what that node has committed: each waits inside its save, on its first try, until the other is there
// too. The one named first then goes on at once, and the other once the first has ended; where neither is named, both
// go on at once and the cluster tells which came first.
class Meeting
{
public:
    enum class First
    {
        Either,
        One,
        Other,
    };
    explicit Meeting(First first) : FFirst(first) {}

    std::pair<Outcome, Outcome> Save(TBC_bill& one, TBC_bill& other)
    {
        const auto run = [this](TBC_bill& bill, int which) {
            return std::async(std::launch::async, [this, &bill, which] {
                const Outcome outcome = Attempt(bill, Hold(which));
                FEnded[which] = true;
                return outcome;
            });
        };
        auto first = run(one, 0);
        auto second = run(other, 1);
        std::pair outcomes{first.get(), second.get()};
        EXPECT_TRUE(FMet[0] && FMet[1]) << "the two saves did not hold their locks at the same moment";
        return outcomes;
    }

private:
    TProc Hold(int which)
    {
        return [this, which, held = std::make_shared<bool>(false)] {
            if (std::exchange(*held, true))
                return;
            ++FArrived;
            const QDeadlineTimer met(std::chrono::seconds(5));
            while (FArrived < 2 && !met.hasExpired())
                QThread::msleep(1);
            FMet[which] = FArrived == 2;
            const int earlier = FFirst == First::One ? 0 : FFirst == First::Other ? 1 : which;
            const QDeadlineTimer ended(std::chrono::seconds(30));
            while (earlier != which && !FEnded[earlier] && !ended.hasExpired())
                QThread::msleep(1);
        };
    }

    const First FFirst;
    std::atomic<int> FArrived = 0;
    std::atomic<bool> FMet[2] = {false, false};
    std::atomic<bool> FEnded[2] = {false, false};
};

// A person's session on a station whose settings name that port, who agrees to whatever a save asks.
std::unique_ptr<Tu_session> StationSession(int port, const QString& password)
{
    TIni_option settings;
    settings.SetServer("127.0.0.1");
    settings.SetMysqlCOM_Port(QString::number(port));
    SaveDatabaseLogin({"root", password});
    auto session = std::make_unique<Tu_session>(SessionSetup{.AppDir = ProgramFolder()});
    session->SetLang_Code("en");
    session->SetClassExternalEvents({.DialogMsg = [](const QString&, bool) { return true; }});
    session->ConnectToCompany(CompanyDatabaseTest::CompanyId);
    session->authenticate(CompanyDatabaseTest::AdminName, CompanyDatabaseTest::AdminPassword);
    return session;
}

// A return of that many oils of the sale, made on the station, not yet saved.
std::unique_ptr<TBC_bill> ReturnOf(Tu_session& station, const TBC_bill& sale, Extended oils)
{
    auto back = std::make_unique<TBC_bill>(station, SalesReturnBill);
    back->SetClassExternalEvents({.DialogMsg = [](const QString&, bool) { return true; }});
    IntArray kept;
    EXPECT_TRUE(back->LoadRef({sale.bill_id}, kept));
    back->bill_detailsList->GetItem(0).SetUnitAmount(oils);
    return back;
}

// The sale opened on the station for a change, cut to that many oils.
std::unique_ptr<TBC_bill> CutOf(Tu_session& station, const TBC_bill& sale, Extended oils)
{
    auto cut = std::make_unique<TBC_bill>(station, SalesBill);
    cut->SetClassExternalEvents({.DialogMsg = [](const QString&, bool) { return true; }});
    EXPECT_TRUE(cut->LoadBill(sale.bill_id));
    cut->LockOnEdit = true;
    cut->SetEditMode(true);
    cut->bill_detailsList->GetItem(0).SetUnitAmount(oils);
    return cut;
}

struct SoldAndReturned
{
    Extended Sold = -1;
    Extended Returned = -1;
    int Returns = -1;
};

SoldAndReturned AsStored(Tconnection& db, const TBC_bill& sale)
{
    const Sql returns(R"(from bill_detail d join bill b on b.Bill_ID = d.Bill_ID
                         where b.Bill_Type_ID = {} and d.bd_Ref_uuid = {})",
                      SalesReturnBill, sale.bill_uuid);
    return {db.RunSelect(Sql("select sum(Amount) from bill_detail where Bill_ID = {}", sale.bill_id), -1.0L),
            db.RunSelect(Sql("select coalesce(sum(d.Amount), 0) {}", returns), -1.0L),
            db.RunSelect(Sql("select count(distinct b.Bill_ID) {}", returns), -1)};
}

// Every node holds the sale at `sold`, `returned` of it in `returns` returns, the bill of `uuid` once, and sound books.
void ExpectEveryNodeHolds(LocalCluster& cluster, const TBC_bill& sale, const SoldAndReturned& expected,
                          const QString& uuid)
{
    for (int node = 0; node < Nodes; ++node) {
        SCOPED_TRACE(testing::Message() << "node " << node + 1);
        Tconnection db(cluster.Settings(node, CompanyDatabaseTest::CompanyDatabase));
        const SoldAndReturned stored = AsStored(db, sale);
        EXPECT_EQ(stored.Sold, expected.Sold);
        EXPECT_EQ(stored.Returned, expected.Returned);
        EXPECT_EQ(stored.Returns, expected.Returns);
        EXPECT_EQ(db.RunSelect(Sql("select count(*) from bill where bill_uuid = {}", uuid), -1), 1);
        ExpectSoundBooks(db);
    }
}

}  // namespace

// Two stations, each through a node of its own, save at the same moment: a cut of a sale of 3 oils to 1 and a return
// of 2 of it, or two returns of 2 of it. Each holds its own node's lock of the books and passes its check there, on
// what that node has committed; the cluster then lets one through and undoes the other, which is tried again, held to
// what the first left, and refused: a return with 1311, the cut with 1392. The refused one writes nothing and keeps
// what was typed; the other is on every node, and never does a sale stand below its returns. Whichever is named to
// commit first, or neither, and whatever the nodes; set to what the other left, the refused one saves.
TEST_F(Cluster, ACutAndAReturnOfOneSaleSavedAtOnceThroughTwoNodesNeverTakeBackMoreThanWasSold)
{
    ExpectDatabaseError(DatabaseErrorCode::Deadlock);
    Tconnection first(Company(0));
    TestCompany company(first);
    const TestMaterial oil = company.AddMaterial({.Name = "Oil"});
    const TestClient client = company.AddClient();
    std::vector<std::unique_ptr<Tu_session>> stations;
    for (int node = 0; node < Nodes; ++node)
        stations.push_back(StationSession(FCluster->Settings(node).Port, Password));
    // Edits are granted without a lock, as while the application server is away, and a sale beyond the stock passes
    // without a question.
    stations[0]->Options->SaveOption("DisableEditlist", "1", OptionTable::Company);
    stations[0]->Options->SaveOption("AlertNegSell", "0", OptionTable::Company);
    FCluster->WaitUntilSynced();
    for (const auto& station : stations)
        station->Options->loadoption(true);

    using First = Meeting::First;
    struct Case
    {
        const char* What;
        bool Cut;  // else a return of 2 beside the other
        First Commits;
        int OneNode, OtherNode;
        int Rounds = 1;
    };
    const Case cases[] = {
        {"the cut first", true, First::One, 0, 1},
        {"the return first", true, First::Other, 1, 2},
        {"the cut and the return at once", true, First::Either, 2, 0, 4},
        {"two returns, one first", false, First::One, 0, 2},
        {"two returns at once", false, First::Either, 1, 2, 4},
    };
    for (const Case& item : cases) {
        int oneWon = 0;
        for (int round = 0; round < item.Rounds; ++round) {
            SCOPED_TRACE(testing::Message() << item.What << ", round " << round + 1);
            Tu_session& one = *stations[item.OneNode];
            Tu_session& other = *stations[item.OtherNode];
            company.Session = &one;
            const auto sale = company.NewBill(SalesBill, client, {{oil, 3, 12}});
            ASSERT_TRUE(sale->SaveData());
            FCluster->WaitUntilSynced();

            const auto mine = item.Cut ? CutOf(one, *sale, 1) : ReturnOf(one, *sale, 2);
            const auto theirs = ReturnOf(other, *sale, 2);
            const auto [mineOutcome, theirsOutcome] = Meeting(item.Commits).Save(*mine, *theirs);
            const bool mineWon = mineOutcome.Code == Saved;
            oneWon += mineWon;
            if (item.Commits != First::Either) {
                EXPECT_EQ(mineWon, item.Commits == First::One);
            }
            const Outcome& won = mineWon ? mineOutcome : theirsOutcome;
            const Outcome& refused = mineWon ? theirsOutcome : mineOutcome;
            EXPECT_EQ(won.Code, Saved) << won.Message.toStdString();
            const bool cutRefused = item.Cut && !mineWon;
            EXPECT_EQ(refused.Code, cutRefused ? 1392 : 1311) << refused.Message.toStdString();
            EXPECT_EQ(refused.Message, cutRefused ? BelowTheReturn : BeyondWhatIsLeft);

            // The refused one wrote nothing and keeps what was typed.
            TBC_bill& refusedBill = mineWon ? *theirs : *mine;
            EXPECT_EQ(refusedBill.bill_detailsList->GetItem(0).UnitAmount(), cutRefused ? 1 : 2);
            if (!cutRefused) {
                EXPECT_EQ(refusedBill.bill_id, 0);
            }
            const SoldAndReturned expected =
                item.Cut ? (mineWon ? SoldAndReturned{1, 0, 0} : SoldAndReturned{3, 2, 1}) : SoldAndReturned{3, 2, 1};
            FCluster->WaitUntilSynced();
            for (int node = 0; node < Nodes; ++node) {
                SCOPED_TRACE(testing::Message() << "node " << node + 1);
                Tconnection db(Company(node));
                const SoldAndReturned stored = AsStored(db, *sale);
                EXPECT_EQ(stored.Sold, expected.Sold);
                EXPECT_EQ(stored.Returned, expected.Returned);
                EXPECT_EQ(stored.Returns, expected.Returns);
                if (!cutRefused) {
                    EXPECT_EQ(
                        db.RunSelect(Sql("select count(*) from bill where bill_uuid = {}", refusedBill.bill_uuid), -1),
                        0);
                }
                ExpectSoundBooks(db);
            }

            // Nothing stays half done: set to what the other left, it saves.
            refusedBill.bill_detailsList->GetItem(0).SetUnitAmount(cutRefused ? 2 : 1);
            const Outcome again = Attempt(refusedBill);
            EXPECT_EQ(again.Code, Saved) << again.Message.toStdString();
            FCluster->WaitUntilSynced();
            for (int node = 0; node < Nodes; ++node) {
                SCOPED_TRACE(testing::Message() << "node " << node + 1 << ", saved again");
                Tconnection db(Company(node));
                const SoldAndReturned stored = AsStored(db, *sale);
                EXPECT_EQ(stored.Sold, cutRefused ? 2 : expected.Sold);
                EXPECT_EQ(stored.Returned, item.Cut && mineWon ? 1 : 3 - (cutRefused ? 1 : 0));
                EXPECT_GE(stored.Sold, stored.Returned);
            }
        }
        std::printf("%s: the first station's save stood in %d of %d\n", item.What, oneWon, item.Rounds);
    }
}

// A station saves a return of 2 oils of a sale of 3 through a relay in front of its node, which cuts the answer of its
// commit, or the commit itself, while another station saves a return of 2 of the same sale through another node, after
// it or at the same moment. The first is reported as what became of it: kept, it is confirmed, and the other is
// refused; not kept, it is refused as not saved, and the other stands. Saved again, it is stored once, and never do
// the returns take back more than was sold, on any node.
TEST_F(Cluster, AReturnWhoseCommitIsCutOffIsReportedAsWhatBecameOfItAndNeverTakesBackMoreThanWasSold)
{
    ExpectDatabaseError(DatabaseErrorCode::Deadlock);
    ExpectDatabaseError(DatabaseErrorCode::ConnectionLost);
    ExpectDatabaseError(DatabaseErrorCode::ServerGone);
    Tconnection first(Company(0));
    TestCompany company(first);
    const TestMaterial oil = company.AddMaterial({.Name = "Oil"});
    const TestClient client = company.AddClient();
    CommitRelay relay(FCluster->Settings(0).Port);
    const auto cutOff = StationSession(relay.Port(), Password);
    const auto other = StationSession(FCluster->Settings(1).Port, Password);
    other->Options->SaveOption("AlertNegSell", "0", OptionTable::Company);
    FCluster->WaitUntilSynced();
    for (Tu_session* station : {cutOff.get(), other.get()})
        station->Options->loadoption(true);

    using Fault = CommitRelay::Fault;
    using First = Meeting::First;
    struct Case
    {
        const char* What;
        Fault Cut;
        bool AtOnce;
        // At once, the cut one commits first, or whichever the cluster lets through.
        First Commits = First::One;
        int Rounds = 1;
    };
    for (const Case& item : {Case{"the answer cut, the other after it", Fault::CutAnswer, false},
                             Case{"the commit cut, the other after it", Fault::CutCommit, false},
                             Case{"the answer cut, the other at once", Fault::CutAnswer, true},
                             Case{"the commit cut, the other at once", Fault::CutCommit, true},
                             Case{"the answer cut, both going on at once", Fault::CutAnswer, true, First::Either, 4}})
        for (int round = 0; round < item.Rounds; ++round) {
            SCOPED_TRACE(testing::Message() << item.What << ", round " << round + 1);
            company.Session = other.get();
            const auto sale = company.NewBill(SalesBill, client, {{oil, 3, 12}});
            ASSERT_TRUE(sale->SaveData());
            FCluster->WaitUntilSynced();
            const auto mine = ReturnOf(*cutOff, *sale, 2);
            const auto theirs = ReturnOf(*other, *sale, 2);

            relay.Arm(item.Cut);
            Outcome mineOutcome, theirsOutcome;
            if (item.AtOnce) {
                std::tie(mineOutcome, theirsOutcome) = Meeting(item.Commits).Save(*mine, *theirs);
            } else {
                mineOutcome = Attempt(*mine);
                theirsOutcome = Attempt(*theirs);
            }
            const bool struck = relay.Struck();
            relay.Arm(Fault::None);
            // Where both go on at once, the other may come first: the cut one is then undone before its commit, or
            // at it, when the cluster refuses it there, and its commit is reported not kept.
            const bool kept = item.Commits == First::Either ? mineOutcome.Code == Saved : item.Cut == Fault::CutAnswer;
            if (item.Commits != First::Either || mineOutcome.Code != 1311) {
                EXPECT_TRUE(struck);
                EXPECT_EQ(mineOutcome.Code, kept ? Saved : DatabaseErrorCode::CommitNotStored)
                    << mineOutcome.Message.toStdString();
            } else {
                EXPECT_EQ(mineOutcome.Message, BeyondWhatIsLeft);
            }
            EXPECT_EQ(theirsOutcome.Code, kept ? 1311 : Saved) << theirsOutcome.Message.toStdString();
            EXPECT_EQ(theirsOutcome.Message, kept ? BeyondWhatIsLeft : "");
            EXPECT_EQ(mine->bill_id != 0, kept);
            EXPECT_EQ(theirs->bill_id != 0, !kept);
            if (item.Commits == First::Either)
                std::printf("%s: %s\n", item.What,
                            kept                       ? "kept"
                            : mineOutcome.Code == 1311 ? "undone before its commit"
                                                       : "refused at its commit");
            const qint64 number = mine->bill_tid();

            // Saved again as it stands: kept, it is the same return; not kept, the other took what it would.
            const Outcome again = Attempt(*mine);
            EXPECT_EQ(again.Code, kept ? Saved : 1311) << again.Message.toStdString();
            if (kept) {
                EXPECT_EQ(mine->bill_tid(), number);
            }
            EXPECT_EQ(mine->bill_detailsList->GetItem(0).UnitAmount(), 2);
            FCluster->WaitUntilSynced();
            for (int node = 0; node < Nodes; ++node) {
                SCOPED_TRACE(testing::Message() << "node " << node + 1);
                Tconnection db(Company(node));
                const SoldAndReturned stored = AsStored(db, *sale);
                EXPECT_EQ(stored.Sold, 3);
                EXPECT_EQ(stored.Returned, 2);
                EXPECT_EQ(stored.Returns, 1);
                for (const TBC_bill* back : {mine.get(), theirs.get()})
                    EXPECT_EQ(db.RunSelect(Sql("select count(*) from bill where bill_uuid = {}", back->bill_uuid), -1),
                              back == mine.get() ? kept : !kept);
                ExpectSoundBooks(db);
            }
        }
}

// Two stations on each node save a return of 1 oil of one sale of 4 at the same moment, and they queue for the lock
// of the books as the cluster undoes them: 4 stand, on every node, and the others are refused with 1311, as held to
// what the sale has left once they have the lock; none is refused for the queue or left not knowing.
TEST_F(Cluster, ReturnsSavedAtOnceThroughEveryNodeTakeBackNoMoreThanWasSold)
{
    ExpectDatabaseError(DatabaseErrorCode::Deadlock);
    Tconnection first(Company(0));
    TestCompany company(first);
    const TestMaterial oil = company.AddMaterial({.Name = "Oil"});
    const TestClient client = company.AddClient();
    std::vector<std::unique_ptr<Tu_session>> stations;
    for (int node = 0; node < Nodes; ++node)
        for (int each = 0; each < 2; ++each)
            stations.push_back(StationSession(FCluster->Settings(node).Port, Password));
    stations[0]->Options->SaveOption("AlertNegSell", "0", OptionTable::Company);
    FCluster->WaitUntilSynced();
    for (const auto& station : stations)
        station->Options->loadoption(true);

    company.Session = stations[0].get();
    const auto sale = company.NewBill(SalesBill, client, {{oil, 4, 12}});
    ASSERT_TRUE(sale->SaveData());
    FCluster->WaitUntilSynced();
    std::vector<std::unique_ptr<TBC_bill>> returns;
    for (const auto& station : stations)
        returns.push_back(ReturnOf(*station, *sale, 1));
    std::atomic<int> ready = 0;
    std::vector<std::future<Outcome>> saving;
    for (const auto& back : returns)
        saving.push_back(std::async(std::launch::async, [&ready, &back, count = int(returns.size())] {
            ++ready;
            const QDeadlineTimer together(std::chrono::seconds(5));
            while (ready < count && !together.hasExpired())
                QThread::msleep(1);
            return Attempt(*back);
        }));
    int saved = 0;
    for (std::size_t each = 0; each < saving.size(); ++each) {
        const Outcome outcome = saving[each].get();
        SCOPED_TRACE(testing::Message() << "station " << each + 1);
        if (outcome.Code == Saved) {
            ++saved;
            continue;
        }
        EXPECT_EQ(outcome.Code, 1311) << outcome.Message.toStdString();
        EXPECT_EQ(outcome.Message, BeyondWhatIsLeft);
        EXPECT_EQ(returns[each]->bill_id, 0);
    }
    EXPECT_EQ(saved, 4);
    FCluster->WaitUntilSynced();
    for (int node = 0; node < Nodes; ++node) {
        SCOPED_TRACE(testing::Message() << "node " << node + 1);
        Tconnection db(Company(node));
        const SoldAndReturned stored = AsStored(db, *sale);
        EXPECT_EQ(stored.Sold, 4);
        EXPECT_EQ(stored.Returned, 4);
        EXPECT_EQ(stored.Returns, 4);
        ExpectSoundBooks(db);
    }
}

// A station's save whose commit went unanswered through its balancer, and whose look for it reached no node, is made
// again through the third node: over another device's change saved meanwhile on the second node it is refused, and the
// other's stays on every node; over its own such save it is saved; and a new receipt that it stored so, deleted by the
// other since, does not come back.
TEST_F(Cluster, ASaveMadeAgainAfterItsOutcomeWasNotKnownKeepsWhatAnotherNodeSavedMeanwhile)
{
    using Fault = CommitRelay::Fault;
    // No node answers the look for a save whose answer was cut, however long it is asked.
    const int look = CommitLookMilliseconds.exchange(300);
    const auto restore = qScopeGuard([&] { CommitLookMilliseconds = look; });
    ExpectDatabaseError(DatabaseErrorCode::Deadlock);
    ExpectDatabaseError(DatabaseErrorCode::ConnectionLost);
    ExpectDatabaseError(DatabaseErrorCode::ServerGone);
    Tconnection first(Company(0));
    TestCompany company(first);
    const TestClient client = company.AddClient();
    const int port1 = FCluster->Settings(0).Port, port2 = FCluster->Settings(1).Port,
              port3 = FCluster->Settings(2).Port;
    CommitRelay balancer(port1);
    const auto station = StationSession(balancer.Port(), Password);
    const auto other = StationSession(port2, Password);
    other->Options->SaveOption("DisableEditlist", "1", OptionTable::Company);
    FCluster->WaitUntilSynced();
    for (Tu_session* each : {station.get(), other.get()})
        each->Options->loadoption(true);

    const auto receipt = [&](Tu_session& in, int id) {
        auto held = std::make_unique<TBC_Bond>(in);
        if (id == 0) {
            held->Clear();
            held->SetBond_Type_ID(Receipt);
            held->Acc_moneymovesList.Add(
                {.FMM_Acc_Id = client.Account, .FMM_Val = -10, .FClient_accid = client.AccountLink});
            held->Acc_moneymovesList.Add({Cash, 10});
            return held;
        }
        held->LoadBond(id);
        held->LockOnEdit = true;
        held->SetEditMode(true);
        return held;
    };
    const auto change = [](TBC_Bond& held, Extended value) {
        held.Acc_moneymovesList.GetItem(0).FMM_Val = -value;
        held.Acc_moneymovesList.GetItem(1).FMM_Val = value;
    };
    const auto save = [](TBC_Bond& held) {
        try {
            held.SaveData({.Mode = held.Bn_Id != 0 ? Myedit : MyInsert});
        } catch (const EAccountException& refusal) {
            return refusal.ErrorCode;
        } catch (const EDatabaseError& error) {
            return error.Code;
        }
        return 0;
    };
    const auto notKnown = [&](TBC_Bond& held) {
        balancer.Arm(Fault::CutAnswer, [&] { balancer.SendNewLinksTo({1}); });
        const int code = save(held);
        balancer.SendNewLinksTo({port3});
        return code;
    };
    const auto onEveryNode = [&](const Sql& select, Extended value) {
        FCluster->WaitUntilSynced();
        for (int node = 0; node < Nodes; ++node)
            EXPECT_THAT(Tconnection(Company(node)).RunSelect(select, Extended(-1)), IsAmount(value))
                << "node " << node + 1;
    };
    const auto last = [&] { return Tconnection(Company(1)).RunSelect("select max(Bn_Id) from acc_bonds", 0); };

    const auto mine = receipt(*station, 0);
    ASSERT_EQ(notKnown(*mine), DatabaseErrorCode::CommitUnknown);
    FCluster->WaitUntilSynced();
    const int id = last();
    const Sql value("select max(MM_Val) from acc_moneymoves where MM_Bn_Id = {}", id);
    const auto theirs = receipt(*other, id);
    change(*theirs, 20);
    ASSERT_EQ(save(*theirs), 0);
    EXPECT_EQ(save(*mine), 1406);
    onEveryNode(value, 20);

    const auto again = receipt(*station, id);
    change(*again, 30);
    ASSERT_EQ(notKnown(*again), DatabaseErrorCode::CommitUnknown);
    change(*again, 40);
    EXPECT_EQ(save(*again), 0);
    onEveryNode(value, 40);
    EXPECT_EQ(save(*receipt(*other, id)), 0) << "as it stands";
    EXPECT_EQ(save(*theirs), 1406);
    onEveryNode(value, 40);

    // A new one that such a save stored and the other deleted since is not stored anew: of the ordinary kind, which
    // the change log names, nor of another, which it leaves out, and whose delete is kept apart.
    int before = id;
    for (const int kind : {VoucherHeader::OrdinaryKind, 2}) {
        SCOPED_TRACE(kind);
        const auto gone = receipt(*station, 0);
        gone->Bn_Type = kind;
        ASSERT_EQ(notKnown(*gone), DatabaseErrorCode::CommitUnknown);
        FCluster->WaitUntilSynced();
        const int goneId = last();
        ASSERT_GT(goneId, before);
        ASSERT_TRUE(receipt(*other, goneId)->DelBond());
        EXPECT_EQ(save(*gone), 1406);
        onEveryNode(Sql("select count(*) from acc_bonds where Bn_Id >= {} or bn_uuid = {}", goneId, gone->bn_uuid), 0);
        before = goneId;
    }
}

// A station saves through a balancer, here a relay that sends each link that opens on to the next node, and the answer
// of its commit, or the commit itself, is cut off: a return of 2 oils of a sale of 3, or a cut of a sale of 3 with a
// return of 1 to 2. The look for the commit reaches the second node, and the station's link then opens again on the
// third, which lags behind the others, as a node that is applying a heavy transaction does. Saved again at once, the
// bill is found there as the cluster holds it: kept, it saves over itself under its number, neither deleted (1404) nor
// changed by another (1406); not kept, it saves as it would have. Every node then holds it once.
TEST_F(Cluster, ABillSavedAgainAfterItsCommitWasCutOffIsFoundAsKeptOnANodeThatLags)
{
    ExpectDatabaseError(DatabaseErrorCode::Deadlock);
    ExpectDatabaseError(DatabaseErrorCode::ConnectionLost);
    ExpectDatabaseError(DatabaseErrorCode::ServerGone);
    Tconnection first(Company(0));
    TestCompany company(first);
    const TestMaterial oil = company.AddMaterial({.Name = "Oil"});
    const TestClient client = company.AddClient();
    first.Execute("create table lag (id int primary key, n int not null) comment = 'A test''s own'");
    first.Execute("insert into lag values (1, 0)");
    const int port1 = FCluster->Settings(0).Port, port2 = FCluster->Settings(1).Port,
              port3 = FCluster->Settings(2).Port;
    CommitRelay balancer(port1);
    const auto station = StationSession(balancer.Port(), Password);
    const auto other = StationSession(port2, Password);
    other->Options->SaveOption("AlertNegSell", "0", OptionTable::Company);
    other->Options->SaveOption("DisableEditlist", "1", OptionTable::Company);
    FCluster->WaitUntilSynced();
    for (Tu_session* each : {station.get(), other.get()})
        each->Options->loadoption(true);

    using Fault = CommitRelay::Fault;
    struct Case
    {
        const char* What;
        bool Cut;  // else a return of 2
        Fault Strikes;
    };
    for (const Case& item : {Case{"a return, its answer cut", false, Fault::CutAnswer},
                             Case{"a cut, its answer cut", true, Fault::CutAnswer},
                             Case{"a return, its commit cut", false, Fault::CutCommit},
                             Case{"a cut, its commit cut", true, Fault::CutCommit}}) {
        SCOPED_TRACE(item.What);
        company.Session = other.get();
        const auto sale = company.NewBill(SalesBill, client, {{oil, 3, 12}});
        ASSERT_TRUE(sale->SaveData());
        if (item.Cut) {
            ASSERT_EQ(Attempt(*ReturnOf(*other, *sale, 1)).Code, Saved);
        }
        FCluster->WaitUntilSynced();
        // The station's link opens on the first node.
        balancer.SendNewLinksTo({port1});
        station->Connection->Close_connecttion();
        const auto mine = item.Cut ? CutOf(*station, *sale, 2) : ReturnOf(*station, *sale, 2);

        // The third node applies nothing from now on while the table stays locked there: the cluster's next
        // transaction waits for it, and those after it wait in turn.
        Tconnection laggard(Company(2));
        ASSERT_NO_FATAL_FAILURE(LagTheThirdNode(laggard));

        // The node catches up two seconds after the cut, or once the station has saved again.
        std::atomic<bool> savedAgain = false;
        auto caughtUp = std::async(std::launch::async, [&] {
            const QDeadlineTimer cutInTime(WaitMilliseconds / 10);
            while (!balancer.Struck() && !savedAgain && !cutInTime.hasExpired())
                QThread::msleep(5);
            const QDeadlineTimer lagging(2000);
            while (!savedAgain && !lagging.hasExpired())
                QThread::msleep(5);
            laggard.Execute("unlock tables");
        });
        balancer.Arm(item.Strikes);
        balancer.SendNewLinksTo({port2, port3});
        const Outcome outcome = Attempt(*mine);
        EXPECT_TRUE(balancer.Struck());
        const bool kept = item.Strikes == Fault::CutAnswer;
        EXPECT_EQ(outcome.Code, kept ? Saved : DatabaseErrorCode::CommitNotStored) << outcome.Message.toStdString();
        const qint64 number = mine->bill_tid();

        const Outcome again = Attempt(*mine);
        savedAgain = true;
        caughtUp.get();
        EXPECT_EQ(again.Code, Saved) << again.Message.toStdString();
        EXPECT_EQ(station->Connection->RunSelect("select @@port", 0), port3);
        if (kept) {
            EXPECT_EQ(mine->bill_tid(), number);
        }
        FCluster->WaitUntilSynced();
        ExpectEveryNodeHolds(*FCluster, *sale,
                             {.Sold = item.Cut ? 2.0L : 3.0L, .Returned = item.Cut ? 1.0L : 2.0L, .Returns = 1},
                             mine->bill_uuid);
    }
}

// A station saves a return of 2 oils of a sale of 3 through a balancer in front of the first node, which is killed as
// it has committed the return, before the answer reaches the station. The station's look for the commit reaches the
// second node, which stalls until the cluster counts the first one out: the return is reported saved, or, after 4
// seconds, as not known to be (docs/server.md). A return of 2 more through the second node is refused (1311), as the
// nodes that are left hold the first; saved again, the first stays one return, and once the killed node is back it
// holds it once too.
TEST_F(Cluster, AReturnWhoseNodeIsKilledAsItCommitsIsStoredOnceAndHoldsTheOthersToIt)
{
    ExpectDatabaseError(DatabaseErrorCode::Deadlock);
    ExpectDatabaseError(DatabaseErrorCode::ConnectionLost);
    ExpectDatabaseError(DatabaseErrorCode::ServerGone);
    ExpectDatabaseError("Can't connect");
    Tconnection first(Company(1));
    TestCompany company(first);
    const TestMaterial oil = company.AddMaterial({.Name = "Oil"});
    const TestClient client = company.AddClient();
    CommitRelay balancer(FCluster->Settings(0).Port);
    const auto station = StationSession(balancer.Port(), Password);
    const auto other = StationSession(FCluster->Settings(1).Port, Password);
    other->Options->SaveOption("AlertNegSell", "0", OptionTable::Company);
    FCluster->WaitUntilSynced();
    for (Tu_session* each : {station.get(), other.get()})
        each->Options->loadoption(true);
    company.Session = other.get();
    const auto sale = company.NewBill(SalesBill, client, {{oil, 3, 12}});
    ASSERT_TRUE(sale->SaveData());
    FCluster->WaitUntilSynced();
    const auto mine = ReturnOf(*station, *sale, 2);
    const auto theirs = ReturnOf(*other, *sale, 2);

    const qint64 killed = FCluster->ProcessId(0);
    balancer.SendNewLinksTo({FCluster->Settings(1).Port});
    balancer.Arm(CommitRelay::Fault::HoldAnswer, [killed] { ::kill(pid_t(killed), SIGKILL); });
    const Outcome outcome = Attempt(*mine);
    EXPECT_TRUE(balancer.Struck());
    EXPECT_THAT(outcome.Code, testing::AnyOf(Saved, DatabaseErrorCode::CommitUnknown)) << outcome.Message.toStdString();
    EXPECT_EQ(mine->bill_id != 0, outcome.Code == Saved);
    std::printf("the return whose node was killed: %s\n", outcome.Code == Saved ? "saved" : "not known");
    const Outcome refused = Attempt(*theirs);
    EXPECT_EQ(refused.Code, 1311) << refused.Message.toStdString();
    EXPECT_EQ(refused.Message, BeyondWhatIsLeft);
    const Outcome again = Attempt(*mine);
    EXPECT_EQ(again.Code, Saved) << again.Message.toStdString();
    EXPECT_EQ(mine->bill_detailsList->GetItem(0).UnitAmount(), 2);

    FCluster->Kill(0);
    FCluster->Restart(0);
    FCluster->WaitUntilSynced();
    ExpectEveryNodeHolds(*FCluster, *sale, {.Sold = 3, .Returned = 2, .Returns = 1}, mine->bill_uuid);
}

// A station saves a return of 2 oils of a sale of 3 through the third node after its link was lost, while that node is
// cut off from the others: the link that opens again there finds a node that has left the cluster, whose wait for the
// others fails at once. The save is refused as one that met a node not ready (1047), not as a lock wait that ran out;
// once the node is back, it is saved once.
TEST_F(Cluster, ASaveWhoseLinkOpensAgainOnANodeCutOffFromTheOthersIsRefusedAsNotReady)
{
    ExpectDatabaseError(DatabaseErrorCode::NodeNotReady);
    Tconnection first(Company(0));
    TestCompany company(first);
    const TestMaterial oil = company.AddMaterial({.Name = "Oil"});
    const TestClient client = company.AddClient();
    const auto station = StationSession(FCluster->Settings(2).Port, Password);
    const auto other = StationSession(FCluster->Settings(1).Port, Password);
    FCluster->WaitUntilSynced();
    station->Options->loadoption(true);
    company.Session = other.get();
    const auto sale = company.NewBill(SalesBill, client, {{oil, 3, 12}});
    ASSERT_TRUE(sale->SaveData());
    FCluster->WaitUntilSynced();
    const auto mine = ReturnOf(*station, *sale, 2);

    Tconnection third(Company(2));
    const auto joined = [&](bool isolated) {
        third.Execute(
            Sql("set global wsrep_provider_options = {}", QString(isolated ? "gmcast.isolate=1" : "gmcast.isolate=0")));
    };
    joined(true);
    for (const QDeadlineTimer deadline(WaitMilliseconds / 10);
         third.RunSelect("select variable_value from information_schema.global_status "
                         "where variable_name = 'wsrep_cluster_status'",
                         QString()) == "Primary";) {
        ASSERT_FALSE(deadline.hasExpired()) << "the third node stays in the cluster";
        QThread::msleep(20);
    }
    station->Connection->Close_connecttion();
    const Outcome refused = Attempt(*mine);
    joined(false);
    EXPECT_NE(refused.Code, Saved);
    EXPECT_THAT(refused.Message.toStdString(), testing::HasSubstr("WSREP has not yet prepared node"));
    EXPECT_EQ(mine->bill_id, 0);

    FCluster->WaitUntilSynced();
    const Outcome again = Attempt(*mine);
    EXPECT_EQ(again.Code, Saved) << again.Message.toStdString();
    FCluster->WaitUntilSynced();
    ExpectEveryNodeHolds(*FCluster, *sale, {.Sold = 3, .Returned = 2, .Returns = 1}, mine->bill_uuid);
}

// A station saves through a balancer in front of the first node, and a report then reads what was saved: in parts, on
// connections of its own beside the station's, and on a worker of its own; and a backup of it is made. The links of
// those connections open through the balancer on the third node, which lags behind the others. Each waits there until
// its node has caught up, so that every part holds what the station saved just before; the node catches up once a link
// waits for it, or after two seconds, when a part would have read without it.
TEST_F(Cluster, AReportsOwnConnectionsReadWhatItsStationSavedJustBeforeOnANodeThatLags)
{
    Tconnection first(Company(0));
    first.Execute("create table lag (id int primary key, n int not null) comment = 'A test''s own'");
    first.Execute("insert into lag values (1, 0)");
    first.Execute("create table saved (id int primary key, part int not null) comment = 'A test''s own'");
    const int port1 = FCluster->Settings(0).Port, port3 = FCluster->Settings(2).Port;
    CommitRelay balancer(port1);
    ConnectionSettings throughTheBalancer = Company(0);
    throughTheBalancer.Port = balancer.Port();
    Tconnection station(throughTheBalancer);
    FCluster->WaitUntilSynced();

    const auto inParts = [&](int from) {
        WorkTables tables(station);
        QList<Sql> parts;
        for (int part = 0; part < 3; ++part)
            parts << Sql("select id from saved where id >= {} and part = {}", from, part);
        tables.CreateInParts("seen", parts);
        return station.SelectIds("select id from seen order by id");
    };
    const auto onAWorker = [&](int from) {
        IdList ids;
        TQuery query(station, Sql("select id from saved where id >= {} order by id", from));
        query.Open({.RunThreaded = true, .ThreadName = "the report", .OnResult = [&](TQuery& rows) {
                        for (const Row& row : rows)
                            ids << row[0].AsInteger();
                    }});
        TSQLThread::WaitForThread("the report");
        return ids;
    };
    // A backup, too, reads on a connection of its own, in one consistent moment from its start.
    const auto inABackup = [&](int from) {
        Tdump dump(station);
        dump.TableNames = {"saved"};
        dump.Objects = {.Views = false, .Routines = false, .Triggers = false};
        QBuffer text;
        text.open(QIODevice::ReadWrite);
        dump.BackupToStream(text);
        IdList ids;
        static const QRegularExpression row(R"(\((\d+),\d+\))");
        for (const QRegularExpressionMatch& found : row.globalMatch(QString::fromUtf8(text.data())))
            if (const int id = found.captured(1).toInt(); id >= from)
                ids << id;
        return ids;
    };
    const std::vector<std::pair<const char*, std::function<IdList(int)>>> reads{
        {"in parts", inParts}, {"on a worker", onAWorker}, {"in a backup", inABackup}};
    int from = 1;
    for (const auto& [how, read] : reads) {
        SCOPED_TRACE(how);
        balancer.SendNewLinksTo({port1});
        EXPECT_EQ(station.RunSelect("select @@port", 0), port1);

        // The third node applies nothing from now on while the table stays locked there.
        Tconnection laggard(Company(2));
        ASSERT_NO_FATAL_FAILURE(LagTheThirdNode(laggard));
        IdList wanted;
        for (int part = 0; part < 3; ++part, ++from) {
            station.Execute(Sql("insert into saved values ({}, {})", from, part));
            wanted << from;
        }

        std::atomic<bool> done = false;
        auto caughtUp = std::async(std::launch::async, [&] {
            const QDeadlineTimer lagging(2000);
            while (!done && !lagging.hasExpired() &&
                   laggard.RunSelect("select count(*) from information_schema.processlist "
                                     "where id <> connection_id() and info like '%wsrep_sync_wait%'",
                                     0) == 0)
                QThread::msleep(5);
            laggard.Execute("unlock tables");
        });
        balancer.SendNewLinksTo({port3});
        const IdList seen = read(wanted.first());
        done = true;
        caughtUp.get();
        EXPECT_EQ(seen, wanted);
    }
}

// A station saves a sale through a balancer in front of the first node, which stops answering in the middle of the
// commit, as a node that hangs does: stopped as the commit reaches it, or once it has committed, before its answer
// leaves. The station waits for the answer as long as a save waits, and then asks the second node whether the sale was
// stored: kept, it is reported saved, and saved again it stays one sale under its number; not kept, it is reported not
// saved, with nothing of it written, and saved again it is stored once. Asked before the others have counted the first
// node out, the second may not answer in time: the sale is then reported as not known to be saved, and saved again it
// is stored once, the first node's commit coming too late when it is let go. The first node then comes back into the
// cluster; every node holds the sale once, with no number twice, and sound books.
TEST_F(Cluster, ASaleWhoseNodeHangsAsItCommitsIsReportedAsTheClusterKeptIt)
{
    ExpectDatabaseError(DatabaseErrorCode::Deadlock);
    ExpectDatabaseError(DatabaseErrorCode::ConnectionLost);
    ExpectDatabaseError(DatabaseErrorCode::ServerGone);
    ExpectDatabaseError(DatabaseErrorCode::NodeNotReady);
    ExpectDatabaseError(DatabaseErrorCode::LockWaitTimeout);
    Tconnection first(Company(1));
    TestCompany company(first);
    const TestMaterial oil = company.AddMaterial({.Name = "Oil"});
    const TestClient client = company.AddClient();
    const int port1 = FCluster->Settings(0).Port, port2 = FCluster->Settings(1).Port;
    CommitRelay balancer(port1);
    const auto station = StationSession(balancer.Port(), Password);
    station->Options->SaveOption("AlertNegSell", "0", OptionTable::Company);
    FCluster->WaitUntilSynced();
    station->Options->loadoption(true);
    company.Session = station.get();
    const pid_t hung = pid_t(FCluster->ProcessId(0));
    const int answerWait = SaveAnswerMilliseconds;
    // However the test ends: a fault that is still armed would stop the node at the next commit that passes.
    const auto letGo = qScopeGuard([&] {
        SaveAnswerMilliseconds = answerWait;
        balancer.Arm(CommitRelay::Fault::None);
        ::kill(hung, SIGCONT);
    });

    using Fault = CommitRelay::Fault;
    struct Case
    {
        const char* What;
        Fault Strikes;
        bool Kept;
        bool AskedAtOnce;  // after a wait of one second, while the others still wait for the first node
    };
    for (const Case& item : {Case{"stopped as the commit reaches it", Fault::Beforehand, false, false},
                             Case{"stopped once it has committed", Fault::HoldAnswer, true, false},
                             Case{"stopped as the commit reaches it, asked at once", Fault::Beforehand, false, true},
                             Case{"stopped once it has committed, asked at once", Fault::HoldAnswer, true, true}}) {
        SCOPED_TRACE(item.What);
        balancer.SendNewLinksTo({port1});
        station->Connection->Close_connecttion();
        const auto sale = company.NewBill(SalesBill, client, {{oil, 1, 12}});
        ASSERT_EQ(station->Connection->RunSelect("select @@port", 0), port1);

        SaveAnswerMilliseconds = item.AskedAtOnce ? 1000 : answerWait;
        balancer.Arm(item.Strikes, [hung] { ::kill(hung, SIGSTOP); });
        balancer.SendNewLinksTo({port2});
        const Outcome outcome = Attempt(*sale);
        SaveAnswerMilliseconds = answerWait;
        EXPECT_TRUE(balancer.Struck());
        // A commit that the node had not taken is told not stored; on a loaded machine the cluster may still have
        // stored it, and it is then told saved. Either way what the station is told is what the cluster holds.
        std::vector<int> told{item.Kept ? Saved : DatabaseErrorCode::CommitNotStored};
        if (!item.Kept)
            told.push_back(Saved);
        if (item.AskedAtOnce)
            told.push_back(DatabaseErrorCode::CommitUnknown);
        EXPECT_THAT(told, testing::Contains(outcome.Code)) << outcome.Message.toStdString();
        std::printf("%s: %s\n", item.What, outcome.Code == Saved ? "saved" : qPrintable(outcome.Message));
        EXPECT_EQ(sale->bill_id != 0, outcome.Code == Saved);
        const qint64 number = sale->bill_tid();
        Tconnection second(Company(1));
        second.Execute("set session wsrep_sync_wait = 1");
        if (outcome.Code != DatabaseErrorCode::CommitUnknown) {
            EXPECT_EQ(second.RunSelect(Sql("select count(*) from bill where bill_uuid = {}", sale->bill_uuid), -1),
                      outcome.Code == Saved ? 1 : 0);
        }
        ExpectSoundBooks(second);

        const Outcome again = Attempt(*sale);
        EXPECT_EQ(again.Code, Saved) << again.Message.toStdString();
        EXPECT_EQ(station->Connection->RunSelect("select @@port", 0), port2);
        if (outcome.Code == Saved) {
            EXPECT_EQ(sale->bill_tid(), number);
        }

        ::kill(hung, SIGCONT);
        FCluster->WaitUntilSynced();
        for (int node = 0; node < Nodes; ++node) {
            SCOPED_TRACE(testing::Message() << "node " << node + 1);
            Tconnection db(Company(node));
            EXPECT_EQ(db.RunSelect(Sql("select count(*) from bill where bill_uuid = {}", sale->bill_uuid), -1), 1);
            EXPECT_EQ(db.RunSelect(Sql("select bill_tid from bill where bill_uuid = {}", sale->bill_uuid), qint64(0)),
                      sale->bill_tid());
            EXPECT_EQ(
                db.RunSelect(
                    Sql("select count(*) - count(distinct bill_tid) from bill where Bill_Type_ID = {}", SalesBill), -1),
                0)
                << "a number used twice";
            ExpectSoundBooks(db);
        }
    }
}

// A list is closed while its worker waits for the node that its link reached to catch up, a node that lags behind the
// others. Closing returns at once: the worker gives up its wait, runs nothing of its work and delivers nothing, and the
// node lets its session go once it has caught up. The station's own connection reads on as before.
TEST_F(Cluster, AListClosedWhileItsWorkerWaitsForItsNodeToCatchUpClosesAtOnce)
{
    Tconnection first(Company(0));
    first.Execute("create table lag (id int primary key, n int not null) comment = 'A test''s own'");
    first.Execute("insert into lag values (1, 0)");
    first.Execute("create table written (id int primary key) comment = 'A test''s own'");
    const int port1 = FCluster->Settings(0).Port;
    CommitRelay balancer(port1);
    ConnectionSettings throughTheBalancer = Company(0);
    throughTheBalancer.Port = balancer.Port();
    Tconnection station(throughTheBalancer);
    EXPECT_EQ(station.RunSelect("select @@port", 0), port1);
    FCluster->WaitUntilSynced();

    Tconnection laggard(Company(2));
    ASSERT_NO_FATAL_FAILURE(LagTheThirdNode(laggard));
    bool locked = true;
    const auto unlock = qScopeGuard([&] {
        if (locked)
            laggard.Execute("unlock tables");
    });
    const Sql waiting("select count(*) from information_schema.processlist "
                      "where id <> connection_id() and info like '%wsrep_sync_wait%'");
    ASSERT_NO_FATAL_FAILURE(CloseAListWhileItsWorkerWaitsForTheThirdNode(
        balancer, station, [&] { return laggard.RunSelect(waiting, 0) != 0; }));

    laggard.Execute("unlock tables");
    locked = false;
    for (const QDeadlineTimer deadline(WaitMilliseconds / 10); laggard.RunSelect(waiting, 0) != 0;) {
        ASSERT_FALSE(deadline.hasExpired()) << "the node keeps the session of the wait given up";
        QThread::msleep(10);
    }
    ExpectNothingWritten();
    EXPECT_EQ(station.RunSelect("select count(*) from lag", 0), 1);
}

// Whether a link that the system completed for the port waits to be taken in by its server, which has not run since:
// the listening socket's queue in /proc/net/tcp is not empty.
static bool ALinkWaitsToBeTakenIn(int port)
{
    const QByteArray own = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    QFile table("/proc/net/tcp");
    if (!table.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[1].endsWith(own) && fields[3] == "0A" &&
            fields[4].split(':').value(1).toLongLong(nullptr, 16) > 0)
            return true;
    }
    return false;
}

// A list is closed while its worker's new link waits for the greeting of a node that has stopped outright. Closing
// returns at once, long before the link's time to connect would end it: the worker runs nothing of its work and
// delivers nothing. Once the node runs again, it and the station go on as before.
TEST_F(Cluster, AListClosedWhileItsWorkerConnectsToAStoppedNodeClosesAtOnce)
{
    Tconnection(Company(0)).Execute("create table written (id int primary key) comment = 'A test''s own'");
    const int port1 = FCluster->Settings(0).Port, port3 = FCluster->Settings(2).Port;
    CommitRelay balancer(port1);
    ConnectionSettings throughTheBalancer = Company(0);
    throughTheBalancer.Port = balancer.Port();
    Tconnection station(throughTheBalancer);
    EXPECT_EQ(station.RunSelect("select @@port", 0), port1);
    FCluster->WaitUntilSynced();

    const qint64 stopped = FCluster->ProcessId(2);
    StopProcess(stopped);
    bool running = false;
    const auto goOn = qScopeGuard([&] {
        if (!running)
            ContinueProcess(stopped);
    });
    ASSERT_NO_FATAL_FAILURE(
        CloseAListWhileItsWorkerWaitsForTheThirdNode(balancer, station, [&] { return ALinkWaitsToBeTakenIn(port3); }));

    ContinueProcess(stopped);
    running = true;
    ExpectNothingWritten();
    EXPECT_EQ(station.RunSelect("select @@port", 0), port1);
}

// A list is closed while its worker's statement waits on the third node, and the balancer sends the link that is to
// stop it to the first, where another station's session has the worker's number and waits too. The other station's
// statement goes on untouched to its own end; the worker's is stopped on its own node, and the list closes.
TEST_F(Cluster, AListClosedWhileItsWorkerWaitsStopsItsOwnStatementAndNoOtherNodesSessionOfItsNumber)
{
    const int port1 = FCluster->Settings(0).Port, port3 = FCluster->Settings(2).Port;
    CommitRelay balancer(port3);
    ConnectionSettings throughTheBalancer = Company(0);
    throughTheBalancer.Port = balancer.Port();
    Tconnection station(throughTheBalancer);
    EXPECT_EQ(station.RunSelect("select @@port", 0), port3);
    const auto nextId = [&](int node) { return Tconnection(Company(node)).ServerThreadId(); };
    // Numbers on the third node come well after those on the first, so that the first can be brought to the worker's.
    for (const qint64 first = nextId(0); nextId(2) < first + 10;) {
    }

    // Each waits for a lock that is held on its node, which GET_LOCK does not share with the others.
    Tconnection workerLock(Company(2)), otherLock(Company(0));
    ASSERT_EQ(workerLock.RunSelect("select get_lock('the worker', 0)", 0), 1);
    ASSERT_EQ(otherLock.RunSelect("select get_lock('the other', 0)", 0), 1);
    auto list = std::make_unique<QObject>();
    std::atomic<bool> delivered = false;
    TQuery query(station, "select get_lock('the worker', 20)");
    query.Open({.RunThreaded = true,
                .ThreadName = "the closed list",
                .OnResult = [&](TQuery&) { delivered = true; },
                .Owner = list.get()});
    const Sql waitingWorker("select id from information_schema.processlist "
                            "where id <> connection_id() and info like '%the worker%' and state = 'User lock'");
    qint64 worker = 0;
    for (const QDeadlineTimer deadline(WaitMilliseconds / 10);
         (worker = workerLock.RunSelect(waitingWorker, 0)) == 0;) {
        ASSERT_FALSE(deadline.hasExpired()) << "the worker does not wait on the third node";
        QThread::msleep(5);
    }
    for (qint64 next = nextId(0); next < worker - 1; next = nextId(0)) {
    }
    Tconnection other(Company(0));
    ASSERT_EQ(other.ServerThreadId(), worker) << "another session took the number on the first node";
    auto otherWaits =
        std::async(std::launch::async, [&] { return other.RunSelect("select get_lock('the other', 60)", -1); });
    for (const QDeadlineTimer deadline(WaitMilliseconds / 10);
         otherLock.RunSelect(
             Sql("select count(*) from information_schema.processlist where id = {} and state = 'User lock'", worker),
             0) == 0;) {
        ASSERT_FALSE(deadline.hasExpired()) << "the other station's statement does not wait";
        QThread::msleep(5);
    }

    // The first links that open go to the first node, and the later ones to the third.
    balancer.SendNewLinksTo({port1, port1, port1, port3});
    list.reset();
    EXPECT_NE(TSQLThread::ThreadStatus("the closed list"), qtsRunning);
    EXPECT_FALSE(delivered);
    for (const QDeadlineTimer deadline(WaitMilliseconds / 10);
         workerLock.RunSelect(Sql("select count(*) from information_schema.processlist where id = {}", worker), 0);) {
        ASSERT_FALSE(deadline.hasExpired()) << "the third node keeps the worker's session";
        QThread::msleep(10);
    }

    otherLock.Execute("do release_lock('the other')");
    EXPECT_EQ(otherWaits.get(), 1) << "the other station's statement was stopped";
    workerLock.Execute("do release_lock('the worker')");
}
