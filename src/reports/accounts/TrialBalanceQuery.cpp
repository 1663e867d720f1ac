#include "reports/accounts/TrialBalanceQuery.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StockSqlText.h"
#include "core/QorvanConnection.h"
#include "reports/ReportRights.h"
#include "reports/accounts/RunningBalance.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/Trees.h"
#include "session/options/Options.h"

namespace {

using Accounts = TDc_AccFunctions;

constexpr int ClientAccount = 2;

Sql Numbers(int last)
{
    Sql numbers = "select 1 as level_no";
    for (int level = 2; level <= last; ++level)
        numbers += Sql("union all select {}", level);
    return Sql("({})", numbers);
}

// The fathers of client accounts. Each read of it needs its own copy, since a temporary table is read once a statement.
void AddClientFathers(ReportPlan& plan, const Sql& name)
{
    plan.Table(name,
               Sql("select distinct Acc_FatherAcc as ClientFatherId from acc_account "
                   "where Acc_FatherAcc > 0 and Acc_Type = {}",
                   ClientAccount),
               "primary key (ClientFatherId)");
}

// The postings that belong to the opening balance of the books, or nothing when no type of voucher opens them.
Sql FirstBalance(const Tu_session& session, bool wanted)
{
    const IdList types = wanted ? session.AccFunctions->GetBeginningBondtypesList() : IdList();
    if (types.isEmpty())
        return {};
    return Sql("(acc_moneymoves.mm_Date <= {} and Bond_Type_ID in {} and Bn_Orgin2 = 0 and Bn_OrginId = 0)",
               DateToSql(session.Options->AccFileStartDate), types);
}

}  // namespace

Sql RollUpSelect(const Tu_session& session, ReportPlan& plan, const AccountRollUp& rollUp)
{
    const Sql& source = rollUp.Source;
    QList<Sql> items;
    for (const Sql& sum : rollUp.Sums)
        items << Sql("sum({}.{}) as {}", source, sum, sum);
    const Sql level = Accounts::GetAccountLevel("acc1");
    Sql sons = "acc1.Acc_Sons";
    Sql joins = rollUp.Joins;
    Sql where = "where acc1.Acc_Type not in (1, 10, 11)";
    if (rollUp.FoldClients) {
        AddClientFathers(plan, "tbl_clientTEMP");
        AddClientFathers(plan, "tbl_clientFatherTEMP");
        joins += R"(left join tbl_clientTEMP on tbl_clientTEMP.ClientFatherId = acc1.Acc_FatherAcc
                    left join tbl_clientFatherTEMP on tbl_clientFatherTEMP.ClientFatherId = acc1.Acc_Id)";
        sons = "if(tbl_clientFatherTEMP.ClientFatherId is null, acc1.Acc_Sons, 0)";
        where += "and tbl_clientTEMP.ClientFatherId is null";
    }
    if (!rollUp.Accounts.isEmpty()) {
        plan.Stage([accounts = rollUp.Accounts](WorkTables& tables) {
            const Sql chosen = Accounts::GetAccDomainTblForAccList(tables, accounts);
            tables.Create("AccShown_TEMP",
                          Sql("select distinct acc_account.Acc_Id as shown_account from acc_account join {} chosen "
                              "on {}",
                              chosen, Accounts::GetAccDomainCondition("chosen.acc_domain")),
                          "primary key (shown_account)");
        });
        where += "and acc1.Acc_Id in (select shown_account from AccShown_TEMP)";
    }
    if (rollUp.Level > 0) {
        where += Sql("and {} <= {}", level, rollUp.Level);
        where += SqlIf(!rollUp.ShowParents, Sql("and ({} = 0 or {} = {})", sons, level, rollUp.Level));
    } else if (!rollUp.ShowParents) {
        where += Sql("and {} = 0", sons);
    }
    where += RightsConditions(session, {{RowsOf::Accounts, "acc1"}}) + rollUp.Conditions;
    where += SqlIf(rollUp.OnlyWithBalances, AddNonZeroBalanceCondition({}, "acc1"));

    // An account meets each of its ancestors by a prefix of its path, which the index on acc_domain finds.
    const int deepest = session.Connection->RunSelect(
        Sql("select ifnull(max({}), 1) from acc_account", Accounts::GetAccountLevel()), 1);
    Sql select(R"(select {}, acc1.Acc_ID, acc1.Acc_Code, {} as acnc, acc1.Acc_FatherAcc, {} as AccLevel, {} as Acc_Sons
                         {}
                  from {} join {} levels on levels.level_no <= {}
                  straight_join acc_account acc1 on acc1.acc_domain = substring_index({}.acc_domain, '.', levels.level_no)
                  {} {})",
               Sql::Join(items), session.NameColumn("acc1.Acc_Name", "acc1.Acc_ename"), level, sons,
               SqlIf(!rollUp.Items.IsEmpty(), Sql(", {}", rollUp.Items)), source, Numbers(deepest),
               Accounts::GetAccountLevel(source), source, joins, where);
    return select + Sql("group by {}", Sql::Join(QList<Sql>{"acc1.Acc_ID"} + rollUp.GroupBy));
}

ReportPlan TrialBalancePlan(const Tu_session& session, const TrialBalanceFilter& filter)
{
    ReportPlan plan;
    // A column of the report's own currency is the balance itself, which needs no further conversion.
    PostingSource postings = filter.Postings;
    const TCurArray& currencies = filter.Postings.OtherCurrencies;
    QList<Sql> currencyBalances;
    postings.OtherCurrencies.clear();
    for (int i = 0; i < currencies.size(); ++i) {
        const bool own = currencies[i].Cur_Id == postings.Currency.Id && !postings.OnlyOwnCurrency;
        currencyBalances << (own ? Sql("AllBal")
                                 : Sql("{}", Identifier(QString("val%1").arg(postings.OtherCurrencies.size()))));
        if (!own)
            postings.OtherCurrencies << currencies[i];
    }
    // Postings in their own currency only is a matter of the currency columns; without them every posting counts.
    postings.OnlyOwnCurrency = postings.OnlyOwnCurrency && !postings.OtherCurrencies.isEmpty();
    const int digits = session.Functions->GetRoundPRiceExtraDigits();
    const Sql value = postings.Value(session);
    const Sql first = FirstBalance(session, filter.WithFirstBalance);
    const Sql earlier = postings.WithOpening ? postings.IsOpening() : Sql("false");
    const Sql earlierOrFirst = first.IsEmpty() ? earlier : Sql("({} or {})", earlier, first);
    const Sql earlierNotFirst = first.IsEmpty() ? earlier : Sql("({} and not {})", earlier, first);

    Sql where = postings.Where(session) + filter.CostCentre.Where("acc_moneymoves.MM_CC");
    where += "and acc_account.Acc_Type not in (1, 10, 11)";
    // A range of codes keeps the accounts within it, as rows and as what rows add up.
    const auto codeRange = [&](const Sql& table) {
        const auto codeOf = [](int account) {
            return Sql("(select code.acc_code from acc_account code where code.acc_id = {})", account);
        };
        return SqlIf(filter.FromAccount != 0, Sql("and {}.Acc_code >= {}", table, codeOf(filter.FromAccount))) +
               SqlIf(filter.ToAccount != 0, Sql("and {}.Acc_code <= {}", table, codeOf(filter.ToAccount)));
    };
    where += codeRange("acc_account");
    where += RightsConditions(session, {RowsOf::Accounts}) + AddNonZeroBalanceCondition();
    // The sides are those of the rows as the ledger shows them, the balances those of the postings.
    const Sql account = "join acc_account on acc_account.Acc_Id = acc_moneymoves.MM_Acc_Id";
    // By cost centre, the cents of a voucher fold into the rows of their centre, or of its ancestor at the level.
    const Sql rolledCentre = filter.ByCostCentre ? session.Functions->GetSpecificLevelOfFatherSQL(
                                                       Tree::CostCentres, filter.CostCentreLevel, "CC_Name", "CC_eName")
                                                 : Sql();
    Sql centre;
    if (filter.ByCostCentre)
        centre = filter.CostCentreLevel <= 0
                     ? Sql("acc_moneymoves.MM_CC")
                     : Sql("ifnull((select CC_Id from (select acc_costcenter.CC_Id as own_centre {} from "
                           "acc_costcenter) rolled where own_centre = acc_moneymoves.MM_CC), acc_moneymoves.MM_CC)",
                           rolledCentre);
    const ShownPostings shown = ShowPostings(plan, session, postings, account, where, centre);
    const auto side = [&](const Sql& name, const Sql& when, bool debit) {
        return Sql("sum(if({} and {}, {}, 0)) as {}", when, debit ? shown.Debit : shown.Credit, shown.Value, name);
    };
    QList<Sql> sums{"MBal", "DBal", "OldBal", "AllBal", "FirstBal", "OldMBal", "OldDBal"};
    QList<Sql> items{
        side("MBal", Sql("not {}", earlierOrFirst), true), side("DBal", Sql("not {}", earlierOrFirst), false),
        postings.WithOpening ? Sql("sum(if({}, {}, 0)) as OldBal", earlierNotFirst, value) : Sql("0 as OldBal"),
        Sql("sum({}) as AllBal", value),
        first.IsEmpty() ? Sql("0 as FirstBal") : Sql("sum(if({}, {}, 0)) as FirstBal", first, value)};
    if (filter.WithEarlierSides && postings.WithOpening)
        items << side("OldMBal", earlierNotFirst, true) << side("OldDBal", earlierNotFirst, false);
    else
        items << "0 as OldMBal, 0 as OldDBal";
    Sql joins = postings.FromForOwnValues() + account + shown.Join;
    if (filter.WithOwnCurrency) {
        joins += "join currency on currency.Cur_id = acc_account.Cur_id";
        items << "currency.Cur_id, currency.Cur_Equal";
        const Sql own = Accounts::CorrectMMValForCurrency({"currency.Cur_id", "currency.Cur_Equal"},
                                                          {.CurBullTbl = "currency_bulletinAccCur"});
        // As the account's ledger in its currency counts each posting.
        items << Sql("sum({}) as CurBalance", Accounts::PostingAsCounted(*session.Functions, own, "currency.Cur_id"));
        joins += Accounts::AddCurrBulletinjoin("acc_moneymoves.mm_Date", "currency.cur_id",
                                               "currency_bulletin currency_bulletinAccCur") +
                 SqlIf(!postings.UseDatedRates, "and false");
    }
    const NamedValues amounts = PostingAmounts(session, postings);
    for (int i = 0; i < postings.OtherCurrencies.size(); ++i) {
        items << Sql("sum({}) as {}", amounts[2 + i].Value, Identifier(QString("val%1").arg(i)));
        sums << Sql("{}", Identifier(QString("val%1").arg(i)));
    }
    for (const PeriodColumn& period : filter.Periods) {
        const Sql& periodValue = period.Side == PeriodColumn::Balance ? value : shown.Value;
        const Sql periodSide = SqlIf(period.Side == PeriodColumn::Debit, Sql("and {}", shown.Debit)) +
                               SqlIf(period.Side == PeriodColumn::Credit, Sql("and {}", shown.Credit));
        items << Sql("sum(if(true {} {}, {}{}, 0)) as {}", period.Days.Where("acc_moneymoves.mm_Date"), periodSide,
                     periodValue, SqlIf(period.Side == PeriodColumn::Credit, "* -1"), Identifier(period.Field));
        sums << Sql("{}", Identifier(period.Field));
    }
    items << "acc_account.Acc_ID, acc_account.acc_domain";
    QList<Sql> groups{"acc_account.Acc_ID"};
    if (filter.ByCostCentre) {
        items << Sql("MM_CC {}, CC_code", rolledCentre);
        joins += "left join acc_costcenter on acc_costcenter.cc_id = acc_moneymoves.MM_CC";
        // The rolled-up centre is an alias that a column of the same name would shadow here.
        groups << "acc_moneymoves.MM_CC";
    }

    plan.Table("tbl_TEMP1", Sql("select {} {} {} group by {}", Sql::Join(items), joins, where, Sql::Join(groups)),
               "key (acc_domain)");

    AccountRollUp rollUp = filter.Tree;
    rollUp.Source = "tbl_TEMP1";
    rollUp.Sums = sums;
    rollUp.Items = "currency.Cur_id, currency.Cur_Code, currency.Cur_Equal";
    rollUp.Joins = "join currency on currency.Cur_id = acc1.Cur_id";
    rollUp.Conditions = codeRange("acc1");
    if (filter.WithOwnCurrency) {
        const Sql own = Accounts::CorrectFieldCurrency({"CurBalance", "tbl_TEMP1.cur_id", "tbl_TEMP1.cur_equal"},
                                                       {"currency.Cur_id", "currency.Cur_Equal"}, WithoutBulletin);
        // Each son's balance in its own currency, converted as a whole into the row's at today's rates: a son in
        // another currency shows no figure in the row's, so none is rounded here to the cent.
        rollUp.Items += Sql(", sum(round({}, {})) as CurBalance", own, digits);
    }
    if (filter.ByCostCentre) {
        rollUp.Items += ", tbl_TEMP1.CC_Id, tbl_TEMP1.CC_Name, tbl_TEMP1.cc_Code";
        rollUp.GroupBy << "tbl_TEMP1.CC_Id";
    }
    Sql rolled = RollUpSelect(session, plan, rollUp);
    rolled +=
        SqlIf(!filter.ShowZeroBalances,
              Sql("having {} <> 0", TDc_Functions::RoundValSql("AllBal", session.Functions->GetRoundPriceDigits())));
    plan.Table("tbl_TEMP2", rolled);

    QList<Sql> split;
    for (int i = 0; i < currencyBalances.size(); ++i) {
        const Sql& val = currencyBalances[i];
        split << Sql("if({} >= 0, {}, null) as {}, if({} < 0, abs({}), null) as {}", val, val,
                     Identifier(QString("Mval%1").arg(i)), val, val, Identifier(QString("Dval%1").arg(i)));
    }
    for (const char* sum : {"OldBal", "FirstBal", "AllBal"}) {
        const Identifier value(sum);
        split << Sql("if({} >= 0, {}, null) as {}, if({} < 0, abs({}), null) as {}", value, value,
                     Identifier(QString("M") + sum), value, value, Identifier(QString("D") + sum));
    }
    split << "MBal as Madean, abs(DBal) as Daen, OldMBal as OldTotalMadean, abs(OldDBal) as OldTotalDaen";
    split << "MBal + OldMBal as TotalMadean, abs(OldDBal) + abs(DBal) as TotalDaen";
    plan.Select = Sql("select tbl_TEMP2.*, {} from tbl_TEMP2 order by Acc_Code{}, Acc_ID", Sql::Join(split),
                      SqlIf(filter.ByCostCentre, ", cc_Code, CC_Id"));
    return plan;
}
