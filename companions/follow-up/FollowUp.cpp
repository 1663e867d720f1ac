// The follow-up module that every login loads. This edition keeps no follow-ups: no record has one, and it has no
// window to open. A fuller module with the same exports can take its place in the program folder.
#include "core/HostTypes.h"

class TQorvanApplication;

namespace {
constexpr int NoFollowUp = 0;
}

extern "C" {

Q_DECL_EXPORT TSenderApplication* initDll(TQorvanApplication*, QCoreApplication* originApp)
{
    static TSenderApplication identity{.AppName = "FollowUp"};
    identity.OrginApplication = originApp;
    return &identity;
}

Q_DECL_EXPORT int InitFollowUp(HostCaller, const FollowUpWindow&)
{
    return NoFollowUp;
}

Q_DECL_EXPORT QWidget* OpenFollowUp(HostCaller, int, const QString&)
{
    return nullptr;
}

Q_DECL_EXPORT int DeleteFollowUp(HostCaller, int)
{
    return NoFollowUp;
}

Q_DECL_EXPORT int GetFollowUpState(HostCaller, int)
{
    return NoFollowUp;
}

Q_DECL_EXPORT int GetFollowUpState_ws(int, int, int, int)
{
    return NoFollowUp;
}

Q_DECL_EXPORT QWidget* OpenFollowUpReport(int, int, const QString&)
{
    return nullptr;
}
}
