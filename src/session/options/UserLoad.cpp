// Loads the options of the logged-in user and of the device, and settles which point-of-sale settings apply.
#include "core/IniOption.h"
#include "core/QorvanGlobalProcs.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/Trees.h"
#include "session/options/Options.h"

namespace {

constexpr int MillisecondsPerMinute = 60'000;

// All the options that the logged-in user has at this site, fetched at once.
class StoredOptions
{
public:
    explicit StoredOptions(Tu_session& session)
    {
        const Sql select("select CONTROL_ID, CONTROL_VALUE from branch_user_options where USER_ID = {}",
                         session.user->UserID);
        for (const Row& row : session.Connection->Query(select))
            FValues.insert(row[0].AsInteger(), row[1].AsString());
    }

    QString Text(int id, const QString& fallback = {}) const { return FValues.value(id, fallback); }
    bool Flag(int id) const { return Text(id) == u"1"; }
    int Integer(int id) const { return StrToIntDef(Text(id), 0); }
    // Also reads "1,200" and "12.0".
    int Number(int id, const QString& fallback = {}) const { return StrToIntDefEx(Text(id, fallback), 0); }
    int Milliseconds(int id) const
    {
        return std::clamp(Integer(id), 0, std::numeric_limits<int>::max() / MillisecondsPerMinute) *
               MillisecondsPerMinute;
    }

private:
    QHash<int, QString> FValues;
};

struct ShortcutOption
{
    int Id;
    const char* Default;
    TShortCut ShortcutKeys::*Key;
};

constexpr ShortcutOption ShortcutOptions[] = {
    {57, "F4", &ShortcutKeys::ShortCust_Key_Delete},
    {58, "F8", &ShortcutKeys::ShortCust_Key_Cancel},
    {59, "F7", &ShortcutKeys::ShortCust_Key_Post},
    {60, "F6", &ShortcutKeys::ShortCust_Key_Post_Append},
    {61, "F5", &ShortcutKeys::ShortCust_Key_Edit},
    {62, "F10", &ShortcutKeys::ShortCust_Key_Print},
    {63, "PgUp", &ShortcutKeys::ShortCust_Key_Next},
    {64, "PgDn", &ShortcutKeys::ShortCust_Key_Prior},
    {65, "Ctrl+PgUp", &ShortcutKeys::ShortCust_Key_Last},
    {66, "Ctrl+PgDn", &ShortcutKeys::ShortCust_Key_First},
    {67, "F3", &ShortcutKeys::ShortCust_Key_Search},
    {69, "F12", &ShortcutKeys::ShortCust_Key_calc},
    {78, "F11", &ShortcutKeys::ShortCust_Key_Repeat},
    {87, "F9", &ShortcutKeys::ShortCust_Key_Preview},
    {88, "Ctrl+R", &ShortcutKeys::ShortCust_Key_RepaetFrm},
    {106, "Ctrl+O", &ShortcutKeys::ShortCust_Key_opencash},
    {2002, "Ctrl+N", &ShortcutKeys::ShortCust_Key_NewForm},
    {2003, "Ctrl+D", &ShortcutKeys::ShortCust_Key_ChangeBill},
    {4028, "Ctrl+F2", &ShortcutKeys::ShortCust_Key_ShowShortCust},
    {4029, "Alt+F2", &ShortcutKeys::ShortCust_Key_ActiveShortCust},
    {4044, "", &ShortcutKeys::ShortCust_Key_SavePrint},
    {4056, "F2", &ShortcutKeys::ShortCust_Key_LastFrm},
};

CurrentPosSettings PosSettingsOf(const UserOptions& user)
{
    return {.Cur_Use_PosProperty = user.User_Use_PosProperty,
            .Cur_PosClasses = IdList::Parse(user.User_PosClasses),
            .Cur_PosStor = IdList::Parse(user.User_PosStor),
            .Cur_TbSections = IdList::Parse(user.User_TbSections),
            .Cur_Paytypes = IdList::Parse(user.User_Paytypes),
            .Cur_PosCash = user.User_PosCash,
            .Cur_PosCashClose = user.User_PosCashClose,
            .Cur_PosCostCenter = user.User_PosCostCenter,
            .Cur_PosFastFood = user.User_PosFastFood,
            .Cur_PosRes = user.User_PosRes,
            .Cur_Pospos = user.User_PosPos,
            .Cur_PosDel = user.User_PosDel,
            .Cur_PosCustGrp = user.User_PosCustGrp,
            .Cur_BranchId = user.User_BranchId};
}

CurrentPosSettings PosSettingsOf(const TIni_option& computer)
{
    return {.Cur_Use_PosProperty = computer.Use_PosProperty(),
            .Cur_PosClasses = IdList::Parse(computer.PosClasses()),
            .Cur_PosStor = IdList::Parse(computer.PosStor()),
            .Cur_TbSections = IdList::Parse(computer.TbSections()),
            .Cur_Paytypes = IdList::Parse(computer.Paytypes()),
            .Cur_PosCash = computer.PosCash(),
            .Cur_PosCashClose = computer.PosCashClose(),
            .Cur_PosCostCenter = computer.PosCostCenter(),
            .Cur_PosFastFood = computer.PosFastFood(),
            .Cur_PosRes = computer.PosRes(),
            .Cur_Pospos = computer.Pospos(),
            .Cur_PosDel = computer.PosDel(),
            .Cur_PosCustGrp = computer.PosCustGrp(),
            .Cur_BranchId = computer.BranchId()};
}

}  // namespace

void TBC_Options::loadUserOPtion()
{
    ReadUserSettings();
    ResolvePosSettings();
    LoadUserShortCuts();
    LoadPocketOPtions();
}

void TBC_Options::ReadUserSettings()
{
    const StoredOptions stored(FSession);
    User_screenSaver = stored.Milliseconds(104);
    User_ShowDown = stored.Milliseconds(105);
    MaxposDiscount = stored.Integer(121);
    MaxposDiscount2 = stored.Integer(4041);
    User_HaveSellLimit = stored.Flag(2013);
    User_HaveSellLimitIndex = stored.Number(2014);
    User_LimitMargin = FSession.Functions->MyFloat(stored.Text(2015));
    User_RestrictTransActions = stored.Flag(2020);
    User_RestrictTransActionsHoursPeriod = stored.Number(2021, "24");
    User_LockTbAfterPrint = stored.Flag(2022);
    User_PreventNegSal = stored.Flag(4025);
    User_HideOtherUsersBills = stored.Flag(4036);
    User_AllowedBillPrintCount = stored.Number(4038);
    User_AllowedBnPrintCount = stored.Number(4039);
    User_PreventZeroSales = stored.Flag(4040);
    User_UseGarsonPwd = stored.Flag(4042);

    User_Use_PosProperty = stored.Text(103, "0");
    User_PosClasses = stored.Text(96);
    User_PosStor = stored.Text(4032);
    User_TbSections = stored.Text(97);
    User_Paytypes = stored.Text(4052);
    User_PosCash = stored.Integer(98);
    User_PosCashClose = stored.Integer(99);
    User_PosCostCenter = stored.Integer(100);
    User_PosFastFood = stored.Integer(101);
    User_PosRes = stored.Integer(102);
    User_PosPos = stored.Integer(2018);
    User_PosDel = stored.Integer(4037);
    User_PosCustGrp = stored.Integer(4046);
    User_BranchId = stored.Integer(4053);
}

void TBC_Options::ResolvePosSettings()
{
    const bool userHasOwn = User_Use_PosProperty == u"1";
    CurrentPosSettings& current = *this;
    if (FSession.ini_option->Use_PosProperty() == u"1")
        current = PosSettingsOf(*FSession.ini_option);
    else
        current = userHasOwn ? PosSettingsOf(*this) : CurrentPosSettings();

    if (userHasOwn) {
        Cur_PosCash = User_PosCash;
        Cur_PosCashClose = User_PosCashClose;
    }
    Cur_PosClasses = GetMatClassSonsList(Connection(), Cur_PosClasses);
    if (Cur_BranchId > 0)
        Cur_BranchSonsArr = FSession.Branch->GetBranchSonList(Cur_BranchId);
}

void TBC_Options::LoadUserShortCuts()
{
    const StoredOptions stored(FSession);
    for (const ShortcutOption& option : ShortcutOptions)
        this->*option.Key = TextToShortCut(stored.Text(option.Id, option.Default));
}

void TDC_Options::LoadMenuShortCuts()
{
    MenusShortCuts.clear();
    const Sql select("select * from shortcuts where shortcut_user = {}", FSession.user->UserID);
    for (const Row& row : Connection().Query(select)) {
        const QString keys = row["ShortCut_Text"].AsString();
        MenusShortCuts.append({.ShortCut = TextToShortCut(keys),
                               .ShortCutText = keys,
                               .ShortCutType = row["ShortCut_type"].AsInteger(),
                               .MenuName = row["ShortCut_ParamStr"].AsString(),
                               .Descrip = row["ShortCut_Descrip"].AsString(),
                               .Param1 = row["ShortCut_Param1"].AsInteger(),
                               .Param4 = row["ShortCut_Param4"].AsInteger(),
                               .Param2 = row["ShortCut_Param2"].AsFloat(),
                               .Param3 = row["ShortCut_Param3"].AsFloat()});
    }
}

void TBC_Options::LoadPaymentsShortCust()
{
    PaymentsShortCusts.clear();
    const Sql select(
        "select pt_shortcut, pt_id from paytype where pt_type != 0 and pt_shortcut != '' {} order by pt_id",
        FSession.Functions->AddGeneralPayTypeCondtions());
    for (const Row& row : Connection().Query(select))
        PaymentsShortCusts.append({TextToShortCut(row[0].AsString()), row[1].AsInteger()});
}

void TBC_Options::LoadPocketOPtions()
{
    Pocket_GpsUser = GetPocketGpsUser();
    Pocket_GpsPwd = GetPocketGpsPwd();
}
