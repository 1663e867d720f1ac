#include "accounts/vouchers/SettlementSql.h"

#include "accounts/AccFunctions.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

namespace {

Sql ConvertedRelation(const Tu_session& session, const SettlementAccount& account, const RateSource& source,
                      bool exactly = false)
{
    const Sql converted = TDc_AccFunctions::CorrectFieldCurrency({"br_value", "br_Cur_id", "br_Cur_equal"},
                                                                 {account.CurId, account.CurEqual}, source);
    return exactly ? converted : TDc_Functions::RoundValSql(converted, session.Functions->GetRoundPriceDigits());
}

}  // namespace

Sql SettlementSql::PostingValue() const
{
    return TDc_Functions::RoundValSql(ExactPostingValue(), FSession.Functions->GetRoundPriceDigits());
}

// A voucher in another currency is settled in its own currency: what brings it to the cent in the basic one is none of
// what a settlement takes.
Sql SettlementSql::ExactPostingValue() const
{
    return Sql("if(mm_curdiff = 'Y' and MM_BD_ID = {}, 0, {})", PostingLink::BasicCents,
               TDc_AccFunctions::CorrectMMValForCurrency({FAccount.CurId, FAccount.CurEqual}));
}

Sql SettlementSql::RelationValue() const
{
    return ConvertedRelation(FSession, FAccount, {});
}

Sql SettlementSql::RateOn(const Sql& dateColumn) const
{
    return TDc_AccFunctions::AddCurrBulletinjoin(dateColumn, FAccount.CurId);
}

Sql SettlementSql::Settled(const Sql& bondId, const Sql& limit, bool exactly) const
{
    // One select for each side, so that each has its index.
    const auto side = [&](const Sql& column) {
        return Sql("(select ifnull(sum({}), 0) from bond_relations where {} = {} and br_accid + 0 = {} {})",
                   ConvertedRelation(FSession, FAccount, WithoutBulletin, exactly), column, bondId, FAccount.AccId,
                   limit);
    };
    return Sql("abs({} + {})", side("br_fbn_id"), side("br_sbn_id"));
}

Sql SettlementSql::FromPartnersOf(int bondId) const
{
    return Sql(R"(from bond_relations
                  join acc_bonds on Bn_Id = if(br_fbn_id = {}, br_sbn_id, br_fbn_id)
                                    and (br_fbn_id = {} or br_sbn_id = {}) and br_accid = {})",
               bondId, bondId, bondId, FAccount.AccId);
}
