#include "app/shared/Rights.h"

#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "touch/Touch.h"

namespace {

bool Tell(const Tu_session& session, bool granted, bool showMessage)
{
    if (!granted && showMessage)
        ShowToast(session.Text(2924_tag), 5);
    return granted;
}

}  // namespace

bool CheckPrivilege(const Tu_session& session, int privilege, bool showMessage)
{
    return Tell(session, session.user->Check_privileges(privilege), showMessage);
}

bool CheckUserPrivilege(const Tu_session& session, DocumentKind kind, int typeId, int action, bool showMessage)
{
    return Tell(session, session.user->Check_user_privileges_spec(kind, typeId, action), showMessage);
}

bool AskAdminPassword(const Tu_session& session)
{
    const std::optional<QString> typed = InputTextDialog(session.Text(3967_tag), {.Default = {}, .Password = true});
    if (!typed)
        return false;
    if (session.user->CheckIsAdminPwd(*typed))
        return true;
    ShowErrorDialog(session.Text(3384_tag));
    return false;
}
