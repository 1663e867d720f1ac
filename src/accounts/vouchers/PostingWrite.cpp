// One line of a voucher becomes one or more stored postings, which add up to it.
#include "accounts/types/BondType.h"
#include "accounts/vouchers/Bond.h"
#include "accounts/vouchers/PostingsTogether.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/records/CustomFields.h"

#include <algorithm>

using Parts = QList<PostingValues>;

namespace {

// No finer than a column, so that the stored parts add up exactly.
Extended RoundPart(const Tu_session& session, Extended value)
{
    constexpr int StoredDecimals = 10;
    return session.Functions->RoundVal(value, {.UseExtendedRound = true, .MaxRoundDigits = StoredDecimals});
}

// `shares` has the columns percent, account and cost centre. What they leave stays as it was.
Parts Spread(const Tu_session& session, const PostingValues& whole, const DataSet& shares)
{
    Parts parts;
    Extended percent = 0, assigned = 0;
    for (const Row& share : shares) {
        PostingValues& part = parts.emplace_back(whole);
        percent += share[0].AsFloat();
        const bool takesTheRest = parts.size() == shares.RecordCount() && RoundPart(session, percent) >= 100;
        part.FMM_Val =
            takesTheRest ? whole.FMM_Val - assigned : RoundPart(session, share[0].AsFloat() * whole.FMM_Val / 100);
        part.FMM_Acc_Id = share[1].AsInteger();
        if (share[2].AsInteger() != 0)
            part.FMM_CC = share[2].AsInteger();
        if (part.FMM_Acc_Id != whole.FMM_Acc_Id)
            part.FClient_accid = 0;
        assigned += part.FMM_Val;
    }
    if (parts.isEmpty())
        return {whole};
    if (const Extended rest = RoundPart(session, whole.FMM_Val - assigned); rest != 0)
        parts.emplace_back(whole).FMM_Val = rest;
    return parts;
}

Parts SplitByCostCentres(const Tu_session& session, const PostingValues& line)
{
    if (line.FMM_CC != 0)
        return {line};
    return Spread(
        session, line,
        session.Connection->Query(Sql("select Persent, Acc_Id, cc_id from cc_acc where Acc_Id = {}", line.FMM_Acc_Id)));
}

// All the parts are on one account.
Parts SplitBySons(const Tu_session& session, const Parts& parts)
{
    const TQuery sons = session.Connection->Query(
        Sql("select Acc_Per, Acc_Id, acc_ccid from acc_sons where Acc_FId = {} order by AccSon_Id",
            parts.first().FMM_Acc_Id));
    Parts result;
    for (const PostingValues& part : parts)
        result << Spread(session, part, sons);
    return result;
}

Parts SplitVat(const Tu_session& session, const Parts& parts, int vatAccount)
{
    Parts result;
    for (PostingValues net : parts) {
        if (net.Fmm_vatper == 0) {
            result.emplace_back(net).Fmm_vatval = 0;
            continue;
        }
        net.Fmm_vatval = RoundPart(session, session.Functions->GetVatForItem(net.FMM_Val, net.Fmm_vatper, true));
        net.FMM_Val -= net.Fmm_vatval;

        PostingValues vat = net;
        vat.FMM_Acc_Id = vatAccount;
        vat.FMM_BD_ID = PostingLink::Vat;
        vat.FMM_Val = std::exchange(vat.Fmm_vatval, 0);
        result << net << vat;
    }
    return result;
}

// The accounts among these that have cost-centre shares or sons. The lines of the others stay whole, and their shares
// and sons are not asked for one by one.
QSet<int> SplitAccounts(const Tu_session& session, const IdList& accounts)
{
    QSet<int> split;
    if (accounts.isEmpty())
        return split;
    for (const int account : session.Connection->SelectIds(
             Sql("select Acc_Id from cc_acc where Acc_Id in {} union select Acc_FId from acc_sons where Acc_FId in {}",
                 accounts, accounts)))
        split.insert(account);
    return split;
}

// The columns of a posting as acc_insup_acc_moneymoves writes them, the voucher's own read from its stored header.
// Without that header the row still goes in, so that acc_CountPostings refuses it as the routine refuses one alone.
Sql PostingRow(const TDC_Bond& bond, const TDc_Acc_moneymoves& line, const PostingValues& part)
{
    const Sql day("cast({} as date)", DateToSql(part.Fmm_date));
    return Sql(R"(({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, if({} > '1899-12-30', {}, {}), {}, {}, {}, {}, {},
                   if({} or {} = {}, 'Y', 'N'), {}, {}))",
               bond.Bn_Id, part.FMM_Acc_Id, part.FMM_Val, part.FMM_CC, QuotedSqlStr(part.FMM_Note), part.FMM_BD_ID,
               part.FCur_Id, part.FCur_Equal, part.FClient_accid, QuotedSqlStr(line.FIS_Basic), line.Fm_amount, day,
               day, Sql("coalesce((select Bn_Date from acc_bonds where Bn_Id = {}), {})", bond.Bn_Id, day),
               QuotedSqlStr(part.Fmm_Rid), part.Fmm_RAcc_id, line.Fmm_pr_level, part.Fmm_mm_delid,
               part.Fmm_racc_autoset, int(part.Fmm_curdiff || bond.Bn_Orgin2 == VoucherOrigin::CurrencyDifference),
               Sql("(select Bn_Orgin2 from acc_bonds where Bn_Id = {})", bond.Bn_Id),
               int(VoucherOrigin::CurrencyDifference), part.Fmm_vatper, part.Fmm_vatval);
}

// The rows of the lines of some value, each with its line.
template <class Line, class Lines>
QList<std::pair<Line*, PostingValues>> SpreadLines(const Tu_session& session, Lines& lines)
{
    IdList accounts;
    for (const TDc_Acc_moneymoves& line : lines)
        if (line.FMM_Val != 0)
            accounts.Add(line.FMM_Acc_Id);
    const QSet<int> split = SplitAccounts(session, accounts);
    QList<std::pair<Line*, PostingValues>> parts;
    for (Line& line : lines)
        if (line.FMM_Val != 0)
            for (const PostingValues& part : line.PartsToWrite(split))
                parts.append({&line, part});
    return parts;
}

}  // namespace

Parts TDc_Acc_moneymoves::PartsToWrite(const QSet<int>& splitAccounts) const
{
    const Tu_session& session = FBond->Session();
    Parts parts{*this};
    if (splitAccounts.contains(FMM_Acc_Id) || !PostingsTogether::Allowed)
        parts = SplitBySons(session, SplitByCostCentres(session, *this));
    if (!FBond->LoadVatAccs()) {
        if (FBond->LoadVatPerOnSave) {
            parts.last().Fmm_vatper = session.Connection->RunSelect(
                Sql("select acc_vatper from acc_account where Acc_Id = {}", parts.last().FMM_Acc_Id), 0.0L);
        }
        parts = SplitVat(session, parts, FBond->bond_type->bn_vat_Acc);
    }
    return parts;
}

void TDc_Acc_moneymoves::InsertPart(const PostingValues& part)
{
    const Tu_session& session = FBond->Session();
    Tconnection& connection = *session.Connection;
    FMM_Id = connection.Insert(Sql(
        "call acc_insup_acc_moneymoves(0, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, "
        "{}, {})",
        FBond->Bn_Id, part.FMM_Acc_Id, part.FMM_Val, part.FMM_CC, QuotedSqlStr(part.FMM_Note), part.FMM_BD_ID,
        part.FCur_Id, part.FCur_Equal, part.FClient_accid, QuotedSqlStr(FIS_Basic), Fm_amount, DateToSql(part.Fmm_date),
        QuotedSqlStr(part.Fmm_Rid), part.Fmm_RAcc_id, Fmm_pr_level, part.Fmm_mm_delid, part.Fmm_racc_autoset,
        int(part.Fmm_curdiff || FBond->Bn_Orgin2 == VoucherOrigin::CurrencyDifference), int(FBond->bn_isposted),
        part.Fmm_vatper, part.Fmm_vatval));
    WriteDetails();
}

void TDc_Acc_moneymoves::WriteDetails() const
{
    const Tu_session& session = FBond->Session();
    FBond->BnDetailsCustomField->SaveRecord(FMM_Id, BnDetailsFieldsVal);
    if (Fmm_Det.isEmpty() || !session.Functions->CompareVal(GetMMDetTotal(), FMM_Val))
        return;
    for (const TDc_Acc_mmdet& detail : Fmm_Det) {
        session.Connection->Execute(
            Sql("insert into acc_mmdet set mmdet_mm_id = {}, mmdet_mm_val = {}, mmdet_mm_date = {}", FMM_Id,
                detail.mmdet_val, DateToSql(detail.mmdet_date)));
    }
}

QList<std::pair<const TDc_Acc_moneymoves*, PostingValues>> TDc_Acc_moneymovesList::PartsToWrite() const
{
    return SpreadLines<const TDc_Acc_moneymoves>(FBond->Session(), FList);
}

// The postings of all the lines go in one statement, in the order in which one by one they would, so that they take
// the same keys; they are then counted into the balances together.
void TDc_Acc_moneymovesList::InsertAll()
{
    const Tu_session& session = FBond->Session();
    Tconnection& connection = *session.Connection;
    const QList<std::pair<TDc_Acc_moneymoves*, PostingValues>> parts = SpreadLines<TDc_Acc_moneymoves>(session, FList);
    // The server refuses a text too long for its column with the number of its row in the statement: such postings go
    // one by one, so that the refusal reads as it always has.
    const auto fits = [](const std::pair<TDc_Acc_moneymoves*, PostingValues>& entry) {
        constexpr qsizetype NoteWidth = 512, ReferenceWidth = 100;
        return entry.second.FMM_Note.size() <= NoteWidth && entry.second.Fmm_Rid.size() <= ReferenceWidth &&
               entry.first->FIS_Basic.size() <= 1;
    };
    if (parts.size() == 1 || !PostingsTogether::Allowed || !std::ranges::all_of(parts, fits)) {
        for (const auto& [line, part] : parts)
            line->InsertPart(part);
        return;
    }
    if (parts.isEmpty())
        return;

    QList<Sql> rows;
    for (const auto& [line, part] : parts)
        rows << PostingRow(*FBond, *line, part);
    connection.Execute(Sql(R"(insert into acc_moneymoves (MM_Bn_Id, MM_Acc_Id, MM_Val, mm_cc, MM_Note, MM_BD_ID, Cur_Id,
                                  Cur_Equal, Client_accid, IS_Basic, m_amount, mm_date, mm_r_id, MM_RAcc_Id, per_level,
                                  mm_delid, mm_racc_autoset, mm_curdiff, mm_vatper, mm_vatval)
                              values {})",
                           Sql::Join(rows)));
    // The rows of one statement take rising keys in their order, after every key that the voucher had.
    const IdList ids = connection.SelectIds(
        Sql("select MM_Id from acc_moneymoves where MM_Bn_Id = {} and MM_Id >= last_insert_id() order by MM_Id",
            FBond->Bn_Id));
    if (ids.size() != parts.size())
        throw Exception(QString("The voucher's %1 postings took %2 keys").arg(parts.size()).arg(ids.size()));
    connection.Execute(Sql("call acc_CountPostings({}, {}, {}, {})", FBond->Bn_Id, ids.front(), int(ids.size()),
                           int(FBond->bn_isposted)));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        parts[i].first->FMM_Id = ids[i];
        parts[i].first->WriteDetails();
    }
}
