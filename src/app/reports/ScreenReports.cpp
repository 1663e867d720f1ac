#include "app/reports/ScreenReports.h"

#include "app/home/HomeReports.h"
#include "app/shared/Figures.h"

namespace {

QStringList Names(const char* commaList)
{
    return QString(commaList).split(u',');
}

}  // namespace

ScreenReport ScreenReport::Of(int reportId)
{
    using enum FirstRun;
    using namespace HomeReport;
    static const QStringList targets = Names("GROUPBOX1,DFROM,DTO,FRM_BRANSH,F_MATERIAL,F_CLASS,F_STORAGE,F_CLIENT");
    static const ScreenReport reports[] = {
        {Inventory, 4149_tag, Always,
         Names("GROUPBOX1,F_MATERIAL,F_CLASS,FRM_BRANSH,CB_UT,CB_LENOPERATION,CB_WIDTHOPERATION,CB_HEIGHOPERATION,"
               "CH_WITHOUTPREV,DTP_FROM,DTP_TO,FRM_PERIOD,BILLDETAILSCUSTOMFIELD_1COMBO,F_STORAGE,CH_ZEROMAT")},
        {DailyJournal, 1686_tag, Always,
         Names("GROUPBOX1,FRM_ACC,FRM_CURRENCY,FRM_BRANSH,EDT_FRMBNTID,EDT_TOBNTID,CB_NOTESTATE,DFROM,DTO,FRM_PERIOD,"
               "BONDCUSTOMFIELD_1COMBO,BONDDETAILSCUSTOMFIELD_2COMBO")},
        {BillSearch, 173_tag, Always,
         Names("GROUPBOX2,GROUPBOX1,GROUPBOX3,FRM_BILL,DATETIMEFROM,DATETIMETO,FRM_PERIOD,SUINUMBEREDIT1,"
               "SUINUMBEREDIT2,FRAME_ACC1,EDT_FRMVAL,EDT_TOVAL,EDT_FRMBILLTID,EDT_TOBILLTID,FRM_DEL,FRM_CURRENCY,"
               "FRM_BRANSH,FRM_CC"),
         // A restaurant's tables, kinds of operation and deliveries.
         Names("TB_Code,optype,Bill_CheckTime,Bdel_requestdatetime,Bdel_Deliverdatetime,Bdel_Delivereddatetime")},
        {AccountStatement, 84_tag, WithClient,
         Names("GROUPBOX1,DFROM,DTO,FRM_PERIOD,FRAME_ACC_CLIENT,FRM_CURRENCY,FRM_CC,FRM_BRANSH,EBONDID,GROUP_RATETYPE,"
               "RZPANEL_GROUPREP_LEDGER2")},
        {ClientBalances, 4794_tag, WithClient,
         Names("GROUPBOX2,DFROM,DTO,FRM_PERIOD,FRM_CLIENT,FRM_CUSTGRP,FRM_CURRENCY,FRM_BRANSH,CB_MADCON,CB_DAECON,"
               "RZPANEL_COND1,RZPANEL_COND2")},
        {PaperNoteSearch, 1928_tag, Always,
         Names("GROUPBOX1,DT_FM,DT_TM,FRM_PERIOD,FRM_ACC,FRM_BRANSH,E_R_ID,FRM_BANK,FRM_CLIENT,FRM_CURRENCY,"
               "EDT_FRMVAL,EDT_TOVAL,EDT_FROMID,EDT_TOID")},
        {MaterialList, 2553_tag, Always, Names("GROUPBOX1,DTP_FROM,DTP_TO,FRM_PERIOD,FRAM_MAT,F_CLASS,FRAM_STORE")},
        {DelegateTargetsReport, 551_tag, Always, targets},
        {ClientTargetsReport, 8359_tag, Always, targets},
    };
    const auto found = std::ranges::find(reports, reportId, &ScreenReport::Id);
    return found != std::end(reports) ? *found : ScreenReport{reportId, 1423_tag, Never, {}};
}
