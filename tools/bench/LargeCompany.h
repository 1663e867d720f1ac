// Two companies with the same cards, one with a hundred times the history of the other, for benchmarks which show that
// a cost does not grow with the books:
//
//     Tu_session& large = BenchSession(CompanySize::Large);
//
// Each is made at its first use and kept in BenchFolder() until the company template changes. Every bill is a credit
// bill of ten lines on the main store, with a posted voucher of two postings; stock and balances agree with them.
#pragma once

#include "session/BC_Usersession.h"

enum class CompanySize
{
    Small,  // 10,000 bill lines
    Large,  // 1,000,000
    // The small one again, for the measures that keep what they save, so that the others read the same books in every
    // run. The measure that saves through the cluster makes it anew at each run, so that its own runs start alike.
    Kept,
};

// All ids count from 1.
namespace BenchCompany {

constexpr int ClientCount = 5'000;  // the suppliers follow them
constexpr int SupplierCount = 50;
constexpr int MaterialCount = 20'000;
constexpr int ClassCount = 100;
// The first materials have a history in both companies, and more than 900 pieces in stock.
constexpr int StockedMaterialCount = 2'000;
// Has 200 postings in both.
constexpr int RegularClient = 1;

// A client's row of client_accs has the client's own id.
constexpr int AccountOf(int client)
{
    return 1000 + client;
}
constexpr int PieceOf(int material)
{
    return 2 * material - 1;
}

// The bills are spread over this year. The books stay open after it.
constexpr int Year = 2025;

}  // namespace BenchCompany

// The id of the company of that name that was made for the present company template, or 0; one made for another is
// removed. The session is connected to the master database.
int KeptCompany(Tu_session& session, const QString& name);
// Marks the company as made for the present template, once it is whole.
void StampCompany(const Tu_session& session, Tconnection& company);

// Removes the company of that size from the benchmarks' server, so that its next use makes it anew.
void RemoveBenchCompany(CompanySize size);

// Logs a new session in as the administrator.
void BenchLogIn(Tu_session& session, CompanySize size);
// Comes before a session is made.
void UseBenchServer();

// Logged in as the administrator. It lasts until the benchmarks end.
Tu_session& BenchSession(CompanySize size);
