#include "reports/accounts/ClientBalancesReport.h"

#include "accounts/AccFunctions.h"
#include "core/QorvanConnection.h"
#include "documents/queries/ReadRights.h"
#include "reports/ReportUnit.h"
#include "reports/accounts/PostingSource.h"
#include "reports/accounts/RunningBalance.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/VoucherOrigin.h"
#include "session/writers/ClientWriters.h"

namespace {

using Accounts = TDc_AccFunctions;

constexpr PeriodControls Dates{.From = "DFrom", .To = "DTo", .Group = "GroupBox2"};
constexpr auto Account = Lookups::Account.Searching(SearchTag::AccountsAndGroups).Reaching(Reach::Itself);
constexpr auto Client = Lookups::Client.Named("Frm_Client").AtLevel(10);
constexpr auto ClientGroup = Lookups::ClientGroup.Named("Frm_CustGrp").AtLevel(10);
constexpr auto Delegate = Lookups::Delegate.Named("frm_del");
constexpr BranchControl Branch{.Level = 20};
constexpr CurrencyControl Currency;

// The closing balance of each side, beside the movements of "Debit" and "Credit": the columns, their tiles and the
// filter's limits name it alike.
constexpr Tag DebitBalances = 1328_tag;
constexpr Tag CreditBalances = 1329_tag;
// The balance net of the uncollected notes is the final one, as its tile is; the tile "Balance" nets the two sides.
constexpr Tag FinalBalance = 155_tag;
// The notes' column and the tile that sums it say that the final balance takes them off, as the statement's tile does,
// so that the tiles read as a sum and each row as well.
constexpr Tag LessOpenNotes = 9437_tag;
constexpr ComparisonControls DebitLimit{"RzPanel_cond1", "CB_MadCon", "ED_MadVal", DebitBalances};
constexpr ComparisonControls CreditLimit{"RzPanel_cond2", "CB_DaeCon", "ED_DaeVal", CreditBalances};

enum ShowOption
{
    OpeningBalance = 1,
    ZeroBalances,
    LastBillDebit,
    LastBillCredit,
    LastReceipt,
    LastPayment,
    Customers,
    Suppliers,
    Contacts,
    RowPerClient,
    OpenNotes,
    OwnCurrency,
};

enum BalanceKind
{
    AnyBalance,
    DebitBalance,
    CreditBalance,
};

// Its columns are the name followed by "mm_Val" and by "Date". Each day is headed by its move, so that no two columns
// share a heading.
struct LastMoveKind
{
    ShowOption Option;
    int Kind;
    const char* Name;
    Tag Document;
    Tag Side;
    Tag Day;
    ColumnType DateType;
};

constexpr LastMoveKind LastMoves[] = {
    {LastBillDebit, MoveKind::BillDebit, "LastMadean", 2335_tag, 79_tag, 9337_tag, ColumnType::Text},
    {LastBillCredit, MoveKind::BillCredit, "LastDaen", 2335_tag, 81_tag, 9338_tag, ColumnType::Text},
    {LastReceipt, MoveKind::CreditOutsideBills, "LastRec", 3311_tag, 29_tag, 9339_tag, ColumnType::Date},
    {LastPayment, MoveKind::DebitOutsideBills, "LastPay", 3311_tag, 28_tag, 9340_tag, ColumnType::Date},
};

bool Shows(const ReportValues& values, ShowOption option)
{
    return values.IsChecked("ch_ShowOptions", option);
}

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Dates.Add(form);
    Account.Add(form);
    Client.Add(form);
    ClientGroup.Add(form);
    Currency.Add(form);
    Branch.Add(form);

    form.Page("TabSheet3", 239_tag);
    AddAddressFrames(form);

    form.Page("TabSheet2", 189_tag);
    form.List("Rb_showacctype", 68_tag,
              form.Items({{23_tag, AnyBalance}, {1326_tag, DebitBalance}, {1325_tag, CreditBalance}}, {AnyBalance}));
    DebitLimit.Add(form);
    CreditLimit.Add(form);
    Delegate.Add(form);
    Lookups::DelegateGroup.Add(form);
    Lookups::CostCentre.Add(form);
    form.OpenGroup("Pnl_ShowOptions", GroupLayout::Box);
    form.CheckList("ch_ShowOptions", 5550_tag,
                   form.Items({{1334_tag, OpeningBalance},
                               {1620_tag, ZeroBalances},
                               {1621_tag, LastBillDebit},
                               {1622_tag, LastBillCredit},
                               {1623_tag, LastReceipt},
                               {1624_tag, LastPayment},
                               {1625_tag, Customers},
                               {1626_tag, Suppliers},
                               {1627_tag, Contacts},
                               {139_tag, RowPerClient},
                               {1628_tag, OpenNotes},
                               {2224_tag, OwnCurrency}},
                              {OpeningBalance, LastBillDebit, LastBillCredit, LastReceipt, LastPayment, Customers,
                               Suppliers, Contacts, RowPerClient}));
    form.CloseGroup();

    form.Page("PageCustomFieldsClient", 194_tag);
    AddCustomFieldFilters(form, CustomCard::Client);
}

ReportColumns ContactColumns()
{
    return {TextColumn("Client_TEL", 619_tag),
            TextColumn("Client_tel2", 620_tag),
            TextColumn("Client_Mobile", 536_tag),
            TextColumn("Client_fax", 621_tag),
            TextColumn("Client_website", 622_tag),
            TextColumn("Client_email", 623_tag),
            TextColumn("Client_Address", 239_tag),
            TextColumn("Client_region", 625_tag),
            TextColumn("Client_street", 627_tag),
            TextColumn("Client_city", 628_tag).CheckedList(),
            TextColumn("Client_country", 626_tag).CheckedList()};
}

ReportColumns Columns(const ReportValues& values)
{
    ReportColumns columns{KeyColumn("MM_Acc_ID"), KeyColumn("client_id"), KeyColumn("Client_accId"),
                          TextColumn("cname", 134_tag).AtLevel(5),
                          AmountColumn("LastBal", 1305_tag).ShowIf(Shows(values, OpeningBalance)),
                          AmountColumn("madeen", 79_tag), AmountColumn("Daen", 81_tag),
                          AmountColumn("MadeanBal", DebitBalances).AtLevel(5),
                          AmountColumn("DaenBal", CreditBalances).AtLevel(5),
                          // Worked out only where the open notes are asked for.
                          AmountColumn("RemainPnVal", LessOpenNotes).ShowIf(Shows(values, OpenNotes)),
                          AmountColumn("WithPnBal", FinalBalance).ShowIf(Shows(values, OpenNotes))};
    for (const LastMoveKind& move : LastMoves) {
        const QString caption = values.Session.Text(move.Document) + u' ' + values.Session.Text(move.Side);
        columns << AmountColumn(QString(move.Name) + "mm_Val", caption).ShowIf(Shows(values, move.Option))
                << ReportColumn{QString(move.Name) + "Date", move.Day, move.DateType}.ShowIf(
                       Shows(values, move.Option));
    }
    columns << TextColumn("Cur_Code", 135_tag).ShowIf(Shows(values, OwnCurrency))
            << AmountColumn("CurBalance", 4115_tag).ShowIf(Shows(values, OwnCurrency));
    for (const ReportColumn& column : ContactColumns())
        columns << column.ShowIf(Shows(values, Contacts));
    return columns + ReportColumns{TextColumn("GrName", 552_tag).Hidden(), TextColumn("del_Name", 190_tag).Hidden(),
                                   AmountColumn("Client_MaxVal", 618_tag).Hidden(),
                                   AmountColumn("client_CreditLimit", 8574_tag).Hidden()};
}

Sql ClientItems(const ReportValues& values, const ReportCurrency& currency)
{
    const Tu_session& session = values.Session;
    const Sql name = session.NameColumn("Client_Name", "Client_EName");
    const auto limit = [&](const Sql& column) {
        const AmountColumns amount{column, "currency.Cur_id", "currency.Cur_Equal"};
        return Sql(
            "{} as {}",
            TDc_Functions::RoundValSql(Accounts::CorrectFieldCurrency(amount, currency.Target(), WithoutBulletin),
                                       session.Functions->GetRoundPriceDigits()),
            column);
    };
    QList<Sql> items{"min(MM_Acc_Id) as MM_Acc_ID, client.client_id, ifnull(Group_Name, '') as GrName",
                     Shows(values, RowPerClient) ? Sql("{} as cname, 0 as Client_accId", name)
                                                 : Sql("concat({}, '-', {}) as cname, client_accs.Client_accId", name,
                                                       ClientAccountKindShown(session, "Client_acc_Type")),
                     Sql("{} as del_Name", session.NameColumn("del_Name", "del_EName")), limit("Client_MaxVal"),
                     limit("client_CreditLimit")};
    if (Shows(values, Contacts)) {
        for (const ReportColumn& column : ContactColumns())
            items << Sql("{}", Identifier("client", column.Field));
    }
    return Sql::Join(items);
}

Sql SumItems(const ReportValues& values, const PostingSource& postings, const ShownPostings& shown)
{
    const Sql value = postings.Value(values.Session);
    const Sql earlier = postings.IsOpening();
    Sql items(R"(sum(if(not {} and {}, {}, 0)) as madeen, sum(if(not {} and {}, -{}, 0)) as Daen,
                 sum(if({}, {}, 0)) as LastBal, sum({}) as TotBal)",
              earlier, shown.Debit, shown.Value, earlier, shown.Credit, shown.Value, earlier, value, value);
    if (Shows(values, OwnCurrency))
        items += Sql(", sum({}) as CurBalance, currency.Cur_Code",
                     Accounts::PostingAsCounted(*values.Session.Functions,
                                                Accounts::CorrectMMValForCurrency(
                                                    {"currency.Cur_id", "currency.Cur_Equal"}, {.CurBullTbl = "own"}),
                                                "currency.Cur_id"));
    return items;
}

Sql ClientJoins(const ReportValues& values)
{
    const Sql subAccount = "join client_accs on client_accs.Client_accId = acc_moneymoves.Client_accid";
    Sql joins =
        values.Session.Options->UseSameAccForClients
            ? subAccount + "join client on client.client_id = client_accs.client_id"
            : "join client on client.client_acc_id = MM_Acc_Id" + SqlIf(!Shows(values, RowPerClient), subAccount);
    joins += R"(join acc_account on acc_account.Acc_Id = MM_Acc_Id
                join currency on currency.Cur_id = client.Cur_Id
                left join cust_group on cust_group.ID = client.ID_GROUP
                left join delegate on delegate.del_ID = client.salesman_id)";
    return joins + SqlIf(Shows(values, OwnCurrency),
                         Accounts::AddCurrBulletinjoin("mm_Date", "currency.Cur_id", "Currency_Bulletin own"));
}

// A delegate without clients of his own is looked for on the bills and postings instead.
Sql WhereDelegate(const ReportValues& values)
{
    const IdFilter delegate = Delegate.Read(values);
    if (!delegate || values.Session.Connection->CheckIfQueryHaveResult(
                         Sql("select 1 from client where salesman_id = {} limit 1", delegate.Id())))
        return delegate.Where("client.salesman_id");
    return delegate.Where(Sql("ifnull((select bill.Del_id from bill where Bn_Orgin2 = {} and Bill_ID = Bn_OrginId), "
                              "mm_delid)",
                              VoucherOrigin::Bill));
}

Sql WhereClients(const ReportValues& values)
{
    Sql where = RightsConditions(values.Session, {RowsOf::Clients}) + WhereDelegate(values);
    where += Client.Read(values).Where("client.client_id") + ClientGroup.Read(values).Where("client.ID_GROUP");
    where += Lookups::DelegateGroup.Read(values).Where("delegate.del_group_id");
    where += SqlIf(!Shows(values, Customers), "and client.IsSuplier <> 'N'");
    where += SqlIf(!Shows(values, Suppliers), "and client.IsSuplier <> 'Y'");
    for (const QString part : {"street", "region", "city", "country"}) {
        if (const QString text = values.Text("frm_" + part); !text.isEmpty())
            where += Sql("and {} = {}", Identifier("client", "Client_" + part), text);
    }
    return where + GetCustomFieldsConditionByCat(values, "PageCustomFieldsClient");
}

// The limit on credit balances is compared with the signed balance.
Sql HavingBalance(const ReportValues& values)
{
    const Sql balance = TDc_Functions::RoundValSql("TotBal", 2);
    const int kind = values.Integer("Rb_showacctype");
    Sql having = "having true" + SqlIf(!Shows(values, ZeroBalances), Sql("and {} <> 0", balance));
    having += SqlIf(kind == DebitBalance, Sql("and {} >= 0", balance));
    having += SqlIf(kind == CreditBalance, Sql("and {} <= 0", balance));
    having += Clause(Sql("and {} > 0", balance), DebitLimit.Where(values, balance));
    return having + Clause(Sql("and {} < 0", balance), CreditLimit.Where(values, balance));
}

// What the final select reads beside the balances.
struct SideTables
{
    Sql Items;
    Sql Joins;
};

void AddLastMoves(ReportPlan& plan, SideTables& sides, const ReportValues& values, const PostingSource& postings)
{
    const Tu_session& session = values.Session;
    LastMoveFilter filter{.FrmDate = postings.Dates.From,
                          .todate = postings.Dates.To,
                          .Cur_id = postings.Currency.Id,
                          .CurEqual = postings.Currency.Rate,
                          .Ccid = Lookups::CostCentre.Read(values).Id(),
                          .GroupByAcc = true,
                          .GroupByClientAccId = !Shows(values, RowPerClient),
                          .GroupByClientId = session.Options->UseSameAccForClients,
                          .Conditions = RightsConditions(session, {RowsOf::Vouchers, RowsOf::Postings}) +
                                        "and MM_Acc_Id in (select tbl_TEMP.MM_Acc_ID from tbl_TEMP)"};
    for (const LastMoveKind& move : LastMoves) {
        if (!Shows(values, move.Option))
            continue;
        const auto named = [&](const char* suffix) { return Sql("{}", Identifier(QString(move.Name) + suffix)); };
        const Sql table = named("_TEMP");
        filter.AccMtype = move.Kind;
        plan.Table(table, session.AccFunctions->LastMovesSelect(filter),
                   "key (MM_Acc_Id, Client_accid)" + SqlIf(filter.GroupByClientId, ", key (Client_id)"));
        sides.Items += Sql(", {}.mDate as {}, abs({}.mm_Val) as {}", table, named("Date"), table, named("mm_Val"));
        sides.Joins += Sql("left join {} on {}.MM_Acc_Id = tbl_TEMP.MM_Acc_ID", table, table);
        sides.Joins += SqlIf(filter.GroupByClientAccId, Sql("and {}.Client_accid = tbl_TEMP.Client_accId", table));
        sides.Joins += SqlIf(filter.GroupByClientId, Sql("and {}.Client_id = tbl_TEMP.client_id", table));
    }
}

void AddOpenNotes(ReportPlan& plan, SideTables& sides, const Tu_session& session, const PostingSource& postings)
{
    const bool byClient = session.Options->UseSameAccForClients;
    plan.Table("Notes_TEMP",
               session.AccFunctions->OpenNotesSelect({.CurId = postings.Currency.Id,
                                                      .BrId = postings.Branch.Id(),
                                                      .CurEqual = postings.Currency.Rate,
                                                      .groupByClientId = byClient,
                                                      .Conditions = RightsConditions(session, {RowsOf::PaperNotes})}),
               "key (accid)" + SqlIf(byClient, ", key (Client_id)"));
    // Of the sub-accounts that share the notes only the first shows them, so that the total counts them once.
    const Sql open = R"(if(row_number() over (partition by tbl_TEMP.MM_Acc_ID, tbl_TEMP.client_id
                                              order by tbl_TEMP.Client_accId) = 1,
                           ifnull(Notes_TEMP.RemainPnVal, 0), 0))";
    sides.Items += Sql(", {} as RemainPnVal, TotBal - {} as WithPnBal", open, open);
    sides.Joins += "left join Notes_TEMP on Notes_TEMP.accid = tbl_TEMP.MM_Acc_ID" +
                   SqlIf(byClient, "and Notes_TEMP.Client_id = tbl_TEMP.client_id");
}

void Fill(ReportResult& result, const ReportRows& rows)
{
    // The days of the last bills are texts, written in the company's date picture as the report's other days are.
    const auto days = [&](const Row& row, QJsonObject& written) {
        for (const LastMoveKind& move : LastMoves) {
            const QString field = QString(move.Name) + "Date";
            if (move.DateType == ColumnType::Text && written.contains(field))
                written[field] = result.Session.Functions->Date2Str(row[field].AsDateTime());
        }
    };
    const TRepTotals sums =
        result.QryRepToJsonByCol(rows.Main, {.columnsumtotal = {{"MadeanBal"}, {"DaenBal"}, {"RemainPnVal"}},
                                             .addtotalssumtojson = false,
                                             .generalpro = days});
    const Extended balance = sums[0].res - sums[1].res;
    result.AddTotal("madean", DebitBalances, sums[0].res);
    result.AddTotal("daen", CreditBalances, sums[1].res);
    result.AddTotal("balance", 82_tag, balance);
    if (rows.Main.FieldIndex("RemainPnVal") >= 0) {
        result.AddTotal("uncollectedpn", LessOpenNotes, sums[2].res);
        result.AddTotal("finalbal", FinalBalance, balance - sums[2].res);
    }
}

ReportPlan Plan(const ReportValues& values)
{
    ReportPlan plan;
    const PostingSource postings{.Currency = Currency.Read(values),
                                 .Dates = Dates.Read(values),
                                 .WithOpening = Shows(values, OpeningBalance),
                                 .Branch = Branch.Read(values),
                                 .State = PostedState::Posted,
                                 .Conditions = WhereAccountTree(plan, Account.Read(values).Chosen) +
                                               Lookups::CostCentre.Read(values).Where("MM_CC")};
    const Sql where = postings.Where(values.Session) + WhereClients(values);
    const ShownPostings shown = ShowPostings(plan, values.Session, postings, ClientJoins(values), where);
    Sql balances("select {}, {}", ClientItems(values, postings.Currency), SumItems(values, postings, shown));
    balances += postings.From() + ClientJoins(values) + shown.Join + where;
    balances += "group by client.client_id" + SqlIf(!Shows(values, RowPerClient), ", client_accs.Client_accId");
    plan.Table("tbl_TEMP", balances + HavingBalance(values));

    SideTables sides;
    AddLastMoves(plan, sides, values, postings);
    if (Shows(values, OpenNotes))
        AddOpenNotes(plan, sides, values.Session, postings);
    plan.Select = Sql(R"(select tbl_TEMP.*, greatest(TotBal, 0) as MadeanBal, greatest(-TotBal, 0) as DaenBal {}
                         from tbl_TEMP {}
                         order by tbl_TEMP.client_id, tbl_TEMP.Client_accId)",
                      sides.Items, sides.Joins);
    plan.Fill = Fill;
    return plan;
}

}  // namespace

ReportUnit ClientsBalReport()
{
    return {.Id = 187,
            .Name = 1619_tag,
            .Form = Form,
            .Columns = Columns,
            .Plan = Plan,
            .ScreenControls =
                Dates.Names() + QStringList{Client.Name, ClientGroup.Name, Currency.Name, Branch.Name, DebitLimit.Group,
                                            DebitLimit.List, CreditLimit.Group, CreditLimit.List}};
}
