// The money values of bills and their lines as SQL, and the guards that every bill passes.
#include "catalogue/stock/StorFunctions.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StockSqlText.h"
#include "core/sql/Flags.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

constexpr int RoutedLevel = 1000;

Sql GuardedByLevel(const Tu_session& session, const Sql& value, bool ignoreLevel)
{
    return ignoreLevel ? value : Sql("if(bill_type.per_level <= {}, {}, 0)", session.user->per_level, value);
}

Sql LineTable(const LineValue& line)
{
    return line.ATbBillDet.IsEmpty() ? "bill_detail" : line.ATbBillDet;
}

Sql UnitFactorColumn(const LineValue& line)
{
    return line.UnitTbl.IsEmpty() ? "Ut_Equal" : Sql("{}.Ut_Equal", line.UnitTbl);
}

Sql GuardLineValueSql(const Tu_session& session, const Sql& ofRow, const LineValue& line)
{
    const Sql table = LineTable(line);
    const Sql ofUnit("(({}) / (if({}.Amount = 0, 1, {}.Amount) / {}))", ofRow, table, table, UnitFactorColumn(line));
    return GuardedByLevel(session, line.GetRowTotal ? Sql("({})", ofRow) : ofUnit, line.IgnorPricePrivilage);
}

// A difference of unit prices over the whole line, where it is positive.
Sql PriceGap(const Sql& difference, const Sql& vat, const LineValue& line)
{
    return Sql("greatest(({}) * ({}.Amount / {}) {}, 0)", difference, LineTable(line), UnitFactorColumn(line),
               SqlIf(line.ExcludeVat, Sql("- {}", vat)));
}

// The cost that a line stores; first in, first out, where `posted`, a line that brings no goods in gives the price
// that it posts.
Sql CostField(const TBC_Options& options, bool posted)
{
    Sql cost = "bill_detail.costbuyprice";
    if (posted && options.BillcostPrIndex == PriceKind::Fifo)
        cost = Sql("if(not {}, bill_detail.continuousinv_price, {})", GetInBillTypesCondition(), cost);
    if (options.UseContinousInvCost)
        cost = Sql("if(bill_type.BType_continuousinv = 'Y', bill_detail.continuousinv_price, {})", cost);
    return cost;
}

}  // namespace

Sql TBc_StorFunctions::CorrectBillValForCurrency(const Sql& curField, const Sql& curEqualField, const Sql& value,
                                                 const BillCurrencyColumns& columns)
{
    const BillCurrencyColumns ofBill;
    const AmountColumns amount{value, columns.BillCurId.IsEmpty() ? ofBill.BillCurId : columns.BillCurId,
                               columns.BillCurEqaul.IsEmpty() ? ofBill.BillCurEqaul : columns.BillCurEqaul};
    return TDc_AccFunctions::CorrectFieldCurrency(amount, {curField, curEqualField},
                                                  {.CurBullTbl = columns.CurBullTbl});
}

Sql TBc_StorFunctions::CorrectBillValForCurrency(int curId, Extended curEqual, const Sql& value,
                                                 const BillCurrencyColumns& columns)
{
    return CorrectBillValForCurrency(Sql("{}", curId), Sql("{}", curEqual), value, columns);
}

Sql TBc_StorFunctions::CorrectOrderValForCurrency(const Sql& curField, const Sql& curEqualField, const Sql& value)
{
    return CorrectBillValForCurrency(curField, curEqualField, value, {"cust_or.cur_id", "cust_or.cur_equal"});
}

Sql TBc_StorFunctions::CorrectOrderValForCurrency(int curId, Extended curEqual, const Sql& value)
{
    return CorrectOrderValForCurrency(Sql("{}", curId), Sql("{}", curEqual), value);
}

Sql TBc_StorFunctions::GetBillItemDiscount(const LineValue& line) const
{
    const Sql gap = PriceGap("price - costprice", Sql("if({}, bd_vatval, 0)", FlagIsSet("btype_usettc")), line);
    return GuardLineValueSql(FSession, line.GetOver ? gap : "MatDiscount + MatDiscount2", line);
}

Sql TBc_StorFunctions::GetBillItemAdd(const LineValue& line) const
{
    return GuardLineValueSql(FSession, line.GetOver ? PriceGap("costprice - price", "bd_vatval", line) : "MatAdd",
                             line);
}

Sql TBc_StorFunctions::GetBillItemVat(const LineValue& line) const
{
    return GuardLineValueSql(FSession, "bd_vatval", line);
}

Sql TBc_StorFunctions::CorrectBilltotalPrivilage(const BillTotalExpression& total) const
{
    const Sql value("({}.total{}{})", total.ATbBill, SqlIf(total.DecVatValue, " - Bill_VAtVal"),
                    SqlIf(total.decInsurVal, " - bill_insval"));
    return GuardedByLevel(FSession, value, total.IgnorPricePrivilage) + SqlIf(total.addas, "as total");
}

Sql TBc_StorFunctions::CorrectCostbuyPricePrivilage(LineCostExpression cost) const
{
    if (cost.IgnorPricePrivilage)
        return GetcostbuypriceField() + SqlIf(cost.addas, "as costprice");
    if (cost.CheckCostPricePrivilage && !FSession.user->Check_privileges(448))
        return "0" + SqlIf(cost.addas, "as costprice");
    return GuardedByLevel(FSession, GetcostbuypriceField(), false) + SqlIf(cost.addas, "as costbuyprice");
}

Sql TBc_StorFunctions::GetcostbuypriceField() const
{
    return CostField(Options(), true);
}

Sql TBc_StorFunctions::GetLastCostSql(int curId, Extended curEqual, const Sql& alias, bool addComma,
                                      const Sql& ofLines) const
{
    const int decimals = Functions().GetRoundPRiceExtraDigits();
    // The lines that set a cost set it at the average that they store, as their saves keep it in the balance rows and
    // the walk over the costs holds it: a transfer into a store that has its own cost, or a purchase return that moves
    // it, is posted first in, first out at another price.
    const Sql value = CostField(Options(), ofLines.IsEmpty());
    Sql cost("round({} / units1.Ut_Equal, {})", CorrectBillValForCurrency(curId, curEqual, value), decimals);
    // The lines that it does not hold for give nothing, which the list leaves out.
    if (!ofLines.IsEmpty())
        cost = Sql("if({}, {}, null)", ofLines, cost);
    return SqlIf(addComma, ",") + Sql(R"(ifnull(cast(substring_index(group_concat({}
                                  order by Movement_Date desc, bill.Bill_ID desc, Bill_Detail_ID desc), ',', 1)
                              as decimal(40, {})), 0) as {})",
                                      cost, decimals, alias);
}

Sql TBc_StorFunctions::AddBillGeneralConDtions(const BillRowScope& scope) const
{
    const Sql& table = scope.TblName;
    return SqlIf(scope.AddAnd, "and") +
           AnyOf({Sql("{}.per_level <= {}", table, FSession.user->per_level),
                  SqlIf(scope.ShowHideRoutedPerLevel, Sql("{}.per_level = {}", table, RoutedLevel))}) +
           SqlIf(Options().User_HideOtherUsersBills, Sql("and {}.User_ID = {}", table, FSession.user->UserID));
}

bool TBc_StorFunctions::CheckCashClose(CashCloseCheck check) const
{
    const TBC_Options& options = Options();
    if (check.ACheckOPtion && !options.CheckCashClose)
        return true;

    // A close counts the bills of the table that the point of sale writes to.
    const bool closed = check.CurBill_Id != 0 ? check.AIsPosBill != options.AutoPostPosBills &&
                                                    check.CurBill_Id <= options.CloseCashBillId
                                              : check.CurBond != 0 && check.CurBond <= options.CloseCashBondId;
    if (closed)
        FSession.Refuse(1367, 4661_tag);
    return true;
}
