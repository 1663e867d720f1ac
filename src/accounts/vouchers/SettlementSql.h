// The pieces of SQL that the settlement queries share. Amounts are rounded one by one, in the account's working
// currency, as the program rounds them: a half cent to the even cent, as the vouchers book it. The server's own round
// takes it up, and a return of 7.34 dollars at 3.75, booked 27.52 at home, settled 27.53 of its sale.
#pragma once

#include "accounts/vouchers/BondRelations.h"
#include "core/sql/Sql.h"

class SettlementSql
{
public:
    SettlementSql(const Tu_session& session, const SettlementAccount& account) : FSession(session), FAccount(account) {}

    // Both need RateOn joined, and the first acc_bonds too.
    Sql PostingValue() const;
    Sql ExactPostingValue() const;  // the same, not rounded
    Sql RelationValue() const;
    Sql RateOn(const Sql& dateColumn) const;

    // The sum of a voucher's relations on the account; `limit` begins with "and". Each is rounded, unless `exactly`.
    Sql Settled(const Sql& bondId, const Sql& limit = {}, bool exactly = false) const;
    // From acc_bonds and bond_relations: the vouchers that this one has met on the account, a row for each relation.
    Sql FromPartnersOf(int bondId) const;

private:
    const Tu_session& FSession;
    SettlementAccount FAccount;
};
