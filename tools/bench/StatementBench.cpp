// The statement of a client with 200 postings, with the lines of his bills, in the large company against the small.
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "reports/BC_Report.h"

#include <QJsonArray>

namespace {

constexpr int StatementReport = 63;

void RunStatement(CompanySize size)
{
    TBC_Report report(BenchSession(size), StatementReport);
    report.get_param_search();
    report.json.SetControlValue("Frame_Acc_Client", BenchCompany::RegularClient);
    report.json.GetControl("DFrom")->SetValue(DateTime::FromDate(BenchCompany::Year, 1, 1));
    QJsonObject result;
    if (!report.DoSearch(&result) || result["DATA"].toArray().size() < 200)
        throw Exception("The statement lacks rows");
}

const Benchmark Statement("report-statement", [] {
    Compare(
        "report-statement", [] { RunStatement(CompanySize::Large); }, [] { RunStatement(CompanySize::Small); });
});

}  // namespace
