#include "session/CompanyRegistry.h"

#include "core/dump/DatabaseFiles.h"
#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"

namespace {

constexpr Field<DC_company, QString> TextField(const char* name, QString DC_company::*member)
{
    return {name, member, Stored::Trimmed};
}

constexpr auto EditableFields = std::tuple{
    TextField("Comp_Name", &DC_company::Comp_Name),
    TextField("Comp_Owner", &DC_company::Comp_Owner),
    TextField("Comp_Work", &DC_company::Comp_Work),
    TextField("Comp_Tel1", &DC_company::Comp_Tel1),
    TextField("Comp_Tel2", &DC_company::Comp_Tel2),
    TextField("Com_Mob", &DC_company::Com_Mob),
    TextField("Comp_Box", &DC_company::Comp_Box),
    TextField("Comp_Fax", &DC_company::Comp_Fax),
    TextField("Comp_Add", &DC_company::Comp_Add),
    TextField("Comp_Notes", &DC_company::Comp_Notes),
    TextField("Comp_Email", &DC_company::Comp_Email),
    TextField("Comp_WebSite", &DC_company::Comp_WebSite),
    TextField("comp_cr", &DC_company::comp_cr),
    TextField("comp_ir", &DC_company::comp_ir),
    TextField("comp_alias_name", &DC_company::comp_alias_name),
    TextField("comp_type", &DC_company::comp_type),
    Field{"comp_sort_num", &DC_company::comp_sort_num},
    Field{"comp_AlternateDb", &DC_company::comp_AlternateDb},
    Field{"comp_RepDb", &DC_company::comp_RepDb},
};

constexpr auto FieldsSetOnce = std::tuple{
    Field{"Comp_DataBase", &DC_company::Comp_DataBase},
    Field{"comp_begin_date", &DC_company::comp_begin_date, Stored::DateOnly},
    Field{"comp_end_date", &DC_company::comp_end_date, Stored::DateOnly},
};

constexpr auto ServerFields = std::tuple{
    Field{"Comp_Id", &DC_company::Comp_Id},
    Field{"comp_create_date", &DC_company::comp_create_date},
};

}  // namespace

void DC_company::Clear()
{
    AssignValues(
        {.comp_create_date = comp_create_date, .comp_begin_date = comp_begin_date, .comp_end_date = comp_end_date});
    Comp_Id = 0;
    Comp_DataBase.clear();
    comp_AlternateDb = comp_RepDb = false;
}

bool DC_company::SetcompanyInfo(int id)
{
    const TQuery row = FConnection.Query(Sql("select * from company where Comp_Id = {}", id));
    if (row.IsEmpty())
        return false;
    LoadFields(*this, row, std::tuple_cat(ServerFields, FieldsSetOnce, EditableFields));
    return true;
}

bool DC_company::SetcompanyInfoByCompName(const QString& name)
{
    return SetcompanyInfo(
        FConnection.RunSelect(Sql("select Comp_Id from company where Comp_Name = {}", QuotedSqlStr(name)), 0));
}

bool DC_company::SetcompanyInfoByDbName(const QString& database)
{
    return SetcompanyInfo(GetCompIdByDbName(FConnection, database));
}

int DC_company::GetCompIdByDbName(Tconnection& masterConnection, const QString& database)
{
    return masterConnection.RunSelect(Sql("select Comp_Id from company where Comp_DataBase = {}", database), 0);
}

bool DC_company::CheckAlreadyExistCompany() const
{
    return FConnection.CheckIfQueryHaveResult(
        Sql("select 1 from company where Comp_Name = {} and Comp_Id <> {}", QuotedSqlStr(Comp_Name), Comp_Id));
}

bool DC_company::SaveData()
{
    if (Comp_Id > 0) {
        FConnection.Execute(
            Sql("update company set {} where Comp_Id = {}", AssignFields(*this, EditableFields), Comp_Id));
    } else {
        comp_sort_num = FConnection.RunSelect("select max(comp_sort_num) + 1 from company", 1);
        Comp_Id = FConnection.Insert(Sql("insert into company set {}, {}, comp_create_date = now()",
                                         AssignFields(*this, EditableFields), AssignFields(*this, FieldsSetOnce)));
    }
    return true;
}

bool DC_company::DeleteCompany(bool dropDatabase)
{
    if (Comp_Id == 0)
        return false;
    // In this order a failure leaves no database that the list has forgotten.
    if (dropDatabase)
        FConnection.Execute(Sql("drop database if exists {}", Identifier(Comp_DataBase)));
    FConnection.Execute(Sql("delete from company where Comp_Id = {}", Comp_Id));
    Clear();
    return true;
}

bool DC_company::DecSortNum()
{
    return SwapPlaceWith(Sql("comp_sort_num < {} order by comp_sort_num desc", comp_sort_num), -1);
}

bool DC_company::IncSortNum()
{
    return SwapPlaceWith(Sql("comp_sort_num > {} order by comp_sort_num", comp_sort_num), 1);
}

bool DC_company::SwapPlaceWith(const Sql& neighbourCondition, int step)
{
    const int neighbour =
        FConnection.RunSelect(Sql("select Comp_Id from company where {} limit 1", neighbourCondition), 0);
    return neighbour > 0 &&
           FConnection.RunCommand(Sql("update company set comp_sort_num = if(Comp_Id = {}, {}, {}) where Comp_Id in {}",
                                      Comp_Id, comp_sort_num + step, comp_sort_num, IdList{Comp_Id, neighbour})) &&
           ResortAll();
}

bool DC_company::ResortAll()
{
    if (!FConnection.RunCommand(
            "set @place = 0; update company set comp_sort_num = (@place := @place + 1) order by comp_sort_num, Comp_Id"))
        return false;
    comp_sort_num = FConnection.RunSelect(Sql("select comp_sort_num from company where Comp_Id = {}", Comp_Id), 0);
    return true;
}

QString DC_company::ReadOption(const QString& key, const QString& defaultValue) const
{
    return FConnection.RunSelect(Sql("set @option = null; call {}({}, {}, 'a_options', @option); select @option",
                                     Identifier(Comp_DataBase, "acc_GetOption"), key, defaultValue),
                                 "");
}

bool DC_company::UseHijri() const
{
    return ReadOption("usehijri", "0") == "1";
}

BackupFolders DC_company::GetBackupDirs() const
{
    return {ReadOption("Bpath", ""), ReadOption("Bpath2", "")};
}

QString DC_company::ReadAdministrator(const Sql& column) const
{
    return FConnection.RunSelect(Sql("select {} from {} where User_Permissions_ID = {}", column,
                                     Identifier(Comp_DataBase, "user_permissions"), AdministratorId),
                                 "");
}

QString DC_company::GetBackupPwd() const
{
    return qEnvironmentVariable("TARVO_BACKUP_PREFIX", "qrv") + ReadAdministrator("backup_password");
}

QString DC_company::GetAdminUserName() const
{
    return ReadAdministrator("User_Name");
}

QString DC_company::GetAdminPwd() const
{
    return ReadAdministrator("Password");
}

bool DC_company::CheckAdminLogin(const QString& userName, const QString& password) const
{
    return userName == GetAdminUserName() &&
           TBC_user::CorrectPWd(password).compare(GetAdminPwd(), Qt::CaseInsensitive) == 0;
}

QString DC_company::NewDatabaseName() const
{
    // A company may have left the list and kept its database.
    for (int number = FConnection.RunSelect("select max(Comp_Id) from company", 0) + 1;; ++number) {
        const QString name = QString("Account_%1").arg(number);
        if (!FConnection.CheckDBIfExits(name) && GetCompIdByDbName(FConnection, name) == 0)
            return name;
    }
}

QString DC_company::CreateDatabaseFromTemplate(const QString& templateFile, const std::function<void(int)>& progress)
{
    const QString name = NewDatabaseName();
    const QString path = FParentSession.ApplicationFilesDir() + templateFile;
    return CreateDAtabaseFrmQorvanFile(FConnection, name, path, CompanyTemplateType, progress) ? name : QString();
}

void DC_company::AddBackupRecord(const QString& backupName)
{
    FConnection.RunCommand(Sql(R"(insert into account_m.company_backup
                                  set Comp_id = {}, backup_name = {}, backup_path = '', backup_date = curdate(),
                                      backup_time = curtime(), backup_notice = '')",
                               Comp_Id, backupName + ".cfk"));
}
