#include "app/shared/Trouble.h"

#include "core/sql/DatabaseError.h"
#include "core/sql/ServerTrouble.h"
#include "session/BC_Usersession.h"

QString TroubleInWords(const Tu_session& session, const EDatabaseError& error, Stopped stopped)
{
    const bool saving = stopped == Stopped::Saving;
    if (IsConnectionLoss(error))
        return session.Text(saving ? 7260_tag : 7262_tag);
    if (IsDiskFull(error))
        return session.Text(saving ? 7261_tag : 7263_tag);
    return {};
}

QString ErrorInWords(const Tu_session& session, const Exception& error)
{
    if (const auto* database = dynamic_cast<const EDatabaseError*>(&error))
        if (const QString trouble = TroubleInWords(session, *database); !trouble.isEmpty())
            return trouble;
    return error.Message();
}
