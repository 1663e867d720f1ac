// What a plug-in library may export, with C linkage. Every export is optional.
#pragma once

#include "core/HostTypes.h"

class TQorvanAccApplication;

// Tells the plug-in that its caller is one of our programs. It is no secret.
inline constexpr char16_t PluginHandshake[] = u"TarvoHost1";

namespace PluginExport {

using Text = const char16_t*;

template <class Signature>
struct Export
{
    const char* Name;
};

// Its first line is the plug-in's caption; a library without one is no plug-in.
constexpr Export<void(TQorvanAccApplication*, Text handshake, QStringList& lines)> CheckTaviDLL{"CheckTaviDLL"};
// The identity stays the plug-in's own.
constexpr Export<TSenderApplication*(TQorvanAccApplication*, QCoreApplication*)> initDll{"initDll"};
// Follows each visit; FreeDll comes once, at the end.
constexpr Export<void()> DestroyDll{"DestroyDll"};
constexpr Export<void()> FreeDll{"FreeDll"};

// A procedure's line is Name;;"Caption" or Name;;"Caption@number". The captions "<" and ">" enter and leave a submenu.
using ListExport = Export<void(Text handshake, QStringList& lines)>;
constexpr ListExport GetProceduresList{"GetProceduresList"};
constexpr ListExport GetPOSProceduresList{"GetPOSProceduresList"};
constexpr ListExport GetPOSPrintVariables{"GetPOSPrintVariables"};
constexpr ListExport GetPlugInInfo{"GetPlugInInfo"};
// A listed procedure, under its own name.
using Procedure = Export<void(Text connection, Text caption, Text parameter, bool showModal)>;

constexpr Export<bool()> HaveSync{"HaveSync"};
constexpr Export<void(QStringList&)> ExportSyncTstring{"ExportSyncTstring"};
constexpr Export<void(QStringList&)> ImportSyncTstring{"ImportSyncTstring"};
constexpr Export<void(bool)> SetSyncResult{"SetSyncResult"};

constexpr Export<TCallResult(Text procedure, QVariant& result, const TOnGetValue&)> DllGetDataVar{"DllGetDataVar"};
constexpr Export<bool(Text uuid, Text, Text, Text)> ExecCRUDOper{"ExecCRUDOper"};
constexpr Export<bool()> CheckDataForRout{"CheckDataForRout"};
constexpr Export<void(Text oldDatabase, Text newDatabase)> DllRoutData{"DllRoutData"};
constexpr Export<void()> EmptyDllData{"EmptyDllData"};

constexpr Export<void(int appId, int, int, Text, Text)> OpenOrginDllForm{"OpenOrginDllForm"};
constexpr Export<void(Text instanceClass, QWidget*& control, QWidget* parentForm)> SetControlParent{"SetControlParent"};
constexpr Export<bool()> CheckIfThereisopenforms{"CheckIfThereisopenforms"};
constexpr Export<void()> CloseOpenForms{"CloseOpenForms"};

}  // namespace PluginExport
