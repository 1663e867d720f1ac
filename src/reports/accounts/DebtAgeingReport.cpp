#include "reports/accounts/DebtAgeingReport.h"

#include "accounts/AccFunctions.h"
#include "core/QorvanConnection.h"
#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/accounts/PostingSource.h"
#include "reports/controls/CustomFieldControls.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

using Accounts = TDc_AccFunctions;

constexpr auto Client = Lookups::Client.Named("Frame_Acc_Client").AtLevel(5);
constexpr auto Delegate = Lookups::Delegate.Named("frm_Del").Captioned(1353_tag);
constexpr auto Materials = Lookups::Material.Named("F_MSMats").Multi();
constexpr int MostPeriods = 360;
constexpr int TooManyColumns = 1731;
// A statement of the allocation adds at most so many terms, to stay within what the server parses at once.
constexpr int TermsPerStatement = 400;

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    ChosenAccounts.Add(form);
    ChosenCostCentre.Add(form);
    CurrencyControl{.Level = 1}.Add(form);
    Client.Add(form);
    ChosenClientGroup.Add(form);
    BranchControl{.Level = 1}.Add(form);
    form.Page("TabSheet3", 280_tag);
    ChosenAccounts.Searching(SearchTag::PostingAccounts).AddCompanion(form);
    form.Page("TabSheet2", 189_tag);
    Delegate.Add(form);
    form.CheckBox("Ch_ShowBalancedAccs", 1362_tag);
    form.CheckBox("Ch_ShowAccCur", 2224_tag);
    ComparisonControls{"GroupBox1", "cb_amtCondition", "edt_bal", 82_tag}.Add(form);
    form.Page("TSH_Mats", 51_tag);
    form.MultiFrame("F_MSMats", 52_tag, SearchTag::MaterialsAdvanced);
    form.Page("TabCustomFields", 194_tag);
    AddCustomFieldFilters(form, CustomCard::Client);
    form.Page("PageOther", 3526_tag);
    form.OpenGroup("GroupBox2", GroupLayout::Box, 24_tag);
    form.Date("DTo", 26_tag, Today(), {.Level = 1});
    form.CloseGroup();
    form.OpenGroup("GroupBox3", GroupLayout::Box, 130_tag);
    form.OpenGroup("GroupBox4", GroupLayout::ListAndEdit);
    form.List("Cb_PeriodType", 1361_tag,
              form.Items({{1366_tag, int(AgeUnit::Months)}, {570_tag, int(AgeUnit::Days)}}, {int(AgeUnit::Months)}),
              {.Level = 1});
    form.Integer("Edt_PeriodLength", {}, 1, {.Level = 1});
    form.CloseGroup();
    form.Integer("Edt_PeriodCount", 1360_tag, 6, {.Level = 1});
    form.CloseGroup();
}

DateTime Day(const ReportValues& values)
{
    return values.Date("DTo", Today()).Date();
}

AgeColumns ColumnsOf(const ReportValues& values)
{
    const int count = values.Integer("Edt_PeriodCount", 6);
    if (count > MostPeriods)
        values.Session.Refuse(TooManyColumns, 8941_tag);
    return BuildAgeColumns(values.Session, Day(values), std::max(count, 1),
                           std::max(values.Integer("Edt_PeriodLength", 1), 1),
                           AgeUnit(values.Integer("Cb_PeriodType", int(AgeUnit::Months))));
}

ReportColumns Columns(const ReportValues& values)
{
    ReportColumns columns{KeyColumn("Acc_ID"), TextColumn("Acc_Name", 1338_tag).AtLevel(5).Pinned(),
                          TextColumn("Acc_code", 243_tag), TextColumn("Client_Name", 134_tag).Hidden()};
    for (const AgeColumn& column : ColumnsOf(values).Columns.mid(1))
        columns << AmountColumn(column.Field, column.Caption).AtLevel(5).Dynamic();
    return columns;
}

struct AgeingQuery
{
    const Tu_session& Session;
    const ReportValues& Values;
    AgeColumns Ages;
    bool OwnCurrency;
    bool ByClient;  // clients share accounts and are told apart by their sub-account
    PostingSource Postings;
    Sql AccountConditions;

    TargetCurrency Target() const
    {
        return OwnCurrency ? TargetCurrency("currency.Cur_id", "currency.Cur_Equal") : Postings.Currency.Target();
    }

    Sql Converted(const AmountColumns& amount) const;
    Sql CurrencyJoins(const Sql& accountCurrency, const Sql& date) const;
    Sql Balances() const;
    Sql Relations() const;
    QList<Sql> Allocation() const;
    Sql Result() const;
};

const Sql Amount = "ifnull(mmdet_mm_val, acc_moneymoves.MM_Val)";
const Sql AmountDay = "ifnull(mmdet_mm_date, acc_moneymoves.mm_Date)";
// The account's own side: debit for Acc_direct 0.
const Sql Sign = "if(Acc_direct = 0, 1, -1)";

// A client's sub-account where the user may see the client, else 0: the sub-accounts of the clients whom he may not see
// are one row without a name, with what has no sub-account.
struct SeenSubAccount
{
    SeenSubAccount(const Tu_session& session, const Sql& column)
        : Joins(R"(left join client_accs seen_link on seen_link.Client_accId = {}
                   left join client seen_client on seen_client.Client_ID = seen_link.Client_Id {})",
                column, SeenClientConditions(session, "seen_client")),
          Id("if(seen_client.Client_ID is null, 0, {})", column)
    {
    }

    Sql Joins;
    Sql Id;
};

Sql IsDebt(const Sql& value)
{
    return Sql("(({} > 0 and Acc_direct = 0) or ({} < 0 and Acc_direct <> 0))", value, value);
}

Sql AgeingQuery::Converted(const AmountColumns& amount) const
{
    const Sql converted = Accounts::CorrectMMValForCurrency(Target(), {.CurBullTbl = "Currency_Bulletin"}, amount);
    return OwnCurrency ? Accounts::PostingAsCounted(*Session.Functions, converted, Target().CurId)
                       : Accounts::PostingAsCounted(*Session.Functions, converted, Postings.Currency.Id);
}

Sql AgeingQuery::CurrencyJoins(const Sql& accountCurrency, const Sql& date) const
{
    if (OwnCurrency)
        return Sql("join currency on currency.Cur_id = {}", accountCurrency) +
               Accounts::AddCurrBulletinjoin(date, "currency.cur_id");
    return Accounts::AddCurrBulletinjoin(date, Postings.Currency.Id);
}

Sql AgeingQuery::Balances() const
{
    const Sql value = Converted({Amount, "acc_moneymoves.cur_id", "acc_moneymoves.cur_equal"});
    QList<Sql> sums{"MM_Acc_Id"};
    for (const AgeColumn& column : Ages.Columns) {
        const Sql counted = column.Counts == AgeColumn::Both ? value
                            : column.Counts == AgeColumn::Debts
                                ? Sql("if({}, {}, 0)", IsDebt(Amount), value)
                                : Sql("if({}, {}, 0)", IsDebt(Sql("-{}", Amount)), value);
        sums << Sql("sum(if(true {}, {}, 0)) as {}", column.Days.Where(AmountDay), counted, Identifier(column.Field));
    }
    sums << "Acc_direct";
    const SeenSubAccount link(Session, "acc_moneymoves.Client_accid");
    if (ByClient)
        sums << Sql("{} as Client_accid", link.Id);
    Sql select("select {} from acc_moneymoves", Sql::Join(sums));
    select += R"(join acc_account on acc_account.Acc_Id = acc_moneymoves.MM_Acc_Id
                 join acc_bonds on acc_bonds.Bn_Id = acc_moneymoves.MM_Bn_Id
                 left join acc_mmdet on acc_mmdet.mmdet_mm_id = acc_moneymoves.mm_id)";
    select += SqlIf(ByClient, link.Joins);
    select += CurrencyJoins("acc_account.Cur_Id", OwnCurrency ? Sql("acc_moneymoves.mm_Date") : AmountDay);
    select += Postings.Where(Session) + AccountConditions;
    select += SqlIf(OwnCurrency, Accounts::CorrectCurrency("currency.Cur_id", "acc_bonds"));
    return select + Sql("group by acc_moneymoves.MM_Acc_Id{}", SqlIf(ByClient, Sql(", {}", link.Id)));
}

// What relations tie to the debts of each window, by the day of the voucher that pays.
Sql AgeingQuery::Relations() const
{
    const Sql value = Converted({"br_value", "bond_relations.br_Cur_id", "bond_relations.br_Cur_equal"});
    QList<Sql> sums{"bond_relations.br_accid as Acc_Id"};
    const SeenSubAccount link(Session, "bond_relations.br_Client_accid");
    if (ByClient)
        sums << Sql("{} as br_Client_accid", link.Id);
    for (const AgeColumn& window : Ages.Windows)
        sums << Sql("sum(if(true {}, {}, 0)) as {}", window.Days.Where("paying.mm_date"), value,
                    Identifier(window.Field));
    Sql paying(R"(select acc_account.Acc_Id, min(acc_moneymoves.mm_Date) as mm_date, acc_bonds.Bn_Id, acc_account.Cur_Id
                  from acc_moneymoves
                  join acc_bonds on acc_bonds.Bn_Id = acc_moneymoves.MM_Bn_Id
                  join acc_account on acc_account.Acc_Id = acc_moneymoves.MM_Acc_Id)");
    paying += Postings.Where(Session) + AccountConditions;
    paying +=
        Sql("and acc_bonds.Bn_Date <= {} group by acc_bonds.Bn_Id, acc_account.Acc_Id", DateToSql(Postings.Dates.To));
    Sql select("select {} from bond_relations join ({}) paying", Sql::Join(sums), paying);
    select += R"(on paying.Bn_Id = bond_relations.br_sbn_id and paying.Acc_Id = bond_relations.br_accid
                 join acc_bonds on acc_bonds.Bn_Id = bond_relations.br_fbn_id)";
    select += SqlIf(ByClient, link.Joins);
    select += CurrencyJoins("paying.Cur_Id", "paying.mm_date");
    select += Sql("where bond_relations.br_id <> 0 and acc_bonds.per_level <= {}", Session.user->per_level);
    select += SqlIf(OwnCurrency, Accounts::CorrectCurrency("currency.Cur_id", "acc_bonds"));
    if (const int subAccount = Values.Extra(Client.Name))
        select += Sql("and bond_relations.br_Client_accid = {}", subAccount);
    return select + Sql("group by bond_relations.br_accid{}", SqlIf(ByClient, Sql(", {}", link.Id)));
}

// From the oldest column to the youngest: the column takes its debts into the pool of open credits, less the credits
// that relations keep for younger debts, keeps what the pool cannot cover, and gives the kept credits back.
QList<Sql> AgeingQuery::Allocation() const
{
    QList<Sql> statements{"update accbal_temp set TempVal = daenbal"};
    const bool relations = Session.Options->ConsiderBondrelationinAG;
    for (int n = int(Ages.Columns.size()) - 2; n >= 1; --n) {
        const Identifier column(Ages.Columns[n + 1].Field);
        const auto withheld = [&](const Sql& sign) {
            QList<Sql> parts;
            Sql terms;
            for (int position = relations ? n - 1 : -1, count = 0; position >= 0; --position, ++count) {
                if (count > 0 && count % TermsPerStatement == 0) {
                    parts << terms;
                    terms = {};
                }
                terms += Sql("{} ({} * {})", sign, Sign, Identifier(Ages.Windows[position].Field));
            }
            parts << terms;
            return parts;
        };
        QList<Sql> first = withheld("+");
        statements << Sql("update accbal_temp set TempVal = TempVal + {} {}", column, first.takeFirst());
        for (const Sql& more : first)
            statements << Sql("update accbal_temp set TempVal = TempVal {}", more);
        // Left to right: the column reads the pool before the pool is emptied.
        statements << Sql("update accbal_temp set {} = if({}, TempVal, 0), TempVal = if({}, 0, TempVal)", column,
                          IsDebt("TempVal"), IsDebt("TempVal"));
        for (const Sql& back : withheld("-"))
            statements << SqlIf(!back.IsEmpty(), Sql("update accbal_temp set TempVal = TempVal {}", back));
    }
    return statements;
}

Sql AgeingQuery::Result() const
{
    const bool balanced = Values.Flag("Ch_ShowBalancedAccs");
    Sql select("select acc_account.Acc_Id as Acc_ID, {} as Acc_Name, {}, acc_account.Acc_code, accbal_temp.*",
               Session.NameColumn("acc_account.Acc_Name", "acc_account.Acc_ename"),
               ByClient ? Sql("{} as Client_Name", Session.NameColumn("client.Client_Name", "client.Client_EName"))
                        : Sql("'' as Client_Name"));
    select += Sql("from acc_account {} join accbal_temp on accbal_temp.MM_Acc_Id = acc_account.Acc_Id",
                  balanced ? Sql("left") : Sql("inner"));
    select += SqlIf(ByClient, Sql(R"(left join client_accs on client_accs.Client_accId = accbal_temp.Client_accid
                                     left join client on client.Client_Id = client_accs.Client_Id {})",
                                  SeenClientConditions(Session, "client")));
    select += "where true" + AccountConditions + SqlIf(!balanced, "and Bal <> 0");
    select += ComparisonControls{"GroupBox1", "cb_amtCondition", "edt_bal", 82_tag}.Where(Values, "abs(Bal)");
    return select + Sql("order by acc_account.Acc_code{}, acc_account.Acc_Id", SqlIf(ByClient, ", client.Client_Id"));
}

// The accounts of the clients of a delegate. One without clients of his own stands for the clients of his bills, whose
// accounts join the chosen ones instead of narrowing them.
struct DelegateAccounts
{
    Sql Where;
    IdList MoreChosen;
};

DelegateAccounts ReadDelegateAccounts(const ReportValues& values)
{
    const IdFilter delegate = Delegate.Read(values);
    if (!delegate)
        return {};
    auto& connection = *values.Session.Connection;
    if (connection.CheckIfQueryHaveResult(Sql("select 1 from client where salesman_id = {} limit 1", delegate.Id())))
        return {.Where = Sql("and acc_account.Acc_Id in (select Client_Acc_ID from client where salesman_id = {})",
                             delegate.Id())};
    const IdList billClients = connection.SelectIds(Sql(R"(select distinct Client_Acc_ID from client
                                                           where Client_ID in (select bill.Client_ID from bill
                                                                               where bill.Del_id = {}))",
                                                        delegate.Id()));
    // A delegate without bills either leaves no account.
    return {.MoreChosen = billClients.isEmpty() ? IdList{-1} : billClients};
}

Sql WhereAccounts(ReportPlan& plan, const ReportValues& values)
{
    const DelegateAccounts delegate = ReadDelegateAccounts(values);
    IdList chosen = ChosenAccounts.Read(values).Chosen;
    chosen.Add(delegate.MoreChosen);
    Sql where = WhereAccountTree(plan, chosen, "acc_account.Acc_Id");
    where += WhereClientGroupAccounts(values);
    if (const Sql custom = GetCustomFieldsConditionByCat(values, "TabCustomFields"); !custom.IsEmpty())
        where += Sql("and acc_account.Acc_Id in (select Client_Acc_ID from client where true {})", custom);
    // The client's own account, also where his sub-account narrows it.
    if (const IdFilter client = Client.Read(values))
        where += Sql("and acc_account.Acc_Id in (select Client_Acc_ID from client where Client_ID = {})", client.Id());
    where += delegate.Where;
    where += "and acc_account.Acc_Sons = 0 and acc_account.Acc_Type <> 1";
    return where + RightsConditions(values.Session, {RowsOf::Accounts});
}

ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    ReportPlan plan;
    AgeingQuery query{.Session = session,
                      .Values = values,
                      .Ages = ColumnsOf(values),
                      .OwnCurrency = values.Flag("Ch_ShowAccCur"),
                      .ByClient = session.Options->UseSameAccForClients,
                      .Postings = {.Currency = CurrencyControl().Read(values),
                                   .Dates = {{}, Day(values)},
                                   .Branch = BranchControl().Read(values),
                                   .State = PostedState::Posted},
                      .AccountConditions = WhereAccounts(plan, values)};
    Sql& conditions = query.Postings.Conditions;
    conditions += ChosenCostCentre.Read(values).Where("acc_moneymoves.MM_CC");
    if (const int subAccount = values.Extra(Client.Name))
        conditions += Sql("and acc_moneymoves.Client_accid = {}", subAccount);
    conditions += WhereBillsWithLines(session, Materials.Read(values).Chosen);

    const Sql key = query.ByClient ? Sql("MM_Acc_Id, Client_accid") : Sql("MM_Acc_Id");
    Sql windows;
    for (const AgeColumn& window : query.Ages.Windows)
        windows += Sql(", {} decimal(28, 10) not null default 0", Identifier(window.Field));
    plan.Table("accbal_temp", query.Balances(),
               Sql("primary key ({}), TempVal decimal(28, 10) not null default 0 {}", key, windows));
    if (session.Options->ConsiderBondrelationinAG) {
        const Sql relationKey = query.ByClient ? Sql("Acc_Id, br_Client_accid") : Sql("Acc_Id");
        plan.Table("bnrelations_temp", query.Relations(), Sql("primary key ({})", relationKey));
        QList<Sql> copies;
        for (const AgeColumn& window : query.Ages.Windows)
            copies << Sql("accbal_temp.{} = bnrelations_temp.{}", Identifier(window.Field), Identifier(window.Field));
        plan.Execute(Sql("update accbal_temp join bnrelations_temp on bnrelations_temp.Acc_Id = accbal_temp.MM_Acc_Id "
                         "{} set {}",
                         SqlIf(query.ByClient, "and bnrelations_temp.br_Client_accid = accbal_temp.Client_accid"),
                         Sql::Join(copies)));
    }
    for (const Sql& statement : query.Allocation())
        plan.Execute(statement);
    plan.Select = query.Result();
    return plan;
}

}  // namespace

AgeColumns BuildAgeColumns(const Tu_session& session, DateTime day, int count, int length, AgeUnit unit)
{
    const bool months = unit == AgeUnit::Months;
    const QString word = session.Text(months ? 1366_tag : 570_tag);
    // The start of the j-th period back, and the day before it, which ends the next older one.
    const auto start = [&](int j) { return months ? day.AddMonths(-j * length) : day.AddDays(1 - qint64(j) * length); };
    AgeColumns ages;
    ages.Columns << AgeColumn{{}, {{}, day}, "daenbal", AgeColumn::Credits}
                 << AgeColumn{session.Text(82_tag), {{}, day}, "Bal", AgeColumn::Both};
    for (int j = 1; j <= count; ++j) {
        // The youngest column ends on the day itself, so that a debt of that day has an age too.
        const DateTime end = j == 1 ? day : start(j - 1).AddDays(-1);
        ages.Columns << AgeColumn{QString("%1 %2").arg(length * j).arg(word), {start(j), end}, QString("f%1").arg(j)};
    }
    ages.Columns << AgeColumn{QString("%1 %2 %3").arg(session.Text(3434_tag)).arg(length * count).arg(word),
                              {{}, start(count).AddDays(-1)},
                              QString("f%1").arg(count + 1)};
    // What comes after the youngest column is empty now that it ends on the day; it stays for the shape of the sums.
    ages.Windows << AgeColumn{{}, {day.AddDays(1), day}, "r0"};
    for (int m = 1; m <= count + 1; ++m)
        ages.Windows << AgeColumn{{}, ages.Columns[m + 1].Days, QString("r%1").arg(m + 1)};
    return ages;
}

ReportUnit AccsAgesReport()
{
    return {.Id = 712, .Name = 8945_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
