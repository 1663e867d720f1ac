// What the documents ask of the company's plug-ins: whether one is loaded, and a value that one gives. The plug-in
// manager of the dashboard answers it (dashboard/Plugins.h); the session holds it as Plugins.
#pragma once

#include "core/HostTypes.h"

class PluginCalls
{
public:
    virtual ~PluginCalls() = default;

    virtual bool CHeckIfPluginExits(int appId) const = 0;
    // crNotfound where no loaded plug-in has that id or answers that procedure.
    virtual TCallResult DllGetDataVar(const QString& procedureName, int appId, const TOnGetValue& getValue,
                                      QVariant& result) = 0;
};
