// The rows that hang on a bill's header beside its lines.
#include "core/QorvanGlobalProcs.h"
#include "documents/header/BillParts.h"
#include "documents/parts/SideRecords.h"
#include "documents/saving/BillSaveRun.h"
#include "plugins/PluginCalls.h"
#include "session/writers/BillDeletes.h"

namespace {

constexpr int HotelApplication = 5;
constexpr int HotelChargeOfBill = 11;

}  // namespace

// The discount of the bill that its header stores, with its lines' own. The header stores the bill's discount, and a
// bill opened again reads it back as that figure: so a new one counts it too, and an unchanged save moves nothing.
AddTbInfoRec TBC_bill::TableRow() const
{
    AddTbInfoRec row = AddTbInfo;
    row.discount_val = PercentOf(LinesTotalAsPriced(), BillDiscount() + LinesDiscountAsPriced());
    return row;
}

void TBC_bill::WriteTableRow(const BillSaveRun& run)
{
    if (TB_ID == 0 && AddTbInfo.Addtb_id == 0 && !AddTbInfo.havetax)
        return;
    KeepLateCharge();
    if (run.IsEdit && AddTbInfo.Addtb_id != 0)
        return update_add_tb(FSession, TableRow());
    if (run.IsEdit)
        Connection().Execute(Sql("delete from add_tb where Bill_id = {}", bill_id));
    // A bill charged a class tax or a late-evening charge alone keeps them too, for its returns to give back.
    if (AddTbInfo.TaxValue != 0 || AddTbInfo.SectionTaxVal != 0 || AddTbInfo.orcst_tb != 0 ||
        AddTbInfo.garcon_id != 0 || TB_ID != 0)
        AddTbInfo.Addtb_id = insert_add_tb(FSession, bill_id, TableRow(), Connection().NowServer());
}

void TBC_bill::DeleteHotelOperation() const
{
    if (FSession.Plugins->CHeckIfPluginExits(HotelApplication))
        Connection().Execute(
            Sql("delete from hotel_operation where ho_type = {} and ho_orginid = {}", HotelChargeOfBill, bill_id));
}

void TBC_bill::WriteHotelOperation(const BillSaveRun& run) const
{
    if (run.IsEdit)
        DeleteHotelOperation();
    if (Fbill_resdetid == 0 || !FSession.Plugins->CHeckIfPluginExits(HotelApplication))
        return;
    const int folio =
        Connection().RunSelect(Sql("select resdet_FoId from hot_resdet where resdet_id = {}", Fbill_resdetid), 0);
    insup_hotel_operation(FSession, MyInsert,
                          {.ho_fid = folio,
                           .ho_resdetid = Fbill_resdetid,
                           .ho_date = FMovement_Date,
                           .ho_value = -bill_type->BType_iO * TotalWithInsur(),
                           .ho_curid = FCur_Id,
                           .ho_CurEqual = FCur_Equal,
                           .ho_type = HotelChargeOfBill,
                           .ho_orginid = bill_id,
                           .ho_Note = QString::number(FBill_tid),
                           .ho_uId = FSession.user->UserID,
                           .ho_create_datetime = Now()});
}

void TBC_bill::WriteDeliveryRow(const BillSaveRun& run)
{
    if (FOperation_Kind == OperationKind::Delivery || DelivryRec.Bdel_DriverId != 0) {
        DelivryRec.bdel_id = insup_bill_Delivery(FSession, run.IsEdit ? Myedit : MyInsert, bill_id, DelivryRec);
    } else if (run.IsEdit && DelivryRec.bdel_id != 0) {
        Del_bill_Delivery(FSession, bill_id);
        DelivryRec.bdel_id = 0;
    }
}

// The bill's date, at the time of day that the posting's side row was stored at while the bill stays on that day.
DateTime TBC_bill::SideRowMoment(const TDC_OtherAccounts& posting) const
{
    const DateTime stored = posting.StoredMoment();
    return !stored.IsZero() && stored.Date() == FMovement_Date.Date() && FMovement_Date == FMovement_Date.Date()
               ? stored
               : FMovement_Date;
}

QList<ExtraPostingRow> TBC_bill::ExtraPostingRows() const
{
    QList<ExtraPostingRow> rows;
    for (const auto& posting : *OtherAccountsList) {
        const Extended value = posting->Madean() - posting->Daen();
        if (posting->AccId() <= 0 || value == 0)
            continue;
        const bool ownCurrency = posting->Curid() != 0;
        rows << ExtraPostingRow{.bamm_acc_id = posting->AccId(),
                                .bamm_cc_id = posting->GetCCForMM(),
                                .bamm_val = value,
                                .bamm_effect_cost = posting->ChangeCost(),
                                .bamm_date = posting->MM_Date().IsZero() ? SideRowMoment(*posting) : posting->MM_Date(),
                                .bamm_racc_id = posting->RAccid(),
                                .bamm_cur_id = ownCurrency ? posting->Curid() : FCur_Id,
                                .bamm_cur_Equal = ownCurrency ? posting->Rate() : FCur_Equal,
                                .bamm_note = posting->Note()};
    }
    if (FBillRoundVal != 0 && bill_type->Bill_DisAcc_Acc != 0)
        rows << ExtraPostingRow{.bamm_acc_id = bill_type->Bill_DisAcc_Acc,
                                .bamm_cc_id = GoodsCostCentre(Fcc_id),
                                .bamm_val = FBillRoundVal * bill_type->BType_iO,
                                .bamm_date = FMovement_Date.Date(),
                                .bamm_racc_id = PackageAcc(),
                                .bamm_cur_id = FCur_Id,
                                .bamm_cur_Equal = FCur_Equal,
                                .bamm_note = FSession.Text(7893_tag),
                                .bamm_origin = ExtraLink::Rounding};
    return rows;
}

// They are kept here only where no voucher shows them.
void TBC_bill::WriteOtherAccountRows(const BillSaveRun& run) const
{
    if (run.IsEdit)
        Connection().Execute(Sql("delete from bill_addmmdetails where bamm_bill_id = {}", bill_id));
    if (!run.GenerateBond || run.BriefNet)
        for (const ExtraPostingRow& row : ExtraPostingRows())
            insup_bill_addmmdetails(FSession, MyInsert, bill_id, row);
}
