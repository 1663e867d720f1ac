// What the bodies of a bill line work with: the bill, its type and the session's services.
#pragma once

#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanGlobalProcs.h"
#include "documents/Bill.h"
#include "documents/BillType.h"
#include "documents/lines/BillDetail.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
