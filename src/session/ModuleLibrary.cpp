#include "session/ModuleLibrary.h"

#include "core/QorvanApp.h"
#include "session/BC_Usersession.h"

#include <QCoreApplication>
#include <QDir>

TQorvanDllModule::~TQorvanDllModule()
{
    UnloadModule();
}

ModuleLoadResult TQorvanDllModule::LoadModule(Tu_session& session, const QString& path)
{
    UnloadModule();
    const QFileInfo file(path);
    if (!file.isFile())
        return ModuleLoadResult::FileMissing;

    FLibrary.setFileName(file.absoluteFilePath());
    if (!FLibrary.load())
        return ModuleLoadResult::Failed;

    TInitDllProc initDll = nullptr;
    if (Resolve(initDll, "initDll")) {
        FSenderApp = initDll(session.AccApp.get(), QCoreApplication::instance());
        FLoaded = ResolveEntryPoints();
    }
    if (FLoaded)
        return ModuleLoadResult::Loaded;
    UnloadModule();
    return ModuleLoadResult::EntryPointMissing;
}

void TQorvanDllModule::UnloadModule()
{
    FLoaded = false;
    FSenderApp = nullptr;
    if (FLibrary.isLoaded())
        FLibrary.unload();
}

void TQorvanFollowUpModule::LoadLibrary(Tu_session& session, const QString& appPath)
{
    LoadModule(session, QDir(appPath).filePath("QorvanFUM.dll"));
    CheckLoaded();
}

bool TQorvanFollowUpModule::ResolveEntryPoints()
{
    return Resolve(InitFollowUpProc, "InitFollowUp") && Resolve(OpenFollowUpProc, "OpenFollowUp") &&
           Resolve(DeleteFollowUpProc, "DeleteFollowUp") && Resolve(GetFollowUpStateProc, "GetFollowUpState") &&
           Resolve(GetFollowUpState_wsProc, "GetFollowUpState_ws") &&
           Resolve(OpenFollowUpReportProc, "OpenFollowUpReport");
}

void TQorvanFollowUpModule::CheckLoaded() const
{
    if (!Loaded())
        throw Exception("FollowUP module load error");
}

int TQorvanFollowUpModule::InitFollowUp(HostCaller caller, const FollowUpWindow& window) const
{
    CheckLoaded();
    return InitFollowUpProc(caller, window);
}

QWidget* TQorvanFollowUpModule::OpenFollowUp(HostCaller caller, int keyId, const QString& title) const
{
    CheckLoaded();
    return OpenFollowUpProc(caller, keyId, title);
}

int TQorvanFollowUpModule::DeleteFollowUp(HostCaller caller, int keyId) const
{
    CheckLoaded();
    return DeleteFollowUpProc(caller, keyId);
}

int TQorvanFollowUpModule::GetFollowUpState(HostCaller caller, int keyId) const
{
    CheckLoaded();
    return GetFollowUpStateProc(caller, keyId);
}

int TQorvanFollowUpModule::GetFollowUpState_ws(int appId, int windowId, int subWindowId, int keyId) const
{
    CheckLoaded();
    return GetFollowUpState_wsProc(appId, windowId, subWindowId, keyId);
}

QWidget* TQorvanFollowUpModule::OpenFollowUpReport(int senderAppId, int windowId, const QString& title) const
{
    CheckLoaded();
    return OpenFollowUpReportProc(senderAppId, windowId, title);
}
