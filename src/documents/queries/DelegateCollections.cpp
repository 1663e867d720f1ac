#include "documents/queries/DelegateCollections.h"

#include "accounts/AccFunctions.h"
#include "core/sql/Conditions.h"
#include "core/sql/QueryPlan.h"
#include "documents/queries/ReadRights.h"
#include "documents/queries/ReportCurrency.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/VoucherOrigin.h"

namespace {

Sql IsSettlementOf(int delegateAccount)
{
    return Sql("(MM_Acc_Id = {} and Bn_Orgin2 = {} and Bn_OrginId = 0)", delegateAccount,
               VoucherOrigin::CommissionSettlement);
}

DateTime LastSettlementDate(const Tu_session& session, int delegateAccount)
{
    return session.Connection->RunSelect(Sql(R"(select mm_Date from acc_bonds join acc_moneymoves on MM_Bn_ID = Bn_ID
                                                where {} {} order by Bn_ID desc limit 1)",
                                             IsSettlementOf(delegateAccount), TDc_AccFunctions::AddPostedBnCondition()),
                                         DateTime());
}

Sql Conditions(const Tu_session& session, const DelegateCollectionFilter& filter)
{
    const TBc_AccFunctions& accounts = *session.AccFunctions;
    const int account = accounts.GetDelIdAccId(filter.DelId);
    Sql sql = WhereVisible(session, {RowsOf::Vouchers, RowsOf::Postings, RowsOf::Accounts},
                           {.AnyBranch = !filter.WithBranchCondition});
    sql += Sql("and Bn_Orgin2 != {} and (acc_moneymoves.mm_delid in {} or {})", VoucherOrigin::DelegateCommission,
               accounts.GetSupDelsList(filter.DelId), IsSettlementOf(account));
    sql += TDc_AccFunctions::AddPostedBnCondition() + TDc_AccFunctions::CorrectCurrency(filter.CurId);
    sql += DateRange{filter.FromDate, filter.ToDate}.Where("mm_Date");
    if (filter.ExcludedBillId)
        sql += Sql("and not (Bn_Orgin2 = {} and Bn_OrginId = {})", VoucherOrigin::Bill, filter.ExcludedBillId);
    if (filter.SinceLastCommission)
        sql += Sql("and mm_Date > {}", DateToSql(LastSettlementDate(session, account)));
    return sql;
}

Sql Collections(const Tu_session& session, const DelegateCollectionFilter& filter, const ReportCurrency& currency,
                bool byVoucher)
{
    const Sql credit("-{}", TDc_AccFunctions::PostingAsCounted(*session.Functions, currency.OfPosting(), currency.Id));
    Sql sql("select sum({}) as MM_Val, sum(if(Bn_Orgin2 = {}, {}, 0)) as DelCommPer,", credit,
            VoucherOrigin::CommissionSettlement, credit);
    sql += Sql("sum(if(Bn_Orgin2 = {}, 0, {})) as DelCommVal,", VoucherOrigin::CommissionSettlement, credit);
    sql += Sql(R"(acc_moneymoves.MM_Val as MM_ValOrgin, acc_moneymoves.Cur_Id, acc_moneymoves.Cur_Equal, Bn_Id, Bn_Type,
                  if(Bn_Orgin2 = {}, (select bill_tid from bill where bill_id = Bn_OrginId), Bn_Origin) as Bn_Origin,
                  ifnull(if(Bn_Orgin2 = {}, (select Client_ID from bill where bill_id = Bn_OrginId),
                            (select min(Client_ID) from client where Client_Acc_ID = MM_Acc_Id)), 0) as clientid,
                  mm_r_id as Bill_RId, mm_Date, Bn_Origin as Bn_Origin2, Bn_Note, Bn_CTime, Bn_UserId, {}, {},
                  bond_type_id, Bn_Orgin2, mm_id, mm_acc_id
                  from acc_bonds
                  join acc_moneymoves on MM_Bn_ID = Bn_ID
                  join acc_account on acc_account.acc_id = MM_Acc_Id
                  left join paper_note on {}
                  left join paper_notetype on pnt_id = pn_type)",
               VoucherOrigin::Bill, VoucherOrigin::Bill, session.Options->AccountNameColumn(),
               session.Functions->GetBnOrginName({.AsNAme = "bn_orginname", .AddPN = true}),
               TDc_AccFunctions::GetPaperJoinwithMMCondition());
    sql += currency.Join("acc_moneymoves.mm_Date") + Conditions(session, filter);
    return sql + "group by MM_Acc_Id" + SqlIf(byVoucher, ", Bn_Id");
}

Sql RangeOf(const Sql& days, const QList<TCollectDayRang>& ranges)
{
    Sql cases;
    for (const TCollectDayRang& range : ranges)
        cases +=
            Sql("when {} between {} and {} then {}", days, range.frmdaycount, range.todaycount, range.dcp_daycount);
    return ranges.isEmpty() ? Sql("-1") : Sql("case {} else -1 end", cases);
}

// A voucher that settles others counts with what it settles of each, and any other with its own amount.
Sql ByDayRanges(const Tu_session& session, const DelegateCollectionFilter& filter, const ReportCurrency& currency)
{
    const Sql settled = TDc_AccFunctions::PostingAsCounted(
        *session.Functions, currency.Of({"br_value", "br_Cur_id", "br_Cur_equal"}), currency.Id);
    const Sql days = "datediff(c.mm_Date, ifnull(acc_bonds.bn_date, c.mm_Date))";
    const Sql range = RangeOf(days, filter.Ranges);
    Sql sql(R"(select sum(ifnull({}, c.MM_Val)) as MM_Val,
                      sum(if(c.Bn_Orgin2 = {}, 0, ifnull({}, c.DelCommVal))) as DelCommVal,
                      ifnull(-br_value, c.MM_ValOrgin) as MM_ValOrgin, ifnull(br_Cur_id, c.Cur_Id) as Cur_Id,
                      ifnull(br_Cur_equal, c.Cur_Equal) as Cur_Equal,
                      sum(if(c.Bn_Orgin2 = {}, ifnull({}, c.DelCommPer), 0)) as DelCommPer,
                      c.*, {} as Daycount, {} as dcp_daycount
               from delegate_collections c)",
            settled, VoucherOrigin::CommissionSettlement, settled, VoucherOrigin::CommissionSettlement, settled, days,
            range);
    sql += currency.Join("c.mm_Date");
    sql += Sql(R"(left join bond_relations
                    on c.Bn_Id in (br_fbn_id, br_sbn_id) and br_accid = c.mm_acc_id and c.Bn_Orgin2 != {}
                  left join acc_bonds on acc_bonds.bn_id = if(br_fbn_id = c.Bn_Id, br_sbn_id, br_fbn_id)
                  group by c.mm_acc_id)",
               VoucherOrigin::Bill);
    return sql + SqlIf(!filter.GroupByAccountOnly, ", c.Bn_Id, dcp_daycount") + "order by c.mm_Date, c.Bn_Id, c.mm_id";
}

}  // namespace

bool CollectDayRangesUsed(const QList<TCollectDayRang>& ranges)
{
    return ranges.size() != 1 || ranges.first().dcp_daycount != 0;
}

TQuery GetDelCollReport(Tu_session& session, const DelegateCollectionFilter& filter)
{
    const ReportCurrency currency(session, filter.CurId);
    QueryPlan plan;
    if (CollectDayRangesUsed(filter.Ranges)) {
        plan.Table("delegate_collections", Collections(session, filter, currency, true));
        plan.Select = ByDayRanges(session, filter, currency);
    } else {
        plan.Select =
            Collections(session, filter, currency, !filter.GroupByAccountOnly) + "order by mm_Date, Bn_Id, mm_id";
    }
    return plan.Open(*session.Connection).Main;
}
