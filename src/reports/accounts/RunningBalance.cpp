#include "reports/accounts/RunningBalance.h"

#include "accounts/AccFunctions.h"
#include "accounts/functions/AccFunctionTypes.h"
#include "reports/ReportPlan.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/records/VoucherOrigin.h"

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
    const auto converted = [&](int currency, const TargetCurrency& target, const RateSource& rate) {
        return rounded(TDc_AccFunctions::CorrectMMValForCurrency(target, rate, amount), currency);
    };
    const auto ifOwn = [&](int currency, const Sql& value) {
        return source.OnlyOwnCurrency ? Sql("if({} = {}, {}, 0)", amount.CurIdFld, currency, value) : value;
    };

    const Sql value = converted(source.Currency.Id, source.Currency.Target(), {.CurBullTbl = "Currency_Bulletin"});
    NamedValues amounts{{"MM_Val", value}, {"OwnVal", ifOwn(source.Currency.Id, value)}};
    for (int i = 0; i < source.OtherCurrencies.size(); ++i) {
        const CurRec& other = source.OtherCurrencies[i];
        amounts.append({Sql("MM_Val{}", i), ifOwn(other.Cur_Id, converted(other.Cur_Id, {other.Cur_Id, other.Cur_Equal},
                                                                          source.RateOfOther(i)))});
    }
    return amounts;
}

}  // namespace

NamedValues Amounts(const PostingSource& source, const AmountColumns& amount, int decimals)
{
    // Shown as it is: a half of the last place goes to the even digit, as the program rounds a figure.
    return RoundedAmounts(source, amount,
                          [decimals](const Sql& value, int) { return TDc_Functions::RoundValSql(value, decimals); });
}

NamedValues PostingAmounts(const Tu_session& session, const PostingSource& source)
{
    const TDc_Functions& functions = *session.Functions;
    return RoundedAmounts(source, {}, [&functions](const Sql& value, int currency) {
        return TDc_AccFunctions::PostingAsCounted(functions, value, currency);
    });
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

Sql IsBillCent()
{
    return Sql("(acc_moneymoves.mm_curdiff = 'Y' and (acc_bonds.Bn_Orgin2 = {} or acc_moneymoves.MM_BD_ID = {}))",
               VoucherOrigin::Bill, PostingLink::BasicCents);
}

void FoldBillCents(ReportPlan& plan, const Tu_session& session, const CentFolding& folding)
{
    const Sql& rows = folding.Table;
    const auto matching = [&](const Sql& other) {
        QList<Sql> conditions;
        for (const Sql& column : folding.Group)
            conditions << Sql("{}.{} = {}.{}", other, column, rows, column);
        return Sql::Join(conditions, " and ");
    };
    const auto qualified = [&](const Sql& table) {
        QList<Sql> columns;
        for (const Sql& column : folding.Group)
            columns << Sql("{}.{}", table, column);
        return Sql::Join(columns);
    };
    const Sql group = qualified(rows);
    const int digits = session.Functions->GetRoundPriceDigits();
    const auto cents = [&](const Sql& value) { return TDc_Functions::RoundValSql(value, digits); };
    // Where only what was written in the basic currency shows, a row in another one shows nothing, its cents neither.
    const auto shown = [&](const Sql& value) {
        return Sql("if({}.OwnVal = {}.MM_Val, {}, {}.OwnVal)", rows, rows, value, rows);
    };

    plan.Table("Cent_TEMP",
               Sql("select {}, sum(MM_Val) as cent_value from {} where IsCent = 1 group by {}", group, rows, group));
    // The taker keeps what the group comes to, to the last place: at the cent where its voucher brought the account
    // there, and no sum changes.
    plan.Table("Fold_TEMP", Sql(R"(select {}, fold_taker, whole + cent_value as fold_whole
                                   from (select {}, {}.{} as fold_taker, cent_value,
                                                row_number() over (partition by {} order by {}) as place,
                                                sum({}.MM_Val) over (partition by {}) as whole
                                         from {} join Cent_TEMP on {} where {}.IsCent = 0) ranked
                                   where place = 1)",
                                qualified("ranked"), group, rows, folding.Posting, group, folding.TakerOrder, rows,
                                group, rows, matching("Cent_TEMP"), rows));
    plan.Execute(Sql(R"(update {} join Fold_TEMP on {} set {}.OwnVal = {}, {}.MM_Val = {}
                        where {}.IsCent = 0 and {}.{} <> fold_taker)",
                     rows, matching("Fold_TEMP"), rows, shown(cents(Sql("{}.MM_Val", rows))), rows,
                     cents(Sql("{}.MM_Val", rows)), rows, rows, folding.Posting));
    plan.Table("Folded_TEMP", Sql(R"(select {}, sum({}.MM_Val) as folded_others from {} join Fold_TEMP on {}
                                     where {}.IsCent = 0 and {}.{} <> fold_taker group by {})",
                                  group, rows, rows, matching("Fold_TEMP"), rows, rows, folding.Posting, group));
    const Sql taken = "fold_whole - ifnull(folded_others, 0)";
    plan.Execute(Sql(R"(update {} join Fold_TEMP on {} and {}.{} = fold_taker left join Folded_TEMP on {}
                        set {}.OwnVal = {}, {}.MM_Val = {} where {}.IsCent = 0)",
                     rows, matching("Fold_TEMP"), rows, folding.Posting, matching("Folded_TEMP"), rows, shown(taken),
                     rows, taken, rows));
    plan.Execute(
        Sql("delete {} from {} join Fold_TEMP on {} where {}.IsCent = 1", rows, rows, matching("Fold_TEMP"), rows));
}

CentFolding VoucherAccountFolding(const Sql& table)
{
    return {.Table = table,
            .Group = {"MM_Bn_Id", "MM_Acc_Id"},
            .Posting = "MM_Id",
            .TakerOrder = "abs(MM_Val) desc, MM_Id"};
}

ShownPostings ShowPostings(ReportPlan& plan, const Tu_session& session, const PostingSource& source, const Sql& joins,
                           const Sql& where, const Sql& centre)
{
    const Sql value = source.Value(session);
    const auto cents = [&](const Sql& shown) {
        return TDc_Functions::RoundValSql(shown, session.Functions->GetRoundPriceDigits());
    };
    // In another currency the cents are not read, and no row takes them.
    if (source.Currency.Id != BasicCurrencyId)
        return {.Value = cents(value), .Debit = "acc_moneymoves.MM_Val > 0", .Credit = "acc_moneymoves.MM_Val < 0"};
    // Only the vouchers that have cents are folded: those of bills in another currency, and the other vouchers whose
    // cent postings their code finds by its index; the other postings show their own value at the cent. The bills are
    // far fewer than the postings, which no index finds by the mark of a gift's cents. The bills are read first and
    // each finds its voucher by the index of the origin: read the other way, every voucher of a bill looks for its
    // bill, which took most of the time of this table.
    plan.Table("CentBonds_TEMP",
               Sql("select acc_bonds.Bn_Id as cent_bond from bill straight_join acc_bonds on acc_bonds.Bn_Orgin2 = {} "
                   "and acc_bonds.Bn_OrginId = bill.Bill_ID where bill.Cur_Id <> {} "
                   "union select MM_Bn_Id from acc_moneymoves where MM_BD_ID = {} and mm_curdiff = 'Y'",
                   VoucherOrigin::Bill, BasicCurrencyId, PostingLink::BasicCents),
               "primary key (cent_bond)");
    plan.Table("Shown_TEMP",
               Sql("select acc_moneymoves.MM_Id, MM_Bn_Id, MM_Acc_Id, {} as Row_CC, {} as MM_Val, {} as OwnVal, "
                   "{} as IsCent {} {} join CentBonds_TEMP on CentBonds_TEMP.cent_bond = acc_moneymoves.MM_Bn_Id {}",
                   centre.IsEmpty() ? Sql("0") : centre, value, value, IsBillCent(), source.FromForOwnValues(), joins,
                   where),
               "primary key (MM_Id), MM_Val decimal(50, 16), OwnVal decimal(50, 16)");
    CentFolding folding = VoucherAccountFolding("Shown_TEMP");
    // A row of a cost centre takes the cents of that centre alone, as the ledger of the centre shows them.
    if (!centre.IsEmpty())
        folding.Group << "Row_CC";
    FoldBillCents(plan, session, folding);
    plan.Table("ShownValue_TEMP",
               Sql("select MM_Id as shown_posting, {} as shown_value from Shown_TEMP", cents("Shown_TEMP.MM_Val")),
               "primary key (shown_posting)");
    // A folded cent is no row any more; a cent whose voucher has no other row on its account shows as it is. Its side
    // is that of the posting where the folding leaves it. A posting in the basic currency is its own value, which
    // rounds without the conversion, and most often is at the cent already.
    const Sql side = "ifnull(ShownValue_TEMP.shown_value, acc_moneymoves.MM_Val)";
    const int digits = session.Functions->GetRoundPriceDigits();
    const Sql atTheCent = Sql("if(acc_moneymoves.MM_Val = round(acc_moneymoves.MM_Val, {}), acc_moneymoves.MM_Val, {})",
                              digits, cents("acc_moneymoves.MM_Val"));
    const Sql shown = Sql("ifnull(ShownValue_TEMP.shown_value, if({}, 0, if(acc_moneymoves.Cur_Id = {}, {}, {})))",
                          IsBillCent(), BasicCurrencyId, atTheCent, cents(value));
    // Nearly every posting is one of the basic currency, at the cent, of no folded voucher and no cent: it is tested
    // for first, in one condition, and shows its own value without the steps above, which give that value too.
    const Sql plain =
        Sql("ShownValue_TEMP.shown_value is null and acc_moneymoves.Cur_Id = {} and "
            "acc_moneymoves.mm_curdiff <> 'Y' and acc_moneymoves.MM_Val = round(acc_moneymoves.MM_Val, {})",
            BasicCurrencyId, digits);
    return {.Join = "left join ShownValue_TEMP on ShownValue_TEMP.shown_posting = acc_moneymoves.MM_Id",
            .Value = Sql("if({}, acc_moneymoves.MM_Val, {})", plain, shown),
            .Debit = Sql("{} > 0", side),
            .Credit = Sql("{} < 0", side)};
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
