// Accounts, cost centres, accounting periods and collations.
#include "accounts/AccFunctions.h"
#include "accounts/AccountChart.h"
#include "find/Lookup.h"

namespace {

constexpr int BalanceWidth = 65;

Sql NotOfType(const IdList& types)
{
    return Sql("and Acc_Type not in {}", types);
}

Sql OfType(int type)
{
    return Sql("and Acc_Type = {}", type);
}

// The accounts that can hold postings of their own.
Sql Plain()
{
    return NotOfType({AccountType::Final, AccountType::Collective, AccountType::Distributive});
}

Sql PlainAndActive(const Search& search)
{
    return Plain() + search.Functions.AddGeneralAccCondtions({.FilterDisActiveItems = true});
}

Sql NoClientAccount()
{
    return "and Acc_ID not in (select Client_Acc_ID from client)";
}

IdList ClosingInto(const Search& search, int finalAccount)
{
    return search.Session.AccFunctions->Get_FinallAccSonsList(finalAccount);
}

IdList ClosingInto(const Search& search, const QString& code)
{
    const Sql select("select Acc_ID from acc_account where Acc_Code = {}", QuotedSqlStr(code));
    return ClosingInto(search, search.Session.Connection->RunSelect(select, 0));
}

Sql CodeOrder(const Search& search)
{
    return search.ExactFirst({"Acc_Code", "Acc_ename", "acc_account.Acc_Name"}, "Acc_Code");
}

Lookup Accounts(const Search& search, const LookupColumn& balance, const Sql& filter)
{
    return {
        .Keys = {"Acc_ID", "Acc_Name", "Acc_Code", "acc_balance"},
        .Columns = {Shown("Acc_Code", 66_tag, 87), Shown(search.Name("Acc_Name", "Acc_ename"), 67_tag), balance,
                    Hidden("Acc_ID"), Hidden("Acc_Type")},
        .From = "acc_account",
        .Match = search.CodeAndName("Acc_Code", ' ', "Acc_Name", "Acc_ename"),
        .Filter = filter,
        .NarrowBy = {"Acc_Code", "Acc_Name"},
    };
}

Lookup FindPostingAccounts(const Search& search)
{
    Lookup lookup = Accounts(search, search.Balance(Sql("{} as acc_balance", RoundedAccountBalance()), BalanceWidth),
                             search.Functions.AddGeneralAccCondtions() + Plain() + "and Acc_Sons = 0" +
                                 OnlyId("Acc_FinalAcc", std::max(search.Options.SpecialFinalAccId, 0)));
    lookup.Columns << Hidden("Acc_R_ID") << Hidden(search.Company.AccountNameColumn()) << Hidden("acc_account.cur_id");
    lookup.Order = CodeOrder(search);
    lookup.SelectionId = "Acc_ID";
    return lookup;
}

// Accounts of any depth, which are searched as "code-name".
Lookup TreeAccounts(const Search& search, const Sql& filter)
{
    Lookup lookup = Accounts(search, search.Balance(Sql("{} as accbalance", RoundedAccountBalance()), BalanceWidth),
                             filter + search.Functions.AddGeneralAccCondtions());
    lookup.Keys = {"Acc_ID", "accname", "Acc_Code", "accbalance"};
    lookup.Columns[1].Expression = search.Name("Acc_Name", "Acc_ename", "accname");
    lookup.Columns << Hidden("Acc_Code") << Hidden(search.Company.AccountNameColumn());
    lookup.Match = search.CodeAndName("Acc_Code", '-', "Acc_Name", "Acc_ename");
    lookup.Order = CodeOrder(search);
    lookup.NarrowBy = {"Acc_Code", "accname"};
    return lookup;
}

Lookup FindFatherAccounts(const Search& search)
{
    Lookup lookup = TreeAccounts(search, OfType(AccountType::Ordinary) +
                                             "and (Acc_Sons <> 0 or (acc_madeanBal = 0 and acc_daenBal = 0))");
    lookup.Columns[3].Caption = 3758_tag;
    lookup.SelectionId = "Acc_ID";
    return lookup;
}

Lookup FindFinalAccounts(const Search& search)
{
    Lookup lookup = Accounts(search, search.Balance(Sql("{} as acc_balance", AccountBalance())),
                             OfType(AccountType::Final) + search.Functions.AddGeneralAccCondtions());
    lookup.Keys.Total = "accbalance";
    return lookup;
}

Lookup FindUnusedAccounts(const Search& search)
{
    LookupColumn balance = search.Balance(RoundedAccountBalance(), BalanceWidth);
    balance.Visible = balance.Visible && !search.Company.UseSameAccForClients;
    Lookup lookup = Accounts(search, balance,
                             PlainAndActive(search) + "and Acc_Sons = 0 and acc_madeanBal = 0 and acc_daenBal = 0");
    lookup.Keys.Total = "accbalance";
    return lookup;
}

Lookup NonClientAccounts(const Search& search, int balanceWidth, const Sql& filter)
{
    Lookup lookup = Accounts(search, search.Balance(AccountBalance(), balanceWidth),
                             PlainAndActive(search) + NoClientAccount() + filter);
    lookup.Keys.Value = "acc_balance";
    return lookup;
}

Lookup FindDiscountAccount(const Search& search)
{
    const int account = search.Company.GetOption("DEF_disacc", {}).toInt();
    return Accounts(search, search.Balance(AccountBalance(), BalanceWidth),
                    PlainAndActive(search) + Sql("and Acc_Sons = 0 and Acc_ID = {}", account));
}

Lookup FindAccountsAndGroups(const Search& search)
{
    const bool hasRight = search.Company.Permission_ShowAccBalance;
    LookupColumn balance = Shown(Sql("{} as acc_balance", hasRight ? RoundedAccountBalance() : "'-'"), 82_tag);
    balance.Visible = hasRight;

    Lookup lookup =
        Accounts(search, balance,
                 NotOfType({AccountType::Final, AccountType::Collective}) + search.Functions.AddGeneralAccCondtions());
    if (const QString& code = search.Options.UnderFinalAccCode; !code.isEmpty())
        lookup.Filter += Sql("and Acc_FinalAcc in {}", ClosingInto(search, code));
    lookup.Columns[0].Width = 0;
    lookup.Columns[3].Caption = 3758_tag;
    lookup.Order = CodeOrder(search);
    return lookup;
}

Lookup FindAccountsByNameOrCode(const Search& search)
{
    const auto& options = search.Options.AccountsByNameOrCode;
    Lookup lookup = Accounts(search, search.Balance(RoundedAccountBalance(), BalanceWidth),
                             NotOfType({AccountType::Final, AccountType::Distributive}) + "and Acc_Sons = 0" +
                                 OnlyId("Acc_ID", options.SpecialAccId) +
                                 search.Functions.AddGeneralAccCondtions({.FilterDisActiveItems = true}));
    lookup.Columns << Hidden("Acc_direct") << Hidden(search.Company.AccountNameColumn())
                   << Hidden("acc_account.Cur_id");

    const QList<Sql> joined{"concat(Acc_Code, '-', acc_account.Acc_Name)", "concat(Acc_Code, '-', Acc_ename)"};
    const QList<Sql> all = joined + QList<Sql>{"acc_account.Acc_Name", "Acc_Code"};
    if (options.SearchByName && options.SearchByCode)
        lookup.Match = options.EqualSearch ? search.Equals(all) : search.Like(all);
    else
        lookup.Match = search.Like(joined);
    lookup.Order = search.ExactFirst(all + QList<Sql>{"Acc_ename"}, "Acc_Code");
    lookup.SelectionId = "Acc_ID";
    return lookup;
}

Lookup FindTradingFinalAccounts(const Search& search)
{
    const auto either = [&](const auto& first, const auto& second) {
        return Sql("and Acc_ID in {}", ClosingInto(search, first) + ClosingInto(search, second));
    };
    Sql filter =
        OfType(AccountType::Final) + search.Functions.AddGeneralAccCondtions() + either(QString("02"), QString("03"));
    if (!search.Branch.IsMainBranch())
        filter += either(search.Branch.br_emp, search.Branch.br_mot);
    return Accounts(search, search.Balance(AccountBalance()), filter);
}

Lookup FindDistributiveAccounts(const Search& search)
{
    Lookup lookup = Accounts(search, Hidden("Acc_Code"), OfType(AccountType::Distributive) + search.WithinLevel());
    lookup.Columns.move(2, 4);
    lookup.Keys.Total.clear();
    lookup.Order = CodeOrder(search);
    return lookup;
}

Lookup FindFinalAccountsOfCode(const Search& search)
{
    const QString& code = search.Options.FinalAccCode;
    const TBC_branch& branch = search.Branch;
    Sql filter = OfType(AccountType::Final) + search.WithinLevel() + Sql("and Acc_ID in {}", ClosingInto(search, code));
    if (!branch.IsMainBranch()) {
        const QHash<QString, int> own{
            {"00", branch.br_balancid}, {"01", branch.br_wingsid}, {"02", branch.br_mot}, {"03", branch.br_emp}};
        filter += Sql("and Acc_ID in {}", ClosingInto(search, own.value(code)));
    }
    return Accounts(search, search.Balance(AccountBalance()), filter);
}

Lookup PresetFinalAccounts(const Search& search, const char* code)
{
    search.Options.FinalAccCode = code;
    return FindFinalAccountsOfCode(search);
}

Lookup FindCostCentres(const Search& search)
{
    const auto& options = search.Options.CostCentres;
    bool isNumber = false;
    const qint64 number = search.Text.toLongLong(&isNumber);
    return {
        .Keys = {"CC_ID", "CC_Name", "CC_Code"},
        .Columns = {{.Expression = "CC_ID", .Caption = 1574_tag, .Visible = false},
                    Shown("CC_Code", 243_tag),
                    Shown(search.Name("CC_Name", "CC_eName"), 535_tag)},
        .From = "acc_costcenter",
        .Match = AnyOf(
            {search.CodeAndName("CC_Code", ' ', "CC_Name", "CC_eName"), SqlIf(isNumber, Sql("CC_Code = {}", number))}),
        .Filter = SqlIf(options.JustSubCC, "and cc_sons = 0") + SqlIf(!options.WithGroupCC, "and cc_type = 0") +
                  search.Functions.AddGeneralCCCondtions(),
        .Order = search.ExactFirst({"CC_Code", "acc_costcenter.CC_Name", "CC_eName"}, "CC_Code"),
        .NarrowBy = {"CC_Code", "CC_Name"},
    };
}

Lookup FindCostCentresWithGroups(const Search& search)
{
    search.Options.CostCentres = {.WithGroupCC = true};
    return FindCostCentres(search);
}

Lookup FindPeriods(const Search& search)
{
    return Named(search, {.Table = "acc_periods",
                          .Id = "acper_id",
                          .Name = "acper_name",
                          .LatinName = "acper_ename",
                          .Caption = 130_tag,
                          .Width = 87,
                          .Order = NameList::ExactThenId});
}

Lookup FindCollations(const Search& search)
{
    return Named(search, {.Table = "acc_collation",
                          .Id = "acol_id",
                          .Name = "acol_name",
                          .LatinName = "acol_ename",
                          .Caption = 1905_tag,
                          .Width = 87,
                          .Order = NameList::ExactThenId,
                          .Narrows = true});
}

}  // namespace

TagTable AccountTags()
{
    return {
        {SearchTag::PostingAccounts, FindPostingAccounts},
        {SearchTag::FatherAccounts, FindFatherAccounts},
        {SearchTag::OrdinaryAccounts, [](const Search& s) { return TreeAccounts(s, Plain()); }},
        {SearchTag::FinalAccounts, FindFinalAccounts},
        {SearchTag::UnusedAccounts, FindUnusedAccounts},
        {SearchTag::NonClientAccounts,
         [](const Search& s) { return NonClientAccounts(s, BalanceWidth, "and Acc_Sons = 0"); }},
        {SearchTag::UnpostedAccounts,
         [](const Search& s) {
             return NonClientAccounts(
                 s, 0, "and not exists (select 1 from acc_moneymoves where MM_Acc_Id = acc_account.Acc_ID)");
         }},
        {SearchTag::DiscountAccount, FindDiscountAccount},
        {SearchTag::AccountsAndGroups, FindAccountsAndGroups},
        {SearchTag::AccountsByNameOrCode, FindAccountsByNameOrCode},
        {SearchTag::TradingFinalAccounts, FindTradingFinalAccounts},
        {SearchTag::DistributiveAccounts, FindDistributiveAccounts},
        {SearchTag::FinalAccountsOfCode, FindFinalAccountsOfCode},
        {SearchTag::BalanceSheetAccounts, [](const Search& s) { return PresetFinalAccounts(s, "00"); }},
        {SearchTag::ProfitAndLossAccounts, [](const Search& s) { return PresetFinalAccounts(s, "01"); }},
        {SearchTag::TradingAccounts, [](const Search& s) { return PresetFinalAccounts(s, "02"); }},
        {SearchTag::OperatingAccounts, [](const Search& s) { return PresetFinalAccounts(s, "03"); }},
        {SearchTag::CostCentres, FindCostCentres},
        {SearchTag::CostCentresWithGroups, FindCostCentresWithGroups},
        {SearchTag::AccountingPeriods, FindPeriods},
        {SearchTag::Collations, FindCollations},
    };
}
