#include "app/reports/VisitHistory.h"

#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"

namespace {

Sql WhereContains(const Sql& column, const QString& text)
{
    return SqlIf(!text.trimmed().isEmpty(), Sql("and {} like {}", column, SqlLikeStr(text.trimmed())));
}

}  // namespace

QList<PastVisit> FindVisits(Tu_session& session, const VisitFilter& filter)
{
    Sql select(R"(select tarvo_visits.*, {} as Client_Name
                  from tarvo_visits join client on Client_ID = cli_id
                  where usr_id = {} and vst_indate >= {} and vst_indate < {})",
               session.NameColumn("Client_Name", "Client_EName"), session.user->UserID, DateToSql(filter.From),
               DateToSql(filter.To.AddDays(1)));
    if (filter.ClientId > 0)
        select += Sql("and cli_id = {}", filter.ClientId);
    if (filter.Status)
        select += Sql("and vst_status = {}", *filter.Status);
    select += WhereContains("Client_city", filter.City) + WhereContains("Client_region", filter.Region) +
              WhereContains("Client_street", filter.Street);
    select += "order by vst_indate desc, vst_id desc";

    QList<PastVisit> visits;
    for (const Row& row : session.Connection->Query(select))
        visits.append({.Id = row["vst_id"].AsInteger(),
                       .Status = row["vst_status"].AsInteger(),
                       .ClientName = row["Client_Name"].AsString(),
                       .Start = row["vst_indate"].AsDateTime(),
                       .End = row["vst_outdate"].AsDateTime(),
                       .Note = row["vst_note"].AsString(),
                       .NotSellingReasons = row["vst_notsalereasons"].AsString().trimmed()});
    return visits;
}
