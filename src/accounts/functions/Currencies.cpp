// Dated rates, and the SQL that converts amounts between currencies.
#include "accounts/AccFunctions.h"
#include "accounts/AccountChart.h"
#include "accounts/vouchers/Undo.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/VoucherOrigin.h"

namespace {

Sql Qualified(const Sql& table, const Sql& column)
{
    return table.IsEmpty() ? column : Sql("{}.{}", table, column);
}

// A currency difference counts in the basic currency alone: a voucher of its own, or a posting that brings a bill's
// voucher in another currency to the cent there.
Sql MoveValueOutsideBasicCurrency()
{
    return Sql("if(Bn_Orgin2 = {} or mm_curdiff = 'Y', 0, MM_Val)", VoucherOrigin::CurrencyDifference);
}

}  // namespace

Tconnection& TDc_AccFunctions::Connection() const
{
    return *FSession.Connection;
}

TQuery TDc_AccFunctions::GetCurrencyInfo(int curId, DateTime date) const
{
    return Connection().Query(
        Sql("select Cur_Name, Cur_Code, {} as Cur_Equal, Cur_id, IsBasic from currency {} where Cur_id = {}",
            GetCurrBulletinEqual("Cur_Equal"), AddCurrBulletinjoin(date, "currency.Cur_id"), curId));
}

Extended TDc_AccFunctions::GetCurEqual(int curId, DateTime date) const
{
    if (curId <= BasicCurrencyId)
        return 1;
    const TQuery currency = GetCurrencyInfo(curId, date);
    return currency.IsEmpty() ? 1 : currency["Cur_Equal"].AsFloat();
}

Extended TDc_AccFunctions::GetCurrencyEqual(int curId, DateTime date) const
{
    if (curId <= BasicCurrencyId || !date.IsZero())
        return GetCurEqual(curId, date);
    return Connection().RunSelect(Sql("select Cur_Equal from currency where Cur_id = {}", curId), 1.0L);
}

void TDc_AccFunctions::UpdateCurrBulletin(int curId, Extended rate, DateTime date) const
{
    if (curId <= BasicCurrencyId || rate <= 0)
        return;
    BooksTransaction transaction(Connection());
    Connection().Execute(Sql("call Acc_UpdateCurrBulletin({}, {}, {}, 1)", curId, rate, DateToSql(date)));
    transaction.Commit();
}

void TDc_AccFunctions::ReBuildCurrBulletinjoin() const
{
    BooksTransaction transaction(Connection());
    Connection().Execute("call Acc_ReBuildCurrBulletin()");
    transaction.Commit();
}

bool TDc_AccFunctions::GetCurrencyIsBasic(int curId) const
{
    return Connection().RunSelect(Sql("select IsBasic from currency where Cur_id = {}", curId), true);
}

QString TDc_AccFunctions::GetCurrencyCode(int curId) const
{
    return Connection().RunSelect(Sql("select Cur_Code from currency where Cur_id = {}", curId), "");
}

QString TDc_AccFunctions::GetCurrencyName(int curId) const
{
    return Connection().RunSelect(Sql("select Cur_Name from currency where Cur_id = {}", curId), "");
}

int TDc_AccFunctions::getaccCurId(int accId) const
{
    return Connection().RunSelect(Sql("select Cur_Id from acc_account where Acc_Id = {}", accId), 0);
}

bool TDc_AccFunctions::ISThereCurrencies() const
{
    return Connection().RunSelect("select count(*) from currency", 0) > 1;
}

bool TDc_AccFunctions::CheckClientCurrencyValidation(int accId, int curId) const
{
    if (!FSession.Options->lockClientOtherCur || accId == 0)
        return true;
    const Sql isAllowed = FSession.Options->EnabelMultiAccCurreny ? Sql("find_in_set({}, acc_curlist) > 0", curId)
                                                                  : Sql("Cur_Id = {}", curId);
    return Connection().CheckIfQueryHaveResult(
        Sql("select 1 from acc_account where Acc_Id = {} and ({} or Acc_Type <> {})", accId, isAllowed,
            AccountType::Client));
}

Sql TDc_AccFunctions::AddCurrBulletinjoin(const Sql& dateField, const Sql& curIdField, const Sql& table,
                                          const Sql& when)
{
    // A row without a date gets no rate: it would match every range, and be counted once for each.
    const Sql alias = Sql::Trusted(table.Text().trimmed().section(u' ', -1));
    return Sql(R"(left join {} on ({}{}.cb_curid = {} and ({}) is not null and ifnull({}.cb_Sdate <= {}, true)
                                   and ifnull({}.cb_Edate >= date({}), true)))",
               table, SqlIf(!when.IsEmpty(), Sql("{} and ", when)), alias, curIdField, dateField, alias, dateField,
               alias, dateField);
}

Sql TDc_AccFunctions::AddCurrBulletinjoin(const Sql& dateField, int curId, const Sql& table)
{
    return AddCurrBulletinjoin(dateField, Sql("{}", curId), table);
}

Sql TDc_AccFunctions::AddCurrBulletinjoin(DateTime date, const Sql& curIdField, const Sql& table)
{
    return AddCurrBulletinjoin(date.IsZero() ? Sql("curdate()") : DateToSql(date), curIdField, table);
}

Sql TDc_AccFunctions::CorrectFieldCurEqual(const Sql& rate, const RateSource& source)
{
    if (!source.CheckCurrencyBulletin)
        return rate;
    return Sql("ifnull({}, {})", Qualified(source.CurBullTbl, "cb_CurEqaul"), rate);
}

Sql TDc_AccFunctions::CorrectFieldCurrency(const AmountColumns& amount, const TargetCurrency& target,
                                           const RateSource& source)
{
    return Sql("(({}) * {} / if({} = {}, {}, {}))", amount.ValFld, amount.CurEqualFld, amount.CurIdFld, target.CurId,
               amount.CurEqualFld, CorrectFieldCurEqual(target.CurEqual, source));
}

Sql TDc_AccFunctions::CorrectMMValForCurrency(const TargetCurrency& target, const RateSource& source,
                                              const AmountColumns& posting, bool checkCurFixBn)
{
    AmountColumns amount = posting;
    if (checkCurFixBn && posting.ValFld.Text().compare(u"MM_Val", Qt::CaseInsensitive) == 0)
        amount.ValFld = CorrectMMvalCurrency(target.CurId);
    return CorrectFieldCurrency(amount, target, source);
}

Sql TDc_AccFunctions::CorrectMMvalCurrency(int curId)
{
    return curId == BasicCurrencyId ? Sql("MM_Val") : MoveValueOutsideBasicCurrency();
}

Sql TDc_AccFunctions::CorrectMMvalCurrency(const Sql& curIdField)
{
    if (const int curId = StrToIntDef(curIdField.Text(), 0))
        return CorrectMMvalCurrency(curId);
    return Sql("if({} = {}, MM_Val, {})", curIdField, BasicCurrencyId, MoveValueOutsideBasicCurrency());
}

Sql TDc_AccFunctions::CorrectCurrency(int curId)
{
    return SqlIf(curId != BasicCurrencyId,
                 Sql("and Bn_Orgin2 <> {} and mm_curdiff <> 'Y'", VoucherOrigin::CurrencyDifference));
}

Sql TDc_AccFunctions::CorrectCurrency(const Sql& curIdField, const Sql& bondTable)
{
    return Sql("and ({} = {} or ({} <> {} and mm_curdiff <> 'Y'))", curIdField, BasicCurrencyId,
               Qualified(bondTable, "Bn_Orgin2"), VoucherOrigin::CurrencyDifference);
}

int TBc_AccFunctions::GetBasicCurrencyId() const
{
    return FSession.Branch->IsThereBranches() ? FSession.Branch->br_curid : BasicCurrencyId;
}

Extended TBc_AccFunctions::RoundCurrencyRate(Extended rate) const
{
    return FSession.Functions->RoundValExt(rate);
}
