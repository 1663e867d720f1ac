// The item card, the valuation and the stock status over the large company, each against one bare statement that
// gives the same figures. Only the search is timed: a screen builds the form once.
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "reports/BC_Report.h"

#include <QJsonArray>

namespace {

constexpr int ValuationReport = 10;
constexpr int StatusReport = 11;
constexpr int ItemCardReport = 14;
constexpr int AgeingReport = 857;

Extended Sum(const QJsonArray& rows, const QString& field)
{
    Extended sum = 0;
    for (const QJsonValue& row : rows)
        sum += row[field].toDouble();
    return sum;
}

// The form is built once, as a screen builds it, and each round runs the search.
class Search
{
public:
    Search(int reportId, const QList<std::pair<QString, QVariant>>& values, int atLeast)
        : FReport(BenchSession(CompanySize::Large), reportId), FAtLeast(atLeast)
    {
        FReport.get_param_search();
        for (const auto& [name, value] : values)
            FReport.json.SetControlValue(name, value);
        for (const char* from : {"DTP_From", "DFrom"}) {
            if (TJsonControl* control = FReport.json.GetControl(from))
                control->SetValue(DateTime::FromDate(BenchCompany::Year, 1, 1));
        }
    }

    QJsonArray Rows()
    {
        QJsonObject result;
        if (!FReport.DoSearch(&result) || result["DATA"].toArray().size() < FAtLeast)
            throw Exception(
                QString("Report %1 has %2 rows").arg(FReport.ReportId()).arg(result["DATA"].toArray().size()));
        return result["DATA"].toArray();
    }

private:
    TBC_Report FReport;
    int FAtLeast;
};

TQuery Reference(const Sql& sql)
{
    return BenchSession(CompanySize::Large).Connection->Query(sql);
}

Extended Total(const TQuery& rows, const QString& field)
{
    Extended sum = 0;
    for (const Row& row : rows)
        sum += row[field].AsFloat();
    return sum;
}

int BusiestMaterial()
{
    static const int material =
        Reference("select Process_Material_ID from bill_detail group by Process_Material_ID order by count(*) desc, 1 "
                  "limit 1")
            .RowAt(0)[0]
            .AsInteger();
    return material;
}

// The balance after each line, and the sum of the balances.
Extended ItemCard()
{
    static Search card(ItemCardReport, {{"F_Material", BusiestMaterial()}, {"CB_Ut", 1}}, 10);
    return Sum(card.Rows(), "balance");
}

Extended ItemCardReference()
{
    return Total(Reference(Sql(R"(
        select sum(case storage.Storage_ID when bill_detail.Store_From_ID then -(Amount + Mat_Gift)
                                           else Amount + Mat_Gift end)
                   over (order by bill.Movement_Date, bill.Bill_ID, bill_detail.Bill_Detail_ID
                         rows between unbounded preceding and current row) as balance
        from bill_detail join bill on bill.Bill_ID = bill_detail.Bill_ID
             join storage on storage.Storage_ID in (bill_detail.Store_From_ID, bill_detail.Store_To_ID)
        where bill_detail.Process_Material_ID = {})",
                               BusiestMaterial())),
                 "balance");
}

Extended Valuation()
{
    static Search valuation(ValuationReport, {{"Cb_Ut", 1}}, 100);
    return Sum(valuation.Rows(), "Mat_Amount");
}

Extended ValuationReference()
{
    return Total(Reference(R"(
        select sum(round(round(if(not (BType_iO = 1 and WorkasResturn = 'N'), costbuyprice, costprice) / Ut_Equal, 4)
                         * if(storage.Storage_ID = Store_From_ID, -(Amount + Mat_Gift), Amount + Mat_Gift), 4)) as value,
               sum(if(storage.Storage_ID = Store_From_ID, -(Amount + Mat_Gift), Amount + Mat_Gift)) as quantity
        from bill_detail join bill on bill.Bill_ID = bill_detail.Bill_ID
             join bill_type on BType_ID = Bill_Type_ID join units on Ut_Id = Unit_ID
             join storage on storage.Storage_ID in (Store_From_ID, Store_To_ID)
        group by Process_Material_ID, storage.Storage_ID
        having quantity > 0)"),
                 "value");
}

Extended Status()
{
    static Search status(StatusReport, {{"cb_status", 4}, {"edt_toval", 1e9}, {"Cb_Ut", 1}}, 100);
    return Sum(status.Rows(), "St_Amount");
}

Extended StatusReference()
{
    return Total(Reference(R"(
        select sum(if(storage.Storage_ID = Store_From_ID, -(Amount + Mat_Gift), Amount + Mat_Gift)) as balance,
               min(Material_min), min(Material_max)
        from bill_detail join material on Material_id = Process_Material_ID
             join storage on storage.Storage_ID in (Store_From_ID, Store_To_ID)
        group by Process_Material_ID, storage.Storage_ID)"),
                 "balance");
}

const Benchmark ItemCardBench("report-item-card",
                              [] { CompareFigures("report-item-card", ItemCard, ItemCardReference); });
const Benchmark ValuationBench("report-valuation",
                               [] { CompareFigures("report-valuation", Valuation, ValuationReference); });
const Benchmark StatusBench("report-stock-status",
                            [] { CompareFigures("report-stock-status", Status, StatusReference); });

}  // namespace

// The ageing of every material: what its periods hold adds up to its balance where that is not below zero.
Extended Ageing()
{
    static Search ageing(AgeingReport,
                         {{"ch_GroupBy", "0"},
                          {"Cb_Ut", 1},
                          {"DTo", QVariant::fromValue(DateTime::FromDate(BenchCompany::Year, 12, 31))},
                          {"Cb_PeriodType", 1},
                          {"Edt_PeriodLength", 30},
                          {"Edt_PeriodCount", 6}},
                         100);
    Extended held = 0;
    for (const QJsonValue& row : ageing.Rows()) {
        for (int index = 1; index <= 7; ++index)
            held += row[QStringLiteral("f%1").arg(index)].toDouble();
    }
    return held;
}

Extended AgeingReference()
{
    return Total(Reference(Sql(R"(
        select greatest(0, sum(if(storage.Storage_ID = Store_From_ID, -(Amount + Mat_Gift), Amount + Mat_Gift)))
                   as held
        from bill_detail join bill on bill.Bill_ID = bill_detail.Bill_ID
             join storage on storage.Storage_ID in (Store_From_ID, Store_To_ID)
        where bill.Movement_Date < {}
        group by Process_Material_ID)",
                               DateTime::FromDate(BenchCompany::Year + 1, 1, 1))),
                 "held");
}

const Benchmark AgeingBench("report-ageing", [] { CompareFigures("report-ageing", Ageing, AgeingReference); });
