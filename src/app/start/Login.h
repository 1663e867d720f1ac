// The steps of a login, without its form.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class TDataModule1;

// A company or a branch.
struct LoginChoice
{
    int Id = 0;
    QString Name;
};

enum class LoginOutcome
{
    LoggedIn,
    Refused,
    NotADelegate,
    UnknownDevice
};

struct LoginAnswer
{
    LoginOutcome Outcome;
    QString Message = {};
};

QList<LoginChoice> ListCompanies(TDataModule1& app);
// Answers its id.
int CreateCompany(TDataModule1& app, const QString& name, const QString& adminName, const QString& adminPassword,
                  const std::function<void(int percent)>& progress = {});

// What a screen shows while the company that it opens is backed up and updated: what is being done, in how many parts,
// and each part that is done. Any of them may be empty.
struct OpeningProgress
{
    std::function<void(const QString& doing, int parts)> Begin = {};
    std::function<void()> PartDone = {};
    std::function<void()> End = {};
};

// Connects to the company, and makes it and its main branch the ones of the settings.
bool OpenCompany(TDataModule1& app, int companyId, const OpeningProgress& progress = {});
// Connects anew to the company of the settings. Raises EAccountException when it is gone.
void ReopenCompany(TDataModule1& app, const OpeningProgress& progress = {});
// Empty for a company that has nothing but its main branch.
QList<LoginChoice> ListBranches(TDataModule1& app);
bool HasDelegates(TDataModule1& app);

// Logs in to the open company, and fills the data module with the user's delegate, device and settings.
LoginAnswer LoginUser(TDataModule1& app, const QString& userName, const QString& password);
