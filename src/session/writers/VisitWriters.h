// The rows of a delegate's visits and of what was done during them.
#pragma once

#include "platform/DateTime.h"

class Tu_session;

struct VisitRow
{
    int vst_id = 0;
    int dev_id = 0;
    int cli_id = 0;
    int vst_client_accid = 0;  // the row of client_accs that the visit works on
    int usr_id = 0;
    int vst_type = 0;
    DateTime vst_indate = {};
    DateTime vst_outdate = {};
    int vst_status = 0;
    QString vst_note = {};
    QString vst_notsalereasons = {};
    QString vst_uuid = {};  // written on insert only, as it stands
};

struct VisitEventRow
{
    int eve_id = 0;
    int vst_id = 0;
    int eve_Type = 0;
    int eve_orgin_Id = 0;
    DateTime eve_Date = {};
    QString eve_Note = {};
};

int insup_tarvo_visits(Tu_session& session, const VisitRow& visit);
int insup_tarvo_events(Tu_session& session, const VisitEventRow& event);
