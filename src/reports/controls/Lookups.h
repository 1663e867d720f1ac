// The lookup frames that reports share, each with its reading and its SQL. A report names its variant once:
//
//     constexpr auto Store = Lookups::Store.Named("Frm_Stor").AtLevel(20);
//     Store.Add(form);
//     sql += Store.Read(values).Where("bill_detail.Store_To_ID");
#pragma once

#include "core/Tag.h"
#include "core/sql/Sql.h"
#include "find/SearchTag.h"
#include "reports/Caption.h"

class ReportForm;
class ReportValues;
struct TileParameter;

// The records that a query is kept to. Conditions begin with "and", and are empty when nothing was chosen.
struct IdFilter
{
    explicit operator bool() const { return !Chosen.isEmpty(); }
    int Id() const { return Chosen.value(0); }
    Sql Where(const Sql& column) const { return WhereAny({column}); }
    Sql WhereAny(const QList<Sql>& columns) const;

    IdList Chosen;  // a card that the user may not see is there as UnseenCard
    IdList Ids;     // the cards that the choice stands for and the user may see; when none, no row passes
};

// What a choice stands for.
enum class Reach
{
    Itself,
    // The choice and all below it.
    SubAccounts,
    SubBranches,
    SubClasses,
    SubClientGroups,
    SubCostCentres,
    SubDelegateGroups,
    SubStores,
    SupervisedDelegates,
    // The members of the chosen groups and of their subgroups.
    ClientsOfGroup,
    MaterialsOfClass,
    MaterialsOfGroup,
};

struct LookupControl
{
    const char* Name;
    Tag Text;
    int Search;
    Reach Reaches = Reach::Itself;
    int Level = FullDetail;
    const char* Companion = nullptr;  // the multi-selection frame whose ids count too
    bool MultiSelect = false;

    template <class T>
    constexpr LookupControl With(T LookupControl::*member, T value) const
    {
        LookupControl changed = *this;
        changed.*member = value;
        return changed;
    }

    constexpr LookupControl Named(const char* name) const { return With(&LookupControl::Name, name); }
    constexpr LookupControl Captioned(Tag text) const { return With(&LookupControl::Text, text); }
    constexpr LookupControl Searching(int searchTag) const { return With(&LookupControl::Search, searchTag); }
    constexpr LookupControl Reaching(Reach reach) const { return With(&LookupControl::Reaches, reach); }
    constexpr LookupControl AtLevel(int level) const { return With(&LookupControl::Level, level); }
    constexpr LookupControl Multi() const { return With(&LookupControl::MultiSelect, true); }
    constexpr LookupControl WithCompanion(const char* name) const { return With(&LookupControl::Companion, name); }

    void Add(ReportForm& form, bool visible = true) const;
    // The companion mostly stands on a page of its own.
    void AddCompanion(ReportForm& form) const;
    IdFilter Read(const ReportValues& values) const;
    TileParameter Tile(const QString& parameter) const;
};

namespace Lookups {
inline constexpr int SupplierSearch = 159;

inline constexpr LookupControl Account{"frm_acc", 1338_tag, SearchTag::PostingAccounts, Reach::SubAccounts};
inline constexpr LookupControl Client{"F_Client", 134_tag, SearchTag::Clients};
inline constexpr LookupControl ClientGroup{"Fram_ClientGroup", 20_tag, SearchTag::ClientGroups, Reach::SubClientGroups};
inline constexpr LookupControl CostCentre{"Frm_cc", 43_tag, SearchTag::CostCentresWithGroups, Reach::SubCostCentres};
inline constexpr LookupControl Delegate{"Frame_Del", 190_tag, SearchTag::Delegates};
inline constexpr LookupControl DelegateGroup{"frm_delGrp", 1706_tag, SearchTag::DelegateGroups,
                                             Reach::SubDelegateGroups};
inline constexpr LookupControl Driver{"frm_Driver", 191_tag, SearchTag::Drivers};
inline constexpr LookupControl Material{"F_Material", 52_tag, SearchTag::MaterialsAdvanced};
inline constexpr LookupControl Materials = Material.Multi().WithCompanion("F_MultiSelect1");
inline constexpr LookupControl MaterialClass{"F_Class", 53_tag, SearchTag::MaterialClassesWithGroups,
                                             Reach::MaterialsOfClass};
inline constexpr LookupControl MaterialGroup{"frm_itemgroup", 1874_tag, SearchTag::MaterialGroups,
                                             Reach::MaterialsOfGroup};
inline constexpr LookupControl PointOfSale{"frm_Pos", 2154_tag, SearchTag::PointsOfSale};
inline constexpr LookupControl Store{"F_Storage", 185_tag, SearchTag::Stores, Reach::SubStores};
inline constexpr LookupControl Supplier{"F_MatSupplier", 296_tag, SupplierSearch};
inline constexpr LookupControl User{"frm_users", 60_tag, SearchTag::BranchUsers};
inline constexpr LookupControl Waiter{"frm_garson", 192_tag, SearchTag::Waiters};
}  // namespace Lookups

// It shows only in a company with branches. A chosen branch includes its sub-branches.
struct BranchControl
{
    const char* Name = "frm_bransh";
    Tag Text = 61_tag;
    int Level = FullDetail;
    bool StartsAtLoginBranch = true;

    void Add(ReportForm& form) const;
    IdFilter Read(const ReportValues& values) const;
    TileParameter Tile(const QString& parameter) const;
};

// The branch that a bill was sent to, beside the branch of the bill; it starts empty.
inline constexpr BranchControl TargetBranchControl{.Name = "frm_tobr", .Text = 355_tag, .StartsAtLoginBranch = false};

// The four frames of a client's address: frm_region, frm_street, frm_city, frm_country. They are read as texts.
void AddAddressFrames(ReportForm& form);
