// The company's plug-ins: libraries in the program folder that are registered in acc_plugin. Nothing outside that
// folder is ever loaded, and a path without a folder is taken to lie in it.
#pragma once

#include "core/HostTypes.h"
#include "dashboard/Menu.h"
#include "plugins/PluginCalls.h"

#include <deque>

struct PluginRecord;

struct DllPosProcedure
{
    QString Procname;  // as RunPlugInProcedure takes it
    QString ProCap;
};

struct libRec
{
    QString libname;
    QString libCaption;
    bool HAveSync = false;
    TSenderApplication* SenderApp = nullptr;  // null until initDll has run
    QList<DllPosProcedure> DllPosProcedures;
    QStringList POSPrintVariables;
};

struct PluginProcedures
{
    QStringList Menu;
    QStringList Pos;
    QStringList POSPrintVariables;
};

class TDC_Plugin
{
public:
    explicit TDC_Plugin(Tu_session& session);
    ~TDC_Plugin();

    // Loads those enabled for this computer and user, in place of the present ones, and builds DLLMenu.
    void GetPlugins();
    void DestroyAllDll();
    void FreeDll(int libIndex);

    int Count() const { return int(libarr.size()); }
    // A new path gets a record.
    int GetLibIndex(const QString& path);
    // -1 when no plug-in has that id.
    int GetLibIndex(int appId) const;
    // The caption; empty when the file is missing or is no plug-in.
    QString CheckTaviDll(const QString& path);
    // Answers the index, or -1 for a missing file. A pluginAppId of 0 is learnt from the plug-in.
    int InitDllModules(const QString& path, int pl_id, int pluginAppId);
    // Both answer nothing for a missing file.
    std::optional<PluginProcedures> GetPluginProcedures(const QString& path);
    std::optional<QStringList> GetPlugInInfo(const QString& path);
    void GetDllMenu(const QString& path, const QString& caption, int libIndex);

    // Takes "path;;procedure". The procedure gets the database login, so it must be one that a registered and
    // initialised plug-in lists; anything else raises.
    void RunPlugInProcedure(const QString& reference, const QString& caption, const QString& parameter, bool showModal);
    TCallResult DllGetDataVar(const QString& procedureName, int appId, const TOnGetValue& getValue, QVariant& result);

    bool CheckIFLibHAveSync(int libIndex);
    void ExportSyncTstring(int libIndex, QStringList& lines);
    void ImportSyncTstring(int libIndex, QStringList& lines);
    void SetSyncResult(int libIndex, bool succeeded);
    void SetDllControlParent(const TSenderApplication* senderApp, const QString& instanceClass, QWidget*& control,
                             QWidget* parentForm);

    // These ask the loaded plug-ins. The two checks are true unless one of them objects.
    bool CheckIfThereisopenforms();
    bool CheckDllsDataForRout();
    void CloseDllOpenForms();
    void ExecDllCRUDOper(const QString& uuid, const QString& param1, const QString& param2, const QString& param3);

    // These reach every registered plug-in, whatever its computers and users.
    void DllRoutData(const QString& oldDbName, const QString& newDbName);
    void DllEmptyData();
    void DllOPenOgrinFm(int appId, const RecordParams& params);
    void RoutDataDllModules(const QString& path, const QString& oldDbName, const QString& newDbName);
    void EmptyDataDllModules(const QString& path);
    void OpenOrginFmDllModules(const QString& path, int appId, const RecordParams& params);

    // Appends the application ids and the versions of the files that exist, separated by "#".
    void GetDllsForUpdate(QString& fileList, QString& fileVersionList);
    std::vector<PluginRecord> LoadPluginsToArr();
    void InsertPlugin(const PluginRecord& plugin);
    void DeleteAllPlugins();

    std::deque<libRec> libarr;
    TDC_MenuItems DLLMenu;

private:
    // Empty unless the path names a file in the program folder.
    QString ExistingPath(const QString& path) const;
    QString RegisteredPath(const QString& pl_name) const;
    QStringList RegisteredPaths();
    QString EncodeConnectionStr() const;
    bool MayRun(const QString& path, const QString& procedure);
    const QString& PathOf(int libIndex) const { return libarr.at(std::size_t(libIndex)).libname; }

    // Calls the export if the library loads and has it; answers `otherwise` when it does not.
    template <class Export, class... Arguments>
    void Call(const QString& path, Export name, Arguments&&... arguments);
    template <class Result, class Export, class... Arguments>
    Result Ask(Result otherwise, const QString& path, Export name, Arguments&&... arguments);
    QFunctionPointer Resolve(const QString& path, const char* name);

    Tu_session& FSession;
};

class TBC_Plugin : public TDC_Plugin, public PluginCalls
{
public:
    using TDC_Plugin::TDC_Plugin;

    bool CHeckIfPluginExits(int appId) const override { return GetLibIndex(appId) >= 0; }
    TCallResult DllGetDataVar(const QString& procedureName, int appId, const TOnGetValue& getValue,
                              QVariant& result) override
    {
        return TDC_Plugin::DllGetDataVar(procedureName, appId, getValue, result);
    }
};
