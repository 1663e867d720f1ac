#include "reports/accounts/RunningBalance.h"

#include "accounts/AccFunctions.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

Sql SelectList(const NamedValues& columns)
{
    QList<Sql> items;
    for (const NamedValue& column : columns)
        items << Sql("{} as {}", column.Value, column.Name);
    return Sql::Join(items);
}

Sql InsertRows(const Sql& table, const NamedValues& columns, const Sql& source)
{
    QList<Sql> names, values;
    for (const NamedValue& column : columns) {
        names << column.Name;
        values << column.Value;
    }
    return Sql("insert into {} ({}) select {}", table, Sql::Join(names), Sql::Join(values)) + source;
}

namespace {

template <typename Rounded>
NamedValues RoundedAmounts(const PostingSource& source, const AmountColumns& amount, Rounded rounded)
{
    const auto converted = [&](const TargetCurrency& target, const RateSource& rate) {
        return rounded(TDc_AccFunctions::CorrectMMValForCurrency(target, rate, amount));
    };
    const auto ifOwn = [&](int currency, const Sql& value) {
        return source.OnlyOwnCurrency ? Sql("if({} = {}, {}, 0)", amount.CurIdFld, currency, value) : value;
    };

    const Sql value = converted(source.Currency.Target(), {.CurBullTbl = "Currency_Bulletin"});
    NamedValues amounts{{"MM_Val", value}, {"OwnVal", ifOwn(source.Currency.Id, value)}};
    for (int i = 0; i < source.OtherCurrencies.size(); ++i) {
        const CurRec& other = source.OtherCurrencies[i];
        amounts.append({Sql("MM_Val{}", i),
                        ifOwn(other.Cur_Id, converted({other.Cur_Id, other.Cur_Equal}, source.RateOfOther(i)))});
    }
    return amounts;
}

}  // namespace

NamedValues Amounts(const PostingSource& source, const AmountColumns& amount, int decimals)
{
    // Shown as it is: a half of the last place goes to the even digit, as the program rounds a figure.
    return RoundedAmounts(source, amount,
                          [decimals](const Sql& value) { return TDc_Functions::RoundValSql(value, decimals); });
}

NamedValues PostingAmounts(const Tu_session& session, const PostingSource& source)
{
    // To the extended decimals only, which the figures shown are rounded from again.
    const int decimals = session.Functions->GetRoundPRiceExtraDigits();
    return RoundedAmounts(source, {}, [decimals](const Sql& value) { return Sql("round({}, {})", value, decimals); });
}

NamedValues Summed(NamedValues amounts)
{
    for (NamedValue& amount : amounts)
        amount.Value = Sql("sum({})", amount.Value);
    return amounts;
}

NamedValues Rates(const PostingSource& source, const Sql& ownRate)
{
    NamedValues rates;
    for (int i = 0; i < source.OtherCurrencies.size(); ++i)
        rates.append({Sql("Cur_equal{}", i), TDc_AccFunctions::CorrectFieldCurEqual(ownRate, source.RateOfOther(i))});
    return rates;
}

Sql RunningSum(const Sql& value, const Sql& order)
{
    return Sql("sum({}) over (order by {} rows unbounded preceding)", value, order);
}

Sql RunningBalance(const PostingSource& source, const Sql& balanceOf, const Sql& order)
{
    const auto columns = [&](const Sql& suffix, const Sql& shown, const Sql& counted) {
        return Sql("greatest({}, 0) as madean{}, greatest(-{}, 0) as daen{}, if({} is null, null, {}) as bal{}", shown,
                   suffix, shown, suffix, shown, RunningSum(counted, order), suffix);
    };
    QList<Sql> items{columns({}, "OwnVal", balanceOf)};
    for (int i = 0; i < source.OtherCurrencies.size(); ++i)
        items << columns(Sql("{}", i), Sql("MM_Val{}", i), Sql("MM_Val{}", i));
    return Sql::Join(items);
}

ReportColumns OtherCurrencyColumns(const Tu_session& session, const TCurArray& currencies)
{
    ReportColumns columns;
    for (int i = 0; i < currencies.size(); ++i) {
        const auto column = [&](const char* name, Tag text) {
            return AmountColumn(name + QString::number(i), QString(session.Text(text) + u' ' + currencies[i].Cur_Code));
        };
        columns << column("madean", 79_tag) << column("daen", 81_tag) << column("bal", 82_tag)
                << column("Cur_equal", 276_tag);
    }
    return columns;
}
