// The one way to the database server. A connection serves one thread at a time.
#pragma once

#include "core/sql/DatabaseError.h"
#include "core/sql/Query.h"
#include "core/sql/Transaction.h"

#include <QMap>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class LinkOpening;
class ServerLink;

// All that it takes to open another connection like this one.
struct ConnectionSettings
{
    QString Server = QStringLiteral("127.0.0.1");  // empty means this computer
    int Port = 3306;
    QString UserName = QStringLiteral("root");
    QString Password;
    QString Database;
    // Statements that are run again whenever the connection, or a worker's copy of it, opens. By subject.
    QMap<QString, Sql> SessionSetup;
};

// Whether opening a connection also gives the server session this computer's time zone.
extern std::atomic<bool> SyncSessionTimeZone;
// How long a statement of a save, its commit too, waits for the server's answer before the link counts as lost: a
// node or server that hangs must not hold a device for the hour that a report may take.
extern std::atomic<int> SaveAnswerMilliseconds;
// How long a save whose commit went unanswered goes on asking a new connection whether it was stored. A server that
// hangs takes one try of a connection's opening.
extern std::atomic<int> CommitLookMilliseconds;

// A Sql may hold many statements. They run in order, and the first error stops them and rises as EDatabaseError. The
// connection opens when it is first needed, and again when it was lost while idle. Outside a Transaction every
// statement commits by itself, and inside one a read sees what others have committed.
class Tconnection
{
public:
    explicit Tconnection(ConnectionSettings settings = {});
    ~Tconnection();
    Q_DISABLE_COPY_MOVE(Tconnection)

    const ConnectionSettings& Settings() const { return FSettings; }
    const QString& Server() const { return FSettings.Server; }
    int Port() const { return FSettings.Port; }
    const QString& Database() const { return FSettings.Database; }
    // These three close the connection; another server or database also forgets the session setup.
    void SetServer(const QString& server);
    void SetPort(int port);
    void SetDatabase(const QString& database);
    void SetLogin(const QString& userName, const QString& password);
    struct CopiedProperties
    {
        bool SetDatabase = false;
        bool SetHost = false;
    };
    void AssginConnectionProperty(const Tconnection& from, CopiedProperties also);
    // Runs the statement now, and again after a reconnect and on workers. A later one of the same subject replaces it.
    void SetUpSession(const QString& subject, const Sql& statement);

    void open_connecttion();
    void Close_connecttion();
    // For a worker's own connection, made with the settings of the one whose work it shares: its first link, too, may
    // reach another node of a cluster than that one's, so it first waits for its node to catch up, as a link that
    // opens again does.
    void FollowOn() { FLinkedBefore = true; }
    // Open, and on a database.
    bool Connected() const;
    // The same, for another thread than the one that uses the connection.
    bool OnDatabase() const { return FOnDatabase; }
    // The server's id of this connection, for "kill query".
    qint64 ServerThreadId();
    QString ServerVersion();

    TQuery CreateQuery(Sql sql = {}) { return TQuery(*this, std::move(sql)); }
    // An open query with the rows of the last statement that has columns.
    TQuery Query(const Sql& sql);
    // Hands over the rows of one select as they arrive, without holding them. The visitor must not use this connection.
    void Stream(const Sql& select, const std::function<void(const std::vector<DbValue>&)>& visit);
    bool CheckIfQueryHaveResult(const Sql& select) { return !Query(select).IsEmpty(); }
    // The first column of every row.
    IdList SelectIds(const Sql& select);
    QStringList SelectTexts(const Sql& select);

    // The first value of the first row, or the fallback when there is no row or it is NULL. The fallback's type is the
    // answer's: pass 0.0L for an amount.
    template <class T>
    T RunSelect(const Sql& select, T fallback)
    {
        const TQuery query = Query(select);
        return query.IsEmpty() || query[0].IsNull() ? fallback : query[0].As<T>();
    }
    QString RunSelect(const Sql& select, const char* fallback) { return RunSelect(select, QString(fallback)); }
    DateTime NowServer();
    // The highest value of a column, among the rows with that related value if one is named; 0 when there is none.
    qint64 maxindex(const Sql& table, const Sql& column, const Sql& relatedColumn = {}, qint64 relatedValue = 0);

    // Answers the number of rows that the last statement matched.
    qint64 Execute(const Sql& sql);
    // Answers the new key.
    int Insert(const Sql& insert) { return ExecuteInsert(insert, 0, true); }
    // Answers the new key when key is 0 and getLastInsertId is set, and else the given key.
    int ExecuteInsert(const Sql& sql, int key, bool getLastInsertId = true);
    // Answers false on an error, and what ran before it stays done. Inside a Transaction it raises instead.
    bool RunCommand(const Sql& sql);
    // One statement in UTF-8, as ScriptSplitter cut it from a stored script or dump.
    void ExecuteTrustedStatement(std::string_view statement);

    bool InTransaction() const { return FTransaction != nullptr; }
    // Runs the action once the outermost open Transaction has committed, or at once when there is none: the place for
    // messages, so that no lock waits for a person.
    void AfterCommit(std::function<void()> action);

    int Get_Column_length(const QString& fieldName, const QString& tableName);
    QStringList GetTablesList();
    bool CheckTableIfExits(const QString& tableName, const QString& database = {});
    bool CheckDBIfExits(const QString& database);
    bool CheckColumnIfExists(const QString& fieldName, const QString& tableName);
    // These answer false when there was nothing to do, or when the change failed.
    bool Add_Column(const QString& fieldName, const QString& tableName, const Sql& dataType);
    bool alter_Column(const QString& fieldName, const QString& tableName, const Sql& alterStatement);
    bool Drop_Column(const QString& fieldName, const QString& tableName);
    bool AddIndex(const QString& tableName, const QString& fieldNames, const QString& indexPrefix);
    struct ExistingColumn
    {
        bool EmptyFieldB4Alter = false;
        bool AlterColumnIFExits = false;
    };
    // Adds the column, or changes it as asked; false when that failed.
    bool AddUpdateTbColumn(const QString& fieldName, const QString& tableName, const Sql& dataType,
                           ExistingColumn existing);
    static Sql GetCreateDataBase(const QString& database);
    bool CreateDataBase(const QString& database) { return RunCommand(GetCreateDataBase(database)); }
    static Sql AddCastToFields(const Sql& expression, const Sql& type)
    {
        return Sql("cast({} as {})", expression, type);
    }

    // From any thread: every further statement raises the "cancelled" error, and a new link that waits for its server
    // (to greet it, to set its session up, or for its node to catch up) is cut at once, its session dropped: it has run
    // nothing of the connection's work yet.
    void Cancel();
    bool IsCancelled() const { return FCancelled; }

    // Told of every error of the server before it rises or is swallowed. Errors in the handler are dropped.
    std::function<void(const EDatabaseError&)> OnError;

    // For tests of what a failure leaves behind: the nth statement sent from now on (a commit counts, a rollback does
    // not) fails at the server, and then the nth after it, `times` times in all. 0 sends everything as it is.
    enum class Fault
    {
        Error,            // the server refuses it
        LostConnection,   // the session ends before it runs
        LostAnswer,       // it runs, and the session ends before its answer arrives
        Deadlock,         // the server undoes the open transaction and reports a deadlock
        LockWaitTimeout,  // it waited too long for a lock; the transaction stays open
        NodeNotReady,     // a node of a cluster outside its primary component refuses it; the transaction stays open
    };
    void FailStatement(int nth, Fault fault = Fault::Error, int times = 1);
    // Whether the statement that was to fail has been sent.
    bool FaultStruck() const { return FFaultStruck; }

private:
    friend class Transaction;
    friend class TQuery;
    friend class WorkTables;

    std::shared_ptr<const ResultSet> Run(const Sql& sql);
    std::shared_ptr<const ResultSet> RunStatement(std::string_view statement);
    // One select, kept prepared by the session (see ServerLink::RunKept).
    std::shared_ptr<const ResultSet> RunKept(const Sql& select);
    ServerLink& ReadyLink();
    std::unique_ptr<ServerLink> OpenLink();
    template <class Call>
    auto Reporting(Call call);
    void Report(const EDatabaseError& error);
    void DropTemporaryTable(const Sql& name) noexcept;
    // Runs it, or makes the fault that is due.
    std::shared_ptr<const ResultSet> Send(std::string_view statement);
    bool FaultIsDue();
    std::shared_ptr<const ResultSet> Strike(std::string_view statement);

    ConnectionSettings FSettings;
    std::unique_ptr<ServerLink> FLink;
    Transaction* FTransaction = nullptr;  // the innermost
    bool FTransactionLost = false;        // the server undid it; nothing more may be sent until the scopes end
    int FTransactionLostBy = 0;           // the error that undid it, when the server gave one
    int FWorkTableSets = 0;
    QString FCommitMarkOwner;    // this connection's row of commit_marks, once it has saved
    bool FLinkedBefore = false;  // a link of this connection was open once, which a new one follows
    bool FReporting = false;
    std::atomic<bool> FCancelled = false;
    const std::unique_ptr<LinkOpening> FOpening;  // of the link that opens, which Cancel cuts
    std::atomic<bool> FOnDatabase = false;
    int FFaultCountdown = 0;
    int FFaultPeriod = 0;
    int FFaultsLeft = 0;
    Fault FFault = Fault::Error;
    bool FFaultStruck = false;
};
