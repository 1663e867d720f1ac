#include "dashboard/Plugins.h"

#include "core/QorvanGlobalProcs.h"
#include "dashboard/PluginExports.h"
#include "platform/CommaText.h"
#include "platform/ComputerInfo.h"
#include "platform/FileVersion.h"
#include "reports/printing/QorvanRep.h"
#include "session/BC_Usersession.h"
#include "session/Company.h"
#include "session/DC_user_Unit.h"

#include <QCoreApplication>
#include <QLibrary>

namespace {

constexpr int FirstPluginMenuId = 2'000'000;
constexpr int MenuIdsPerPlugin = 1000;
constexpr QStringView Separator = u";;";

PluginExport::Text Text(const QString& text)
{
    return reinterpret_cast<PluginExport::Text>(text.utf16());
}

template <class Signature>
Signature* Typed(PluginExport::Export<Signature>, QFunctionPointer address)
{
    return reinterpret_cast<Signature*>(address);
}

struct ProcedureLine
{
    explicit ProcedureLine(const QString& line)
    {
        Name = line.section(Separator.toString(), 0, 0);
        const QString rest = StripOuterChars(QString(line).remove(Name + Separator.toString()));
        IsEmpty = rest.trimmed().isEmpty();
        LevelChange = rest == "<" ? 1 : rest == ">" ? -1 : 0;
        Caption = rest.section('@', 0, 0);
        Number = StrToIntDef(rest.section('@', 1), 0);
    }

    QString Reference(const QString& path) const { return path + Separator.toString() + Name; }

    QString Name;
    QString Caption;
    int Number;
    int LevelChange;
    bool IsEmpty;
};

TDC_Menu& LastAtDepth(TDC_Menu& top, int depth)
{
    return depth <= 0 ? top : LastAtDepth(top.Items.Get(top.Items.Count() - 1), depth - 1);
}

bool ListAllows(const QString& list, const QString& item)
{
    return list.isEmpty() || InCommaTextCI(list, item);
}

}  // namespace

TDC_Plugin::TDC_Plugin(Tu_session& session) : DLLMenu(session), FSession(session) {}

TDC_Plugin::~TDC_Plugin()
{
    try {
        DestroyAllDll();
    } catch (const std::exception& error) {
        qWarning("A plug-in failed while it was freed: %s", error.what());
    }
}

QString TDC_Plugin::ExistingPath(const QString& path) const
{
    const QDir folder(FSession.ApplicationFilesDir());
    const QFileInfo file(folder, path);
    return file.isFile() && file.canonicalPath() == folder.canonicalPath() ? folder.filePath(file.fileName())
                                                                           : QString();
}

QString TDC_Plugin::RegisteredPath(const QString& pl_name) const
{
    return ExistingPath(pl_name.section(QRegularExpression(R"([/\\])"), -1));
}

QStringList TDC_Plugin::RegisteredPaths()
{
    QStringList paths;
    for (const PluginRecord& plugin : LoadPluginsToArr())
        paths << RegisteredPath(plugin.pl_name);
    return paths;
}

// A library stays in the process once it is loaded.
QFunctionPointer TDC_Plugin::Resolve(const QString& path, const char* name)
{
    const QString file = ExistingPath(path);
    if (file.isEmpty())
        return nullptr;
    GetLibIndex(file);
    return QLibrary::resolve(file, name);
}

template <class Export, class... Arguments>
void TDC_Plugin::Call(const QString& path, Export name, Arguments&&... arguments)
{
    if (const auto function = Typed(name, Resolve(path, name.Name)))
        function(std::forward<Arguments>(arguments)...);
}

template <class Result, class Export, class... Arguments>
Result TDC_Plugin::Ask(Result otherwise, const QString& path, Export name, Arguments&&... arguments)
{
    const auto function = Typed(name, Resolve(path, name.Name));
    return function ? function(std::forward<Arguments>(arguments)...) : otherwise;
}

int TDC_Plugin::GetLibIndex(const QString& path)
{
    const QString existing = ExistingPath(path);
    const QString name = existing.isEmpty() ? path : existing;
    const int index = int(std::ranges::find(libarr, name, &libRec::libname) - libarr.begin());
    if (index == Count()) {
        libRec& added = libarr.emplace_back(libRec{.libname = name});
        added.libCaption = CheckTaviDll(name);
    }
    return index;
}

int TDC_Plugin::GetLibIndex(int appId) const
{
    const auto found = std::ranges::find_if(
        libarr, [&](const libRec& library) { return library.SenderApp && library.SenderApp->AppId == appId; });
    return found == libarr.end() ? -1 : int(found - libarr.begin());
}

QString TDC_Plugin::CheckTaviDll(const QString& path)
{
    try {
        QStringList lines;
        Call(path, PluginExport::CheckTaviDLL, FSession.AccApp.get(), PluginHandshake, lines);
        Call(path, PluginExport::DestroyDll);
        return lines.value(0);
    } catch (const std::exception&) {
        return {};
    }
}

int TDC_Plugin::InitDllModules(const QString& path, int pl_id, int pluginAppId)
{
    if (ExistingPath(path).isEmpty())
        return -1;
    const int index = GetLibIndex(path);
    TSenderApplication*& sender = libarr[std::size_t(index)].SenderApp;
    sender = Ask(sender, path, PluginExport::initDll, FSession.AccApp.get(), qApp);
    if (sender && pluginAppId == 0)
        FSession.Connection->RunCommand(
            Sql("update acc_plugin set pl_applicationid = {} where pl_id = {}", sender->AppId, pl_id));
    return index;
}

std::optional<PluginProcedures> TDC_Plugin::GetPluginProcedures(const QString& path)
{
    if (ExistingPath(path).isEmpty())
        return std::nullopt;
    PluginProcedures procedures;
    Call(path, PluginExport::GetProceduresList, PluginHandshake, procedures.Menu);
    Call(path, PluginExport::GetPOSProceduresList, PluginHandshake, procedures.Pos);
    Call(path, PluginExport::GetPOSPrintVariables, PluginHandshake, procedures.POSPrintVariables);
    Call(path, PluginExport::DestroyDll);
    return procedures;
}

std::optional<QStringList> TDC_Plugin::GetPlugInInfo(const QString& path)
{
    if (ExistingPath(path).isEmpty())
        return std::nullopt;
    QStringList lines;
    Call(path, PluginExport::GetPlugInInfo, PluginHandshake, lines);
    Call(path, PluginExport::DestroyDll);
    return lines;
}

void TDC_Plugin::GetDllMenu(const QString& path, const QString& caption, int libIndex)
{
    const PluginProcedures procedures = GetPluginProcedures(path).value_or(PluginProcedures());
    libRec& library = libarr.at(std::size_t(libIndex));
    library.HAveSync = CheckIFLibHAveSync(libIndex);

    const QString plainName = QFileInfo(path).fileName().remove('.');
    int menuId = FirstPluginMenuId + (library.SenderApp ? library.SenderApp->AppId : 0) * MenuIdsPerPlugin;
    TDC_Menu& top = DLLMenu.Add(std::make_unique<TDC_Menu>(
        FSession,
        MenuEntry{.Caption = caption, .Name = "ExternalDll_" + plainName, .StrParam = plainName, .MenuId = menuId}));

    int depth = 0;
    for (int number = 1; number <= procedures.Menu.size(); ++number) {
        const ProcedureLine line(procedures.Menu[number - 1]);
        depth += line.LevelChange;
        if (line.IsEmpty || line.LevelChange != 0)
            continue;
        menuId += number;
        const MenuEntry entry{.Caption = line.Caption,
                              .Name = top.Name + QString::number(number),
                              .IntParam = line.Number,
                              .StrParam = line.Reference(path),
                              .MenuId = menuId};
        LastAtDepth(top, depth).Items.Add(std::make_unique<TDC_Menu>(FSession, entry));
    }

    for (const QString& text : procedures.Pos) {
        if (const ProcedureLine line(text); !line.Caption.isEmpty())
            library.DllPosProcedures << DllPosProcedure{line.Reference(path), line.Caption};
    }
    library.POSPrintVariables = procedures.POSPrintVariables;
}

void TDC_Plugin::GetPlugins()
{
    DestroyAllDll();
    for (const Row& row : FSession.Connection->Query("select * from acc_plugin order by pl_id")) {
        if (!ListAllows(row["pl_pcslist"].AsString(), FSession.ComputerInfo->ComputerName) ||
            !ListAllows(row["pl_userslist"].AsString(), QString::number(FSession.user->UserID)))
            continue;
        const QString path = RegisteredPath(row["pl_name"].AsString());
        const QString caption = CheckTaviDll(path);
        if (!caption.isEmpty())
            GetDllMenu(path, caption,
                       InitDllModules(path, row["pl_id"].AsInteger(), row["pl_applicationid"].AsInteger()));
    }
}

void TDC_Plugin::DestroyAllDll()
{
    DLLMenu.Clear();
    for (int index = Count() - 1; index >= 0; --index)
        FreeDll(index);
    libarr.clear();
}

void TDC_Plugin::FreeDll(int libIndex)
{
    Call(PathOf(libIndex), PluginExport::FreeDll);
}

bool TDC_Plugin::MayRun(const QString& path, const QString& procedure)
{
    const auto library = std::ranges::find(libarr, path, &libRec::libname);
    if (path.isEmpty() || library == libarr.end() || !library->SenderApp || library->libCaption.isEmpty() ||
        !RegisteredPaths().contains(path))
        return false;
    // Looking an unlisted name up would also find the functions of the libraries that the plug-in uses.
    const PluginProcedures listed = GetPluginProcedures(path).value_or(PluginProcedures());
    return std::ranges::any_of(listed.Menu + listed.Pos,
                               [&](const QString& line) { return ProcedureLine(line).Name == procedure; });
}

void TDC_Plugin::RunPlugInProcedure(const QString& reference, const QString& caption, const QString& parameter,
                                    bool showModal)
{
    const QString path = ExistingPath(reference.section(Separator.toString(), 0, 0));
    const QString procedure = reference.section(Separator.toString(), 1);
    if (!MayRun(path, procedure))
        throw Exception(QString("\"%1\" is not a procedure of a registered plug-in").arg(reference));

    Call(path, PluginExport::Procedure{procedure.toUtf8().constData()}, Text(EncodeConnectionStr()), Text(caption),
         Text(parameter), showModal);
    Call(path, PluginExport::DestroyDll);
}

QString TDC_Plugin::EncodeConnectionStr() const
{
    const ConnectionSettings& settings = FSession.Connection->Settings();
    return JoinCommaText({settings.Server, settings.UserName, settings.Password, settings.Database});
}

TCallResult TDC_Plugin::DllGetDataVar(const QString& procedureName, int appId, const TOnGetValue& getValue,
                                      QVariant& result)
{
    const int index = GetLibIndex(appId);
    return index < 0
               ? crNotfound
               : Ask(crNotfound, PathOf(index), PluginExport::DllGetDataVar, Text(procedureName), result, getValue);
}

bool TDC_Plugin::CheckIFLibHAveSync(int libIndex)
{
    return Ask(false, PathOf(libIndex), PluginExport::HaveSync);
}

void TDC_Plugin::ExportSyncTstring(int libIndex, QStringList& lines)
{
    Call(PathOf(libIndex), PluginExport::ExportSyncTstring, lines);
}

void TDC_Plugin::ImportSyncTstring(int libIndex, QStringList& lines)
{
    Call(PathOf(libIndex), PluginExport::ImportSyncTstring, lines);
}

void TDC_Plugin::SetSyncResult(int libIndex, bool succeeded)
{
    Call(PathOf(libIndex), PluginExport::SetSyncResult, succeeded);
}

void TDC_Plugin::SetDllControlParent(const TSenderApplication* senderApp, const QString& instanceClass,
                                     QWidget*& control, QWidget* parentForm)
{
    const auto library = std::ranges::find(libarr, senderApp, &libRec::SenderApp);
    if (senderApp && library != libarr.end())
        Call(library->libname, PluginExport::SetControlParent, Text(instanceClass), control, parentForm);
}

bool TDC_Plugin::CheckIfThereisopenforms()
{
    return std::ranges::all_of(libarr, [&](const libRec& library) {
        return Ask(true, library.libname, PluginExport::CheckIfThereisopenforms);
    });
}

bool TDC_Plugin::CheckDllsDataForRout()
{
    return std::ranges::all_of(
        libarr, [&](const libRec& library) { return Ask(true, library.libname, PluginExport::CheckDataForRout); });
}

void TDC_Plugin::CloseDllOpenForms()
{
    for (const libRec& library : libarr)
        Call(library.libname, PluginExport::CloseOpenForms);
}

void TDC_Plugin::ExecDllCRUDOper(const QString& uuid, const QString& param1, const QString& param2,
                                 const QString& param3)
{
    for (const libRec& library : libarr) {
        if (Ask(false, library.libname, PluginExport::ExecCRUDOper, Text(uuid), Text(param1), Text(param2),
                Text(param3)))
            return;
    }
}

void TDC_Plugin::DllRoutData(const QString& oldDbName, const QString& newDbName)
{
    for (const QString& path : RegisteredPaths())
        RoutDataDllModules(path, oldDbName, newDbName);
    FSession.Report->RoutQorvanRep(oldDbName, newDbName);
}

void TDC_Plugin::DllEmptyData()
{
    for (const QString& path : RegisteredPaths())
        EmptyDataDllModules(path);
}

void TDC_Plugin::DllOPenOgrinFm(int appId, const RecordParams& params)
{
    for (const QString& path : RegisteredPaths())
        OpenOrginFmDllModules(path, appId, params);
}

void TDC_Plugin::RoutDataDllModules(const QString& path, const QString& oldDbName, const QString& newDbName)
{
    Call(path, PluginExport::DllRoutData, Text(oldDbName), Text(newDbName));
}

void TDC_Plugin::EmptyDataDllModules(const QString& path)
{
    Call(path, PluginExport::EmptyDllData);
}

void TDC_Plugin::OpenOrginFmDllModules(const QString& path, int appId, const RecordParams& params)
{
    Call(path, PluginExport::OpenOrginDllForm, appId, params.Param1, params.Param2, Text(params.ParamStr1),
         Text(params.ParamStr2));
}

void TDC_Plugin::GetDllsForUpdate(QString& fileList, QString& fileVersionList)
{
    try {
        for (const Row& row : FSession.Connection->Query(
                 "select pl_name, pl_applicationid from acc_plugin where pl_applicationid != 0 order by pl_id")) {
            const QString path = RegisteredPath(row["pl_name"].AsString());
            if (path.isEmpty())
                continue;
            const QString separator = fileList.isEmpty() ? "" : "#";
            fileList += separator + row["pl_applicationid"].AsString();
            fileVersionList += separator + GetFileVersionStr(path);
        }
    } catch (const EDatabaseError&) {
        // Looking for updates must not stop the program; the session has logged the error.
    }
}

std::vector<PluginRecord> TDC_Plugin::LoadPluginsToArr()
{
    std::vector<PluginRecord> plugins;
    for (const Row& row :
         FSession.Connection->Query("select pl_name, pl_pcslist, pl_userslist from acc_plugin order by pl_id"))
        plugins.push_back({row[0].AsString(), row[1].AsString(), row[2].AsString()});
    return plugins;
}

void TDC_Plugin::InsertPlugin(const PluginRecord& plugin)
{
    InsertPluginToDatabase(*FSession.Connection, plugin);
}

void TDC_Plugin::DeleteAllPlugins()
{
    FSession.Connection->Execute("delete from acc_plugin");
}
