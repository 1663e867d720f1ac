// The check of the books, with which every test that writes a document ends, and matchers for postings:
//
//     EXPECT_THAT(company.Postings(bondId), UnorderedElementsAre(Debit(client, 53.50),
//     Credit(Template::Sales, 53.50))); ExpectSoundBooks(Db);
#pragma once

#include "support/company/TestCompany.h"

// One line for each thing that is wrong: a voucher that does not sum to zero, a stored balance that is not the sum of
// the postings below it, a voucher settled beyond its value, a note whose remaining value is not what its operations
// leave, a note's own voucher that books another value than the note's, a stock balance that is not the sum of the bill
// lines, a bill whose total is not what its voucher books, a row whose owner is gone.
QStringList BookFaults(Tconnection& connection);
void ExpectSoundBooks(Tconnection& connection);

// Without a cost centre, any will do.
testing::Matcher<TestPosting> Debit(int account, Extended amount, std::optional<int> costCentre = {});
testing::Matcher<TestPosting> Credit(int account, Extended amount, std::optional<int> costCentre = {});

inline testing::Matcher<TestPosting> Debit(const TestClient& client, Extended amount)
{
    return Debit(client.Account, amount);
}

inline testing::Matcher<TestPosting> Credit(const TestClient& client, Extended amount)
{
    return Credit(client.Account, amount);
}

void PrintTo(const TestPosting& posting, std::ostream* out);
