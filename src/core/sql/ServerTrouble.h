// Failures of the database server that no statement of the program brings about: the server is gone, or full.
#pragma once

class EDatabaseError;

// Whether the server could not be reached, or was lost on the way.
bool IsConnectionLoss(const EDatabaseError& error);
// Whether the server or its disk ran out of room.
bool IsDiskFull(const EDatabaseError& error);
