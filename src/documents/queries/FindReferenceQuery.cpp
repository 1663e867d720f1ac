#include "documents/queries/FindReferenceQuery.h"
#include "documents/queries/ReportCurrency.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "documents/parts/BillOrigins.h"
#include "documents/queries/ReadRights.h"
#include "documents/queries/ReferenceSql.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/records/VoucherOrigin.h"

namespace {

constexpr int CashPayMethod = 1;
constexpr int ExpiredRefStat = 3;

// `taker` is a type that may take the bill over.
Sql IsExpired()
{
    return Sql(R"((bill.bill_status = {} and taker.BType_refOrginvalidationDays > 0
                   and bill.Movement_Date + interval taker.BType_refOrginvalidationDays day < curdate()))",
               TDC_BillOriginList::Open);
}

Sql IsInState(ReferenceState state)
{
    switch (state) {
    case ReferenceState::Open:
        return Sql("bill.bill_status = {} and ifnull(taker.BType_refOrginvalidationDays, 0) = 0",
                   TDC_BillOriginList::Open);
    case ReferenceState::Closed:
        return Sql("bill.bill_status = {}", TDC_BillOriginList::Closed);
    case ReferenceState::ClosedByHand:
        return Sql("bill.bill_status = {}", TDC_BillOriginList::ClosedByHand);
    case ReferenceState::Expired:
        return IsExpired();
    case ReferenceState::Any:
        break;
    }
    return "true";
}

Sql IsWanted(const WantedLine& line)
{
    Sql sql = Sql("Process_Material_ID = {}", line.Material) + WhereEquals("m_sn", line.Serial);
    const SpecColumns columns = LineSpecColumns();
    for (int section = 0; section < std::ssize(columns); ++section)
        sql += WhereEquals(columns[section], line.Spec[section]);
    return sql;
}

Sql WhereHasLine(const FindRefFilter& filter)
{
    Sql line = WhereEquals("Store_From_ID", filter.FromStoreId) + WhereEquals("Store_To_ID", filter.ToStoreId);
    line += SqlIf(filter.StoreId != 0, Sql("and {} in (Store_From_ID, Store_To_ID)", filter.StoreId));
    line += SqlIf(filter.NoStoreEffect, "and Store_From_ID + Store_To_ID = 0");
    if (filter.Lines) {
        QList<Sql> wanted;
        for (const WantedLine& each : *filter.Lines)
            wanted << IsWanted(each);
        line += wanted.isEmpty() ? Sql("and false") : Clause("and", AnyOf(wanted));
    }
    return Sql("and exists (select 1 from bill_detail where bill_detail.Bill_ID = bill.Bill_ID {})", line);
}

// A cash bill without payment rows was paid in cash.
Sql WherePaidBy(int method)
{
    if (method < CashPayMethod)
        return {};
    const Sql payments = "select 1 from bill_paymentsdet where bp_bill_id = bill.Bill_ID";
    return Clause("and",
                  AnyOf({Sql("exists ({} and bp_type = {})", payments, method),
                         SqlIf(method == CashPayMethod, Sql("bill.Pay_Type = 'Y' and not exists ({})", payments))}));
}

Sql WhereParties(const Tu_session& session, const FindRefFilter& filter)
{
    const TBc_AccFunctions& accounts = *session.AccFunctions;
    Sql sql = WhereEquals("client.Client_ID", filter.ClientId) + WhereEquals("bill.Del_id", filter.DelegateId);
    sql += WhereEquals("bill.User_ID", filter.UserId) + WhereEquals("bill.Pos_id", filter.PosId);
    sql += WhereAmong("bill.cc_id", accounts.Get_CCsons(filter.CostCentreId));
    if (filter.ClientGroupId != 0)
        sql += Sql("and client.ID_GROUP in {}", accounts.Get_ClientGorupssons(filter.ClientGroupId));
    if (filter.WaiterId != 0)
        sql += Sql("and bill.Bill_ID in (select Bill_id from add_tb where garcon_id = {})", filter.WaiterId);
    if (filter.DriverId != 0)
        sql += Sql("and bill.Bill_ID in (select bdel_Billid from bill_delivery where Bdel_DriverId = {})",
                   filter.DriverId);
    sql += WhereBillsOfAccount(filter.AccountId);
    sql += WhereOfOrToBranch(session, session.Branch->br_id) + WhereOfOrToBranch(session, filter.BranchId);
    return sql + session.Branch->addbranshSonsoSql(std::max(0, filter.ToBranchId), "bill.bill_tobrid");
}

Sql WhereBill(const Tu_session& session, const FindRefFilter& filter)
{
    const auto positive = [](Extended limit) { return std::max<Extended>(0, limit); };
    const Sql received = filter.ReceiptDates.Where("bill.Bill_CheckTime");
    Sql sql =
        WhereTypeAmong("bill.Bill_Type_ID", filter.BillTypes) + WhereEquals("bill_type.BType_iO", filter.Direction);
    sql += filter.Dates.Where("bill.Movement_Date");
    sql += received + SqlIf(!received.IsEmpty(), "and bill_type.btype_showRdate = 'Y'");
    sql += WhereEquals("bill.Bill_ID", filter.BillId) + "and" + NotIn("bill.Bill_ID", filter.ExceptBills);
    sql += WhereEquals("bill.bill_tid", filter.BillNo) + WhereEquals("bill.R_ID", filter.Ref);
    sql += WhereBetween("bill.bill_tid", positive(filter.FromBillNo), positive(filter.ToBillNo));
    sql += WhereBetween(session.StorFunctions->CorrectBilltotalPrivilage(), positive(filter.TotalFrom),
                        positive(filter.TotalTo));
    sql += WhereContains("bill.Notes", filter.Notes) + WherePayType(filter.PayType) + WherePaidBy(filter.PayMethod);
    sql += SqlIf(filter.NoVoucher, "and bill.Bill_Bonds_ID = 0") + SqlIf(filter.JustPosBills, "and bill.Pos_id != 0");
    sql += SqlIf(filter.OperationKind >= 0, Sql("and bill.Operation_Kind = {}", filter.OperationKind));
    sql += SqlIf(filter.TableCode != 0, Sql("and tb.tb_code = {}", QString::number(filter.TableCode)));
    return sql + filter.CustomCondition + Clause("and", AllOf({filter.SpecialCondition}));
}

// The bills, each with the types that may take it over, or with the first of them.
Sql FoundBills(const Tu_session& session, const FindRefFilter& filter)
{
    Sql sql(R"(select bill.Bill_ID as found_bill, {} as NextBillTypeId
               from bill
               join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
               left join client on client.Client_ID = bill.Client_ID
               left join tb on tb.tb_id = bill.tb_id
               left join bill_type taker on bill.bill_status = {} and {} {})",
            filter.OneRowPerBill ? Sql("min(taker.BType_ID)") : Sql("taker.BType_ID"), TDC_BillOriginList::Open,
            MayTakeOver("taker", "bill.Bill_Type_ID"), WhereTypeAmong("taker.BType_ID", filter.NextBillTypes));
    // A branch also sees the bills that were sent to it.
    sql += WhereVisible(session, {RowsOf::Bills}, {.AnyBranch = true}) + WholeBillConditions(session);
    sql += WhereBill(session, filter) + WhereParties(session, filter) + WhereHasLine(filter);
    sql += Sql("and (({}) or bill.Bill_ID in {})", IsInState(filter.RefState), filter.OriginBills);
    return sql + SqlIf(filter.OneRowPerBill, "group by bill.Bill_ID");
}

// Empty when the lines use several, or one that the user may not see.
Sql StoreName(const Tu_session& session, bool fromStore)
{
    const Sql store = TBc_StorFunctions::GetBillDetailStorIdSql(fromStore);
    return Sql(R"((select if(count(distinct {}) = 1, min({}), null)
                   from bill_detail left join storage on storage.Storage_ID = {} {}
                   where bill_detail.Bill_ID = bill.Bill_ID))",
               store, session.NameColumn("Storage_Name", "Storage_EName"), store,
               RightsConditions(session, {RowsOf::Stores}));
}

Sql BranchName(const Tu_session& session, const Sql& idColumn)
{
    return Sql("ifnull((select {} from comp_branchs where br_id = {}), {})",
               session.NameColumn("br_name", "br_latinname"), idColumn, session.Text(2929_tag));
}

Sql StateColumns(const Tu_session& session)
{
    return Sql(R"(if({}, {}, bill.bill_status) as RefStat,
                  if({}, {}, case bill.bill_status when {} then {} when {} then {} when {} then {} end) as RefStatCap,
                  NextBillTypeId, {} as NextBillBType_Name, bill_type.BType_refmanualclose)",
               IsExpired(), ExpiredRefStat, IsExpired(), session.Text(3135_tag), TDC_BillOriginList::Open,
               session.Text(8349_tag), TDC_BillOriginList::Closed, session.Text(6471_tag),
               TDC_BillOriginList::ClosedByHand, session.Text(6385_tag),
               session.NameColumn("taker.BType_Name", "taker.BType_EName"));
}

Sql DescribedBills(const Tu_session& session, int currencyId, bool withPlaces)
{
    const ReportCurrency currency(session, currencyId);
    const Sql total = session.StorFunctions->CorrectBilltotalPrivilage();
    Sql sql(R"(select bill.Bill_ID, bill.Bill_Type_ID, bill.Movement_Date, bill.Bill_No, bill.bill_tid, bill.r_id,
                      bill.bill_cdatetime, bill.Notes, bill.Pay_Type, bill.User_ID, bill.bill_brid, bill.bill_tobrid,
                      bill.Cur_Id, bill.Cur_Equal, currency.cur_code, cb_CurEqaul, bill_type.BType_iO,
                      if(bond_type_id = 0, bn_series, Bn_Origin) as Bill_Bonds_ID, {} as User,
                      client.Client_ID, client.Client_F_Name, client.Client_Acc_ID,
                      {} as total, {} as converted_total, if(bill.Pay_Type = 'Y', {}, {}) as pT,
                      {} as BType_Name, {} as Client_Name, {} as CC_Name, {} as br_name, {})",
            TBC_user::ShownNameColumn(session), total, currency.OfBill(total), session.Text(351_tag),
            session.Text(2135_tag), session.NameColumn("bill_type.BType_Name", "bill_type.BType_EName"),
            session.NameColumn("Client_Name", "Client_EName"), session.NameColumn("CC_Name", "CC_eName"),
            BranchName(session, "bill.bill_brid"), StateColumns(session));
    if (withPlaces)
        sql += Sql(", {} as Storage_Name, {} as ToStorage_Name, {} as tobr_name", StoreName(session, true),
                   StoreName(session, false), BranchName(session, "bill.bill_tobrid"));
    sql += R"(from billReflist_TEMP
              join bill on bill.Bill_ID = found_bill
              join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
              join currency on currency.cur_id = bill.cur_id
              left join bill_type taker on taker.BType_ID = NextBillTypeId
              left join acc_costcenter on acc_costcenter.CC_Id = bill.cc_id
              left join client on client.Client_ID = bill.Client_ID
              left join acc_bonds on acc_bonds.Bn_Id = bill.Bill_Bonds_ID
              left join user_permissions on user_permissions.User_Permissions_ID = bill.User_ID)";
    return sql + currency.Join("bill.Movement_Date");
}

// Where a row mixes bill types, what goes out counts positive and what comes in negative.
Sql Summary(const QList<FindRefGroup>& groups)
{
    static const std::pair<FindRefGroup, Sql> groupColumns[] = {
        {FindRefGroup::BillType, "Bill_Type_ID"}, {FindRefGroup::Client, "Client_ID"},
        {FindRefGroup::Date, "Movement_Date"},    {FindRefGroup::PayType, "Pay_Type"},
        {FindRefGroup::Branch, "bill_brid"},      {FindRefGroup::User, "User_ID"}};
    QList<Sql> columns;
    for (const auto& [group, column] : groupColumns)
        columns << SqlIf(groups.contains(group), column);
    return Sql(R"(select 0 as Bill_ID, sum(converted_total {}) as total, Bill_Type_ID, Movement_Date, Bill_No,
                         Bill_Bonds_ID, BType_Name, Client_ID, Client_Name, Client_F_Name, Client_Acc_ID, BType_iO,
                         bill_tid, bill_cdatetime, cur_code, pT, User, r_id, Cur_Id, Cur_Equal, RefStatCap, RefStat,
                         BType_refmanualclose, CC_Name, Notes, cb_CurEqaul, br_name
                  from billlist_TEMP {} having count(*) > 0)",
               SqlIf(!groups.contains(FindRefGroup::BillType), "* -BType_iO"), Clause("group by", Sql::Join(columns)));
}

Sql SortColumns(FindRefOrder order)
{
    switch (order) {
    case FindRefOrder::Number:
        return "Bill_Type_ID, bill_tid,";
    case FindRefOrder::BillType:
        return "Bill_Type_ID,";
    case FindRefOrder::Date:
        return "Movement_Date,";
    case FindRefOrder::Client:
        return "Client_Name,";
    case FindRefOrder::Reference:
        return "Bill_Type_ID, R_ID,";
    }
    return {};
}

}  // namespace

QueryPlan FindRefReportPlan(Tu_session& session, const FindRefFilter& filter)
{
    const bool listsBills = filter.GroupBy.contains(FindRefGroup::Bill);
    QueryPlan plan;
    AddBillsOfAccount(plan, VoucherOrigin::Bill, filter.AccountId);
    plan.Table("billReflist_TEMP", FoundBills(session, filter));
    plan.Table("billlist_TEMP", DescribedBills(session, filter.CurId, listsBills));
    plan.Select = listsBills ? Sql("select * from billlist_TEMP") : Summary(filter.GroupBy);
    plan.Select += Sql("order by {} billlist_TEMP.Bill_ID, NextBillTypeId", SortColumns(filter.OrderBy));
    plan.Second = R"(select sum(converted_total * -BType_iO) as totalBill,
                            sum(-converted_total * (BType_iO = 1)) as totalinBill,
                            sum(converted_total * (BType_iO = -1)) as totalOutBill,
                            sum(converted_total * (BType_iO = 0)) as totalExBill,
                            count(*) as CountBill, sum(BType_iO = 1) as CountinBill,
                            sum(BType_iO = -1) as CountoutBill, sum(BType_iO = 0) as CountexBill
                     from billlist_TEMP)";
    return plan;
}

ReportRows GetFindRefReport(Tu_session& session, const FindRefFilter& filter)
{
    return FindRefReportPlan(session, filter).Open(*session.Connection);
}
