// The form of a custom payment: an everyday move of money of a kind that the company has defined.
#pragma once

#include <optional>

class TDataModule1;

// Kind 0 lets the user choose it, and voucher 0 is a new payment. Answers the voucher's id when it was saved.
std::optional<int> ShowCustomPayments(TDataModule1& app, int kindId, int bondId = 0);
