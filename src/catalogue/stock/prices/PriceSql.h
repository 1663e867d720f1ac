// The SQL that the price of one material and the price lists have in common.
#pragma once

#include "catalogue/stock/prices/PriceTypes.h"

class Tu_session;

// One of the six prices of the unit card, which a branch may replace.
struct StandardPrice
{
    int Kind;
    Sql UnitColumn;
    Sql BranchColumn;
};
const QList<StandardPrice>& StandardPrices();
// Null for any other kind.
const StandardPrice* FindStandardPrice(int kind);
bool MaySeePriceKind(const Tu_session& session, int kind);

// The kind comes from purchases, or from whatever else moves stock in.
bool IsBuySideKind(int kind);

// A price that is stored in the joined currency, in the wanted one.
Sql CardPriceIn(PriceCurrency currency, const Sql& price, int digits, const Sql& currencyTable = "currency");

// Bill lines joined to their bill, type and unit, and to the currency's rate of their day. Without a name, of the
// company's own database.
Sql PricedLinesSql(int currencyId, const QString& database = {});
// A value of such a line, for one base unit in the currency.
Sql LinePricePerBaseUnit(PriceCurrency currency, const Sql& value);
// The line's net price, or 0 where its type is above the user's level.
Sql NetLinePrice(const Tu_session& session);
// "max(price)" or "min(price)".
Sql ExtremeOf(int kind, const Sql& price);
// Begins with "and". It keeps the types of the kind's side that set prices.
Sql PriceSettingLines(int kind);

// Over mat_balancing, for one base unit.
Sql BalanceAverage(int kind, Extended rate, int digits);
