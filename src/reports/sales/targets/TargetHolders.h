// Who can hold a sales target. Delegates, clients and drivers share one computation, and differ in what is stated here.
#pragma once

#include "reports/controls/Lookups.h"
#include "session/records/VoucherOrigin.h"

#include <optional>

class Tu_session;

struct TargetHolderKind
{
    // The holders' table, which has the columns <Prefix>_id, _Name, _EName, _Acc_ID and _brid. The targets are in
    // <Prefix>_target and <Prefix>_target_detail.
    const char* Cards;
    const char* Prefix;
    const char* GroupColumn;
    const char* CurrencyColumn;
    const char* IsOwnColumn;  // of a target: 'N' when it is a group's
    Sql (*Visible)(const Tu_session&);
    IdList (*GroupWithSubgroups)(const Tu_session&, int groupId);

    // Whose a bill is, and whose bills count for a holder.
    Sql BillOwner;
    Sql BillJoin = {};
    IdList (*Team)(const Tu_session&, int holderId);

    // What a target earns, a commission or a discount: the stem of the columns <Reward>_perc, _perunit and _val.
    const char* Reward;
    const char* RewardField;
    Tag PercentText;
    Tag ValueText;
    Tag RewardText;
    VoucherOrigin RewardVoucher;
    bool VoucherNamesHolder;  // in mm_delid

    LookupControl Holders;
    Tag HoldersPage;
    std::optional<int> GroupSearch;
    bool FiltersByClient;
    Tag RewardAccountText;
    const char* RewardAccountOption;

    QString IdField() const { return QString(Prefix) + "_id"; }
    Identifier Named(const char* suffix) const { return Identifier(QString(Prefix) + suffix); }
    Identifier CardColumn(const char* suffix) const { return Identifier(Cards, QString(Prefix) + suffix); }
    QString RewardColumn(const char* suffix) const { return QString(Reward) + suffix; }
};

extern const TargetHolderKind DelegateTargets;
extern const TargetHolderKind ClientTargets;
extern const TargetHolderKind DriverTargets;
