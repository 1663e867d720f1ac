// What the cards of materials and of material classes have in common.
#pragma once

#include "accounts/vouchers/Undo.h"
#include "core/QorvanGlobalTypes.h"

#include <QJsonObject>
#include <memory>

class TCustomField;
class Tu_session;

class TDc_Card
{
public:
    explicit TDc_Card(Tu_session& session) : FSession(session) {}
    virtual ~TDc_Card() = default;
    Q_DISABLE_COPY_MOVE(TDc_Card)

    // With `setDefaults` it becomes a new card, ready to be filled.
    virtual void Clear(bool setDefaults = false) = 0;
    // The first rule that is broken raises EAccountException.
    virtual bool CheckData(OPerationMode mode) = 0;
    // Whole or not at all.
    virtual bool SaveData(OPerationMode mode, bool checkData = true) = 0;
    virtual QJsonValue MembersToJson() const = 0;

    // Without it every question counts as declined.
    void SetClassExternalEvents(TDialogMsg dialogMsg) { FDialogMsg = std::move(dialogMsg); }

protected:
    Tu_session& FSession;
    TDialogMsg FDialogMsg;
    Undo FUndo;
};

// A stored colour, whose low byte is red, as "#RRGGBB".
QString CardColorToHex(int color);
// The definitions of a kind of card (CustomCard::Kind).
std::shared_ptr<TCustomField> LoadCustomFields(Tu_session& session, int cardKind);
QJsonObject WithMembers(QJsonObject json, const QJsonObject& more);
