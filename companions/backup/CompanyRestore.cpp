#include "CompanyRestore.h"

#include "core/dump/DatabaseFiles.h"
#include "core/dump/SchemaObjects.h"
#include "core/sql/SharedGuard.h"

#include <QBuffer>
#include <QScopeGuard>

namespace {

constexpr DumpObjects Programs{.Tables = false, .Data = false};
constexpr DumpObjects Triggers{.Tables = false, .Data = false, .Views = false, .Routines = false};

ConnectionSettings OnDatabase(ConnectionSettings settings, const QString& database)
{
    settings.Database = database;
    return settings;
}

void Drop(Tconnection& database, const DumpObjects& kinds)
{
    for (const SchemaObject& object : ListSchemaObjects(database, kinds))
        database.Execute(object.DropStatement());
}

// Views, routines and triggers cannot move between databases as tables do; they are carried as text.
class StoredPrograms
{
public:
    explicit StoredPrograms(Tconnection& database)
    {
        FText.open(QIODevice::ReadWrite);
        Tdump dump(database);
        dump.Objects = Programs;
        dump.BackupToStream(FText);
    }

    void ReplaceThoseOf(Tconnection& database)
    {
        Drop(database, Programs);
        DumpRestor(database, FText);
    }

private:
    QBuffer FText;
};

// One statement takes the company's tables out to `aside` and brings those of `incoming` in. The guards stay where
// they are: the restore holds one of them, and those of a backup are of stations long gone.
void ExchangeTables(Tconnection& company, Tconnection& incoming, Tconnection& aside)
{
    QList<Sql> moves;
    const auto move = [&](Tconnection& from, const Tconnection& to) {
        Drop(from, Triggers);
        for (const QString& table : from.GetTablesList())
            if (table.compare(SharedGuard::Table, Qt::CaseInsensitive) != 0)
                moves << Sql("{} to {}", Identifier(from.Database(), table), Identifier(to.Database(), table));
    };
    move(incoming, company);
    const QList<Sql> arrivals = std::exchange(moves, {});
    move(company, aside);
    company.Execute(Sql("rename table {}", Sql::Join(moves + arrivals)));
}

void PutInPlace(Tconnection& company, Tconnection& restored, Tconnection& replaced)
{
    StoredPrograms newPrograms(restored);
    StoredPrograms oldPrograms(company);
    bool exchanged = false;
    try {
        ExchangeTables(company, restored, replaced);
        exchanged = true;
        newPrograms.ReplaceThoseOf(company);
    } catch (...) {
        // Going back waits as long as it takes.
        company.Execute("set lock_wait_timeout = 86400");
        if (exchanged)
            ExchangeTables(company, replaced, restored);
        oldPrograms.ReplaceThoseOf(company);
        throw;
    }
}

}  // namespace

void RestoreCompany(const ConnectionSettings& settings, const QString& dumpFile, const TDumpProgress& onProgress)
{
    Tconnection server(OnDatabase(settings, {}));
    Tconnection company(settings);
    Tconnection restored(OnDatabase(settings, settings.Database + "_restored"));
    Tconnection replaced(OnDatabase(settings, settings.Database + "_replaced"));
    const auto drop = [&](const Tconnection& database) {
        return Sql("drop database if exists {};", Identifier(database.Database()));
    };
    // In the company itself, which every node of a cluster has; the guard renews it while the restore lives. A company
    // that the restore makes for the guard goes again when the restore fails, after the guard.
    const bool made = !server.CheckDBIfExits(company.Database());
    server.Execute(Tconnection::GetCreateDataBase(company.Database()));
    auto unmake = qScopeGuard([&] {
        try {
            QStringList tables = made ? company.GetTablesList() : QStringList{"kept"};
            tables.removeIf(
                [](const QString& table) { return table.compare(SharedGuard::Table, Qt::CaseInsensitive) == 0; });
            if (tables.isEmpty())
                server.Execute(drop(company));
        } catch (const Exception&) {
        }
    });
    std::optional<SharedGuard> guard;
    try {
        guard.emplace(company, SharedGuard::Options{.Name = "restore"});
    } catch (const EDatabaseError& error) {
        if (error.Code != DatabaseErrorCode::LockWaitTimeout)
            throw;
        throw Exception("This company is being restored already.");
    }

    server.Execute(drop(restored) + Tconnection::GetCreateDataBase(restored.Database()));
    const auto tidy = qScopeGuard([&] { server.RunCommand(drop(restored)); });
    Tdump dump(restored);
    dump.OnRestorProgress = onProgress;
    if (dump.RestorFromFile(dumpFile) != RestoreResult::Restored || restored.GetTablesList().isEmpty())
        throw Exception("The backup holds no company.");

    // The tables change places only while this restore still holds the company.
    guard->Renew();
    server.Execute(drop(replaced) + Tconnection::GetCreateDataBase(replaced.Database()));
    // Should even the way back fail, the company's tables are still there and must stay.
    auto tidyIfEmpty = qScopeGuard([&] {
        try {
            if (replaced.GetTablesList().isEmpty())
                server.Execute(drop(replaced));
        } catch (const Exception&) {
        }
    });
    company.Execute("set lock_wait_timeout = 30");
    PutInPlace(company, restored, replaced);
    unmake.dismiss();
    tidyIfEmpty.dismiss();
    server.RunCommand(drop(replaced));
}
