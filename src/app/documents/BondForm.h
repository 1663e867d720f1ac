// The form of a receipt from a client, or of a payment to one.
#pragma once

#include <optional>

class TDataModule1;

struct BondRequest
{
    int Id = 0;  // 0 for a new bond
    int TypeId = 0;
    int ClientId = 0;  // 0 lets the user choose
};

// The id of the saved bond, 0 when it was deleted, and nothing when the user left it as it was.
std::optional<int> ShowBond(TDataModule1& app, const BondRequest& request);
