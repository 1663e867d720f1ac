// The checks of rights that screens make before they act. A refusal shows a toast, unless it is to be silent.
#pragma once

#include "session/Permissions.h"

class Tu_session;

bool CheckPrivilege(const Tu_session& session, int privilege, bool showMessage = true);
// `action` is a DocumentRight.
bool CheckUserPrivilege(const Tu_session& session, DocumentKind kind, int typeId, int action, bool showMessage = true);

// Asks for the administrator's password, and says so when it is wrong.
bool AskAdminPassword(const Tu_session& session);
