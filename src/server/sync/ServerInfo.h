// The server information: a company's cards in one ".servinfo" file, which another installation imports to work with
// the same cards. The cards are grouped into 43 numbered groups of tables; a group list is a comma text of their
// numbers, "-" standing for all.
//
// The file is a DM8 container whose lines are "MereonServerFile", a fresh GUID and the exporting database's last
// schema update, and whose data is the dump of the groups' tables: definitions, rows and triggers.
#pragma once

#include "core/dump/Dump.h"
#include "platform/DateTime.h"

#include <QSet>
#include <QStringList>

#include <functional>

class QIODevice;
class Tconnection;
class Tu_session;
class TPtpSubScribtionInfo;
struct TPtpFile;

constexpr int ServerInfoGroupCount = 43;

// A group as a list offers it: its label and its number.
struct ServerTableGroup
{
    QString Caption;
    int Group = 0;

    bool operator==(const ServerTableGroup&) const = default;
};
using ServerTableGroups = QList<ServerTableGroup>;

// What an export writes.
struct ServerInfoExport
{
    bool JustAlterdTables = false;  // only the tables changed after AlterAfterTime
    bool AbortIfNoTablesToExport = false;
    DateTime AlterAfterTime;
    bool AddOptions = false;  // a_options and controls_options too
    QString AAddtionalTbglst;
};

// Whether a dump only puts card tables back, with their rows and triggers, and reaches into none of `otherDatabases`
// (names in lower case): whatever else it held would run with the rights of the company's connection.
bool IsCardDump(const QByteArray& dump, const QSet<QString>& otherDatabases);

class TDC_ExportServerInfo
{
public:
    explicit TDC_ExportServerInfo(Tu_session& session) : Fsession(session) {}

    // The tables of a group, joined by ","; with a connection, only those that exist there. Empty outside 1 to 43.
    static QString GetTbListByIndex(int index, Tconnection* existingOn = nullptr);
    // Every group in the order in which a user picks them; insurance only when the company uses it.
    ServerTableGroups GetServerTablesList() const;
    static void RemoveTbFrmTblist(int group, ServerTableGroups& list);
    // "1","21": each number in double quotes.
    static QString TblisttoString(const ServerTableGroups& list);
    // Takes out the groups whose records travel through the change log instead.
    static void RemoveTransActioLogTbls(ServerTableGroups& list, bool removeBranchPrice);

    // Writes a server-information file into `stream`; false when there is nothing to write.
    bool ExportServerInfo(const QString& groups, QIODevice& stream, const ServerInfoExport& choice = {});
    // The bare dump of every group and the option tables.
    // Always answers true: a failure raises instead.
    bool ServerInforWithOPtionsTOStream(QIODevice& stream);
    // Writes the file into a dated folder below `folder`; answers its name, or nothing.
    std::optional<QString> ServerInfoToPass(const QString& groups, const QString& folder);
    // Uploads a file for any receiver of the logged-in file-exchange user.
    bool ServerInfoToInternet(const QString& groups, TPtpSubScribtionInfo& exchange,
                              const std::function<void(qint64, qint64)>& progress = {});
    // Uploads this site's export groups, as far as they changed since the last time, to its sub-syncs.
    bool ServerInfoToPTP(TPtpSubScribtionInfo& exchange, bool justAlterdTables);

    TOnScriptBackupProgress OnScriptBackupProgress;
    DateTime FMaxAlterdTbDT;  // the latest change among the tables of the last changed-tables export

private:
    QStringList TableList(const QStringList& groups, const ServerInfoExport& choice);
    // Those of `tables` that changed after the time, by the stamps of table_change_stamps, which it brings up to date.
    QStringList ChangedTables(const QStringList& tables, DateTime after);
    QByteArray NewFile(const QString& groups);

    Tu_session& Fsession;
};

class TDC_ImportServerInfo
{
public:
    explicit TDC_ImportServerInfo(Tu_session& session) : Fsession(session) {}

    // Imports a server-information file: "-" restores it whole, a group list copies only those groups' tables.
    // False for a file that is not server information; raises for one that is damaged, of another schema update
    // (1454) or of the older format, and for a failed restore. A refused file changes nothing.
    bool importTbsFrmStream(const QString& groups, QIODevice& stream, bool checkAccs);
    // True when the database is at that schema update (0: any); raises 1454 otherwise.
    static bool CheckFileUpdateNumber(Tu_session& session, int lastUpdateId, Tconnection& connection);
    // "-", unless this company exchanges files and already holds documents: then only the groups that do not
    // travel through the change log.
    QString DefaultImportList() const;
    bool ImportFromPass(const QString& fileName);
    // Fetches a file of the logged-in user and imports it; the file leaves the service only once it is imported.
    // Raises 1453 when none waits.
    bool ServerInfoFromInternet(TPtpSubScribtionInfo& exchange,
                                const std::function<int(const QList<TPtpFile>&)>& choose,
                                const std::function<void(qint64, qint64)>& progress = {});
    // The file waiting in this site's folder, imported into the site's import groups; false on any error of the
    // import. `fileCount` gets the number of files waiting.
    bool ServerInfoFromPTP(TPtpSubScribtionInfo& exchange, int& fileCount, TPtpFile* result = nullptr,
                           bool raiseWhenNoFiles = false);

    TDumpProgress OnScriptRestoreProgress;

private:
    // `whole`: every card table of the file; otherwise those of `groups`, which may be none.
    void CopyGroups(bool whole, const QString& groups, QIODevice& dump);
    // Works on the restored copy of the file, before its tables replace the company's.
    void KeepWhoLogsIn(Tconnection& copy, const QStringList& tables);

    Tu_session& Fsession;
};
