#include "reports/sales/BillSource.h"

#include "catalogue/stock/StorFunctions.h"
#include "reports/controls/Lists.h"
#include "reports/form/ReportValues.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"

namespace {

constexpr int All = -1;

}  // namespace

void BillSourceControl::Add(ReportForm& form)
{
    form.List("cb_BillSource", 2504_tag, FillBillSourceList(form),
              {.Visible = !form.Session.Options->AutoPostPosBills});
}

BillTables::BillTables(const ReportValues& values) : BillTables(values.Session, values.Integer("cb_BillSource") == 1) {}

BillTables BillTables::OfPointOfSale(const Tu_session& session)
{
    return BillTables(session, true);
}

BillTables::BillTables(const Tu_session& session, bool pointOfSale)
    : PointOfSale(pointOfSale && !session.Options->AutoPostPosBills)
{
    const TBc_StorFunctions& stock = *session.StorFunctions;
    Bills = Sql("{} as bill", stock.GetPOsBilltblName(PointOfSale));
    Lines = Sql("{} as bill_detail", stock.GetPOsBillDettblName(PointOfSale));
    Payments = Sql("{} as bill_paymentsdet", stock.GetPOsPaymentDettblName(PointOfSale));
    Tables = Sql("{} as add_tb", stock.GetPOsAddTbName(PointOfSale));
    Deliveries = Sql("{} as bill_delivery", stock.GetPosBillDeliveryTbName(PointOfSale));
}

Sql BillTables::LinesWithBills(bool withUnits) const
{
    return Sql(R"(from {}
                  join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                  join {} on bill_detail.Bill_ID = bill.Bill_ID)",
               Bills, Lines) +
           SqlIf(withUnits, "join units on units.Ut_Id = bill_detail.Unit_ID");
}

void AddPayKindList(ReportForm& form)
{
    form.List("Cb_BillPayType", 178_tag, Selecting(FillBillPayTypeList(form), {0}));
}

void AddOperationKindList(ReportForm& form)
{
    form.List("cb_ordertype", 193_tag, Selecting(FillOrderTypeList(form), {All}));
}

void AddPayMethodList(ReportForm& form)
{
    form.List("cb_PayMethod", 3122_tag, Selecting(FillPayMethodList(form), {All}));
}

Sql WherePayKind(const ReportValues& values)
{
    constexpr int Cash = 1;
    constexpr int Credit = 2;
    const int kind = values.Integer("Cb_BillPayType");
    return SqlIf(kind == Cash || kind == Credit, Sql("and bill.Pay_Type = {}", kind == Cash));
}

Sql WhereOperationKind(const ReportValues& values)
{
    const int kind = values.Integer("cb_ordertype", All);
    return SqlIf(kind >= 0, Sql("and bill.Operation_Kind = {}", kind));
}

Sql WherePayMethod(const ReportValues& values)
{
    return WherePayMethod(values, BillTables(values));
}

Sql WherePayMethod(const ReportValues& values, const BillTables& tables)
{
    constexpr int InCash = 1;
    const int method = values.Integer("cb_PayMethod");
    if (method <= 0)
        return {};
    const Sql payments("select 1 from {} where bp_bill_id = bill.Bill_ID", tables.Payments);
    return Clause("and", AnyOf({Sql("exists ({} and bp_type = {})", payments, method),
                                SqlIf(method == InCash, Sql("bill.Pay_Type = 'Y' and not exists ({})", payments))}));
}

Sql GuardedByBillType(const ReportValues& values, const Sql& value)
{
    return Sql("if(bill_type.per_level <= {}, {}, 0)", values.Session.user->per_level, value);
}

Sql BranchNameSql(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    return Sql("ifnull({}, {})", session.NameColumn("comp_branchs.br_name", "comp_branchs.br_latinname"),
               session.Text(2929_tag));
}

Sql UnitBarcodeSql(const ReportValues& values, const Sql& units)
{
    const TBc_StorFunctions& stock = *values.Session.StorFunctions;
    return Sql("ifnull(nullif({}, ''), {})", stock.GetBarcodeField(Sql("{}.ut_barcode", units)),
               stock.GetBarcodeField("material.Material_BarCode"));
}
