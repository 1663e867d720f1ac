#include "support/DatabaseTest.h"

#include "core/sql/SqlThread.h"
#include "database/PrivateServer.h"

#include <QUuid>
#include <mutex>

namespace {

std::unique_ptr<PrivateServer> Server;

std::mutex Lock;
QList<int> ExpectedCodes;
QStringList ExpectedTexts;

void FailUnlessExpected(const EDatabaseError& error)
{
    const std::lock_guard lock(Lock);
    const auto isInMessage = [&](const QString& part) { return error.Message().contains(part); };
    if (!ExpectedCodes.contains(error.Code) && std::ranges::none_of(ExpectedTexts, isInMessage)) {
        ADD_FAILURE() << "Unexpected database error " << error.Code << ": " << error.what() << "\n"
                      << error.Statement.simplified().toStdString();
    }
}

}  // namespace

ConnectionSettings TestServer(const QString& database)
{
    if (!Server) {
        Server = std::make_unique<PrivateServer>(
            PrivateServer::Options{.Folder = ScratchFolder() + "/test-server",
                                   .Password = QUuid::createUuid().toString(QUuid::Id128),
                                   .Disposable = true});
    }
    return Server->Settings(database);
}

void StopTestServer()
{
    TSQLThread::StopAll();
    Server.reset();
}

void RestartTestServer(ServerRestart how)
{
    TSQLThread::StopAll();
    const ConnectionSettings settings = TestServer();
    if (how.Kill)
        Server->Kill();
    Server.reset();
    if (how.WhileDown)
        how.WhileDown();
    Server = std::make_unique<PrivateServer>(PrivateServer::Options{.Folder = ScratchFolder() + "/test-server",
                                                                    .Password = settings.Password,
                                                                    .Port = settings.Port,
                                                                    .Disposable = true});
}

DatabaseTest::DatabaseTest()
{
    ExpectedCodes.clear();
    ExpectedTexts.clear();
    SetDatabaseErrorObserver(FailUnlessExpected);
}

DatabaseTest::~DatabaseTest()
{
    TSQLThread::StopAll();
    SetDatabaseErrorObserver(nullptr);
}

void DatabaseTest::ExpectDatabaseError(int code)
{
    const std::lock_guard lock(Lock);
    ExpectedCodes << code;
}

void DatabaseTest::ExpectDatabaseError(const QString& messagePart)
{
    const std::lock_guard lock(Lock);
    ExpectedTexts << messagePart;
}

void DatabaseTest::ExpectServerGone()
{
    for (const int lost : {2002, 2003, 2006, 2013})
        ExpectDatabaseError(lost);
}

ConnectionSettings DatabaseTest::EmptyDatabase(const QString& name)
{
    Tconnection(TestServer())
        .Execute(Sql("drop database if exists {};", Identifier(name)) + Tconnection::GetCreateDataBase(name));
    return TestServer(name);
}
