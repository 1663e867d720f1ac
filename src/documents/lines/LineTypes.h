// The events of a bill line, and the records that its operations take and give.
#pragma once

#include "catalogue/stock/StockKey.h"
#include "core/QorvanGlobalTypes.h"

#include <QList>

// The bill events whose sender is a line. Each also fires when an edit of its value was refused.
namespace LineEvent {
enum : int
{
    Store = 1,
    StoreName,
    ToStore,
    ToStoreName,
    NetPrice,
    Price,
    Discount,
    DiscountPercent,
    Discount2,
    Discount2Percent,
    Addition,
    AdditionPercent,
    InsuranceValue,
    InsurancePercent,
    TotalPrice,
    VatPercent,
    CostPrice,
    Unit,
    Amount,
    Gift,
    Count,
    Height,
    Length,
    Width,
    FirstSection,  // and the five that follow
    Color = 31,
    Size,
    Source,
    Percent,
    CostCentre,
    Service,
    Reference,
    Notes,
    Expiry,
    Serial,
    Added,  // the sender is the line that the new one was made from, if any
    Deleting,
    Barcode = 45,
    StatisticsAmount,
    SellPrice,
    NewBuyValue,
    ErrorAdded = 111,  // the sender of these two is the error
    ErrorDeleted,
    CustomFields,
};
}

struct TModifierChoice
{
    int Modifier_id = 0;
    int ModifierQuestion_id = 0;

    bool operator==(const TModifierChoice&) const = default;
};
using TModifiersArr = QList<TModifierChoice>;

// Free units that an offer grants, and the materials that they may be taken from.
struct TAvilableOffer
{
    IntArray AllowGiftMatList;
    Extended OfferGiftAmount = 0;
    int OfferGoupId = 0;  // 0 for a material's own offer
    Extended Ut_Equal = 1;

    bool operator==(const TAvilableOffer&) const = default;
};
using TAvilableOffersArr = QList<TAvilableOffer>;

// A unit that a line may switch to, with its prices in the bill's currency.
struct TBillMatUnit
{
    int Ut_Id = 0;
    QString Ut_Name = {};
    int Ut_Count = 0;
    QString Ut_Barcode = {};
    Extended Ut_Equal = 1;
    Extended Ut_Sell_Price = 0;
    Extended Ut_BuyPrice = 0;
    Extended Ut_HG_Price = 0;
    Extended Ut_G_Price = 0;
    Extended Ut_Dis_Price = 0;
    Extended Ut_Exp_Price = 0;
};

// A store, or one batch in it, that a line may take its goods from.
struct TBillMatStor
{
    int Stor_Id = 0;
    QString Stor_Name = {};
    DateTime Expire_Date = {};
    QString m_sn = {};
    Extended Amount = 0;  // in the line's unit
};

struct TBillMatStorList
{
    QList<TBillMatStor> Items;
    bool BatchMode = false;  // a row for each batch
};

struct LineStores
{
    int StrId = 0;
    int ToStrId = 0;
    QString StrName = {};
    QString ToStrName = {};
};

struct StoreUpdate
{
    bool UpdatfrmStor = false;
    bool Updatetostor = false;
    bool UpdateProcessItems = false;
};

struct ExpiryCorrection
{
    bool AShowExpitList = false;  // a person chooses the batch, where the bill can ask
    bool AClearSn = false;
};

struct WarningChecks
{
    bool Amount = false;
    bool Price = false;
    bool Expiry = false;
};

// The kinds of recipe row, as process_details.prd_type holds them.
namespace RecipeRow {
enum : int
{
    General,
    External,
    Internal
};
}

struct RecipeKinds
{
    bool AddExternalMats = true;
    bool AddEnternalMats = true;
    bool AddGeneralMats = true;
};

// A percentage, or an amount for one unit of the line. A negative one is an addition.
struct DefaultDiscount
{
    Extended Value = 0;
    bool IsFixedDiscount = false;
};

// A row of bill_detail, with the factor of its unit.
struct StoredBillLine
{
    int Bill_Detail_ID = 0;
    int Process_Material_ID = 0;
    Extended Price = 0;
    int User_ID = 0;
    bool Is_Active = true;
    DateTime Create_Date = {};
    QString Acc_Notes = {};
    bool Is_Process = false;
    int Process_Id = 0;
    Extended Amount = 0;
    int Store_From_ID = 0;
    int Store_To_ID = 0;
    DateTime Expire_Date = {};
    int Unit_ID = 0;
    Extended Statistics_Amount = 0;
    Extended Mat_Gift = 0;
    DateTime Bill_CreateTime = {};
    DateTime Bill_DelivTime = {};
    QString m_sn = {};
    Extended m_length = 0;
    Extended m_width = 0;
    Extended m_height = 0;
    Extended m_count = 0;
    int Matserv_id = 0;
    Extended MatDiscount = 0;
    Extended costprice = 0;
    Extended costBuyprice = 0;
    int per_level = 0;
    int CalcUt_id = 0;
    QString mat_col = {};
    Extended MatAdd = 0;
    QString RefId = {};
    int bd_colorid = 0;
    int bd_sizeid = 0;
    int bd_Sourceid = 0;
    int bd_percentid = 0;
    Extended bd_vatper = 0;
    Extended bd_vatval = 0;
    Extended bd_dicountper = 0;
    Extended MatDiscount2 = 0;
    Extended bd_dicountper2 = 0;
    Extended bd_insurper = 0;
    Extended bd_insurval = 0;
    Extended bd_buynewval = 0;
    int bd_ccid = 0;
    int bd_delvstor = 0;
    Extended continuousinv_price = 0;
    int bd_delvtostor = 0;
    Extended bd_sellprice = 0;
    Extended ut_equal = 1;
    int bd_pofferid = 0;
};

struct LineLoading
{
    bool JustReload = false;  // the lines are taken over into another bill
    bool FillNewBuyPrice = false;
    bool FillForRefrence = false;
    bool LoadNetPrice = false;
    bool FillFromPOsBill = false;
};
