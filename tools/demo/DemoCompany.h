// The demo company: a food distributor with one delegate, whose device is this computer. Its rows are in database/demo.
#pragma once

#include <QString>

class Tconnection;
class Tu_session;

namespace Demo {

inline const QString CompanyName = QStringLiteral("شركة السنابل للتوزيع");
inline const QString CompanyTelephone = QStringLiteral("0110000100");
inline const QString AdminLogin = QStringLiteral("admin");
inline const QString DelegateLogin = QStringLiteral("sami");

constexpr int DelegateUser = 2;
constexpr int Delegate = 1;
constexpr int ClientCount = 40;  // their ids count from 1
constexpr int Supplier = 41;
constexpr int MaterialCount = 150;
constexpr int HistoryDays = 61;

// A spot in the middle of the route, for a device that has no position of its own.
constexpr double Latitude = 24.7000;
constexpr double Longitude = 46.6920;

// Puts the cards, the delegate and the device into a company that is as the template left it; whole or not at all.
void Fill(Tconnection& company, const QString& delegatePassword);

// Opening stock on the first day of the books' history, and two months of purchases, sales and returns up to
// yesterday, written as a delegate writes them. The session is logged in to the company; the same history every time.
void WriteHistory(Tu_session& session);

// Makes the company on the session's server and fills it; one that fails half-way is removed. Answers its id.
int Create(Tu_session& session, const QString& adminPassword, const QString& delegatePassword);

// Gives a company made otherwise, such as that of a test, the demo company's name, address, telephone and currency.
// The session is connected to the master database.
void Dress(Tu_session& session, int companyId);

// The administrator's password, as tarvo-demo keeps it in the settings folder; empty when it made no company here.
QString AdminPassword();

// For the desktop tools: logs the session in to the company (the first one when 0) as the user, by default the
// administrator with the password above, and takes the language. Raises what refuses it as an EAccountException with
// this code, in that language.
constexpr int StartRefused = 41000;
void LogIn(Tu_session& session, int company, const QString& user, const QString& password, const QString& language);

}  // namespace Demo
