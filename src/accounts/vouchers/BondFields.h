// The columns of a voucher's header, for the sources of TDC_Bond only. The type id is a property, and not among them.
#pragma once

#include "accounts/vouchers/Bond.h"
#include "core/sql/Fields.h"

namespace BondFields {

// What an edit rewrites in any case.
constexpr auto Edited = std::tuple{
    Field{"Bn_Date", &TDC_Bond::Bn_Date, Stored::DateOnly},
    Field{"Bn_Note", &TDC_Bond::Bn_Note, Stored::Trimmed},
    Field{"Cur_Id", &TDC_Bond::Cur_Id},
    Field{"Cur_Equal", &TDC_Bond::Cur_Equal},
    Field{"Bn_OrginId", &TDC_Bond::Bn_OrginId},
    Field{"bond_r_id", &TDC_Bond::bond_r_id, Stored::Trimmed},
    Field{"per_level", &TDC_Bond::per_level},
    Field{"bond_brid", &TDC_Bond::bond_brid},
    Field{"bn_extref1", &TDC_Bond::bn_extref1},
    Field{"bn_extref2", &TDC_Bond::bn_extref2},
    Field{"bn_isposted", &TDC_Bond::bn_isposted},
};

// What the first save settles.
constexpr auto Identity = std::tuple{
    Field{"Bn_Origin", &TDC_Bond::Bn_Origin},
    Field{"bn_series", &TDC_Bond::bn_series},
    Field{"bn_uuid", &TDC_Bond::bn_uuid, Stored::Trimmed},
};

constexpr auto Inserted = std::tuple{
    Field{"Bn_Id", &TDC_Bond::Bn_Id, Stored::NullIfZero},
    Field{"Bn_Type", &TDC_Bond::Bn_Type},
    Field{"Bn_CTime", &TDC_Bond::Bn_CTime},
    Field{"Bn_UserId", &TDC_Bond::Bn_UserId},
    Field{"Bn_Orgin2", &TDC_Bond::Bn_Orgin2},
};

constexpr auto All = std::tuple_cat(Inserted, Identity, Edited);

}  // namespace BondFields
