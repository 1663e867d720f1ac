#include "reports/accounts/PostingSource.h"

#include "accounts/AccFunctions.h"
#include "core/QorvanConnection.h"
#include "documents/queries/ReadRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/Filters.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/records/VoucherOrigin.h"

namespace {

using Accounts = TDc_AccFunctions;

constexpr int Audited = 1;

enum RateType
{
    DatedRates,
    StandingRates,
};

}  // namespace

RateSource PostingSource::RateOfOther(int position)
{
    return {.CurBullTbl = Sql("bulletin{}", position)};
}

Sql PostingSource::RateJoins(const Sql& date, const Sql& reportRateWhen) const
{
    const Sql switchedOff = SqlIf(!UseDatedRates, "and false");
    Sql joins = (reportRateWhen.IsEmpty() ? Currency.Join(date)
                                          : Accounts::AddCurrBulletinjoin(date, Sql("{}", Currency.Id),
                                                                          "Currency_Bulletin", reportRateWhen)) +
                switchedOff;
    for (int i = 0; i < OtherCurrencies.size(); ++i) {
        const Sql table("Currency_Bulletin {}", RateOfOther(i).CurBullTbl);
        joins += Accounts::AddCurrBulletinjoin(date, OtherCurrencies[i].Cur_Id, table) + switchedOff;
    }
    return joins;
}

Sql PostingSource::From() const
{
    return "from acc_moneymoves join acc_bonds on acc_bonds.Bn_Id = acc_moneymoves.MM_Bn_Id" +
           RateJoins("acc_moneymoves.mm_Date");
}

Sql PostingSource::FromForOwnValues() const
{
    return "from acc_moneymoves join acc_bonds on acc_bonds.Bn_Id = acc_moneymoves.MM_Bn_Id" +
           RateJoins("acc_moneymoves.mm_Date", Sql("acc_moneymoves.Cur_Id <> {}", Currency.Id));
}

Sql PostingSource::IsOpening() const
{
    return AnyOf(
        {Dates.IsBefore("acc_moneymoves.mm_Date"), SqlIf(AfterBondId != 0, Sql("acc_bonds.Bn_Id <= {}", AfterBondId))});
}

Sql WherePermittedCostCentre(const Tu_session& session)
{
    // A posting without a cost centre belongs to none that the user may be kept from.
    const IdList& permitted = session.user->Perm_CcCard;
    return SqlIf(!permitted.isEmpty(), Sql("and (acc_moneymoves.MM_CC = 0 or acc_moneymoves.MM_CC in {})", permitted));
}

Sql VisiblePostings(const Tu_session& session)
{
    return R"(acc_moneymoves join acc_bonds on acc_bonds.Bn_Id = acc_moneymoves.MM_Bn_Id
              join acc_account on acc_account.Acc_Id = acc_moneymoves.MM_Acc_Id)" +
           WhereVisible(session, {RowsOf::Vouchers, RowsOf::Postings, RowsOf::Accounts}) +
           WherePermittedCostCentre(session);
}

Sql PostingSource::Where(const Tu_session& session) const
{
    Sql where = WhereVisible(session, {RowsOf::Vouchers, RowsOf::Postings}) + WherePermittedCostCentre(session);
    where += Dates.WhereUpTo("acc_moneymoves.mm_Date");
    if (!WithOpening) {
        where += Dates.WhereFrom("acc_moneymoves.mm_Date");
        where += SqlIf(AfterBondId != 0, Sql("and acc_bonds.Bn_Id > {}", AfterBondId));
    }
    where += Branch.Where("bond_brid");
    where += SqlIf(State == PostedState::Posted, Accounts::AddPostedBnCondition());
    where += SqlIf(State == PostedState::Unposted, Accounts::AddUnPostedBnCondition());
    where += SqlIf(AuditState != AnyAuditState, Sql("and acc_moneymoves.mm_audit = {}", AuditState));
    where += SqlIf(DropsOtherCurrencies(), Sql("and acc_moneymoves.Cur_Id = {}", Currency.Id));
    where += Note.Where({"acc_bonds.Bn_Note", "acc_moneymoves.MM_Note"});
    return where + Accounts::CorrectCurrency(Currency.Id) + Conditions;
}

Sql WhereBillsWithLines(const Tu_session& session, const IdList& materials, int store)
{
    if (materials.isEmpty() && store == 0)
        return {};
    Sql lines = "select bill_detail.Bill_ID from bill_detail "
                "join material on material.Material_id = bill_detail.Process_Material_ID";
    lines += WhereVisible(session, {RowsOf::BillLines, RowsOf::Materials});
    lines += SqlIf(!materials.isEmpty(), Sql("and Process_Material_ID in {}", materials));
    lines +=
        SqlIf(store != 0, Sql("and (bill_detail.Store_To_ID = {} or bill_detail.Store_From_ID = {})", store, store));
    return Sql("and acc_bonds.Bn_Orgin2 = {} and acc_bonds.Bn_OrginId in ({})", VoucherOrigin::Bill, lines);
}

Sql PostingSource::Value(const Tu_session& session) const
{
    const Sql converted = Accounts::CorrectMMValForCurrency(Currency.Target(), {.CurBullTbl = "Currency_Bulletin"});
    if (Currency.Id != BasicCurrencyId)
        return Accounts::PostingAsCounted(*session.Functions, converted, Currency.Id);
    // A posting in the basic currency is its own value: its rate, multiplied and divided by, gives it back exactly,
    // and a rate of 0 gives none.
    return Sql("if(acc_moneymoves.Cur_Id = {} and acc_moneymoves.cur_equal <> 0, round(MM_Val, {}), {})",
               BasicCurrencyId, session.Functions->GetRoundPRiceExtraDigits(),
               Accounts::PostingAsCounted(*session.Functions, converted, Currency.Id));
}

Sql WhereAccountTree(ReportPlan& plan, const IdList& accounts, const Sql& account)
{
    if (accounts.isEmpty())
        return {};
    plan.Stage([accounts](WorkTables& tables) {
        const Sql chosen = Accounts::GetAccDomainTblForAccList(tables, accounts);
        tables.Create("AccTree_TEMP",
                      Sql("select distinct acc_account.Acc_Id as tree_account from acc_account join {} chosen on {}",
                          chosen, Accounts::GetAccDomainCondition("chosen.acc_domain")),
                      "primary key (tree_account)");
    });
    return Sql("and {} in (select tree_account from AccTree_TEMP)", account);
}

TCurArray LoadNonBasicCurrencies(const Tu_session& session)
{
    TCurArray currencies;
    for (const Row& row :
         session.Connection->Query("select Cur_id, Cur_Code, Cur_Equal from currency where IsBasic <> 'Y' order by 1"))
        currencies.append({row[0].AsInteger(), row[1].AsString(), row[2].AsFloat()});
    return currencies;
}

Sql PostingText::PaperJoin()
{
    // The ids in a bill's voucher are never those of notes, though the numbers may agree.
    return Sql(R"(left join paper_note on acc_bonds.Bn_Orgin2 <> {} and {}
                  left join paper_notetype on paper_notetype.pnt_id = paper_note.pn_type)",
               VoucherOrigin::Bill, Accounts::GetPaperJoinwithMMCondition());
}

Sql PostingText::DocumentNumber(const Sql& noteNumber)
{
    return Sql(R"(case acc_bonds.Bn_Orgin2
                  when {} then (select origin.bill_tid from bill origin where origin.Bill_ID = Bn_OrginId)
                  when {} then {}
                  else acc_bonds.Bn_Origin end)",
               VoucherOrigin::Bill, VoucherOrigin::PaperNote, noteNumber);
}

Sql PostingText::Reference()
{
    return Sql("if(Bn_Type = 1 and Bn_Orgin2 = {}, ifnull(pnt_enternalnum, ''), acc_moneymoves.mm_r_id)",
               VoucherOrigin::PaperNote);
}

namespace {

// The counter account's name, where the user may see the account and it meets `more`.
Sql CounterAccountWhere(const Tu_session& session, const Sql& more = {})
{
    return Sql(
        "ifnull((select {} from acc_account counter where counter.Acc_Id = acc_moneymoves.MM_RAcc_Id {} {}), '')",
        session.NameColumn("counter.Acc_Name", "counter.Acc_ename"),
        RightsConditions(session, {{RowsOf::Accounts, "counter"}}), more);
}

}  // namespace

Sql PostingText::CounterAccount(const Tu_session& session)
{
    return CounterAccountWhere(session);
}

Sql PostingText::CounterAccountOfSeenClient(const Tu_session& session)
{
    const Sql seen = BillClientCondition(session, "origin");
    if (seen.IsEmpty())
        return CounterAccount(session);
    return CounterAccountWhere(session, Sql(R"(and not exists (select 1 from bill origin
                                        join client origin_client on origin_client.Client_ID = origin.Client_ID
                                        where acc_bonds.Bn_Orgin2 = {} and origin.Bill_ID = acc_bonds.Bn_OrginId
                                          and origin_client.Client_Acc_ID = counter.Acc_Id
                                          and not (true {})))",
                                            VoucherOrigin::Bill, seen));
}

Sql PostingText::CostCentre(const Tu_session& session, const Sql& id)
{
    return Sql("ifnull((select {} from acc_costcenter where acc_costcenter.CC_Id = {}), '')",
               session.NameColumn("CC_Name", "CC_eName"), id);
}

Sql PostingText::AuditState(const Tu_session& session)
{
    return Sql("if(acc_moneymoves.mm_audit = {}, {}, {})", Audited, session.Text(3901_tag), session.Text(2424_tag));
}

void AddPostedStateList(ReportForm& form, const QString& name, PostedState selected)
{
    form.List(name, 2594_tag,
              form.Items({{147_tag, int(PostedState::Any)},
                          {4841_tag, int(PostedState::Posted)},
                          {4840_tag, int(PostedState::Unposted)}},
                         {int(selected)}));
}

void AddAuditStateList(ReportForm& form, const QString& name)
{
    constexpr int any = PostingSource::AnyAuditState;
    form.List(name, 2835_tag, form.Items({{147_tag, any}, {149_tag, Audited}, {148_tag, 0}}, {any}));
}

void AddRateTypeList(ReportForm& form)
{
    form.OpenGroup(RateTypeGroup, GroupLayout::Box);
    RateTypeList.Add(form, form.Items({{8160_tag, DatedRates}, {8159_tag, StandingRates}}, {DatedRates}));
    form.CloseGroup();
}

void AddOriginsPage(ReportForm& form, const QString& name)
{
    form.Page(name, 141_tag);
    BillTypesControl.Add(form);
    BondTypesControl.Add(form);
}

PostingSource ReadPostingSource(const ReportValues& values, const PeriodControls& dates, bool withAfterBond)
{
    return {.Currency = CurrencyControl().Read(values),
            .UseDatedRates = RateTypeList.Read(values) != StandingRates,
            .Dates = dates.Read(values),
            .AfterBondId = withAfterBond ? AfterBond.Read(values) : 0,
            .Branch = BranchControl().Read(values),
            .Note = NoteControls().Read(values),
            .Conditions = WherePostingOrigins(values)};
}

Sql WhereClientGroupAccounts(const ReportValues& values)
{
    const IdFilter group = ChosenClientGroup.Read(values);
    return SqlIf(bool(group), Sql("and acc_account.Acc_Id in (select Client_Acc_ID from client where ID_GROUP in {})",
                                  group.Ids.isEmpty() ? IdList{-1} : group.Ids));
}

void AddAccountChoicePages(ReportForm& form, int level)
{
    form.Page("TabSheet1", 133_tag);
    ChosenAccounts.AtLevel(level).Add(form);
    ChosenCostCentre.Add(form);
    CurrencyControl{.Level = level}.Add(form);
    ChosenClientGroup.Add(form);
    BranchControl{.Level = level}.Add(form);
    form.Page("TabSheet3", 280_tag);
    ChosenAccounts.Searching(SearchTag::PostingAccounts).AtLevel(FullDetail).AddCompanion(form);
}
