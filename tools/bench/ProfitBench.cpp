// Profit per item over the large company: at the cost stored on the lines against one bare statement of the same
// profit from what the lines booked, and with FIFO the time of each sold line in the large company against the small
// one.
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "catalogue/stock/prices/PriceTypes.h"
#include "reports/BC_Report.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <algorithm>

namespace {

constexpr int ProfitReport = 685;

class ProfitSearch
{
public:
    ProfitSearch(CompanySize size, int priceKind) : FReport(BenchSession(size), ProfitReport)
    {
        FReport.get_param_search();
        FReport.json.SetControlValue("CB_PriceType", priceKind);
        FReport.json.SetControlValue("DTP_From", QVariant::fromValue(DateTime::FromDate(BenchCompany::Year, 1, 1)));
        FReport.json.SetControlValue("DTP_To", QVariant::fromValue(DateTime::FromDate(BenchCompany::Year, 12, 31)));
    }

    // The profit of all rows.
    Extended Profit()
    {
        QJsonObject result;
        if (!FReport.DoSearch(&result) || result["DATA"].toArray().size() < 100)
            throw Exception(QString("Report 685 has %1 rows").arg(result["DATA"].toArray().size()));
        Extended sum = 0;
        for (const QJsonValue& row : result["DATA"].toArray())
            sum += row["totalwin"].toDouble();
        return sum;
    }

private:
    TBC_Report FReport;
};

Extended ReferenceProfit()
{
    const Sql sql(R"(
        select sum(round(side * (bd_booknet - if(not (BType_iO = 1 and WorkasResturn = 'N')
                                                 and not (BType_iO = -1 and WorkasResturn = 'Y'),
                                                 bd_bookcost, bd_booknet)), 4))
                   as profit
        from (select Process_Material_ID, bd_booknet, bd_bookcost, BType_iO, WorkasResturn,
                     if(storage.Storage_ID = Store_From_ID, 1, -1) as side
              from bill_detail join bill on bill.Bill_ID = bill_detail.Bill_ID
                   join bill_type on BType_ID = Bill_Type_ID
                   join storage on storage.Storage_ID in (Store_From_ID, Store_To_ID)
              where bill_detail.Process_Id = 0 and bill.Movement_Date between {} and {}) sold
        group by Process_Material_ID)",
                  DateTime::FromDate(BenchCompany::Year, 1, 1), DateTime::FromDate(BenchCompany::Year, 12, 31));
    Extended sum = 0;
    for (const Row& row : BenchSession(CompanySize::Large).Connection->Query(sql))
        sum += row[0].AsFloat();
    return sum;
}

// Milliseconds of the median of five runs, after one to warm up.
double MedianTime(const std::function<void()>& run)
{
    run();
    QList<double> times;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        run();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::ranges::sort(times);
    return times[times.size() / 2];
}

// The sold lines of the report's year. The sales that other measures keep in the small company are dated the day they
// are saved, outside it: the report does not read them, and counting them would let its figure fall run after run.
int SoldLines(CompanySize size)
{
    return BenchSession(size).Connection->RunSelect(
        Sql(R"(select count(*) from bill_detail join bill on bill.Bill_ID = bill_detail.Bill_ID
               join bill_type on BType_ID = Bill_Type_ID
               where BType_iO = -1 and bill.Movement_Date between {} and {})",
            DateTime::FromDate(BenchCompany::Year, 1, 1), DateTime::FromDate(BenchCompany::Year, 12, 31)),
        0);
}

void MeasureProfit()
{
    ProfitSearch stored(CompanySize::Large, PriceKind::Cost);
    ExpectSame(stored.Profit(), ReferenceProfit(), 0.001L);
    Compare(
        "report-profit", [&] { stored.Profit(); }, [] { ReferenceProfit(); });

    ProfitSearch large(CompanySize::Large, PriceKind::Fifo);
    ProfitSearch small(CompanySize::Small, PriceKind::Fifo);
    const double inLarge = MedianTime([&] { large.Profit(); }) * 1000 / SoldLines(CompanySize::Large);
    const double inSmall = MedianTime([&] { small.Profit(); }) * 1000 / SoldLines(CompanySize::Small);
    PrintMeasure("report-profit-fifo", inLarge, inSmall, "us/line");
}

const Benchmark ProfitBench("report-profit", MeasureProfit);

}  // namespace
