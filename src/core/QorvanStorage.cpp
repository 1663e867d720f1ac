#include "core/QorvanStorage.h"

#include "core/QorvanConnection.h"
#include "core/sql/Fields.h"

struct TQorvanClassStorage::TssValue : StorageKey
{
    bool IsEdited = false;
    int ID = 0;
    int AppID = 0;
    int UserID = 0;
    int WindowID = 0;
    int SubWindowID = 0;
    int ParamID = 0;
    QString ClassName;
    QString ComputerName;
    QString KeyValue;

    bool NeedsWriting() const { return IsEdited && !KeyValue.isEmpty(); }
};

namespace {

using TssValue = TQorvanClassStorage::TssValue;

constexpr auto ValueFields = std::tuple{
    Field{"AppID", &TssValue::AppID},
    Field{"UserID", &TssValue::UserID},
    Field{"WindowID", &TssValue::WindowID},
    Field{"SubWindowID", &TssValue::SubWindowID},
    Field{"ParamID", &TssValue::ParamID},
    Field{"ClassName", &TssValue::ClassName},
    Field{"ComputerName", &TssValue::ComputerName},
    Field{"ComponentName", &TssValue::ComponentName},
    Field{"WindowName", &TssValue::FormName},
    Field{"KeyName", &TssValue::KeyName},
    Field{"KeyValue", &TssValue::KeyValue},
};

constexpr char ValueColumns[] = R"(
    ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
    ClassName VARCHAR(200), ComponentName VARCHAR(200), WindowName VARCHAR(200),
    AppID INT, UserID INT, WindowID INT, SubWindowID INT, ParamID INT,
    ComputerName VARCHAR(255), KeyName VARCHAR(200), KeyValue LONGTEXT)";

constexpr char DetailColumns[] = R"(
    ID INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
    AppID INT NOT NULL DEFAULT 0, Path VARCHAR(401), SubWindowID INT,
    Ref1 INT NOT NULL DEFAULT 0, Ref2 INT NOT NULL DEFAULT 0, RefsPath VARCHAR(200), Data LONGTEXT,
    INDEX IDX_Ref1 (Ref1), INDEX IDX_RefPath (RefsPath), INDEX IDX_Refs12 (Ref1, Ref2),
    INDEX IDX_Window (AppID, SubWindowID, Path))";

void Require(bool holds, const char* otherwise)
{
    if (!holds)
        throw EQorvanStorage(otherwise);
}

Tconnection& ConnectionOf(const TssClassSaveOptions& options)
{
    Require(options.DBConnection, "Qorvan Stoarge :DB Connection is nil");
    return *options.DBConnection;
}

// Looks first, since even a "create" that finds the table would end an open transaction.
void MakeTable(Tconnection& connection, const QString& name, const Sql& columns)
{
    if (!connection.CheckTableIfExits(name))
        connection.Execute(Sql("create table if not exists {} ({}) engine = InnoDB", Identifier(name), columns));
}

// Inserts when the id is 0. Answers the row's id.
int WriteRow(Tconnection& connection, const Identifier& table, int id, const Sql& assignments)
{
    return connection.ExecuteInsert(id == 0 ? Sql("insert into {} set {}", table, assignments)
                                            : Sql("update {} set {} where ID = {}", table, assignments, id),
                                    id);
}

QString PathOf(const StoragePlace& place)
{
    return place.FormName + '.' + place.ComponentName;
}

}  // namespace

TQorvanClassStorage::TQorvanClassStorage(const QString& className, const TssClassSaveOptions& classOptions)
    : FClassName(className), FClassOptions(classOptions)
{
}

TQorvanClassStorage::~TQorvanClassStorage()
{
    if (std::ranges::any_of(FValues, &TssValue::NeedsWriting))
        qWarning("The changed settings of %s were never committed", qUtf8Printable(FClassName));
}

QString TQorvanClassStorage::GetValue(const TssSaveParameters& parameters, const StorageKey& key)
{
    return GetAllUsersValues(parameters, key).value(0);
}

QStringList TQorvanClassStorage::GetAllUsersValues(const TssSaveParameters& parameters, const StorageKey& key)
{
    QStringList texts;
    for (const TssValue& value : Prepare(parameters, key))
        if (Matches(value, parameters, key))
            texts << value.KeyValue;
    return texts;
}

void TQorvanClassStorage::SetValue(const TssSaveParameters& parameters, const StorageKey& key, const QString& text)
{
    std::vector<TssValue>& values = Prepare(parameters, key);
    auto value = std::ranges::find_if(values, [&](const TssValue& each) { return Matches(each, parameters, key); });
    if (value == values.end()) {
        value = values.emplace(values.end());
        static_cast<StorageKey&>(*value) = key;
        value->AppID = FClassOptions.AppID;
        value->UserID = FClassOptions.UserID;
        value->ComputerName = FClassOptions.ComputerName;
        value->WindowID = parameters.WindowID;
        value->SubWindowID = parameters.SubWindowID;
        value->ParamID = parameters.ExtraParameter;
        value->ClassName = FClassName;
    }
    if (std::exchange(value->KeyValue, text) != text)
        value->IsEdited = true;
}

void TQorvanClassStorage::Commit()
{
    if (std::ranges::any_of(FValues, &TssValue::NeedsWriting)) {
        Tconnection& connection = ConnectionOf(FClassOptions);
        Transaction transaction(connection);
        for (const TssValue& value : FValues)
            if (value.NeedsWriting())
                WriteRow(connection, Identifier(TableName()), value.ID, AssignFields(value, ValueFields));
        transaction.Commit();
    }
    FValues.clear();
    FValuesLoaded = false;
}

std::vector<TssValue>& TQorvanClassStorage::Prepare(const TssSaveParameters& parameters, const StorageKey& key)
{
    CheckParameters(parameters);
    Require(!key.FormName.isEmpty(), "Form Name is \"\"");
    Require(!key.ComponentName.isEmpty(), "Compnent Name is \"\"");
    Require(!key.KeyName.isEmpty(), "Key Name is \"\"");
    if (parameters.SaveMethod == smLocalFile)
        return FLocalValues;
    if (!FValuesLoaded)
        Load();
    return FValues;
}

void TQorvanClassStorage::CheckParameters(const TssSaveParameters& parameters) const
{
    if (parameters.SaveMethod == smDatabase)
        ConnectionOf(FClassOptions);
    else
        Require(!FClassOptions.LocalSaveFolder.isEmpty(), "LocalSaveFolder is empty");

    const TssIncludeParameters included = parameters.IncludeParameters;
    Require(!(included & spUser) || FClassOptions.UserID != 0, "UserID is 0");
    Require(!(included & spComputer) || !FClassOptions.ComputerName.isEmpty(), "ComputerName is Empty");
    Require(!(included & spExtraParameter) || parameters.ExtraParameter != 0, "ExtraParameter is 0");
    Require(!(included & spWindowID) || parameters.WindowID != 0, "WindowID is 0");
}

void TQorvanClassStorage::Load()
{
    Tconnection& connection = ConnectionOf(FClassOptions);
    MakeTable(connection, TableName(), ValueColumns);
    const TQuery rows = connection.Query(Sql("select * from {} where AppID = {} and ClassName = {} order by ID",
                                             Identifier(TableName()), FClassOptions.AppID, FClassName));
    FValues.clear();
    for (const Row& row : rows) {
        TssValue& value = FValues.emplace_back();
        value.ID = row["ID"].AsInteger();
        LoadFields(value, row, ValueFields);
    }
    FValuesLoaded = true;
}

bool TQorvanClassStorage::Matches(const TssValue& value, const TssSaveParameters& parameters,
                                  const StorageKey& key) const
{
    const auto agrees = [&](TssIncludeParameter scope, bool same) {
        return same || !parameters.IncludeParameters.testFlag(scope);
    };
    return key == value && agrees(spWindowID, value.WindowID == parameters.WindowID) &&
           agrees(spUser, value.UserID == FClassOptions.UserID) &&
           agrees(spComputer, value.ComputerName == FClassOptions.ComputerName) &&
           agrees(spSubWindowID, value.SubWindowID == parameters.SubWindowID) &&
           agrees(spExtraParameter, value.ParamID == parameters.ExtraParameter);
}

QString TQorvanClassStorage::TableName() const
{
    return FClassOptions.DBTableName.isEmpty() ? FClassName + "_Options" : FClassOptions.DBTableName;
}

TQorvanClassDetailsStorage::TQorvanClassDetailsStorage(const QString& className,
                                                       const TssClassSaveOptions& classOptions,
                                                       const QString& storageName)
    : FDefaultTable(className + '_' + storageName), FClassOptions(classOptions)
{
    if (FClassOptions.DBConnection)
        ReadyTable();
}

int TQorvanClassDetailsStorage::SaveValue(const StoragePlace& place, const StoredDetail& detail)
{
    const Sql assignments("AppID = {}, Path = {}, SubWindowID = {}, Ref1 = {}, Ref2 = {}, Data = {}",
                          FClassOptions.AppID, PathOf(place), place.SubWindowID, detail.Ref1, detail.Ref2, detail.Data);
    return WriteRow(ConnectionOf(FClassOptions), ReadyTable(), detail.DBID, assignments);
}

TQorvanClassDetailsStorage::RefRange TQorvanClassDetailsStorage::GetValuesParameters(const StoragePlace& place)
{
    const TQuery range =
        ConnectionOf(FClassOptions)
            .Query(Sql("select min(Ref1), max(Ref1) from {} details where {}", ReadyTable(), RowsOf(place)));
    return {range[0].AsInteger(), range[1].AsInteger()};
}

Sql TQorvanClassDetailsStorage::JoinReferTable(const StoragePlace& place, const QString& joinTable,
                                               const QString& refCol1, const QString& refCol2)
{
    return Sql(R"(select details.ID as DBID, __RowNum as RowID, details.Data
                  from {} details
                  inner join {} on {} = details.Ref1 and {} = details.Ref2
                  where {})",
               ReadyTable(), Identifier(joinTable), Identifier(joinTable, refCol1), Identifier(joinTable, refCol2),
               RowsOf(place));
}

Identifier TQorvanClassDetailsStorage::ReadyTable()
{
    Tconnection& connection = ConnectionOf(FClassOptions);
    const QString name = FClassOptions.DBTableName.isEmpty() ? FDefaultTable : FClassOptions.DBTableName;
    const QString fullName = connection.Database() + '.' + name;
    if (FReadyTable != fullName)
        MakeTable(connection, name, DetailColumns);
    FReadyTable = fullName;
    return Identifier(name);
}

Sql TQorvanClassDetailsStorage::RowsOf(const StoragePlace& place) const
{
    return Sql("details.AppID = {} and details.SubWindowID = {} and details.Path = {}", FClassOptions.AppID,
               place.SubWindowID, PathOf(place));
}
