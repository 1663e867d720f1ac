// What the home screen tells of the delegate's day.
#pragma once

#include "app/visits/Activities.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"

#include <QList>
#include <optional>

class TDataModule1;
class Tu_session;

struct TodaysVisit
{
    int Id = 0;
    int ClientId = 0;
    QString Summary;  // its times, its client and its note
    QString Events;   // with the reasons for not selling
};

// Those of the user, the newest first.
QList<TodaysVisit> LoadTodaysVisits(Tu_session& session);

// A document or the activities recorded in a visit, for the screens to word as each of them does.
struct VisitEventText
{
    int Type = 0;  // a VisitEvent
    int OriginId = 0;
    QString TypeName;            // of the document
    Extended Amount = 0;         // a bill's total, a note's value, the debits of a voucher
    Extended RunningAmount = 0;  // the same, but for a voucher: its postings while their running sum stays positive
    VisitActivities Activities;
};

// In their order, without the documents that no longer exist.
QList<VisitEventText> VisitEventTexts(Tu_session& session, int visitId);
// A paragraph for each document of the visit that still exists, and for its activities.
QString VisitEventsText(Tu_session& session, int visitId);
// Its number and value, as the visit's list of its notes shows them; empty when it does not exist.
QString PaperNoteText(Tu_session& session, int paperId);

struct TodaysRoute
{
    int ClientsCount = 0;
    int NextClientId = 0;  // the first that has had no visit today; 0 when there is none
    QString NextClientName;
};

TodaysRoute LoadTodaysRoute(TDataModule1& app);

struct UnfinishedVisit
{
    int Id = 0;
    QString ClientName;
};

// The user's newest visit that was never closed.
std::optional<UnfinishedVisit> FindUnfinishedVisit(Tu_session& session);

// "59:59", "01:00:05".
QString ElapsedText(DateTime start, DateTime now);
