#include "app/shared/Trouble.h"

#include "core/sql/DatabaseError.h"
#include "core/sql/ServerTrouble.h"
#include "migration/Migration.h"
#include "session/BC_Usersession.h"

QString TroubleInWords(const Tu_session& session, const EDatabaseError& error, Stopped stopped)
{
    struct Words
    {
        Tag Lost, Full;
    };
    const Words words = stopped == Stopped::Saving    ? Words{7260_tag, 7261_tag}
                        : stopped == Stopped::Reading ? Words{7262_tag, 7263_tag}
                                                      : Words{7282_tag, 7283_tag};
    // A save whose commit went unanswered was looked for on a new connection: what became of it is told as such,
    // whatever was caught, a card's save as much as a document's.
    if (error.Code == DatabaseErrorCode::CommitNotStored)
        return session.Text(7300_tag);
    if (error.Code == DatabaseErrorCode::CommitUnknown)
        return session.Text(7301_tag);
    if (IsConnectionLoss(error))
        return session.Text(words.Lost);
    if (IsDiskFull(error))
        return session.Text(words.Full);
    // A newer program may have updated the company's database while this one had it open: the tables and routines
    // that a save meets are then not those it knows, and saying so is what helps.
    if (stopped == Stopped::Saving) {
        try {
            if (IsUpdatedByNewerProgram(*session.Connection))
                return session.Text(7243_tag);
        } catch (const EDatabaseError&) {
            // The database cannot say: the error's own words stand.
        }
    }
    return {};
}

QString ErrorInWords(const Tu_session& session, const Exception& error, Stopped stopped)
{
    if (const auto* database = dynamic_cast<const EDatabaseError*>(&error))
        if (const QString trouble = TroubleInWords(session, *database, stopped); !trouble.isEmpty())
            return trouble;
    return error.Message();
}
