// The rows of a delegate's visits and of what was done during them.
#pragma once

#include "platform/DateTime.h"

#include <QList>
#include <optional>

class Tu_session;

namespace VisitEvent {
enum Type : int
{
    Bill = 1,
    Bond = 2,
    CustomPayment = 3,  // belongs to no visit
    PaperNote = 4,
    Activity = 5,
};
}

namespace VisitStatus {
enum Code : int
{
    ClosedWithoutEvents = -1,
    Closed = 0,
    Open = 1,
};
}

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

// A stored event, with the bill, bond or paper-note type of its document.
struct StoredVisitEvent
{
    VisitEventRow Row;
    int OriginType = 0;
};

// A row of client_accs that a visit may work on, with its kind's name.
struct VisitAccount
{
    int Id = 0;
    QString Name;
};

// A visit with the name of its client.
struct ListedVisit
{
    VisitRow Visit;
    QString ClientName;
};

// The user's visits begun on the day, the latest first.
QList<ListedVisit> ReadVisitsOfDay(Tu_session& session, int userId, DateTime day);
// The user's latest visit that is still open.
std::optional<ListedVisit> FindOpenVisit(Tu_session& session, int userId);
std::optional<VisitRow> ReadVisit(Tu_session& session, int visitId);
QList<StoredVisitEvent> ReadVisitEvents(Tu_session& session, int visitId);
// The client's accounts in the order of their rows.
QList<VisitAccount> ReadVisitAccounts(Tu_session& session, int clientId);
// Ends a visit: its end time, status and what the delegate noted.
void CloseVisitRow(Tu_session& session, int visitId, DateTime end, int status, const QString& notSellingReasons,
                   const QString& note);
void DeleteVisitRow(Tu_session& session, int visitId);
void DeleteVisitEventRow(Tu_session& session, int eventId);
