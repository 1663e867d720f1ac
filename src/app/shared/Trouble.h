// What a failure of the database server or of its disk means to the user, said in the user's language.
#pragma once

#include <QString>

class EDatabaseError;
class Tu_session;

// The message for a save that such a failure stopped; empty for another error, which keeps its own words.
QString TroubleInWords(const Tu_session& session, const EDatabaseError& error);
