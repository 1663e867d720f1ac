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
// The final account starts at the branch's or the company's, so it is added with that record.
constexpr const char* FinalAccountFrame = "frm_finalacc";

enum Option
{
    ParentAccounts = 3,
    ZeroBalances = 4,
};

constexpr ChoiceControl AccountOptions{.Name = "ch_Options", .Text = 630_tag, .Multi = true};
constexpr CheckControl TreeLevelOn{.Name = "ch_enabletreelevel", .Text = 1365_tag, .Level = 1};
constexpr IntegerControl TreeLevelEdit{.Name = "Edit_Level", .Text = {}, .Value = 1, .Missing = 1, .Level = 1};
constexpr CheckControl ColumnLevelOn{.Name = "ch_enableBrlevel", .Text = 1446_tag, .Level = 1};
constexpr IntegerControl ColumnLevelEdit{.Name = "Edit_BrLevel", .Text = {}, .Value = 1, .Missing = 1, .Level = 1};
constexpr ChoiceControl BalanceStyle{.Name = "Cb_BalanceStyle", .Text = 1448_tag, .Missing = 1, .Level = 1};
constexpr CheckControl IgnoreNegative{.Name = "ch_ignorNegMat", .Text = 1835_tag};
// Shown only where the company uses reservations.
constexpr CheckControl IgnoreBuyReservations{.Name = "ch_IgnorBuyRes", .Text = 511_tag};
constexpr CheckControl IgnoreSellReservations{.Name = "ch_IgnorSellRes", .Text = 513_tag};
constexpr CheckControl IgnoreReservationBills{.Name = "Ch_IgnorSellResBills", .Text = 512_tag};
// The stock at the start and at the close; the closing boxes start ticked under continuous inventory.
constexpr CheckControl OpeningStock{.Name = "ch_firstperiodmat", .Text = 1445_tag, .Level = 1};
constexpr ChoiceControl OpeningPrice{
    .Name = "Frm_PrFirstPeriod", .Text = 1444_tag, .Missing = PriceKind::Cost, .Level = 1};
constexpr ChoiceControl TradingPrice{.Name = "Frm_PrType1", .Text = 393_tag, .Missing = PriceKind::Cost, .Level = 1};
constexpr CheckControl TradingClosingOn{.Name = "Ch_lastper", .Text = 1378_tag, .Missing = true, .Level = 1};
constexpr NumberControl TradingClosingValue{.Name = "ed_lastperval", .Text = {}, .Level = 1};
constexpr ChoiceControl OperatingPrice{.Name = "Frm_PrType2", .Text = 393_tag, .Missing = PriceKind::Cost, .Level = 1};
constexpr CheckControl OperatingClosingOn{.Name = "Ch_lastperEmp", .Text = 1378_tag, .Missing = true, .Level = 1};
constexpr NumberControl OperatingClosingValue{.Name = "ed_lastpervalEmp", .Text = {}, .Level = 1};

// A control whose showing, or whose start, depends on the company.
template <class Control>
Control Shown(Control control, bool visible)
{
    control.Visible = visible;
    return control;
}

CheckControl Starting(CheckControl control, bool ticked)
{
    control.Value = ticked;
    return control;
}

// The balance sheet's remembered accounts.
struct RememberedAccount
{
    const char* Control;
    Tag Text;
    const char* Key;
    OptionTable Table;

    int Read(const ReportValues& values) const { return values.Integer(Control); }
};

constexpr RememberedAccount Assets{"Frm_asset", 2477_tag, "BalanceAsset", OptionTable::Company};
constexpr RememberedAccount OperatingClosingAccount{"frm_lastperEmpAcc", 2481_tag, "lastperEmpAccId",
                                                    OptionTable::Branch};
constexpr RememberedAccount TradingClosingAccount{"frm_lastpermotAcc", 1391_tag, "lastpermotAccID",
                                                  OptionTable::Branch};
constexpr RememberedAccount Liabilities{"frm_Liabilities", 2479_tag, "Balancerequir", OptionTable::Company};
constexpr RememberedAccount ShortAssets{"frm_shortasset", 2480_tag, "shortBalanceAsset", OptionTable::Company};
constexpr RememberedAccount ShortLiabilities{"frm_shortLiabilities", 2478_tag, "shortBalancerequir",
                                             OptionTable::Company};
constexpr RememberedAccount Remembered[] = {Assets,      OperatingClosingAccount, TradingClosingAccount, Liabilities,
                                            ShortAssets, ShortLiabilities};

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

// Which stock controls the form shows. The stock is valued only where no bill type keeps it in the books as it moves,
// and the operating account has no trading stock; a control that is not shown has no effect on the figures.
struct StockControls
{
    bool Opening, TradingClosing, OperatingClosing;
};

StockControls ShownStockControls(Tu_session& session, const QString& code)
{
    const bool continuous = session.StorFunctions->CheckIfTThereIsBillTypeUseConInv();
    return {.Opening = !continuous,
            .TradingClosing = !continuous && code != FinalAccountCode::Operating,
            .OperatingClosing = !continuous};
}

void Form(ReportForm& form, const QString& code)
{
    Tu_session& session = form.Session;
    const bool continuous = session.StorFunctions->CheckIfTThereIsBillTypeUseConInv();
    const StockControls shown = ShownStockControls(session, code);
    const bool balanceSheet = code == FinalAccountCode::BalanceSheet;
    form.Page("TabSheet1", 133_tag);
    const int finalAccount = DefaultFinalAccount(session, code);
    form.Frame(FinalAccountFrame, 1338_tag, FinalAccountSearch(code),
               {.Level = 100, .Id = finalAccount, .Text = AccountText(session, finalAccount)});
    Dates.Add(form);
    Currency.Add(form);
    CostCentre.Add(form);
    Branch.Add(form);
    form.OpenGroup("GroupBox2", GroupLayout::Box);
    AddRateTypeList(form);
    form.OpenGroup("ch_OptionsPnl", GroupLayout::Box);
    AccountOptions.Add(form, form.Items({{2223_tag, ParentAccounts}, {1331_tag, ZeroBalances}}, {3}));
    form.CloseGroup();
    form.OpenGroup("GroupBox3", GroupLayout::CheckAndEdit);
    TreeLevelOn.Add(form);
    TreeLevelEdit.Add(form);
    form.CloseGroup();
    form.OpenGroup("GroupBrLevel", GroupLayout::CheckAndEdit);
    ColumnLevelOn.Add(form);
    ColumnLevelEdit.Add(form);
    form.CloseGroup();
    if (balanceSheet)
        BalanceStyle.Add(form, form.Items({{3481_tag, 0}, {3482_tag, 1}, {3483_tag, 2}}, {RememberedStyle(session)}));
    else
        BalanceStyle.Add(form, form.Items({{3481_tag, 0}, {3484_tag, 1}}, {1}));
    form.CloseGroup();

    const bool reservations = session.Options->UseResSotck;
    form.Page("PageSotckOpts", 510_tag);
    IgnoreNegative.Add(form);
    Shown(IgnoreBuyReservations, reservations).Add(form);
    Shown(IgnoreSellReservations, reservations).Add(form);
    Shown(IgnoreReservationBills, reservations).Add(form);

    const auto prices = [&] {
        return FillPriceTypeList(form, PriceKind::Cost,
                                 {.PrType = PriceKindSet::WithExtremes, .WithActualMedBuyPrice = true});
    };
    form.Page("TabSheet2", 1443_tag);
    Shown(OpeningStock, shown.Opening).Add(form);
    Shown(OpeningPrice, shown.Opening).Add(form, prices());

    form.Page("TabSheet3", 1442_tag);
    Shown(TradingPrice, shown.TradingClosing).Add(form, prices());
    form.OpenGroup("GroupBox4", GroupLayout::CheckAndEdit);
    Shown(Starting(TradingClosingOn, continuous), shown.TradingClosing).Add(form);
    Shown(TradingClosingValue, shown.TradingClosing).Add(form);
    form.CloseGroup();

    form.Page("TabSheet4", 1447_tag);
    Shown(OperatingPrice, shown.OperatingClosing).Add(form, prices());
    form.OpenGroup("GroupBox5", GroupLayout::CheckAndEdit);
    Shown(Starting(OperatingClosingOn, continuous), shown.OperatingClosing).Add(form);
    Shown(OperatingClosingValue, shown.OperatingClosing).Add(form);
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
    return TreeLevelOn.Read(values) ? TreeLevelEdit.Read(values) : 1;
}

// There is no column before the first: a level of 0 or below is the first.
int ColumnLevel(const ReportValues& values)
{
    return std::max(1, ColumnLevelOn.Read(values) ? ColumnLevelEdit.Read(values) : TreeLevel(values));
}

ReportColumns Columns(const ReportValues& values)
{
    const int style = BalanceStyle.Read(values);
    const int tree = TreeLevel(values);
    int last = ColumnLevel(values);
    if (tree > last && last == 1)
        last = 2;
    // On two sides each heading names its side, and the sub-balances their place, so that no two columns read alike
    // in the chooser or an export.
    const Tu_session& session = values.Session;
    QString side;
    const auto heading = [&](Tag text, int number = 0) {
        QString caption = session.Text(text);
        if (number > 0)
            caption += u' ' + QString::number(number);
        return side.isEmpty() ? caption : QStringLiteral("%1 (%2)").arg(caption, side);
    };
    const auto amount = [](const QString& field, const QString& caption) {
        return AmountColumn(field, caption).AtLevel(5);
    };
    const auto code = [&](const QString& field) { return TextColumn(field, heading(243_tag)).AtLevel(100); };
    const auto name = [&](const QString& field) { return TextColumn(field, heading(1338_tag)).AtLevel(5); };
    const auto subs = [&](const QString& prefix, int count) {
        ReportColumns columns;
        for (int i = 1; i <= count; ++i)
            columns << amount(prefix + QString::number(i), heading(3486_tag, count > 1 ? i : 0));
        return columns;
    };
    ReportColumns columns{KeyColumn("Acc_Id"), KeyColumn("RecType"), KeyColumn("RecDir")};
    const auto oneList = [&] {
        columns << amount("AccBal", heading(3485_tag)) << subs("Sub", last - 1) << code("Acc_Code") << name("Acnc");
    };
    switch (style) {
    case 0:
        oneList();
        break;
    case 1:
        columns << KeyColumn("Acc_Id2") << KeyColumn("RecType2") << KeyColumn("RecDir2");
        side = session.Text(9425_tag);
        oneList();
        side = session.Text(9426_tag);
        columns << amount("AccBal2", heading(3485_tag)) << subs("SubB", last - 1) << code("Acc_Code2") << name("Acnc2");
        break;
    case 2:
        columns << code("Acc_Code") << name("Acnc") << subs("Sub", last) << amount("AccBal", heading(3485_tag))
                << amount("SubTotal", heading(123_tag));
        break;
    default:
        break;
    }
    return columns;
}

// A closing stock whose controls are not shown is neither valued nor entered: the books hold it already.
FinalStock ClosingStock(const ReportValues& values, bool shown, const CheckControl& entered, const ChoiceControl& price,
                        const NumberControl& value, const RememberedAccount& account)
{
    if (!shown)
        return {.Valued = false, .Value = 0, .Account = account.Read(values)};
    return {.Valued = !entered.Read(values),
            .PriceKind = price.Read(values),
            .Value = value.Read(values),
            .Account = account.Read(values)};
}

FinalAccountsFilter Filter(const ReportValues& values, const QString& code)
{
    Tu_session& session = values.Session;
    const StockControls shown = ShownStockControls(session, code);
    const DateRange dates = Dates.Read(values);
    FinalAccountsFilter filter{
        .FinalAccount = values.Integer(FinalAccountFrame),
        .Code = code,
        .Postings = {.Currency = Currency.Read(values),
                     .UseDatedRates = RateTypeList.Read(values) == 0,
                     .Dates = {.From = dates.From.IsZero() ? session.Options->AccFileStartDate : dates.From,
                               .To = dates.To.IsZero() ? Today() : dates.To},
                     .Branch = Branch.Read(values),
                     .State = PostedState::Posted},
        .CostCentre = CostCentre.Read(values).Id(),
        .Assets = Assets.Read(values),
        .Liabilities = Liabilities.Read(values),
        .ShortAssets = ShortAssets.Read(values),
        .ShortLiabilities = ShortLiabilities.Read(values),
        .Style = BalanceStyle.Read(values),
        .WithOpeningStock = shown.Opening && OpeningStock.Read(values),
        .OpeningPriceKind = OpeningPrice.Read(values),
        .TradingClosing = ClosingStock(values, shown.TradingClosing, TradingClosingOn, TradingPrice,
                                       TradingClosingValue, TradingClosingAccount),
        .OperatingClosing = ClosingStock(values, shown.OperatingClosing, OperatingClosingOn, OperatingPrice,
                                         OperatingClosingValue, OperatingClosingAccount),
        .IgnoreSellReservations = IgnoreSellReservations.Read(values),
        .IgnoreBuyReservations = IgnoreBuyReservations.Read(values),
        .IgnoreReservationBills = IgnoreReservationBills.Read(values),
        .IgnoreNegative = IgnoreNegative.Read(values),
        .WithParentAccounts = AccountOptions.IsChecked(values, ParentAccounts),
        .TreeLevel = TreeLevel(values),
        .ColumnLevel = ColumnLevel(values),
        .WithZeroBalances = AccountOptions.IsChecked(values, ZeroBalances)};
    return filter;
}

// Only a run that passed its checks remembers its choices.
void Remember(const ReportValues& values, const QString& code)
{
    const TBC_Options& options = *values.Session.Options;
    if (code == FinalAccountCode::BalanceSheet)
        options.SaveOption(StyleOption, QString::number(BalanceStyle.Read(values)));
    for (const RememberedAccount& account : Remembered)
        options.SaveOption(account.Key, QString::number(account.Read(values)), account.Table);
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
