// Postings that count in the basic currency alone and bring each account that a voucher in another currency posts on
// to the cent there, as a currency difference does. The bill's voucher and every other voucher make them with these.
#pragma once

#include "accounts/vouchers/Postings.h"
#include "session/records/VoucherOrigin.h"

#include <functional>
#include <vector>

class TDC_Bond;
class Tu_session;

// Whom a posting is for besides its account: the cents that bring an account to the cent are for whom its first posting
// of the voucher is, so that a report by sub-account, delegate or cost centre finds them with it.
struct PostedFor
{
    int CostCentre = 0;
    int ClientLink = 0;
    int Delegate = 0;
    int Against = 0;

    static PostedFor Of(const TDc_Acc_moneymoves& posting)
    {
        return {.CostCentre = posting.FMM_CC,
                .ClientLink = posting.FClient_accid,
                .Delegate = posting.Fmm_mm_delid,
                .Against = posting.Fmm_RAcc_id};
    }
};

// An account with what its postings come to in the basic currency at their rates.
struct CentAccount
{
    int Account = 0;
    Extended Value = 0;
    PostedFor For;
};

struct CentAccounts
{
    std::vector<CentAccount> Accounts;  // in the order of their first postings
    bool Fractions = false;             // a posting leaves a fraction of a cent in the basic currency

    const CentAccount* Find(int account) const;
};

// The accounts of the postings of some value that `counts` keeps, each such posting passed to `seen` with its account.
CentAccounts AccountsInBasic(const Tu_session& session, const TDc_Acc_moneymovesList& postings,
                             const std::function<bool(const TDc_Acc_moneymoves&)>& counts,
                             const std::function<void(const TDc_Acc_moneymoves&, const CentAccount&)>& seen = {});

// What a cent posting carries beside its account and value.
struct CentStamp
{
    QString Note;
    DateTime Date;
    QString Reference;
    int Level = 0;
    int Code = PostingLink::BasicCents;
};

// The posting in the basic currency alone that adds `value` to the account, for whom `owner` is.
PostingValues CentPosting(const CentStamp& stamp, int account, Extended value, const PostedFor& owner, int against);

// A voucher that is no bill's and no currency difference, in another currency: its cent postings are made again at each
// save. Each account comes to its value at the cent, and what those cents leave the voucher short of balancing goes to
// the largest account that is no client's (else the largest), as a currency difference is booked off the party, so
// that what a client owes in the basic currency is what its own postings come to.
// Its own postings only count: a reopened voucher's cents go before it is balanced and settled again.
void DropVoucherCents(TDC_Bond& voucher);
void SettleVoucherInBasicCents(Tu_session& session, TDC_Bond& voucher);
