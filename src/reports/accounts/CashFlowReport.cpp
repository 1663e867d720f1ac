#include "reports/accounts/CashFlowReport.h"

#include "accounts/AccFunctions.h"
#include "reports/DateBuckets.h"
#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/accounts/PostingSource.h"
#include "reports/accounts/RunningBalance.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

constexpr PeriodControls Dates{.From = "DT_Frm", .To = "Dt_To", .List = nullptr, .Level = 1};
constexpr PeriodLengthControls PeriodLength{.Group = "GroupBox4", .KindWhenMissing = RDTMonthly};
constexpr CurrencyControl Currency{.Level = 1};
constexpr auto CostCentre = Lookups::CostCentre.Named("Frm_cc").Captioned(1327_tag);
constexpr BranchControl Branch;
constexpr const char* AccountsFrame = "MutilIncomeAccs";
constexpr const char* AccountsOption = "MutilIncomeAccs";
constexpr int MostColumns = 400;
constexpr int TooManyColumns = 1731;

enum RowKind
{
    Opening = 1,
    InHeading,
    MoneyIn,
    MoneyOut,
    InTotal,
    InAndOpening,
    OutHeading,
    OutTotal,
    NetFlow,
    Closing,
};

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Dates.Add(form);
    PeriodLength.Add(form);
    Currency.Add(form);
    CostCentre.Add(form);
    Branch.Add(form);
    form.OpenGroup("RzGroupBox1", GroupLayout::CheckAndEdit);
    form.CheckBox("Ch_TreeLeve", 1446_tag, false, {.Level = 1});
    form.Integer("Edit_Level", {}, 1, {.Level = 1});
    form.CloseGroup();
    form.Page("TabSheet2", 1570_tag);
    form.MultiFrame(AccountsFrame, 1338_tag, SearchTag::FatherAccounts,
                    {.Level = 1, .Text = form.Session.Options->GetOption(AccountsOption, {})});
}

QList<TPeriods> Periods(const ReportValues& values)
{
    const QList<TPeriods> periods = DateBuckets(values.Session, Dates.Read(values), PeriodLength.Read(values),
                                                VisiblePostings(values.Session), "acc_moneymoves.mm_Date")
                                        .Periods;
    if (periods.size() > MostColumns)
        values.Session.Refuse(TooManyColumns, 8941_tag);
    return periods;
}

ReportColumns Columns(const ReportValues& values)
{
    ReportColumns columns{KeyColumn("Acc_Id"), KeyColumn("RecType"), TextColumn("acc_name", 1338_tag).AtLevel(5)};
    const QList<TPeriods> periods = Periods(values);
    for (int i = 0; i < periods.size(); ++i)
        columns << AmountColumn(QString("Sub%1").arg(i), periods[i].Cap).AtLevel(5).Dynamic();
    return columns << AmountColumn("Total", 123_tag).AtLevel(5);
}

Identifier Sub(int i)
{
    return Identifier(QString("sub%1").arg(i));
}

Sql Kinds(std::initializer_list<RowKind> kinds)
{
    QList<Sql> list;
    for (const RowKind kind : kinds)
        list << Sql("{}", int(kind));
    return Sql("({})", Sql::Join(list));
}

class CashFlow
{
public:
    CashFlow(const ReportValues& values, ReportPlan& plan, const IdList& accounts)
        : FSession(values.Session), FPlan(plan), FPeriods(Periods(values)),
          FDigits(values.Session.Functions->GetRoundPRiceExtraDigits())
    {
        const Tu_session& session = values.Session;
        const DateRange range = Dates.Read(values);
        FPostings = {.Currency = Currency.Read(values), .Dates = {{}, range.To}, .State = PostedState::Posted};
        FFrom = range.From;
        // The branch's own vouchers, without those of its sub-branches.
        const int branch = values.Integer(Branch.Name);
        FWhere = FPostings.Where(session) + SqlIf(branch > 0, Sql("and bond_brid = {}", branch));
        FWhere += CostCentre.Read(values).Where("acc_moneymoves.MM_CC");
        FWhere += RightsConditions(session, {RowsOf::Accounts}) + WhereAccountTree(plan, accounts);
        FShown = ShowPostings(plan, session, FPostings, Accounts, FWhere);
        FLevel = values.Flag("Ch_TreeLeve") ? std::max(0, values.Integer("Edit_Level", 1)) : 0;

        QList<Sql> columns{"Row_No int not null auto_increment primary key", "RecType int", "acc_id int",
                           "acc_code varchar(100)", "acc_name varchar(300)"};
        for (int i = 0; i < FPeriods.size(); ++i)
            columns << Sql("{} decimal(50, 16)", Sub(i));
        columns << "Total decimal(50, 16)";
        plan.EmptyTable("tbl_TEMP1", Sql::Join(columns));
    }

    void Heading(RowKind kind, Tag text)
    {
        FPlan.Execute(Sql("insert into tbl_TEMP1 (RecType, acc_name) values ({}, {})", int(kind), FSession.Text(text)));
    }

    // Each posting counts as the ledger shows it, at the cent and a bill's cents folded into its rows. The opening of
    // a period is all that is earlier than its first day.
    void OpeningRow()
    {
        QList<Sql> columns, sums;
        for (int i = 0; i < FPeriods.size(); ++i) {
            columns << Sql("{}", Sub(i));
            sums << Sql("ifnull(sum(if(acc_moneymoves.mm_Date < {}, {}, 0)), 0)", DateToSql(FPeriods[i].FrmDate),
                        FShown.Value);
        }
        FPlan.Execute(Sql("insert into tbl_TEMP1 (RecType, acc_id, acc_code, acc_name, {}, Total) "
                          "select {}, 0, '', {}, {}, 0 {} {} {} {}",
                          Sql::Join(columns), int(Opening), FSession.Text(1305_tag), Sql::Join(sums), FPostings.From(),
                          Accounts, FShown.Join, FWhere));
    }

    // The money in or out of the period, by counter account. A posting without one is kept, under tag 3526.
    void Flows(RowKind kind)
    {
        const Sql side = kind == MoneyIn ? FShown.Debit : FShown.Credit;
        const Sql none = Sql("{}", FSession.Text(3526_tag));
        QList<Sql> sums, columns, regrouped;
        for (int i = 0; i < FPeriods.size(); ++i) {
            const DateRange days{FPeriods[i].FrmDate, FPeriods[i].ToDate};
            sums << Sql("sum(if(true {}, {}, 0)) as {}", days.Where("acc_moneymoves.mm_Date"), FShown.Value, Sub(i));
            columns << Sql("{}", Sub(i));
            regrouped << Sql("sum({}) as {}", Sub(i), Sub(i));
        }
        // The id of a counter account only where its name is shown: the others are one row with the postings without.
        Sql select("select ifnull({}, {}) as RAccName, ifnull(min(acc_account1.Acc_Id), 0) as MM_RAcc_Id, "
                   "ifnull(min(acc_account1.acc_code), '') as acc_code, min(acc_account1.acc_domain) as acc_domain, {}",
                   FSession.NameColumn("acc_account1.Acc_Name", "acc_account1.Acc_ename"), none, Sql::Join(sums));
        select += FPostings.From() + Accounts + FShown.Join;
        select += Sql("left join acc_account acc_account1 on acc_account1.Acc_Id = acc_moneymoves.MM_RAcc_Id {}",
                      RightsConditions(FSession, {{RowsOf::Accounts, "acc_account1"}}));
        select += FWhere;
        select += SqlIf(!FFrom.IsZero(), Sql("and acc_moneymoves.mm_Date >= {}", DateToSql(FFrom)));
        // A bill's cents, folded into its rows, are no rows of their own.
        select += Sql("and {} and {} <> 0 group by RAccName", side, FShown.Value);
        FPlan.Table("CashFlow_TEMP", select);
        Sql source = "CashFlow_TEMP";
        if (FLevel > 0) {
            // Each counter account adds up into its ancestor at the level, or stands as itself above it; the postings
            // without one stay a row of their own, and so do those of an ancestor that the user may not see.
            FPlan.Table("CashFlowFather_TEMP",
                        Sql("select ifnull({}, {}) as RAccName, ifnull(min(acc1.Acc_Id), 0) as MM_RAcc_Id, "
                            "ifnull(min(acc1.acc_code), '') as acc_code, {} from CashFlow_TEMP "
                            "left join acc_account acc1 on "
                            "acc1.acc_domain = substring_index(CashFlow_TEMP.acc_domain, '.', {}) {} "
                            "group by acc1.Acc_Id",
                            FSession.NameColumn("acc1.Acc_Name", "acc1.Acc_ename"), none, Sql::Join(regrouped), FLevel,
                            RightsConditions(FSession, {{RowsOf::Accounts, "acc1"}})));
            source = "CashFlowFather_TEMP";
        }
        FPlan.Execute(Sql("insert into tbl_TEMP1 (RecType, acc_id, acc_code, acc_name, {}, Total) "
                          "select {}, MM_RAcc_Id, acc_code, RAccName, {}, 0 from {} "
                          "order by acc_code = '', acc_code, RAccName",
                          Sql::Join(columns), int(kind), Sql::Join(columns), source));
    }

    void Sum(RowKind target, const Sql& kinds)
    {
        QList<Sql> sums, sets;
        for (int i = 0; i < FPeriods.size(); ++i) {
            const Identifier variable(QString("cashflow%1").arg(i));
            sums << Sql("ifnull(round(sum(ifnull({}, 0)), {}), 0)", Sub(i), FDigits);
            sets << Sql("{} = @{}", Sub(i), variable);
        }
        if (FPeriods.isEmpty())
            return;
        QList<Sql> variables;
        for (int i = 0; i < FPeriods.size(); ++i)
            variables << Sql("@{}", Identifier(QString("cashflow%1").arg(i)));
        FPlan.Execute(
            Sql("select {} into {} from tbl_TEMP1 where RecType in {}", Sql::Join(sums), Sql::Join(variables), kinds));
        FPlan.Execute(Sql("update tbl_TEMP1 set {} where RecType = {}", Sql::Join(sets), int(target)));
    }

    void Totals(const Sql& kinds)
    {
        QList<Sql> subs{"0"};
        for (int i = 0; i < FPeriods.size(); ++i)
            subs << Sql("ifnull({}, 0)", Sub(i));
        FPlan.Execute(Sql("update tbl_TEMP1 set Total = round({}, {}) where RecType in {}", Sql::Join(subs, " + "),
                          FDigits, kinds));
    }

    // Money out shows positive, once every sum is made.
    void TurnOut()
    {
        QList<Sql> sets{"Total = -Total"};
        for (int i = 0; i < FPeriods.size(); ++i)
            sets << Sql("{} = -{}", Sub(i), Sub(i));
        FPlan.Execute(Sql("update tbl_TEMP1 set {} where RecType in {}", Sql::Join(sets), Kinds({MoneyOut, OutTotal})));
    }

private:
    const Sql Accounts = "join acc_account on acc_account.Acc_Id = MM_Acc_Id";

    const Tu_session& FSession;
    ReportPlan& FPlan;
    const QList<TPeriods> FPeriods;
    const int FDigits;
    PostingSource FPostings;
    DateTime FFrom;
    Sql FWhere;
    ShownPostings FShown;
    int FLevel = 0;
};

ReportPlan Plan(const ReportValues& values)
{
    Tu_session& session = values.Session;
    const IdList accounts = values.Ids(AccountsFrame);
    QStringList list;
    for (const int id : accounts)
        list << QString::number(id);
    session.Options->SaveOption(AccountsOption, list.join(','));
    if (values.Integer(Currency.Name, BasicCurrencyId) == 0)
        session.Refuse(1255, 2880_tag, 135_tag);
    if (accounts.isEmpty())
        session.Refuse(1256, 2880_tag, 2881_tag, 1570_tag);

    ReportPlan plan;
    CashFlow flow(values, plan, accounts);
    flow.OpeningRow();
    flow.Heading(InHeading, 3527_tag);
    flow.Flows(MoneyIn);
    flow.Heading(InTotal, 3528_tag);
    flow.Sum(InTotal, Kinds({MoneyIn}));
    flow.Heading(InAndOpening, 82_tag);
    flow.Sum(InAndOpening, Kinds({InTotal, Opening}));
    flow.Heading(OutHeading, 3529_tag);
    flow.Flows(MoneyOut);
    flow.Heading(OutTotal, 3530_tag);
    flow.Sum(OutTotal, Kinds({MoneyOut}));
    flow.Heading(NetFlow, 3531_tag);
    flow.Sum(NetFlow, Kinds({MoneyIn, MoneyOut}));
    flow.Heading(Closing, 82_tag);
    flow.Sum(Closing, Kinds({NetFlow, Opening}));
    flow.Totals(Kinds({MoneyIn, MoneyOut, InTotal, OutTotal, NetFlow}));
    flow.TurnOut();
    plan.Select = "select * from tbl_TEMP1 order by Row_No";
    return plan;
}

}  // namespace

ReportUnit CashFlowReport()
{
    return {.Id = 361, .Name = 1569_tag, .Form = Form, .Columns = Columns, .Plan = Plan, .CallingThreadOnly = true};
}
