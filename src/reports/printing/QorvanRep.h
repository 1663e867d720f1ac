// The program's one door to the report engine library, which lays documents out, previews and prints them.
//
//     session.Report->PrintFastReport({.Grids = {TReportGrid::From(GridExport::Of(grid))}, .Variables = lines});
#pragma once

#include "reports/printing/ReportEngine.h"

#include <memory>

class CompanyDataProviders;
class QLibrary;
class TNetPrintServers;
class Tu_session;

// Without the library, every operation does nothing.
class TReport
{
public:
    explicit TReport(Tu_session& session);
    ~TReport();

    void InitQorvanRep();
    void DestroyProviders();
    bool Loaded() const { return Exports.DoReport != nullptr; }

    // Answers the number of copies printed, 0 when the preview was just closed. Raises when printing fails, or when
    // the copy limit is reached.
    int PrintFastReport(PrintJob job);

    // The local printers, then those of the print servers.
    QStringList GetPrinterList(bool onlyPhysicalPrinters = false);
    int GetPrinterIndex(const QString& printerName) { return int(GetPrinterList().indexOf(printerName)); }

    struct JobStatus
    {
        bool Ok = false;
        QString Error;
    };
    JobStatus GetPrintJobStatus(const QString& jobGuid) const;

    void DrawBarCode(QImage& image, const QString& text, bool is2DCode) const;
    void EditDefReportHeader() const;
    void DoClearCache() const;
    void RoutQorvanRep(const QString& oldDbName, const QString& newDbName) const;

    struct EditorCheck
    {
        bool CheckIfThereTemplate = false;
        QString RepName;
        int Param1 = 0;
        int Param2 = 0;
        std::function<void()> AdvancedPrintPro;
        bool CheckReportCount = false;
    };
    bool CheckAdvancedEditorUSe(const EditorCheck& check) const;

    TQorvanDataProviders& DataProviders();
    TNetPrintServers& PrintServers() { return *FPrintServers; }

    int TemplateID = 0;  // for the next print; 0 lets the engine choose
    int LastTemplateID = 0;
    ReportEngineExports Exports;

private:
    void BuildVariables();
    void BindExports();
    void Introduce();
    void RefreshServerPrinters();
    void ApplyUserSettings(PrintJob& job) const;

    Tu_session& FSession;
    std::unique_ptr<TNetPrintServers> FPrintServers;
    TServerPrintersArr FServerPrintersArr;
    std::unique_ptr<TQorvanRepVariables> FVariables;
    std::unique_ptr<CompanyDataProviders> FProviders;
    std::unique_ptr<QLibrary> FLibrary;
};
