// Pasting tab-separated text into a grid, and copying a grid's cells to the clipboard.
#include "Bench.h"

#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/GridClipboard.h"

#include <QClipboard>
#include <QMimeData>

namespace {

// 10,000 rows of 10 columns of the wide table.
DataSet TenColumns(Tconnection& connection)
{
    const Sql select = WideTable(connection, 100'000);
    return connection.Query(Sql("select id, code, name, latin_name, class_id, store_id, amount, price, day, posted "
                                "from ({}) w where id <= 10000",
                                select));
}

void AddColumns(TQorvanStringGrid& grid, const DataSet& rows)
{
    grid.AddRowNumCell();
    for (const TField& field : rows.Fields)
        grid.AddCol({.Name = field.FieldName,
                     .Title = field.FieldName,
                     .DataType = field.Kind == FieldKind::Float     ? dtFloat
                                 : field.Kind == FieldKind::Integer ? dtInteger
                                 : field.Kind == FieldKind::Date    ? dtDate
                                                                    : dtString});
}

QString AsTabText(const TQorvanStringGrid& grid)
{
    QString text;
    for (int row = grid.FirstDataRow(); row <= grid.LastDataRow(); ++row) {
        for (int col = 1; col < grid.ColCount(); ++col) {
            if (col > 1)
                text += u'\t';
            text += grid.GetCells(col, row);
        }
        text += u"\r\n";
    }
    return text;
}

const Benchmark Paste("grid-paste", [] {
    Tconnection connection(BenchServer());
    const DataSet rows = TenColumns(connection);
    TQorvanStringGrid grid;
    AddColumns(grid, rows);
    grid.FillFromDataTable(rows);
    const QString text = AsTabText(grid);
    Compare(
        "grid-paste",
        [&] {
            grid.ClearData();
            grid.SetCurrent(1, 1);
            TQGClipBrdUtils::SimplePasteFromClipboard(grid, text);
        },
        [&] { grid.FillFromDataTable(rows); });
});

const Benchmark Copy("grid-copy", [] {
    Tconnection connection(BenchServer());
    const DataSet rows = TenColumns(connection);
    TQorvanStringGrid grid;
    AddColumns(grid, rows);
    grid.FillFromDataTable(rows);
    grid.SelectionList().SelectAllGrid();
    qsizetype sink = 0;
    Compare(
        "grid-copy",
        [&] {
            GridClipboard().Copy(grid, false, false);
            const QMimeData& data = *QApplication::clipboard()->mimeData();
            sink += data.text().size() + data.data("text/html").size();
        },
        [&] {
            QString joined;
            for (int row = grid.FirstDataRow(); row <= grid.LastDataRow(); ++row)
                for (int col = 1; col < grid.ColCount(); ++col) {
                    joined += grid.GetDisplayCell(col, row);
                    joined += u'\t';
                }
            sink += joined.size();
        });
    if (sink == 0)
        std::fprintf(stderr, "nothing was copied\n");
    // The clipboard would hold the copied cells through the measures that follow, and count in their memory.
    grid.SelectionList().Clear();
    GridClipboard().Copy(grid, false, false);
    QApplication::clipboard()->clear();
});

}  // namespace
