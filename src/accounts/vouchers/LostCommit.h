// What a person is told of a save whose commit went unanswered.
#pragma once

class EDatabaseError;
class Tu_session;

// Refuses the save in the person's language when the error says that a new connection found it not stored, or could
// not find out; returns on any other error.
void RefuseLostCommit(const Tu_session& session, const EDatabaseError& error);
