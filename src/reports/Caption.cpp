#include "reports/Caption.h"

#include "session/BC_Usersession.h"

QString Caption::In(const Tu_session& session) const
{
    return FTag.Number ? session.Text(FTag) : FText;
}
