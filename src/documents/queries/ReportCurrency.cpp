#include "documents/queries/ReportCurrency.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanConnection.h"
#include "platform/DateTime.h"
#include "session/BC_Usersession.h"

ReportCurrency::ReportCurrency(const Tu_session& session, int id)
    : Id(id > 0 ? id : session.AccFunctions->GetBasicCurrencyId()), Rate(session.AccFunctions->GetCurEqual(Id, Today()))
{
}

Sql ReportCurrency::Join(const Sql& dateColumn) const
{
    return TDc_AccFunctions::AddCurrBulletinjoin(dateColumn, Id);
}

Sql ReportCurrency::JoinForLines(Tconnection& connection, const Sql& dateColumn) const
{
    const bool dated =
        connection.CheckIfQueryHaveResult(Sql("select 1 from Currency_Bulletin where cb_curid = {} limit 1", Id));
    return dated ? Join(dateColumn) : Sql("left join Currency_Bulletin on false");
}

Sql ReportCurrency::OfPosting() const
{
    return TDc_AccFunctions::CorrectMMValForCurrency(Target());
}

Sql ReportCurrency::OfBill(const Sql& value) const
{
    return TBc_StorFunctions::CorrectBillValForCurrency(Id, Rate, value);
}

Sql ReportCurrency::OfBooked(const Sql& value) const
{
    if (Id == BasicCurrencyId)
        return value;
    return Sql("(({}) / if(bill.Cur_Id = {}, bill.Cur_Equal, {}))", value, Id,
               TDc_AccFunctions::CorrectFieldCurEqual(Sql("{}", Rate)));
}

Sql ReportCurrency::Of(const AmountColumns& amount) const
{
    return TDc_AccFunctions::CorrectFieldCurrency(amount, Target());
}
