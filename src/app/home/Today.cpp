#include "app/home/Today.h"

#include "accounts/AccFunctions.h"
#include "accounts/vouchers/Bond.h"
#include "app/DataModule.h"
#include "app/shared/Figures.h"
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

std::optional<VisitEventText> Event(Tu_session& session, const VisitEventRow& row)
{
    const int origin = row.eve_orgin_Id;
    try {
        switch (row.eve_Type) {
        case VisitEvent::Bill:
            return BillEvent(session, origin);
        case VisitEvent::Bond:
            return BondEvent(session, origin);
        case VisitEvent::PaperNote:
            return PaperNoteEvent(session, origin);
        case VisitEvent::Activity:
            if (row.eve_Note.trimmed().isEmpty())
                return {};
            return VisitEventText{.Type = VisitEvent::Activity,
                                  .OriginId = origin,
                                  .Activities = VisitActivities::FromText(row.eve_Note)};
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
        return "  " + session.Labelled(event.TypeName, " - " + session.Text(label) + " = " +
                                                           session.Functions->Format_price_thousand(event.Amount));
    }
    QString text = "  " + session.Labelled(9077_tag, {});
    for (const QString& caption : event.Activities.Captions)
        text += u'\r' + ScreenDirection(session) + "     - " + caption;
    if (!event.Activities.Note.isEmpty())
        text += QString(u'\r') + "  " + session.Text(494_tag) + u'\r' + event.Activities.Note;
    return text;
}

}  // namespace

QList<TodaysVisit> LoadTodaysVisits(Tu_session& session)
{
    QList<TodaysVisit> visits;
    for (const ListedVisit& listed : ReadVisitsOfDay(session, session.user->UserID, Today())) {
        const VisitRow& visit = listed.Visit;
        const QString heading = ' ' + FormatDateTime("t", visit.vst_indate) + "  " + session.Text(1195_tag) + "  " +
                                FormatDateTime("t", visit.vst_outdate) + u'\r' + ' ' + listed.ClientName;
        // The reasons keep their rule when no event stands above them, so that they do not read as one.
        QString events = VisitEventsText(session, visit.vst_id);
        if (const QString reasons = visit.vst_notsalereasons.trimmed(); !reasons.isEmpty())
            events += u'\r' + QString(31, u'-') + u'\r' + reasons;
        visits.append({visit.vst_id, visit.cli_id, Paragraphs({heading, visit.vst_note.trimmed()}, 27), events});
    }
    return visits;
}

QList<VisitEventText> VisitEventTexts(Tu_session& session, int visitId)
{
    QList<VisitEventText> events;
    for (const StoredVisitEvent& stored : ReadVisitEvents(session, visitId)) {
        if (std::optional<VisitEventText> found = Event(session, stored.Row))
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
    const TQuery paper =
        session.Connection->Query(Sql("select pn_number, pn_value from paper_note where pn_id = {}", paperId));
    if (paper.IsEmpty())
        return {};
    return session.Text(9877_tag).trimmed() + u' ' + paper["pn_number"].AsString() + u'\r' +
           session.Text(9878_tag).trimmed() + u' ' + AmountText(session, paper["pn_value"].AsFloat());
}

TodaysRoute LoadTodaysRoute(TDataModule1& app)
{
    WorkTables tables(*app.Session.Connection);
    app.Pocket.GetDevSchedule(Today(), tables, "Schedule_TEMP");
    const Sql sql(R"(select client.Client_ID, {} as Client_Name,
                            exists (select 1 from tarvo_visits where cli_id = client.Client_ID and {}) as visited
                     from client join Schedule_TEMP stops on stops.Client_ID = client.Client_ID
                     where true {}
                     order by stops.detid)",
                  app.Session.NameColumn("client.Client_Name", "client.Client_EName"), StartedToday(),
                  app.Pocket.AddClientCondition());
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
    const std::optional<ListedVisit> open = FindOpenVisit(session, session.user->UserID);
    if (!open)
        return {};
    return UnfinishedVisit{open->Visit.vst_id, open->ClientName};
}

QString ElapsedText(DateTime start, DateTime now)
{
    const int seconds = int(std::nearbyint(double(std::max<qint64>(start.MillisecondsTo(now), 0)) / 1000));
    const QString rest = QString::asprintf("%02d:%02d", seconds / 60 % 60, seconds % 60);
    return seconds < 3600 ? rest : QString::asprintf("%02d:", seconds / 3600) + rest;
}
