#include "accounts/vouchers/Renumbering.h"

#include "session/BC_Usersession.h"
#include "session/options/Options.h"

RenumberedPeriod::RenumberedPeriod(const Tu_session& session, DateTime from, DateTime to) : FFrom(from), FTo(to)
{
    if (session.Options->LockDataB4StartAccDate)
        FFrom = std::max(from, session.Options->AccFileLockDate.Date());
}

Sql RenumberedPeriod::Holds(const Sql& column) const
{
    return Sql("not {} {}", Before(column), SqlIf(!FTo.IsZero(), Sql("and {} <= {}", column, DateToSql(FTo))));
}

Sql RenumberedPeriod::Before(const Sql& column) const
{
    return FFrom.IsZero() ? Sql("false") : Sql("({} < {})", column, DateToSql(FFrom));
}
