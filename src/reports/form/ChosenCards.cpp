#include "reports/form/ChosenCards.h"

#include "find/SearchTag.h"
#include "reports/controls/Lookups.h"
#include "session/BC_Usersession.h"

namespace {

struct CardTable
{
    Sql Table;
    Sql Id;
};

CardTable TableOf(RowsOf kind)
{
    switch (kind) {
    case RowsOf::Accounts:
        return {"acc_account", "Acc_Id"};
    case RowsOf::Clients:
        return {"client", "Client_ID"};
    case RowsOf::Stores:
        return {"storage", "Storage_ID"};
    case RowsOf::CostCentres:
        return {"acc_costcenter", "CC_Id"};
    case RowsOf::Materials:
        return {"material", "Material_id"};
    case RowsOf::MaterialClasses:
        return {"material_class", "Material_Class_ID"};
    case RowsOf::Delegates:
        return {"delegate", "Del_ID"};
    default:
        break;
    }
    throw std::logic_error("No card is kept by these rights");
}

}  // namespace

std::optional<RowsOf> CardsOfSearch(int searchTag)
{
    switch (searchTag) {
    case SearchTag::PostingAccounts:
    case SearchTag::FatherAccounts:
    case SearchTag::FinalAccounts:
    case SearchTag::UnusedAccounts:
    case SearchTag::NonClientAccounts:
    case SearchTag::UnpostedAccounts:
    case SearchTag::DiscountAccount:
    case SearchTag::AccountsAndGroups:
    case SearchTag::AccountsByNameOrCode:
    case SearchTag::TradingFinalAccounts:
    case SearchTag::DistributiveAccounts:
    case SearchTag::FinalAccountsOfCode:
    case SearchTag::OrdinaryAccounts:
    case SearchTag::BalanceSheetAccounts:
    case SearchTag::ProfitAndLossAccounts:
    case SearchTag::TradingAccounts:
    case SearchTag::OperatingAccounts:
        return RowsOf::Accounts;
    case SearchTag::ClientsAdvanced:
    case SearchTag::Clients:
    case SearchTag::ClientByBarcode:
    case Lookups::SupplierSearch:  // a material's supplier is a client card
        return RowsOf::Clients;
    case SearchTag::Delegates:
        return RowsOf::Delegates;
    case SearchTag::CostCentres:
    case SearchTag::CostCentresWithGroups:
        return RowsOf::CostCentres;
    case SearchTag::Stores:
        return RowsOf::Stores;
    case SearchTag::MaterialClasses:
    case SearchTag::MaterialClassesWithGroups:
        return RowsOf::MaterialClasses;
    case SearchTag::Materials:
    case SearchTag::ProductionMaterials:
    case SearchTag::MaterialsAdvanced:
    case SearchTag::MaterialServices:
    case SearchTag::MaterialsByBarcode:
        return RowsOf::Materials;
    default:
        return std::nullopt;
    }
}

IdList VisibleCards(const Tu_session& session, RowsOf kind, const IdList& ids)
{
    IdList cards;
    for (const int id : ids)
        if (id > 0 && id != UnseenCard)
            cards.Add(id);
    if (cards.isEmpty())
        return {};
    const CardTable card = TableOf(kind);
    return session.Connection->SelectIds(
        Sql("select {}.{} from {} where {}.{} in {}", card.Table, card.Id, card.Table, card.Table, card.Id, cards) +
        RightsConditions(session, {kind}));
}

IdList SeenCards(const Tu_session& session, RowsOf kind, const IdList& ids)
{
    const IdList visible = VisibleCards(session, kind, ids);
    IdList seen;
    for (const int id : ids)
        seen.Add(id <= 0 || visible.contains(id) ? id : UnseenCard);
    return seen;
}
