#include "Grids/GridExport.h"

#include "Grids/QorvanStringGrid.h"
#include "Grids/table/GridValues.h"

namespace {

QString CsvField(QString text)
{
    // A spreadsheet would run a text that begins like a formula.
    static const QRegularExpression formula(R"(^[=+\-@\t\r])");
    static const QRegularExpression special(R"([",\r\n])");
    if (text.contains(formula) && !GridValues::ParseNumber(text))
        text.prepend(u'\'');
    return text.contains(special) ? u'"' + text.replace("\"", "\"\"") + u'"' : text;
}

}  // namespace

GridExport GridExport::Of(const TQorvanStringGrid& grid, const QList<int>& allowCols, const QList<int>& exceptCols)
{
    TQorvanGridColList cols = grid.Cols();
    std::erase_if(cols, [&](const TQorvanGridCol* col) {
        return exceptCols.contains(col->ColIndex()) ||
               !(allowCols.isEmpty() ? col->Visible() : allowCols.contains(col->ColIndex()));
    });

    GridExport data{.Title = grid.GridTitle, .RightToLeft = grid.isRightToLeft()};
    for (const TQorvanGridCol* col : cols)
        data.Columns.append({col->Name(), col->Title(), col->DataType(), col->Width()});
    for (const TQorvanGridRow* row : grid.VisibleRows()) {
        if (row->IsEmpty())
            continue;
        data.GridRows.append(row->Row());
        QList<Cell>& cells = data.Rows.emplace_back();
        for (const TQorvanGridCol* col : cols)
            cells.append({col->DisplayText(*row), grid.GetCells(col->ColIndex(), row->Row())});
    }
    return data;
}

QByteArray GridExport::AsCsv() const
{
    QByteArray csv = "\xEF\xBB\xBF";
    const auto addLine = [&](const auto& items, auto textOf) {
        QStringList fields;
        for (const auto& item : items)
            fields << CsvField(item.*textOf);
        csv += fields.join(u',').toUtf8() + "\r\n";
    };
    addLine(Columns, &Column::Title);
    for (const QList<Cell>& row : Rows)
        addLine(row, &Cell::Value);
    return csv;
}

QString GridExport::AsHtml() const
{
    QString html =
        QString("<!DOCTYPE html>\n<html dir=\"%1\"><head><meta charset=\"utf-8\"><title>%2</title></head><body>\n"
                "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n<tr>")
            .arg(RightToLeft ? "rtl" : "ltr", Title.toHtmlEscaped());
    for (const Column& column : Columns)
        html += "<th>" + column.Title.toHtmlEscaped() + "</th>";
    for (const QList<Cell>& row : Rows) {
        html += "</tr>\n<tr>";
        for (int col = 0; col < row.size(); ++col) {
            const bool numeric = Columns[col].DataType == dtInteger || Columns[col].DataType == dtFloat;
            html += (numeric ? R"(<td dir="ltr" align="right">)" : "<td>") + row[col].Text.toHtmlEscaped() + "</td>";
        }
    }
    return html + "</tr>\n</table>\n</body></html>\n";
}
