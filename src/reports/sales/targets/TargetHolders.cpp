#include "reports/sales/targets/TargetHolders.h"

#include "accounts/AccFunctions.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

namespace {

IdList Alone(const Tu_session&, int id)
{
    return {id};
}

constexpr LookupControl HolderFrame(LookupControl lookup)
{
    return lookup.Named("Frame_Acc1").AtLevel(5).Multi().WithCompanion("F_MultiSelect1");
}

}  // namespace

const TargetHolderKind DelegateTargets{
    .Cards = "delegate",
    .Prefix = "del",
    .GroupColumn = "del_group_id",
    .CurrencyColumn = "Del_Cur_id",
    .IsOwnColumn = "IS_Del",
    .Visible = [](const Tu_session& session) { return session.Functions->AddGeneralDelegateCondtions(); },
    .GroupWithSubgroups = [](const Tu_session& session, int id) { return session.AccFunctions->GetDelGroupsSons(id); },
    .BillOwner = "bill.Del_id",
    .Team = [](const Tu_session& session, int id) { return session.AccFunctions->GetSupDelsList(id); },
    .Reward = "commision",
    .RewardField = "ommision",
    .PercentText = 2730_tag,
    .ValueText = 4330_tag,
    .RewardText = 4331_tag,
    .RewardVoucher = VoucherOrigin::DelegateCommission,
    .VoucherNamesHolder = true,
    .Holders = HolderFrame(Lookups::Delegate),
    .HoldersPage = 553_tag,
    .GroupSearch = SearchTag::DelegateGroups,
    .FiltersByClient = true,
    .RewardAccountText = 4522_tag,
    .RewardAccountOption = "delcomtaracc",
};

const TargetHolderKind ClientTargets{
    .Cards = "client",
    .Prefix = "client",
    .GroupColumn = "ID_GROUP",
    .CurrencyColumn = "Cur_id",
    .IsOwnColumn = "IS_client",
    .Visible = [](const Tu_session& session) { return session.Functions->AddGeneralCLientCondtions(); },
    .GroupWithSubgroups = [](const Tu_session& session,
                             int id) { return session.AccFunctions->Get_ClientGorupssons(id); },
    .BillOwner = "bill.Client_ID",
    .Team = Alone,
    .Reward = "discount",
    .RewardField = "discount",
    .PercentText = 2372_tag,
    .ValueText = 373_tag,
    .RewardText = 5051_tag,
    .RewardVoucher = VoucherOrigin::ClientTargetDiscount,
    .VoucherNamesHolder = false,
    .Holders = HolderFrame(Lookups::Client),
    .HoldersPage = 204_tag,
    .GroupSearch = SearchTag::ClientGroups,
    .FiltersByClient = false,
    .RewardAccountText = 3739_tag,
    .RewardAccountOption = "ClientTargetAcc",
};

// Drivers have no supervisors, and their groups no tree.
const TargetHolderKind DriverTargets{
    .Cards = "driver",
    .Prefix = "driver",
    .GroupColumn = "driver_group_id",
    .CurrencyColumn = "driver_Cur_id",
    .IsOwnColumn = "is_Driver",
    .Visible = [](const Tu_session& session) { return session.Functions->AddGeneralDriverCondtions(); },
    .GroupWithSubgroups = Alone,
    .BillOwner = "bill_delivery.Bdel_DriverId",
    .BillJoin = "join bill_delivery on bill_delivery.bdel_Billid = bill.Bill_ID",
    .Team = Alone,
    .Reward = "commision",
    .RewardField = "ommision",
    .PercentText = 2730_tag,
    .ValueText = 4330_tag,
    .RewardText = 4331_tag,
    .RewardVoucher = VoucherOrigin::DriverCommission,
    .VoucherNamesHolder = true,
    .Holders = HolderFrame(Lookups::Driver),
    .HoldersPage = 191_tag,
    .GroupSearch = std::nullopt,
    .FiltersByClient = true,
    .RewardAccountText = 4522_tag,
    .RewardAccountOption = "delcomtaracc",
};
