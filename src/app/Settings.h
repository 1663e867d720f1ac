// The settings of "Tarvo.ini": one section for this computer and one for each user. Screens read and change them in
// memory; only the Save operations reach the file, and they answer false when it cannot be written.
#pragma once

#include "core/Tag.h"

#include <QString>
#include <span>

enum KeyboardMode : int
{
    NoKeyboard,
    SystemKeyboard,
    ExternalKeyboard
};

struct ComputerSettings
{
    QString ServerName = "127.0.0.1";
    int CompId = -1;
    QString CompName;
    int BranchId = -1;
    QString BranchName;
    int LanguageId = -1;
    bool Ask4Language = false;
    QString UserName;

    int FontSize = 12;
    int UseKeyBoard = SystemKeyboard;
    bool UseNumPad = true;
    // Where the keypad was left.
    int KeyBoardX = -1;
    int KeyBoardY = -1;
    int KeyBoardW = 250;
    int KeyBoardH = 275;

    bool ShowMatPicts = false;
    bool ClassesTreeMode = false;
    int MatCellWidth = 150;
    int MatCellHieght = 140;
    int ClassCellWidth = 220;  // never stored
    int ClassCellHieght = 50;
    int ClientCellWidth = 185;
    int ClientCellHieght = 90;
    int ClientsPageIndex = 0;
    int ClientsSearchDistance = 0;  // kilometres; 0 is no limit

    // Whom to ask for help; whoever installs the program writes them into the file.
    QString SupportPhone;
    QString SupportMail;
    QString SupportSite;
    QString SupportAddress;

    bool CheckLocatinForVisit = false;
    bool ForceSelectActivities = false;
    bool OpenVisitByBarcode = true;
    int VisitDuration = 0;  // minutes until the alarm; 0 is none

    QString RepServer = "127.0.0.1";
    QString ReportsOnline;     // the numbers of the reports that run on the report server, as a comma list
    QString OrderForCarTypes;  // the bill types of orders of goods to load into a car, as a comma list
    QString BackupFolder;      // where the user last wrote a backup

    // Of the installation; the program only reads them.
    QString PositionSource;  // as for PositionSensor
    QString TrackingServer;  // a host
    QString MapServer;       // "https://host:port" of the agent map; empty is HTTP on the tracking server
    QString MapScript;       // the address of the map frame's script library; empty switches that view off
};

struct UserSettings
{
    int SpliterBillPercent = 40;
    bool usr_view_delgates_reports = true;

    bool Bill_ColMatCode = false;
    bool Bill_ColMatBarcode = false;
    bool Bill_ColMatUnit = true;
    bool Bill_ColMatAmount = true;
    bool Bill_ColMatPrice = true;
    bool Bill_ColTotalPrice = true;
    bool Bill_ColMatGift = true;
    bool Bill_ColMatDiscount = true;
    bool Bill_ColMatDisPercent = false;
    bool Bill_ColMatLength = true;
    bool Bill_ColMatWidth = true;
    bool Bill_ColMatHeight = true;
    bool Bill_ColMatCount = true;
    bool Bill_ColMatColor = true;
    bool Bill_ColMatSize = true;
    bool Bill_ColMatSource = true;
    bool Bill_ColMatCaliber = true;
    bool Bill_ColMatSn = true;
};

// A column of the bill editor that the user may hide.
struct BillColumnSetting
{
    const char* Key;
    Tag Title;
    bool UserSettings::*Visible;
};
std::span<const BillColumnSetting> BillColumnSettings();

class AppSettings : public ComputerSettings, public UserSettings
{
public:
    static QString GetSettingsFileName();
    QString GetUserSectionName() const { return "User_" + QString::number(UserId); }

    void LoadSettings();
    void LoadUserSettings();

    // All but the user's name and the search distance.
    bool SaveSettings() const;
    // The server, company, branch, language and user's name.
    bool SaveLoginSettings() const;
    bool SaveClientsSearchDistance(int kilometres);
    bool WriteSettingInt(const QString& key, int value, bool publicSection = true) const;

    bool IsWindowsKeyboard() const { return UseKeyBoard == SystemKeyboard; }
    bool IsAdditionalKeyboard() const { return UseKeyBoard == ExternalKeyboard; }
    bool IsReportOnline(int reportId) const;

    int UserId = 0;  // 0 until somebody has logged in
};
