#include "accounts/vouchers/LostCommit.h"

#include "core/sql/DatabaseError.h"
#include "session/BC_Usersession.h"

void RefuseLostCommit(const Tu_session& session, const EDatabaseError& error)
{
    if (error.Code == DatabaseErrorCode::CommitNotStored)
        session.Refuse(error.Code, 7300_tag);
    if (error.Code == DatabaseErrorCode::CommitUnknown)
        session.Refuse(error.Code, 7301_tag);
}
