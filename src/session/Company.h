// What is done to a company as a whole: creating, deleting, backing up and restoring it, and migrating its database.
#pragma once

#include "session/CompanyRegistry.h"

#include <vector>

struct ProgramResult;
struct UpdateCallbacks;

struct PluginRecord
{
    QString pl_name;
    QString pl_pcslist;
    QString pl_userslist;
};

void InsertPluginToDatabase(Tconnection& connection, const PluginRecord& plugin);

struct BaseCurrency
{
    QString Preset;     // of amounts in words, such as "Syria"
    QString Name = {};  // the currency's own, such as "ليرة سورية"; the singular when empty
    QString Code = {};
    QString Single;
    QString Fraction;
    QString Plural;
    QString FractionPlural;
    QString Latin = {};
    QString LatinFraction = {};
    QString Country = {};
    QString LatinCountry = {};
    int FracsInUnit = 100;
};

// Writes the base currency of a company's database, the one that a new company is given.
void SaveBaseCurrency(Tconnection& connection, Tu_session& session, const BaseCurrency& base);

struct NewCompany
{
    DateTime AccStartDate;
    DateTime AccEndDate;
    QString AdminUserName;
    QString AdminPwd;
    int AcctreeType = 0;  // the chart of accounts
    BaseCurrency Currency;
    std::vector<PluginRecord> CompanyPlugins = {};
    std::function<void(int percent)> OnCreateProgress = {};
};

enum class BackupMode
{
    Backup,
    Restore
};

// Hears the backup program: "setprogressmax", "incprogress" and "backupresult", each with its value.
using BackupListener = std::function<void(const QString& name, const QString& value)>;

class TBC_company : public DC_company
{
public:
    using DC_company::DC_company;

    // Name, contacts, dates and type are set on the object first.
    // Always answers true: a failure raises instead.
    bool Insert(const NewCompany& setup);
    bool update();
    // Backs the company up first, where a backup folder is set; a failed backup keeps the company.
    bool Delete(const QString& adminName, const QString& adminPassword, const BackupListener& listener = {});

    // Runs the backup program and waits for it. A failure carries the program's reason.
    ProgramResult BackupDB(const QString& file, BackupMode mode, const BackupListener& listener = {});
    // Does nothing without a backup folder; raises when the backup fails.
    void BackupToBackupDir(const BackupListener& listener = {});

    // Backs the company up into UpdateBackupFolder before any step runs, and keeps the newest few there.
    bool Update_Acocunt(bool forceUpdateQorvanFiles, const UpdateCallbacks& callbacks);
    // Below TARVO_HOME, one for each company database; empty without TARVO_HOME.
    QString UpdateBackupFolder() const;
    static void Update_AcocuntM(Tconnection& masterConnection, Tu_session& session);

    // Empties the company's activity log first.
    // Always answers true: a failure raises instead.
    bool ExportAccountTemplateFile(int chartIndex, int typeIndex, const QString& exportDir);
    QString GetAccountTemplateFileName(int chartIndex, int typeIndex, bool generalFileIfMissing) const;

    static QString ConvertCompIndexToType(int typeIndex);
    void CompanyIndexToType(int typeIndex) { comp_type = ConvertCompIndexToType(typeIndex); }
    int CompanyTypeToIndex() const;
    bool HaveAttachment() const { return true; }

private:
    void CheckName() const;
    void CheckNameIsFree() const;
    void CheckCurrency(const BaseCurrency& currency) const;
    void FillNewDatabase(const NewCompany& setup);
    ConnectionSettings DatabaseSettings() const;
    QString BackupTimeStamp() const;
    ProgramResult RunBackupProgram(const QString& file, BackupMode mode, const BackupListener& listener) const;
    bool Migrate(bool forceUpdateQorvanFiles, const UpdateCallbacks& callbacks, bool backUpBeforeSteps);
    // Tells of its progress through the callbacks.
    QString BackupBeforeUpdate(const UpdateCallbacks& callbacks) const;
    void KeepNewestUpdateBackups() const;
};

// The companies in their display order, as a cursor whose Item is the company of the current row.
class TBC_companyList
{
public:
    // `only` limits the list to those ids.
    TBC_companyList(Tconnection& masterConnection, Tu_session& session, bool alternateCompanies = false,
                    IdList only = {});

    // Loads the list and selects a company; 0 selects the first.
    void GetCompanyList(int selectedId = 0);
    bool SelectId(int id);
    bool SelectBySortNum(int number);
    bool SelectByCompName(const QString& name);

    void First();
    void Last();
    void Next() { MoveTo(FPosition + 1); }
    void Prior() { MoveTo(FPosition - 1); }
    bool Eof() const { return FEof; }
    bool IsEmpty() const { return FEntries.empty(); }
    int Count() const { return int(FEntries.size()); }

    TBC_company& Item() { return Fcompany; }
    void Clear() { Fcompany.Clear(); }
    // Readies Item to be filled and inserted.
    void Insert() { Clear(); }
    bool Delete(const QString& adminName, const QString& adminPassword, const BackupListener& listener = {});

    bool CheckIfHaveAlternateCompanies() const;
    bool CheckIfThereReplicationDB() const;

    IdList SpecialCompanyList;

private:
    struct Entry
    {
        int Id;
        int SortNumber;
        QString Name;
    };

    void MoveTo(int position);
    bool Select(const std::function<bool(const Entry&)>& matches);

    TBC_company Fcompany;
    bool FGetAlternatComp;
    std::vector<Entry> FEntries;
    int FPosition = 0;
    bool FEof = true;
};
