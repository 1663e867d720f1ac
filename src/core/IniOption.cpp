#include "core/IniOption.h"

#include "core/QorvanGlobalProcs.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Secrets.h"

#include <QFile>
#include <QRegularExpression>

#include <span>

namespace {

constexpr auto FileName = "config.ini";
constexpr auto AccountSection = "Account";

enum class Kind
{
    Text,
    Flag,
    Integer,
    TypedInteger,  // may be written as "1,200" or "12.0"
    IdList,
    Secret,
};

struct Setting
{
    const char* Key;
    Kind Type;
    const char* Default = "";
};

constexpr Setting AccountSettings[] = {
    {"Server", Kind::Text, "-987654321"},
    {"ServerList", Kind::Text},
    {"MPort", Kind::Text, "3306"},
    {"MServiceName", Kind::Text, "MySQL41"},
    {"MySQLPath", Kind::Text, "/opt/tarvo"},
    {"PathProgram", Kind::Text, "/opt/tarvo"},
    {"PathStart", Kind::Text, "/usr/share/applications"},
    {"update_checked", Kind::Flag},
    {"CompanyName", Kind::Text, "Qorvan"},
    {"E-Mail", Kind::Text},
    {"Pc_Companies", Kind::Text},
    {"LastSelectComp", Kind::TypedInteger},
    {"Last_User", Kind::Text},
    {"LangId", Kind::Integer, "-1"},
    {"CON_NAME", Kind::Text},
    {"CON_USERNAME", Kind::Text},
    {"CON_Proxy", Kind::Text},
    {"CON_Port", Kind::TypedInteger},
    {"FontName", Kind::Text, "Tahoma"},
    {"FontSize", Kind::TypedInteger},
    {"BlackCells_0", Kind::Text},
    {"KetSatheight", Kind::Text, "200"},
    {"COM_AutoPrintBill", Kind::Text, "1"},
    {"Roll_CashHeader", Kind::Text},
    {"Roll_CashFooter", Kind::Text},
    {"pos_logo", Kind::Text},
    {"Cd_Enabled", Kind::Flag},
    {"CD_Header", Kind::Text},
    {"CD_Flash", Kind::Text},
    {"CD_PicDir", Kind::Text},
    {"CD_Footer", Kind::Text},
    {"CD_logo", Kind::Text},
    {"CON_PASSWORD", Kind::Secret, "0"},
    {"PaperUuidPassCode", Kind::Secret},
    {"ShowSelectLang", Kind::Text, "0"},
    {"AddExcepToLog", Kind::Text},
    {"LocalKitPrint", Kind::Flag},
};

constexpr Setting CompanySettings[] = {
    {"Pos_Classes", Kind::IdList},        {"Pos_Stor", Kind::IdList},
    {"Pos_TbSections", Kind::IdList},     {"Pos_Paytypes", Kind::IdList},
    {"Use_PosProperty", Kind::Text, "0"}, {"Pos_Cash", Kind::Integer},
    {"Pos_CashClose", Kind::Integer},     {"Pos_CostCenter", Kind::Integer},
    {"Pos_FastFood", Kind::Integer},      {"Pos_Res", Kind::Integer},
    {"Pos_pos", Kind::Integer},           {"Pos_Del", Kind::Integer},
    {"Pos_CustGrp", Kind::Integer},       {"workasdelivarypc", Kind::Flag},
    {"LaterPayForFastFood", Kind::Flag},  {"LaterOrderClientid", Kind::TypedInteger},
    {"BranchId", Kind::Integer},
};

const Setting* Find(std::span<const Setting> settings, const char* key)
{
    const auto found = std::ranges::find_if(settings, [&](const Setting& s) { return qstrcmp(s.Key, key) == 0; });
    return found == settings.end() ? nullptr : &*found;
}

// Values are held in one form each, so that comparing texts tells whether a setter changes anything.
QString HeldForm(const Setting& setting, const QString& stored)
{
    switch (setting.Type) {
    case Kind::Flag:
        return stored == "1" ? "1" : "0";
    case Kind::Integer:
        return QString::number(stored.toInt());
    case Kind::TypedInteger:
        return QString::number(StrToIntDefEx(stored, 0));
    case Kind::IdList:
        return TIni_option::QuoteIniList(stored);
    case Kind::Secret:
        return UnprotectSecret(stored).value_or("");
    case Kind::Text:
        break;
    }
    return stored;
}

QHash<QByteArray, QString> ReadSection(const QString& path, const QString& section, std::span<const Setting> settings)
{
    const IniFile file(path);
    QHash<QByteArray, QString> values;
    for (const Setting& setting : settings)
        values[setting.Key] = HeldForm(setting, file.ReadString(section, setting.Key, setting.Default));
    return values;
}

void MakeWritable(const QString& path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
}

}  // namespace

TIni_option::TIni_option(std::function<QString()> currentDatabase, const QString& folder)
    : FCurrentDatabase(std::move(currentDatabase)), FPath((folder.isEmpty() ? GetProgramTempDir() : folder) + FileName)
{
    for (const Setting& setting : CompanySettings)
        FValues[setting.Key] = HeldForm(setting, setting.Default);
    LoadSettings();
}

void TIni_option::LoadSettings()
{
    FValues.insert(ReadSection(FPath, AccountSection, AccountSettings));
}

void TIni_option::LoadDbSettings(const QString& dbName)
{
    if (!dbName.isEmpty())
        FValues.insert(ReadSection(FPath, dbName, CompanySettings));
}

void TIni_option::SaveDbSettings(const QString& dbName)
{
    if (!WritesFile)
        return;
    MakeWritable(FPath);
    if (dbName.isEmpty())
        return;
    QList<std::pair<QString, QString>> values;
    for (const Setting& setting : CompanySettings)
        values.append({setting.Key, Text(setting.Key)});
    IniFile(FPath).WriteStrings(dbName, values);
}

void TIni_option::WriteIniValue(const QString& section, const QString& key, const QString& value)
{
    if (WritesFile)
        IniFile(FPath).WriteString(section, key, value);
}

void TIni_option::SetText(const char* key, const QString& value)
{
    const Setting* ofCompany = Find(CompanySettings, key);
    const Kind kind = (ofCompany ? ofCompany : Find(AccountSettings, key))->Type;
    const QString held = kind == Kind::IdList ? QuoteIniList(value) : value;
    if (held == Text(key))
        return;

    QString section = AccountSection;
    if (ofCompany)
        section = FCurrentDatabase ? FCurrentDatabase() : QString();
    if (!section.isEmpty())
        WriteIniValue(section, key, kind == Kind::Secret ? ProtectSecret(held) : held);
    FValues[key] = held;
}

QString TIni_option::GetProgramTempDir()
{
    return GetSettingsDir();
}

QString TIni_option::GetPcDataDir() const
{
    const QString folder = GetProgramTempDir();
    if (QFile::copy(ApplicationFilesDir + FileName, folder + FileName))
        MakeWritable(folder + FileName);
    return folder;
}

QString TIni_option::QuoteIniList(const QString& text)
{
    static const QRegularExpression wholeNumber(R"~(\A\s*"?(-?[0-9]+)"?\s*\z)~");
    QStringList items;
    for (const QString& item : text.split(','))
        if (const auto match = wholeNumber.match(item); match.hasMatch())
            items << '"' + match.captured(1) + '"';
    return items.join(',');
}
