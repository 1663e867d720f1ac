// The fixture of business tests: a session logged in as the administrator of a fresh company, a builder of that
// company's rows, and a stand-in for the person who sees the session's messages and answers its questions.
#pragma once

#include "session/BC_Usersession.h"
#include "support/CompanyDatabaseTest.h"
#include "support/company/TestCompany.h"

// Gives this process settings that name its own database server and nothing else, and a session the program folder.
SessionSetup FreshSessionSetup();

// The code of the rule that the action breaks; 0 when it breaks none.
int RefusalCode(const std::function<void()>& action);
#define EXPECT_REFUSED(statement, code) EXPECT_EQ(RefusalCode([&] { statement; }), code)

class SessionTest : public CompanyDatabaseTest
{
protected:
    SessionTest();

    // A login reads user, branch and options anew: log in again after adding rows that they depend on.
    void LoginAs(int userId, int branchId = -1);
    void LoginAsAdmin(int branchId = -1) { LoginAs(1, branchId); }
    void UseEnglish() { session.SetLang_Code("en"); }

    // The company closed and opened again by the administrator, in a session of its own that answers every question
    // yes.
    std::unique_ptr<Tu_session> OpenedAgain();

    // Stores an option under its key in database/company/options.tsv, and loads the options again.
    void SetOption(const QString& key, const QString& value);
    void SetOption(const QString& key, int value) { SetOption(key, QString::number(value)); }

    // What the person will say next. A question that has no answer waiting fails the test.
    QList<bool> Answers;
    QStringList TypedTexts;
    // What the person has seen.
    QStringList Questions;
    QStringList Messages;

    TestCompany company;
    Tu_session session;
};
