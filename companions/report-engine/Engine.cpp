// The report engine: it previews a document, and prints it on a printer, on a print server or, where there is no
// printer, into a PDF in the data folder. It has one built-in layout and no designer, and it never sends mail.
#include "Document.h"
#include "Preview.h"
#include "SearchableText.h"
#include "core/QorvanApp.h"
#include "core/QorvanGlobalProcs.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Pictures.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

TQorvanAccApplication* Host = nullptr;
ReportEngineSetup Setup;
QHash<QString, TPrintJobStatus> JobStatuses;

QString Text(Tag tag)
{
    return Host->TranslateByTag(tag.Number);
}

class Run
{
public:
    Run(const PrintJob& job, PrintServices& services)
        : FJob(job), FServices(services), FDocument(job, Setup, Host->RTL_Layout ? Qt::RightToLeft : Qt::LeftToRight)
    {
    }

    int Execute();

private:
    void FindPrinters();
    QString ChosenPrinter() const;
    void ShowPreview();
    QString Print(const QString& printer);
    QString Send(const QString& printer) const;
    QByteArray Pdf() const;
    QString SavePdf() const;

    const PrintJob& FJob;
    PrintServices& FServices;
    const Document FDocument;
    QStringList FPrinters;
    QHash<QString, QString> FServerOf;  // the address, by printer
    int FCopies = 0;
};

int Run::Execute()
{
    if (FJob.BitmapStream) {
        constexpr qreal PointsPerInch = 72;
        QBuffer buffer(FJob.BitmapStream);
        FDocument.PageImage(0, FDocument.PageSize().width() * FJob.BitmapResolution / PointsPerInch)
            .save(&buffer, "PNG");
        return 0;
    }
    FindPrinters();
    if (FJob.PrintReport)
        Print(ChosenPrinter());
    else if (FJob.PreviewReport)
        ShowPreview();
    return FCopies;
}

void Run::FindPrinters()
{
    FPrinters = QPrinterInfo::availablePrinterNames();
    for (const TServerPrinters& server : Setup.GetServerPrinters()) {
        for (const QString& name : PrinterNames(server.PrinterJSON, '@' + server.ServerName)) {
            FPrinters << name;
            FServerOf[name] = server.ServerIP;
        }
    }
}

// A print server's printer is never taken unasked.
QString Run::ChosenPrinter() const
{
    if (!FJob.PrinterName.isEmpty())
        return FJob.PrinterName;
    if (FJob.PrinterID > 0)
        return FPrinters.value(FJob.PrinterID - 1);
    const QString preferred = QPrinterInfo::defaultPrinterName();
    return preferred.isEmpty() ? QPrinterInfo::availablePrinterNames().value(0) : preferred;
}

void Run::ShowPreview()
{
    PreviewDialog::Actions actions{
        .Title = FJob.RepCaption, .Text = Text, .Printers = FPrinters, .Printer = ChosenPrinter()};
    actions.Print = [this](const QString& printer) { return Print(printer); };
    // A file could be printed again and again, past a limit on the copies.
    if (FJob.AllowExportPDF && FJob.MaxCopiesAllowed == 0)
        actions.Export = [this] { return SavePdf(); };
    PreviewDialog(FDocument, actions).exec();
}

QString Run::Print(const QString& printer)
{
    TPrintJobStatus& status = JobStatuses[FJob.PrintJobGuid];
    status = pjsDenied;
    if (FJob.MaxCopiesAllowed > 0 && FServices.PrintedCopies + FCopies >= FJob.MaxCopiesAllowed)
        throw Exception(Text(9304_tag));

    status = pjsCheckPrinter;
    const QString outcome = Send(printer);
    status = pjsOk;
    ++FCopies;
    if (FServices.OnCopyPrinted)
        FServices.OnCopyPrinted();
    return outcome;
}

QString Run::Send(const QString& printer) const
{
    if (printer.isEmpty() && !FJob.PhysicalPrinterOnly)
        return SavePdf();

    bool printed = false;
    if (FServerOf.contains(printer)) {
        printed = Setup.PrintOnServer(Pdf(), FServerOf[printer]);
    } else if (FPrinters.contains(printer)) {
        QPrinter device(QPrinterInfo::printerInfo(printer), QPrinter::HighResolution);
        device.setDocName(FJob.RepCaption);
        device.setFullPage(true);
        printed = FDocument.PaintAll(device) && device.printerState() != QPrinter::Error;
    }
    if (!printed)
        throw Exception((Text(9305_tag) + ' ' + printer).trimmed());
    return Text(9306_tag) + ' ' + printer;
}

QByteArray Run::Pdf() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(FJob.RepCaption);
    writer.setCreator("Tarvo");
    writer.setPageLayout(FDocument.PageLayout());
    if (!FDocument.PaintAll(writer))
        throw Exception(Text(9305_tag));
    return WithSearchableText(buffer.data());
}

QString Run::SavePdf() const
{
    const QString stem = GetProgramDataDir("printed") + FormatDateTime("yyyy-mm-dd hh.nn.ss ", Now()) +
                         ValidFileName(FJob.RepCaption).left(60);
    QString path = stem + ".pdf";
    for (int number = 2; QFile::exists(path); ++number)
        path = QString("%1 (%2).pdf").arg(stem, QString::number(number));
    try {
        ReplaceFile(path, Pdf());
    } catch (const EFileError& error) {
        // In the user's words, the frame and the reason alike where the program knows the reason.
        throw Exception(Text(7265_tag) + u"\n\u2066"_qs + path + QChar(0x2069) + u'\n' +
                        (error.IsOutOfRoom() ? Text(7266_tag) : error.Reason));
    }
    return Text(9307_tag) + u"\n\u2066"_qs + path + QChar(0x2069);  // a path reads from the left
}

}  // namespace

extern "C" {

void initDll(TQorvanAccApplication* host, QCoreApplication*)
{
    Host = host;
}

void InitReport(const ReportEngineSetup& setup)
{
    Setup = setup;
}

int DoReport(const PrintJob& job, PrintServices& services)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw Exception("This program cannot print: it has no windows");
    if (job.DesignMode)
        throw Exception(Text(9308_tag));
    services.TemplateID = 0;
    return Run(job, services).Execute();
}

void GetPrintersList(bool, QString& json)
{
    QJsonArray printers;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        printers << QJsonObject{{"Name", name}};
    json = QJsonDocument(QJsonObject{{"PrintersList", printers}}).toJson();
}

TPrintJobStatus GetPrintJobStatus(const QString& printJobGuid, const QString&)
{
    return JobStatuses.value(printJobGuid, pjsUnknownError);
}
}
