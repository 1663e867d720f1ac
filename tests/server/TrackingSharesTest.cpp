// The tracking server's records and lists of several GPS accounts: each keeps its share of the log and of the memory
// whatever another writes, and nothing that a device sends or asks ends the server, at the smallest settings too.
#include "core/GpsAccounts.h"
#include "core/IniOption.h"
#include "core/ServiceSettings.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "server/proxies/GpsProxy.h"
#include "support/ApplicationServer.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <QSet>

#include <csignal>
#include <sys/resource.h>
#include <thread>

namespace {

const std::string Success = R"({"type":"success"})";

QDir TrackingFolder()
{
    return QDir(GetProgramDataDir("server/tracking"));
}

QJsonObject Sighting(const QString& account, const QString& agent, qsizetype notes = 0)
{
    return {{"account", account}, {"agentguide", agent}, {"deviceguide", "device-" + agent},
            {"lat", "1"},         {"long", "2"},         {"notes", QString(notes, u'n')}};
}

// Lines of a day as the server writes them, long before any day that the test may run on.
QByteArray Lines(const QString& day, const QList<QJsonObject>& records)
{
    QByteArray lines;
    for (QJsonObject record : records) {
        record["time"] = day + "T10:00:00";
        record["recordetype"] = 1;
        lines += QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    }
    return lines;
}

// A day of all accounts together, as servers before kept them: the server shares such days out among the accounts.
void WriteCommonDay(const QString& day, const QList<QJsonObject>& records)
{
    TrackingFolder().mkpath(".");
    ReplaceFile(TrackingFolder().filePath(day + ".jsonl"), Lines(day, records));
}

QList<QJsonObject> Sightings(const QString& account, int count, const QString& prefix = "agent-")
{
    QList<QJsonObject> records;
    for (int number = 0; number < count; ++number)
        records << Sighting(account, prefix + QString::number(number));
    return records;
}

class TrackingShares : public testing::Test
{
protected:
    TrackingShares()
    {
        QFile::remove(TIni_option().GetInitFilePath());
        TIni_option().SetServer("127.0.0.1");
        TrackingFolder().removeRecursively();
        for (const char* account : {"van", "lorry"})
            SetGpsAccount(account, "pw");
    }

    void Start(const std::map<QString, QString>& settings = {})
    {
        for (const auto& [key, value] : settings)
            SetServiceSetting(key, value);
        devices.clear();
        server.emplace();
    }

    void Restart()
    {
        devices.clear();
        server.reset();
        server.emplace();
    }

    struct Device
    {
        std::unique_ptr<RemoteConnection> Connection;
        std::unique_ptr<TGPSMethodsClient> Client;
    };

    // A device of the account, logged in; one for each account.
    TGPSMethodsClient& Of(const QString& account)
    {
        Device& device = devices[account];
        if (!device.Client) {
            device.Connection = ConnectToService(ServiceRole::Tracking, "127.0.0.1");
            device.Client = std::make_unique<TGPSMethodsClient>(*device.Connection);
            EXPECT_EQ(device.Client->Authenticate(account, "pw").toStdString(), Success) << account.toStdString();
        }
        return *device.Client;
    }

    // The records of a list or history, or what the server said instead.
    static std::variant<QJsonArray, QString> Listed(const std::function<QString()>& call)
    {
        try {
            const QJsonDocument reply = QJsonDocument::fromJson(call().toUtf8());
            if (reply["type"] != "success")
                return reply.toJson(QJsonDocument::Compact);
            return reply["data"].toArray();
        } catch (const Exception& error) {
            return error.Message();
        }
    }
    static bool Refused(const std::variant<QJsonArray, QString>& listed)
    {
        return std::holds_alternative<QString>(listed) && std::get<QString>(listed).contains("no room");
    }
    static qsizetype Count(const std::variant<QJsonArray, QString>& listed)
    {
        EXPECT_TRUE(std::holds_alternative<QJsonArray>(listed))
            << (std::holds_alternative<QString>(listed) ? std::get<QString>(listed).toStdString() : "");
        return std::holds_alternative<QJsonArray>(listed) ? std::get<QJsonArray>(listed).size() : -1;
    }

    std::variant<QJsonArray, QString> Agents(const QString& account)
    {
        return Listed([&] { return Of(account).getsalesmanlist(); });
    }
    std::variant<QJsonArray, QString> Devices(const QString& account)
    {
        return Listed([&] { return Of(account).getdeviceslist(); });
    }
    std::variant<QJsonArray, QString> History(const QString& account, const QString& agent)
    {
        return Listed([&] { return Of(account).getsalelocations(2000, 1, 1, 2999, 12, 31, agent, 0); });
    }
    std::string Record(const QString& account, const QString& agent, qsizetype notes = 0)
    {
        try {
            return Of(account)
                .record_visit("1", "2", agent, "", "device-" + agent, "", "c", "", 0, 5, QString(notes, u'v'))
                .toStdString();
        } catch (const Exception& error) {
            return error.Message().toStdString();
        }
    }

    std::optional<ApplicationServer> server;
    std::map<QString, Device> devices;
};

// The latest records that a list remembers are forgotten as they pass their room, in the middle of a day of many,
// with more days to come; and then again after records, another list and a restart. With the smallest log the first
// record deletes the days that were too many.
TEST_F(TrackingShares, ListsAndRecordsThatOutgrowTheMemoryEndNothingOverSeveralDaysAndARestart)
{
    struct Case
    {
        std::map<QString, QString> Settings;
        bool KeepsDays;
    };
    const Case smallest[] = {
        {{{"MaxMemoryMB", "8"}, {"MaxMessageMB", "16"}, {"TrackingLogMB", "1024"}, {"MaxConnectionMB", "96"}}, true},
        {{{"MaxMemoryMB", "8"}, {"MaxMessageMB", "1"}, {"TrackingLogMB", "1"}, {"MaxConnectionMB", "1"}}, false},
    };
    for (const auto& [settings, keepsDays] : smallest) {
        SCOPED_TRACE(keepsDays ? "days kept" : "days deleted");
        TrackingFolder().removeRecursively();
        for (const QString day : {"2000-01-01", "2000-01-02", "2000-01-03"})
            WriteCommonDay(day, Sightings("van", 20'000, day + "-"));
        WriteCommonDay("2000-01-04", Sightings("lorry", 3));
        Start(settings);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            if (keepsDays || round == 0)
                EXPECT_TRUE(Refused(Agents("van")));
            else
                EXPECT_EQ(Count(Agents("van")), 2);
            EXPECT_EQ(Record("van", "new-" + QString::number(round)), Success);
            if (keepsDays)
                EXPECT_TRUE(Refused(Devices("van")));
            else
                EXPECT_EQ(Count(Devices("van")), 1 + 2 * round);
            EXPECT_EQ(Record("van", "2000-01-03-7"), Success);
            EXPECT_EQ(Count(Agents("lorry")), 3);
            EXPECT_EQ(Record("lorry", "agent-0"), Success);
            // A history reads the files, and remembers nothing.
            EXPECT_EQ(Count(History("van", "2000-01-03-7")), (keepsDays ? 2 : 1) + round);
            Restart();
        }
        EXPECT_EQ(Count(History("lorry", "agent-0")), 3);
    }
}

// One account's flood of long visits deletes its own oldest days and is then refused, while another's days, its
// history and its records stay as they were.
TEST_F(TrackingShares, AFloodOfOneAccountDeletesOnlyItsOwnDays)
{
    // Some 150 KB a day of "lorry", and 900 KB of "van", each within its share of the 2 MB log.
    QList<QJsonObject> van;
    for (int number = 0; number < 60; ++number)
        van << Sighting("van", "old", 15'000);
    WriteCommonDay("2000-01-01", Sightings("lorry", 1'000, "lorry-1-") + van);
    WriteCommonDay("2000-01-02", Sightings("lorry", 1'000, "lorry-2-"));
    // A start that broke off while it shared out the common days: one day whose common file had gone, whose part
    // still waits beside its place, and one whose common file is still there with a part left half written.
    const QByteArray third = Lines("2000-01-03", Sightings("lorry", 1'000, "lorry-3-"));
    TrackingFolder().mkpath("lorry");
    ReplaceFile(TrackingFolder().filePath("lorry/2000-01-03.jsonl.moving"), third);
    WriteCommonDay("2000-01-04", {Sighting("lorry", "lorry-4-0")});
    ReplaceFile(TrackingFolder().filePath("lorry/2000-01-04.jsonl.moving"), third.left(100));
    Start({{"TrackingLogMB", "2"}});

    EXPECT_EQ(Count(Agents("lorry")), 3'001);
    EXPECT_EQ(Count(History("van", "old")), 60);
    int taken = 0;
    while (taken < 200 && Record("van", "flood", 15'000) == Success)
        ++taken;
    EXPECT_GT(taken, 40);
    EXPECT_LT(taken, 200);
    EXPECT_EQ(Count(History("van", "old")), 0);
    EXPECT_EQ(Count(History("van", "flood")), taken);
    EXPECT_EQ(Record("lorry", "lorry-1-0"), Success);
    EXPECT_EQ(Count(History("lorry", "lorry-1-0")), 2);
    EXPECT_EQ(Count(Agents("lorry")), 3'001);

    qint64 size = 0;
    for (const QFileInfo& account : TrackingFolder().entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QFileInfo& day : QDir(account.filePath()).entryInfoList(QDir::Files))
            size += day.size();
    }
    EXPECT_LE(size, 2 << 20);
    Restart();
    EXPECT_EQ(Count(Agents("lorry")), 3'001);
    EXPECT_EQ(Count(History("lorry", "lorry-3-999")), 1);
    EXPECT_EQ(Count(History("van", "flood")), taken);
}

// One account's records under ever new agents and devices outgrow its share of the memory: its own lists are then
// refused, and those of the other are answered, with what it records, before and after a restart.
TEST_F(TrackingShares, AFloodOfNewIdsKeepsOutOnlyTheListsOfItsAccount)
{
    WriteCommonDay("2000-01-01", Sightings("lorry", 50) + Sightings("van", 50));
    Start({{"MaxMemoryMB", "32"}});
    ASSERT_EQ(Count(Agents("van")), 50);
    ASSERT_EQ(Count(Agents("lorry")), 50);
    // Some 30 KB each to remember, by agent and by device: 21 MB, far past its share of 8 MB, and past the 16 MB that
    // the lists of all may take.
    for (int number = 0; number < 700; ++number)
        ASSERT_EQ(Record("van", "new-" + QString::number(number), 15'000), Success);
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(Refused(Agents("van")));
        EXPECT_TRUE(Refused(Devices("van")));
        EXPECT_EQ(Record("lorry", "lorry-" + QString::number(round)), Success);
        EXPECT_EQ(Count(Agents("lorry")), 51 + round);
        EXPECT_EQ(Count(Devices("lorry")), 51 + round);
        EXPECT_EQ(Record("van", "more-" + QString::number(round)), Success);
        Restart();
    }
}

// An account whose name takes many bytes percent-encoded, or holds dots and slashes, keeps its records in a folder of
// its own: those that a server before kept with all others, and those that it records, before and after a restart.
TEST_F(TrackingShares, AnAccountOfAnyNameKeepsItsRecords)
{
    const QStringList names = {"a.b c/\u00fc", "..", QString(60, QChar(0x0645)), QString(300, u'x')};
    QList<QJsonObject> common;
    for (const QString& name : names) {
        SetGpsAccount(name, "pw");
        common << Sightings(name, 2);
    }
    WriteCommonDay("2000-01-01", common);
    Start();
    for (const QString& name : names) {
        SCOPED_TRACE(name.left(20).toStdString());
        EXPECT_EQ(Record(name, "new"), Success);
        EXPECT_EQ(Count(Agents(name)), 3);
    }
    Restart();
    for (const QString& name : names) {
        SCOPED_TRACE(name.left(20).toStdString());
        EXPECT_EQ(Count(Agents(name)), 3);
        EXPECT_EQ(Count(History(name, "new")), 1);
        EXPECT_EQ(Count(History(name, "agent-1")), 1);
    }
}

// A record that the disk takes only in part is refused, and leaves nothing that would swallow the next; nor does a line
// that a break left unfinished. Whatever was answered as recorded is found afterwards.
TEST_F(TrackingShares, EveryRecordAnsweredAsRecordedIsKept)
{
    std::map<QString, int> recorded;
    const auto record = [&](const QString& agent) {
        if (Record("van", agent, 5'000) == Success)
            ++recorded[agent];
    };
    Start();
    // Far longer than the server's settings, which it writes as it starts.
    for (int count = 0; count < 20; ++count)
        record("before");
    QFileInfoList days = QDir(TrackingFolder().filePath("van")).entryInfoList(QDir::Files, QDir::Name);
    ASSERT_FALSE(days.isEmpty());

    // A server whose files may grow by less than a record: as on a full disk.
    devices.clear();
    server.reset();
    const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
    rlimit unlimited{};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    rlimit full = unlimited;
    full.rlim_cur = days.last().size() + 100;
    setrlimit(RLIMIT_FSIZE, &full);
    server.emplace();
    setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, ignored);
    record("cut");
    days = QDir(TrackingFolder().filePath("van")).entryInfoList(QDir::Files, QDir::Name);
    QFile last(days.last().filePath());
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    EXPECT_TRUE(last.readAll().endsWith('\n'));
    last.close();

    Restart();
    ASSERT_TRUE(last.open(QIODevice::Append));
    last.write(R"({"account":"van","agentguide":"brok)");
    last.close();
    record("after");
    record("after");
    EXPECT_EQ(recorded["after"], 2);
    for (const QString agent : {"before", "cut", "after"})
        EXPECT_EQ(Count(History("van", agent)), recorded[agent]) << agent.toStdString();
}

}  // namespace

// A name logs in to the account that the settings file reads for it, blanks after it and letter case aside: every such
// name writes, lists and is slowed as that one account, and keeps no folder, share or count of its own.
TEST_F(TrackingShares, NamesThatTheSettingsReadAsOneAreOneAccount)
{
    Start();
    const auto logIn = [](const QString& name, const QString& password) {
        Device device{ConnectToService(ServiceRole::Tracking, "127.0.0.1"), nullptr};
        device.Client = std::make_unique<TGPSMethodsClient>(*device.Connection);
        const bool right = device.Client->Authenticate(name, password).toStdString() == Success;
        return std::pair(right, std::move(device));
    };
    const QStringList sameAccount = {"van ", "VAN", "Van\t", "vAn  "};
    for (const QString& name : sameAccount) {
        SCOPED_TRACE(name.toStdString());
        auto [right, device] = logIn(name, "pw");
        ASSERT_TRUE(right);
        EXPECT_EQ(device.Client->record_location("1", "2", "variant", "", "device-variant", "").toStdString(), Success);
    }
    EXPECT_FALSE(logIn(" van", "pw").first);
    EXPECT_EQ(Count(History("van", "variant")), sameAccount.size());
    EXPECT_EQ(Count(Agents("van")), 1);
    EXPECT_EQ(TrackingFolder().entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"van"});

    // Wrong passwords under each spelling count for the one account: the right one is then told to wait.
    for (int failure = 0; failure < 5; ++failure)
        EXPECT_FALSE(logIn(sameAccount[failure % sameAccount.size()] + QString(failure / 4, u' '), "wrong").first);
    EXPECT_FALSE(logIn("van", "pw").first);
}

// Folders that a server before made for other spellings of an account's name hold the account's own records: they
// join its folder at the start, once, so that its lists show them and they take no share of their own.
TEST_F(TrackingShares, FoldersOfOtherSpellingsJoinTheAccountAtTheStart)
{
    const auto write = [](const QString& folder, const QString& account, int count, const QString& prefix) {
        TrackingFolder().mkpath(folder);
        ReplaceFile(TrackingFolder().filePath(folder + "/2000-01-01.jsonl"),
                    Lines("2000-01-01", Sightings(account, count, prefix)));
    };
    write("van", "van", 1, "own-");
    write("van%20", "van ", 2, "blank-");
    write("van%09%20", "van\t ", 3, "tab-");
    write("lorry%20", "lorry ", 1, "lorry-");
    Start();
    EXPECT_EQ(Count(Agents("van")), 6);
    EXPECT_EQ(Count(Agents("lorry")), 1);
    EXPECT_EQ(TrackingFolder().entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"lorry", "van"}));
    Restart();
    EXPECT_EQ(Count(Agents("van")), 6);
    EXPECT_EQ(Count(History("van", "tab-2")), 1);
}

// Days written by another hand, with blanks between the names and values or with a name's letters escaped, are read
// as JSON is: the history of each agent lists its lines.
TEST_F(TrackingShares, ADayWrittenWithBlanksOrEscapesIsListed)
{
    QByteArray day = Lines("2000-01-01", Sightings("van", 2, "spaced-")).replace("\":\"", "\": \"");
    day.replace("\",\"", "\", \"");
    day += Lines("2000-01-01", {Sighting("van", "escaped")}).replace("\"escaped\"", "\"esc\\u0061ped\"");
    TrackingFolder().mkpath("van");
    ReplaceFile(TrackingFolder().filePath("van/2000-01-01.jsonl"), day);
    Start();
    EXPECT_EQ(Count(History("van", "spaced-1")), 1);
    EXPECT_EQ(Count(History("van", "escaped")), 1);
    EXPECT_EQ(
        Count(Listed([&] { return Of("van").getdevicelocations(2000, 1, 1, 2999, 12, 31, "device-spaced-0", 0); })), 1);
    EXPECT_EQ(Count(Agents("van")), 3);
}

// An agent seen later under the account's own name than under another spelling the same day stays at its later place
// once the spellings have joined, though the joined day holds the other spelling's lines after the account's own.
TEST_F(TrackingShares, TheLatestOfJoinedSpellingsIsTheLatestInTime)
{
    const auto write = [](const QString& folder, const QString& account, const QString& time, const QString& lat) {
        QJsonObject record = Sighting(account, "agent");
        record["time"] = "2000-01-01T" + time;
        record["lat"] = lat;
        record["recordetype"] = 1;
        TrackingFolder().mkpath(folder);
        ReplaceFile(TrackingFolder().filePath(folder + "/2000-01-01.jsonl"),
                    QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
    };
    write("van", "van", "11:00:00", "later");
    write("van%20", "van ", "10:00:00", "earlier");
    Start();
    for (const auto& listed : {Agents("van"), Devices("van")}) {
        ASSERT_EQ(Count(listed), 1);
        EXPECT_EQ(std::get<QJsonArray>(listed)[0]["lat"].toString().toStdString(), "later");
    }
    EXPECT_EQ(Count(History("van", "agent")), 2);
}

// A start that broke off in the join once the days that a day was joined of had gone, the account's own too, left the
// joined day beside them: the next start gives it its place, though the spelling's folder, whose long name was cut and
// whose lines told it, is now empty of days.
TEST_F(TrackingShares, AJoinThatBrokeOffAfterItsSpellingsWentIsEndedAtTheNextStart)
{
    TrackingFolder().mkpath("van");
    TrackingFolder().mkpath(QString("van") + QString(59, u'%') + ".cut");
    ReplaceFile(TrackingFolder().filePath("van/2000-01-01.jsonl.joined"),
                Lines("2000-01-01", Sightings("van", 2, "own-") + Sightings("van", 3, "blank-")));
    Start();
    EXPECT_EQ(Count(Agents("van")), 5);
    Restart();
    EXPECT_EQ(Count(Agents("van")), 5);
    EXPECT_EQ(TrackingFolder().entryList({"*"}, QDir::Files, QDir::Name), QStringList());
    EXPECT_EQ(QDir(TrackingFolder().filePath("van")).entryList(QDir::Files), QStringList{"2000-01-01.jsonl"});
}

// A day of all accounts that another program wrote, with blanks after its colons, is shared out whole; its lines of no
// account, and a line that cannot be read, are kept beside it rather than deleted with it.
TEST_F(TrackingShares, ADayOfAllIsSharedOutWithNothingUnreadDeleted)
{
    const QByteArray lines = Lines("2000-01-01", Sightings("van", 3)).replace("\":", "\": ") +
                             Lines("2000-01-01", {{{"agentguide", "nobody"}}}) + "{\"account\": \"van\", broken\n";
    TrackingFolder().mkpath(".");
    ReplaceFile(TrackingFolder().filePath("2000-01-01.jsonl"), lines);
    Start();
    EXPECT_EQ(Count(Agents("van")), 3);
    EXPECT_FALSE(TrackingFolder().exists("2000-01-01.jsonl"));
    const QByteArray kept = ReadWholeFile(TrackingFolder().filePath("2000-01-01.jsonl.unowned"));
    EXPECT_EQ(kept.count('\n'), 2);
    EXPECT_TRUE(kept.contains("nobody") && kept.contains("broken"));
    Restart();
    EXPECT_EQ(Count(Agents("van")), 3);
}

// A list that no connection may ever hold at MaxConnectionMB says so, rather than asking to try again later.
TEST_F(TrackingShares, AListThatCanNeverFitSaysSo)
{
    QList<QJsonObject> records;
    for (int number = 0; number < 400; ++number)
        records << Sighting("van", "long-" + QString::number(number), 12'000);
    WriteCommonDay("2000-01-01", records);
    Start({{"MaxConnectionMB", "4"}});
    const auto listed = Agents("van");
    ASSERT_TRUE(std::holds_alternative<QString>(listed));
    EXPECT_THAT(std::get<QString>(listed).toStdString(), testing::HasSubstr("too large for the server to send"));
    EXPECT_EQ(Record("van", "short"), Success);
}

// Devices that record their visits all at once, each on a connection of its own for each visit, on a server at its
// smallest settings and on one with fewer places than devices: those it has no place or room for are told so, and
// every visit answered as recorded is kept, and none that was refused: a connection whose visit is being recorded does
// not give way before it has been answered, so a device that tries again never records it twice.
TEST_F(TrackingShares, ManyDevicesRecordingAtOnceLoseNothingAnsweredAsRecorded)
{
    constexpr int Devices = 24, Visits = 10;
    const std::map<QString, QString> smallest{{"MaxConnections", "24"}, {"MaxConnectionsNotLoggedIn", "1"},
                                              {"LoginSeconds", "1"},    {"ProofSeconds", "1"},
                                              {"MaxMemoryMB", "6"},     {"MaxWaitingCalls", "1"}};
    const std::map<QString, QString> fewPlaces{{"MaxConnections", "8"},
                                               {"MaxConnectionsNotLoggedIn", "4"},
                                               {"MaxMemoryMB", "256"},
                                               {"MaxWaitingCalls", "100"}};
    for (const auto& settings : {smallest, fewPlaces}) {
        SCOPED_TRACE(settings.at("MaxConnections").toStdString());
        TrackingFolder().removeRecursively();
        Start(settings);
        std::vector<int> recorded(Devices);
        std::vector<QStringList> refusals(Devices);
        std::vector<std::thread> devicesAtOnce;
        for (int number = 0; number < Devices; ++number)
            devicesAtOnce.emplace_back([&, number] {
                const QString agent = "agent-" + QString::number(number);
                for (int visit = 0; visit < Visits; ++visit) {
                    try {
                        const auto connection = ConnectToService(ServiceRole::Tracking, "127.0.0.1");
                        TGPSMethodsClient device(*connection);
                        const QString login = device.Authenticate("van", "pw");
                        const QString answer =
                            login.toStdString() != Success
                                ? login
                                : device.record_visit("1", "2", agent, "", "device-" + agent, "", "c", "", 0, 5, "");
                        if (answer.toStdString() == Success)
                            ++recorded[number];
                        else
                            refusals[number] << answer;
                    } catch (const Exception& error) {
                        refusals[number] << error.Message();
                    }
                }
            });
        for (std::thread& device : devicesAtOnce)
            device.join();
        Restart();
        int answered = 0;
        for (int number = 0; number < Devices; ++number) {
            answered += recorded[number];
            const qsizetype kept = Count(History("van", "agent-" + QString::number(number)));
            EXPECT_EQ(kept, recorded[number]) << refusals[number].join(" | ").toStdString();
            // At the door, or given way before its call came: the server says why.
            for (const QString& refusal : refusals[number]) {
                if (refusal.startsWith("Connection cannot be nil"))
                    EXPECT_THAT(refusal.toStdString(), testing::HasSubstr("try again later"));
                else
                    EXPECT_FALSE(refusal.trimmed().isEmpty()) << "a refusal that says nothing";
            }
        }
        EXPECT_GT(answered, 0);
    }
}

// Devices past the server's places, and those that give way to them, are told why, and not only that the connection
// closed; a device still connected records its visit.
TEST_F(TrackingShares, DevicesPastThePlacesAreToldWhy)
{
    Start({{"MaxConnections", "3"}});
    std::vector<std::unique_ptr<RemoteConnection>> connections;
    QStringList refusals;
    int recorded = 0;
    for (int number = 0; number < 6; ++number) {
        connections.push_back(ConnectToService(ServiceRole::Tracking, "127.0.0.1"));
        try {
            EXPECT_EQ(TGPSMethodsClient(*connections.back()).Authenticate("van", "pw").toStdString(), Success);
        } catch (const Exception& error) {
            refusals << error.Message();
        }
    }
    for (const auto& connection : connections) {
        try {
            const QString answer =
                TGPSMethodsClient(*connection).record_visit("1", "2", "agent", "", "device", "", "c", "", 0, 5, "");
            EXPECT_EQ(answer.toStdString(), Success);
            ++recorded;
        } catch (const Exception& error) {
            refusals << error.Message();
        }
    }
    EXPECT_GT(recorded, 0);
    EXPECT_FALSE(refusals.isEmpty());
    for (const QString& refusal : refusals)
        EXPECT_THAT(refusal.toStdString(), testing::HasSubstr(": try again later."))
            << "a refusal that does not say why";
}
