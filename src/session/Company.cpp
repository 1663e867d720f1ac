// Creating a company from a template, and migrating its database.
#include "session/Company.h"

#include "core/QorvanStream.h"
#include "core/dump/DatabaseFiles.h"
#include "migration/AccountUpdate.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"
#include "session/records/Currency.h"

#include <QBuffer>

namespace {

constexpr int BaseCurrencyId = 1;

struct CompanyType
{
    const char* Flags;
    const char* TemplateLetter;
};

// By type index. The last is the general type, which stands in for any unknown one.
constexpr CompanyType CompanyTypes[] = {
    {"00001000011111", "I"}, {"00000000011101", "C"}, {"10000000011101", "R"}, {"00000010011101", "S"},
    {"00000001000000", "L"}, {"00010010001101", "P"}, {"10001010011111", ""},
};
constexpr int GeneralType = int(std::size(CompanyTypes)) - 1;

const CompanyType& TypeAt(int index)
{
    return CompanyTypes[index >= 0 && index < GeneralType ? index : GeneralType];
}

QString ChartPrefix(int chartIndex)
{
    return QStringList{"Sr", "Sp", "Lb", "Sou", "Eg", "Ku", "Ye", "jo", "Sud", "Emp", "Lib"}.value(chartIndex);
}

void SaveFinancialYear(Tconnection& connection, const NewCompany& setup)
{
    const std::pair<const char*, DateTime> dates[] = {{"accSyear", setup.AccStartDate},
                                                      {"filelockdate", setup.AccStartDate},
                                                      {"accEyear", setup.AccEndDate},
                                                      {"bdate", Today()}};
    for (const auto& [key, date] : dates)
        TDC_Options::SaveOption_account(connection, key, SqlDateStr(date));
}

void SaveAdministrator(Tconnection& connection, const NewCompany& setup)
{
    const Sql sql(
        "update user_permissions set User_Name = {}, Password = {}, Name = 'Qorvan' where User_Permissions_ID = {}",
        QuotedSqlStr(setup.AdminUserName), TBC_user::CorrectPWd(setup.AdminPwd), AdministratorId);
    if (connection.Execute(sql) != 1)
        throw Exception("The company template has no administrator");
}

}  // namespace

void SaveBaseCurrency(Tconnection& connection, Tu_session& session, const BaseCurrency& base)
{
    TBC_currency currency(connection, session);
    currency.SetCurInfo(BaseCurrencyId);
    // The preset is no name to show: lists and documents would call the currency by its country.
    currency.Cur_Tafkit_Index = base.Preset;
    currency.Cur_Name = base.Name.trimmed().isEmpty() ? base.Single.trimmed() : base.Name.trimmed();
    currency.Cur_Code = base.Code;
    currency.CurrInsingle = base.Single;
    currency.CurrInPlural = base.Plural;
    currency.FracInsingle = base.Fraction;
    currency.FracInPlural = base.FractionPlural;
    currency.eCurrInsingle = base.Latin;
    currency.eFracInsingle = base.LatinFraction;
    currency.cur_origin = base.Country;
    currency.cur_eorigin = base.LatinCountry;
    currency.FracsInUnit = base.FracsInUnit;
    currency.Save();
}

QString TBC_company::ConvertCompIndexToType(int typeIndex)
{
    return TypeAt(typeIndex).Flags;
}

int TBC_company::CompanyTypeToIndex() const
{
    int index = 0;
    while (index < GeneralType && comp_type != CompanyTypes[index].Flags)
        ++index;
    return index;
}

QString TBC_company::GetAccountTemplateFileName(int chartIndex, int typeIndex, bool generalFileIfMissing) const
{
    const QString name = ChartPrefix(chartIndex) + TypeAt(typeIndex).TemplateLetter + "Acc.pft";
    if (generalFileIfMissing && !QFile::exists(FParentSession.ApplicationFilesDir() + name))
        return GetAccountTemplateFileName(chartIndex, GeneralType, false);
    return name;
}

void TBC_company::CheckName() const
{
    if (Comp_Name.trimmed().isEmpty())
        FParentSession.Refuse(201, 2880_tag, 535_tag);
}

void TBC_company::CheckNameIsFree() const
{
    if (CheckAlreadyExistCompany())
        FParentSession.Refuse(202, 2910_tag);
}

void TBC_company::CheckCurrency(const BaseCurrency& currency) const
{
    const auto require = [this](const QString& word, int code, Tag text) {
        if (word.trimmed().isEmpty())
            FParentSession.Refuse(code, text);
    };
    require(currency.Preset, 503, 2911_tag);
    require(currency.Single, 506, 2912_tag);
    require(currency.Fraction, 507, 2913_tag);
    require(currency.Plural, 508, 2914_tag);
    require(currency.FractionPlural, 509, 2915_tag);
}

bool TBC_company::update()
{
    CheckName();
    CheckNameIsFree();
    return SaveData();
}

bool TBC_company::Insert(const NewCompany& setup)
{
    CheckName();
    CheckCurrency(setup.Currency);
    Comp_Id = 0;
    CheckNameIsFree();

    const QString templateFile = GetAccountTemplateFileName(setup.AcctreeType, CompanyTypeToIndex(), true);
    Comp_DataBase = CreateDatabaseFromTemplate(templateFile, setup.OnCreateProgress);
    if (Comp_DataBase.isEmpty())
        FParentSession.Refuse(207, 2916_tag);
    SaveData();
    // Nothing has been written to the new database yet, so there is nothing to back up.
    Migrate(true, {}, false);
    FillNewDatabase(setup);
    return true;
}

void TBC_company::FillNewDatabase(const NewCompany& setup)
{
    Tconnection connection(DatabaseSettings());
    Transaction transaction(connection);
    SaveBaseCurrency(connection, FParentSession, setup.Currency);
    SaveFinancialYear(connection, setup);
    SaveAdministrator(connection, setup);
    for (const PluginRecord& plugin : setup.CompanyPlugins)
        InsertPluginToDatabase(connection, plugin);
    transaction.Commit();
}

void InsertPluginToDatabase(Tconnection& connection, const PluginRecord& plugin)
{
    connection.Execute(Sql("insert into acc_plugin set pl_name = {}, pl_pcslist = {}, pl_userslist = {}",
                           QuotedSqlStr(plugin.pl_name), plugin.pl_pcslist, plugin.pl_userslist));
}

ConnectionSettings TBC_company::DatabaseSettings() const
{
    ConnectionSettings settings = FConnection.Settings();
    if (!Comp_DataBase.isEmpty())
        settings.Database = Comp_DataBase;
    return settings;
}

bool TBC_company::Update_Acocunt(bool forceUpdateQorvanFiles, const UpdateCallbacks& callbacks)
{
    return Migrate(forceUpdateQorvanFiles, callbacks, true);
}

bool TBC_company::Migrate(bool forceUpdateQorvanFiles, const UpdateCallbacks& callbacks, bool backUpBeforeSteps)
{
    Tconnection& open = *FParentSession.Connection;
    Tconnection own(DatabaseSettings());
    const bool isOpen = open.Connected() && open.Database() == Comp_DataBase;

    TDC_Account_update update(isOpen ? open : own, Comp_Name, FParentSession);
    update.SetClassExternalEvents(callbacks.ShowProgress, callbacks.IncProgress, callbacks.CloseProgress);
    QString backup;
    bool resumed = false;
    if (backUpBeforeSteps)
        update.SetBackupBeforeSteps([&](bool again) {
            resumed = again;
            backup = BackupBeforeUpdate(callbacks);
        });
    const auto tell = [&] {
        if (!backup.isEmpty() && callbacks.BackedUp)
            callbacks.BackedUp(backup);
    };
    try {
        update.UpdateProject_Account(forceUpdateQorvanFiles);
    } catch (...) {
        tell();
        throw;
    }
    // Until an update runs through at its first try, every backup is kept: after one that broke off, the oldest holds
    // the company as it was before it, and the later ones a company that is half updated.
    if (!backup.isEmpty() && !resumed)
        KeepNewestUpdateBackups();
    tell();
    return true;
}

void TBC_company::Update_AcocuntM(Tconnection& masterConnection, Tu_session& session)
{
    TDC_Account_m_update(masterConnection).UpdateProject_Account_m(session.ApplicationFilesDir());
}

bool TBC_company::ExportAccountTemplateFile(int chartIndex, int typeIndex, const QString& exportDir)
{
    Tconnection connection(DatabaseSettings());
    connection.RunCommand("truncate table activety");
    TBC_currency currency(connection, FParentSession);
    currency.SetCurInfo(BaseCurrencyId);

    QBuffer dump;
    dump.open(QBuffer::ReadWrite);
    DumpToStream(connection, dump);
    SaveDM8File(dump, QDir(exportDir).filePath(GetAccountTemplateFileName(chartIndex, typeIndex, false)),
                {CompanyTemplateType, QString::number(chartIndex), QString::number(typeIndex), currency.Cur_Name,
                 currency.Cur_Tafkit_Index, currency.Cur_Code, currency.FracInPlural, currency.FracInsingle,
                 currency.CurrInPlural, currency.CurrInsingle, currency.eFracInsingle, currency.eCurrInsingle,
                 currency.cur_origin, currency.cur_eorigin},
                TextEncoding::Utf8);
    return true;
}
