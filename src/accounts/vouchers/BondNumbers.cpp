// A voucher's number runs within its type, and its serial over the whole company.
#include "accounts/types/BondType.h"
#include "accounts/vouchers/Bond.h"
#include "accounts/vouchers/Renumbering.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

#include <limits>

namespace {

constexpr qint64 LargestScale = std::numeric_limits<qint64>::max() / 100;

struct NumberRange
{
    qint64 First = 0, Last = 0;
};

// The numbers of a running part `scale` wide that read as the prefix's own, which the database tells for bills too:
// where the prefix lost a leading zero (1 October's "0110" is 110), a number whose leading digits are another day's
// prefix and long enough to carry its running part is that day's (11010 is 11 January's "1101" and 0), so those are
// left out.
QList<NumberRange> OwnNumbers(Tconnection& connection, const QString& picture, qint64 prefix, qint64 scale,
                              qint64 baseScale)
{
    QList<NumberRange> ranges;
    const QString text = connection.RunSelect(
        Sql("select acc_DayPrefixRanges({}, {}, {}, {})", picture, prefix, scale, baseScale), QString());
    for (const QString& range : text.split(u',', Qt::SkipEmptyParts))
        ranges.append({range.section(u'-', 0, 0).toLongLong(), range.section(u'-', 1, 1).toLongLong()});
    return ranges;
}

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
    const QString picture = type.Bntype_idformat.section(u'#', 0, 0);
    // Only the numbers of the prefix count, as a bill's do: with 2405 and the start 24050001, those from 24050000 to
    // 24059999, so that January's 1 takes none of October's 10. When they run out, the running part grows by a digit:
    // 240510000 follows 24059999.
    const auto digits = [](qint64 number) { return QString::number(number).size(); };
    qint64 scale = 10;
    for (qsizetype more = digits(start.Id) - digits(prefix); more > 1; --more)
        scale *= 10;
    const auto ofPrefix = [&] {
        return highest(Sql("and Bn_Origin between {} and {}", prefix * scale, (prefix + 1) * scale - 1));
    };
    qint64 first = start.Id / scale == prefix ? start.Id : prefix * scale + 1;
    qint64 last = ofPrefix();
    if (last != 0 && (last + 1) / scale != prefix &&
        session.Connection->RunSelect(Sql("select acc_DayPrefixLostZeros({}, {})", picture, prefix), 0) > 0) {
        // A prefix that lost a leading zero grows into the numbers that tell no other day.
        const qint64 baseScale = scale;
        for (scale *= 10; prefix * scale < LargestScale; scale *= 10) {
            const QList<NumberRange> own = OwnNumbers(*session.Connection, picture, prefix, scale, baseScale);
            if (own.isEmpty())
                continue;
            Sql within("and (false");
            for (const NumberRange& range : own)
                within += Sql(" or Bn_Origin between {} and {}", range.First, range.Last);
            last = highest(within + ")");
            if (last == 0) {
                // The running part counts on (9 to 10) where that number is the prefix's own.
                const qint64 next = prefix * scale + scale / 10;
                for (const NumberRange& range : own)
                    if (range.First <= next && next <= range.Last)
                        return next;
                return own.first().First;
            }
            for (qsizetype at = 0; at < own.size(); ++at) {
                if (last < own[at].Last)
                    return last + 1;
                if (last == own[at].Last && at + 1 < own.size())
                    return own[at + 1].First;
            }
        }
        // Where no number is left that tells the day alone (12 January's "0112" grows only into 20 to 29 November's),
        // the running part grows as any prefix's does: never a number twice, but one that reads as another day's.
        scale = baseScale;
        last = ofPrefix();
    }
    while (last != 0 && (last + 1) / scale != prefix && prefix * scale < LargestScale) {
        first = prefix * scale * 10 + scale;
        scale *= 10;
        last = ofPrefix();
    }
    return last == 0 ? first : last + 1;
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
