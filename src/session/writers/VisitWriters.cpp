#include "session/writers/VisitWriters.h"

#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"
#include "session/writers/RowWriter.h"

namespace {

constexpr auto VisitFields = std::tuple{
    Field{"dev_id", &VisitRow::dev_id},
    Field{"cli_id", &VisitRow::cli_id},
    Field{"vst_client_accid", &VisitRow::vst_client_accid},
    Field{"usr_id", &VisitRow::usr_id},
    Field{"vst_type", &VisitRow::vst_type},
    Field{"vst_indate", &VisitRow::vst_indate},
    Field{"vst_outdate", &VisitRow::vst_outdate},
    Field{"vst_status", &VisitRow::vst_status},
    Field{"vst_note", &VisitRow::vst_note, Stored::Trimmed},
    Field{"vst_notsalereasons", &VisitRow::vst_notsalereasons, Stored::Trimmed},
};

constexpr auto EventFields = std::tuple{
    Field{"vst_id", &VisitEventRow::vst_id},
    Field{"eve_Type", &VisitEventRow::eve_Type},
    Field{"eve_orgin_Id", &VisitEventRow::eve_orgin_Id},
    Field{"eve_Date", &VisitEventRow::eve_Date},
    Field{"eve_Note", &VisitEventRow::eve_Note, Stored::Trimmed},
};

}  // namespace

int insup_tarvo_visits(Tu_session& session, const VisitRow& visit)
{
    return WriteRow(*session.Connection, {"tarvo_visits", "vst_id", visit.vst_id}, AssignFields(visit, VisitFields),
                    Sql("vst_uuid = {}", QuotedSqlStr(visit.vst_uuid)));
}

int insup_tarvo_events(Tu_session& session, const VisitEventRow& event)
{
    return WriteRow(*session.Connection, {"tarvo_events", "eve_id", event.eve_id}, AssignFields(event, EventFields));
}
