// A company's row in the master database, which lists the companies of the installation and names their databases.
#pragma once

#include "core/QorvanConnection.h"
#include "platform/DateTime.h"

#include <functional>

class Tu_session;

// The first header line of a company template file.
inline constexpr char CompanyTemplateType[] = "Acc_TreeFile";

// What describes a company, as against what identifies it.
struct CompanyDetails
{
    QString Comp_Name;
    QString Comp_Owner;
    QString Comp_Work;
    QString Comp_Tel1;
    QString Comp_Tel2;
    QString Com_Mob;
    QString Comp_Box;
    QString Comp_Fax;
    QString Comp_Add;
    QString Comp_Notes;
    QString Comp_Email;
    QString Comp_WebSite;
    QString comp_cr;
    QString comp_ir;
    QString comp_alias_name;
    int comp_sort_num = 0;
    DateTime comp_create_date;
    DateTime comp_begin_date;
    DateTime comp_end_date;
    QString comp_type;
};

struct BackupFolders
{
    QString First;
    QString Second;
};

class DC_company : public CompanyDetails
{
public:
    DC_company(Tconnection& masterConnection, Tu_session& session)
        : FConnection(masterConnection), FParentSession(session)
    {
    }

    void Clear();
    // False, with nothing changed, when there is no such company.
    bool SetcompanyInfo(int id);
    bool SetcompanyInfoByCompName(const QString& name);
    bool SetcompanyInfoByDbName(const QString& database);
    static int GetCompIdByDbName(Tconnection& masterConnection, const QString& database);
    void AssignValues(const CompanyDetails& from) { static_cast<CompanyDetails&>(*this) = from; }

    bool CheckAlreadyExistCompany() const;
    // Always answers true: a failure raises instead.
    bool SaveData();
    bool DeleteCompany(bool dropDatabase);

    // One place up or down in the list of companies; false at its end.
    bool DecSortNum();
    bool IncSortNum();
    bool ResortAll();

    bool IsNormalCompany() const { return !comp_AlternateDb && !comp_RepDb; }
    bool UseHijri() const;
    BackupFolders GetBackupDirs() const;
    QString GetBackupPwd() const;
    QString GetAdminUserName() const;
    QString GetAdminPwd() const;
    bool CheckAdminLogin(const QString& userName, const QString& password) const;
    Tconnection& GetConnection() const { return FConnection; }

    int Comp_Id = 0;
    QString Comp_DataBase;
    bool comp_AlternateDb = false;
    bool comp_RepDb = false;

protected:
    QString NewDatabaseName() const;
    // The name of the new database; empty when the template is missing or of another kind.
    QString CreateDatabaseFromTemplate(const QString& templateFile, const std::function<void(int)>& progress);
    void AddBackupRecord(const QString& backupName);

    Tconnection& FConnection;
    Tu_session& FParentSession;

private:
    bool SwapPlaceWith(const Sql& neighbourCondition, int step);
    QString ReadOption(const QString& key, const QString& defaultValue) const;
    QString ReadAdministrator(const Sql& column) const;
};
