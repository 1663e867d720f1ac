// The fixture of tests that need a database server.
#pragma once

#include "core/QorvanConnection.h"
#include "support/core/TestProcess.h"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// This process's private server, which starts at the first call.
ConnectionSettings TestServer(const QString& database = {});
void StopTestServer();
struct ServerRestart
{
    bool Kill = false;                     // as a power cut would, rather than stopping it
    std::function<void()> WhileDown = {};  // what happens while no server answers
};
// Starts it again on the same data, port and password.
void RestartTestServer(ServerRestart how = {});

// Fails a test during which the server reported an error that the test did not expect: commands swallow them.
class DatabaseTest : public testing::Test
{
protected:
    DatabaseTest();
    ~DatabaseTest() override;

    // From now on this test may meet errors with that number, or whose message holds that text.
    void ExpectDatabaseError(int code);
    void ExpectDatabaseError(const QString& messagePart);
    // The client library's errors of a server that cannot be reached, or that went away.
    void ExpectServerGone();

    // Makes the database anew and empty.
    static ConnectionSettings EmptyDatabase(const QString& name = "scratch");
};

// An amount that equals the expected one but for binary noise: EXPECT_THAT(bill.Total(), IsAmount(53.50)).
MATCHER_P(IsAmount, expected, "")
{
    return std::fabs(Extended(arg) - Extended(expected)) < 1e-7L;
}
