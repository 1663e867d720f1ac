#include "reports/accounts/FinalAccountsReport.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanConnection.h"
#include "reports/ReportUnit.h"
#include "reports/accounts/FinalAccountsQuery.h"
#include "reports/controls/Lists.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/options/Options.h"

namespace {

constexpr PeriodControls Dates{.From = "DT_Frm", .To = "Dt_To", .List = nullptr, .Level = 2};
constexpr CurrencyControl Currency{.Level = 1};
constexpr auto CostCentre = Lookups::CostCentre.Named("Frm_cc").Captioned(1327_tag).AtLevel(100);
constexpr BranchControl Branch{.Level = 100};
constexpr int AccountSearch = 23;

enum Option
{
    ParentAccounts = 3,
    ZeroBalances = 4,
};

// The balance sheet's remembered accounts.
struct RememberedAccount
{
    const char* Control;
    Tag Text;
    const char* Key;
    OptionTable Table;
};

constexpr RememberedAccount Remembered[] = {
    {"Frm_asset", 2477_tag, "BalanceAsset", OptionTable::Company},
    {"frm_lastperEmpAcc", 2481_tag, "lastperEmpAccId", OptionTable::Branch},
    {"frm_lastpermotAcc", 1391_tag, "lastpermotAccID", OptionTable::Branch},
    {"frm_Liabilities", 2479_tag, "Balancerequir", OptionTable::Company},
    {"frm_shortasset", 2480_tag, "shortBalanceAsset", OptionTable::Company},
    {"frm_shortLiabilities", 2478_tag, "shortBalancerequir", OptionTable::Company},
};

constexpr const char* StyleOption = "balancesheetShowindex";

int FinalAccountSearch(const QString& code)
{
    return 141 + code.toInt();
}

// The session branch's final account of that kind; without a branch, the company's by its code.
int DefaultFinalAccount(const Tu_session& session, const QString& code)
{
    const TBC_branch& branch = *session.Branch;
    const FinalAccountType type = code == FinalAccountCode::BalanceSheet    ? FinalAccountType::BalanceSheet
                                  : code == FinalAccountCode::Trading       ? FinalAccountType::Trading
                                  : code == FinalAccountCode::ProfitAndLoss ? FinalAccountType::ProfitAndLoss
                                                                            : FinalAccountType::Operating;
    if (branch.br_id != 0)
        return branch.GetFinallAccForBransh(branch.br_id, type);
    return session.Connection->RunSelect(Sql("select acc_id from acc_account where acc_code = {}", code), 0);
}

QString AccountText(const Tu_session& session, int account)
{
    return account == 0 ? QString() : session.AccFunctions->GetAccName(account, false);
}

int RememberedStyle(const Tu_session& session)
{
    bool number = false;
    const int style = session.Options->GetOption(StyleOption, "1").toInt(&number);
    return number ? style : 1;
}

void Form(ReportForm& form, const QString& code)
{
    Tu_session& session = form.Session;
    const bool continuous = session.StorFunctions->CheckIfTThereIsBillTypeUseConInv();
    const bool balanceSheet = code == FinalAccountCode::BalanceSheet;
    form.Page("TabSheet1", 133_tag);
    const int finalAccount = DefaultFinalAccount(session, code);
    form.Frame("frm_finalacc", 1338_tag, FinalAccountSearch(code),
               {.Level = 100, .Id = finalAccount, .Text = AccountText(session, finalAccount)});
    Dates.Add(form);
    Currency.Add(form);
    CostCentre.Add(form);
    Branch.Add(form);
    form.OpenGroup("GroupBox2", GroupLayout::Box);
    AddRateTypeList(form);
    form.OpenGroup("ch_OptionsPnl", GroupLayout::Box);
    form.CheckList("ch_Options", 630_tag, form.Items({{2223_tag, ParentAccounts}, {1331_tag, ZeroBalances}}, {3}),
                   {.Level = 100});
    form.CloseGroup();
    form.OpenGroup("GroupBox3", GroupLayout::CheckAndEdit);
    form.CheckBox("ch_enabletreelevel", 1365_tag, false, {.Level = 1});
    form.Integer("Edit_Level", {}, 1, {.Level = 1});
    form.CloseGroup();
    form.OpenGroup("GroupBrLevel", GroupLayout::CheckAndEdit);
    form.CheckBox("ch_enableBrlevel", 1446_tag, false, {.Level = 1});
    form.Integer("Edit_BrLevel", {}, 1, {.Level = 1});
    form.CloseGroup();
    if (balanceSheet) {
        form.List("Cb_BalanceStyle", 1448_tag,
                  form.Items({{3481_tag, 0}, {3482_tag, 1}, {3483_tag, 2}}, {RememberedStyle(session)}), {.Level = 1});
    } else {
        form.List("Cb_BalanceStyle", 1448_tag, form.Items({{3481_tag, 0}, {3484_tag, 1}}, {1}), {.Level = 1});
    }
    form.CloseGroup();

    const bool reservations = session.Options->UseResSotck;
    form.Page("PageSotckOpts", 510_tag);
    form.CheckBox("ch_ignorNegMat", 1835_tag, false, {.Level = 100});
    form.CheckBox("ch_IgnorBuyRes", 511_tag, false, {.Level = 100, .Visible = reservations});
    form.CheckBox("ch_IgnorSellRes", 513_tag, false, {.Level = 100, .Visible = reservations});
    form.CheckBox("Ch_IgnorSellResBills", 512_tag, false, {.Level = 100, .Visible = reservations});

    const auto prices = [&] {
        return FillPriceTypeList(form, PriceKind::Cost,
                                 {.PrType = PriceKindSet::WithStockCosts, .WithActualMedBuyPrice = true});
    };
    form.Page("TabSheet2", 1443_tag);
    form.CheckBox("ch_firstperiodmat", 1445_tag, false, {.Level = 1, .Visible = !continuous});
    form.List("Frm_PrFirstPeriod", 1444_tag, prices(), {.Level = 1, .Visible = !continuous});

    const bool tradingClosing = !continuous && code != FinalAccountCode::Operating;
    form.Page("TabSheet3", 1442_tag);
    form.List("Frm_PrType1", 393_tag, prices(), {.Level = 1, .Visible = tradingClosing});
    form.OpenGroup("GroupBox4", GroupLayout::CheckAndEdit);
    form.CheckBox("Ch_lastper", 1378_tag, continuous, {.Level = 1, .Visible = tradingClosing});
    form.Number("ed_lastperval", {}, 0, {.Level = 1, .Visible = tradingClosing});
    form.CloseGroup();

    form.Page("TabSheet4", 1447_tag);
    form.List("Frm_PrType2", 393_tag, prices(), {.Level = 1, .Visible = !continuous});
    form.OpenGroup("GroupBox5", GroupLayout::CheckAndEdit);
    form.CheckBox("Ch_lastperEmp", 1378_tag, continuous, {.Level = 1, .Visible = !continuous});
    form.Number("ed_lastpervalEmp", {}, 0, {.Level = 1, .Visible = !continuous});
    form.CloseGroup();

    form.Page("TabSheet5", 2476_tag);
    for (const RememberedAccount& account : Remembered) {
        const int id = session.Options->GetOption(account.Key, "0", account.Table).toInt();
        form.Frame(account.Control, account.Text, AccountSearch,
                   {.Level = 1, .Visible = balanceSheet, .Id = id, .Text = AccountText(session, id)});
    }
}

int TreeLevel(const ReportValues& values)
{
    return values.Flag("ch_enabletreelevel") ? values.Integer("Edit_Level", 1) : 1;
}

// There is no column before the first: a level of 0 or below is the first.
int ColumnLevel(const ReportValues& values)
{
    return std::max(1, values.Flag("ch_enableBrlevel") ? values.Integer("Edit_BrLevel", 1) : TreeLevel(values));
}

ReportColumns Columns(const ReportValues& values)
{
    const int style = values.Integer("Cb_BalanceStyle", 1);
    const int tree = TreeLevel(values);
    int last = ColumnLevel(values);
    if (tree > last && last == 1)
        last = 2;
    const auto amount = [](const QString& field, Tag caption) { return AmountColumn(field, caption).AtLevel(5); };
    const auto code = [](const QString& field) { return TextColumn(field, 243_tag).AtLevel(100); };
    const auto name = [](const QString& field) { return TextColumn(field, 1338_tag).AtLevel(5); };
    const auto subs = [&](const QString& prefix, int count) {
        ReportColumns columns;
        for (int i = 1; i <= count; ++i)
            columns << amount(prefix + QString::number(i), 3486_tag);
        return columns;
    };
    ReportColumns columns{KeyColumn("Acc_Id"), KeyColumn("RecType"), KeyColumn("RecDir")};
    const auto oneList = [&] {
        columns << amount("AccBal", 3485_tag) << subs("Sub", last - 1) << code("Acc_Code") << name("Acnc");
    };
    switch (style) {
    case 0:
        oneList();
        break;
    case 1:
        columns << KeyColumn("Acc_Id2") << KeyColumn("RecType2") << KeyColumn("RecDir2");
        oneList();
        columns << amount("AccBal2", 3485_tag) << subs("SubB", last - 1) << code("Acc_Code2") << name("Acnc2");
        break;
    case 2:
        columns << code("Acc_Code") << name("Acnc") << subs("Sub", last) << amount("AccBal", 3485_tag)
                << amount("SubTotal", 123_tag);
        break;
    default:
        break;
    }
    return columns;
}

FinalAccountsFilter Filter(const ReportValues& values, const QString& code)
{
    const Tu_session& session = values.Session;
    const DateRange dates = Dates.Read(values);
    FinalAccountsFilter filter{
        .FinalAccount = values.Integer("frm_finalacc"),
        .Code = code,
        .Postings = {.Currency = Currency.Read(values),
                     .UseDatedRates = values.Integer("Cb_RateType") == 0,
                     .Dates = {.From = dates.From.IsZero() ? session.Options->AccFileStartDate : dates.From,
                               .To = dates.To.IsZero() ? Today() : dates.To},
                     .Branch = Branch.Read(values),
                     .State = PostedState::Posted},
        .CostCentre = CostCentre.Read(values).Id(),
        .Assets = values.Integer("Frm_asset"),
        .Liabilities = values.Integer("frm_Liabilities"),
        .ShortAssets = values.Integer("frm_shortasset"),
        .ShortLiabilities = values.Integer("frm_shortLiabilities"),
        .Style = values.Integer("Cb_BalanceStyle", 1),
        .WithOpeningStock = values.Flag("ch_firstperiodmat"),
        .OpeningPriceKind = values.Integer("Frm_PrFirstPeriod", PriceKind::Cost),
        .TradingClosing = {.Valued = !values.Flag("Ch_lastper", true),
                           .PriceKind = values.Integer("Frm_PrType1", PriceKind::Cost),
                           .Value = values.Number("ed_lastperval"),
                           .Account = values.Integer("frm_lastpermotAcc")},
        .OperatingClosing = {.Valued = !values.Flag("Ch_lastperEmp", true),
                             .PriceKind = values.Integer("Frm_PrType2", PriceKind::Cost),
                             .Value = values.Number("ed_lastpervalEmp"),
                             .Account = values.Integer("frm_lastperEmpAcc")},
        .IgnoreSellReservations = values.Flag("ch_IgnorSellRes"),
        .IgnoreBuyReservations = values.Flag("ch_IgnorBuyRes"),
        .IgnoreReservationBills = values.Flag("Ch_IgnorSellResBills"),
        .IgnoreNegative = values.Flag("ch_ignorNegMat"),
        .WithParentAccounts = values.IsChecked("ch_Options", ParentAccounts),
        .TreeLevel = TreeLevel(values),
        .ColumnLevel = ColumnLevel(values),
        .WithZeroBalances = values.IsChecked("ch_Options", ZeroBalances)};
    return filter;
}

// Only a run that passed its checks remembers its choices.
void Remember(const ReportValues& values, const QString& code)
{
    const TBC_Options& options = *values.Session.Options;
    if (code == FinalAccountCode::BalanceSheet)
        options.SaveOption(StyleOption, QString::number(values.Integer("Cb_BalanceStyle", 1)));
    for (const RememberedAccount& account : Remembered)
        options.SaveOption(account.Key, QString::number(values.Integer(account.Control)), account.Table);
}

ReportUnit FinalAccountUnit(int id, Tag name, const QString& code)
{
    return {.Id = id,
            .Name = name,
            .Form = [code](ReportForm& form) { Form(form, code); },
            .Columns = Columns,
            .Plan =
                [code](const ReportValues& values) {
                    ReportPlan plan = FinalAccountsPlan(values.Session, Filter(values, code));
                    Remember(values, code);
                    return plan;
                },
            .CallingThreadOnly = true,
            .WritesEveryRow = true};
}

}  // namespace

ReportUnits FinalAccountReports()
{
    return {FinalAccountUnit(31, 9760_tag, FinalAccountCode::Trading),
            FinalAccountUnit(32, 9761_tag, FinalAccountCode::ProfitAndLoss),
            FinalAccountUnit(33, 9762_tag, FinalAccountCode::BalanceSheet),
            FinalAccountUnit(293, 9763_tag, FinalAccountCode::Operating)};
}
