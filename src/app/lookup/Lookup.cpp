#include "app/lookup/Lookup.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "session/BC_Usersession.h"

std::optional<TFindResults> FindById(Tu_session& session, int searchTag, int id)
{
    if (id == 0)
        return std::nullopt;
    const TBc_AccFunctions& accounts = *session.AccFunctions;
    const TBc_StorFunctions& stock = *session.StorFunctions;
    switch (searchTag) {
    case SearchTag::Clients:
        return TFindResults{id, accounts.GetClientName(id), accounts.GetClientManipulateId(id),
                            accounts.GetClientAccid(id)};
    case SearchTag::CostCentres:
        return TFindResults{id, stock.GetCostCenterName(id)};
    case SearchTag::Banks:
        return TFindResults{id, GetBankNameById(session, id)};
    case SearchTag::ClientGroups:
        return TFindResults{id, stock.GetClientGroupName(id)};
    case SearchTag::Currencies:
        if (id < 0)
            return std::nullopt;
        return TFindResults{.Id = id, .StrVal = accounts.GetCurrencyName(id), .floVal = accounts.GetCurrencyEqual(id)};
    case SearchTag::Delegates:
        return TFindResults{id, stock.GetDelName(id)};
    case SearchTag::Stores:
        return TFindResults{id, stock.GetStoragename(id)};
    default:
        return std::nullopt;
    }
}

std::optional<TFindResults> FindDefault(Tu_session& session, int searchTag, int id)
{
    return FindById(session, searchTag,
                    searchTag == SearchTag::Currencies ? session.AccFunctions->GetBasicCurrencyId() : id);
}

QString GetBankNameById(Tu_session& session, int bankId)
{
    return session.Connection->RunSelect(Sql("select bank_name from banks where bank_id = {}", bankId), "");
}
