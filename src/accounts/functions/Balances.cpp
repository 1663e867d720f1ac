// Balances and latest movements, worked out from the postings.
#include "accounts/AccFunctions.h"
#include "core/sql/WorkTables.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/Trees.h"
#include "session/records/VoucherOrigin.h"

namespace {

using Library = TDc_AccFunctions;

// Vouchers of this level count in no balance, unless the user's own level decides.
constexpr int UncountedLevel = 1000;

// Forms hand over either of the first two days for "no date".
bool IsBound(DateTime date)
{
    return date.WholeDays() > 1;
}

Sql PostingsWithRates(int curId)
{
    return "from acc_moneymoves join acc_bonds on acc_bonds.Bn_Id = acc_moneymoves.MM_Bn_Id" +
           Library::AddCurrBulletinjoin("acc_moneymoves.mm_Date", curId);
}

bool CountsCollectedNotes(const BalanceFilter& filter)
{
    return filter.JustGetCollectedPn && filter.FinalAcc == 0;
}

Sql SummedValue(const BalanceFilter& filter)
{
    if (!CountsCollectedNotes(filter))
        return "acc_moneymoves.MM_Val";
    return Sql(R"(if(bn_type = 1 and Bn_Orgin2 = {}, round(pn_value - pn_remainval, 4) * if(pn_InOut = 0, -1, 1),
                     acc_moneymoves.MM_Val))",
               VoucherOrigin::PaperNote);
}

Sql BalanceJoins(const BalanceFilter& filter)
{
    Sql joins;
    if (filter.Acc_ID != 0 || filter.FinalAcc != 0)
        joins += "join acc_account on acc_account.Acc_Id = acc_moneymoves.MM_Acc_Id";
    if (CountsCollectedNotes(filter))
        joins += Sql("left join paper_note on Bn_Orgin2 = {} and acc_moneymoves.MM_BD_ID = paper_note.pn_id",
                     VoucherOrigin::PaperNote);
    if (filter.FinalAcc != 0)
        joins += Library::AddBillListFilter(filter.BillFilterTbName);
    if (filter.Client_Id != 0)
        joins += Sql(R"(join client_accs
                          on client_accs.Client_accId = acc_moneymoves.Client_AccId and client_accs.client_id = {})",
                     filter.Client_Id);
    return joins;
}

Sql VoucherBound(const BalanceFilter& filter)
{
    if (filter.Bid == -1)
        return {};
    switch (filter.fact) {
    case Bn_Larger:
        return Sql("and Bn_Id > {}", filter.Bid);
    case Bn_Smaller:
        return Sql("and Bn_Id < {}", filter.Bid);
    case Bn_LargerOrEqual:
        return Sql("and Bn_Id >= {}", filter.Bid);
    case Bn_SmallerOrEqual:
        break;
    }
    return Sql("and (Bn_Id <= {} {})", filter.Bid,
               SqlIf(IsBound(filter.DTo), Sql("or mm_Date < {}", DateToSql(filter.DTo))));
}

Sql VoucherConditions(Tu_session& session, const BalanceFilter& filter)
{
    Sql where = Library::CorrectCurrency(filter.Pr_Id) + VoucherBound(filter);
    where += SqlIf(filter.withoutbondid != 0, Sql("and Bn_Id <> {}", filter.withoutbondid));
    where += SqlIf(filter.UserId != 0, Sql("and Bn_UserId = {}", filter.UserId));
    where += filter.CheckPermissions
                 ? Sql("and greatest(acc_moneymoves.per_level, acc_bonds.per_level) <= {}", session.user->per_level)
                 : Sql("and acc_bonds.per_level <> {}", UncountedLevel);
    if (filter.GetPostedBn != filter.GetUnPostedBn)
        where += filter.GetPostedBn ? Library::AddPostedBnCondition() : Library::AddUnPostedBnCondition();
    if (!filter.GetSubBranshers)
        where += Sql("and bond_brid = {}", filter.BrId);
    else if (filter.BrId != 0)
        where += Sql("and bond_brid in {}", GetTreeSonsList(*session.Connection, filter.BrId, Tree::Branches));
    if (filter.AddBranchConditions)
        where += session.Branch->addbranshConditionToSql("bond_brid");
    if (filter.Origins)
        where += TDc_Functions::AddAccResourceFilter(*filter.Origins);
    return where;
}

Sql PostingConditions(const Library& library, const BalanceFilter& filter)
{
    Sql where = Library::FilterBondForSpecialBillAcss(filter.BillAccsType);
    if (filter.FinalAcc != 0)
        where += Sql("and Acc_FinalAcc in {}", library.Get_FinallAccSonsList(filter.FinalAcc));
    if (!filter.AccList.isEmpty() && filter.AccList != IdList{0})
        where += Sql("and MM_Acc_Id in {}", filter.AccList);
    if (filter.CC != 0)
        where += Sql("and MM_CC in {}", library.Get_CCsons(filter.CC));
    if (filter.AGainstAccId != 0)
        where += Sql("and MM_RAcc_Id in {}", library.Get_Accsons(filter.AGainstAccId));
    where += SqlIf(IsBound(filter.DFrom), Sql("and mm_Date >= {}", DateToSql(filter.DFrom)));
    where += SqlIf(IsBound(filter.DTo), Sql("and mm_Date <= {}", DateToSql(filter.DTo)));
    where += SqlIf(filter.AccMovementType == Mt_Madean, "and MM_Val > 0");
    where += SqlIf(filter.AccMovementType == Mt_Daen, "and MM_Val < 0");
    where += SqlIf(filter.AuditBnStat != -1, Sql("and mm_audit = {}", filter.AuditBnStat));
    where += SqlIf(filter.Client_AccId != 0, Sql("and acc_moneymoves.Client_AccId = {}", filter.Client_AccId));
    where += SqlIf(filter.GetSpecificCur, Sql("and acc_moneymoves.cur_id = {}", filter.Pr_Id));
    return where + filter.BnDetCustomFieldsCondition;
}

Sql MoveKindCondition(int kind)
{
    const Sql debit = "and acc_moneymoves.MM_Val > 0";
    const Sql credit = "and acc_moneymoves.MM_Val < 0";
    const Sql ofBills("and Bn_Orgin2 = {}", VoucherOrigin::Bill);
    const Sql ofOthers("and Bn_Orgin2 <> {}", VoucherOrigin::Bill);
    switch (kind) {
    case MoveKind::Debit:
        return debit;
    case MoveKind::Credit:
        return credit;
    case MoveKind::CreditOutsideBills:
        return credit + ofOthers;
    case MoveKind::DebitOutsideBills:
        return debit + ofOthers;
    case MoveKind::BillDebit:
        return debit + ofBills;
    case MoveKind::BillCredit:
        return credit + ofBills;
    }
    return {};
}

Sql AtExtendedDecimals(const TDc_Functions& functions, const Sql& converted)
{
    return Sql("round({}, {})", converted, functions.GetRoundPRiceExtraDigits());
}

Sql AtTheCent(const TDc_Functions& functions, const Sql& converted)
{
    return TDc_Functions::RoundValSql(converted, functions.GetRoundPriceDigits());
}

}  // namespace

// No currency (0) stands for the basic one, as in the conversions.
Sql TDc_AccFunctions::PostingAsCounted(const TDc_Functions& functions, const Sql& converted, int currency)
{
    return currency <= 0 || currency == BasicCurrencyId ? AtExtendedDecimals(functions, converted)
                                                        : AtTheCent(functions, converted);
}

Sql TDc_AccFunctions::PostingAsCounted(const TDc_Functions& functions, const Sql& converted, const Sql& curIdField)
{
    return Sql("if({} in (0, {}), {}, {})", curIdField, BasicCurrencyId, AtExtendedDecimals(functions, converted),
               AtTheCent(functions, converted));
}

Extended TDc_AccFunctions::Teacher_BookF(const BalanceFilter& filter) const
{
    Sql subtree;
    if (filter.Acc_ID != 0) {
        // As a literal, the path lets the server use its index.
        const TQuery account =
            Connection().Query(Sql("select acc_domain from acc_account where Acc_Id = {}", filter.Acc_ID));
        if (account.IsEmpty())
            return 0;
        subtree = "and" + GetAccDomainCondition(QuotedSqlStr(account[0].AsString()));
    }
    const Extended rate = filter.Pr_equal > 0 ? filter.Pr_equal : GetCurEqual(filter.Pr_Id, {});
    const Sql select("select sum({}) {} {} where MM_Bn_Id > 0",
                     PostingAsCounted(*FSession.Functions,
                                      CorrectFieldCurrency({.ValFld = SummedValue(filter)}, {filter.Pr_Id, rate}),
                                      filter.Pr_Id),
                     PostingsWithRates(filter.Pr_Id), BalanceJoins(filter));
    return Connection().RunSelect(
        select + subtree + VoucherConditions(FSession, filter) + PostingConditions(*this, filter), 0.0L);
}

bool TDc_AccFunctions::CheckAccBalanceMatching(int accId, int curId, DateTime upDate, Extended balance,
                                               int clientId) const
{
    return FSession.Functions->CompareVal(
        Teacher_BookF({.Acc_ID = accId, .DTo = upDate, .Pr_Id = curId, .GetPostedBn = true, .Client_Id = clientId}),
        balance);
}

Sql TDc_AccFunctions::LastMovesSelect(const LastMoveFilter& filter) const
{
    const auto& functions = *FSession.Functions;
    const Sql groups = Sql::Join({SqlIf(filter.GroupByAcc, "MM_Acc_Id"),
                                  SqlIf(filter.GroupByClientAccId, "acc_moneymoves.Client_accid"),
                                  SqlIf(filter.GroupByClientId, "client_accs.Client_id")});
    const Sql client = SqlIf(filter.GroupByClientId, ", Client_id");

    // Shown as it is, so rounded as the program rounds a figure: a half cent to the even cent.
    const Sql value = TDc_Functions::RoundValSql(CorrectMMValForCurrency({filter.Cur_id, filter.CurEqual}),
                                                 functions.GetRoundPriceDigits());
    Sql moves(R"(select mm_Date as mDate, ifnull(cast({} as decimal(40, {})), 0) as move_value,
                        MM_Acc_Id, acc_moneymoves.Client_accid {},
                        row_number() over ({} order by mm_Date desc, MM_Id desc) as recency
                 {})",
              value, functions.GetRoundPRiceExtraDigits(), client, Clause("partition by", groups),
              PostingsWithRates(filter.Cur_id));
    moves +=
        SqlIf(filter.GroupByClientId, "join client_accs on client_accs.Client_accId = acc_moneymoves.Client_AccId");
    // What brings a bill's voucher in another currency to the cent in the basic one is no move of its own.
    moves += Sql("where MM_Acc_Id <> 0 and not (mm_curdiff = 'Y' and MM_BD_ID = {})", PostingLink::BasicCents) +
             MoveKindCondition(filter.AccMtype) + filter.Conditions;
    moves += SqlIf(filter.CurAccId != 0, Sql("and MM_Acc_Id = {}", filter.CurAccId));
    moves += SqlIf(!filter.FrmDate.IsZero(), Sql("and mm_Date >= {}", DateToSql(filter.FrmDate)));
    moves += SqlIf(!filter.todate.IsZero(), Sql("and mm_Date <= {}", DateToSql(filter.todate)));
    moves +=
        SqlIf(filter.SpecialClientAccsId != 0, Sql("and acc_moneymoves.Client_accid = {}", filter.SpecialClientAccsId));
    moves += SqlIf(filter.Ccid != 0, Sql("and MM_CC in {}", Get_CCsons(filter.Ccid)));
    return Sql("select mDate, move_value as mm_Val, MM_Acc_Id, Client_accid {} from ({}) moves where recency = 1",
               client, moves);
}

Sql TDc_AccFunctions::GetLastAccMoveTbl(WorkTables& tables, const Sql& name, const LastMoveFilter& filter) const
{
    tables.Create(name, LastMovesSelect(filter),
                  "key (MM_Acc_Id), key (Client_accid)" + SqlIf(filter.GroupByClientId, ", key (Client_id)"));
    return name;
}

LastMove TDc_AccFunctions::GetLastAccMove(const LastMoveFilter& filter) const
{
    const TQuery move = Connection().Query(LastMovesSelect(filter) + "order by mDate desc limit 1");
    return {std::abs(move["mm_Val"].AsFloat()), move["mDate"].AsDateTime()};
}

Sql TDc_AccFunctions::AddBillListFilter(const Sql& billTable)
{
    return SqlIf(!billTable.IsEmpty(), Sql("join {} on Bn_Orgin2 = {} and Bn_OrginId = {}.billid", billTable,
                                           VoucherOrigin::Bill, billTable));
}

Sql TDc_AccFunctions::FilterBondForSpecialBillAcss(int typeIndex)
{
    static const QMap<int, IdList> links{{1, {-1, -50}}, {2, {-1}}, {3, {-50}}};
    if (typeIndex == 0)
        return {};
    return Sql("and Bn_Orgin2 = {}", VoucherOrigin::Bill) +
           SqlIf(links.contains(typeIndex), Sql("and MM_BD_ID in {}", links.value(typeIndex)));
}
