// The trial balance of the whole chart, the debt ageing of every client, the inactive accounts of a day and the
// comparison of the months of the year, in the large company, each against a bare statement that gives the same
// figures.
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "reports/BC_Report.h"

#include <QJsonArray>

namespace {

constexpr int TrialBalanceReport = 30;
constexpr int DebtAgeingReport = 712;
constexpr int BalanceSheetReport = 33;
constexpr int InactiveAccountsReport = 711;
constexpr int ComparisonReport = 714;
constexpr int DebitRows = 0, CreditRows = 1;          // of the comparison
constexpr int AssetsAccount = 10, StockAccount = 18;  // of the template's chart
constexpr int DebitTotalRow = 5, CreditTotalRow = 10;

const DateTime FirstDay = DateTime::FromDate(BenchCompany::Year, 1, 1);
const DateTime LastDay = DateTime::FromDate(BenchCompany::Year, 12, 31);

Extended Sum(const QJsonArray& rows, const QString& field)
{
    Extended sum = 0;
    for (const QJsonValue& row : rows)
        sum += row[field].toDouble();
    return sum;
}

void Check(const QString& what, Extended ours, Extended reference)
{
    if (std::abs(ours - reference) > 0.01L)
        throw Exception(QString("%1 differ: %2 against %3").arg(what).arg(double(ours)).arg(double(reference)));
}

QJsonArray RunReport(int id, const std::function<void(TJsonHelper&)>& set, int fewestRows = 100)
{
    TBC_Report report(BenchSession(CompanySize::Large), id);
    report.get_param_search();
    set(report.json);
    QJsonObject result;
    if (!report.DoSearch(&result) || result["DATA"].toArray().size() < fewestRows)
        throw Exception(QString("Report %1 lacks rows").arg(id));
    return result["DATA"].toArray();
}

// Every account of every level, parents too, with the sums of its subtree.
std::pair<Extended, Extended> TrialBalance()
{
    const QJsonArray rows = RunReport(TrialBalanceReport, [](TJsonHelper& form) {
        form.GetControl("DFrom")->SetValue(FirstDay);
        form.GetControl("DTo")->SetValue(LastDay);
    });
    return {Sum(rows, "MAllBal") - Sum(rows, "DAllBal"), Sum(rows, "Madean")};
}

std::pair<Extended, Extended> TrialBalanceReference()
{
    Tconnection& connection = *BenchSession(CompanySize::Large).Connection;
    const TQuery rows = connection.Query(Sql(R"(
        with leaves as (select MM_Acc_Id, acc_domain, sum(greatest(MM_Val, 0)) as debit, sum(MM_Val) as balance
                        from acc_moneymoves
                        join acc_bonds on acc_bonds.Bn_Id = acc_moneymoves.MM_Bn_Id
                        join acc_account on acc_account.Acc_Id = acc_moneymoves.MM_Acc_Id
                        where bn_isposted = 'Y' and mm_Date between {} and {}
                        group by MM_Acc_Id)
        select ancestor.Acc_Id, sum(debit) as debit, sum(balance) as balance
        from leaves
        join (select 1 as level_no union all select 2 union all select 3 union all select 4) levels
          on levels.level_no <= char_length(leaves.acc_domain) - char_length(replace(leaves.acc_domain, '.', '')) + 1
        straight_join acc_account ancestor on ancestor.acc_domain = substring_index(leaves.acc_domain, '.', level_no)
        group by ancestor.Acc_Id
        having round(sum(balance), 2) <> 0)",
                                             DateToSql(FirstDay), DateToSql(LastDay)));
    Extended balance = 0, debit = 0;
    for (const Row& row : rows) {
        balance += row["balance"].AsFloat();
        debit += row["debit"].AsFloat();
    }
    return {balance, debit};
}

// The youngest and the oldest of the default columns, months back from the last day.
std::pair<Extended, Extended> Ageing()
{
    const QJsonArray rows =
        RunReport(DebtAgeingReport, [](TJsonHelper& form) { form.GetControl("DTo")->SetValue(LastDay); });
    return {Sum(rows, "Bal"), Sum(rows, "f1") + Sum(rows, "f7")};
}

// The same first in, first out in one pass: a column keeps what is left of its debts once the credits have paid all
// that is older.
std::pair<Extended, Extended> AgeingReference()
{
    Tconnection& connection = *BenchSession(CompanySize::Large).Connection;
    QList<Sql> columns;
    const auto start = [](int months) { return DateToSql(LastDay.AddMonths(-months)); };
    for (int j = 1; j <= 6; ++j)
        columns << Sql("sum(if(mm_Date between {} and {} and sign * MM_Val > 0, MM_Val, 0)) as f{}", start(j),
                       j == 1 ? DateToSql(LastDay) : DateToSql(LastDay.AddMonths(1 - j).AddDays(-1)), j);
    columns << Sql("sum(if(mm_Date < {} and sign * MM_Val > 0, MM_Val, 0)) as f7", start(6));
    const TQuery rows = connection.Query(Sql(R"(
        with sums as (select MM_Acc_Id, sign, sum(MM_Val) as Bal, sum(if(sign * MM_Val < 0, MM_Val, 0)) as credits, {}
                      from (select acc_moneymoves.*, if(Acc_direct = 0, 1, -1) as sign
                            from acc_moneymoves
                            join acc_bonds on acc_bonds.Bn_Id = acc_moneymoves.MM_Bn_Id
                            join acc_account on acc_account.Acc_Id = acc_moneymoves.MM_Acc_Id
                            where bn_isposted = 'Y' and mm_Date <= {} and Acc_Sons = 0 and Acc_Type <> 1) postings
                      group by MM_Acc_Id, sign
                      having Bal <> 0)
        select Bal, sign * greatest(0, least(sign * f1, sign * (f1 + f2 + f3 + f4 + f5 + f6 + f7 + credits))) as young,
               sign * greatest(0, sign * (f7 + credits)) as old
        from sums)",
                                             Sql::Join(columns), DateToSql(LastDay)));
    Extended balance = 0, ends = 0;
    for (const Row& row : rows) {
        balance += row["Bal"].AsFloat();
        ends += row["young"].AsFloat() + row["old"].AsFloat();
    }
    return {balance, ends};
}

// The balance sheet in one list, its stock valued at the last day: the two sides' totals.
std::pair<Extended, Extended> BalanceSheet()
{
    const QJsonArray rows = RunReport(
        BalanceSheetReport,
        [](TJsonHelper& form) {
            form.GetControl("DT_Frm")->SetValue(FirstDay);
            form.GetControl("Dt_To")->SetValue(LastDay);
            form.GetControl("Cb_BalanceStyle")->SetValue(0);
            form.GetControl("ch_enabletreelevel")->SetValue(true);
            form.GetControl("Edit_Level")->SetValue(3);
            form.GetControl("Frm_asset")->SetValue(AssetsAccount);
            form.GetControl("frm_lastpermotAcc")->SetValue(StockAccount);
        },
        10);
    Extended debit = 0, credit = 0;
    for (const QJsonValue& row : rows) {
        if (row["RecType"].toInt() == DebitTotalRow)
            debit = row["AccBal"].toDouble();
        if (row["RecType"].toInt() == CreditTotalRow)
            credit = row["AccBal"].toDouble();
    }
    return {debit, credit};
}

// The accounts without a posting on the last day, nearly all of them, with the sides of all their postings at the cent.
std::pair<Extended, Extended> InactiveAccounts()
{
    const QJsonArray rows = RunReport(InactiveAccountsReport, [](TJsonHelper& form) {
        form.GetControl("DFrom")->SetValue(LastDay);
        form.GetControl("DTo")->SetValue(LastDay);
    });
    return {Sum(rows, "acc_madean"), Sum(rows, "acc_daen")};
}

std::pair<Extended, Extended> InactiveAccountsReference()
{
    Tconnection& connection = *BenchSession(CompanySize::Large).Connection;
    const TQuery rows = connection.Query(Sql(R"(
        with active as (select distinct MM_Acc_Id from acc_moneymoves
                        join acc_bonds on acc_bonds.Bn_Id = acc_moneymoves.MM_Bn_Id
                        where mm_Date >= {} and mm_Date < {})
        select sum(if(round(MM_Val, 2) > 0, round(MM_Val, 2), 0)) as debit,
               sum(if(round(MM_Val, 2) < 0, -round(MM_Val, 2), 0)) as credit
        from acc_account
        join acc_moneymoves on acc_moneymoves.MM_Acc_Id = acc_account.Acc_Id
        join acc_bonds on acc_bonds.Bn_Id = acc_moneymoves.MM_Bn_Id
        where acc_account.Acc_Sons = 0 and acc_account.Acc_Type <> 1 and bn_isposted = 'Y'
          and acc_account.Acc_Id not in (select MM_Acc_Id from active)
        group by acc_account.Acc_Id)",
                                             DateToSql(LastDay), DateToSql(LastDay.AddDays(1))));
    Extended debit = 0, credit = 0;
    for (const Row& row : rows) {
        debit += row["debit"].AsFloat();
        credit += row["credit"].AsFloat();
    }
    return {debit, credit};
}

// Every account's debits, credits and balance in each month of the year, before it and in all: the year's debits and
// credits.
std::pair<Extended, Extended> Comparison()
{
    const QJsonArray rows = RunReport(ComparisonReport, [](TJsonHelper& form) {
        form.GetControl("DFrom")->SetValue(FirstDay);
        form.GetControl("DTo")->SetValue(LastDay);
    });
    Extended debit = 0, credit = 0;
    for (const QJsonValue& row : rows) {
        if (row["Acc_ValTypeID"].toVariant().toInt() == DebitRows)
            debit += row["totalbal"].toDouble();
        if (row["Acc_ValTypeID"].toVariant().toInt() == CreditRows)
            credit += row["totalbal"].toDouble();
    }
    return {debit, credit};
}

std::pair<Extended, Extended> ComparisonReference()
{
    Tconnection& connection = *BenchSession(CompanySize::Large).Connection;
    QList<Sql> columns;
    for (int month = 1; month <= 12; ++month) {
        const Sql in("mm_Date >= {} and mm_Date < {}", DateToSql(FirstDay.AddMonths(month - 1)),
                     DateToSql(FirstDay.AddMonths(month)));
        columns << Sql("sum(if({} and shown > 0, shown, 0)) as d{}, sum(if({} and shown < 0, -shown, 0)) as c{}, "
                       "sum(if({}, MM_Val, 0)) as b{}",
                       in, month, in, month, in, month);
    }
    const TQuery rows = connection.Query(Sql(R"(
        select MM_Acc_Id, sum(if(shown > 0, shown, 0)) as debit, sum(if(shown < 0, -shown, 0)) as credit,
               sum(MM_Val) as balance, {}
        from (select MM_Acc_Id, mm_Date, MM_Val, round(MM_Val, 2) as shown
              from acc_moneymoves
              join acc_bonds on acc_bonds.Bn_Id = acc_moneymoves.MM_Bn_Id
              join acc_account on acc_account.Acc_Id = acc_moneymoves.MM_Acc_Id
              where bn_isposted = 'Y' and mm_Date < {}) postings
        group by MM_Acc_Id)",
                                             Sql::Join(columns), DateToSql(LastDay.AddDays(1))));
    Extended debit = 0, credit = 0;
    for (const Row& row : rows) {
        debit += row["debit"].AsFloat();
        credit += row["credit"].AsFloat();
    }
    return {debit, credit};
}

const Benchmark BalanceSheetBench("report-balance-sheet", [] {
    const auto [debit, credit] = BalanceSheet();
    Check("The two sides", debit, -credit);
    Compare(
        "report-balance-sheet", [] { BalanceSheet(); }, [] { TrialBalance(); });
});

const Benchmark TrialBalanceBench("report-trial-balance", [] {
    const auto [balance, debit] = TrialBalance();
    const auto [referenceBalance, referenceDebit] = TrialBalanceReference();
    Check("The balances", balance, referenceBalance);
    Check("The debits", debit, referenceDebit);
    Compare(
        "report-trial-balance", [] { TrialBalance(); }, [] { TrialBalanceReference(); });
});

const Benchmark InactiveAccountsBench("report-inactive-accounts", [] {
    const auto [debit, credit] = InactiveAccounts();
    const auto [referenceDebit, referenceCredit] = InactiveAccountsReference();
    Check("The debits", debit, referenceDebit);
    Check("The credits", credit, referenceCredit);
    Compare(
        "report-inactive-accounts", [] { InactiveAccounts(); }, [] { InactiveAccountsReference(); });
});

const Benchmark ComparisonBench("report-comparison", [] {
    const auto [debit, credit] = Comparison();
    const auto [referenceDebit, referenceCredit] = ComparisonReference();
    Check("The debits", debit, referenceDebit);
    Check("The credits", credit, referenceCredit);
    Compare(
        "report-comparison", [] { Comparison(); }, [] { ComparisonReference(); });
});

const Benchmark AgeingBench("report-debt-ageing", [] {
    const auto [balance, ends] = Ageing();
    const auto [referenceBalance, referenceEnds] = AgeingReference();
    Check("The balances", balance, referenceBalance);
    Check("The youngest and oldest debts", ends, referenceEnds);
    Compare(
        "report-debt-ageing", [] { Ageing(); }, [] { AgeingReference(); });
});

}  // namespace
