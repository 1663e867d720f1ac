#include "session/records/DocSignIn.h"

#include "session/BC_Usersession.h"

namespace {

Sql RowsOf(const SignedDocument& document)
{
    return Sql("from user_sign where user_sign_type = {} and user_sign_typeid = {} and sign_orgin_id = {}",
               document.Kind, document.TypeId, document.Id);
}

}  // namespace

void TDC_DocSignIn::CheckDocSignIn(Tu_session& session, int branchId, const SignStep& step)
{
    const Sql nextSigner(R"(select user_id
                            from user_sign_type
                            join user_permissions on User_Permissions_ID = user_id and user_brid in ({}, 0)
                            where sign_type = {} and sign_orgin_typeid = {} and user_order >= {}
                            order by user_order, sign_id
                            limit 1)",
                         branchId, step.Document.Kind, step.Document.TypeId, step.UserOrder);
    if (const int signer = session.Connection->RunSelect(nextSigner, 0))
        InsertSginIn(session, step, signer, false);
}

void TDC_DocSignIn::InsertSginIn(Tu_session& session, const SignStep& step, int userId, bool isAudit, int key)
{
    session.Connection->Execute(Sql(R"(insert into user_sign
                                       set user_sign_id = {}, user_sign_type = {}, user_sign_typeid = {},
                                           sign_orgin_id = {}, user_sign_order = {}, sign_date = {}, sign_time = {},
                                           user_id = {}, user_sign_isAudit = {}, sign_orgin_tid = {},
                                           sign_PreLevel = {})",
                                    NullIfZero(key), step.Document.Kind, step.Document.TypeId, step.Document.Id,
                                    step.UserOrder, DateToSql(step.Date), TimeToSql(step.Time), userId, isAudit,
                                    step.Number, step.PreLevel));
}

bool TDC_DocSignIn::checkSignExist(Tu_session& session, const SignedDocument& document, bool isJustCheck)
{
    if (session.Connection->CheckIfQueryHaveResult(Sql("select 1 {} and user_sign_isAudit = 'Y'", RowsOf(document))))
        return true;
    if (!isJustCheck)
        DeleteDocSignIn(session, document);
    return false;
}

void TDC_DocSignIn::DeleteDocSignIn(Tu_session& session, const SignedDocument& document, int userOrder)
{
    session.Connection->RunCommand(Sql("delete {} {}", RowsOf(document),
                                       SqlIf(userOrder != EveryPosition, Sql("and user_sign_order = {}", userOrder))));
}
