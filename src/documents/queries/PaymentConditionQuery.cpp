#include "documents/queries/PaymentConditionQuery.h"
#include "documents/queries/ReportCurrency.h"

#include "accounts/AccFunctions.h"
#include "core/sql/QueryPlan.h"
#include "documents/queries/ReadRights.h"
#include "documents/queries/ReferenceSql.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/VoucherOrigin.h"

namespace {

constexpr int StandAloneCondition = 3;

Sql WhereClient(const Tu_session& session, const PaymentConditionFilter& filter)
{
    Sql sql = WhereEquals("client.Client_ID", filter.ClientId) + filter.ClientCustomCondition;
    if (filter.ClientGroupId != 0)
        sql += Sql("and client.ID_GROUP in {}", session.AccFunctions->Get_ClientGorupssons(filter.ClientGroupId));
    sql += WhereContains("Client_region", filter.Region) + WhereContains("Client_street", filter.Street);
    sql += WhereContains("Client_city", filter.City) + WhereContains("Client_country", filter.Country);
    return sql + WhereContains("Client_Address", filter.Address);
}

Sql WherePosting(const Tu_session& session, const PaymentConditionFilter& filter)
{
    const TBC_branch& branch = *session.Branch;
    Sql sql = WhereEquals("mm_acc_id", filter.AccountId) + WhereEquals("MM_RAcc_Id", filter.CounterAccountId);
    sql += WhereAmong("mm_cc", session.AccFunctions->Get_CCsons(filter.CostCentreId));
    sql += SqlIf(session.Options->UseSameAccForClients, WhereEquals("acc_moneymoves.Client_accId", filter.ClientAccId));
    sql += SqlIf(filter.DelegateId != 0, Sql("and {} in (mm_delid, bill.Del_id)", filter.DelegateId));
    sql += filter.Note.Where({"acc_bonds.Bn_Note", "acc_moneymoves.MM_Note"});
    sql += branch.addbranshConditionToSql("bond_brid") + branch.addbranshSonsoSql(filter.BranchId, "bond_brid");
    sql += filter.Dates.Where("mm_Date") + filter.Maturity.Where("pc_MaturityDate");
    sql += TDc_Functions::AddAccResourceFilter(filter.Origins);
    return sql + SqlIf(!filter.AllConditionOrigins, Sql("and not (pc_Orgin <=> {})", StandAloneCondition));
}

// The rights of the user on the posting, its voucher, its account and client, and on the bill that made the voucher:
// that bill is his to see only with all its lines, as its due amounts hold them all.
Sql WhereVisiblePosting(const Tu_session& session)
{
    const Sql lines("not exists (select 1 from bill_detail where bill_detail.Bill_ID = bill.Bill_ID and not (true {}))",
                    RightsConditions(session, {RowsOf::BillLines}));
    return RightsConditions(session, {RowsOf::Vouchers, RowsOf::Postings, RowsOf::Accounts, RowsOf::Clients}) +
           Sql("and (bill.Bill_ID is null or (true {} and {}))", RightsConditions(session, {RowsOf::Bills}), lines);
}

// Each posting once. An account may be shared and a voucher may have several conditions, so it is given the client
// that it names, and the condition that falls due first.
Sql Postings(const Tu_session& session, const PaymentConditionFilter& filter)
{
    Sql sql(R"(select mm_id as posting, client.Client_ID as client_of_posting, pc_id, pc_Orgin, pc_MaturityDate,
                      {} as delegate_of_posting,
                      row_number() over (partition by mm_id
                                         order by named.Client_Id <=> client.Client_ID desc,
                                                  pc_Clientid <=> client.Client_ID desc,
                                                  pc_MaturityDate, pc_id, client.Client_ID) as choice
               from acc_bonds join acc_moneymoves on mm_bn_id = Bn_Id)",
            filter.DelegateId != 0 ? Sql("{}", filter.DelegateId) : Sql("if(mm_delid > 0, mm_delid, bill.Del_id)"));
    if (filter.OnlyWithCondition)
        sql += "join payment_conditions on pc_Bnid = Bn_Id and pc_accid = mm_acc_id "
               "join client on client.Client_ID = pc_Clientid";
    else
        sql += "join client on client.Client_Acc_ID = mm_acc_id left join payment_conditions on pc_Bnid = Bn_Id";
    sql += Sql(R"(join acc_account on acc_account.Acc_Id = mm_acc_id
                  left join client_accs named on named.Client_accId = acc_moneymoves.Client_accid
                  left join bill on Bn_Orgin2 = {} and bill.Bill_ID = Bn_OrginId
                  where true)",
               VoucherOrigin::Bill);
    sql += SqlIf(filter.WithinRights, WhereVisiblePosting(session));
    return Sql("select * from ({}) candidates where choice = 1",
               sql + WherePosting(session, filter) + WhereClient(session, filter));
}

// A row for each voucher and account, with the particulars of the first of its postings.
Sql Vouchers(const Tu_session& session, const ReportCurrency& currency)
{
    return Sql(R"(select * from (select due_postings.*,
                                        sum({}) over (partition by mm_bn_id, mm_acc_id) as bn_val,
                                        min(mm_id) over (partition by mm_bn_id, mm_acc_id) as first_posting
                                 from due_postings
                                 join acc_moneymoves on mm_id = posting
                                 join acc_bonds on Bn_Id = mm_bn_id {}) summed
                  where posting = first_posting)",
               TDc_Functions::RoundValSql(currency.OfPosting(), session.Functions->GetRoundPriceDigits()),
               currency.Join("mm_Date"));
}

// A relation counts for both vouchers that it links. It is converted at the voucher's own rate, so that one that was
// paid in full leaves no rest when the rate has moved since.
Sql Settled(const Tu_session& session, const ReportCurrency& currency)
{
    const auto asSide = [&](const Sql& voucherColumn) {
        return Sql("ifnull((select sum({}) from bond_relations where {} = mm_bn_id and br_accid = mm_acc_id), 0)",
                   currency.Of({"br_value", "br_Cur_id", "br_Cur_equal"}), voucherColumn);
    };
    return Sql("abs({}) * if(bn_val > 0, 1, -1)",
               TDc_Functions::RoundValSql(Sql("{} + {}", asSide("br_fbn_id"), asSide("br_sbn_id")),
                                          session.Functions->GetRoundPriceDigits()));
}

Sql Settlements(const Tu_session& session, const PaymentConditionFilter& filter, const ReportCurrency& currency)
{
    Sql sql(R"(select bn_val as orginalVal, {} as PaymentVal, bn_val > 0 as daean, mm_bn_id, mm_acc_id, mm_date,
                      mm_r_id as Bill_RId, acc_moneymoves.cur_id, acc_moneymoves.cur_Equal, {} as Bn_Note, {},
                      if(Bn_Orgin2 = {}, (select bill_tid from bill where Bill_ID = Bn_OrginId), Bn_Origin) as Bn_Origin,
                      pc_id, pc_Orgin, pc_MaturityDate, datediff(pc_MaturityDate, curdate()) as pc_DayCount,
                      client.Client_ID, {} as Client_Name, cust_group.Group_Name, delegate.del_ID, {} as del_Name
               from due_vouchers
               join acc_moneymoves on mm_id = posting
               join acc_bonds on Bn_Id = mm_bn_id
               join client on client.Client_ID = client_of_posting
               left join cust_group on cust_group.ID = client.ID_GROUP
               left join delegate on delegate.del_ID = delegate_of_posting
               left join paper_notetype
                 on pnt_id = (select pn_type from paper_note where pb_bnid = mm_bn_id order by pn_id limit 1))",
            Settled(session, currency), TDc_Functions::GetBondNoteSQl(true),
            session.Functions->GetBnOrginName(
                {.AsNAme = "bn_orginname", .GeneralBnName = session.Text(2934_tag), .AddPN = true}),
            VoucherOrigin::Bill, session.NameColumn("Client_Name", "Client_EName"),
            session.NameColumn("del_Name", "del_EName"));
    sql += currency.Join("mm_Date");
    sql += SqlIf(filter.ValueSign == PaymentConditionFilter::Receivable, "where bn_val > 0");
    return sql + SqlIf(filter.ValueSign == PaymentConditionFilter::Payable, "where bn_val < 0");
}

Sql Summary(const Sql& rows, const QList<PaymentConditionGroup>& groups)
{
    struct Grouping
    {
        PaymentConditionGroup Group;
        Sql Columns;
    };
    static const Grouping groupings[] = {{PaymentConditionGroup::Client, "Client_Name, Client_ID"},
                                         {PaymentConditionGroup::Date, "mm_date"},
                                         {PaymentConditionGroup::Delegate, "del_Name, del_ID"},
                                         {PaymentConditionGroup::ClientGroup, "Group_Name"}};
    QList<Sql> chosen;
    for (const Grouping& grouping : groupings)
        chosen << SqlIf(groups.contains(grouping.Group), grouping.Columns);
    const Sql columns = Sql::Join(chosen);
    return Sql(R"(select sum(orginalVal) as orginalVal, sum(PaymentVal) as PaymentVal,
                         sum(orginalVal - PaymentVal) as remainval, sum(orginalVal) > 0 as daean {}
                  {} {} having count(*) > 0 {})",
               Clause(",", columns), rows, Clause("group by", columns), Clause("order by", columns));
}

}  // namespace

QueryPlan PaymentConditionPlan(Tu_session& session, const PaymentConditionFilter& filter)
{
    const ReportCurrency currency(session, filter.CurId);
    QueryPlan plan;
    plan.Table("due_postings", Postings(session, filter));
    plan.Table("due_vouchers", Vouchers(session, currency));
    plan.Table("due_amounts", Settlements(session, filter, currency));

    const Sql rows = "from due_amounts" +
                     SqlIf(filter.PaidState == PaymentConditionFilter::Unpaid, "where orginalVal != PaymentVal") +
                     SqlIf(filter.PaidState == PaymentConditionFilter::Paid, "where orginalVal = PaymentVal");
    if (filter.GroupBy.contains(PaymentConditionGroup::Voucher))
        plan.Select = "select *, orginalVal - PaymentVal as remainval" + rows +
                      "order by pc_MaturityDate, Client_ID, mm_date, mm_bn_id, mm_acc_id";
    else
        plan.Select = Summary(rows, filter.GroupBy);
    return plan;
}

TQuery GetPaymentConditionReport(Tu_session& session, const PaymentConditionFilter& filter)
{
    return PaymentConditionPlan(session, filter).Open(*session.Connection).Main;
}
