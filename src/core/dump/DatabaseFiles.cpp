#include "core/dump/DatabaseFiles.h"

#include "core/QorvanConnection.h"
#include "core/QorvanStream.h"
#include "core/sql/ScriptSplitter.h"
#include "platform/Files.h"
#include "platform/IniFile.h"

#include <QBuffer>
#include <QTemporaryFile>

#include <vector>

void DumpToStream(Tconnection& connection, QIODevice& stream)
{
    Tdump(connection).BackupToStream(stream);
}

QStringList DumpToTstrings(Tconnection& connection)
{
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    DumpToStream(connection, text);
    return TextToLines(QString::fromUtf8(text.data()));
}

void DumpRestor(Tconnection& connection, QIODevice& dump, const TDumpProgress& onRestor)
{
    Tdump engine(connection);
    engine.OnRestorProgress = onRestor;
    engine.RestoreFromStream(dump);
}

void DumpRestor(Tconnection& connection, const QStringList& dump, const TDumpProgress& onRestor)
{
    QBuffer text;
    text.setData(dump.join('\n').toUtf8());
    text.open(QIODevice::ReadOnly);
    DumpRestor(connection, text, onRestor);
}

bool CreateDAtabaseFrmQorvanFile(Tconnection& connection, const QString& newDbName, const QString& fileName,
                                 const QString& fileType, const TDumpProgress& onRestor)
{
    QTemporaryFile dump;
    OpenFile(dump, QIODevice::ReadWrite | QIODevice::Unbuffered);
    const auto header = LoadDM8File(dump, fileName);
    if (!header || header->value(0) != fileType)
        return false;

    Tconnection target;
    target.AssginConnectionProperty(connection, {.SetHost = true});
    if (target.CheckIfQueryHaveResult(
            Sql("select 1 from information_schema.tables where table_schema = {} limit 1", newDbName.toLower())))
        throw EDatabaseError(QString("The database \"%1\" exists already.").arg(newDbName));
    target.Execute(Tconnection::GetCreateDataBase(newDbName));
    try {
        target.SetDatabase(newDbName);
        DumpRestor(target, dump, onRestor);
    } catch (...) {
        target.SetDatabase({});
        target.RunCommand(Sql("drop database {}", Identifier(newDbName)));
        throw;
    }
    return true;
}

bool ExecuteQorvanFile(Tconnection& connection, const QString& inputFileName, const QString& fileHeader,
                       int minFileVersion, bool continueOnExceptions)
{
    const auto script = LoadHC7File(inputFileName, fileHeader, minFileVersion);
    if (!script)
        return false;
    const std::string text = script->Text.toStdString();
    // Cut first, so that nothing of a script that cannot be read runs.
    ScriptSplitter splitter(text);
    std::vector<std::string_view> statements;
    while (const auto statement = splitter.Next())
        statements.push_back(*statement);
    for (const std::string_view statement : statements) {
        try {
            connection.ExecuteTrustedStatement(statement);
        } catch (const EDatabaseError&) {
            if (!continueOnExceptions)
                throw;
        }
    }
    return true;
}

bool ChangeDAtaBaseCharSet(Tconnection& connection, const QString& toCharSet)
{
    const QString collation = toCharSet + "_general_ci";
    const Sql characterSet("character set {} collate {}", toCharSet, collation);
    const QStringList tables = connection.SelectTexts(Sql(R"(
        select table_name from information_schema.tables
        where table_schema = database() and table_type = 'BASE TABLE'
          and (table_collation != {} or table_name in (select table_name from information_schema.columns
                                                       where table_schema = database() and collation_name != {})))",
                                                          collation, collation));

    // Converting keeps each column's NOT NULL, default and comment, which declaring it anew would drop.
    Sql script("alter database {} {};", Identifier(connection.Database()), characterSet);
    for (const QString& table : tables)
        script += Sql("alter table {} convert to {};", Identifier(table), characterSet);
    return connection.RunCommand(script);
}

QString GetMyIniPath(Tconnection& connection)
{
    const QString baseFolder = connection.RunSelect("select @@basedir", "");
    return baseFolder.isEmpty() ? QString() : QDir(baseFolder).filePath("my.ini");
}

void ChangeMyIniCharset(Tconnection& connection, const QString& toCharSet)
{
    const QString path = GetMyIniPath(connection);
    if (!QFile::exists(path))
        return;
    IniFile serverSettings(path);
    serverSettings.WriteString("mysql", "default-character-set", toCharSet);
    serverSettings.WriteString("mysqld", "character-set-server", toCharSet);
}
