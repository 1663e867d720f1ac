// The loader of separately delivered module libraries, and the follow-up module that every login loads.
#pragma once

#include "core/HostTypes.h"

#include <QLibrary>

class TQorvanApplication;
class Tu_session;

// What every module library exports as "initDll". The identity that it returns stays the library's own.
using TInitDllProc = TSenderApplication* (*)(TQorvanApplication* app, QCoreApplication* originApp);

enum class ModuleLoadResult
{
    Failed,
    Loaded,
    FileMissing,
    EntryPointMissing
};

class TQorvanDllModule
{
public:
    virtual ~TQorvanDllModule();

    // Lets go of the library that it held before.
    ModuleLoadResult LoadModule(Tu_session& session, const QString& path);
    void UnloadModule();

    bool Loaded() const { return FLoaded; }
    const TSenderApplication* SenderApp() const { return FSenderApp; }

protected:
    // False when one is missing.
    virtual bool ResolveEntryPoints() { return true; }

    template <class Proc>
    bool Resolve(Proc& proc, const char* name)
    {
        proc = reinterpret_cast<Proc>(FLibrary.resolve(name));
        return proc != nullptr;
    }

private:
    QLibrary FLibrary;
    bool FLoaded = false;
    TSenderApplication* FSenderApp = nullptr;
};

// The six operations pass on to the library's exports of the same names, and raise while none is loaded.
class TQorvanFollowUpModule : public TQorvanDllModule
{
public:
    void LoadLibrary(Tu_session& session, const QString& appPath);

    int InitFollowUp(HostCaller caller, const FollowUpWindow& window) const;
    QWidget* OpenFollowUp(HostCaller caller, int keyId, const QString& title) const;
    int DeleteFollowUp(HostCaller caller, int keyId) const;
    int GetFollowUpState(HostCaller caller, int keyId) const;
    int GetFollowUpState_ws(int appId, int windowId, int subWindowId, int keyId) const;
    QWidget* OpenFollowUpReport(int senderAppId, int windowId, const QString& title) const;

private:
    bool ResolveEntryPoints() override;
    void CheckLoaded() const;

    int (*InitFollowUpProc)(HostCaller, const FollowUpWindow&) = nullptr;
    QWidget* (*OpenFollowUpProc)(HostCaller, int, const QString&) = nullptr;
    int (*DeleteFollowUpProc)(HostCaller, int) = nullptr;
    int (*GetFollowUpStateProc)(HostCaller, int) = nullptr;
    int (*GetFollowUpState_wsProc)(int, int, int, int) = nullptr;
    QWidget* (*OpenFollowUpReportProc)(int, int, const QString&) = nullptr;
};
