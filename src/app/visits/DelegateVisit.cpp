#include "app/visits/DelegateVisit.h"

#include "app/shared/Trouble.h"
#include "catalogue/Client.h"
#include "core/sql/SaveTransaction.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/writers/VisitWriters.h"
#include "touch/dialogs/Messages.h"
#include "touch/dialogs/PickList.h"

namespace {

using ClientAccount = VisitAccount;

// A sole account has no name: there is nothing to tell it from.
QList<ClientAccount> AccountsOf(Tu_session& session, int clientId)
{
    QList<ClientAccount> accounts = ReadVisitAccounts(session, clientId);
    if (accounts.size() == 1)
        accounts.first().Name.clear();
    return accounts;
}

std::optional<ClientAccount> ChooseAccount(Tu_session& session, int clientId)
{
    const QList<ClientAccount> accounts = AccountsOf(session, clientId);
    if (accounts.isEmpty()) {
        ShowErrorDialog(session.Text(9950_tag));
        return std::nullopt;
    }
    QStringList names;
    for (const ClientAccount& account : accounts)
        names << account.Name;
    const std::optional<int> chosen = accounts.size() == 1 ? 0 : PickFromList(session.Text(607_tag), names);
    return chosen ? std::optional(accounts[*chosen]) : std::nullopt;
}

// The client's first account stands in for one that is gone.
ClientAccount StoredAccount(Tu_session& session, int clientId, int accountId)
{
    const QList<ClientAccount> accounts = AccountsOf(session, clientId);
    const auto found = std::ranges::find(accounts, accountId, &ClientAccount::Id);
    return found != accounts.end() ? *found : accounts.value(0);
}

}  // namespace

TBC_DelegateVisit::TBC_DelegateVisit(Tu_session& session, int visitId)
    : FClient(std::make_unique<TBC_Client>(session)), FSession(session)
{
    Load(visitId);
}

TBC_DelegateVisit::~TBC_DelegateVisit() = default;

bool TBC_DelegateVisit::Start(int clientId)
{
    if (clientId <= 0)
        return false;
    try {
        const std::optional<ClientAccount> account = ChooseAccount(FSession, clientId);
        if (!account)
            return false;
        const DateTime now = Now();
        FClient->LoadClient(clientId);
        FId = insup_tarvo_visits(FSession, {.dev_id = FDev_Id,
                                            .cli_id = clientId,
                                            .vst_client_accid = account->Id,
                                            .usr_id = FSession.user->UserID,
                                            .vst_indate = now,
                                            .vst_outdate = now,
                                            .vst_status = VisitStatus::Open,
                                            .vst_uuid = FSession.Functions->GetNewUuid(true)});
        FClient_acc_id = account->Id;
        FClient_acc_type = account->Name;
        FStartTime = now;
        FStatus = VisitStatus::Open;
        FOpened = true;
    } catch (const Exception& error) {
        ShowErrorDialog(ErrorInWords(FSession, error));
        return false;
    }
    return true;
}

bool TBC_DelegateVisit::Close()
{
    try {
        CloseVisitRow(FSession, FId, Now(), Events.isEmpty() ? VisitStatus::ClosedWithoutEvents : VisitStatus::Closed,
                      FNotSellingReasons, FNote);
    } catch (const Exception& error) {
        ShowErrorDialog(ErrorInWords(FSession, error));
        return false;
    }
    Reset();
    return true;
}

bool TBC_DelegateVisit::Delete()
{
    if (!Events.isEmpty())
        return false;
    DeleteVisitRow(FSession, FId);
    Reset();
    return true;
}

bool TBC_DelegateVisit::Load(int id)
{
    if (FOpened)
        FSession.Refuse(34346, 8647_tag);
    if (id <= 0)
        return false;
    const std::optional<VisitRow> visit = ReadVisit(FSession, id);
    if (!visit)
        return false;

    Reset();
    FClient->LoadClient(visit->cli_id);
    const ClientAccount account = StoredAccount(FSession, FClient->Client_ID, visit->vst_client_accid);
    FId = id;
    FDev_Id = visit->dev_id;
    FClient_acc_id = account.Id;
    FClient_acc_type = account.Name;
    FStartTime = visit->vst_indate;
    FEndTime = visit->vst_outdate;
    FStatus = visit->vst_status;
    FNote = visit->vst_note;
    FNotSellingReasons = visit->vst_notsalereasons;
    LoadEvents();
    FOpened = FStatus == VisitStatus::Open;
    return true;
}

void TBC_DelegateVisit::LoadEvents()
{
    for (const StoredVisitEvent& stored : ReadVisitEvents(FSession, FId))
        Events.append({.eve_id = stored.Row.eve_id,
                       .eve_type = stored.Row.eve_Type,
                       .eve_orgin_id = stored.Row.eve_orgin_Id,
                       .eve_orgin_type = stored.OriginType,
                       .eve_date = stored.Row.eve_Date,
                       .eve_note = stored.Row.eve_Note,
                       .vst_id = FId});
}

void TBC_DelegateVisit::Reset()
{
    FId = FStatus = 0;
    FStartTime = FEndTime = {};
    FOpened = false;
    FNote.clear();
    Events.clear();
    FClient->Clear();
}

bool TBC_DelegateVisit::AddEvent(TDelVisitEvent event, bool addToDb)
{
    const bool isNew = event.eve_id == 0;
    const auto position = std::ranges::find(Events, event.eve_id, &TDelVisitEvent::eve_id) - Events.begin();
    if (!isNew && position == Events.size())
        return false;

    SaveTransaction transaction(*FSession.Connection);
    transaction.RestoreOnRollback(Events);
    event.vst_id = FId;
    if (addToDb || !isNew)
        event.eve_id = insup_tarvo_events(FSession, {.eve_id = event.eve_id,
                                                     .vst_id = FId,
                                                     .eve_Type = event.eve_type,
                                                     .eve_orgin_Id = event.eve_orgin_id,
                                                     .eve_Date = event.eve_date,
                                                     .eve_Note = event.eve_note});
    if (isNew)
        Events.append(event);
    else
        Events[position] = event;
    transaction.Commit();
    return true;
}

bool TBC_DelegateVisit::DelEvent(int type, int originId, bool delFromDb)
{
    const auto isWanted = [&](const TDelVisitEvent& event) {
        return event.eve_type == type && event.eve_orgin_id == originId;
    };
    const auto position = std::ranges::find_if(Events, isWanted) - Events.begin();
    if (position == Events.size())
        return false;

    SaveTransaction transaction(*FSession.Connection);
    transaction.RestoreOnRollback(Events);
    if (delFromDb)
        DeleteVisitEventRow(FSession, Events.at(position).eve_id);
    Events.removeAt(position);
    transaction.Commit();
    return true;
}

std::optional<TDelVisitEvent> TBC_DelegateVisit::FindEvent(int type, std::optional<int> originType) const
{
    for (const TDelVisitEvent& event : Events)
        if (event.eve_type == type && (!originType || event.eve_orgin_type == *originType))
            return event;
    return std::nullopt;
}

int TBC_DelegateVisit::GetEventId(int type, int originType) const
{
    return FindEvent(type, originType).value_or(TDelVisitEvent()).eve_orgin_id;
}
