// The positions and visits that devices report: a line of JSON for each, in one file a day under "server/tracking" of
// the data folder. An account is told only of its own.
#include "Service.h"

#include "core/GpsAccounts.h"
#include "platform/DateTime.h"
#include "platform/Files.h"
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

QDir Folder()
{
    return GetProgramDataDir("server/tracking");
}

QString FileOf(QDate day)
{
    return day.toString(Qt::ISODate) + ".jsonl";
}

QString Store(Call& call, QJsonObject record)
{
    const QString account = call.State<GpsLogin>().Account;
    record["account"] = account;
    record["time"] = Now().ToQDateTime().toString(Qt::ISODate);
    return Reply(!account.isEmpty() &&
                 AppendToLog(Folder().filePath(FileOf(Today().ToQDate())),
                             QJsonDocument(record).toJson(QJsonDocument::Compact), std::numeric_limits<qint64>::max()));
}

// Oldest first; a date that is not valid sets no limit.
void ForEachRecord(Call& call, QDate from, QDate to, const std::function<void(const QJsonObject&)>& visit)
{
    for (const QFileInfo& file : Folder().entryInfoList({"*.jsonl"}, QDir::Files, QDir::Name)) {
        if (file.fileName() < FileOf(from) || (to.isValid() && file.fileName() > FileOf(to)))
            continue;
        for (const QByteArray& line : ReadWholeFile(file.filePath()).split('\n'))
            if (const QJsonObject record = QJsonDocument::fromJson(line).object();
                record["account"] == call.State<GpsLogin>().Account)
                visit(record);
    }
}

QString Listing(Call& call, const QJsonArray& records)
{
    return call.State<GpsLogin>().Account.isEmpty() ? Reply(false) : Reply(true, records);
}

QString Authenticate(Call& call, Text user, Text password)
{
    const bool known = IsGpsAccount(user, password);
    call.State<GpsLogin>().Account = known ? user.toLower() : QString();
    return Reply(known);
}

QString GetSubscriptionDetails(Call&, Text user, Text password)
{
    return IsGpsAccount(user, password) ? Reply(true, QJsonObject{{"user", user}}) : Reply(false);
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

constexpr char ByAgent[] = "agentguide";
constexpr char ByDevice[] = "deviceguide";

// Every agent or device, with its latest record.
template <const char* Key>
QString Latest(Call& call)
{
    QMap<QString, QJsonValue> latest;
    ForEachRecord(call, {}, {}, [&](const QJsonObject& record) { latest[record[Key].toString()] = record; });
    QJsonArray records;
    std::ranges::copy(latest, std::back_inserter(records));
    return Listing(call, records);
}

template <const char* Key>
QString History(Call& call, int fromYear, int fromMonth, int fromDay, int toYear, int toMonth, int toDay, Text guide,
                int type)
{
    QJsonArray records;
    ForEachRecord(call, {fromYear, fromMonth, fromDay}, {toYear, toMonth, toDay}, [&](const QJsonObject& record) {
        if (record[Key] == guide && (type == AnyRecord || record["recordetype"] == type))
            records << record;
    });
    return Listing(call, records);
}

const Service TrackingService(ServiceRole::Tracking,
                              {{"TGPSMethods.Authenticate", Authenticate},
                               {"TGPSMethods.GetSubscriptionDetails", GetSubscriptionDetails},
                               {"TGPSMethods.Logout", Logout},
                               {"TGPSMethods.record_location", RecordLocation},
                               {"TGPSMethods.record_visit", RecordVisit},
                               {"TGPSMethods.getsalesmanlist", Latest<ByAgent>},
                               {"TGPSMethods.getdeviceslist", Latest<ByDevice>},
                               {"TGPSMethods.getsaleslastlocations", Latest<ByAgent>},
                               {"TGPSMethods.getdeviceslastlocations", Latest<ByDevice>},
                               {"TGPSMethods.getsalelocations", History<ByAgent>},
                               {"TGPSMethods.getdevicelocations", History<ByDevice>}},
                              ServiceThread::Main);

}  // namespace
