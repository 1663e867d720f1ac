// The writers of the running stock balances and of a user's list of required materials.
#pragma once

#include "catalogue/stock/StockKey.h"
#include "core/sql/Sql.h"

#include <optional>

class Tu_session;

// What is added to one balance row. The caller gives every figure its sign; the row only accumulates.
struct BalanceMovement
{
    StockKey Key;  // whatever the company does not separate its stock by is ignored
    Extended InAmount = 0;
    Extended OutAmount = 0;
    Extended Statistic = 0;
    Extended InTotalPrice = 0;
    Extended OutTotalPrice = 0;
    bool WriteTotals = false;        // the five figures above; without it only the quantity on hand moves
    std::optional<Extended> Amount;  // the change of the quantity on hand; without it InAmount - OutAmount
    Extended LastCost = 0;           // of a new row
    std::optional<int> BalanceId;    // the row, 0 for a new one; without it the row is looked up by the key
};

// Answers the row's id. With `statements` nothing runs: the statement is appended, and a new row answers 0.
int insup_mat_balancing(Tu_session& session, const BalanceMovement& movement, QList<Sql>* statements = nullptr);
// Movements of rows that already exist, each moved once, in two statements in all. False, and nothing written, where a
// row is new or moved twice: then each goes through insup_mat_balancing in turn.
bool insup_mat_balancings(Tu_session& session, const QList<BalanceMovement>& movements);

// What goods sent back to their supplier, where that moves the average, take out of the stock in the company's
// currency. In the company's currency (no `net`), their own cost at the cent (`atRate`). In another currency, their net
// in the company's currency at the cent, as the voucher posts it, where that stands within `near` of their own cost at
// the cent of the bill's currency at the rate, else that. A stored line (`booked`) took out what it booked where that
// stands so near, as it was saved then; one that booked another figure, the change in its lot's value at the average
// as an earlier build booked it, took out its net as the save would now.
Extended SentBackStockValue(Extended atRate, std::optional<Extended> net, std::optional<Extended> booked,
                            Extended near);
// How far a line's net in the company's currency may stand from its own cost at the rate: the cents that the rounding
// moves between lines.
Extended SentBackNear(const Tu_session& session, Extended rate);

struct RequiredMaterial
{
    int rm_mat_id = 0;
    int rm_unit_id = 0;
    int rm_str_id = 0;
    int rm_br_id = 0;
    Extended rm_amount = 0;
    int rm_colorid = 0;
    int rm_sizeid = 0;
    int rm_Sourceid = 0;
    int rm_percentid = 0;
};

// Adds the amount to the user's open entry for the material, or else writes row `rm_id` (0: a new one). Answers the
// row's id, or 0 when no amount was written: an amount of 0 only renews the entry's date, and no total falls below 0.
int insup_required_mat(Tu_session& session, RequiredMaterial required, int rm_id = 0);

// One limit, or with `limitId` 0 all those of the material.
void Del_MatLimits(Tu_session& session, int limitId, int materialId);
