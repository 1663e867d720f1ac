// What passes between the program and its report engine library, and the library's exports. All are optional.
#pragma once

#include "core/ColDataType.h"
#include "core/HostTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

class QImage;
class TQorvanAccApplication;
class TQorvanRepVariables;

// A table to print, as the texts that the screen shows.
struct TReportGrid
{
    struct Column
    {
        QString Title;
        bool IsNumber = false;
    };

    // From a grid's export: TReportGrid::From(GridExport::Of(grid, allowCols, exceptCols)).
    template <class Exported>
    static TReportGrid From(const Exported& exported)
    {
        TReportGrid grid;
        for (const auto& column : exported.Columns)
            grid.Columns << Column{column.Title, column.DataType == dtInteger || column.DataType == dtFloat};
        for (const auto& row : exported.Rows) {
            QStringList& texts = grid.Rows.emplace_back();
            for (const auto& cell : row)
                texts << cell.Text;
        }
        return grid;
    }

    QString Title;
    QList<Column> Columns;
    QList<QStringList> Rows;
    // By row: one that heads those after it (a bill's row over its lines) starts a page rather than end one without
    // the next row. Rows past its end keep with nothing.
    QList<bool> KeepWithNext;
};

struct PrintedTable
{
    QString TableCaption;
    QList<QStringList> TableArray;
};

// A document to print, as a screen describes it.
struct PrintJob
{
    bool DesignMode = false;
    bool PreviewReport = true;
    bool PrintReport = false;  // at once, without the preview
    bool AskBe4Print = false;
    bool AllowDefualt = true;
    QList<TReportGrid> Grids;
    // Lines of "caption|value"; one that starts with "||" opens a group of them. Variables stand above the grids and
    // Totals below them. The document is headed by RepCaption, or without one by the name of the first group.
    QStringList Variables;
    QStringList Totals;
    QList<PrintedTable> ReportTables;
    QString RepName;
    QString RepCaption;
    StrArray PicFieldsNames;
    StrArray PicFieldsCaptions;
    int Param1 = 0;
    int Param2 = 0;
    int PrinterID = 0;    // a position in the printer list, from 1
    QString PrinterName;  // "printer@computer" for a print server's
    int RepCurId = 0;
    QString RepCurCode;
    QString PrintGuild;  // the document's uuid; a bill's prints are counted by it
    TGetPicStream GetPicFunc;
    QString EMailTo;
    QString EMailSubject;
    QString EMailBody;
    bool GetDefaultPrivilages = true;
    bool AllowDelete = true;
    bool AllowEdit = true;
    bool AllowNew = true;
    int MaxCopiesAllowed = 0;  // 0: any number
    bool AllowExportPDF = true;
    bool AllowExportOthers = true;
    TQorvanDataProviders* DataProviders = nullptr;
    QByteArray* BitmapStream = nullptr;  // gets the first page as PNG, and nothing is printed
    int BitmapResolution = 94;
    bool PhysicalPrinterOnly = false;  // without a printer, fail instead of writing a PDF
    bool ShowProgress = true;
    QString PrintJobGuid;
};

// What the program adds to a job for the engine.
struct PrintServices
{
    std::function<QString(Extended amount, bool addCurrencyName, bool fractionInWords)> TafkitFunc;
    int PrintedCopies = 0;  // of this document, before this job
    std::function<void()> OnCopyPrinted;
    int TemplateID = 0;  // the engine leaves here the one that it used
};

struct ReportEngineSetup
{
    const TQorvanRepVariables* Variables = nullptr;
    QString FooterName;
    QString FooterWebAddress;
    int LanguageId = 0;
    // False when the server did not print it.
    std::function<bool(const QByteArray& stream, const QString& serverIp)> PrintOnServer;
    std::function<TServerPrintersArr()> GetServerPrinters;
    // Tells the other programs that the templates have changed.
    std::function<void()> Broadcast;
};

enum TReportType
{
    rtOther,
    rtNormal,
    rtHeader,
    rtBarcode,
    rtRoll,
};

struct ReportEngineExports
{
    void (*initDll)(TQorvanAccApplication*, QCoreApplication*) = nullptr;
    void (*InitReport)(const ReportEngineSetup&) = nullptr;
    // Answers the number of copies that it printed; raises when printing fails or is not allowed.
    int (*DoReport)(const PrintJob&, PrintServices&) = nullptr;
    void (*EditDefHeader)() = nullptr;
    QWidget* (*ManageReports)(TReportType, const QString& repName, const QString& formCaption) = nullptr;
    int (*GetReportsCount)(const QString& repName, const QString& repCaption, int param1, int param2) = nullptr;
    void (*DrawBarCode)(QImage& image, const QString& text, bool is2DCode) = nullptr;
    // {"PrintersList": [{"Name": ...}]}
    void (*GetPrintersList)(bool onlyPhysicalPrinters, QString& json) = nullptr;
    bool (*GetReportsList)(const QString& repName, const QString& repCaption, int, int, QStringList& names) = nullptr;
    TPrintJobStatus (*GetPrintJobStatus)(const QString& printJobGuid, const QString& selectedPrinter) = nullptr;
    void (*DoClearCache)() = nullptr;
    void (*DllRoutData)(const QString& oldDatabase, const QString& newDatabase) = nullptr;
};

// The names in a printers list, each followed by the suffix.
inline QStringList PrinterNames(const QString& printersJson, const QString& suffix = {})
{
    QStringList names;
    const QJsonArray printers = QJsonDocument::fromJson(printersJson.toUtf8()).object().value("PrintersList").toArray();
    for (const QJsonValue& printer : printers)
        names << printer["Name"].toString() + suffix;
    return names;
}
