// Every business setting of the open company, branch, user and computer: loaded at login, then read as plain members.
// The members of OptionColumns (EnableVat, CashAccId ...) are listed in database/company/options.tsv. Saving an option
// changes the database only; the members keep their values until the next load.
#pragma once

#include "core/sql/Sql.h"
#include "session/options/OptionColumns.h"
#include "session/options/UserOptions.h"

#include <memory>
#include <optional>

class TDc_BarcodeCompinationList;
class Tconnection;
class Tu_session;

enum class OptionTable
{
    Company,   // a_options
    Branch,    // branch_a_options
    Temporary  // temp_a_options
};

enum class UserOptionTable
{
    Company,  // User_options
    Branch    // branch_user_options
};

// The codes of tbl_pocket_options.
namespace PocketOption {
inline constexpr int NoSaleReasons = 41;
inline constexpr int GpsUser = 42;
inline constexpr int GpsPassword = 43;
}  // namespace PocketOption

struct Restbmat_
{
    int m_id = 0;
};

class TDC_Options : public OptionColumns, public UserOptions, public CurrentPosSettings, public ShortcutKeys
{
public:
    explicit TDC_Options(Tu_session& session) : FSession(session) {}

    // All the writers here answer false when they fail, and raise instead inside a Transaction.
    QString GetOption(const QString& key, const QString& fallback, OptionTable table = OptionTable::Company) const;
    bool SaveOption(const QString& key, const QString& value, OptionTable table = OptionTable::Company) const;
    static QString GetOption_Account(Tconnection& connection, const QString& key, const QString& fallback,
                                     OptionTable table = OptionTable::Company);
    static bool SaveOption_account(Tconnection& connection, const QString& key, const QString& value,
                                   OptionTable table = OptionTable::Company);

    // User 0 is the one logged in.
    QString ReadUserOption(int controlId, const QString& fallback, int userId = 0,
                           UserOptionTable table = UserOptionTable::Company) const;
    bool WriteUserOption(int controlId, const QString& value, int userId = 0,
                         UserOptionTable table = UserOptionTable::Company, Tconnection* connection = nullptr) const;

    // Empty when the read fails.
    static QString ReadComputerOption(Tconnection& connection, int controlId, const QString& fallback);
    static bool WriteComputerOption(Tconnection& connection, int controlId, const QString& value);

    QString get_pocketoptions(int code, const QString& fallback) const;
    static bool SavePocketOption(Tconnection& connection, int code, const QString& value);

    // showingAccName as a select-list item over acc_account, naming the account in the screen's language; its alias is
    // acnc. Raises 4011 when the loaded option has a form that it may not take (session/options/AccountNameOption.h).
    Sql AccountNameColumn() const;
    DateTime GetLastBackupDate() const;
    // The position of DefPrinterName among the printers, looked up once for each load.
    int DefPrinterIndex();

    // The option row, with all the steps below.
    void LoadOptions(bool reload);
    void Update_Global_option();
    void GetFileDatesOption();
    void GetFinalAccName();
    void LoadLastCashCloseIds();
    void LoadEnableTranactionLog();
    void CheckUseContinousInvCost();
    void LoadItemSpecOptions();
    void GetPosDiscountOptions();
    void GetStorMatLimitOption();
    void GetMatCCOption();
    void GetIsTherDel();
    void GetClientAddressOPtion();
    void CheckIfthereIsCc();
    void CheckIftherematSections();
    void CheckIfThereProcessDetails();
    void CheckIfthereIsDelivary();

    // Decimals and number pictures.
    int COUNT_AFTER_COMMA_COUNT = 0;
    int COUNT_AFTER_COMMA_PRICE = 0;
    int RoundLimit = 0;
    bool Show_Zero_After_POint = false;
    bool comma_thousand = false;
    QString FORMAT_COUNT;
    QString FORMAT_PRICE;
    QString Format_price_thousand;
    QString Format_count_thousand;

    DateTime AccFileStartDate;
    DateTime AccFileEndDate;
    DateTime AccFileLockDate;

    // The names of the final accounts: balance sheet, profit and loss, trading, operating.
    QString BalanceSheetName;
    QString WingAndLostName;
    QString MotagaraName;
    QString EmployeementName;

    // What the company makes use of, judged by its rows.
    bool UseStorLimit = false;
    bool HaveClientAddress = false;
    bool TherIsSpecialMatCC = false;
    bool TherIsDelegate = false;
    bool ThereGroupPosConditionDiscount = false;
    bool ThereMatPosConditionDiscount = false;
    bool TherePosTotalDiscount = false;
    bool IsThereCC = false;
    bool IsThereDelivary = false;
    bool IsThereMatSeciotns = false;
    bool IsThereProcessDetails = false;
    bool ThereISColor = false;
    bool ThereISSize = false;
    bool ThereISSource = false;
    bool ThereISPercent = false;
    bool UseContinousInvCost = false;

    bool EnableTranactionLog = false;
    bool UseMatCosePrForVal = false;
    bool Permission_ShowAccBalance = false;
    int CloseCashBillId = 0;
    int CloseCashBondId = 0;
    int HOtelLaterRoomAcc = 0;
    QString DefPrinterName;
    QString Res_ItemsFont;
    QString ReadyOrderFooter;
    QList<Restbmat_> tbmatarr_;  // the materials of a restaurant table
    std::shared_ptr<TDc_BarcodeCompinationList> BarcodeSection;

    // The device's login at the tracking service: never logged or shown.
    QString Pocket_GpsUser;
    QString Pocket_GpsPwd;

    // Switches of an import, cleared by every load.
    bool Qorvan_ImportServerCards = false;
    bool SyncRetransferdBills = false;
    bool Qorvan_ReleaseOrgin = false;
    bool Qorvan_ReleaseOrginBonds = false;
    bool Qorvan_DeleteClassItems = false;

    // No load sets these.
    bool ReportsAddAlias = false;
    bool UseResSotck = false;
    bool UsePasswordTologin = false;
    int TryCount = 0;
    QString LastLoginParam;

protected:
    Tconnection& Connection() const;

    Tu_session& FSession;

private:
    static constexpr int NotLookedUp = -2;

    void ReadOptionRow(bool reload);
    void LoadRestaurantOptions();
    void LoadMenuShortCuts();
    bool HasRows(const Sql& from) const;
    int UserOf(int controlId, int userId) const;

    int FDefPrinterIndex = NotLookedUp;
    std::optional<Sql> FAccountName, FLatinAccountName;
};

class TBC_Options : public TDC_Options
{
public:
    using TDC_Options::TDC_Options;

    // Everything, once the user and the branch are known.
    void loadoption(bool reload = false);
    void loadUserOPtion();
    void LoadUserShortCuts();
    void LoadPaymentsShortCust();
    void LoadPocketOPtions();

    QString GetPocketGpsUser() const { return get_pocketoptions(PocketOption::GpsUser, {}); }
    QString GetPocketGpsPwd() const { return get_pocketoptions(PocketOption::GpsPassword, {}); }

private:
    void ReadUserSettings();
    void ResolvePosSettings();
};
