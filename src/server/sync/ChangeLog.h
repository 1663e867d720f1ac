// What goes into transactions_log, from which the sync application learns what to send to the other sites.
#pragma once

#include "core/QorvanGlobalTypes.h"
#include "platform/DateTime.h"

// In place of a uuid, asks for a new one. An empty text does the same.
inline constexpr char NewUuid[] = "getnewuuid";

inline bool AsksForNewUuid(const QString& uuid)
{
    return uuid.isEmpty() || uuid == QLatin1String(NewUuid);
}

// The kinds of tran_orgin.
enum class ChangeOrigin
{
    Bond = 0,
    Bill = 1,
    Order = 2,
    PriceOffer = 3,
    PaperNote = 4,
    Material = 5,
    Account = 6,
    Client = 7,
    Attachment = 9,
    PaymentCondition = 12,
    MaterialClass = 13,
    PosBill = 14,
    CustomField = 15,
    ClientPoints = 17,
};

struct ChangeLogEntry
{
    ChangeOrigin Origin;
    OPerationMode Mode;
    int Id;
    QString Uuid;
    int OriginType = 0;    // the bill, bond or paper-note type
    QString LogUuid = {};  // of the entry itself
    int UserId = 0;        // 0: the one logged in
    DateTime Time = {};    // zero: the server's present time
    int LogId = 0;         // not 0: rewrites that entry
};

// A bond, bill or paper note that was saved or deleted.
struct DocumentChange
{
    OPerationMode Mode;
    int Id;
    QString Uuid;
    int TypeId = 0;
    int Origin = 0;  // Bn_Orgin2, Bill_Orgin or pn_orgin
    QString LogUuid = {};
};

// How a writer logs its change. An import passes on the uuid of the entry that it replays.
struct ChangeLogging
{
    bool AddToPtpLog = true;
    QString TransActionLogUuid = {};
};
