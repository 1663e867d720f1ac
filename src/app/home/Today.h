// What the home screen tells of the delegate's day.
#pragma once

#include "platform/DateTime.h"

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

struct VisitEventText
{
    int Type = 0;  // a VisitEvent
    int OriginId = 0;
    QString Text;
};

// In their order, without the documents that no longer exist.
QList<VisitEventText> VisitEventTexts(Tu_session& session, int visitId);
// A paragraph for each document of the visit that still exists, and for its activities.
QString VisitEventsText(Tu_session& session, int visitId);
// Its type and value; empty when it does not exist.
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
