#include "reports/controls/Lookups.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "reports/controls/Controls.h"
#include "reports/form/ChosenCards.h"
#include "reports/form/ReportForm.h"
#include "reports/form/ReportValues.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/options/Options.h"

namespace {

IdList Reached(const Tu_session& session, Reach reach, int id)
{
    const TBc_AccFunctions& accounts = *session.AccFunctions;
    const TBc_StorFunctions& stock = *session.StorFunctions;
    switch (reach) {
    case Reach::Itself:
        break;
    case Reach::SubAccounts:
        return accounts.Get_Accsons(id, true);
    case Reach::SubBranches:
        return session.Branch->GetBranchSonList(id);
    case Reach::SubClasses:
        return stock.GetSubClassForClasslist(id);
    case Reach::SubClientGroups:
        return accounts.Get_ClientGorupssons(id);
    case Reach::SubCostCentres:
        return accounts.Get_CCsons(id);
    case Reach::SubDelegateGroups:
        return accounts.GetDelGroupsSons(id);
    case Reach::SubStores:
        return stock.GetSubStorForStorlist({id});
    case Reach::SupervisedDelegates:
        return accounts.GetSupDelsList(id);
    case Reach::ClientsOfGroup:
        return accounts.GetClients({.GroupId = id});
    case Reach::MaterialsOfClass:
        return stock.GetProMAterialClass(stock.GetSubClassForClasslist(id));
    case Reach::MaterialsOfGroup:
        return stock.GetItemGruopItems(id);
    }
    return {id};
}

// The cards that a choice reaches, where the user's rights keep him to some of them. The choice itself is the frame's
// to vet; groups are kept by no rights.
std::optional<RowsOf> CardsReached(Reach reach)
{
    switch (reach) {
    case Reach::SubAccounts:
        return RowsOf::Accounts;
    case Reach::SubClasses:
        return RowsOf::MaterialClasses;
    case Reach::SubCostCentres:
        return RowsOf::CostCentres;
    case Reach::SubStores:
        return RowsOf::Stores;
    case Reach::SupervisedDelegates:
        return RowsOf::Delegates;
    case Reach::ClientsOfGroup:
        return RowsOf::Clients;
    case Reach::MaterialsOfClass:
    case Reach::MaterialsOfGroup:
        return RowsOf::Materials;
    default:
        return std::nullopt;
    }
}

}  // namespace

Sql IdFilter::WhereAny(const QList<Sql>& columns) const
{
    if (!*this)
        return {};
    QList<Sql> conditions;
    for (const Sql& column : columns)
        conditions << Sql("{} in {}", column, Ids);
    return Clause("and", AnyOf(conditions));
}

void LookupControl::Add(ReportForm& form, bool visible) const
{
    form.Frame(Name, Text, Search, {.Level = Level, .Visible = visible, .MultiSelect = MultiSelect});
}

void LookupControl::AddCompanion(ReportForm& form) const
{
    form.MultiFrame(Companion, Text, Search, {.Level = Level});
}

IdFilter LookupControl::Read(const ReportValues& values) const
{
    IdFilter filter{values.Chosen(Name, Companion)};
    const std::optional<RowsOf> reachedCards = CardsReached(Reaches);
    for (const int id : filter.Chosen) {
        if (id == UnseenCard)
            continue;  // it stands for nothing
        IdList reached = Reached(values.Session, Reaches, id);
        if (reachedCards)
            reached = VisibleCards(values.Session, *reachedCards, reached);
        filter.Ids.isEmpty() ? filter.Ids.append(reached) : filter.Ids.Add(reached);
    }
    return filter;
}

TileParameter LookupControl::Tile(const QString& parameter) const
{
    return {Name, parameter};
}

TileParameter BranchControl::Tile(const QString& parameter) const
{
    return {Name, parameter};
}

void BranchControl::Add(ReportForm& form) const
{
    const TBC_branch& branch = *form.Session.Branch;
    form.Frame(Name, Text, SearchTag::Branches,
               {.Level = Level,
                .Visible = branch.ShowBranch(),
                .Id = StartsAtLoginBranch ? branch.br_id : -1,
                .Text = StartsAtLoginBranch ? branch.br_name : QString()});
}

IdFilter BranchControl::Read(const ReportValues& values) const
{
    return LookupControl{Name, Text, SearchTag::Branches, Reach::SubBranches}.Read(values);
}

void AddAddressFrames(ReportForm& form)
{
    const bool delivery = form.Session.Options->IsThereDelivary;
    form.Frame("frm_region", 625_tag, delivery ? SearchTag::DeliveryRegions : SearchTag::Regions);
    form.Frame("frm_street", 627_tag, delivery ? SearchTag::DeliveryStreets : SearchTag::Streets);
    form.Frame("frm_city", 628_tag, delivery ? SearchTag::DeliveryCities : SearchTag::Cities);
    form.Frame("frm_country", 626_tag, SearchTag::Countries);
}
