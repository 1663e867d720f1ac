#include "app/shared/Printing.h"

#include "Grids/GridExport.h"
#include "Grids/QorvanStringGrid.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/IniOption.h"
#include "reports/printing/QorvanRep.h"
#include "session/BC_Usersession.h"
#include "session/options/Options.h"
#include "touch/dialogs/Messages.h"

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

void PrintList(Tu_session& session, const TQorvanStringGrid& grid, int clientId, PrintJob job)
{
    if (grid.IsEmpty()) {
        ShowErrorDialog(session.Text(6559_tag));
        return;
    }
    job.Grids = {TReportGrid::From(GridExport::Of(grid))};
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
