#include "accounts/vouchers/CentPostings.h"

#include "accounts/functions/AccFunctionTypes.h"
#include "accounts/vouchers/Bond.h"
#include "core/Tag.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

#include <cmath>

const CentAccount* CentAccounts::Find(int account) const
{
    for (const CentAccount& found : Accounts)
        if (found.Account == account)
            return &found;
    return nullptr;
}

CentAccounts AccountsInBasic(const Tu_session& session, const TDc_Acc_moneymovesList& postings,
                             const std::function<bool(const TDc_Acc_moneymoves&)>& counts,
                             const std::function<void(const TDc_Acc_moneymoves&, const CentAccount&)>& seen)
{
    CentAccounts found;
    for (const TDc_Acc_moneymoves& posting : postings) {
        if (posting.FMM_Val == 0 || posting.FMM_Acc_Id <= 0 || !counts(posting))
            continue;
        auto account = std::find_if(found.Accounts.begin(), found.Accounts.end(),
                                    [&](const CentAccount& other) { return other.Account == posting.FMM_Acc_Id; });
        if (account == found.Accounts.end()) {
            found.Accounts.push_back({.Account = posting.FMM_Acc_Id, .For = PostedFor::Of(posting)});
            account = std::prev(found.Accounts.end());
        }
        const Extended value = posting.FMM_Val * posting.FCur_Equal;
        account->Value += value;
        if (seen)
            seen(posting, *account);
        found.Fractions = found.Fractions || std::abs(value - session.Functions->RoundVal(value)) > 1e-9L;
    }
    return found;
}

PostingValues CentPosting(const CentStamp& stamp, int account, Extended value, const PostedFor& owner, int against)
{
    return {.FMM_Acc_Id = account,
            .FMM_Val = value,
            .FMM_CC = owner.CostCentre,
            .FMM_Note = stamp.Note,
            .FMM_BD_ID = stamp.Code,
            .FCur_Id = BasicCurrencyId,
            .FCur_Equal = 1,
            .FClient_accid = owner.ClientLink,
            .Fmm_date = stamp.Date,
            .Fmm_Rid = stamp.Reference,
            .Fmm_RAcc_id = against,
            .Fmm_pr_level = stamp.Level,
            .Fmm_mm_delid = owner.Delegate,
            .Fmm_curdiff = true};
}

namespace {

bool OwnsItsCents(const TDC_Bond& voucher)
{
    return voucher.Bn_Orgin2 != VoucherOrigin::Bill && voucher.Bn_Orgin2 != VoucherOrigin::CurrencyDifference;
}

}  // namespace

void DropVoucherCents(TDC_Bond& voucher)
{
    if (OwnsItsCents(voucher))
        voucher.Acc_moneymovesList.DeleteIf([](const TDc_Acc_moneymoves& posting) {
            return posting.Fmm_curdiff && posting.FMM_BD_ID == PostingLink::BasicCents;
        });
}

void SettleVoucherInBasicCents(Tu_session& session, TDC_Bond& voucher)
{
    if (!OwnsItsCents(voucher))
        return;
    const CentAccounts found =
        AccountsInBasic(session, voucher.Acc_moneymovesList, [](const TDc_Acc_moneymoves& posting) {
            return !posting.Fmm_curdiff && posting.FCur_Id != BasicCurrencyId && posting.FCur_Equal != 1;
        });
    if (!found.Fractions)
        return;
    const TBc_Functions& functions = *session.Functions;
    std::vector<Extended> cents;
    Extended left = 0;
    const CentAccount* taker = nullptr;
    const auto larger = [](const CentAccount* one, const CentAccount& other) {
        return !one || std::abs(other.Value) > std::abs(one->Value) + 1e-9L;
    };
    for (const CentAccount& account : found.Accounts) {
        cents.push_back(functions.RoundVal(account.Value));
        left += cents.back();
        if (account.For.ClientLink == 0 && larger(taker, account))
            taker = &account;
    }
    if (!taker)
        for (const CentAccount& account : found.Accounts)
            if (larger(taker, account))
                taker = &account;
    const std::size_t takerPlace = std::size_t(taker - found.Accounts.data());
    cents[takerPlace] = functions.RoundValExt(cents[takerPlace] - left);
    const CentStamp stamp{.Note = session.Text(7893_tag),
                          .Date = voucher.Bn_Date,
                          .Reference = voucher.bond_r_id,
                          .Level = voucher.per_level};
    std::vector<PostingValues> added;
    for (std::size_t i = 0; i < found.Accounts.size(); ++i) {
        const CentAccount& account = found.Accounts[i];
        const Extended difference = functions.RoundValExt(cents[i] - account.Value);
        if (std::abs(difference) >= 1e-9L)
            added.push_back(CentPosting(stamp, account.Account, difference, account.For,
                                        i == takerPlace ? account.For.Against : taker->Account));
    }
    for (const PostingValues& posting : added)
        voucher.Acc_moneymovesList.Add(posting);
}
