// The values of a bill's header, apart from the collections that it owns. They can be copied, which is how a bill is
// put back after a save that was undone.
#pragma once

#include "core/QorvanGlobalTypes.h"
#include "platform/DateTime.h"
#include "session/records/ChangeStamps.h"

#include <vector>

// A VAT at one rate.
struct RateVat
{
    Extended Rate = 0;
    Extended Vat = 0;
    Extended Gross = 0;  // the part of the value that falls on the rate, with its VAT
};

// What a bill was made from: Bill_Orgin, with the record in Bill_OrginId.
namespace BillOrigin {
enum : int
{
    None = 0,
    CustomerOrder = 1,
    OrderReservation = 9,
    Reservation = 11,
    DiscountBill = 12,
    WithoutEffect = 13,
    VoucherOnly = 15,
    ExchangeHalf = 17,
    PosBill = 19,
};
}

namespace OperationKind {
enum : int
{
    Ordinary,
    DineIn,
    Delivery,
    Collection,
};
}

// The restaurant table's side of a bill: a row of add_tb.
struct AddTbInfoRec
{
    int Addtb_id = 0;
    Extended SectionTaxVal = 0;
    Extended TaxValue = 0;
    Extended SectionTaxPer = 0;
    Extended TaxPer = 0;
    Extended bill_taxvatval = 0;
    Extended bill_taxvatper = 0;
    int Person_num = 0;
    Extended orcst_person = 0;
    Extended orcst_tb = 0;
    Extended opentb_person = 0;
    Extended NomainclasstaxPer = 0;
    Extended NomainclasstaxVal = 0;
    Extended discount_val = 0;
    int garcon_id = 0;
    bool havetax = false;
    DateTime tb_Closedt;  // zero while the table is open
};

// A row of bill_Delivery.
struct TDelivryRec
{
    int bdel_id = 0;
    int Bdel_DriverId = 0;
    Extended Bdel_value = 0;
    DateTime Bdel_requestdatetime;
    DateTime Bdel_Deliverdatetime;
    DateTime Bdel_Delivereddatetime;
    int Bdel_stat = 0;
    int clientId = 0;
    QString Bdel_clientaddress;
    QString Bdel_clienttel;
    QString Bdel_clientcountry;
};

// The values that are read and written directly.
struct BillHeaderFields
{
    int bill_id = 0;  // 0 until the bill is saved
    qint64 Bill_No = 0;
    QString bill_uuid;
    int bill_status = 0;
    int bill_printcount = 0;
    int bill_extref1 = 0;
    int bill_extref2 = 0;

    int Bill_Orgin = BillOrigin::None;
    int Bill_OrginId = 0;
    int TB_ID = 0;
    int Pos_id = 0;

    DateTime Create_Date;
    DateTime Create_Time;
    DateTime bill_cdatetime;
    DateTime alterdatetime;
    int alteruid = 0;
    int User_ID = 0;
    int Bill_Man_ID = 0;

    int Bill_Madeen_Acc = 0;
    int Bill_Dean_Acc = 0;
    int Bill_Bonds_ID = 0;
    QString StorName;
    QString ToStorName;

    int cashtype = 0;
    Extended cashper = 0;
    bool IsTherePayment = false;
    int LastPaymentBnId = 0;

    bool Is_Active = true;
    bool Is_Audit = false;
    QString bill_prepaidsn;
    Extended Total = 0;  // as it was stored

    int bill_inscomp_id = 0;
    int bill_insclass_id = 0;
    QString bill_insCardno;
    Extended bill_insval = 0;

    AddTbInfoRec AddTbInfo;
    TDelivryRec DelivryRec;
    StrArray BillCustomFieldsVal;
    Extended ExchangePointValue = 0;
};

// The values behind the bill's properties.
struct BillHeaderValues
{
    qint64 FBill_tid = 0;
    QString FR_ID;
    int Fbill_resdetid = 0;
    int FOld_Bill_Type_ID = 0;  // as last loaded or saved
    ChangeStamp FOpenedStamp;   // as last loaded or saved
    int Fbill_brid = 0;
    int Fbill_tobrid = 0;

    DateTime FMovement_Date;
    DateTime AMovement_Date;  // as loaded
    DateTime FBill_CheckTime;

    int FDel_id = 0;
    Extended FDel_Pers = 0;
    int Fcc_id = 0;
    int FStorId = 0;
    int FToStorId = 0;
    int FStorDisAcc_Acc = 0;
    int FStorAddAcc_Acc = 0;

    bool Fpay_type = true;
    Extended FPayment_Val = 0;
    int FCur_Id = 1;
    Extended FCur_Equal = 1;
    Extended FtotalPymentVal = 0;

    int Fper_level = 0;
    int Fbill_vatstat = 0;
    int FOperation_Kind = OperationKind::Ordinary;
    QString FNotes;
    Extended Fbill_disc = 0;
    Extended Fbill_discPer = 0;

    Extended FBillTotal = 0;
    Extended FBillTotalB4Vat = 0;
    Extended FBillVat = 0;
    Extended FAdditionVat = 0;                // included in FBillVat
    std::vector<RateVat> FAdditionVatByRate;  // FAdditionVat at each rate of the lines that it comes from
    // Where the prices include the VAT: what the bill's own discount carries of it, taken off FBillVat. With VAT, the
    // lines after their own discounts and additions (as the client pays for them where the prices include the VAT),
    // which the percents of the discount and the addition are of where the prices include it or on a return of sales
    // adding it on top.
    Extended FDiscountVat = 0;
    std::vector<RateVat> FDiscountVatByRate;
    Extended FLinesGross = 0;
    // Where the prices include the VAT, the lines' total, their own discounts and their own additions are without the
    // VAT that each carries at its line's rate; FLinesDiscount and FLinesAdd keep them as the prices give them.
    Extended FBillDetialsTotal = 0;
    Extended FBillDetialsDiscount = 0;
    Extended FBillDetialsAdd = 0;
    Extended FLinesDiscount = 0;
    Extended FLinesAdd = 0;
    // What a return charges of its lines' own discounts and additions beside them, as its origins' rounding gives.
    Extended FLinesDiscountRounding = 0;
    Extended FLinesAddRounding = 0;
    Extended FBillDetialsTotalAmt = 0;
    Extended FBillDetialsTotalGift = 0;
    Extended FBillDetialsTotalPoints = 0;
    Extended FBillInsuranceVal = 0;
    Extended FTotalDistributCostFieldVal = 0;
    Extended FBillDiscount = 0;
    Extended FBillDiscountPercent = 0;
    Extended FBillAdd = 0;
    Extended FBillAddPercent = 0;
    Extended FBillRoundVal = 0;
    Extended FClientPoints = 0;
    Extended FClientPointsVal = 0;
    Extended FGroupOfferTotalDisacount = 0;  // the share of FBillDiscount that an offer on the total gave

    // The discount or the addition was last set as a percentage.
    bool FUseBriefAccDiscountPercent = false;
    bool FUseBriefAccAddPercent = false;
    // The percent stands as it was typed, or stored, until the goods change: where the prices include the VAT, the
    // VAT of the other entry moves the lines without it, and neither the value nor the percent follows that.
    bool FDiscountPercentHeld = false;
    bool FAddPercentHeld = false;
};
