// Where components keep their users' settings, such as a grid's layout: one table for each component class, made when
// it is first needed. For the main thread only.
#pragma once

#include "core/sql/Sql.h"
#include "platform/Exception.h"

#include <QFlags>
#include <vector>

class Tconnection;

class EQorvanStorage : public Exception
{
public:
    using Exception::Exception;
};

// What is "saved" to a local file lasts only as long as its storage object.
enum TssSaveMethod
{
    smDatabase,
    smLocalFile
};

// An included parameter makes a value belong to that user, computer, window ... alone.
enum TssIncludeParameter
{
    spUser = 1,
    spComputer = 2,
    spWindowID = 4,
    spSubWindowID = 8,
    spExtraParameter = 16
};
using TssIncludeParameters = QFlags<TssIncludeParameter>;
Q_DECLARE_OPERATORS_FOR_FLAGS(TssIncludeParameters)

struct TssClassSaveOptions
{
    Tconnection* DBConnection = nullptr;
    QString DBTableName{};  // empty: named after the class
    int AppID = -1;
    int UserID = 0;
    QString ComputerName{};
    QString LocalSaveFolder{};

    void SetNull() { *this = {}; }
};

struct TssSaveParameters
{
    TssIncludeParameters IncludeParameters = spUser | spSubWindowID;
    int WindowID = 0;
    QString WindowName{};
    int SubWindowID = 0;
    int ExtraParameter = 0;
    TssSaveMethod SaveMethod = smDatabase;

    void SetNull() { *this = {.WindowName = WindowName}; }
};

// None of the three may be empty.
struct StorageKey
{
    QString ComponentName{};
    QString FormName{};
    QString KeyName{};

    bool operator==(const StorageKey&) const = default;
};

// Texts by key. They are read all at once and changed in memory, until Commit writes them.
class TQorvanClassStorage
{
public:
    // The options are the caller's, and are read anew at every call.
    TQorvanClassStorage(const QString& className, const TssClassSaveOptions& classOptions);
    ~TQorvanClassStorage();
    Q_DISABLE_COPY_MOVE(TQorvanClassStorage)

    const TssClassSaveOptions& ClassOptions() const { return FClassOptions; }

    QString GetValue(const TssSaveParameters& parameters, const StorageKey& key);
    // An empty value is never written, so it leaves a stored one in the table.
    void SetValue(const TssSaveParameters& parameters, const StorageKey& key, const QString& value);
    // Every match; leave spUser out of the parameters to see the values of all users.
    QStringList GetAllUsersValues(const TssSaveParameters& parameters, const StorageKey& key);

    // Writes all changes or none; after a failure they are still there to be committed. The next call reads anew.
    void Commit();

    struct TssValue;

private:
    std::vector<TssValue>& Prepare(const TssSaveParameters& parameters, const StorageKey& key);
    void CheckParameters(const TssSaveParameters& parameters) const;
    void Load();
    bool Matches(const TssValue& value, const TssSaveParameters& parameters, const StorageKey& key) const;
    QString TableName() const;

    QString FClassName;
    const TssClassSaveOptions& FClassOptions;
    bool FValuesLoaded = false;
    std::vector<TssValue> FValues;
    std::vector<TssValue> FLocalValues;
};

// Whose detail rows are meant.
struct StoragePlace
{
    QString ComponentName{};
    QString FormName{};
    int SubWindowID = 0;
};

struct StoredDetail
{
    int DBID = 0;  // 0 for a new row
    int Ref1 = 0;
    int Ref2 = 0;
    QString Data{};
};

// A text for each row that a component shows, tied by two references to the table that the rows come from.
class TQorvanClassDetailsStorage
{
public:
    TQorvanClassDetailsStorage(const QString& className, const TssClassSaveOptions& classOptions,
                               const QString& storageName);

    // Writes at once, and answers the row's id.
    int SaveValue(const StoragePlace& place, const StoredDetail& detail);

    struct RefRange
    {
        int RefMinID = 0;
        int RefMaxID = 0;
    };
    // The least and the greatest Ref1; zeros when there are no rows.
    RefRange GetValuesParameters(const StoragePlace& place);

    // A select of DBID, RowID and Data for the rows of `joinTable`, whose column __RowNum becomes RowID.
    Sql JoinReferTable(const StoragePlace& place, const QString& joinTable, const QString& refCol1,
                       const QString& refCol2);

private:
    Identifier ReadyTable();
    Sql RowsOf(const StoragePlace& place) const;

    QString FDefaultTable;
    const TssClassSaveOptions& FClassOptions;
    QString FReadyTable;  // database and table, once the table is known to be there
};
