// The bill details of a month of the large company, every line below its bill, against one bare joined read of the
// same lines with what they booked.
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "reports/BC_Report.h"

#include <QJsonArray>

namespace {

constexpr int BillDetailsReport = 201;

const DateTime FirstDay = DateTime::FromDate(BenchCompany::Year, 12, 1);
const DateTime LastDay = DateTime::FromDate(BenchCompany::Year, 12, 31);

// What the lines charged, as their rows show it.
Extended RunReport()
{
    TBC_Report report(BenchSession(CompanySize::Large), BillDetailsReport);
    report.get_param_search();
    report.json.GetControl("DatetimeFrom")->SetValue(FirstDay);
    report.json.GetControl("DateTimeTo")->SetValue(LastDay);
    QJsonObject result;
    if (!report.DoSearch(&result) || result["DATA"].toArray().size() < 1000)
        throw Exception("The bill details lack rows");
    Extended sum = 0;
    for (const QJsonValue& row : result["DATA"].toArray()) {
        if (row["Col_CT,CRo"].toString() == "1")
            sum += row["Col_Tot"].toDouble();
    }
    return sum;
}

// The same lines with their bill, material, unit, client and store, in the same order, each with its net and VAT.
Extended RunReference()
{
    Tu_session& session = BenchSession(CompanySize::Large);
    const TQuery rows = session.Connection->Query(Sql(R"(
        select bill.Bill_ID, bill.Bill_No, bill.Movement_Date, bill.Total, bill_type.BType_Name, bill_type.BType_iO,
               client.Client_Name, bill_detail.Bill_Detail_ID, material.Material_Code, material.Material_aname,
               material_class.Material_Class_Name, units.ut_name, storage.Storage_Name,
               bill_detail.Amount / units.Ut_Equal as Amount, bill_detail.Price, bill_detail.bd_vatper,
               round(bill_detail.bd_booknet + bill_detail.bd_bookvat, 2) as charged
        from bill join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                  join bill_detail on bill_detail.Bill_ID = bill.Bill_ID
                  join material on material.Material_id = bill_detail.Process_Material_ID
                  join material_class on material_class.Material_Class_ID = material.Material_Class_ID
                  join units on units.Ut_Id = bill_detail.Unit_ID
                  left join client on client.Client_ID = bill.Client_ID
                  left join storage on storage.Storage_ID = bill_detail.Store_From_ID
        where bill.Movement_Date between {} and {} and bill_type.BType_ID <> -5 and bill_detail.process_id = 0
        order by bill.Bill_ID, bill_detail.Bill_Detail_ID)",
                                                      DateToSql(FirstDay), DateToSql(LastDay)));
    Extended sum = 0;
    for (const Row& row : rows)
        sum += row["charged"].AsFloat();
    return sum;
}

const Benchmark BillDetails("report-bill-details",
                            [] { CompareFigures("report-bill-details", RunReport, RunReference); });

}  // namespace
