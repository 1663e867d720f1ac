// A voucher's number runs within its type, and its serial over the whole company.
#include "accounts/types/BondType.h"
#include "accounts/vouchers/Bond.h"
#include "accounts/vouchers/Renumbering.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

#include <optional>

namespace {

// Numbers the chosen vouchers of the period by date, after the highest number before it, or else from `first`.
void Renumber(Tu_session& session, const Sql& column, const Sql& chosen, const RenumberedPeriod& period, qint64 first)
{
    const qint64 before = session.Connection->RunSelect(
        Sql("select max({}) from acc_bonds where {} and {}", column, chosen, period.Before("Bn_Date")), qint64(0));
    session.Connection->Execute(Sql(R"(update acc_bonds
               join (select Bn_Id as id, sum(per_level != {}) over (order by Bn_Date, Bn_Id) as place
                     from acc_bonds
                     where {} and {}) as ordered on id = Bn_Id
               set {} = if(per_level = {}, 0, {} + place))",
                                    VoucherHeader::UnnumberedLevel, chosen, period.Holds("Bn_Date"), column,
                                    VoucherHeader::UnnumberedLevel, before != 0 ? before : first - 1));
}

}  // namespace

qint64 TDC_Bond::GetNewBondId(Tu_session& session, bool getBnTid, int typeId, int branchId, DateTime date)
{
    if (!getBnTid || typeId == 0)
        return session.Connection->maxindex("acc_bonds", "Bn_Id") + 1;

    const TDC_bond_type& type = *GetCashBondType(session, typeId);
    const FormattedNumber start = TBc_Functions::GetIdForamt(type.Bntype_idformat, type.bn_startbnid, date);
    // The highest of the type, within the range if one is given, or 0.
    const auto highest = [&](const Sql& range) {
        Sql sql("select Bn_Origin from acc_bonds where Bond_Type_ID = {} and Bn_Type + 0 = {}", typeId, OrdinaryKind);
        sql += range;
        if (session.Options->BondSeriPerBranch)
            sql += session.Branch->addbranshSonsoSql(branchId, "bond_brid");
        // Unlike max(), this walks the type's index from its end; the "+ 0" above keeps the server off the kind's
        // index.
        return session.Connection->RunSelect(sql + "order by Bn_Origin desc limit 1", qint64(0));
    };
    const qint64 prefix = start.FormatedDate;
    if (prefix == 0) {
        const qint64 last = highest({});
        return last == 0 ? start.Id : last + 1;
    }
    // Only the numbers of the day's prefix count, as a bill's do: with 2405 and the start 24050001, those from 24050000
    // to 24059999. While they last, the next follows the highest; once they run out, the database's
    // acc_NextDayPrefixedNumber grows the running part, as it does for bills.
    qint64 scale = 10;
    for (qsizetype more = QString::number(start.Id).size() - QString::number(prefix).size(); more > 1; --more)
        scale *= 10;
    const qint64 last = highest(Sql("and Bn_Origin between {} and {}", prefix * scale, (prefix + 1) * scale - 1));
    if (last == 0)
        return start.Id / scale == prefix ? start.Id : prefix * scale + 1;
    if ((last + 1) / scale == prefix)
        return last + 1;
    const std::optional<QString> branches =
        session.Options->BondSeriPerBranch && branchId != 0
            ? std::optional<QString>(session.Branch->GetBranchSonList(branchId).ToText())
            : std::nullopt;
    return session.Connection->RunSelect(
        Sql(R"(call acc_NextDayPrefixedNumber(true, {}, 0, false, false, null, {}, {}, {}, {}, {}, @number);
               select @number)",
            typeId, OrdinaryKind, branches, type.Bntype_idformat.section(u'#', 0, 0), start.Id, prefix),
        qint64(0));
}

qint64 TDC_Bond::GetBondStartNum(Tu_session& session, int typeId)
{
    return session.Connection->RunSelect(Sql("select bn_startbnid from bond_type where bn_typeid = {}", typeId),
                                         qint64(1));
}

void TDC_Bond::ReserialBonds(Tu_session& session, const IdList& types, DateTime from, DateTime to)
{
    const RenumberedPeriod period(session, from, to);
    BooksTransaction transaction(*session.Connection);
    const Sql used("select distinct Bond_Type_ID from acc_bonds where Bn_Type = {} and Bond_Type_ID != 0 {}",
                   OrdinaryKind,
                   SqlIf(types != IdList{PostingOrigins::AllTypes}, Sql("and Bond_Type_ID in {}", types)));
    for (const int type : session.Connection->SelectIds(used)) {
        Renumber(session, "Bn_Origin", Sql("Bond_Type_ID = {} and Bn_Type = {}", type, OrdinaryKind), period,
                 GetBondStartNum(session, type));
    }
    transaction.Commit();
}

void TDC_Bond::ReserialGeneranlBond(Tu_session& session, DateTime from, DateTime to)
{
    const RenumberedPeriod period(session, from, to);
    BooksTransaction transaction(*session.Connection);
    Renumber(session, "bn_series", "Bn_Id > 0", period, 1);
    session.Connection->Execute(
        Sql("update acc_bonds set Bn_Origin = bn_series where Bn_Type = {} and Bond_Type_ID = 0 and {}", OrdinaryKind,
            period.Holds("Bn_Date")));
    transaction.Commit();
}
