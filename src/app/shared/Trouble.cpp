#include "app/shared/Trouble.h"

#include "core/sql/ServerTrouble.h"
#include "session/BC_Usersession.h"

QString TroubleInWords(const Tu_session& session, const EDatabaseError& error)
{
    if (IsConnectionLoss(error))
        return session.Text(7260_tag);
    if (IsDiskFull(error))
        return session.Text(7261_tag);
    return {};
}
