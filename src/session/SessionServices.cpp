// The one place that makes the session's service objects, and so the one file of the session that may see the
// layers above it. They end in the reverse order of the session's members.
#include "session/BC_Usersession.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "dashboard/Menu.h"
#include "dashboard/Plugins.h"
#include "reports/printing/QorvanRep.h"
#include "server/EditingList.h"
#include "server/sync/Ptp.h"
#include "session/Branch.h"
#include "session/Company.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/ModuleLibrary.h"
#include "session/options/Options.h"

void Tu_session::CreateServices()
{
    company = std::make_shared<TBC_company>(*MConnection, *this);
    user = std::make_shared<TBC_user>(*this);
    Options = std::make_shared<TBC_Options>(*this);
    Branch = std::make_shared<TBC_branch>(*this);
    Ptp = std::make_shared<TBc_Ptp>(*this);

    Functions = std::make_shared<TBc_Functions>(*this);
    AccFunctions = std::make_shared<TBc_AccFunctions>(*this);

    StorFunctions = std::make_shared<TBc_StorFunctions>(*this);

    PluginManager = std::make_shared<TBC_Plugin>(*this);
    Plugins = PluginManager;
    Menu = std::make_shared<TBC_MenuItems>(*this);

    EditingList = std::make_shared<TEditingList>(*this);

    Report = std::make_shared<TReport>(*this);
    FollowUp = std::make_shared<TQorvanFollowUpModule>();
}

void Tu_session::InitQorvanRep()
{
    if (!FSetup.LoadDlls)
        return;
    Report->DestroyProviders();
    Report->InitQorvanRep();
}

int Tu_session::PrinterIndex(const QString& printerName) const
{
    return Report->GetPrinterIndex(printerName);
}

void Tu_session::DeleteUserMenus(int userId) const
{
    Menu->DeleteCustomMenu(MenuOrigin::User, userId);
    Menu->DeleteCustomMenu(MenuOrigin::UserWeb, userId);
}
