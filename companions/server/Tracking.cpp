// The positions and visits that devices report: a line of JSON for each, in one file a day under "server/tracking" of
// the data folder. An account is told only of its own.
#include "Limits.h"
#include "Service.h"

#include "platform/DateTime.h"
#include "platform/Folders.h"

namespace {

using Text = const QString&;

// The values of "recordetype".
enum RecordType
{
    AnyRecord,
    LocationRecord,
    VisitRecord
};

struct GpsLogin
{
    QString Account;
};

QString Reply(bool success, const QJsonValue& data = QJsonValue::Undefined)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"type", success ? "success" : "error"}, {"data", data}})
                                 .toJson(QJsonDocument::Compact));
}

constexpr char ByAgent[] = "agentguide";
constexpr char ByDevice[] = "deviceguide";

// Of a record as a line of the log: a position takes some 300 bytes, a visit that and its notes. A longer one is
// refused, so that a device cannot make the server remember much as the latest of an agent or a device.
constexpr qsizetype LongestRecord = 16 << 10;

QDir Folder()
{
    return GetProgramDataDir("server/tracking");
}

QString FileOf(QDate day)
{
    return day.toString(Qt::ISODate) + ".jsonl";
}

QString DayOf(const QJsonObject& record)
{
    return record["time"].toString().left(10);
}

// What the records of a line hold, written as the line writes it: a line without it need not be read.
QByteArray Member(const char* key, const QString& value)
{
    const QByteArray object = QJsonDocument(QJsonObject{{key, value}}).toJson(QJsonDocument::Compact);
    return object.sliced(1, object.size() - 2);
}

// The latest record of an agent or a device, as a list writes it.
struct Remembered
{
    QString Day;
    QByteArray Record;
};

// The files hold no more than TrackingLogMB: the oldest days go first. The latest record of each agent and device is
// kept in memory once a list has asked for it, so that a list reads no file; it takes at most half of MaxMemoryMB, in
// the room of all. When it would need more, or the room of all has none for it, it is forgotten, and a list that would
// remember it again finds no room for the call.
class TrackingLog
{
public:
    bool Append(const QJsonObject& record)
    {
        const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
        if (line.size() > LongestRecord)
            return false;
        const QString today = FileOf(QDate::fromString(DayOf(record), Qt::ISODate));
        // A day that would fill the whole log on its own keeps the days before.
        if (QFileInfo(Folder().filePath(today)).size() + line.size() > Limits().TrackingLog)
            return false;
        if (Size() + line.size() > Limits().TrackingLog)
            MakeRoom(line.size(), today);
        if (Size() + line.size() > Limits().TrackingLog)
            return false;
        QFile file(Folder().filePath(today));
        if (!file.open(QIODevice::Append) || file.write(line) != line.size() || !file.flush())
            return false;
        FSize += line.size();
        if (FLatest && !Remember(record))
            Forget();
        return true;
    }

    // Oldest first, with the lines of each file in their order, until `visit` answers false; a date that is not valid
    // sets no limit.
    void ForEach(const QString& account, QDate from, QDate to, const QByteArray& alsoHolds,
                 const std::function<bool(const QJsonObject&)>& visit) const
    {
        const QByteArray own = Member("account", account);
        for (const QFileInfo& file : Days()) {
            if (file.fileName() < FileOf(from) || (to.isValid() && file.fileName() > FileOf(to)))
                continue;
            const bool more = EachLine(file, [&](const QByteArray& line) {
                if (!line.contains(own) || !line.contains(alsoHolds))
                    return true;
                const QJsonObject record = QJsonDocument::fromJson(line).object();
                return record["account"] != account || visit(record);
            });
            if (!more)
                return;
        }
    }

    // By agent or device. Raises when there is no room to remember them.
    QMap<QString, Remembered> LatestOf(const QString& account, const char* key)
    {
        if (!FLatest) {
            FLatest.emplace();
            for (const QFileInfo& file : Days())
                EachLine(file, [&](const QByteArray& line) {
                    if (!Remember(QJsonDocument::fromJson(line).object()))
                        Forget();
                    return FLatest.has_value();
                });
            if (!FLatest)
                throw ERemoteError("The server has no room for the call now: try again later.");
        }
        return FLatest->value({account, key});
    }

private:
    using Group = QMap<QString, Remembered>;

    static QFileInfoList Days() { return Folder().entryInfoList({"*.jsonl"}, QDir::Files, QDir::Name); }

    // False when `visit` answered false, and the rest was not read.
    static bool EachLine(const QFileInfo& file, const std::function<bool(const QByteArray&)>& visit)
    {
        QFile lines(file.filePath());
        if (lines.open(QIODevice::ReadOnly)) {
            while (!lines.atEnd()) {
                if (!visit(lines.readLine()))
                    return false;
            }
        }
        return true;
    }

    qint64 Size()
    {
        if (FSize < 0) {
            const QFileInfoList days = Days();
            FSize = std::accumulate(days.begin(), days.end(), qint64(0),
                                    [](qint64 sum, const QFileInfo& file) { return sum + file.size(); });
        }
        return FSize;
    }

    void MakeRoom(qint64 needed, const QString& today)
    {
        for (const QFileInfo& file : Days()) {
            if (Size() + needed <= Limits().TrackingLog || file.fileName() >= today)
                return;
            const qint64 size = file.size();
            if (!QFile::remove(file.filePath()))
                return;
            FSize -= size;
            // Whose latest record was there has none left: the days before went first.
            if (FLatest) {
                const QString day = file.completeBaseName();
                qint64 freed = 0;
                FLatest->removeIf([&](auto& group) {
                    group.value().removeIf([&](const auto& latest) {
                        if (latest.value().Day != day)
                            return false;
                        freed += BytesOf(latest.key(), latest.value());
                        return true;
                    });
                    if (!group.value().isEmpty())
                        return false;
                    freed += BytesOf(group.key());
                    return true;
                });
                FRoom.Resize(FRoom.Bytes() - freed);
            }
        }
    }

    // What an entry takes, near enough: its texts and the nodes of its tables.
    static qint64 BytesOf(const QString& id, const Remembered& latest)
    {
        return 2 * (id.size() + latest.Day.size()) + latest.Record.size() + 160;
    }
    static qint64 BytesOf(const std::pair<QString, const char*>& group) { return 2 * group.first.size() + 160; }

    // As reading the files in their order would: a record of an earlier day does not replace one of a later. False
    // when there is no room for it.
    bool Remember(const QJsonObject& record)
    {
        if (record.isEmpty())
            return true;
        const Remembered latest{DayOf(record), QJsonDocument(record).toJson(QJsonDocument::Compact)};
        for (const char* key : {ByAgent, ByDevice}) {
            const std::pair<QString, const char*> groupKey{record["account"].toString(), key};
            const QString id = record[key].toString();
            qint64 more = BytesOf(id, latest);
            auto group = FLatest->find(groupKey);
            if (group == FLatest->end())
                more += BytesOf(groupKey);
            else if (const auto known = group->constFind(id); known != group->cend()) {
                if (latest.Day < known->Day)
                    continue;
                more -= BytesOf(id, *known);
            }
            if (more > 0 && (FRoom.Bytes() + more > Limits().AllMemory / 2 || Allowance::Beyond(more) > 0))
                return false;
            if (group == FLatest->end())
                group = FLatest->insert(groupKey, {});
            group->insert(id, latest);
            FRoom.Resize(FRoom.Bytes() + more);
        }
        return true;
    }

    void Forget()
    {
        FLatest.reset();
        FRoom.Resize(0);
    }

    qint64 FSize = -1;
    std::optional<QHash<std::pair<QString, const char*>, Group>> FLatest;
    Room FRoom{Allowance::Server(), 0};
};

// Only the main thread uses it.
TrackingLog& Log()
{
    static TrackingLog log;
    return log;
}

QString Store(Call& call, QJsonObject record)
{
    const QString account = call.State<GpsLogin>().Account;
    record["account"] = account;
    record["time"] = Now().ToQDateTime().toString(Qt::ISODate);
    return Reply(!account.isEmpty() && Log().Append(record));
}

// The records of a list, written into the answer as they come. The answer stops before it would pass the longest
// message that the server takes, and then says that it was cut: a long history is not held whole, nor refused as too
// long.
class Listing
{
public:
    // False once the answer is full: this record and the rest are left out.
    bool Add(const QJsonObject& record) { return Add(QJsonDocument(record).toJson(QJsonDocument::Compact)); }
    // The same of a record written as one.
    bool Add(const QByteArray& text)
    {
        if (FCut)
            return false;
        const qint64 size = !FRecords.isEmpty() + OnTheWire(text);
        if (FSize + size > Room()) {
            FCut = true;
            return false;
        }
        if (!FRecords.isEmpty())
            FRecords += ',';
        FRecords += text;
        FSize += size;
        ++FCount;
        return true;
    }

    // As Reply would write it, with "cut" and "message" when records were left out.
    QString Reply()
    {
        QByteArray reply = std::move(FRecords);
        reply.prepend(FCut ? R"({"cut":true,"data":[)" : R"({"data":[)");
        reply += FCut ? R"(],"message":")" + Message(FCount) + R"(","type":"success"})" : R"(],"type":"success"})";
        return QString::fromUtf8(reply);
    }

private:
    static QByteArray Message(qint64 count)
    {
        return QString("Not all records fit in one message: this answer holds the first %1. Ask for fewer days.")
            .arg(count)
            .toUtf8();
    }

    // The reply travels as a text within the answer: each quotation mark and backslash of it takes one more byte.
    static qint64 OnTheWire(const QByteArray& text) { return text.size() + text.count('"') + text.count('\\'); }

    // What the records may take of the longest message, besides the answer's own keys and the reply's.
    static qint64 Room()
    {
        const QByteArray longestEnd = R"({"cut":true,"data":[],"message":")" +
                                      Message(std::numeric_limits<qint64>::max()) + R"(","type":"success"})";
        return Limits().LongestMessage - Wire::Encode({{"result", QString::fromUtf8(longestEnd)}}).size();
    }

    QByteArray FRecords;
    qint64 FSize = 0;
    qint64 FCount = 0;
    bool FCut = false;
};

// The device's token for its next login goes with the answer.
std::optional<QString> GpsLogIn(Call& call, Text user, Text password)
{
    auto token = CheckGpsLogin(user, password, call.From, call.ShownToken);
    call.GivenToken = token.value_or(QString());
    return token;
}

QString Authenticate(Call& call, Text user, Text password)
{
    const bool known = GpsLogIn(call, user, password).has_value();
    call.State<GpsLogin>().Account = known ? user.toLower() : QString();
    return Reply(known);
}

QString GetSubscriptionDetails(Call& call, Text user, Text password)
{
    return GpsLogIn(call, user, password) ? Reply(true, QJsonObject{{"user", user}}) : Reply(false);
}

QString Logout(Call& call)
{
    call.State<GpsLogin>() = {};
    return Reply(true);
}

QJsonObject Sighting(RecordType type, Text lat, Text lon, Text agent, Text agentName, Text device, Text deviceName)
{
    return {{"recordetype", type},
            {"lat", lat},
            {"long", lon},
            {"agentguide", agent},
            {"agentname", agentName},
            {"deviceguide", device},
            {"devicename", deviceName}};
}

QString RecordLocation(Call& call, Text lat, Text lon, Text agent, Text agentName, Text device, Text deviceName)
{
    return Store(call, Sighting(LocationRecord, lat, lon, agent, agentName, device, deviceName));
}

QString RecordVisit(Call& call, Text lat, Text lon, Text agent, Text agentName, Text device, Text deviceName,
                    Text client, Text clientName, int visitType, int duration, Text notes)
{
    QJsonObject record = Sighting(VisitRecord, lat, lon, agent, agentName, device, deviceName);
    record["clientguide"] = client;
    record["clientname"] = clientName;
    record["visittype"] = visitType;
    record["duration"] = duration;
    record["notes"] = notes;
    return Store(call, record);
}

// Every agent or device, with its latest record.
template <const char* Key>
QString Latest(Call& call)
{
    const QString account = call.State<GpsLogin>().Account;
    if (account.isEmpty())
        return Reply(false);
    Listing records;
    for (const Remembered& latest : Log().LatestOf(account, Key)) {
        if (!records.Add(latest.Record))
            break;
    }
    return records.Reply();
}

template <const char* Key>
QString History(Call& call, int fromYear, int fromMonth, int fromDay, int toYear, int toMonth, int toDay, Text guide,
                int type)
{
    const QString account = call.State<GpsLogin>().Account;
    if (account.isEmpty())
        return Reply(false);
    Listing records;
    Log().ForEach(account, {fromYear, fromMonth, fromDay}, {toYear, toMonth, toDay}, Member(Key, guide),
                  [&](const QJsonObject& record) {
                      return record[Key] != guide || (type != AnyRecord && record["recordetype"] != type) ||
                             records.Add(record);
                  });
    return records.Reply();
}

const Service TrackingService(ServiceRole::Tracking,
                              {{"TGPSMethods.Authenticate", Authenticate, Brief},
                               {"TGPSMethods.GetSubscriptionDetails", GetSubscriptionDetails, Brief},
                               {"TGPSMethods.Logout", Logout, Brief},
                               {"TGPSMethods.record_location", RecordLocation, Brief},
                               {"TGPSMethods.record_visit", RecordVisit, Brief},
                               {"TGPSMethods.getsalesmanlist", Latest<ByAgent>},
                               {"TGPSMethods.getdeviceslist", Latest<ByDevice>},
                               {"TGPSMethods.getsaleslastlocations", Latest<ByAgent>},
                               {"TGPSMethods.getdeviceslastlocations", Latest<ByDevice>},
                               {"TGPSMethods.getsalelocations", History<ByAgent>},
                               {"TGPSMethods.getdevicelocations", History<ByDevice>}},
                              ServiceThread::Main);

}  // namespace
