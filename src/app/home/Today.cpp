#include "app/home/Today.h"

#include "accounts/AccFunctions.h"
#include "accounts/vouchers/Bond.h"
#include "app/DataModule.h"
#include "app/visits/Activities.h"
#include "app/visits/DelegateVisit.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/sql/WorkTables.h"
#include "documents/Bill.h"
#include "platform/Pictures.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/Languages.h"

namespace {

Sql StartedToday()
{
    return Sql("vst_indate >= {} and vst_indate < {}", DateToSql(Today()), DateToSql(Today().AddDays(1)));
}

// Those that say something, with a rule between them.
QString Paragraphs(QStringList texts)
{
    texts.removeIf([](const QString& text) { return text.trimmed().isEmpty(); });
    return texts.join("\r---------------------------\r");
}

QString DocumentText(const Tu_session& session, const QString& type, Tag label, Extended amount)
{
    return type + " : " + session.Text(label) + " = " + session.Functions->Format_price_thousand(amount);
}

QString BillText(Tu_session& session, int billId)
{
    const int type = session.Connection->RunSelect(Sql("select Bill_Type_ID from bill where Bill_ID = {}", billId), 0);
    if (type == 0)
        return {};
    TBC_bill bill(session, type);
    if (!bill.LoadBill(billId))
        return {};
    return DocumentText(session, session.StorFunctions->GetBtypeName(type), 364_tag, bill.BillTotal());
}

QString BondText(Tu_session& session, int bondId)
{
    TBC_Bond bond(session);
    if (!bond.LoadBond(bondId))
        return {};
    Extended debits = 0;
    for (const TDc_Acc_moneymoves& posting : bond.Acc_moneymovesList)
        debits += std::max(posting.FMM_Val, 0.0L);
    return DocumentText(session, session.StorFunctions->GetBNtypeName(bond.Bond_Type_ID()), 529_tag, debits);
}

QString ActivitiesText(const Tu_session& session, const QString& stored)
{
    if (stored.trimmed().isEmpty())
        return {};
    const VisitActivities activities = VisitActivities::FromText(stored);
    // A list mark before a caption in the other script would otherwise change sides with it.
    const QChar screenDirection = session.Languages && !session.Languages->RTL_Layout() ? u'\u200E' : u'\u200F';
    QString text = session.Text(9077_tag) + " :";
    for (const QString& caption : activities.Captions)
        text += u'\r' + screenDirection + "     - " + caption;
    if (!activities.Note.isEmpty())
        text += u'\r' + session.Text(494_tag) + u'\r' + activities.Note;
    return text;
}

QString EventText(Tu_session& session, const Row& event)
{
    const int origin = event["eve_orgin_Id"].AsInteger();
    try {
        switch (event["eve_Type"].AsInteger()) {
        case VisitEvent::Bill:
            return BillText(session, origin);
        case VisitEvent::Bond:
            return BondText(session, origin);
        case VisitEvent::PaperNote:
            return PaperNoteText(session, origin);
        case VisitEvent::Activity:
            return ActivitiesText(session, event["eve_Note"].AsString());
        }
    } catch (const EAccountException&) {
        // A document that is gone, or that the user may not see, is left out.
    }
    return {};
}

}  // namespace

QList<TodaysVisit> LoadTodaysVisits(Tu_session& session)
{
    const Sql sql(R"(select vst_id, cli_id, vst_indate, vst_outdate, vst_note, vst_notsalereasons, Client_Name
                     from tarvo_visits join client on Client_ID = cli_id
                     where usr_id = {} and {}
                     order by vst_indate desc, vst_id desc)",
                  session.user->UserID, StartedToday());
    QList<TodaysVisit> visits;
    for (const Row& row : session.Connection->Query(sql)) {
        const int id = row["vst_id"].AsInteger();
        const QString heading = FormatDateTime("t", row["vst_indate"].AsDateTime()) + "  " + session.Text(1195_tag) +
                                "  " + FormatDateTime("t", row["vst_outdate"].AsDateTime()) + u'\r' +
                                row["Client_Name"].AsString();
        visits.append({id, row["cli_id"].AsInteger(), Paragraphs({heading, row["vst_note"].AsString().trimmed()}),
                       Paragraphs({VisitEventsText(session, id), row["vst_notsalereasons"].AsString().trimmed()})});
    }
    return visits;
}

QList<VisitEventText> VisitEventTexts(Tu_session& session, int visitId)
{
    QList<VisitEventText> events;
    for (const Row& event : session.Connection->Query(Sql(
             "select eve_Type, eve_orgin_Id, eve_Note from tarvo_events where vst_id = {} order by eve_id", visitId))) {
        if (const QString text = EventText(session, event); !text.isEmpty())
            events.append({event["eve_Type"].AsInteger(), event["eve_orgin_Id"].AsInteger(), text});
    }
    return events;
}

QString VisitEventsText(Tu_session& session, int visitId)
{
    QStringList entries;
    for (const VisitEventText& event : VisitEventTexts(session, visitId))
        entries << event.Text;
    return Paragraphs(entries);
}

QString PaperNoteText(Tu_session& session, int paperId)
{
    const TQuery paper =
        session.Connection->Query(Sql("select pn_type, pn_value from paper_note where pn_id = {}", paperId));
    if (paper.IsEmpty())
        return {};
    return DocumentText(session, session.AccFunctions->GetPnname(paper["pn_type"].AsInteger()), 529_tag,
                        paper["pn_value"].AsFloat());
}

TodaysRoute LoadTodaysRoute(TDataModule1& app)
{
    WorkTables tables(*app.Session.Connection);
    app.Pocket.GetDevSchedule(Today(), tables, "Schedule_TEMP");
    const Sql sql(R"(select client.Client_ID, client.Client_Name,
                            exists (select 1 from tarvo_visits where cli_id = client.Client_ID and {}) as visited
                     from client join Schedule_TEMP stops on stops.Client_ID = client.Client_ID
                     where true {}
                     order by stops.detid)",
                  StartedToday(), app.Pocket.AddClientCondition());
    TodaysRoute route;
    for (const Row& stop : app.Session.Connection->Query(sql)) {
        ++route.ClientsCount;
        if (route.NextClientId == 0 && stop["visited"].AsInteger() == 0) {
            route.NextClientId = stop["Client_ID"].AsInteger();
            route.NextClientName = stop["Client_Name"].AsString();
        }
    }
    return route;
}

std::optional<UnfinishedVisit> FindUnfinishedVisit(Tu_session& session)
{
    const TQuery visit = session.Connection->Query(Sql(R"(select vst_id, Client_Name
                                                          from tarvo_visits join client on Client_ID = cli_id
                                                          where usr_id = {} and vst_status = {}
                                                          order by vst_indate desc, vst_id desc limit 1)",
                                                       session.user->UserID, int(VisitStatus::Open)));
    if (visit.IsEmpty())
        return {};
    return UnfinishedVisit{visit["vst_id"].AsInteger(), visit["Client_Name"].AsString()};
}

QString ElapsedText(DateTime start, DateTime now)
{
    const int seconds = int(std::nearbyint(double(std::max<qint64>(start.MillisecondsTo(now), 0)) / 1000));
    const QString rest = QString::asprintf("%02d:%02d", seconds / 60 % 60, seconds % 60);
    return seconds < 3600 ? rest : QString::asprintf("%02d:", seconds / 3600) + rest;
}
