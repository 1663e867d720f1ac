// The settings that depend on who works and where: the user's limits, the point-of-sale settings and the shortcut keys.
#pragma once

#include "core/sql/IdList.h"
#include "platform/Numbers.h"

// A key code in the low byte, plus the modifier bits; 0 is no shortcut.
using TShortCut = quint16;
inline constexpr TShortCut ShortCutShift = 0x2000;
inline constexpr TShortCut ShortCutCtrl = 0x4000;
inline constexpr TShortCut ShortCutAlt = 0x8000;

// Reads "F7" or "Ctrl+PgDn"; 0 for a text that names no key.
TShortCut TextToShortCut(const QString& text);

struct TMenusShortCuts
{
    TShortCut ShortCut = 0;
    QString ShortCutText;
    int ShortCutType = 0;
    QString MenuName;
    QString Descrip;
    int Param1 = 0;
    int Param4 = 0;
    Extended Param2 = 0;
    Extended Param3 = 0;
};

struct TPaymentShortCust
{
    TShortCut ShortCut = 0;
    int PtId = 0;
};

struct UserOptions
{
    int User_screenSaver = 0;  // milliseconds
    int User_ShowDown = 0;     // milliseconds
    Extended MaxposDiscount = 0;
    Extended MaxposDiscount2 = 0;
    bool User_HaveSellLimit = false;
    int User_HaveSellLimitIndex = 0;
    Extended User_LimitMargin = 0;
    bool User_RestrictTransActions = false;
    int User_RestrictTransActionsHoursPeriod = 0;
    bool User_PreventZeroSales = false;
    bool User_PreventNegSal = false;
    int User_AllowedBillPrintCount = 0;
    int User_AllowedBnPrintCount = 0;
    bool User_LockTbAfterPrint = false;
    bool User_HideOtherUsersBills = false;
    bool User_UseGarsonPwd = false;

    // The user's point-of-sale settings as they are stored. What applies is in CurrentPosSettings.
    QString User_Use_PosProperty;
    QString User_PosClasses;
    QString User_PosStor;
    QString User_TbSections;
    QString User_Paytypes;
    int User_PosCash = 0;
    int User_PosCashClose = 0;
    int User_PosCostCenter = 0;
    int User_PosFastFood = 0;
    int User_PosRes = 0;
    int User_PosPos = 0;
    int User_PosDel = 0;
    int User_PosCustGrp = 0;
    int User_BranchId = 0;
};

// The point-of-sale settings in force. This computer's win over the user's, except for the two cash accounts.
// An empty list and the id 0 set no limit.
struct CurrentPosSettings
{
    bool UsesPosSettings() const { return Cur_Use_PosProperty == u"1"; }

    QString Cur_Use_PosProperty = QStringLiteral("0");
    IdList Cur_PosClasses;  // with all the classes below them
    IdList Cur_PosStor;
    IdList Cur_TbSections;
    IdList Cur_Paytypes;
    int Cur_PosCash = 0;
    int Cur_PosCashClose = 0;
    int Cur_PosCostCenter = 0;
    int Cur_PosFastFood = 0;
    int Cur_PosRes = 0;
    int Cur_Pospos = 0;
    int Cur_PosDel = 0;
    int Cur_PosCustGrp = 0;
    int Cur_BranchId = 0;
    IdList Cur_BranchSonsArr;  // Cur_BranchId and its sub-branches
};

struct ShortcutKeys
{
    TShortCut ShortCust_Key_Delete = 0;
    TShortCut ShortCust_Key_Cancel = 0;
    TShortCut ShortCust_Key_Post = 0;
    TShortCut ShortCust_Key_RepaetFrm = 0;
    TShortCut ShortCust_Key_LastFrm = 0;
    TShortCut ShortCust_Key_Post_Append = 0;
    TShortCut ShortCust_Key_SavePrint = 0;
    TShortCut ShortCust_Key_opencash = 0;
    TShortCut ShortCust_Key_Edit = 0;
    TShortCut ShortCust_Key_Print = 0;
    TShortCut ShortCust_Key_Next = 0;
    TShortCut ShortCust_Key_Prior = 0;
    TShortCut ShortCust_Key_Last = 0;
    TShortCut ShortCust_Key_First = 0;
    TShortCut ShortCust_Key_Search = 0;
    TShortCut ShortCust_Key_Close = 0;
    TShortCut ShortCust_Key_calc = 0;
    TShortCut ShortCust_Key_Repeat = 0;
    TShortCut ShortCust_Key_Preview = 0;
    TShortCut ShortCust_Key_NewForm = 0;
    TShortCut ShortCust_Key_ChangeBill = 0;
    TShortCut ShortCust_Key_ShowShortCust = 0;
    TShortCut ShortCust_Key_ActiveShortCust = 0;

    QList<TMenusShortCuts> MenusShortCuts;
    QList<TPaymentShortCust> PaymentsShortCusts;
};
