#include "reports/pos/PosControls.h"

#include "catalogue/stock/StorFunctions.h"
#include "documents/queries/ReadRights.h"
#include "reports/form/ReportForm.h"
#include "reports/form/ReportValues.h"
#include "session/BC_Usersession.h"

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
