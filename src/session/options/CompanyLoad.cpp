// Loads the company's and the branch's options, and what follows from them and from the company's rows.
#include "catalogue/BarcodeLayouts.h"
#include "core/IniOption.h"
#include "core/QorvanApp.h"
#include "platform/CommaText.h"
#include "server/sync/Ptp.h"
#include "session/BC_Usersession.h"
#include "session/Company.h"
#include "session/DC_user_Unit.h"
#include "session/options/AccountNameOption.h"
#include "session/options/Options.h"

namespace {

constexpr int ShowBalancesPrivilege = 371;
constexpr int DefaultPrinterOption = 19;

DateTime StartOfThisYear()
{
    return DateTime::FromDate(Today().Year(), 1, 1);
}

DateTime DateOption(const TDC_Options& options, const QString& key, DateTime fallback)
{
    return SqlToDate(options.GetOption(key, SqlDateStr(fallback)), fallback);
}

QString NumberPicture(const QString& wholePart, int decimals, QChar place)
{
    return decimals > 0 ? wholePart + u'.' + QString(decimals, place) : wholePart;
}

}  // namespace

void TBC_Options::loadoption(bool reload)
{
    FSession.ini_option->LoadDbSettings(FSession.company->Comp_DataBase);
    Permission_ShowAccBalance = FSession.user->Check_privileges(ShowBalancesPrivilege);
    LoadOptions(reload);
    loadUserOPtion();
    FSession.Ptp->GetPtpOptions();
    if (FSession.AccApp) {
        FSession.AccApp->ProgramOptions.HijriDate = UseHijriDate;
        FSession.AccApp->ProgramOptions.DateFormat = Date_Format;
    }
    LoadPaymentsShortCust();
}

void TDC_Options::LoadOptions(bool reload)
{
    ReadOptionRow(reload);
    const QSet<QString> accountColumns = AccountNameColumns(Connection());
    FAccountName = ParseAccountNameOption(showingAccName, accountColumns);
    FLatinAccountName = ParseAccountNameOption(showingAccName, accountColumns, true);
    Qorvan_ImportServerCards = SyncRetransferdBills = Qorvan_DeleteClassItems = false;
    Qorvan_ReleaseOrgin = Qorvan_ReleaseOrginBonds = false;
    UseMatCosePrForVal = true;

    Update_Global_option();
    GetFileDatesOption();
    GetFinalAccName();
    LoadEnableTranactionLog();
    LoadLastCashCloseIds();
    LoadRestaurantOptions();
    LoadMenuShortCuts();
    DefPrinterName = ReadComputerOption(Connection(), DefaultPrinterOption, {});
    FDefPrinterIndex = NotLookedUp;
    if (!BarcodeSection)
        BarcodeSection = std::make_shared<TDc_BarcodeCompinationList>(FSession);
    BarcodeSection->LoadAll();

    GetStorMatLimitOption();
    GetMatCCOption();
    GetIsTherDel();
    GetPosDiscountOptions();
    GetClientAddressOPtion();
    CheckIfthereIsCc();
    CheckIftherematSections();
    CheckIfThereProcessDetails();
    CheckIfthereIsDelivary();
    CheckUseContinousInvCost();
    LoadItemSpecOptions();
    ShowItemSpecInItemSearch &= ThereISColor || ThereISSize || ThereISSource || ThereISPercent;
}

void TDC_Options::Update_Global_option()
{
    const auto option = [this](const char* key) { return GetOption(key, {}, OptionTable::Branch); };
    COUNT_AFTER_COMMA_COUNT = StrToIntDef(option("comma_count"), 2);
    COUNT_AFTER_COMMA_PRICE = StrToIntDef(option("comma_price"), 2);
    Show_Zero_After_POint = option("showroundzero") == u"1";
    comma_thousand = option("thousand_comma") == u"1";

    const int decimals = std::max(COUNT_AFTER_COMMA_COUNT, COUNT_AFTER_COMMA_PRICE);
    RoundLimit = decimals == 0 ? 3 : decimals + 1;

    FORMAT_COUNT = NumberPicture("0", COUNT_AFTER_COMMA_COUNT, u'0');
    FORMAT_PRICE = NumberPicture("0", COUNT_AFTER_COMMA_PRICE, u'0');
    const QString wholePart = comma_thousand ? "#,###,##0" : "0";
    const QChar place = Show_Zero_After_POint ? u'0' : u'#';
    Format_count_thousand = NumberPicture(wholePart, COUNT_AFTER_COMMA_COUNT, place);
    Format_price_thousand = NumberPicture(wholePart, COUNT_AFTER_COMMA_PRICE, place);

    // Older companies kept the decimals company-wide.
    Connection().RunCommand("delete from a_options where OP_Var = 'CountAfterComma'");
}

void TDC_Options::GetFileDatesOption()
{
    AccFileStartDate = DateOption(*this, "accSyear", StartOfThisYear());
    AccFileEndDate = DateOption(*this, "accEyear", AccFileStartDate.AddDays(364));
    AccFileLockDate = DateOption(*this, "filelockdate", AccFileStartDate);
}

DateTime TDC_Options::GetLastBackupDate() const
{
    return DateOption(*this, "bdate", StartOfThisYear());
}

void TDC_Options::GetFinalAccName()
{
    const auto name = [this](const QString& code, Tag fallback) {
        return Connection().RunSelect(
            Sql("select {} from acc_account where acc_code = {}", FSession.NameColumn("acc_name", "Acc_ename"), code),
            FSession.Text(fallback));
    };
    BalanceSheetName = name("00", 1322_tag);
    WingAndLostName = name("01", 1389_tag);
    MotagaraName = name("02", 1131_tag);
    EmployeementName = name("03", 1909_tag);
}

void TDC_Options::LoadEnableTranactionLog()
{
    EnableTranactionLog = true;
}

void TDC_Options::LoadLastCashCloseIds()
{
    const TQuery last = Connection().Query("select max(end_billid), max(close_bond_id) from tb_close");
    CloseCashBillId = last[0].AsInteger();
    CloseCashBondId = last[1].AsInteger();
}

void TDC_Options::LoadRestaurantOptions()
{
    Res_ItemsFont = GetOption("resItemfont", R"("Tahoma", 8, [], [clBlack])");
    ReadyOrderFooter = GetOption("monitorfooter", "أنظمة ميريون" + QString(30, u' ') + "www.mereon.example");
    HOtelLaterRoomAcc = StrToIntDef(GetOption("Hotel_roomacc", "0"), 0);

    // Each item is a material's id followed by two switches.
    tbmatarr_.clear();
    for (const QString& item : SplitCommaText(GetOption("tbmat", "0"))) {
        const int material = item.size() > 2 ? StrToIntDef(item.chopped(2), 0) : 0;
        if (material > 0)
            tbmatarr_.append(Restbmat_{material});
    }
}

int TDC_Options::DefPrinterIndex()
{
    if (FDefPrinterIndex == NotLookedUp)
        FDefPrinterIndex = FSession.PrinterIndex(DefPrinterName);
    return FDefPrinterIndex;
}

bool TDC_Options::HasRows(const Sql& from) const
{
    return Connection().CheckIfQueryHaveResult(Sql("select 1 from {} limit 1", from));
}

void TDC_Options::GetStorMatLimitOption()
{
    UseStorLimit = HasRows("mat_limits");
}
void TDC_Options::GetMatCCOption()
{
    TherIsSpecialMatCC = HasRows("mat_account where mat_cc > 0");
}
void TDC_Options::GetIsTherDel()
{
    TherIsDelegate = HasRows("delegate");
}
void TDC_Options::GetClientAddressOPtion()
{
    HaveClientAddress = HasRows("client_address");
}
void TDC_Options::CheckIfthereIsCc()
{
    IsThereCC = HasRows("acc_costcenter");
}
void TDC_Options::CheckIftherematSections()
{
    IsThereMatSeciotns = HasRows("mat_sections");
}
void TDC_Options::CheckIfThereProcessDetails()
{
    IsThereProcessDetails = HasRows("process_details");
}
void TDC_Options::CheckIfthereIsDelivary()
{
    IsThereDelivary = HasRows("driver");
}

void TDC_Options::GetPosDiscountOptions()
{
    ThereGroupPosConditionDiscount = HasRows("pos_conditionDiscount where rec_type = 1");
    ThereMatPosConditionDiscount = HasRows("pos_conditionDiscount where rec_type = 0");
    TherePosTotalDiscount = HasRows(R"(pos_offers
                                       where poffer_typeid = 0
                                         and (poffer_sdate <= CurDate() or poffer_sdate is null)
                                         and (poffer_edate >= CurDate() or poffer_edate is null))");
}

void TDC_Options::CheckUseContinousInvCost()
{
    UseContinousInvCost =
        MatchCostwithConinv && HasRows("bill_type where BType_continuousinv = 'Y' and BType_Has_Bond = 1");
}

void TDC_Options::LoadItemSpecOptions()
{
    const auto isUsed = [this](int section) {
        return EnabelMultiItemSpecification && HasRows(Sql("mat_specdef where msd_sectionid = {}", section));
    };
    ThereISColor = isUsed(0);
    ThereISSize = isUsed(1);
    ThereISSource = isUsed(2);
    ThereISPercent = isUsed(3);
}
