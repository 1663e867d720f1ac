#include "reports/accounts/FinalAccountsQuery.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StockSqlText.h"
#include "core/QorvanConnection.h"
#include "core/sql/WorkTables.h"
#include "documents/queries/ReadRights.h"
#include "reports/accounts/TrialBalanceQuery.h"
#include "reports/stock/StockValuation.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"

#include <memory>
#include <optional>

namespace {

using Accounts = TDc_AccFunctions;
namespace Code = FinalAccountCode;

constexpr int Refusal = 1160;
const Sql LevelTable = "TblAccAccountWithFLevel";
// The postings of the period summed by account, once for the run: the final accounts of a chain share its filters.
const Sql PostingSums = "tbl_FinalPostings";

// The final accounts below the reported one. An account that the chart lacks is 0: it has no result and no stock.
struct Chain
{
    int ProfitAndLoss = 0, Trading = 0, Operating = 0;
};

// A final account further down the chain: the sum of its postings, and the stock that it adds (opening less closing).
struct SubRun
{
    Sql Postings;
    Extended Stock = 0;
};

// What the run works out before it writes SQL.
struct Figures
{
    Chain Accounts;
    IdList Members;  // the final accounts whose accounts the reported one sums
    Extended OpeningOperating = 0, OpeningTrading = 0, ClosingTrading = 0, ClosingOperating = 0;
    Extended Next = 0;  // the net result of the next final account, worked out from SubRuns
    QString NextName;
    QList<SubRun> SubRuns;  // the next final account first
    IdList AssetsList, ShortAssetsList, LiabilitiesList, ShortLiabilitiesList;
    int AssetsLevel = 0, ShortAssetsLevel = 0, LiabilitiesLevel = 0, ShortLiabilitiesLevel = 0;
};

// The final account that closes into this one; its son of type 1.
int NextFinalAccount(const Tu_session& session, int account, const IdList& seen)
{
    if (account == 0)
        return 0;
    const int next = session.Connection->RunSelect(
        Sql("select Acc_Id from acc_account where Acc_FatherAcc = {} and Acc_Type = 1 order by acc_code limit 1",
            account),
        0);
    return seen.contains(next) ? 0 : next;
}

Chain ChainOf(const Tu_session& session, const FinalAccountsFilter& filter)
{
    Chain chain;
    IdList seen{filter.FinalAccount};
    const auto next = [&](int account) {
        const int found = NextFinalAccount(session, account, seen);
        if (found != 0)
            seen << found;
        return found;
    };
    int current = filter.FinalAccount;
    if (filter.Code == Code::BalanceSheet)
        current = chain.ProfitAndLoss = next(current);
    if (filter.Code == Code::BalanceSheet || filter.Code == Code::ProfitAndLoss)
        chain.Trading = next(current);
    else if (filter.Code == Code::Trading)
        chain.Trading = filter.FinalAccount;
    chain.Operating = filter.Code == Code::Operating ? filter.FinalAccount : next(chain.Trading);
    return chain;
}

QString AccountName(const Tu_session& session, int account)
{
    return session.Connection->RunSelect(
        Sql("select {} from acc_account where Acc_Id = {}", session.NameColumn("Acc_Name", "Acc_ename"), account),
        QString());
}

// The stock held on that day in the stores of the final account, valued at the price kind. It keeps to what the user
// may see, as his postings do, so that a store or bill type hidden from him changes nothing that he is shown.
Extended StockOf(Tu_session& session, const FinalAccountsFilter& filter, int finalAccount, DateTime day, int priceKind)
{
    if (finalAccount == 0 || day.IsZero())
        return 0;
    // Most charts give the operating account no store at all.
    if (!session.Connection->CheckIfQueryHaveResult(Sql("select 1 from storage where Final_Acc in {} limit 1",
                                                        session.AccFunctions->Get_FinallAccSonsList(finalAccount))))
        return 0;

    const ReportCurrency& currency = filter.Postings.Currency;
    return StockValue(session, {.Dates = {.To = day},
                                .PriceKind = priceKind,
                                .CurrencyId = currency.Id,
                                .Rate = currency.Rate,
                                .CostCentre = filter.CostCentre,
                                .Branch = filter.Postings.Branch.Id(),
                                .FinalAccount = finalAccount,
                                .Groups = {.Material = true, .Store = true},
                                .IgnoreSellReservations = filter.IgnoreSellReservations,
                                .IgnoreBuyReservations = filter.IgnoreBuyReservations,
                                .IgnoreReservationBills = filter.IgnoreReservationBills,
                                .LeaveOutNegative = filter.IgnoreNegative,
                                .Rights = StockLineRights::OfUser});
}

bool IsBalanceSheet(const FinalAccountsFilter& filter)
{
    return filter.Code == Code::BalanceSheet;
}

// The accounts of the final account, as the table or alias `table` holds them.
Sql WhereMember(const Tu_session& session, const Figures& figures, const Sql& table)
{
    return Sql("and {}.Acc_FinalAcc in {} and {}.Acc_Type not in (1, 10, 11)", table, figures.Members, table) +
           RightsConditions(session, {{RowsOf::Accounts, table}});
}

// Each posting rounded (as Value rounds it), then summed by account. The postings of the period are read in their
// table's order, each finding its voucher, which costs less than finding each voucher's postings. Where the currency
// has no dated rate at all, the rates' join can find none for any posting, so it is left out.
Sql PostingSumsSelect(const Tu_session& session, const FinalAccountsFilter& filter)
{
    PostingSource postings = filter.Postings;
    postings.UseDatedRates = postings.UseDatedRates &&
                             session.Connection->CheckIfQueryHaveResult(Sql(
                                 "select 1 from Currency_Bulletin where cb_curid = {} limit 1", postings.Currency.Id));
    Sql select = Sql("select acc_moneymoves.MM_Acc_Id as Acc_ID, sum({}) as AccBal", postings.Value(session)) +
                 "from acc_moneymoves straight_join acc_bonds on acc_bonds.Bn_Id = acc_moneymoves.MM_Bn_Id" +
                 postings.RateJoins("acc_moneymoves.mm_Date") + postings.Where(session);
    if (filter.CostCentre != 0)
        select += Sql("and acc_moneymoves.MM_CC in {}", session.AccFunctions->Get_CCsons(filter.CostCentre));
    return select + "group by acc_moneymoves.MM_Acc_Id";
}

// The sums of the final account's accounts, from PostingSums.
Sql PostingTotals(const Tu_session& session, const Figures& figures)
{
    return Sql("select sums.AccBal, acc_account.Acc_code, acc_account.Acc_ID, acc_account.acc_domain from {} sums "
               "join acc_account on acc_account.Acc_Id = sums.Acc_ID where true",
               PostingSums) +
           WhereMember(session, figures, "acc_account") + AddNonZeroBalanceCondition({}, "acc_account");
}

Sql PostingTotal(const Tu_session& session, const Figures& figures)
{
    return Sql("select ifnull(sum(AccBal), 0) from ({}) as postings", PostingTotals(session, figures));
}

FinalAccountsFilter NextFilter(const FinalAccountsFilter& filter, const Figures& figures, int account,
                               const QString& code)
{
    FinalAccountsFilter next = filter;
    next.FinalAccount = account;
    next.Code = code;
    next.WithOpeningStock = false;
    next.OpeningOperatingStock = figures.OpeningOperating;
    next.OpeningTradingStock = figures.OpeningTrading;
    next.TradingClosing.Valued = next.OperatingClosing.Valued = false;
    next.TradingClosing.Value = figures.ClosingTrading;
    next.OperatingClosing.Value = figures.ClosingOperating;
    next.WithParentAccounts = next.WithZeroBalances = false;
    return next;
}

Extended OpeningStock(const FinalAccountsFilter& filter, const Figures& figures);
Extended ClosingStock(const FinalAccountsFilter& filter, const Figures& figures);

Figures Prepare(Tu_session& session, const FinalAccountsFilter& filter)
{
    if (filter.FinalAccount == 0)
        session.Refuse(Refusal, 2901_tag);
    const bool balanceSheet = IsBalanceSheet(filter);
    if (balanceSheet && filter.Style == 2 &&
        (filter.Assets == 0 || filter.Liabilities == 0 || filter.ShortAssets == 0 || filter.ShortLiabilities == 0))
        session.Refuse(Refusal, 2880_tag, 2476_tag);

    const TDc_AccFunctions& accounts = *session.AccFunctions;
    Figures figures{.Accounts = ChainOf(session, filter),
                    .Members = accounts.Get_FinallAccSonsList(filter.FinalAccount)};
    if (balanceSheet) {
        const auto members = [&](int account) {
            return account == 0 ? IdList{0} : accounts.Get_Accsons(account, true);
        };
        figures.AssetsList = members(filter.Assets);
        figures.ShortAssetsList = members(filter.ShortAssets);
        figures.LiabilitiesList = members(filter.Liabilities);
        figures.ShortLiabilitiesList = members(filter.ShortLiabilities);
        if (filter.Style == 2) {
            const auto level = [&](int account) {
                return accounts.GetSunLevelForSpecificFinalAcc(account, filter.FinalAccount);
            };
            figures.AssetsLevel = level(filter.Assets);
            figures.ShortAssetsLevel = level(filter.ShortAssets);
            figures.LiabilitiesLevel = level(filter.Liabilities);
            figures.ShortLiabilitiesLevel = level(filter.ShortLiabilities);
        }
    }

    const Chain& chain = figures.Accounts;
    const DateRange& dates = filter.Postings.Dates;
    const DateTime dayBefore = dates.From.IsZero() ? DateTime() : dates.From.AddDays(-1);
    const bool trades = filter.Code != Code::Operating;
    figures.OpeningOperating = filter.WithOpeningStock
                                   ? StockOf(session, filter, chain.Operating, dayBefore, filter.OpeningPriceKind)
                                   : filter.OpeningOperatingStock;
    figures.OpeningTrading = filter.WithOpeningStock && trades
                                 ? StockOf(session, filter, chain.Trading, dayBefore, filter.OpeningPriceKind)
                                 : filter.OpeningTradingStock;
    const auto closing = [&](const FinalStock& stock, int account) {
        return stock.Valued ? StockOf(session, filter, account, dates.To, stock.PriceKind) : stock.Value;
    };
    figures.ClosingOperating = closing(filter.OperatingClosing, chain.Operating);
    figures.ClosingTrading =
        trades || !filter.TradingClosing.Valued ? closing(filter.TradingClosing, chain.Trading) : 0;
    // A final account that the chart lacks has no stock, entered or valued, to pass on.
    if (chain.Operating == 0)
        figures.OpeningOperating = figures.ClosingOperating = 0;
    if (chain.Trading == 0)
        figures.OpeningTrading = figures.ClosingTrading = 0;
    if (balanceSheet && ((filter.OperatingClosing.Account == 0 && figures.ClosingOperating != 0) ||
                         (filter.TradingClosing.Account == 0 && figures.ClosingTrading != 0)))
        session.Refuse(Refusal, 2880_tag, 2476_tag);

    // A final account whose accounts this one sums already is not counted a second time.
    std::pair<int, QString> next{0, {}};
    if (filter.Code == Code::BalanceSheet)
        next = {chain.ProfitAndLoss, Code::ProfitAndLoss};
    else if (filter.Code == Code::ProfitAndLoss)
        next = {chain.Trading, Code::Trading};
    else if (filter.Code == Code::Trading)
        next = {chain.Operating, Code::Operating};
    if (next.first != 0 && !figures.Members.contains(next.first)) {
        const FinalAccountsFilter nextFilter = NextFilter(filter, figures, next.first, next.second);
        const Figures nextFigures = Prepare(session, nextFilter);
        figures.SubRuns =
            QList<SubRun>{{.Postings = PostingTotal(session, nextFigures),
                           .Stock = OpeningStock(nextFilter, nextFigures) - ClosingStock(nextFilter, nextFigures)}} +
            nextFigures.SubRuns;
        figures.NextName = AccountName(session, next.first);
    }
    return figures;
}

// The stock that enters the account, on its debit (opening) or credit (closing) side.
Extended OpeningStock(const FinalAccountsFilter& filter, const Figures& figures)
{
    if (filter.Code == Code::Operating)
        return std::max<Extended>(figures.OpeningOperating, 0);
    return filter.Code == Code::Trading ? std::max<Extended>(figures.OpeningTrading, 0) : 0;
}

Extended ClosingStock(const FinalAccountsFilter& filter, const Figures& figures)
{
    if (filter.Code == Code::Operating)
        return std::max<Extended>(figures.ClosingOperating, 0);
    return filter.Code == Code::Trading ? std::max<Extended>(figures.ClosingTrading, 0) : 0;
}

// The postings of each sub-run, read where PostingSums stands.
QList<Extended> SubRunPostings(Tconnection& connection, const QList<SubRun>& subRuns)
{
    QList<Extended> sums;
    for (const SubRun& run : subRuns)
        sums << connection.RunSelect(run.Postings, Extended(0));
    return sums;
}

// The net result of the next final account: each sub-run takes that of the one after it.
Extended NextResult(const Tu_session& session, const QList<SubRun>& subRuns, const QList<Extended>& postings)
{
    Extended next = 0;
    for (qsizetype i = subRuns.size() - 1; i >= 0; --i)
        next = session.Functions->RoundVal(postings[i] + subRuns[i].Stock + next);
    return next;
}

// One row of the statement.
struct Line
{
    std::optional<Extended> AccBal;
    int AccId = 0;
    QString Code, Name;
    int Sons = 0, AccLevel = 0, FinalLevel = 1;
    int Dir = 0, Type = FinalRow::DebitAccount;
    QMap<int, Extended> Subs;  // the level columns
    std::optional<Extended> SubTotal;

    // Wherever it stands.
    Extended Amount() const
    {
        Extended amount = AccBal.value_or(0);
        for (const Extended sub : Subs)
            amount += sub;
        return amount;
    }
};

struct Texts
{
    QString OpeningStock, ClosingStock, DebitTotal, CreditTotal, Profit, Loss, Totals;
    QString FixedAssets, ShortAssets, ShortLiabilities, WorkingCapital, TotalAssets, LongLiabilities, TotalLiabilities;
};

Texts TextsOf(const Tu_session& session, const QString& code)
{
    const auto text = [&](Tag tag) { return session.Text(tag); };
    Texts texts{.OpeningStock = text(1443_tag),
                .ClosingStock = text(1391_tag),
                .DebitTotal = text(104_tag),
                .CreditTotal = text(103_tag),
                .Totals = text(123_tag),
                .FixedAssets = text(3490_tag),
                .ShortAssets = text(2480_tag),
                .ShortLiabilities = text(2478_tag),
                .WorkingCapital = text(3492_tag),
                .TotalAssets = text(2781_tag) + u' ' + text(3493_tag),
                .LongLiabilities = text(3494_tag),
                .TotalLiabilities = text(2781_tag) + u' ' + text(3494_tag)};
    if (code == Code::ProfitAndLoss) {
        texts.Loss = text(3454_tag);
        texts.Profit = text(2806_tag);
    } else if (code == Code::Trading) {
        texts.Loss = text(3487_tag);
        texts.Profit = text(2804_tag);
    } else {
        texts.Loss = texts.Profit = text(3325_tag);
    }
    return texts;
}

struct Arrangement
{
    FinalAccountsFilter Filter;
    Figures Numbers;
    int KeptLevel = 0;  // the tree level that the form asked for
};

QList<Line> StatementLines(const TQuery& rows, const Arrangement& arrangement, const Texts& texts)
{
    const FinalAccountsFilter& filter = arrangement.Filter;
    const Figures& figures = arrangement.Numbers;
    QList<Line> lines;
    int dir = 0;
    for (const Row& row : rows) {
        Line line{.AccBal = row["AccBal"].AsFloat(),
                  .AccId = row["Acc_ID"].AsInteger(),
                  .Code = row["Acc_Code"].AsString(),
                  .Name = row["acnc"].AsString(),
                  .Sons = row["Acc_Sons"].AsInteger(),
                  .AccLevel = row["AccLevel"].AsInteger(),
                  .FinalLevel = row["FinalAccLevel"].AsInteger()};
        if (IsBalanceSheet(filter)) {
            dir = figures.AssetsList.contains(line.AccId) || figures.ShortAssetsList.contains(line.AccId) ? 0 : 1;
        } else if (line.FinalLevel == 1) {
            dir = lines.isEmpty() || *line.AccBal > 0 ? 0 : 1;
        }
        line.Dir = dir;
        line.Type = dir == 0 ? FinalRow::DebitAccount : FinalRow::CreditAccount;
        lines << line;
    }
    const Chain& chain = figures.Accounts;
    const auto stock = [&](Extended value, int account, const QString& name, int accLevel, int side, int type) {
        lines << Line{.AccBal = value, .AccId = account, .Name = name, .AccLevel = accLevel, .Dir = side, .Type = type};
    };
    if (filter.Code == Code::Operating && figures.OpeningOperating > 0)
        stock(figures.OpeningOperating, chain.Operating, texts.OpeningStock, 1, 0, FinalRow::OperatingOpeningStock);
    if (filter.Code == Code::Trading && figures.OpeningTrading > 0)
        stock(figures.OpeningTrading, chain.Trading, texts.OpeningStock, 1, 0, FinalRow::TradingOpeningStock);
    if (filter.Code == Code::Operating && figures.ClosingOperating > 0)
        stock(-figures.ClosingOperating, chain.Operating, texts.ClosingStock, 0, 1, FinalRow::ClosingStock);
    if (filter.Code == Code::Trading && figures.ClosingTrading > 0)
        stock(-figures.ClosingTrading, chain.Trading, texts.ClosingStock, 1, 1, FinalRow::ClosingStock);
    if (figures.Next != 0) {
        const bool loss = figures.Next > 0;
        lines << Line{.AccBal = figures.Next,
                      .Name = figures.NextName,
                      .AccLevel = 1,
                      .Dir = loss ? 0 : 1,
                      .Type = loss ? FinalRow::NextLoss : FinalRow::NextProfit};
    }
    // Level i + 1 moves to its own column, and every level below the last column into that one.
    for (Line& line : lines) {
        if (line.FinalLevel >= 2 && line.FinalLevel <= filter.TreeLevel && line.AccBal) {
            line.Subs[std::min(line.FinalLevel - 1, filter.ColumnLevel)] = *line.AccBal;
            line.AccBal.reset();
        }
    }
    return lines;
}

struct Sides
{
    Extended Debit = 0, Credit = 0;
    Extended Net() const { return Debit + Credit; }
};

Sides SideTotals(const Tu_session& session, const QList<Line>& lines)
{
    Sides sides;
    for (const Line& line : lines)
        (line.Dir == 0 ? sides.Debit : sides.Credit) += line.AccBal.value_or(0);
    sides.Debit = session.Functions->RoundVal(sides.Debit);
    sides.Credit = session.Functions->RoundVal(sides.Credit);
    return sides;
}

void Write(ReportResult& result, QJsonObject& written, const Line& line, int subs, const QString& suffix,
           const QString& subName, bool turned)
{
    const Extended sign = turned ? -1 : 1;
    written["Acc_Id" + suffix] = line.AccId;
    written["RecType" + suffix] = line.Type;
    written["RecDir" + suffix] = line.Dir;
    written["Acc_Code" + suffix] = line.Code;
    written["Acnc" + suffix] = line.Name;
    written["Acc_Sons" + suffix] = line.Sons;
    written["AccLevel" + suffix] = line.AccLevel;
    written["FinalAccLevel" + suffix] = line.FinalLevel;
    if (line.AccBal)
        written["AccBal" + suffix] = result.Cell(*line.AccBal * sign);
    for (int i = 1; i <= subs; ++i) {
        if (line.Subs.contains(i))
            written[subName + QString::number(i)] = result.Cell(line.Subs[i] * sign);
    }
    if (line.SubTotal)
        written["SubTotal"] = result.Cell(*line.SubTotal);
}

// Side 1 shows its amounts with their sign turned, but for its total.
bool Turned(const Line& line)
{
    return line.Dir == 1 && line.Type != FinalRow::CreditTotal;
}

void OneList(ReportResult& result, QList<Line> lines, const Arrangement& arrangement, const Texts& texts)
{
    const FinalAccountsFilter& filter = arrangement.Filter;
    const Sides sides = SideTotals(result.Session, lines);
    lines << Line{.AccBal = sides.Debit, .Name = texts.DebitTotal, .AccLevel = 1, .Type = FinalRow::DebitTotal};
    lines << Line{
        .AccBal = sides.Credit, .Name = texts.CreditTotal, .AccLevel = 1, .Dir = 1, .Type = FinalRow::CreditTotal};
    if (!IsBalanceSheet(filter)) {
        const Extended net = result.Session.Functions->RoundVal(sides.Net());
        lines << Line{.AccBal = net,
                      .Name = net > 0 ? texts.Loss : texts.Profit,
                      .AccLevel = 1,
                      .Dir = net > 0 && filter.Code != Code::Operating ? 0 : 1,
                      .Type = FinalRow::NetResult};
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.Type != b.Type ? a.Type < b.Type : a.Code < b.Code; });
    for (const Line& line : lines)
        Write(result, result.AddData(), line, filter.TreeLevel - 1, {}, "Sub", Turned(line));
}

void TwoSides(ReportResult& result, const QList<Line>& lines, const Arrangement& arrangement, const Texts& texts)
{
    const FinalAccountsFilter& filter = arrangement.Filter;
    const Sides sides = SideTotals(result.Session, lines);
    QList<Line> debit, credit;
    for (const Line& line : lines)
        (line.Dir == 0 ? debit : credit) << line;
    const int subs = filter.TreeLevel - 1;
    const auto pair = [&](const Line* left, const Line* right) {
        QJsonObject& written = result.AddData();
        if (left)
            Write(result, written, *left, subs, {}, "Sub", false);
        if (right)
            Write(result, written, *right, subs, "2", "SubB", true);
    };
    for (qsizetype i = 0; i < std::max(debit.size(), credit.size()); ++i)
        pair(i < debit.size() ? &debit[i] : nullptr, i < credit.size() ? &credit[i] : nullptr);
    const Extended net = sides.Net();
    if (!IsBalanceSheet(filter)) {
        // A profit is written on side 0, a loss on side 1.
        const Line profit{
            .AccBal = -net, .Name = texts.Profit, .AccLevel = 1, .FinalLevel = 0, .Type = FinalRow::NetResult};
        const Line loss{
            .AccBal = -net, .Name = texts.Loss, .AccLevel = 1, .FinalLevel = 0, .Dir = 1, .Type = FinalRow::NetResult};
        pair(net <= 0 ? &profit : nullptr, net > 0 ? &loss : nullptr);
    }
    // Both sides show the larger side's total.
    const Extended total = net > 0 ? std::abs(sides.Debit) : -sides.Credit;
    const Line left{.AccBal = total, .Name = texts.Totals, .FinalLevel = 0, .Type = FinalRow::Totals};
    const Line right{.AccBal = -total, .Name = texts.Totals, .FinalLevel = 0, .Dir = 1, .Type = FinalRow::Totals};
    pair(&left, &right);
}

// The balance sheet as fixed and current assets, current and long-term liabilities. Each heading sums the amounts of
// its accounts wherever they stand, in AccBal or a level column.
void Analysis(ReportResult& result, const QList<Line>& lines, const Arrangement& arrangement, const Texts& texts)
{
    const Figures& figures = arrangement.Numbers;
    const int kept = arrangement.KeptLevel == 0 ? std::numeric_limits<int>::max() : arrangement.KeptLevel;
    const auto sum = [&](const std::function<bool(const Line&)>& of) {
        Extended total = 0;
        for (const Line& line : lines) {
            if (line.Type != FinalRow::NextLoss && line.Type != FinalRow::NextProfit && of(line))
                total += line.Amount();
        }
        return result.Session.Functions->RoundVal(total);
    };
    QList<Line> shown;
    const auto heading = [&](const QString& name, int side, Extended value, int where) {
        Line line{.Name = name, .FinalLevel = 0, .Dir = side, .Type = FinalRow::Heading};
        if (where == 0)
            line.AccBal = value;
        else if (where == 1)
            line.Subs[1] = value;
        else
            line.SubTotal = value;
        shown << line;
    };
    const auto details = [&](const std::function<bool(const Line&)>& of, int fromLevel) {
        for (const Line& line : lines) {
            if (line.FinalLevel >= fromLevel && line.FinalLevel <= kept && line.Type != FinalRow::NextLoss &&
                line.Type != FinalRow::NextProfit && of(line))
                shown << line;
        }
    };
    const auto in = [](const IdList& list) { return [&list](const Line& line) { return list.contains(line.AccId); }; };
    const auto inButNot = [](const IdList& list, const IdList& without) {
        return
            [&list, &without](const Line& line) { return list.contains(line.AccId) && !without.contains(line.AccId); };
    };
    const auto atLevel = [](int level, const std::function<bool(const Line&)>& of) {
        return [level, of](const Line& line) { return line.FinalLevel == level && of(line); };
    };

    const auto fixedAssets = inButNot(figures.AssetsList, figures.ShortAssetsList);
    const Extended longAssets = sum(atLevel(figures.AssetsLevel + 1, fixedAssets));
    heading(texts.FixedAssets, 0, longAssets, 0);
    details(fixedAssets, figures.AssetsLevel + 1);

    const Extended shortAssets = sum(atLevel(figures.ShortAssetsLevel, in(figures.ShortAssetsList)));
    heading(texts.ShortAssets, 0, shortAssets, 1);
    details(in(figures.ShortAssetsList), figures.ShortAssetsLevel + 1);

    const Extended shortLiabilities = sum(atLevel(figures.ShortLiabilitiesLevel, in(figures.ShortLiabilitiesList)));
    heading(texts.ShortLiabilities, 1, shortLiabilities, 1);
    details(in(figures.ShortLiabilitiesList), figures.ShortLiabilitiesLevel + 1);

    const Extended working = shortAssets + shortLiabilities;
    heading(texts.WorkingCapital, 0, working, 0);
    heading(texts.TotalAssets, 0, working + longAssets, 2);

    const auto longLiabilitiesOf = inButNot(figures.LiabilitiesList, figures.ShortLiabilitiesList);
    const Extended longLiabilities = sum(atLevel(figures.LiabilitiesLevel + 1, longLiabilitiesOf));
    heading(texts.LongLiabilities, 1, longLiabilities, 0);
    details(longLiabilitiesOf, figures.LiabilitiesLevel + 1);

    // Without a result of profit and loss, the liabilities are what they are.
    Extended next = 0;
    for (const Line& line : lines) {
        if (line.Type == FinalRow::NextLoss || line.Type == FinalRow::NextProfit) {
            shown << line;
            next += line.AccBal.value_or(0);
        }
    }
    heading(texts.TotalLiabilities, 1, result.Session.Functions->RoundVal(longLiabilities + next), 2);
    for (const Line& line : shown)
        Write(result, result.AddData(), line, arrangement.Filter.TreeLevel - 1, {}, "Sub", false);
}

}  // namespace

Extended FinalAccountResult(Tu_session& session, const FinalAccountsFilter& filter)
{
    const Figures figures = Prepare(session, filter);
    WorkTables tables(*session.Connection);
    tables.Create(PostingSums, PostingSumsSelect(session, filter), "key (Acc_ID)");
    const Extended postings = session.Connection->RunSelect(PostingTotal(session, figures), Extended(0));
    const Extended next = NextResult(session, figures.SubRuns, SubRunPostings(*session.Connection, figures.SubRuns));
    return session.Functions->RoundVal(postings + OpeningStock(filter, figures) - ClosingStock(filter, figures) + next);
}

ReportPlan FinalAccountsPlan(Tu_session& session, const FinalAccountsFilter& asked)
{
    FinalAccountsFilter filter = asked;
    Figures figures = Prepare(session, filter);
    const int kept = filter.TreeLevel;
    if (IsBalanceSheet(filter) && filter.Style == 2) {
        filter.TreeLevel = std::max({filter.TreeLevel, figures.AssetsLevel, figures.ShortAssetsLevel,
                                     figures.LiabilitiesLevel, figures.ShortLiabilitiesLevel, 2});
    }

    ReportPlan plan;
    // The accounts that receive the closing stock on the balance sheet always have a row, so that the stock is added
    // to something.
    plan.Table(PostingSums, PostingSumsSelect(session, filter), "key (Acc_ID)");
    // The sub-runs read the sums before the roll-up; the fill, on the session's thread, rounds their chain.
    const auto subRunPostings = std::make_shared<QList<Extended>>();
    plan.Stage([subRuns = figures.SubRuns, subRunPostings](WorkTables& tables) {
        *subRunPostings = SubRunPostings(tables.Connection(), subRuns);
    });
    QList<Sql> parts{PostingTotals(session, figures)};
    if (IsBalanceSheet(filter)) {
        const auto stockRow = [&](const FinalStock& stock, Extended value) {
            if (stock.Account != 0) {
                parts << Sql("select {}, Acc_code, Acc_ID, acc_domain from acc_account where Acc_Id = {}",
                             std::max<Extended>(value, 0), stock.Account) +
                             WhereMember(session, figures, "acc_account");
            }
        };
        stockRow(filter.OperatingClosing, figures.ClosingOperating);
        stockRow(filter.TradingClosing, figures.ClosingTrading);
    }
    plan.Table("tbl_TEMP1",
               Sql("select sum(AccBal) as AccBal, Acc_code, Acc_ID, acc_domain from ({}) as accounts group by Acc_ID",
                   Sql::Join(parts, " union all ")),
               "key (acc_domain)");
    plan.Stage([](WorkTables& tables) { Accounts::GetAccAccountTblWithFinalAccLevel(tables, LevelTable); });

    const Sql level = Accounts::GetAccountLevel("acc1");
    const int tree = filter.TreeLevel;
    AccountRollUp rollUp{.Source = "tbl_TEMP1",
                         .Sums = {"AccBal"},
                         .Items = "flevel.FinalAccLevel",
                         .Joins = Sql("join {} flevel on flevel.Acc_Id = acc1.Acc_Id", LevelTable),
                         .Conditions = WhereMember(session, figures, "acc1"),
                         .ShowParents = true,
                         .OnlyWithBalances = false};
    if (!filter.WithParentAccounts && tree == 0)
        rollUp.Conditions += Sql("and (acc1.Acc_Sons = 0 or {} = 1)", level);
    if (tree > 0) {
        rollUp.Conditions += Sql("and flevel.FinalAccLevel <= {}", tree);
        if (!filter.WithParentAccounts)
            rollUp.Conditions += Sql("and (acc1.Acc_Sons = 0 or {} = 1 or flevel.FinalAccLevel = {})", level, tree);
    }
    Sql rolled = RollUpSelect(session, plan, rollUp);
    rolled +=
        SqlIf(!filter.WithZeroBalances,
              Sql("having {} <> 0", TDc_Functions::RoundValSql("AccBal", session.Functions->GetRoundPriceDigits())));
    plan.Table("tbl_TEMP3", rolled);
    plan.Select = "select * from tbl_TEMP3 order by Acc_Code, Acc_ID";

    plan.Fill = [arranged = Arrangement{filter, figures, kept}, subRunPostings](ReportResult& result,
                                                                                const ReportRows& rows) {
        Arrangement arrangement = arranged;
        arrangement.Numbers.Next = NextResult(result.Session, arrangement.Numbers.SubRuns, *subRunPostings);
        const Texts texts = TextsOf(result.Session, arrangement.Filter.Code);
        const QList<Line> lines = StatementLines(rows.Main, arrangement, texts);
        switch (arrangement.Filter.Style) {
        case 0:
            OneList(result, lines, arrangement, texts);
            break;
        case 1:
            TwoSides(result, lines, arrangement, texts);
            break;
        case 2:
            Analysis(result, lines, arrangement, texts);
            break;
        default:
            break;
        }
    };
    return plan;
}
