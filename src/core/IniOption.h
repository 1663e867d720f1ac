// The settings of "config.ini": the section "Account" for this computer, and one section for each company database
// with its point-of-sale defaults. A setter writes its key at once, unless the value stays the same.
#pragma once

#include <QHash>
#include <QString>

#include <functional>

class TIni_option
{
public:
    // `currentDatabase` names the section to which company keys are written; without it they stay in memory.
    // `folder` ends with "/"; by default it is the settings folder.
    explicit TIni_option(std::function<QString()> currentDatabase = {}, const QString& folder = {});

    void LoadSettings();
    void LoadDbSettings(const QString& dbName);
    void SaveDbSettings(const QString& dbName);
    void WriteIniValue(const QString& section, const QString& key, const QString& value);

    QString GetInitFilePath() const { return FPath; }

    // The settings folder, ending with "/".
    static QString GetProgramTempDir();

    // The same, after copying the installed "config.ini" into it when it has none.
    QString GetPcDataDir() const;

    // The whole numbers of a comma-separated list, each in double quotes. Whatever else the text holds is dropped,
    // because these lists end up in SQL.
    static QString QuoteIniList(const QString& text);

    // The folder of the installed program files, ending with "/".
    QString ApplicationFilesDir;
    // False for a session that the application server runs for a client: what it sets stays in memory. The file is
    // that of the programs of the server's computer, which write their own keys into it meanwhile.
    bool WritesFile = true;

    // This computer.
    QString Server() const { return Text("Server"); }
    void SetServer(const QString& value) { SetText("Server", value); }
    QString ServerList() const { return Text("ServerList"); }
    void SetServerList(const QString& value) { SetText("ServerList", value); }
    QString MysqlCOM_Port() const { return Text("MPort"); }
    void SetMysqlCOM_Port(const QString& value) { SetText("MPort", value); }
    QString MySqlServiceName() const { return Text("MServiceName"); }
    void SetMySqlServiceName(const QString& value) { SetText("MServiceName", value); }
    QString MySQLPath() const { return Text("MySQLPath"); }
    void SetMySQLPath(const QString& value) { SetText("MySQLPath", value); }
    QString PathProgram() const { return Text("PathProgram"); }
    void SetPathProgram(const QString& value) { SetText("PathProgram", value); }
    QString PathStart() const { return Text("PathStart"); }
    void SetPathStart(const QString& value) { SetText("PathStart", value); }
    bool ThereUpdate() const { return Flag("update_checked"); }
    void SetThereUpdate(bool value) { SetFlag("update_checked", value); }
    QString CompanyName() const { return Text("CompanyName"); }
    void SetCompanyName(const QString& value) { SetText("CompanyName", value); }
    QString EMail() const { return Text("E-Mail"); }
    void SetEMail(const QString& value) { SetText("E-Mail", value); }
    QString PcCompanies() const { return Text("Pc_Companies"); }
    void SetPcCompanies(const QString& value) { SetText("Pc_Companies", value); }
    int LastSelectCompId() const { return Number("LastSelectComp"); }
    void SetLastSelectCompId(int value) { SetNumber("LastSelectComp", value); }
    QString Last_User() const { return Text("Last_User"); }
    void SetLast_User(const QString& value) { SetText("Last_User", value); }
    int Land_Id() const { return Number("LangId"); }
    void SetLand_Id(int value) { SetNumber("LangId", value); }
    QString CON_NAME() const { return Text("CON_NAME"); }
    void SetCON_NAME(const QString& value) { SetText("CON_NAME", value); }
    QString CON_USERNAME() const { return Text("CON_USERNAME"); }
    void SetCON_USERNAME(const QString& value) { SetText("CON_USERNAME", value); }
    QString CON_Proxy() const { return Text("CON_Proxy"); }
    void SetCON_Proxy(const QString& value) { SetText("CON_Proxy", value); }
    int CON_Port() const { return Number("CON_Port"); }
    void SetCON_Port(int value) { SetNumber("CON_Port", value); }
    QString FontName() const { return Text("FontName"); }
    void SetFontName(const QString& value) { SetText("FontName", value); }
    int FontSize() const { return Number("FontSize"); }
    void SetFontSize(int value) { SetNumber("FontSize", value); }
    QString BlackCells_0() const { return Text("BlackCells_0"); }
    void SetBlackCells_0(const QString& value) { SetText("BlackCells_0", value); }
    QString KetHieght() const { return Text("KetSatheight"); }
    void SetKetHieght(const QString& value) { SetText("KetSatheight", value); }
    QString ProductWebAddress() const { return Text("ProductWebAddress"); }
    QString AutoPrintBill() const { return Text("COM_AutoPrintBill"); }
    void SetAutoPrintBill(const QString& value) { SetText("COM_AutoPrintBill", value); }
    QString Roll_Cash_Header() const { return Text("Roll_CashHeader"); }
    void SetRoll_Cash_Header(const QString& value) { SetText("Roll_CashHeader", value); }
    QString Roll_Cash_Footer() const { return Text("Roll_CashFooter"); }
    void SetRoll_Cash_Footer(const QString& value) { SetText("Roll_CashFooter", value); }
    QString pos_Logo() const { return Text("pos_logo"); }
    void Setpos_Logo(const QString& value) { SetText("pos_logo", value); }
    bool CD_Enalble() const { return Flag("Cd_Enabled"); }
    void SetCD_Enalble(bool value) { SetFlag("Cd_Enabled", value); }
    QString CD_Header() const { return Text("CD_Header"); }
    void SetCD_Header(const QString& value) { SetText("CD_Header", value); }
    QString CD_Flash() const { return Text("CD_Flash"); }
    void SetCD_Flash(const QString& value) { SetText("CD_Flash", value); }
    QString CD_PicDir() const { return Text("CD_PicDir"); }
    void SetCD_PicDir(const QString& value) { SetText("CD_PicDir", value); }
    QString CD_Footer() const { return Text("CD_Footer"); }
    void SetCD_Footer(const QString& value) { SetText("CD_Footer", value); }
    QString CD_Logo() const { return Text("CD_logo"); }
    void SetCD_Logo(const QString& value) { SetText("CD_logo", value); }
    QString CON_PASSWORD() const { return Text("CON_PASSWORD"); }
    void SetCON_PASSWORD(const QString& value) { SetText("CON_PASSWORD", value); }
    // Lets an importing program give a paper note the uuid that it has elsewhere.
    QString PaperUuidPassCode() const { return Text("PaperUuidPassCode"); }
    void SetPaperUuidPassCode(const QString& value) { SetText("PaperUuidPassCode", value); }
    bool ShowLangSelect() const { return Text("ShowSelectLang") == "0"; }
    void SetShowLangSelect(bool value) { SetFlag("ShowSelectLang", !value); }
    bool AddExceptionToLog() const { return Text("AddExcepToLog") == "addexptolog"; }
    bool ResLocalKitPrint() const { return Flag("LocalKitPrint"); }

    // The company of LoadDbSettings. The first four are quoted lists.
    QString PosClasses() const { return Text("Pos_Classes"); }
    void SetPosClasses(const QString& value) { SetText("Pos_Classes", value); }
    QString PosStor() const { return Text("Pos_Stor"); }
    void SetPosStor(const QString& value) { SetText("Pos_Stor", value); }
    QString TbSections() const { return Text("Pos_TbSections"); }
    void SetTbSections(const QString& value) { SetText("Pos_TbSections", value); }
    QString Paytypes() const { return Text("Pos_Paytypes"); }
    void SetPaytypes(const QString& value) { SetText("Pos_Paytypes", value); }
    QString Use_PosProperty() const { return Text("Use_PosProperty"); }
    void SetUse_PosProperty(const QString& value) { SetText("Use_PosProperty", value); }
    int PosCash() const { return Number("Pos_Cash"); }
    void SetPosCash(int value) { SetNumber("Pos_Cash", value); }
    int PosCashClose() const { return Number("Pos_CashClose"); }
    void SetPosCashClose(int value) { SetNumber("Pos_CashClose", value); }
    int PosCostCenter() const { return Number("Pos_CostCenter"); }
    void SetPosCostCenter(int value) { SetNumber("Pos_CostCenter", value); }
    int PosFastFood() const { return Number("Pos_FastFood"); }
    void SetPosFastFood(int value) { SetNumber("Pos_FastFood", value); }
    int PosRes() const { return Number("Pos_Res"); }
    void SetPosRes(int value) { SetNumber("Pos_Res", value); }
    int Pospos() const { return Number("Pos_pos"); }
    void SetPospos(int value) { SetNumber("Pos_pos", value); }
    int PosDel() const { return Number("Pos_Del"); }
    void SetPosDel(int value) { SetNumber("Pos_Del", value); }
    int PosCustGrp() const { return Number("Pos_CustGrp"); }
    void SetPosCustGrp(int value) { SetNumber("Pos_CustGrp", value); }
    bool WorkasDelivary() const { return Flag("workasdelivarypc"); }
    void SetWorkasDelivary(bool value) { SetFlag("workasdelivarypc", value); }
    bool LaterPayForFastFood() const { return Flag("LaterPayForFastFood"); }
    void SetLaterPayForFastFood(bool value) { SetFlag("LaterPayForFastFood", value); }
    int LaterOrderClientid() const { return Number("LaterOrderClientid"); }
    void SetLaterOrderClientid(int value) { SetNumber("LaterOrderClientid", value); }
    int BranchId() const { return Number("BranchId"); }
    void SetBranchId(int value) { SetNumber("BranchId", value); }

private:
    QString Text(const char* key) const { return FValues.value(key); }
    int Number(const char* key) const { return Text(key).toInt(); }
    bool Flag(const char* key) const { return Text(key) == "1"; }
    void SetText(const char* key, const QString& value);
    void SetNumber(const char* key, int value) { SetText(key, QString::number(value)); }
    void SetFlag(const char* key, bool value) { SetNumber(key, value); }

    std::function<QString()> FCurrentDatabase;
    QString FPath;
    QHash<QByteArray, QString> FValues;
};
