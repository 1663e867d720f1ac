#include "reports/printing/QorvanRep.h"

#include "core/IniOption.h"
#include "core/QorvanApp.h"
#include "core/RepVariables.h"
#include "platform/ComputerInfo.h"
#include "reports/printing/CompanyDataProviders.h"
#include "reports/printing/NetPrintServers.h"
#include "server/CallBack.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Company.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

#include <QCoreApplication>
#include <QLibrary>

namespace {

constexpr int PrintServerTimeOut = 10'000;
constexpr int AdvancedEditor = 1;

namespace PrintPrivilege {
constexpr int NewTemplate = 669;
constexpr int EditTemplate = 670;
constexpr int DeleteTemplate = 671;
constexpr int Export = 873;
}  // namespace PrintPrivilege

template <class Function, class... Arguments>
void CallIfBound(Function* function, Arguments&&... arguments)
{
    if (function)
        function(std::forward<Arguments>(arguments)...);
}

// Bills are the only documents whose prints are counted.
void CountPrints(Tconnection& connection, const QString& uuid, PrintServices& services)
{
    if (uuid.isEmpty())
        return;
    for (const Sql& table : {Sql("bill"), Sql("pos_bill")}) {
        const int count =
            connection.RunSelect(Sql("select bill_printcount from {} where bill_uuid = {}", table, uuid), -1);
        if (count < 0)
            continue;
        services.PrintedCopies = count;
        services.OnCopyPrinted = [&connection, table, uuid] {
            connection.Execute(
                Sql("update {} set bill_printcount = bill_printcount + 1 where bill_uuid = {}", table, uuid));
        };
        return;
    }
}

}  // namespace

TReport::TReport(Tu_session& session)
    : FSession(session), FPrintServers(std::make_unique<TNetPrintServers>(PrintServerTimeOut))
{
    FPrintServers->OnGetServer = [this](const TNetPrintServer&, bool) { RefreshServerPrinters(); };
}

TReport::~TReport() = default;

void TReport::InitQorvanRep()
{
    const QString path = FSession.ApplicationFilesDir() + "QorvanReport.dll";
    if (!QFile::exists(path))
        return;
    RefreshServerPrinters();
    BuildVariables();

    if (!FLibrary)
        FLibrary = std::make_unique<QLibrary>(path);
    if (!FLibrary->load())
        return;
    BindExports();
    Introduce();
}

void TReport::BuildVariables()
{
    FVariables = std::make_unique<TQorvanRepVariables>();
    const auto add = [this](const char* name, Tag caption, const QString& value) {
        FVariables->AddVar(name, FSession.Text(caption), value);
    };

    FVariables->AddParentVar("File", FSession.Text(2475_tag));
    add("ServerName", 1235_tag, FSession.Server());
    FVariables->UpParent();
    FVariables->AddParentVar("Pc", FSession.Text(1394_tag));
    add("PcName", 1403_tag, FSession.ComputerInfo->ComputerName);
    FVariables->UpParent();

    const TBC_company& company = *FSession.company;
    FVariables->AddParentVar("FirmaINfo", FSession.Text(1636_tag));
    add("FirmaName", 629_tag, company.Comp_Name);
    add("FirmaOwner", 1637_tag, company.Comp_Owner);
    add("FirmaWork", 1638_tag, company.Comp_Work);
    add("FirmaTel1", 619_tag, company.Comp_Tel1);
    add("FirmaTel2", 620_tag, company.Comp_Tel2);
    add("FirmaMob", 536_tag, company.Com_Mob);
    add("FirmaFax", 621_tag, company.Comp_Fax);
    add("FirmaBox", 878_tag, company.Comp_Box);
    add("FirmaEmail", 879_tag, company.Comp_Email);
    add("FirmaWebSite", 622_tag, company.Comp_WebSite);
    add("FirmaAddress", 239_tag, company.Comp_Add);
    add("FirmaCommercial", 880_tag, company.comp_cr);
    add("FirmaManuFacture", 881_tag, company.comp_ir);
    add("UserName", 60_tag, FSession.user->ShownName());
    add("BranchName", 61_tag, FSession.Branch->br_name);
}

void TReport::BindExports()
{
    const auto bind = [this]<class Function>(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(FLibrary->resolve(name));
    };
    bind(Exports.initDll, "initDll");
    bind(Exports.InitReport, "InitReport");
    bind(Exports.DoReport, "DoReport");
    bind(Exports.EditDefHeader, "EditDefHeader");
    bind(Exports.ManageReports, "ManageReports");
    bind(Exports.GetReportsCount, "GetReportsCount");
    bind(Exports.DrawBarCode, "DrawBarCode");
    bind(Exports.GetPrintersList, "GetPrintersList");
    bind(Exports.GetReportsList, "GetReportsList");
    bind(Exports.GetPrintJobStatus, "GetPrintJobStatus");
    bind(Exports.DoClearCache, "DoClearCache");
    bind(Exports.DllRoutData, "DllRoutData");
}

void TReport::Introduce()
{
    ReportEngineSetup setup{.Variables = FVariables.get(), .LanguageId = FSession.lang_id()};
    if (FSession.AccApp->ProgramOptions.PrintCompanyInfo) {
        setup.FooterName = "أنظمة ميريون";
        setup.FooterWebAddress = FSession.ini_option->ProductWebAddress();
    }
    setup.PrintOnServer = [this](const QByteArray& stream, const QString& serverIp) {
        TNetPrintServer* server = FPrintServers->GetServerByIP(serverIp);
        return server && server->print(stream);
    };
    setup.GetServerPrinters = [this] {
        RefreshServerPrinters();
        return FServerPrintersArr;
    };
    setup.Broadcast = [this] {
        constexpr int ReportEngineNotice = 10;
        TBC_CallBack channel(FSession, true);
        channel.CreateDataSnapReciver(GeneralChannel);
        if (channel.Connected())
            channel.BroadCastMsg(ReportEngineNotice, {});
    };

    CallIfBound(Exports.initDll, FSession.AccApp.get(), qApp);
    CallIfBound(Exports.InitReport, setup);
}

void TReport::DestroyProviders()
{
    FProviders.reset();
}

TQorvanDataProviders& TReport::DataProviders()
{
    if (!FProviders)
        FProviders = std::make_unique<CompanyDataProviders>(FSession);
    return *FProviders;
}

void TReport::ApplyUserSettings(PrintJob& job) const
{
    const TBC_user& user = *FSession.user;
    if (job.GetDefaultPrivilages) {
        job.AllowNew = user.Check_privileges(PrintPrivilege::NewTemplate);
        job.AllowEdit = user.Check_privileges(PrintPrivilege::EditTemplate);
        job.AllowDelete = user.Check_privileges(PrintPrivilege::DeleteTemplate);
    }
    job.AllowExportPDF = job.AllowExportOthers = user.Check_privileges(PrintPrivilege::Export);
    if (job.PrinterID == 0 && job.PrinterName.isEmpty())
        job.PrinterName = FSession.Options->DefPrinterName;
}

int TReport::PrintFastReport(PrintJob job)
{
    if (!Loaded())
        return 0;
    ApplyUserSettings(job);
    if (!job.DataProviders)
        job.DataProviders = &DataProviders();
    if (job.RepCurId != 0) {
        FSession.Functions->LastTafkitCurid = job.RepCurId;
        FSession.Functions->LastTafkitCurCode = job.RepCurCode;
    }
    const bool isMailed = !job.EMailTo.isEmpty() && !job.EMailSubject.isEmpty();
    if (job.AskBe4Print && job.PrintReport && !isMailed && TemplateID == 0)
        job.PrintReport = FSession.DialogMsg(FSession.Text(3336_tag), true);

    PrintServices services{.TemplateID = TemplateID};
    services.TafkitFunc = [this](Extended amount, bool addCurrencyName, bool fractionInWords) {
        return FSession.Functions->GetTafkitForRep(amount,
                                                   {.AddCurNAme = addCurrencyName, .TafkitCompFrac = fractionInWords});
    };
    CountPrints(*FSession.Connection, job.PrintGuild, services);

    // The library is shared by the sessions of a process, and the language may have changed since the login.
    BuildVariables();
    Introduce();
    const int copies = Exports.DoReport(job, services);
    LastTemplateID = services.TemplateID;
    return copies;
}

void TReport::RefreshServerPrinters()
{
    FPrintServers->Connect();
    FServerPrintersArr.clear();
    for (const auto& server : FPrintServers->Servers()) {
        if (const QString printers = server->getPrinters(); !printers.isEmpty())
            FServerPrintersArr << TServerPrinters{server->ComputerName(), server->IPAddress(), printers};
    }
}

QStringList TReport::GetPrinterList(bool onlyPhysicalPrinters)
{
    if (!Exports.GetPrintersList)
        return {};
    RefreshServerPrinters();
    QString local;
    Exports.GetPrintersList(onlyPhysicalPrinters, local);
    QStringList names = PrinterNames(local);
    for (const TServerPrinters& server : FServerPrintersArr)
        names << PrinterNames(server.PrinterJSON, '@' + server.ServerName);
    return names;
}

TReport::JobStatus TReport::GetPrintJobStatus(const QString& jobGuid) const
{
    static const QStringList errors = {"",
                                       "In Progress",
                                       "In queue",
                                       "Denied",
                                       "Unknown Error",
                                       "Out Of paper",
                                       "Out Of Cartidge",
                                       "Printer OffLine",
                                       "Check Printer"};
    if (!Exports.GetPrintJobStatus)
        return {};
    const TPrintJobStatus status = Exports.GetPrintJobStatus(jobGuid, {});
    return {status == pjsOk, errors.value(status)};
}

void TReport::DrawBarCode(QImage& image, const QString& text, bool is2DCode) const
{
    CallIfBound(Exports.DrawBarCode, image, text, is2DCode);
}

void TReport::EditDefReportHeader() const
{
    CallIfBound(Exports.EditDefHeader);
}

void TReport::DoClearCache() const
{
    CallIfBound(Exports.DoClearCache);
}

void TReport::RoutQorvanRep(const QString& oldDbName, const QString& newDbName) const
{
    CallIfBound(Exports.DllRoutData, oldDbName, newDbName);
}

bool TReport::CheckAdvancedEditorUSe(const EditorCheck& check) const
{
    if (!Loaded() || FSession.Options->PrintEditorType != AdvancedEditor)
        return false;
    if (check.RepName.isEmpty() || !check.CheckIfThereTemplate)
        return true;
    if (check.AdvancedPrintPro) {
        check.AdvancedPrintPro();
        return true;
    }
    return check.CheckReportCount && Exports.GetReportsCount &&
           Exports.GetReportsCount(check.RepName, {}, check.Param1, check.Param2) > 0;
}
