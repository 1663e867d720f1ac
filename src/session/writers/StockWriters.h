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

// A bill line as it moves the stock, for the rule of goods sent back to their supplier.
struct MovedLine
{
    int Direction = 0;           // its bill type's, 1 in or -1 out
    bool WorksAsReturn = false;  // its bill type's
    bool TypeMovesCost = false;  // its bill type's effect_avg
    bool OfRecipe = false;       // a recipe's line or one of its parts
    int Store_From_ID = 0;
    int Store_To_ID = 0;
    Extended costprice = 0;  // of one unit of the line in its bill's currency, as stored
    Extended Quantity = 0;   // in base units, with what is given away
    Extended UnitFactor = 1;
    Extended Rate = 1;  // its bill's rate to the company's currency
    // What the line books in the company's currency: its net there at the cent, as the voucher posts it.
    std::optional<Extended> Net = std::nullopt;
    // What a stored line booked in the company's currency.
    std::optional<Extended> Booked = std::nullopt;
};

// Goods sent back to their supplier, where such returns move the average (ReturnBuyEffectCost), leave the stock at
// their own cost, at the cent in their bill's currency, and their line books that: its value in the company's
// currency, or nothing for any other line. Given their `Net` in the company's currency they leave at that, as goods
// bought come in, where it stands within SentBackNear of their own cost at the rate, else at that. A stored line
// (`Booked`) took out what it booked where that stands so near, as it was saved then; one that booked another figure,
// the change in its lot's value at the average as an earlier build booked it, took out its net as the save would now.
// The line's save, a walk over the costs and the take-back of a change or a delete all value it here.
std::optional<Extended> SentBackValue(Tu_session& session, const MovedLine& line);
// How far a line's net in the company's currency may stand from its own cost at the rate: the cents that the rounding
// moves between lines.
Extended SentBackNear(const Tu_session& session, Extended rate);

// Answers the row's id. With `statements` nothing runs: the statement is appended, and a new row answers 0.
int insup_mat_balancing(Tu_session& session, const BalanceMovement& movement, QList<Sql>* statements = nullptr);
// Movements of rows that already exist, each moved once, in two statements in all. False, and nothing written, where a
// row is new or moved twice: then each goes through insup_mat_balancing in turn.
bool insup_mat_balancings(Tu_session& session, const QList<BalanceMovement>& movements);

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
