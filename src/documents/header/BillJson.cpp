// The bill in the exchange format.
#include "core/sql/Fields.h"
#include "documents/header/BillParts.h"

QJsonObject TBC_bill::AsMereonJson() const
{
    // The lines' own discounts and additions as they were typed on them, and their total less the VAT that they carry
    // after them, so that the three and the VAT add up to what the lines are sold for, as a peer reads them.
    const Extended linesDiscount = LinesDiscountAsPriced(), linesAdd = LinesAddAsPriced();
    const Extended linesTotal =
        RoundExt(FBillDetialsTotal + (linesDiscount - FBillDetialsDiscount) - (linesAdd - FBillDetialsAdd));
    const QJsonObject header{
        {"billtype", Bill_Type_ID()},
        {"billtypename", bill_type->Display_Name},
        {"customerid", Client_ID()},
        {"customername", ClientName()},
        {"customerManipulateid", ClientManipulateId()},
        {"note", FNotes},
        {"receiptid", FR_ID},
        {"billnb", FBill_tid},
        {"iscash", int(Fpay_type)},
        {"currencyid", FCur_Id},
        {"warehouseid", FStorId},
        {"destination_warehouseid", FToStorId},
        {"currencyrate", ToJsonValue(FCur_Equal)},
        {"discountamount", ToJsonValue(FBillDiscount)},
        {"salesmanid", FDel_id},
        {"dateYear", bill_cdatetime.Year()},
        {"dateMonth", bill_cdatetime.Month()},
        {"dateDay", bill_cdatetime.Day()},
        {"dateHour", bill_cdatetime.Hour()},
        {"dateMinute", bill_cdatetime.Minute()},
        {"billdetialstotal", ToJsonValue(linesTotal)},
        {"billtotal", ToJsonValue(FBillTotal)},
        {"billvat", ToJsonValue(FBillVat)},
        {"billtotalb4vat", ToJsonValue(FBillTotalB4Vat)},
        {"billdetialsdiscount", ToJsonValue(linesDiscount)},
        {"billdetialsadd", ToJsonValue(linesAdd)},
        {"billdiscountpercent", ToJsonValue(FBillDiscountPercent)},
        {"billdiscount", ToJsonValue(FBillDiscount)},
        {"billaddpercent", ToJsonValue(FBillAddPercent)},
        {"billadd", ToJsonValue(FBillAdd)},
    };
    return {{"billdata", header}, {"billdetaildata", bill_detailsList->AsMereonJson()}};
}
