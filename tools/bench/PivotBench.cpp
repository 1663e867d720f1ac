// Pivoting a large grid, against the GROUP BY that gives the same figures.
#include "Bench.h"

#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/frame/PivotForm.h"

#include <QComboBox>
#include <QListWidget>

namespace {

constexpr int ManyRows = 100'000;

// Two keys, a month and an amount.
const Sql Sales = Sql(R"(
    with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000)
    select concat('region ', i % 20) region, concat('client ', (i * 7) % 150) client,
           date_format(date '2025-01-01' + interval (i * 13) % 720 day, '%Y-%m') month,
           cast((i * 37) % 1001 + 0.25 as decimal(12, 2)) amount
    from n)");

void Check(QListWidget& list, const QStringList& names)
{
    for (int index = 0; index < list.count(); ++index)
        list.item(index)->setCheckState(
            names.contains(list.item(index)->data(Qt::UserRole + 1).toString()) ? Qt::Checked : Qt::Unchecked);
}

const Benchmark Pivot("pivot", [] {
    Tconnection connection(BenchServer());
    const DataSet rows = connection.Query(Sales);
    TQorvanStringGrid grid;
    grid.AddRowNumCell();
    grid.AddCol({.Name = "region", .Title = "region"});
    grid.AddCol({.Name = "client", .Title = "client"});
    grid.AddCol({.Name = "month", .Title = "month"});
    grid.AddCol({.Name = "amount", .Title = "amount", .DataType = dtFloat});
    grid.FillFromDataTable(rows);

    TQG_PivotForm pivot;
    pivot.SetDataGrid(&grid);
    pivot.Prepare();
    pivot.cboCols->setCurrentIndex(pivot.cboCols->findData("month"));
    Check(*pivot.cboRows, {"region", "client"});
    Check(*pivot.cboValues, {"amount"});

    const Sql groupBy("select region, client, month, sum(amount) amount from ({}) s group by region, client, month",
                      Sales);
    Compare(
        "pivot", [&] { pivot.Rebuild(); },
        [&] {
            const DataSet sums = connection.Query(groupBy);
            TQorvanStringGrid plain;
            plain.AddCol({.Name = "region"});
            plain.AddCol({.Name = "client"});
            plain.AddCol({.Name = "month"});
            plain.AddCol({.Name = "amount", .DataType = dtFloat});
            plain.FillFromDataTable(sums);
        });
});

}  // namespace
