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

// Those that say something, with a rule of the given length between them.
QString Paragraphs(QStringList texts, int rule)
{
    texts.removeIf([](const QString& text) { return text.trimmed().isEmpty(); });
    return texts.join(u'\r' + QString(rule, u'-') + u'\r');
}

std::optional<VisitEventText> BillEvent(Tu_session& session, int billId)
{
    const int type = session.StorFunctions->GetBillBillTypeId(billId);
    if (type == 0)
        return {};
    TBC_bill bill(session, type);
    if (!bill.LoadBill(billId))
        return {};
    return VisitEventText{.Type = VisitEvent::Bill,
                          .OriginId = billId,
                          .TypeName = session.StorFunctions->GetBtypeName(type),
                          .Amount = bill.BillTotal(),
                          .RunningAmount = bill.BillTotal()};
}

std::optional<VisitEventText> BondEvent(Tu_session& session, int bondId)
{
    TBC_Bond bond(session);
    if (!bond.LoadBond(bondId))
        return {};
    VisitEventText event{.Type = VisitEvent::Bond,
                         .OriginId = bondId,
                         .TypeName = session.StorFunctions->GetBNtypeName(bond.Bond_Type_ID())};
    for (const TDc_Acc_moneymoves& posting : bond.Acc_moneymovesList) {
        event.Amount += std::max(posting.FMM_Val, 0.0L);
        // The search's value: a posting counts while the running value stays above nothing.
        if (event.RunningAmount + posting.FMM_Val > 0)
            event.RunningAmount += posting.FMM_Val;
    }
    return event;
}

std::optional<VisitEventText> PaperNoteEvent(Tu_session& session, int paperId)
{
    const TQuery paper =
        session.Connection->Query(Sql("select pn_type, pn_value from paper_note where pn_id = {}", paperId));
    if (paper.IsEmpty())
        return {};
    const Extended value = paper["pn_value"].AsFloat();
    return VisitEventText{.Type = VisitEvent::PaperNote,
                          .OriginId = paperId,
                          .TypeName = session.AccFunctions->GetPnname(paper["pn_type"].AsInteger()),
                          .Amount = value,
                          .RunningAmount = value};
}

std::optional<VisitEventText> Event(Tu_session& session, const Row& row)
{
    const int origin = row["eve_orgin_Id"].AsInteger();
    try {
        switch (row["eve_Type"].AsInteger()) {
        case VisitEvent::Bill:
            return BillEvent(session, origin);
        case VisitEvent::Bond:
            return BondEvent(session, origin);
        case VisitEvent::PaperNote:
            return PaperNoteEvent(session, origin);
        case VisitEvent::Activity:
            if (row["eve_Note"].AsString().trimmed().isEmpty())
                return {};
            return VisitEventText{.Type = VisitEvent::Activity,
                                  .OriginId = origin,
                                  .Activities = VisitActivities::FromText(row["eve_Note"].AsString())};
        }
    } catch (const EAccountException&) {
        // A document that is gone, or that the user may not see, is left out.
    }
    return {};
}

// A list mark before a caption in the other script would otherwise change sides with it.
QChar ScreenDirection(const Tu_session& session)
{
    return session.Languages && !session.Languages->RTL_Layout() ? u'\u200E' : u'\u200F';
}

// The home screen's form of one event.
QString HomeText(const Tu_session& session, const VisitEventText& event)
{
    if (event.Type != VisitEvent::Activity) {
        const Tag label = event.Type == VisitEvent::Bill ? 364_tag : 529_tag;
        return "  " + event.TypeName + " : " + " - " + session.Text(label) + " = " +
               session.Functions->Format_price_thousand(event.Amount);
    }
    QString text = "  " + session.Text(9077_tag) + " : ";
    for (const QString& caption : event.Activities.Captions)
        text += u'\r' + ScreenDirection(session) + "     - " + caption;
    if (!event.Activities.Note.isEmpty())
        text += QString(u'\r') + "  " + session.Text(494_tag) + u'\r' + event.Activities.Note;
    return text;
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
        const QString heading = ' ' + FormatDateTime("t", row["vst_indate"].AsDateTime()) + "  " +
                                session.Text(1195_tag) + "  " + FormatDateTime("t", row["vst_outdate"].AsDateTime()) +
                                u'\r' + ' ' + row["Client_Name"].AsString();
        // The reasons keep their rule when no event stands above them, so that they do not read as one.
        QString events = VisitEventsText(session, id);
        if (const QString reasons = row["vst_notsalereasons"].AsString().trimmed(); !reasons.isEmpty())
            events += u'\r' + QString(31, u'-') + u'\r' + reasons;
        visits.append(
            {id, row["cli_id"].AsInteger(), Paragraphs({heading, row["vst_note"].AsString().trimmed()}, 27), events});
    }
    return visits;
}

QList<VisitEventText> VisitEventTexts(Tu_session& session, int visitId)
{
    QList<VisitEventText> events;
    for (const Row& event : session.Connection->Query(Sql(
             "select eve_Type, eve_orgin_Id, eve_Note from tarvo_events where vst_id = {} order by eve_id", visitId))) {
        if (std::optional<VisitEventText> found = Event(session, event))
            events.append(std::move(*found));
    }
    return events;
}

QString VisitEventsText(Tu_session& session, int visitId)
{
    QStringList entries;
    for (const VisitEventText& event : VisitEventTexts(session, visitId))
        entries << HomeText(session, event);
    return Paragraphs(entries, 35);
}

QString PaperNoteText(Tu_session& session, int paperId)
{
    const std::optional<VisitEventText> event = PaperNoteEvent(session, paperId);
    return event ? event->TypeName + " : " + session.Text(529_tag) + " = " +
                       session.Functions->Format_price_thousand(event->Amount)
                 : QString();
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
