#include "documents/queries/ReferenceLines.h"

#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/sql/QueryPlan.h"
#include "documents/parts/BillOrigins.h"
#include "documents/queries/ReadRights.h"
#include "documents/queries/ReferenceSql.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/Trees.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"

// Whatever tables the request names, the statements call them bill and bill_detail.
namespace {

// A line that does not expire counts as expiring today.
constexpr char Expiry[] = "if(Material_expired_Date = 'Y', ifnull(Expire_Date, curdate()), curdate())";

Sql Barcode(const Tu_session& session, bool ofUnit)
{
    if (!ofUnit)
        return "Material_BarCode";
    const Sql unit = session.StorFunctions->GetBarcodeField("ut_barcode");
    return Sql("if({} = '', {}, {})", unit, session.StorFunctions->GetBarcodeField("Material_BarCode"), unit);
}

Sql Cost(const Tu_session& session, const RefSqlRequest& request)
{
    return session.user->CorrectCostPricePrivilage({.IgnorPricePrivilage = !request.MaskCosts});
}

// The columns of both sides. `side` is the prefix of those that are told apart by name.
Sql CommonColumns(Tu_session& session, const RefSqlRequest& request, const Sql& side)
{
    Sql sql(R"(Process_Material_ID as mid1, bill_detail.Is_Process as Ispr, bill.Bill_OrginId as orid,
               {} as Mat_NAme, material.Material_code, {} as barcode,
               (select first_unit.Ut_Name from units first_unit
                where first_unit.Ut_Mat_ID = Process_Material_ID and ({}) limit 1) as Mat_Unit,
               m_length, m_width, m_height, bill_detail.Matserv_id, MatDiscount, bill_detail.CalcUt_id, m_sn, {},
               bill_detail.Acc_Notes, {} as expd, bd_colorid, bd_sizeid, bd_Sourceid, bd_percentid,
               bill.Bill_id, bill.Bill_tid, bill.Movement_Date, bill.Notes, {} as BType_Name, {} as Client_Name)",
            session.NameColumn("Material_aname", "Material_ename"), Barcode(session, request.WithUnits),
            TDc_Functions::Get_SQl_FirstUnitCondition("first_unit"),
            session.user->CorrectPricePrivilage({.addas = true}), Sql(Expiry),
            session.NameColumn("BType_Name", "BType_EName"), session.NameColumn("Client_Name", "Client_EName"));
    sql += TBc_StorFunctions::Get_SQl_MAtAddCol(session.StorFunctions->CheckMatSection(),
                                                session.Options->MatSecAsVariableut, {.justgetcol = true});
    sql += SqlIf(request.WithUnits, Sql(", units.ut_equal as {}UtEqual, units.ut_id as {}Utid", side, side));
    sql += SqlIf(request.WithCurrencies, Sql(", bill.Cur_id as {}CurId, bill.Cur_Equal as {}CurEqual", side, side));
    sql += SqlIf(request.WithRefIds, Sql(", bill_detail.RefId as {}RefId", side));
    sql += SqlIf(request.WithBranches, Sql(", bill.bill_brid as {}bill_brid", side));
    if (request.WithCustomFields)
        sql += TCustomField::AddCustomFieldsToQuery(session, CustomCard::Bill);
    return sql;
}

// Under the user's rights a client that he may not see is left out of the lines, which stay.
Sql CommonTables(const Tu_session& session, const Sql& bills, const Sql& lines, const RefSqlRequest& request)
{
    return Sql(R"(from {} bill_detail
                  join {} bill on bill.Bill_ID = bill_detail.Bill_ID
                  join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                  join material on material.Material_id = Process_Material_ID
                  {})",
               lines, bills,
               request.ApplyRights ? JoinBillClient(session)
                                   : Sql("left join client on client.Client_ID = bill.Client_ID")) +
           SqlIf(request.WithCosts || request.WithUnits, "join units on units.ut_id = bill_detail.unit_id");
}

// A service counts as one line where it is loaded as such, and else by the materials that it is made of.
Sql WhereLoaded(const Sql& loadsServices)
{
    return Sql("where if({} = 'Y', bill_detail.Process_Id = 0, bill_detail.Is_Process = 'N')", loadsServices);
}

Sql WhereOrigin(const Sql& idColumn, const RefSqlRequest& request)
{
    return WhereEquals(idColumn, request.OrgBillId) + WhereAmong(idColumn, request.OrgBillList);
}

Sql WhereOriginState(const Sql& origins, int state)
{
    return SqlIf(state != RefSqlRequest::AnyState,
                 Sql("and {}.bill_status {} {}", origins, state == RefSqlRequest::OpenOrigins ? Sql("=") : Sql("!="),
                     TDC_BillOriginList::Open));
}

Sql WhereRights(const Tu_session& session, const RefSqlRequest& request)
{
    if (!request.ApplyRights)
        return Sql("and bill.per_level <= {}", session.user->per_level);
    return RightsConditions(session, {RowsOf::Bills, RowsOf::BillLines, RowsOf::Materials});
}

Sql WhereSide(const Tu_session& session, const RefSqlRequest& request, const RefBillFilter& side)
{
    Sql sql = WhereRights(session, request) + WhereOfOrToBranch(session, side.BranchId);
    sql += WhereAmong("bill.Bill_ID", side.Bills) + WhereTypeAmong("bill.Bill_Type_ID", side.BillTypes);
    sql += WhereEquals("bill.Client_ID", side.ClientId) + WhereEquals("bill.User_ID", side.UserId);
    sql += WhereEquals("bill.Del_id", side.DelegateId) + WhereEquals("bill.cc_id", side.CostCentreId);
    sql += WhereEquals("bill.R_ID", side.Ref) + WhereEquals("bill.bill_tid", side.BillNo);
    sql += side.Dates.Where("bill.Movement_Date") + WhereContains("bill.Notes", side.Notes);
    sql += WherePayType(side.PayType) + WhereBetween("bill.total", side.TotalFrom, side.TotalTo);
    sql += SqlIf(side.NoVoucher, "and bill.Bill_Bonds_ID = 0") + side.CustomCondition;
    sql += WhereBillsOfAccount(side.AccountId);

    sql += SqlIf(side.NoStoreEffect, "and Store_From_ID + Store_To_ID = 0");
    sql += WhereAmong("Process_Material_ID", side.MaterialIds) + WhereEquals("m_sn", request.SerialNo);
    if (request.StoreId != 0)
        sql += Sql("and ({} in (Store_From_ID, Store_To_ID) or (Store_From_ID + Store_To_ID = 0 and bd_delvstor = {}))",
                   request.StoreId, request.StoreId);
    return sql;
}

Sql WhereOriginStore(const Tu_session& session, int storeId)
{
    if (storeId == 0)
        return {};
    const IdList stores = session.Functions->GetBranch(storeId, Tree::Stores);
    return Sql(R"(and (if(Store_From_ID = 0, bd_delvstor, Store_From_ID) in {}
                       or if(Store_To_ID = 0, bd_delvtostor, Store_To_ID) in {}))",
               stores, stores);
}

// The store that an origin's line is delivered from: the one it names for that, or, asked for, the store that a bill of
// stores of its own moves the line's goods from or to, as a follow-up line's store is read.
Sql OriginDeliveryStore(const RefSqlRequest& request)
{
    return request.StoresOfOwnLines
               ? Sql("if(Store_From_ID != 0, Store_From_ID, if(Store_To_ID = 0, bd_delvstor, Store_To_ID))")
               : Sql("bd_delvstor");
}

Sql OriginColumns(Tu_session& session, const RefSqlRequest& request)
{
    Sql sql(
        R"(, min(bill_detail_id) as bill_detail_id, group_concat(bill_detail_id order by bill_detail_id) as line_ids,
                 ifnull(-first_follow_up, bill.Bill_ID) as BillRefIndex,
                 round(sum(Amount + Mat_Gift), 3) as ReqAmt, round(sum(Amount), 3) as ReqJustAmt,
                 round(sum(Mat_Gift), 3) as ReqJustGift, round(sum(Statistics_Amount), 3) as ReqStatistics_Amount,
                 if(bill_detail.CalcUt_id = 0, m_count, sum(m_count)) as m_count, {} as delvstor,
                 bd_delvstor as line_delvstor,
                 bill.bill_status, bill.R_ID, bill.bill_uuid, bill.Bill_Type_ID,
                 bill.Client_ID as orginclientid, bill.Client_AccId as orginClient_AccId,
                 BType_iO as bio, btype_usestockres, (btype_usestockres = 'Y') + BType_Has_Store as orginhasstor)",
        OriginDeliveryStore(request));
    if (request.WithCosts)
        sql += Sql(", {} * (Amount + Mat_Gift) / Amount / units.ut_equal as orgincost", Cost(session, request));
    if (request.WithCostCentre)
        sql += Sql(", {} as CC_Name, acc_costcenter.CC_Id", session.NameColumn("CC_Name", "CC_eName"));
    if (request.WithDelegate)
        sql += Sql(", {} as del_Name", session.NameColumn("del_Name", "del_EName"));
    if (request.WithStoreNames)
        sql += Sql(", {} as Storage_Name, {} as ToStorage_Name",
                   session.NameColumn("storage.Storage_Name", "storage.Storage_EName"),
                   session.NameColumn("tostorage.Storage_Name", "tostorage.Storage_EName"));
    return sql;
}

Sql OriginJoins(const RefSqlRequest& request)
{
    Sql sql = "join tblbilltype on origin_type = bill.Bill_Type_ID left join Ref_Temp on refbillid = bill.Bill_ID";
    sql += SqlIf(request.WithCostCentre,
                 Sql("left join acc_costcenter on acc_costcenter.CC_Id = {}", LineCostCentreSql()));
    sql += SqlIf(request.WithDelegate, "left join delegate on delegate.del_ID = bill.Del_id");
    if (request.WithStoreNames)
        sql +=
            Sql("left join storage on storage.Storage_ID = {} left join storage tostorage on tostorage.Storage_ID = {}",
                TBc_StorFunctions::GetBillDetailStorIdSql(true), TBc_StorFunctions::GetBillDetailStorIdSql(false));
    return sql;
}

Sql LikeOriginLines(const Tu_session& session, const RefSqlRequest& request)
{
    QList<Sql> columns{"bill.Bill_ID",
                       "Process_Material_ID",
                       "bill_detail.Is_Process",
                       "bill_detail.Matserv_id",
                       "m_sn",
                       "bill_detail.Price",
                       Sql(Expiry)};
    columns << RefSectionColumns(session) << RefDimensionColumns(session);
    columns << SqlIf(session.Options->grouprefbyAccnote, "bill_detail.Acc_Notes");
    columns << SqlIf(request.MatchSpec, "bd_colorid, bd_sizeid, bd_Sourceid, bd_percentid");
    columns << SqlIf(request.MatchDelvStore && request.WithDelvStore, OriginDeliveryStore(request));
    // Lines of one of its stores that are to be delivered from different stores stay apart, as their reservation does.
    columns << SqlIf(request.MatchDelvStore && request.WithDelvStore && request.StoresOfOwnLines, "bd_delvstor");
    return Sql::Join(columns);
}

}  // namespace

QList<Sql> RefSectionColumns(const Tu_session& session)
{
    if (!session.StorFunctions->CheckMatSection())
        return {};
    return {"Mat_Col1", "Mat_Col2", "Mat_Col3", "Mat_Col4", "Mat_Col5", "Mat_Col6"};
}

QList<Sql> RefDimensionColumns(const Tu_session& session)
{
    return session.Options->grouprefbyDimen ? QList<Sql>{"m_length", "m_width", "m_height"} : QList<Sql>();
}

void AddFollowUpLines(QueryPlan& plan, Tu_session& session, const RefSqlRequest& request)
{
    Sql sql = "select" + CommonColumns(session, request, "Sub");
    sql += R"(, bill_detail_id, billref_orginbillid, bd_Ref_uuid as Subbd_Ref_uuid, BType_ref_useorginstor, m_count,
              -round(Amount + Mat_Gift, 3) as St_Amount, -round(Amount, 3) as St_justAmount,
              -round(Mat_Gift, 3) as St_JustGift, -round(Statistics_Amount, 3) as Statistics_Amount,
              if(Store_From_ID != 0, Store_From_ID, if(Store_To_ID = 0, bd_delvstor, Store_To_ID)) as delvstor)";
    sql += SqlIf(request.WithCosts, Sql(", {} / units.ut_equal as SubCost", Cost(session, request)));
    sql += AddSpecDefColumnsSql(session, {.ForceEmpty = !request.MatchSpec, .OnlyEnabled = true});

    sql += CommonTables(session, request.SubBillTable.IsEmpty() ? request.BillTable : request.SubBillTable,
                        request.SubDetailTable.IsEmpty() ? request.DetailTable : request.SubDetailTable, request);
    sql += Sql("join {} refs on billref_subbillid = bill.Bill_ID", request.RefTable);
    if (request.RefState != RefSqlRequest::AnyState)
        sql += Sql("join {} origin on origin.Bill_ID = billref_orginbillid", request.BillTable);
    sql += AddSpecDefJoinsSql(session, LineSpecColumns());

    sql += WhereLoaded("BType_RefloadServiceItems") + WhereSide(session, request, request.Sub);
    sql += WhereOrigin("billref_orginbillid", request) + WhereOriginState("origin", request.RefState);
    sql += Sql("and bill.Bill_ID != {}", request.ExceptSubBillId) + WhereAmong("bill_detail_id", request.SubLineIds);
    sql += SqlIf(request.SubDirection != AnyDirection, Sql("and BType_iO = {}", request.SubDirection));
    sql += SqlIf(request.SubWorkasResturn.has_value(), Sql("and WorkasResturn = {}", request.SubWorkasResturn));

    AddBillsOfAccount(plan, request.BondOriginKind, request.Sub.AccountId);
    plan.Table("tblsubbills", sql + "order by bill_detail_id, billref_orginbillid",
               "sub_row int auto_increment primary key, key (billref_orginbillid, mid1)");
}

void AddOriginLines(QueryPlan& plan, Tu_session& session, const RefSqlRequest& request)
{
    // Origins with the same first follow-up bill were taken over together, and share a BillRefIndex.
    plan.Table("Ref_Temp",
               Sql(R"(select billref_orginbillid as refbillid, min(billref_subbillid) as first_follow_up from {}
                      where billref_subbillid != {} {} group by billref_orginbillid)",
                   request.RefTable, request.ExceptSubBillId, WhereOrigin("billref_orginbillid", request)),
               "primary key (refbillid)");
    plan.Table("tblbilltype",
               Sql(R"(select bill_type.BType_ID as origin_type,
                             ifnull(max(taker.BType_RefloadServiceItems), 'Y') as BtypeloadProcess
                      from bill_type left join bill_type taker on {} group by bill_type.BType_ID)",
                   MayTakeOver("taker", "bill_type.BType_ID")),
               "primary key (origin_type)");

    Sql sql = "select" + CommonColumns(session, request, "orgin") + OriginColumns(session, request);
    sql += CommonTables(session, request.BillTable, request.DetailTable, request) + OriginJoins(request);
    sql += WhereLoaded("BtypeloadProcess") + WhereSide(session, request, request.Org);
    sql += WhereOrigin("bill.Bill_ID", request) + WhereOriginState("bill", request.RefState);
    sql += WhereOriginStore(session, request.OrgStoreId);
    sql += session.Branch->addbranshSonsoSql(std::max(0, request.OrgToBranchId), "bill.bill_tobrid");

    AddBillsOfAccount(plan, request.BondOriginKind, request.Org.AccountId);
    plan.Table("tblorginbills", sql + "group by" + LikeOriginLines(session, request), "primary key (bill_detail_id)");
}
