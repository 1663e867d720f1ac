#include "session/writers/VisitWriters.h"

#include "core/sql/Fields.h"
#include "session/BC_Usersession.h"
#include "session/writers/ClientWriters.h"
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

namespace {

QList<ListedVisit> ReadListedVisits(Tu_session& session, const Sql& where, const Sql& limit = {})
{
    QList<ListedVisit> visits;
    for (const Row& row :
         session.Connection->Query(Sql(R"(select tarvo_visits.*, {} as Client_Name
                                                           from tarvo_visits join client on Client_ID = cli_id
                                                           where {}
                                                           order by vst_indate desc, vst_id desc {})",
                                       session.NameColumn("Client_Name", "Client_EName"), where, limit))) {
        ListedVisit& listed = visits.emplace_back();
        LoadFields(listed.Visit, row, VisitFields);
        listed.Visit.vst_id = row["vst_id"].AsInteger();
        listed.Visit.vst_uuid = row["vst_uuid"].AsString();
        listed.ClientName = row["Client_Name"].AsString();
    }
    return visits;
}

}  // namespace

QList<ListedVisit> ReadVisitsOfDay(Tu_session& session, int userId, DateTime day)
{
    const DateTime start = day.Date();
    return ReadListedVisits(session, Sql("usr_id = {} and vst_indate >= {} and vst_indate < {}", userId,
                                         DateToSql(start), DateToSql(start.AddDays(1))));
}

std::optional<ListedVisit> FindOpenVisit(Tu_session& session, int userId)
{
    const QList<ListedVisit> open = ReadListedVisits(
        session, Sql("usr_id = {} and vst_status = {}", userId, int(VisitStatus::Open)), Sql("limit 1"));
    return open.isEmpty() ? std::nullopt : std::optional(open.first());
}

std::optional<VisitRow> ReadVisit(Tu_session& session, int visitId)
{
    const TQuery query = session.Connection->Query(Sql("select * from tarvo_visits where vst_id = {}", visitId));
    if (query.IsEmpty())
        return std::nullopt;
    VisitRow visit;
    LoadFields(visit, query.RowAt(0), VisitFields);
    visit.vst_id = visitId;
    visit.vst_uuid = query["vst_uuid"].AsString();
    return visit;
}

QList<StoredVisitEvent> ReadVisitEvents(Tu_session& session, int visitId)
{
    const Sql select(R"(select eve_id, vst_id, eve_Type, eve_orgin_Id, eve_Date, eve_Note,
                               case eve_Type when {} then (select Bill_Type_ID from bill where Bill_ID = eve_orgin_Id)
                                             when {} then (select Bond_Type_ID from acc_bonds where Bn_Id = eve_orgin_Id)
                                             when {} then (select pn_type from paper_note where pn_id = eve_orgin_Id)
                               end as origin_type
                        from tarvo_events where vst_id = {} order by eve_id)",
                     VisitEvent::Bill, VisitEvent::Bond, VisitEvent::PaperNote, visitId);
    QList<StoredVisitEvent> events;
    for (const Row& row : session.Connection->Query(select)) {
        StoredVisitEvent& event = events.emplace_back();
        LoadFields(event.Row, row, EventFields);
        event.Row.eve_id = row["eve_id"].AsInteger();
        event.OriginType = row["origin_type"].AsInteger();
    }
    return events;
}

QList<VisitAccount> ReadVisitAccounts(Tu_session& session, int clientId)
{
    QList<VisitAccount> accounts;
    for (const Row& row : session.Connection->Query(
             Sql("select client_accid, {} from client_accs where client_id = {} order by client_accid",
                 ClientAccountKindShown(session, "client_acc_type"), clientId)))
        accounts.append({row[0].AsInteger(), row[1].AsString()});
    return accounts;
}

void CloseVisitRow(Tu_session& session, int visitId, DateTime end, int status, const QString& notSellingReasons,
                   const QString& note)
{
    session.Connection->Execute(
        Sql("update tarvo_visits set vst_outdate = {}, vst_status = {}, vst_notsalereasons = {}, vst_note = {} "
            "where vst_id = {}",
            end, status, notSellingReasons, QuotedSqlStr(note), visitId));
}

void DeleteVisitRow(Tu_session& session, int visitId)
{
    session.Connection->Execute(Sql("delete from tarvo_visits where vst_id = {}", visitId));
}

void DeleteVisitEventRow(Tu_session& session, int eventId)
{
    session.Connection->Execute(Sql("delete from tarvo_events where eve_id = {}", eventId));
}

int insup_tarvo_events(Tu_session& session, const VisitEventRow& event)
{
    return WriteRow(*session.Connection, {"tarvo_events", "eve_id", event.eve_id}, AssignFields(event, EventFields));
}
