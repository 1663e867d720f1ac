// The VAT statement over a year of the large company, in a column for each kind of VAT and by direction, against a bare
// statement that gives the same sums.
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "reports/BC_Report.h"

#include <QJsonArray>

namespace {

constexpr int VatStatementReport = 542;
constexpr int ByDirection = 2, KindColumns = 6;

const DateTime FirstDay = DateTime::FromDate(BenchCompany::Year, 1, 1);
const DateTime LastDay = DateTime::FromDate(BenchCompany::Year, 12, 31);

void Check(const QString& what, Extended ours, Extended reference)
{
    if (std::abs(ours - reference) > 0.01L)
        throw Exception(QString("%1 differ: %2 against %3").arg(what).arg(double(ours)).arg(double(reference)));
}

// The company's bills charge no VAT; while this lives their types do, so that the statement reads them.
class TypesWithVat
{
public:
    explicit TypesWithVat(Tconnection& connection) : FConnection(connection)
    {
        FConnection.Execute("update bill_type set btype_usevat = 'Y' where BType_ID in (1, 2)");
    }
    ~TypesWithVat() { FConnection.Execute("update bill_type set btype_usevat = 'N' where BType_ID in (1, 2)"); }
    Q_DISABLE_COPY_MOVE(TypesWithVat)

private:
    Tconnection& FConnection;
};

// The goods value and the VAT of sales less purchases.
std::pair<Extended, Extended> VatStatement()
{
    TBC_Report report(BenchSession(CompanySize::Large), VatStatementReport);
    report.get_param_search();
    report.json.GetControl("DFrom")->SetValue(FirstDay);
    report.json.GetControl("DTo")->SetValue(LastDay);
    report.json.GetControl("ch_GroupBy")->SetValue(QString("%1,%2").arg(ByDirection).arg(KindColumns));
    QJsonObject result;
    if (!report.DoSearch(&result) || result["DATA"].toArray().size() != 2)
        throw Exception("The VAT statement lacks its two directions");
    Extended goods = 0, vat = 0;
    for (const QJsonValue& row : result["DATA"].toArray()) {
        goods += row["Mat_Val"].toDouble();
        vat += row["VatVal"].toDouble();
    }
    return {goods, vat};
}

std::pair<Extended, Extended> Reference()
{
    Tconnection& connection = *BenchSession(CompanySize::Large).Connection;
    const TQuery rows = connection.Query(Sql(R"(
        select sum(-BType_iO * costprice * (Amount + Mat_Gift) / Ut_Equal) as goods, sum(-BType_iO * bd_vatval) as vat
        from bill
        join bill_detail on bill_detail.Bill_ID = bill.Bill_ID
        join units on units.Ut_Id = bill_detail.Unit_ID
        join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
        where Movement_Date between {} and {} and btype_usevat = 'Y'
        group by BType_iO, bill_vatstat, bd_vatper)",
                                             DateToSql(FirstDay), DateToSql(LastDay)));
    Extended goods = 0, vat = 0;
    for (const Row& row : rows) {
        goods += row["goods"].AsFloat();
        vat += row["vat"].AsFloat();
    }
    return {goods, vat};
}

const Benchmark VatBench("report-vat", [] {
    const TypesWithVat types(*BenchSession(CompanySize::Large).Connection);
    const auto [goods, vat] = VatStatement();
    const auto [referenceGoods, referenceVat] = Reference();
    Check("The goods values", goods, referenceGoods);
    Check("The VAT", vat, referenceVat);
    Compare(
        "report-vat", [] { VatStatement(); }, [] { Reference(); });
});

}  // namespace
