#include "reports/accounts/IncomeListReport.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "catalogue/stock/prices/PriceTypes.h"
#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/accounts/LedgerQuery.h"
#include "reports/accounts/PostingSource.h"
#include "reports/accounts/TrialBalanceQuery.h"
#include "reports/controls/Lists.h"
#include "reports/stock/StockLines.h"
#include "reports/stock/StockValuation.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

constexpr PeriodControls Dates{.From = "DFrom", .To = "DTo", .List = nullptr, .Level = 1};
constexpr CurrencyControl Currency{.Level = 1};
constexpr auto CostCentre = Lookups::CostCentre.Named("frm_cc").Captioned(1327_tag);
constexpr BranchControl Branch;
// More breakdown columns than this no grid shows.
constexpr int DeepestLevel = 20;
constexpr ChoiceControl RateType{.Name = "Cb_RateType", .Text = 8158_tag, .Level = 1};
constexpr CheckControl ByLevel{.Name = "ch_enabletreelevel", .Text = 1446_tag, .Value = true, .Level = 1};
constexpr IntegerControl TreeLevel{.Name = "Edit_Level", .Text = {}, .Value = 2, .Missing = 1, .Level = 1};

// The stock options; they show only where the stock is valued at the period's ends.
constexpr CheckControl LeaveOutNegative{.Name = "ch_ignorNegMat", .Text = 1835_tag, .Missing = true};
constexpr CheckControl IgnoreBuyReservations{.Name = "ch_IgnorBuyRes", .Text = 511_tag};
constexpr CheckControl IgnoreSellReservations{.Name = "ch_IgnorSellRes", .Text = 513_tag};
constexpr CheckControl IgnoreReservationBills{.Name = "Ch_IgnorSellResBills", .Text = 512_tag};
constexpr CheckControl OpeningFromStock{.Name = "ch_firstperiodmat", .Text = 1445_tag};
constexpr ChoiceControl OpeningPriceKind{.Name = "Frm_PrFirstPeriod", .Text = 1444_tag, .Missing = PriceKind::Cost};

// A stock value that the user types in, or that the valuation works out at the given price.
struct StockValueControls
{
    const char* Page;
    Tag Text;
    ChoiceControl Price;
    CheckControl Typed;  // the typed value stands; it starts ticked where the stock is kept continuously
    NumberControl Value;
};

constexpr StockValueControls ClosingValue{
    .Page = "TabSheet3",
    .Text = 1442_tag,
    .Price = {.Name = "Frm_PrType1", .Text = 393_tag, .Missing = PriceKind::Cost, .Level = 1},
    .Typed = {.Name = "Ch_lastper", .Text = 1378_tag, .Level = 1},
    .Value = {.Name = "ed_lastperval", .Text = {}, .Level = 1}};
constexpr StockValueControls OperatingValue{
    .Page = "TabSheet4",
    .Text = 1447_tag,
    .Price = {.Name = "Frm_PrType2", .Text = 393_tag, .Missing = PriceKind::Cost, .Level = 1},
    .Typed = {.Name = "Ch_lastperEmp", .Text = 1378_tag, .Level = 1},
    .Value = {.Name = "ed_lastpervalEmp", .Text = {}, .Level = 1}};

// The control as the form of this company shows it.
template <class Control>
Control ShownIf(Control control, bool visible)
{
    control.Visible = visible;
    return control;
}

enum RowKind
{
    Breakdown = 0,
    SalesHeading,
    CostOfSales,
    OpeningStock,
    PurchasesHeading,
    CostExpensesHeading,
    OperatingStock,
    ClosingStock,
    GrossResult,
    OtherIncomeHeading,
    OtherExpensesHeading,
    NetResult,
};

// The remembered accounts: the frame, its option and its caption.
struct AccountChoice
{
    const char* Frame;
    const char* Option;

    void Add(ReportForm& form, const Caption& caption, bool visible) const;
    int Read(const ReportValues& values) const { return values.Integer(Frame); }
};

constexpr AccountChoice SalesAccount{"frm_SellAcc", "IncomlstSell"};
constexpr AccountChoice PurchasesAccount{"Frm_BuyAcc", "IncomlstBuy"};
constexpr AccountChoice FirstPeriodAccount{"frm_FirstPeriodAcc", "IncomlstFper"};
constexpr AccountChoice CostExpensesAccount{"frm_costexps", "Incomlstcostexps"};
constexpr AccountChoice OtherIncomeAccount{"frm_otherIncome", "Incomlstotherinc"};
constexpr AccountChoice OtherExpensesAccount{"frm_otherexpence", "Incomlstoexps"};
constexpr AccountChoice Remembered[] = {SalesAccount,        PurchasesAccount,   FirstPeriodAccount,
                                        CostExpensesAccount, OtherIncomeAccount, OtherExpensesAccount};

// No bill type of the company keeps its stock continuously: the stock is valued at the period's ends.
bool Periodic(const Tu_session& session)
{
    return !session.StorFunctions->CheckIfTThereIsBillTypeUseConInv();
}

void AccountChoice::Add(ReportForm& form, const Caption& caption, bool visible) const
{
    const int id = form.Session.Options->GetOption(Option, "0").toInt();
    form.Frame(Frame, caption, SearchTag::AccountsAndGroups,
               {.Level = 1,
                .Visible = visible,
                .Id = id,
                .Text = id != 0 ? form.Session.AccFunctions->GetAccName(id, false) : QString()});
}

TControlItems PriceKinds(const ReportForm& form)
{
    return FillPriceTypeList(form, PriceKind::Cost,
                             {.PrType = PriceKindSet::WithExtremes, .WithActualMedBuyPrice = true});
}

void AddStockPage(ReportForm& form, const StockValueControls& controls, bool periodic)
{
    form.Page(controls.Page, controls.Text);
    ShownIf(controls.Price, periodic).Add(form, PriceKinds(form));
    form.OpenGroup("GroupBox4", GroupLayout::CheckAndEdit);
    CheckControl typed = ShownIf(controls.Typed, periodic);
    typed.Value = !periodic;
    typed.Add(form);
    ShownIf(controls.Value, periodic).Add(form);
    form.CloseGroup();
}

void Form(ReportForm& form)
{
    const bool periodic = Periodic(form.Session);
    form.Page("TabSheet1", 133_tag);
    Dates.Add(form);
    Currency.Add(form);
    CostCentre.Add(form);
    Branch.Add(form);
    form.OpenGroup("GroupBox2", GroupLayout::Box);
    RateType.Add(form, form.Items({{8160_tag, 0}, {8159_tag, 1}}, {0}));
    form.OpenGroup("GroupBox3", GroupLayout::CheckAndEdit);
    ByLevel.Add(form);
    TreeLevel.Add(form);
    form.CloseGroup();
    form.CloseGroup();

    form.Page("PageSotckOpts", 510_tag);
    for (const CheckControl& option :
         {LeaveOutNegative, IgnoreBuyReservations, IgnoreSellReservations, IgnoreReservationBills})
        ShownIf(option, periodic).Add(form);

    form.Page("TabSheet2", 1443_tag);
    ShownIf(OpeningFromStock, periodic).Add(form);
    ShownIf(OpeningPriceKind, periodic).Add(form, PriceKinds(form));
    AddStockPage(form, ClosingValue, periodic);
    AddStockPage(form, OperatingValue, periodic);

    form.Page("TabSheet5", 280_tag);
    FirstPeriodAccount.Add(form, 1443_tag, periodic);
    PurchasesAccount.Add(form, periodic ? 2688_tag : 8374_tag, true);
    CostExpensesAccount.Add(form, 2687_tag, true);
    SalesAccount.Add(form, 2686_tag, true);
    OtherIncomeAccount.Add(form, 2685_tag, true);
    OtherExpensesAccount.Add(form, 2684_tag, true);
}

int Level(const ReportValues& values)
{
    return ByLevel.Read(values) ? std::clamp(TreeLevel.Read(values), 1, DeepestLevel) : 1;
}

ReportColumns Columns(const ReportValues& values)
{
    ReportColumns columns{KeyColumn("Acc_Id"), KeyColumn("RecType"), TextColumn("acc_name", 1338_tag).AtLevel(5)};
    const int level = Level(values);
    const QString breakdown = values.Session.Text(3489_tag);
    for (int i = 1; i < level; ++i)
        columns << AmountColumn(QString("Sub%1").arg(i), level > 2 ? QString("%1 %2").arg(breakdown).arg(i) : breakdown)
                       .AtLevel(5);
    return columns << AmountColumn("Sub0", 3485_tag).AtLevel(5) << AmountColumn("Total", 123_tag).AtLevel(5);
}

struct Stock
{
    Extended Opening = 0, Operating = 0, Closing = 0;
    int OpeningAccount = 0;  // 0: valued from the stock
    int OperatingAccount = 0, TradingAccount = 0;
};

Extended StockAt(const ReportValues& values, const PostingSource& postings, int priceKind, const QString& finalAccount,
                 DateTime day)
{
    return StockValue(values.Session, {.Dates = {.To = day},
                                       .PriceKind = priceKind,
                                       .CurrencyId = postings.Currency.Id,
                                       .Rate = postings.Currency.Rate,
                                       .CostCentre = CostCentre.Read(values).Id(),
                                       .Branch = std::max(0, postings.Branch.Id()),
                                       .FinalAccountCode = finalAccount,
                                       .Groups = {.Material = true, .Store = true},
                                       .IgnoreSellReservations = IgnoreSellReservations.Read(values),
                                       .IgnoreBuyReservations = IgnoreBuyReservations.Read(values),
                                       .IgnoreReservationBills = IgnoreReservationBills.Read(values),
                                       .LeaveOutNegative = LeaveOutNegative.Read(values),
                                       .Rights = StockLineRights::OfUser});
}

// The three values of stock, worked out before the query on the session's connection.
Stock Stocks(const ReportValues& values, const PostingSource& postings, bool periodic)
{
    Tu_session& session = values.Session;
    const TDc_AccFunctions& accounts = *session.AccFunctions;
    Stock stock;
    stock.TradingAccount =
        session.Branch->GetFinallAccForBransh(std::max(0, postings.Branch.Id()), FinalAccountType::Trading);
    // The operating account is the first below the trading account. Without one there is no operating stock: no
    // other account stands in for it, lest the trading account's stock count twice.
    if (stock.TradingAccount > 0)
        stock.OperatingAccount = session.Connection->RunSelect(
            Sql("select acc_id from acc_account where Acc_FatherAcc = {} order by acc_code, acc_id limit 1",
                stock.TradingAccount),
            0);
    // Where the stock is kept continuously the form hides the stock controls, and they keep their defaults, however a
    // caller fills them: the books hold the stock already. A remembered first-period goods account still gives the
    // opening stock.
    if (periodic && stock.OperatingAccount > 0)
        stock.Operating = !OperatingValue.Typed.Read(values)
                              ? StockAt(values, postings, OperatingValue.Price.Read(values),
                                        accounts.getacccode(stock.OperatingAccount), postings.Dates.To)
                              : OperatingValue.Value.Read(values);
    if (periodic && OpeningFromStock.Read(values)) {
        const DateTime before = postings.Dates.From.IsZero() ? DateTime() : postings.Dates.From.AddDays(-1);
        stock.Opening = before.IsZero() ? 0 : StockAt(values, postings, OpeningPriceKind.Read(values), {}, before);
    } else if (const int account = FirstPeriodAccount.Read(values); account > 0) {
        stock.OpeningAccount = account;
        // The balance of the account in the report's cost centre, as its sections read the books.
        PostingSource opening = postings;
        opening.Conditions += CostCentre.Read(values).Where("acc_moneymoves.MM_CC");
        LedgerFilter ledger{.Postings = opening, .Accounts = {account}, .OneResult = true};
        const ReportRows rows = GetTeacherBookReport(session, ledger).Open(*session.Connection);
        stock.Opening = session.Functions->RoundVal(rows.Main.IsEmpty() ? 0 : rows.Main.RowAt(0)["bal"].AsFloat());
    }
    if (!periodic)
        return stock;
    stock.Closing = !ClosingValue.Typed.Read(values)
                        ? StockAt(values, postings, ClosingValue.Price.Read(values),
                                  stock.TradingAccount > 0 ? accounts.getacccode(stock.TradingAccount) : QString(),
                                  postings.Dates.To)
                        : ClosingValue.Value.Read(values);
    return stock;
}

class IncomeStatement
{
public:
    IncomeStatement(const ReportValues& values, ReportPlan& plan, PostingSource postings, int level)
        : FSession(values.Session), FPlan(plan), FPostings(std::move(postings)), FLevel(level),
          FDigits(values.Session.Functions->GetRoundPRiceExtraDigits()),
          FCostCentre(CostCentre.Read(values).Where("acc_moneymoves.MM_CC"))
    {
        QList<Sql> columns{"Row_No int not null auto_increment primary key",
                           "RecType int",
                           "acc_id int",
                           "acc_code varchar(100)",
                           "acc_name varchar(300)",
                           "Total decimal(50, 16)"};
        for (int i = 0; i < level; ++i)
            columns << Sql("{} decimal(50, 16)", Identifier(QString("sub%1").arg(i)));
        FPlan.EmptyTable("tbl_TEMP1", Sql::Join(columns));
    }

    void Heading(RowKind kind, int account, Tag text)
    {
        FPlan.Execute(Sql("insert into tbl_TEMP1 (RecType, acc_id, acc_name) values ({}, {}, {})", int(kind), account,
                          FSession.Text(text)));
    }

    void Value(RowKind kind, int account, Tag text, Extended value)
    {
        if (value != 0)
            FPlan.Execute(Sql("insert into tbl_TEMP1 (RecType, acc_id, acc_name, sub0) values ({}, {}, {}, {})",
                              int(kind), account, FSession.Text(text), value));
    }

    // The heading holds the balance of the account's subtree; the rows below break it down over the levels of the
    // report. The sales come first and show credits as positive.
    void Section(RowKind kind, int account, bool sales)
    {
        const int k = sales ? 0 : 1;
        const Sql target = sales ? Sql("Total") : Sql("sub0");
        const Sql value = sales ? Sql("-{}", FPostings.Value(FSession)) : FPostings.Value(FSession);
        Sql select("select acc_account.Acc_ID, acc_account.acc_domain, sum({}) as AllBal", value);
        select += FPostings.From() + "join acc_account on acc_account.Acc_Id = acc_moneymoves.MM_Acc_Id";
        select += FPostings.Where(FSession) + FCostCentre + RightsConditions(FSession, {RowsOf::Accounts});
        select += WhereAccountTree(FPlan, {account}) + AddNonZeroBalanceCondition();
        FPlan.Table("IncomeSection_TEMP", select + "group by acc_account.Acc_ID", "key (acc_domain)");
        FPlan.Execute(Sql("update tbl_TEMP1 set {} = (select ifnull(round(sum(AllBal), {}), 0) from "
                          "IncomeSection_TEMP) where RecType = {}",
                          target, FDigits, int(kind)));

        // An account of depth A lands in sub(A - S + k), down to the level of the report.
        const int depth = std::max(1, FSession.AccFunctions->GetSonLevelFOrAccount(account));
        int deepest = FLevel + depth - 1;
        if (deepest > 1)
            --deepest;
        if (FLevel == 1)
            deepest -= k;
        if (deepest < depth)
            return;
        FPlan.Table("IncomeTree_TEMP", RollUpSelect(FSession, FPlan,
                                                    {.Source = "IncomeSection_TEMP",
                                                     .Sums = {"AllBal"},
                                                     .Accounts = {account},
                                                     .Level = deepest,
                                                     .ShowParents = true}));
        QList<Sql> columns;
        QList<Sql> values;
        for (int i = 0; i < FLevel; ++i) {
            columns << Sql("{}", Identifier(QString("sub%1").arg(i)));
            values << Sql("if(AccLevel - {} = {}, round(AllBal, {}), 0)", depth - k, i, FDigits);
        }
        FPlan.Execute(Sql("insert into tbl_TEMP1 (RecType, acc_id, acc_code, acc_name, Total, {}) "
                          "select 0, Acc_ID, Acc_Code, acnc, 0, {} from IncomeTree_TEMP order by Acc_Code, Acc_ID",
                          Sql::Join(columns), Sql::Join(values)));
    }

    // @bal holds each result in turn; the rows are read by one statement and written by the next.
    void Results(const Stock& stock)
    {
        const auto set = [&](const Sql& value) {
            FPlan.Execute(Sql("set @bal := ifnull(round({}, {}), 0)", value, FDigits));
        };
        const auto result = [&](RowKind kind, Tag gain, const QString& loss) {
            FPlan.Execute(Sql("insert into tbl_TEMP1 (RecType, acc_name, Total) values ({}, if(@bal > 0, {}, {}), "
                              "@bal)",
                              int(kind), FSession.Text(gain), loss));
        };
        set(Sql("{}", stock.Opening - stock.Closing - stock.Operating));
        FPlan.Execute(Sql("set @bal := @bal + ifnull(round((select sum(ifnull(sub0, 0)) from tbl_TEMP1 "
                          "where RecType in ({}, {})), {}), 0)",
                          int(CostExpensesHeading), int(PurchasesHeading), FDigits));
        FPlan.Execute(
            Sql("update tbl_TEMP1 set Total = round(@bal, {}) where RecType = {}", FDigits, int(CostOfSales)));
        set(Sql("(select sum(ifnull(Total * if(RecType = {}, -1, 1), 0)) from tbl_TEMP1 where RecType in ({}, {}))",
                int(CostOfSales), int(SalesHeading), int(CostOfSales)));
        result(GrossResult, 1461_tag, FSession.Text(2781_tag) + u' ' + FSession.Text(3324_tag));
    }

    void NetResult()
    {
        FPlan.Execute(Sql("set @bal := ifnull(round((select sum(ifnull(sub0, 0)) from tbl_TEMP1 where RecType in "
                          "({}, {})), {}), 0)",
                          int(OtherIncomeHeading), int(OtherExpensesHeading), FDigits));
        FPlan.Execute(Sql("set @bal := ifnull(round((select sum(ifnull(Total, 0)) - @bal from tbl_TEMP1 where "
                          "RecType = {}), {}), 0)",
                          int(GrossResult), FDigits));
        FPlan.Execute(Sql("insert into tbl_TEMP1 (RecType, acc_name, Total) values ({}, if(@bal > 0, {}, {}), @bal)",
                          int(::NetResult), FSession.Text(2806_tag), FSession.Text(3454_tag)));
    }

private:
    Tu_session& FSession;
    ReportPlan& FPlan;
    const PostingSource FPostings;
    const int FLevel;
    const int FDigits;
    const Sql FCostCentre;
};

ReportPlan Plan(const ReportValues& values)
{
    Tu_session& session = values.Session;
    // The choices are remembered first, so that the form shows them again also after a run that fails its checks.
    for (const AccountChoice& choice : Remembered)
        session.Options->SaveOption(choice.Option, QString::number(choice.Read(values)));

    const int sales = SalesAccount.Read(values);
    const int purchases = PurchasesAccount.Read(values);
    const int costExpenses = CostExpensesAccount.Read(values);
    const int otherIncome = OtherIncomeAccount.Read(values);
    const int otherExpenses = OtherExpensesAccount.Read(values);
    const bool periodic = Periodic(session);
    if (sales <= 0)
        session.Refuse(1250, 2880_tag, 2881_tag, 2686_tag);
    if (purchases <= 0)
        session.Refuse(1251, 2880_tag, 2881_tag, 2688_tag);
    if (periodic && FirstPeriodAccount.Read(values) <= 0 && !OpeningFromStock.Read(values))
        session.Refuse(1252, 2880_tag, 2881_tag, 1443_tag);
    if (otherExpenses <= 0)
        session.Refuse(1253, 2880_tag, 2881_tag, 2684_tag);
    if (values.Integer(Currency.Name, BasicCurrencyId) == 0)
        session.Refuse(1254, 2880_tag, 135_tag);

    const PostingSource postings{.Currency = Currency.Read(values),
                                 .UseDatedRates = RateType.Read(values) != 1,
                                 .Dates = Dates.Read(values),
                                 .Branch = Branch.Read(values),
                                 .State = PostedState::Posted};
    const Stock stock = Stocks(values, postings, periodic);

    ReportPlan plan;
    IncomeStatement statement(values, plan, postings, Level(values));
    statement.Heading(SalesHeading, sales, 4422_tag);
    statement.Section(SalesHeading, sales, true);
    statement.Heading(CostOfSales, 0, 4423_tag);
    statement.Value(OpeningStock, stock.OpeningAccount, 1443_tag, stock.Opening);
    statement.Heading(PurchasesHeading, purchases, periodic ? 4424_tag : 8374_tag);
    statement.Section(PurchasesHeading, purchases, false);
    if (costExpenses > 0) {
        statement.Heading(CostExpensesHeading, costExpenses, 2687_tag);
        statement.Section(CostExpensesHeading, costExpenses, false);
    }
    statement.Value(OperatingStock, stock.OperatingAccount, 2481_tag, stock.Operating);
    statement.Value(ClosingStock, stock.TradingAccount, 1391_tag, stock.Closing);
    statement.Results(stock);
    if (otherIncome > 0) {
        statement.Heading(OtherIncomeHeading, otherIncome, 2685_tag);
        statement.Section(OtherIncomeHeading, otherIncome, false);
    }
    statement.Heading(OtherExpensesHeading, otherExpenses, 4426_tag);
    statement.Section(OtherExpensesHeading, otherExpenses, false);
    statement.NetResult();
    plan.Select = "select * from tbl_TEMP1 order by Row_No";
    return plan;
}

}  // namespace

ReportUnit IncomeListReport()
{
    return {.Id = 359, .Name = 1911_tag, .Form = Form, .Columns = Columns, .Plan = Plan, .CallingThreadOnly = true};
}
