#include "app/Settings.h"

#include "core/QorvanGlobalProcs.h"
#include "platform/Exception.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

#include <variant>

namespace {

constexpr char PublicSection[] = "Public";

// When a key is written.
enum Occasion
{
    Apart = 0,
    AtLogin = 1,
    WithAll = 2
};

struct Key
{
    const char* Name;
    std::variant<QString AppSettings::*, int AppSettings::*, bool AppSettings::*> Member;
    int Occasions = WithAll;
};

const std::vector<Key> PublicKeys = {
    {"ServerName", &AppSettings::ServerName, AtLogin | WithAll},
    {"CompName", &AppSettings::CompName, AtLogin | WithAll},
    {"CompId", &AppSettings::CompId, AtLogin | WithAll},
    {"BranchName", &AppSettings::BranchName, AtLogin | WithAll},
    {"BranchId", &AppSettings::BranchId, AtLogin | WithAll},
    {"LanguageId", &AppSettings::LanguageId, AtLogin | WithAll},
    {"UserName", &AppSettings::UserName, AtLogin},
    {"Ask4Language", &AppSettings::Ask4Language},
    {"KeyBoardX", &AppSettings::KeyBoardX},
    {"KeyBoardY", &AppSettings::KeyBoardY},
    {"KeyBoardW", &AppSettings::KeyBoardW},
    {"KeyBoardH", &AppSettings::KeyBoardH},
    {"SupportPhone", &AppSettings::SupportPhone, Apart},
    {"SupportMail", &AppSettings::SupportMail, Apart},
    {"SupportSite", &AppSettings::SupportSite, Apart},
    {"SupportAddress", &AppSettings::SupportAddress, Apart},
    {"_FontSize", &AppSettings::FontSize},
    {"_UseKeyBoard", &AppSettings::UseKeyBoard},
    {"_UseNumPad", &AppSettings::UseNumPad},
    {"_ShowMatPicts", &AppSettings::ShowMatPicts},
    {"_MatCellWidth", &AppSettings::MatCellWidth},
    {"_MatCellHieght", &AppSettings::MatCellHieght},
    {"_ClassCellHieght", &AppSettings::ClassCellHieght},
    {"_ClientCellWidth", &AppSettings::ClientCellWidth},
    {"_ClientCellHieght", &AppSettings::ClientCellHieght},
    {"_ClientsPageIndex", &AppSettings::ClientsPageIndex},
    {"_ClassesTreeMode", &AppSettings::ClassesTreeMode},
    {"_CheckLocatinForVisit", &AppSettings::CheckLocatinForVisit},
    {"_RepServer", &AppSettings::RepServer},
    {"_ReportsOnline", &AppSettings::ReportsOnline},
    {"_OrderForCarTypes", &AppSettings::OrderForCarTypes},
    {"_BackupFolder", &AppSettings::BackupFolder},
    {"_VisitDuration", &AppSettings::VisitDuration},
    {"_ForceSelectActivities", &AppSettings::ForceSelectActivities},
    {"_OpenVisitByBarcode", &AppSettings::OpenVisitByBarcode},
    {"_ClientsSearchDistance", &AppSettings::ClientsSearchDistance, Apart},
    {"PositionSource", &AppSettings::PositionSource, Apart},
    {"TrackingServer", &AppSettings::TrackingServer, Apart},
    {"MapServer", &AppSettings::MapServer, Apart},
    {"MapScript", &AppSettings::MapScript, Apart},
};

constexpr BillColumnSetting BillColumns[] = {
    {"Bill_ColMatCode", 243_tag, &UserSettings::Bill_ColMatCode},
    {"Bill_ColMatBarcode", 275_tag, &UserSettings::Bill_ColMatBarcode},
    {"Bill_ColMatUnit", 501_tag, &UserSettings::Bill_ColMatUnit},
    {"Bill_ColMatAmount", 128_tag, &UserSettings::Bill_ColMatAmount},
    {"Bill_ColMatPrice", 127_tag, &UserSettings::Bill_ColMatPrice},
    {"Bill_ColTotalPrice", 7741_tag, &UserSettings::Bill_ColTotalPrice},
    {"Bill_ColMatGift", 582_tag, &UserSettings::Bill_ColMatGift},
    {"Bill_ColMatDiscount", 613_tag, &UserSettings::Bill_ColMatDiscount},
    {"Bill_ColMatDisPercent", 6094_tag, &UserSettings::Bill_ColMatDisPercent},
    {"Bill_ColMatLength", 506_tag, &UserSettings::Bill_ColMatLength},
    {"Bill_ColMatWidth", 508_tag, &UserSettings::Bill_ColMatWidth},
    {"Bill_ColMatHeight", 509_tag, &UserSettings::Bill_ColMatHeight},
    {"Bill_ColMatCount", 278_tag, &UserSettings::Bill_ColMatCount},
    {"Bill_ColMatColor", 556_tag, &UserSettings::Bill_ColMatColor},
    {"Bill_ColMatSize", 557_tag, &UserSettings::Bill_ColMatSize},
    {"Bill_ColMatSource", 253_tag, &UserSettings::Bill_ColMatSource},
    {"Bill_ColMatCaliber", 558_tag, &UserSettings::Bill_ColMatCaliber},
    {"Bill_ColMatSn", 248_tag, &UserSettings::Bill_ColMatSn},
};

std::vector<Key> UserKeys()
{
    std::vector<Key> keys = {{"_SpliterBillPercent", &AppSettings::SpliterBillPercent},
                             {"usr_view_delgates_reports", &AppSettings::usr_view_delgates_reports}};
    for (const BillColumnSetting& column : BillColumns)
        keys.push_back({column.Key, static_cast<bool AppSettings::*>(column.Visible)});
    return keys;
}

template <class Value>
Value Read(const IniFile& file, const QString& section, const QString& key, const Value& fallback)
{
    if constexpr (std::is_same_v<Value, QString>)
        return file.ReadString(section, key, fallback);
    else
        return Value(file.ReadInteger(section, key, fallback));
}

QString Stored(const QString& text)
{
    return text;
}

QString Stored(int number)
{
    return QString::number(number);
}

void Load(AppSettings& settings, const QString& section, const std::vector<Key>& keys)
{
    try {
        const IniFile file(AppSettings::GetSettingsFileName());
        for (const Key& key : keys)
            std::visit([&](auto member) { settings.*member = Read(file, section, key.Name, settings.*member); },
                       key.Member);
    } catch (const Exception& error) {
        qWarning("The settings keep their defaults: %s", error.what());
    }
}

bool Write(const QString& section, const QList<std::pair<QString, QString>>& values)
{
    try {
        IniFile(AppSettings::GetSettingsFileName()).WriteStrings(section, values);
        return true;
    } catch (const Exception& error) {
        qWarning("The settings were not saved: %s", error.what());
        return false;
    }
}

bool Save(const AppSettings& settings, const QString& section, const std::vector<Key>& keys, Occasion occasion)
{
    QList<std::pair<QString, QString>> values;
    for (const Key& key : keys)
        if (key.Occasions & occasion)
            values.emplace_back(key.Name,
                                std::visit([&](auto member) { return Stored(settings.*member); }, key.Member));
    return Write(section, values);
}

}  // namespace

std::span<const BillColumnSetting> BillColumnSettings()
{
    return BillColumns;
}

QString AppSettings::GetSettingsFileName()
{
    return GetSettingsDir() + "Tarvo.ini";
}

void AppSettings::LoadSettings()
{
    Load(*this, PublicSection, PublicKeys);
}

void AppSettings::LoadUserSettings()
{
    static_cast<UserSettings&>(*this) = {};
    Load(*this, GetUserSectionName(), UserKeys());
}

bool AppSettings::SaveSettings() const
{
    return Save(*this, PublicSection, PublicKeys, WithAll) &&
           (UserId == 0 || Save(*this, GetUserSectionName(), UserKeys(), WithAll));
}

bool AppSettings::SaveLoginSettings() const
{
    return Save(*this, PublicSection, PublicKeys, AtLogin);
}

bool AppSettings::SaveClientsSearchDistance(int kilometres)
{
    ClientsSearchDistance = kilometres;
    return WriteSettingInt("_ClientsSearchDistance", kilometres);
}

bool AppSettings::WriteSettingInt(const QString& key, int value, bool publicSection) const
{
    return Write(publicSection ? PublicSection : GetUserSectionName(), {{key, Stored(value)}});
}

bool AppSettings::IsReportOnline(int reportId) const
{
    return SplitToIntArray(ReportsOnline, ",").contains(reportId);
}
