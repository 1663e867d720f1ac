#include "reports/pos/PosControls.h"

#include "catalogue/stock/StorFunctions.h"
#include "documents/queries/ReadRights.h"
#include "reports/form/ReportForm.h"
#include "reports/form/ReportValues.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"

void PosControls::AddBillNumbers(ReportForm& form, int level)
{
    form.OpenGroup("RzPanel3", GroupLayout::TwoEdits);
    form.Integer("edt_FrmBillTid", 2843_tag, 0, {.Level = level});
    form.Integer("edt_ToBillTid", 2842_tag, 0, {.Level = level});
    form.CloseGroup();
}

int PosControls::FromBill(const ReportValues& values)
{
    return int(values.Number("edt_FrmBillTid"));
}

int PosControls::ToBill(const ReportValues& values)
{
    return int(values.Number("edt_ToBillTid"));
}

Sql PosControls::WhereBillNumbers(const ReportValues& values)
{
    const int from = FromBill(values);
    const int to = ToBill(values);
    return SqlIf(from > 0, Sql("and bill.bill_tid >= {}", from)) + SqlIf(to > 0, Sql("and bill.bill_tid <= {}", to));
}

Sql PosControls::JoinLoggedBill(const Tu_session& session, const Sql& billUuid)
{
    const Sql bills = session.StorFunctions->GetPOsBilltblName(true);
    return Sql(R"(left join {} logged_bill on logged_bill.bill_uuid = {}
                  left join {} bill on bill.Bill_ID = logged_bill.Bill_ID {})",
               bills, billUuid, bills, RightsConditions(session, {RowsOf::Bills}, {.AnyBranch = true}));
}

Sql PosControls::BookedDiscount(const Tu_session& session, const Sql& lines, const Sql& linesOwn, const Sql& ownPart)
{
    const int digits = session.Functions->GetRoundPriceDigits();
    // Rounded within, so that each reading of the discount reads the lines once.
    const Sql own =
        linesOwn.IsEmpty()
            ? Sql("(select {} from {} where bill_detail.Bill_ID = bill.Bill_ID)",
                  TDc_Functions::RoundValSql(
                      Sql("ifnull(sum({}), 0)", session.StorFunctions->GetBillItemDiscount({.GetRowTotal = true})),
                      digits),
                  lines)
            : TDc_Functions::RoundValSql(Sql("ifnull({}, 0)", linesOwn), digits);
    const Sql bills = ownPart.IsEmpty() ? Sql("bill.bill_disc") : Sql("bill.bill_disc * ({})", ownPart);
    // Of a type above the user's level, as its total and its lines' own: 0.
    const Sql seen =
        session.user->CorrectCostPricePrivilage({.CheckCostPricePrivilage = false, .sql_costprice_field = bills});
    return Sql("({} + {})", seen, own);
}

Sql PosControls::PricedValue(const Tu_session& session, const ReportCurrency& currency, const Sql& quantity)
{
    const Sql price = currency.OfBill(session.user->CorrectPricePrivilage({.UtEQualField = "units1.Ut_Equal"}));
    return Sql("({} / units1.Ut_Equal) * bill_type.BType_iO * -1 * {}", price, quantity);
}

Sql PosControls::DiscountWeight(const Sql& unitFactor)
{
    return Sql(
        R"(ifnull(if(bill_type.btype_usettc, bill_detail.bd_curnet + bill_detail.bd_curvat, bill_detail.bd_curnet),
                         bill_detail.Price * bill_detail.Amount / {}))",
        unitFactor);
}

PosControls::BillInSight::BillInSight(const Tu_session& session, const Sql& lines)
    : Stores(session.Functions->AddGeneralBillDetailsCondtions("bill_detail", StorelessLines::Shown)), Lines(lines)
{
}

Sql PosControls::BillInSight::Value(const Sql& whole, const Sql& value, std::optional<int> digits) const
{
    if (Stores.IsEmpty())
        return whole;
    const Sql seen("(select ifnull(sum({}), 0) from {} where bill_detail.Bill_ID = bill.Bill_ID {})", value, Lines,
                   Stores);
    return Sql("if(exists (select 1 from {} where bill_detail.Bill_ID = bill.Bill_ID and not (true {})), {}, {})",
               Lines, Stores, digits ? TDc_Functions::RoundValSql(seen, *digits) : seen, whole);
}

Sql PosControls::BillInSight::Where() const
{
    if (Stores.IsEmpty())
        return {};
    return Sql(R"(and (exists (select 1 from {} where bill_detail.Bill_ID = bill.Bill_ID {})
                       or not exists (select 1 from {} where bill_detail.Bill_ID = bill.Bill_ID)))",
               Lines, Stores, Lines);
}
