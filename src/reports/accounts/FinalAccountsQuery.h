// The final accounts: the trading account, profit and loss, the balance sheet and the operating account. Each sums the
// postings of the accounts that close into it, adds the opening and closing stock that the stock valuation gives, and
// takes the net result of the next final account of its chain (the balance sheet that of profit and loss, which takes
// that of trading, which takes that of operating).
//
//     const Extended profit = FinalAccountResult(session, {.FinalAccount = 2, .Code =
//     FinalAccountCode::ProfitAndLoss});
//
// A result above 0 is a loss, below 0 a profit.
#pragma once

#include "catalogue/stock/prices/PriceTypes.h"
#include "reports/ReportPlan.h"
#include "reports/accounts/PostingSource.h"

namespace FinalAccountCode {
inline const QString BalanceSheet = "00";
inline const QString ProfitAndLoss = "01";
inline const QString Trading = "02";
inline const QString Operating = "03";
}  // namespace FinalAccountCode

// The row kinds of the statement (RecType).
namespace FinalRow {
enum : int
{
    Heading = 0,  // of the balance-sheet analysis
    DebitAccount = 1,
    OperatingOpeningStock = 2,
    TradingOpeningStock = 3,
    NextLoss = 4,  // the result of the next final account
    DebitTotal = 5,
    CreditAccount = 6,
    ClosingStock = 7,
    NextProfit = 9,
    CreditTotal = 10,
    NetResult = 11,
    Totals = 12,
};
}  // namespace FinalRow

struct FinalStock
{
    bool Valued = false;  // else Value holds what was entered
    int PriceKind = PriceKind::Cost;
    Extended Value = 0;
    int Account = 0;  // that receives the closing stock on the balance sheet
};

struct FinalAccountsFilter
{
    int FinalAccount = 0;
    QString Code = FinalAccountCode::Trading;
    PostingSource Postings = {.State = PostedState::Posted};  // currency, dates, rate type and branch
    int CostCentre = 0;
    int Assets = 0, Liabilities = 0, ShortAssets = 0, ShortLiabilities = 0;  // the balance sheet's groups
    int Style = 1;  // 0 one list, 1 two sides, 2 the balance-sheet analysis
    bool WithOpeningStock = false;
    int OpeningPriceKind = PriceKind::Cost;
    Extended OpeningOperatingStock = 0, OpeningTradingStock = 0;  // without WithOpeningStock
    FinalStock TradingClosing = {}, OperatingClosing = {};
    bool IgnoreSellReservations = false, IgnoreBuyReservations = false, IgnoreReservationBills = false;
    bool IgnoreNegative = false;
    bool WithParentAccounts = false;
    int TreeLevel = 1;  // 0 keeps every level
    int ColumnLevel = 1;
    bool WithZeroBalances = false;
};

// The net result of the final account, as the next one in a chain takes it. Raises as FinalAccountsPlan does.
Extended FinalAccountResult(Tu_session& session, const FinalAccountsFilter& filter);
// The tree rows of the final account; its Fill arranges them in the filter's layout. It values the stock and runs the
// next final accounts at once, on the session's connection; it raises (code 1160) without a final account, and on the
// balance sheet without the account that receives a closing stock or, for the analysis, one of the four groups.
ReportPlan FinalAccountsPlan(Tu_session& session, const FinalAccountsFilter& filter);
