// The positions and visits that devices report: a line of JSON for each, in a file a day of each GPS account under
// "server/tracking" of the data folder. An account is told only of its own.
#include "Tracking.h"

#include "Connection.h"
#include "Limits.h"
#include "Service.h"

#include "core/GpsAccounts.h"
#include "platform/DateTime.h"
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QUrl>

#include <set>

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

constexpr char NoRoom[] = "The server has no room for the call now: try again later.";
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

// A text as the server writes it in a line, quoted. A line that holds neither it nor an escape cannot hold it in any
// spelling that JSON allows, blanks between a name and its value included, and need not be read.
QByteArray Quoted(const QString& value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.sliced(1, array.size() - 2);
}

bool MayHold(const QByteArray& line, const QByteArray& quoted)
{
    return line.contains(quoted) || line.contains('\\');
}

// The latest record of an agent or a device, as a list writes it.
struct Remembered
{
    QString Time;
    QByteArray Record;

    QString Day() const { return Time.left(10); }
};

using Group = QMap<QString, Remembered>;

constexpr const char* Keys[] = {ByAgent, ByDevice};

// An account's records: a file a day in a folder of its own.
struct AccountLog
{
    QString Account;
    QDir Folder;
    QMap<QString, qint64> Days;  // the size of each day's file, by its name: the oldest first
    qint64 Size = 0;
    // By agent and by device, once a list has asked for them: while Reading, those of the days read so far.
    std::optional<std::array<Group, 2>> Latest;
    // The reading of its days for its first list, a slice at a time, with the lists that wait for it.
    std::shared_ptr<struct LatestRead> Reading;
    Room Remembered;  // in the account's share
    // The share of memory past which its latest records were found, so that its lists are refused unread until it
    // has a larger one or one of its days has gone.
    qint64 TooManyAt = -1;
    // What they took when the room of all had no more for them: its lists are refused unread until that is free.
    qint64 Needed = 0;
    // What the server keeps of the account itself, its name and the list of its days, in the room of all.
    Room Kept{Allowance::Server(), 0};
};

// Lines of the log read in one slice of the main thread's work: some milliseconds, after which the others' calls that
// have come meanwhile go first.
constexpr qint64 SliceBytes = 2 << 20;

// An account's days read for the latest records of its agents and devices: the day read last, oldest first, and how
// far. Whatever is written meanwhile goes at the end of its last day, which the reading reaches in its turn.
struct LatestRead
{
    QString Day;
    std::unique_ptr<QFile> File;
    // Each told once the records are known, with an empty text, or why there is no room for them.
    std::vector<std::function<void(const QString& refusal)>> Waiting;
    // Of the list that began it: makes room for the records in the account's share, as for its own call.
    RoomMaker MakeRoom;
};

// Who asks, as the shares of the server's room tell them apart: an account's devices share one share, wherever they
// come from, and so do the records that the server keeps for its lists.
QString IdentityOf(const QString& account)
{
    return "gps " + account;
}

// The account percent-encoded, its dots too. A name longer than a folder's may be is cut, and told apart by a dot and
// a digest of the whole, which no name encoded whole holds.
QString FolderName(const QString& account)
{
    constexpr qsizetype LongestName = 255;  // bytes, on the usual file systems
    QByteArray name = QUrl::toPercentEncoding(account, {}, ".");
    if (name.size() > LongestName)
        name = name.left(180) + '.' + QCryptographicHash::hash(account.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(name);
}

// The account of a line: its first key as the server writes it, else read from the whole line.
QString AccountOfLine(const QByteArray& line)
{
    static const QByteArray start = R"({"account":")";
    if (line.startsWith(start)) {
        for (qsizetype end = line.indexOf('"', start.size()); end > 0; end = line.indexOf('"', end + 1)) {
            qsizetype escapes = 0;
            while (line[end - 1 - escapes] == '\\')
                ++escapes;
            if (escapes % 2 != 0)
                continue;
            const QJsonValue account =
                QJsonDocument::fromJson('[' + line.sliced(start.size() - 1, end + 2 - start.size()) + ']')[0];
            if (account.isString())
                return account.toString();
            break;
        }
    }
    return QJsonDocument::fromJson(line)["account"].toString();
}

// False when `visit` answered false, and the rest was not read.
bool EachLine(const QString& fileName, const std::function<bool(const QByteArray&)>& visit)
{
    QFile lines(fileName);
    if (lines.open(QIODevice::ReadOnly)) {
        while (!lines.atEnd()) {
            if (!visit(lines.readLine()))
                return false;
        }
    }
    return true;
}

// The account whose days a folder holds; empty for a folder of none. A cut name is read from the account's lines.
QString AccountOfFolder(const QDir& folder)
{
    const QString name = folder.dirName();
    QString account;
    if (!name.contains('.')) {
        account = QUrl::fromPercentEncoding(name.toLatin1());
    } else {
        for (const QString& day : folder.entryList({"*.jsonl"}, QDir::Files, QDir::Name)) {
            EachLine(folder.filePath(day), [&](const QByteArray& line) {
                account = AccountOfLine(line);
                return account.isEmpty();
            });
            if (!account.isEmpty())
                break;
        }
    }
    return FolderName(account) == name ? account : QString();
}

// Appends the line whole or not at all, so that what a full disk takes of it does not swallow the next; a line that a
// break left unfinished is ended first. The bytes that the file grew by, or -1.
qint64 AppendLine(const QString& fileName, QByteArray line)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
        return -1;
    const qint64 before = file.size();
    char last = '\n';
    if (before > 0 && !(file.seek(before - 1) && file.getChar(&last)))
        return -1;
    if (last != '\n')
        line.prepend('\n');
    if (file.write(line) == line.size())
        return line.size();
    file.resize(before);
    return -1;
}

// Before each account had a folder of its own, the days of all lay together in the folder itself. They are shared out
// as the server starts, a day at a time: each account's part of a day is written
// beside its file, and takes its place only once the day that it came from has gone, so that a start that breaks off
// neither loses nor repeats a line.
void ShareOutCommonDays()
{
    constexpr char Moving[] = ".moving";
    constexpr char Unowned[] = ".unowned";
    QDir folder = Folder();
    for (const QFileInfo& account : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir days(account.filePath());
        for (const QString& part : days.entryList({QString("*.jsonl") + Moving}, QDir::Files)) {
            const QString day = part.chopped(qsizetype(strlen(Moving)));
            if (folder.exists(day)) {
                days.remove(part);
            } else {
                days.remove(day);
                days.rename(part, day);
            }
        }
    }
    for (const QString& day : folder.entryList({"*.jsonl"}, QDir::Files, QDir::Name)) {
        std::map<QString, std::unique_ptr<QFile>> parts;
        bool written = true;
        // No account can list a line without one, or one that cannot be read: they are kept apart for whoever looks
        // after the server, written anew at each try as the parts are.
        QFile unowned(folder.filePath(day + Unowned));
        EachLine(folder.filePath(day), [&](const QByteArray& line) {
            const QString account = AccountOfLine(line);
            if (account.isEmpty()) {
                if (line.trimmed().isEmpty())
                    return true;
                if (!unowned.isOpen())
                    written = unowned.open(QIODevice::WriteOnly | QIODevice::Truncate);
                const QByteArray whole = line.endsWith('\n') ? line : line + '\n';
                written = written && unowned.write(whole) == whole.size();
                return written;
            }
            auto& part = parts[account];
            if (!part) {
                const QDir days(folder.filePath(FolderName(account)));
                part = std::make_unique<QFile>(days.filePath(day + Moving));
                written = folder.mkpath(FolderName(account)) && part->open(QIODevice::WriteOnly | QIODevice::Truncate);
                // What the account's own file of that day holds goes first.
                QFile own(days.filePath(day));
                if (written && own.open(QIODevice::ReadOnly)) {
                    while (written && !own.atEnd())
                        written = part->write(own.read(1 << 20)) >= 0;
                }
            }
            const QByteArray whole = line.endsWith('\n') ? line : line + '\n';
            written = written && part->write(whole) == whole.size();
            return written;
        });
        for (auto& [account, part] : parts)
            written = part->flush() && written;
        parts.clear();
        if (unowned.isOpen())
            written = unowned.flush() && written;
        unowned.close();
        // Left whole for the next start to try again.
        if (!written || !folder.remove(day))
            return;
        for (const QFileInfo& account : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QDir days(account.filePath());
            if (days.exists(day + Moving)) {
                days.remove(day);
                days.rename(day + Moving, day);
            }
        }
    }
}

// A server before kept a GPS name as it was sent, so that "van " and "VAN" had folders of their own though the
// settings read them as one account, and so each took a share and the server's memory as an account. Such folders'
// days join the account's own as the server starts, their lines naming the account, a day of all of them at a time:
// it is written beside the account's file, and once whole it is marked as taking that file's place, which it does
// once the days that it came from have gone, so that a start that breaks off neither loses nor repeats a line.
void JoinSpellingsOfAccounts()
{
    constexpr char Joining[] = ".joining";
    constexpr char Joined[] = ".joined";
    QDir folder = Folder();
    // Of every account, whether the settings have it or not: a day that a start that broke off joined of them goes
    // only once it has gone from all of them, and no such day is left aside, whatever the settings say now.
    std::map<QString, std::vector<std::pair<QString, QDir>>> spellings;
    std::set<QString> brokenOff;  // accounts whose folder holds a day joined and not yet in its place
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir days(entry.filePath());
        const QString spelling = AccountOfFolder(days);
        const QString account = GpsAccountName(spelling);
        if (spelling.isEmpty())
            continue;
        if (account != spelling)
            spellings[account].emplace_back(spelling, days);
        else if (!days.entryList({QString("*.jsonl") + Joined}, QDir::Files).isEmpty())
            brokenOff.insert(account);
    }
    std::map<QString, bool> joining;  // whether the settings have it, read once for each
    for (const auto& [account, others] : spellings) {
        if (HasGpsAccount(account))
            joining[account] = true;
    }
    for (const QString& account : brokenOff)
        joining.try_emplace(account, false);
    for (const auto& [account, known] : joining) {
        std::vector<std::pair<QString, QDir>>& others = spellings[account];
        if (!folder.mkpath(FolderName(account)))
            continue;
        QDir into(folder.filePath(FolderName(account)));
        // What a start that broke off left: a day that is whole takes the place of the account's own.
        const auto takePlace = [&](const QString& day) {
            bool gone = true;
            for (auto& [spelling, of] : others)
                gone = (of.remove(day) || !of.exists(day)) && gone;
            return gone && (into.remove(day) || !into.exists(day)) &&
                   QFile::rename(into.filePath(day + Joined), into.filePath(day));
        };
        for (const QString& part : into.entryList({QString("*.jsonl") + Joined}, QDir::Files)) {
            if (!takePlace(part.chopped(qsizetype(strlen(Joined)))))
                return;
        }
        for (const QString& part : into.entryList({QString("*.jsonl") + Joining}, QDir::Files))
            into.remove(part);
        if (!known)
            continue;
        QStringList days;
        for (const auto& [spelling, of] : others)
            days << of.entryList({"*.jsonl"}, QDir::Files);
        days.sort();
        days.removeDuplicates();
        for (const QString& day : std::as_const(days)) {
            QFile part(into.filePath(day + Joining));
            bool written = part.open(QIODevice::WriteOnly | QIODevice::Truncate);
            // What the account's own file of that day holds goes first.
            QFile own(into.filePath(day));
            if (written && own.open(QIODevice::ReadOnly)) {
                while (written && !own.atEnd())
                    written = part.write(own.read(1 << 20)) >= 0;
            }
            for (const auto& [spelling, of] : others) {
                EachLine(of.filePath(day), [&, &spelling = spelling, &account = account](const QByteArray& line) {
                    QJsonObject record = QJsonDocument::fromJson(line).object();
                    QByteArray joined = line.endsWith('\n') ? line : line + '\n';
                    if (record["account"] == spelling) {
                        record["account"] = account;
                        joined = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
                    }
                    written = written && (line.trimmed().isEmpty() || part.write(joined) == joined.size());
                    return written;
                });
            }
            written = part.flush() && written;
            part.close();
            // Left whole for the next start to try again.
            if (!written || !QFile::rename(part.fileName(), into.filePath(day + Joined))) {
                into.remove(day + Joining);
                return;
            }
            if (!takePlace(day))
                return;
        }
        for (const auto& [spelling, of] : others)
            folder.rmdir(of.dirName());
    }
}

// Each GPS account has its share of TrackingLogMB, and of the half of MaxMemoryMB that the latest records may take:
// what one writes or asks for never deletes, hides or refuses another's. Of the log, what an account does not use
// others may, until it needs it: then the account furthest beyond its share gives way, its oldest days first. A day's
// file may not pass its account's share on its own, so that a flood of one day keeps the days before. The latest
// record of each agent and device is kept in memory once a list of the account has asked for it, so that a list reads
// no file, in the room of all; when an account's would pass its share they are forgotten, and its lists are refused
// ("no room") without reading its files again until they may fit.
class TrackingLog
{
public:
    TrackingLog()
    {
        ShareOutCommonDays();
        JoinSpellingsOfAccounts();
        for (const QFileInfo& folder : Folder().entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString account = AccountOfFolder(QDir(folder.filePath()));
            if (account.isEmpty())
                continue;
            AccountLog& log = Of(account);
            for (const QFileInfo& day : log.Folder.entryInfoList({"*.jsonl"}, QDir::Files, QDir::Name)) {
                log.Days[day.fileName()] = day.size();
                log.Size += day.size();
            }
            FSize += log.Size;
            CountKept(log);
        }
    }

    bool Append(const QString& account, const QJsonObject& record)
    {
        const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
        if (line.size() > LongestRecord)
            return false;
        AccountLog& log = Of(account);
        const QString today = FileOf(QDate::fromString(DayOf(record), Qt::ISODate));
        if (log.Days.value(today) + line.size() > LogShare(log))
            return false;
        MakeRoom(log, line.size(), today);
        if (!log.Folder.mkpath("."))
            return false;
        const qint64 written = AppendLine(log.Folder.filePath(today), line);
        if (written < 0)
            return false;
        log.Days[today] += written;
        CountKept(log);
        log.Size += written;
        FSize += written;
        if (log.Latest && !log.Reading) {
            if (const Memory kept = Remember(log, record); kept != Memory::Kept)
                Forget(log, kept);
        }
        return true;
    }

    // Of an account's days from `from` to `to`, the files, oldest first; a date that is not valid sets no limit.
    QStringList DaysOf(const QString& account, QDate from, QDate to) const
    {
        QStringList files;
        const auto log = FAccounts.find(account);
        if (log == FAccounts.end())
            return files;
        for (const QString& day : log->second.Days.keys()) {
            if (day >= FileOf(from) && (!to.isValid() || day <= FileOf(to)))
                files << log->second.Folder.filePath(day);
        }
        return files;
    }

    // By agent or device: `done` is given them at once when they are known, else once the account's days have been read
    // a slice at a time, with the calls of others between, `makeRoom` making room for them when the room of all has
    // none. Raises when there is no room to remember them now, and gives `done` none and `refused` the reason when it
    // finds none later.
    void LatestOf(const QString& account, const char* key, const std::function<void(const Group&)>& done,
                  const std::function<void(const QString&)>& refused, const RoomMaker& makeRoom = {})
    {
        const auto found = FAccounts.find(account);
        if (found == FAccounts.end())
            return done({});
        AccountLog& log = found->second;
        const auto answer = [this, account, group = key == ByAgent ? 0 : 1, done, refused](const QString& refusal) {
            const AccountLog& log = FAccounts.at(account);
            if (refusal.isEmpty())
                done((*log.Latest)[group]);
            else
                refused(refusal);
        };
        if (log.Latest && !log.Reading)
            return answer({});
        if (log.Reading)
            return log.Reading->Waiting.push_back(answer);
        if ((log.TooManyAt >= 0 && MemoryShare() <= log.TooManyAt) || Connection::FreeRoom() < log.Needed)
            throw ERemoteError(NoRoom);
        log.Latest.emplace();
        log.Reading = std::make_shared<LatestRead>();
        log.Reading->Waiting.push_back(answer);
        log.Reading->MakeRoom = makeRoom;
        ReadOn(account, log.Reading);
    }

private:
    enum class Memory
    {
        Kept,
        PastShare,  // of the account's
        NoRoomNow,  // in the room of all
    };

    AccountLog& Of(const QString& account)
    {
        auto [log, made] = FAccounts.try_emplace(account);
        if (made) {
            log->second.Account = account;
            log->second.Folder = QDir(Folder().filePath(FolderName(account)));
            CountKept(log->second);
            // Another's need takes it when the account holds more than its share: they are forgotten.
            log->second.Remembered =
                Room(Allowance::KeptFor(IdentityOf(account),
                                        [this, account] {
                                            QMetaObject::invokeMethod(
                                                qApp, [this, account] { GaveWay(account); }, Qt::QueuedConnection);
                                        }),
                     0);
        }
        return log->second;
    }

    // Near enough: the entry with its folder's path, and a node for each day.
    static void CountKept(AccountLog& log)
    {
        constexpr qint64 OfAccount = 4 << 10;
        constexpr qint64 OfDay = 160;
        log.Kept.Resize(OfAccount + 4 * log.Account.size() + OfDay * log.Days.size());
    }

    // Of the accounts that have records, and the one that is about to.
    qint64 Accounts(const AccountLog* writer = nullptr) const
    {
        const qint64 having = std::ranges::count_if(FAccounts, [](const auto& log) { return log.second.Size > 0; });
        return std::max<qint64>(having + (writer && writer->Size == 0), 1);
    }
    qint64 LogShare(const AccountLog& writer) const { return Limits().TrackingLog / Accounts(&writer); }
    qint64 MemoryShare() const { return Limits().AllMemory / 2 / Accounts(); }

    // Afterwards the log passes its bound only by what days of today hold beyond their accounts' shares, when another
    // account has begun to have records that day and so made the shares smaller.
    void MakeRoom(AccountLog& writer, qint64 needed, const QString& today)
    {
        const qint64 share = LogShare(writer);
        const auto hasDayBefore = [&](const AccountLog& log) {
            return !log.Days.isEmpty() && log.Days.firstKey() < today;
        };
        while (FSize + needed > Limits().TrackingLog) {
            AccountLog* giver = nullptr;
            if (writer.Size + needed > share) {
                giver = &writer;
            } else {
                for (auto& [account, log] : FAccounts) {
                    if (log.Size > share && hasDayBefore(log) && (!giver || log.Size > giver->Size))
                        giver = &log;
                }
            }
            if (!giver || !hasDayBefore(*giver) || !DropOldestDay(*giver))
                return;
        }
    }

    bool DropOldestDay(AccountLog& log)
    {
        const QString file = log.Days.firstKey();
        if (!log.Folder.remove(file) && log.Folder.exists(file))
            return false;
        const qint64 size = log.Days.take(file);
        CountKept(log);
        log.Size -= size;
        FSize -= size;
        log.TooManyAt = -1;
        if (log.Reading && log.Reading->Day == file)
            log.Reading->File.reset();
        // Whose latest record was there has none left: the days before went first.
        if (log.Latest) {
            const QString day = QFileInfo(file).completeBaseName();
            qint64 freed = 0;
            for (Group& group : *log.Latest) {
                group.removeIf([&](const auto& latest) {
                    if (latest.value().Day() != day)
                        return false;
                    freed += BytesOf(latest.key(), latest.value());
                    return true;
                });
            }
            log.Remembered.Resize(log.Remembered.Bytes() - freed);
        }
        return true;
    }

    // A slice of the account's lines, then the next after the calls that have come meanwhile, until all are read or
    // there is no room for them.
    void ReadOn(const QString& account, const std::shared_ptr<LatestRead>& reading)
    {
        AccountLog& log = FAccounts.at(account);
        if (log.Reading != reading)
            return;  // forgotten meanwhile
        Memory kept = Memory::Kept;
        for (qint64 read = 0; read < SliceBytes && kept == Memory::Kept;) {
            if (!reading->File || reading->File->atEnd()) {
                const auto next = log.Days.upperBound(reading->Day);
                if (next == log.Days.end())
                    return EndReading(log, {});
                reading->Day = next.key();
                reading->File = std::make_unique<QFile>(log.Folder.filePath(reading->Day));
                if (!reading->File->open(QIODevice::ReadOnly))
                    reading->File.reset();
                continue;
            }
            const QByteArray line = reading->File->readLine();
            read += std::max<qsizetype>(line.size(), 1);
            const QJsonObject record = QJsonDocument::fromJson(line).object();
            if (record["account"] == log.Account) {
                qint64 more = 0;
                kept = Remember(log, record, &more);
                if (kept == Memory::NoRoomNow && reading->MakeRoom && reading->MakeRoom(more))
                    kept = Remember(log, record);
            }
        }
        if (kept != Memory::Kept) {
            Forget(log, kept);
            return;
        }
        QMetaObject::invokeMethod(
            qApp, [this, account, reading] { ReadOn(account, reading); }, Qt::QueuedConnection);
    }

    // Tells the lists that wait: with an empty text, that the records are known.
    static void EndReading(AccountLog& log, const QString& refusal)
    {
        const std::shared_ptr<LatestRead> reading = std::move(log.Reading);
        if (refusal.isEmpty())
            log.Needed = 0;
        for (const auto& waiting : reading->Waiting)
            waiting(refusal);
    }

    // What an entry takes, near enough: its texts and the node of its table.
    static qint64 BytesOf(const QString& id, const Remembered& latest)
    {
        return 2 * (id.size() + latest.Time.size()) + latest.Record.size() + 160;
    }

    // By the time of the records, not by the order of the lines: a record of an earlier time does not replace one of a
    // later, as a day that the start joined of several holds one's lines after another's.
    // What it needs more is told to `needs`.
    Memory Remember(AccountLog& log, const QJsonObject& record, qint64* needs = nullptr)
    {
        if (record.isEmpty())
            return Memory::Kept;
        const Remembered latest{record["time"].toString(), QJsonDocument(record).toJson(QJsonDocument::Compact)};
        std::array<std::optional<QString>, 2> ids;
        qint64 more = 0;
        for (int group = 0; group < 2; ++group) {
            const QString id = record[Keys[group]].toString();
            const auto known = (*log.Latest)[group].constFind(id);
            if (known != (*log.Latest)[group].cend()) {
                if (latest.Time < known->Time)
                    continue;
                more -= BytesOf(id, *known);
            }
            more += BytesOf(id, latest);
            ids[group] = id;
        }
        if (needs)
            *needs = more;
        if (more > 0 && log.Remembered.Bytes() + more > MemoryShare())
            return Memory::PastShare;
        if (more > 0 && Connection::FreeRoom() < more)
            return Memory::NoRoomNow;
        for (int group = 0; group < 2; ++group) {
            if (ids[group])
                (*log.Latest)[group].insert(*ids[group], latest);
        }
        log.Remembered.Resize(log.Remembered.Bytes() + more);
        return Memory::Kept;
    }

    void GaveWay(const QString& account)
    {
        AccountLog& log = FAccounts.at(account);
        if (log.Latest)
            Forget(log, Memory::NoRoomNow);
    }

    void Forget(AccountLog& log, Memory why)
    {
        if (why == Memory::PastShare)
            log.TooManyAt = MemoryShare();
        else
            log.Needed = log.Remembered.Bytes();
        log.Latest.reset();
        log.Remembered.Resize(0);
        if (log.Reading)
            EndReading(log, NoRoom);
    }

    qint64 FSize = 0;
    std::map<QString, AccountLog> FAccounts;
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
    return Reply(!account.isEmpty() && Log().Append(account, record));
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

    // What the records take as they will travel.
    qint64 Size() const { return FSize; }

    // As Reply would write it, with "cut" and "message" when records were left out. Made as the value that is
    // answered, so that no other copy of its text is kept while the answer is encoded.
    QJsonValue Reply()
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
    // What the throttle keeps, in the room of all: addresses that fail grow it.
    static std::mutex keptLock;
    static Room kept{Allowance::Server(), 0};
    {
        const std::lock_guard guard(keptLock);
        kept.Resize(GpsLoginThrottleBytes());
    }
    call.GivenToken = token.value_or(QString());
    return token;
}

QString Authenticate(Call& call, Text user, Text password)
{
    const std::optional<QString> token = GpsLogIn(call, user, password);
    const bool known = token.has_value();
    call.State<GpsLogin>().Account = known ? GpsAccountName(user) : QString();
    // The account's password proves it: its devices share its share, each that shows the token the server gave it for
    // the account counting as one device (Connection's weight bounds them by their addresses too), so that the
    // password's holder weighs no more than the devices that he proves.
    const QString who = known ? IdentityOf(call.State<GpsLogin>().Account) : QString();
    const bool device = known && !call.ShownToken.isEmpty() && *token == call.ShownToken;
    call.Memory->Identify(who, device ? call.ShownToken : QString());
    if (known)
        call.GivenProof = NewProofToken(who, password);
    return Reply(known);
}

QString GetSubscriptionDetails(Call& call, Text user, Text password)
{
    return GpsLogIn(call, user, password) ? Reply(true, QJsonObject{{"user", user}}) : Reply(false);
}

QString Logout(Call& call)
{
    call.State<GpsLogin>() = {};
    call.Memory->Identify({});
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
    Log().LatestOf(
        account, Key,
        [answer = call.AnswerLater()](const Group& group) {
            Listing records;
            for (const Remembered& latest : group) {
                if (!records.Add(latest.Record))
                    break;
            }
            answer(records.Reply());
        },
        call.RefuseLater(), call.MakeRoom);
    return {};
}

// A history read a slice at a time, so that calls of others go in between; what its listing takes is held in its
// caller's room as it grows.
struct HistoryRead
{
    QString Account;
    QByteArray Guide;  // Quoted
    std::function<bool(const QJsonObject&)> Matches;
    QStringList Days;  // the files left, oldest first
    std::unique_ptr<QFile> File;
    Listing Records;
    Room Held;
    std::function<void(std::function<void()>)> Later;
    RoomMaker MakeRoom;
    Sender Answer;

    // Of the lines of its files, some, until they are read or the listing is full. Whether more are left.
    bool Slice()
    {
        for (qint64 read = 0; read < SliceBytes;) {
            if (!File || File->atEnd()) {
                if (Days.isEmpty())
                    return false;
                File = std::make_unique<QFile>(Days.takeFirst());
                if (!File->open(QIODevice::ReadOnly))
                    continue;
            }
            const QByteArray line = File->readLine();
            read += line.size();
            if (!MayHold(line, Guide))
                continue;
            const QJsonObject record = QJsonDocument::fromJson(line).object();
            if (record["account"] == Account && Matches(record) && !Records.Add(record))
                return false;
        }
        return true;
    }

    // A slice, then the next in the caller's turn, until it can answer.
    static void Step(const std::shared_ptr<HistoryRead>& read)
    {
        bool more = read->Slice();
        const qint64 grown = read->Records.Size() - read->Held.Bytes();
        if (more && grown > 0 && read->MakeRoom && !read->MakeRoom(grown))
            return read->Answer(Reply(false, NoRoom));
        if (grown > 0)
            read->Held.Resize(read->Records.Size());
        if (more && read->Later)
            return read->Later([read] { Step(read); });
        while (more)
            more = read->Slice();
        const QJsonValue reply = read->Records.Reply();
        read->Held.Resize(0);
        read->Answer(reply);
    }
};

template <const char* Key>
QString History(Call& call, int fromYear, int fromMonth, int fromDay, int toYear, int toMonth, int toDay, Text guide,
                int type)
{
    const QString account = call.State<GpsLogin>().Account;
    if (account.isEmpty())
        return Reply(false);
    auto read = std::make_shared<HistoryRead>();
    read->Account = account;
    read->Guide = Quoted(guide);
    read->Matches = [guide, type](const QJsonObject& record) {
        return record[Key] == guide && (type == AnyRecord || record["recordetype"] == type);
    };
    read->Days = Log().DaysOf(account, {fromYear, fromMonth, fromDay}, {toYear, toMonth, toDay});
    read->Held = Room(call.Memory, 0);
    read->Later = call.Later;
    read->MakeRoom = call.MakeRoom;
    read->Answer = call.AnswerLater();
    HistoryRead::Step(read);
    return {};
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

void OpenTrackingLog()
{
    Log();
}
