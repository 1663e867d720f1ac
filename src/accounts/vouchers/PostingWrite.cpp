// One line of a voucher becomes one or more stored postings, which add up to it.
#include "accounts/types/BondType.h"
#include "accounts/vouchers/Bond.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/records/CustomFields.h"

namespace {

using Parts = QList<PostingValues>;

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

}  // namespace

void TDc_Acc_moneymoves::Insert()
{
    if (FMM_Val == 0)
        return;
    const Tu_session& session = FBond->Session();
    Parts parts = SplitBySons(session, SplitByCostCentres(session, *this));
    if (!FBond->LoadVatAccs()) {
        if (FBond->LoadVatPerOnSave) {
            parts.last().Fmm_vatper = session.Connection->RunSelect(
                Sql("select acc_vatper from acc_account where Acc_Id = {}", parts.last().FMM_Acc_Id), 0.0L);
        }
        parts = SplitVat(session, parts, FBond->bond_type->bn_vat_Acc);
    }
    for (const PostingValues& part : parts)
        InsertPart(part);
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
        int(FBond->Bn_Orgin2 == VoucherOrigin::CurrencyDifference), int(FBond->bn_isposted), part.Fmm_vatper,
        part.Fmm_vatval));
    FBond->BnDetailsCustomField->SaveRecord(FMM_Id, BnDetailsFieldsVal);

    if (Fmm_Det.isEmpty() || !session.Functions->CompareVal(GetMMDetTotal(), FMM_Val))
        return;
    for (const TDc_Acc_mmdet& detail : Fmm_Det) {
        connection.Execute(Sql("insert into acc_mmdet set mmdet_mm_id = {}, mmdet_mm_val = {}, mmdet_mm_date = {}",
                               FMM_Id, detail.mmdet_val, DateToSql(detail.mmdet_date)));
    }
}
