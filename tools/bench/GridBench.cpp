// Filling and painting a large grid.
#include "Bench.h"

#include "Grids/QorvanStringGrid.h"

namespace {

constexpr int ManyRows = 100'000;

void AddColumns(TQorvanStringGrid& grid, const DataSet& rows)
{
    const std::map<FieldKind, TColDataType> types{{FieldKind::Integer, dtInteger},
                                                  {FieldKind::Float, dtFloat},
                                                  {FieldKind::Date, dtDate},
                                                  {FieldKind::DateTime, dtDatetime},
                                                  {FieldKind::Text, dtString}};
    grid.AddRowNumCell();
    for (const TField& field : rows.Fields)
        grid.AddCol({.Name = field.FieldName, .Title = field.FieldName, .DataType = types.at(field.Kind)});
}

void ShowLastPage(TQorvanStringGrid& grid, const DataSet& rows)
{
    AddColumns(grid, rows);
    grid.FillFromDataTable(rows);
    grid.resize(1280, 800);
    grid.show();
    grid.LastRow();
    QApplication::processEvents();
}

const Benchmark Fill("grid-fill", [] {
    Tconnection connection(BenchServer());
    const Sql select = WideTable(connection, ManyRows);
    const DataSet rows = connection.Query(select);
    TQorvanStringGrid grid;
    AddColumns(grid, rows);

    ResetPeakMemory();
    grid.FillFromDataTable(rows);
    PrintMeasure("grid-fill-memory", PeakMemory(), 200, "MB");
    Compare(
        "grid-fill", [&] { grid.FillFromDataTable(rows); }, [&] { connection.Query(select); });
});

const Benchmark Paint("grid-paint", [] {
    Tconnection connection(BenchServer());
    const Sql select = WideTable(connection, ManyRows);
    TQorvanStringGrid large;
    TQorvanStringGrid small;
    ShowLastPage(large, connection.Query(select));
    ShowLastPage(small, connection.Query(Sql("{} where id > {}", select, ManyRows - 100)));
    Compare(
        "grid-paint", [&] { large.grab(); }, [&] { small.grab(); }, 21);
});

}  // namespace
