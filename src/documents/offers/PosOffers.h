// A point-of-sale price offer with its lines, as it is shown. Other programs maintain the offers.
#pragma once

#include "platform/DateTime.h"
#include "platform/Numbers.h"

#include <QList>

class Tu_session;

// poffer_typeid
enum TOfferType : int
{
    otTotalDisc,
    otValueDisc,
    otAmountDisc,
    otPurchaseCoupon
};

// A discount, or a coupon, for bills whose total lies in a range.
struct OfferRange
{
    int Id = 0;
    Extended FromVal = 0;
    Extended ToVal = 0;
    Extended Percent = 0;
    Extended Value = 0;
    int CurrencyId = 0;
    QString Cur_Name;
};

using TDC_posdiscount = OfferRange;
using TDC_pos_voucherdiscount = OfferRange;

// A discount, or a gift, for buying a quantity.
struct TDC_pos_conditiondiscount
{
    static constexpr int OfUnit = 0, OfGroup = 1;  // rec_type: what mg_ID names

    int pcd_id = 0;
    int rec_type = OfUnit;
    int mg_ID = 0;
    Extended mat_count = 0;
    Extended discountval = 0;
    Extended discountper = 0;
    bool quan_discount = false;
    int pcd_curid = 0;
    Extended allowedamount = 0;
    Extended TotalVal = 0;
    Extended pcd_poffer_amount = 0;
    int discount_unitid = 0;
    QString pcd_gift_matlist;
    bool pcd_setgift = true;
    bool pcd_autosetgift = false;

    QString rec_TypeCap;
    QString mg_Name;
    QString ut_name;
    QString Cur_Name;
    QString discount_unitname;
    QString pcd_gift_matlistCap;  // the names, joined by commas
};

struct PosOfferRecord
{
    int poffer_id = 0;
    QString poffer_uuid;
    int poffer_typeid = otTotalDisc;
    QString poffer_name;
    // A zero bound is open.
    DateTime poffer_sdate;
    DateTime poffer_edate;
    DateTime poffer_stime;
    DateTime poffer_etime;
    int poffer_clientgroupid = 0;
    int poffer_brid = 0;
    int poffer_notRepdaycount = 0;
    QString poffer_bills;

    QList<TDC_posdiscount> posdiscountlist;
    QList<TDC_pos_voucherdiscount> pos_voucherdiscountList;
    QList<TDC_pos_conditiondiscount> pos_conditiondiscountList;
};

class TDC_pos_offers : public PosOfferRecord
{
public:
    explicit TDC_pos_offers(Tu_session& session) : FSession(session) {}

    void clear() { PosOfferRecord::operator=({}); }
    // With the lines of its type. An offer that does not exist leaves it cleared.
    void LoadPffer(int id);
    // Among those of the session's branch; 0 when there is none.
    int GetLastOfferId() const;
    // The first condition line for that unit or group, or null.
    const TDC_pos_conditiondiscount* FindItem(int mgId, int recType) const;

private:
    void LoadConditions();

    Tu_session& FSession;
};
