#include "app/shared/Printing.h"

#include "Grids/GridExport.h"
#include "Grids/QorvanStringGrid.h"
#include "Grids/table/GridValues.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/IniOption.h"
#include "reports/printing/QorvanRep.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "touch/dialogs/Messages.h"

namespace {

// A column of amounts that the screen shows as they come prints them with the company's decimals. A column with a
// picture of its own, such as a rate, and a cell that shows something else than its value keep their text.
TReportGrid PrintedGrid(const Tu_session& session, const TQorvanStringGrid& grid, const KeepsWithNext& keeps)
{
    const GridExport exported = GridExport::Of(grid);
    TReportGrid printed = TReportGrid::From(exported);
    const QList<int>& rows = exported.GridRows;
    const int first = grid.GetFirstVisibleCol();
    for (qsizetype row = 0; row + 1 < rows.size(); ++row)
        printed.KeepWithNext << ((first >= 0 && grid.MergedRect(first, rows[row]).width() > 1) ||
                                 (keeps && keeps(rows[row], rows[row + 1])));
    for (qsizetype column = 0; column < exported.Columns.size(); ++column) {
        const TQorvanGridCol* col = grid.ColByName(exported.Columns[column].Name);
        if (exported.Columns[column].DataType != dtFloat || !col || !col->DisplayFormat.isEmpty())
            continue;
        for (qsizetype row = 0; row < exported.Rows.size(); ++row) {
            const GridExport::Cell& cell = exported.Rows[row][column];
            const std::optional<Extended> value = GridValues::ParseNumber(cell.Value);
            if (value && !cell.Text.isEmpty() && cell.Text == col->Format(cell.Value))
                printed.Rows[row][column] = session.Functions->Format_price_print(*value) + col->SuffixText;
        }
    }
    return printed;
}

}  // namespace

QString PrintedAmount(const Tu_session& session, const QString& text)
{
    const std::optional<Extended> value = GridValues::ParseNumber(text);
    return value ? session.Functions->Format_price_print(*value) : text;
}

bool PrintDocument(Tu_session& session, PrintJob job)
{
    job.PrintReport = session.Options->AutoPrintRep;
    job.AskBe4Print = session.Options->Askbe4print;
    job.AllowExportPDF = job.AllowExportOthers = job.MaxCopiesAllowed == 0;
    // Without its engine nothing would print, and nothing would say so.
    if (!session.Report->Loaded()) {
        ShowErrorDialog(session.Text(9305_tag));
        return false;
    }
    try {
        session.Report->PrintFastReport(std::move(job));
        return true;
    } catch (const Exception& failure) {
        ShowErrorDialog(failure.Message());
        return false;
    }
}

void PrintList(Tu_session& session, const TQorvanStringGrid& grid, int clientId, PrintJob job,
               const KeepsWithNext& keeps)
{
    if (grid.IsEmpty()) {
        ShowErrorDialog(session.Text(6559_tag));
        return;
    }
    job.Grids = {PrintedGrid(session, grid, keeps)};
    job.RepCurId = 1;
    job.EMailTo = session.StorFunctions->GetClientMail(clientId);
    job.MaxCopiesAllowed = session.Options->User_AllowedBillPrintCount;
    PrintDocument(session, std::move(job));
}

bool WantsPrintAfterSave(const Tu_session& session, Tag question)
{
    if (session.ini_option->AutoPrintBill() == "1")
        return true;
    if (!session.Options->PosAskB4Print)
        return false;
    const QString text = session.Text(question);
    const bool hasMark = text.endsWith(u'?') || text.endsWith(u'؟');
    return ShowDialogMsg(DialogKind::Warning, hasMark ? text : text + " ? ");
}
