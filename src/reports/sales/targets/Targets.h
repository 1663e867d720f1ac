// Sales targets as they are stored: who holds one, its lines, and the periods into which it cuts a span of days.
#pragma once

#include "reports/controls/Filters.h"
#include "reports/controls/Lookups.h"

#include <QSet>

struct TargetHolderKind;

// mat_type.
enum class TargetScope
{
    Material = 1,  // in one of its units
    Class,
    Group,
    AllMaterials,
};

// One bracket. The tiers of a material, class or group are several lines with the same scope and item.
struct TargetLine
{
    static constexpr int ByQuantity = 1;
    static constexpr int ByValue = 2;

    bool IsQuantity() const { return Type == ByQuantity; }

    TargetScope Scope = TargetScope::AllMaterials;
    int ItemId = 0;  // a unit, a class or a group
    int Type = ByValue;
    Extended Minimum = 0;
    Extended Maximum = 0;
    Extended Percent = 0;
    Extended PerUnit = 0;
    Extended Fixed = 0;
    int AccountId = 0;
    int CostCentreId = 0;
    QString Name = {};
    QString Code = {};
    QString UnitName = {};
    Extended UnitFactor = 1;
    // The materials whose sales count for it; for AllMaterials, those that do not.
    QSet<int> Materials = {};
};

struct TargetPeriod
{
    DateTime From;
    DateTime To;
    bool IsComplete = true;  // not cut short by the end of the report
};

struct Target
{
    bool IsAccumulated = false;  // each tier earns on its own share, not only the one that the sales end in
    QList<TargetLine> Lines;     // in the order of the report
    QList<TargetPeriod> Periods;
};

struct TargetHolder
{
    int Id = 0;
    QString Name;
    int AccountId = 0;
    int CurrencyId = 0;
    Extended Rate = 1;
    IdList Team;            // whose bills count
    DateTime RewardedUpTo;  // the day of the last reward voucher, when asked for
    Target Held;
};

struct TargetChoice
{
    DateRange Dates;
    IdFilter Holders = {};
    IdFilter Groups = {};  // their members are added
    int BranchId = 0;
    // Only complete periods, reached lines, and the sales since the last reward voucher.
    bool ForVoucher = false;
};

// By id, the chosen holders that the user may see and that have a target in force.
QList<TargetHolder> LoadTargetHolders(const Tu_session& session, const TargetHolderKind& kind,
                                      const TargetChoice& choice);
