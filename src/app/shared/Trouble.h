// What a failure of the database server or of its disk means to the user, said in the user's language.
#pragma once

#include <QString>

class EDatabaseError;
class Exception;
class Tu_session;

// What the failure stopped.
enum class Stopped
{
    Saving,
    Reading,
    Working,  // whatever the user was doing
};

// The message for such a failure, or for a save that meets a database that a newer program has updated; empty for
// another error, which keeps its own words.
QString TroubleInWords(const Tu_session& session, const EDatabaseError& error, Stopped stopped = Stopped::Saving);
// The message of any error of a save: such a failure in the user's words, another in its own.
QString ErrorInWords(const Tu_session& session, const Exception& error);
