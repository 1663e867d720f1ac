#include "documents/queries/ReportCurrency.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanConnection.h"
#include "platform/DateTime.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

ReportCurrency::ReportCurrency(const Tu_session& session, int id)
    : Id(id > 0 ? id : session.AccFunctions->GetBasicCurrencyId()),
      Rate(session.AccFunctions->GetCurEqual(Id, Today())), Decimals(session.Options->COUNT_AFTER_COMMA_PRICE)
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

Sql ReportCurrency::OfBookedShare(const Sql& value, const Sql& own) const
{
    if (Id == BasicCurrencyId)
        return value;
    // The rate is the bill's, or that of its day: one for all its lines.
    const Sql rate("if(bill.Cur_Id = {}, bill.Cur_Equal, {})", Id,
                   TDc_AccFunctions::CorrectFieldCurEqual(Sql("{}", Rate)));
    const auto cents = [&](const Sql& figure) { return TDc_Functions::RoundValSql(figure, Decimals); };
    // The subqueries read the bill's lines under the name of the line, which the value names.
    const Sql ofLine = cents(Sql("({}) / {}", value, rate));
    const Sql last(R"((select max(bill_detail.Bill_Detail_ID) from {} bill_detail
                       where bill_detail.Bill_ID = bill.Bill_ID and ({}) <> 0))",
                   Lines, value);
    const Sql rest(R"((select {} - sum({}) from {} bill_detail where bill_detail.Bill_ID = bill.Bill_ID))",
                   cents(Sql("sum({}) / {}", value, rate)), ofLine, Lines);
    const Sql converted("({} + if(bill_detail.Bill_Detail_ID = {}, {}, 0))", ofLine, last, rest);
    if (own.IsEmpty())
        return converted;
    return Sql("if(bill.Cur_Id = {}, {}, {})", Id, own, converted);
}

namespace {

struct BookedParts
{
    Sql Rate;  // of the conversion, one for the bill
    Sql Net;   // of the lines, in the company's currency
    Sql Vat;
};

BookedParts PartsOf(const ReportCurrency& currency)
{
    const auto ofLines = [&](const Sql& column) {
        return Sql("(select ifnull(sum({}), 0) from {} bill_detail where bill_detail.Bill_ID = bill.Bill_ID)", column,
                   currency.Lines);
    };
    return {Sql("if(bill.Cur_Id = {}, bill.Cur_Equal, {})", currency.Id,
                TDc_AccFunctions::CorrectFieldCurEqual(Sql("{}", currency.Rate))),
            ofLines(Sql("bill_detail.bd_booknet")), ofLines(Sql("bill_detail.bd_bookvat"))};
}

}  // namespace

Sql ReportCurrency::OfBookedBill(const Sql& total) const
{
    const auto cents = [&](const Sql& figure) { return TDc_Functions::RoundValSql(figure, Decimals); };
    const Sql booked = cents(Sql("({}) * bill.Cur_Equal", total));
    if (Id == BasicCurrencyId)
        return booked;
    const BookedParts parts = PartsOf(*this);
    const Sql converted("{} + {} + {}", cents(Sql("{} / {}", parts.Net, parts.Rate)),
                        cents(Sql("{} / {}", parts.Vat, parts.Rate)),
                        cents(Sql("({} - {} - {}) / {}", booked, parts.Net, parts.Vat, parts.Rate)));
    return Sql("if(bill.Cur_Id = {}, {}, if(({}) = 0, 0, {}))", Id, cents(total), total, converted);
}

Sql ReportCurrency::OfBookedBillVat(const Sql& vat) const
{
    const auto cents = [&](const Sql& figure) { return TDc_Functions::RoundValSql(figure, Decimals); };
    if (Id == BasicCurrencyId)
        return cents(Sql("({}) * bill.Cur_Equal", vat));
    const BookedParts parts = PartsOf(*this);
    return Sql("if(bill.Cur_Id = {}, {}, {})", Id, cents(vat), cents(Sql("{} / {}", parts.Vat, parts.Rate)));
}

Sql ReportCurrency::Of(const AmountColumns& amount) const
{
    return TDc_AccFunctions::CorrectFieldCurrency(amount, Target());
}
