// The sales analysis by client over the large company, against one joined GROUP BY of what the lines booked.
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "catalogue/stock/StorFunctions.h"
#include "reports/BC_Report.h"

#include <QJsonArray>

namespace {

constexpr int SalesReport = 509;
constexpr const char* ByClient = "5";

Extended Sum(const QJsonArray& rows, const QString& field)
{
    Extended sum = 0;
    for (const QJsonValue& row : rows)
        sum += row[field].toDouble();
    return sum;
}

Extended RunReport()
{
    TBC_Report report(BenchSession(CompanySize::Large), SalesReport);
    report.get_param_search();
    report.json.SetControlValue("ch_GroupBy", ByClient);
    report.json.GetControl("DTP_From")->SetValue(DateTime::FromDate(BenchCompany::Year, 1, 1));
    report.json.GetControl("DTP_To")->SetValue(DateTime::FromDate(BenchCompany::Year, 12, 31));
    QJsonObject result;
    if (!report.DoSearch(&result) || result["DATA"].toArray().size() < 100)
        throw Exception("The sales analysis lacks rows");
    return Sum(result["DATA"].toArray(), "netPrice");
}

Extended RunReference()
{
    Tu_session& session = BenchSession(CompanySize::Large);
    IdList types;
    for (const Row& type : session.StorFunctions->GetSalesBill())
        types << type["BType_ID"].AsInteger();
    const TQuery rows = session.Connection->Query(Sql(R"(
        select bill.Client_ID, sum(-bill_type.BType_iO * bill_detail.Amount) as quantity,
               sum(-bill_type.BType_iO * bill_detail.bd_booknet) as value
        from bill join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                  join bill_detail on bill_detail.Bill_ID = bill.Bill_ID
        where bill.Bill_Type_ID in {} and bill.Movement_Date between {} and {}
        group by bill.Client_ID)",
                                                      types, DateToSql(DateTime::FromDate(BenchCompany::Year, 1, 1)),
                                                      DateToSql(DateTime::FromDate(BenchCompany::Year, 12, 31))));
    Extended sum = 0;
    for (const Row& row : rows)
        sum += row["value"].AsFloat();
    return sum;
}

const Benchmark Sales("report-sales", [] { CompareFigures("report-sales", RunReport, RunReference); });

}  // namespace
