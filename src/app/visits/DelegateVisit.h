// The time that a delegate spends at one client. Every document written meanwhile, and the activities, are its events.
#pragma once

#include "platform/DateTime.h"
#include "session/writers/VisitWriters.h"

#include <QList>
#include <memory>
#include <optional>

class TBC_Client;
class Tu_session;

struct TDelVisitEvent
{
    int eve_id = 0;  // 0 while it is not stored
    int eve_type = 0;
    int eve_orgin_id = 0;    // the document
    int eve_orgin_type = 0;  // its bill, bond or paper-note type
    DateTime eve_date = Now();
    QString eve_note = {};
    QString eve_info = {};  // for lists; not stored
    int vst_id = 0;
};

class TBC_DelegateVisit
{
public:
    explicit TBC_DelegateVisit(Tu_session& session, int visitId = 0);
    ~TBC_DelegateVisit();

    // Asks which account to use when the client has several. These two tell the user why they answer false.
    bool Start(int clientId);
    bool Close();
    // Refuses a visit that has events.
    bool Delete();
    // Raises 34346 while a visit is open.
    bool Load(int id);
    void Reset();

    // An event with an eve_id replaces the one that has it. Call these two inside a document's Transaction: the
    // event is then kept or undone with the document, in the database and in Events. A database error rises.
    bool AddEvent(TDelVisitEvent event, bool addToDb = true);
    bool DelEvent(int type, int originId, bool delFromDb = true);

    // The first of that type and, if one is given, of that document type.
    std::optional<TDelVisitEvent> FindEvent(int type, std::optional<int> originType = {}) const;
    // The document of that event, or 0.
    int GetEventId(int type, int originType) const;
    bool HasBill() const { return FindEvent(VisitEvent::Bill).has_value(); }
    bool HasActivities() const { return FindEvent(VisitEvent::Activity).has_value(); }
    // Whole minutes since the start.
    int Minutes() const { return int(FStartTime.MillisecondsTo(Now()) / 60'000); }

    int FId = 0;
    int FDev_Id = 0;
    std::unique_ptr<TBC_Client> FClient;
    int FClient_acc_id = 0;    // a row of client_accs
    QString FClient_acc_type;  // its name; empty when the client has no other
    DateTime FStartTime;
    DateTime FEndTime;
    int FStatus = 0;
    QString FNote;
    bool FOpened = false;
    QString FNotSellingReasons;  // each followed by a carriage return
    QList<TDelVisitEvent> Events;

private:
    void LoadEvents();

    Tu_session& FSession;
};

using TDC_DelegateVisit = TBC_DelegateVisit;
