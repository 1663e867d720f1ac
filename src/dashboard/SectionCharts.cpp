// The charts of income and expenses from the posted movements, and the rankings of clients, suppliers, items, cost
// centres and account groups. Every amount is in the basic currency, within the user's rights.
#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanConnection.h"
#include "core/sql/WorkTables.h"
#include "dashboard/Sections.h"
#include "documents/queries/ReadRights.h"
#include "documents/queries/ReportCurrency.h"
#include "reports/accounts/PostingSource.h"
#include "reports/controls/Filters.h"
#include "reports/sales/SalesReport.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

#include <QDate>
#include <QJsonArray>

namespace {

enum FuncId
{
    IncomePie = 4,
    ExpensePie = 5,
    IncomeAgainstExpenses = 6,
    IncomeByYear = 7,
    ExpensesByYear = 8,
    BestClients = 9,
    BestVendors = 10,
    BestItems = 14,
    CostCentres = 15,
    AccountGroups = 16,
    CompareClients = 31,
};

constexpr int CostCentresOption = 117;
constexpr int GroupsOption = 119;

QList<int> OptionIds(const Tu_session& session, const char* option)
{
    return IdList::Parse(session.Options->GetOption(QString::fromLatin1(option), {}));
}

// The accounts below each chosen one, without itself.
QList<int> Descendants(const Tu_session& session, const QList<int>& accounts)
{
    QList<int> all;
    for (const int account : accounts) {
        if (account != 0)
            all << session.AccFunctions->Get_Accsons(account);
    }
    return all;
}

int FinalExpenseAccount(Tu_session& session)
{
    return session.Connection->RunSelect("select acc_id from acc_account where acc_code = '01'", 0);
}

// The chosen expense accounts and every leaf under the final account of the expenses.
Sql ExpenseCondition(const QList<int>& chosen, int finalAccount)
{
    return Sql(R"((acc_account.Acc_Id in {} or (acc_account.Acc_Type not in (1, 10, 11) and acc_account.Acc_Sons = 0
                   and acc_account.Acc_FinalAcc = {})))",
               chosen, finalAccount);
}

Sql ExpenseAccounts(const QList<int>& chosen, int finalAccount)
{
    return Sql("and {}", ExpenseCondition(chosen, finalAccount));
}

struct Movements
{
    Movements(Tu_session& session, DateRange dates)
        : Session(session), Postings{.Dates = dates, .State = PostedState::Posted}
    {
    }

    Sql Value() const { return Postings.Value(Session); }
    // With further joins, and the WHERE of the rights, the period and the posted state.
    Sql From(const Sql& joins = {}) const
    {
        return Postings.From() + "join acc_account on acc_account.Acc_Id = acc_moneymoves.MM_Acc_Id" + joins +
               Postings.Where(Session) + RightsConditions(Session, {RowsOf::Accounts});
    }

    Tu_session& Session;
    PostingSource Postings;
};

// This year from the books' start when they began at most 400 days ago, else from the first of January.
DateTime YearStart(const Tu_session& session)
{
    const DateTime start = session.Options->AccFileStartDate;
    const QDate today = Today().ToQDate();
    if (!start.IsZero() && start.ToQDate().daysTo(today) <= 400)
        return start;
    return DateTime::FromDate(today.year(), 1, 1);
}

const Sql Month = "date_sub(mm_date, interval (day(mm_date) - 1) day)";

// The clients of the sales analysis of the period over the bill types of a side, each with its net figure as the
// report gives it: its rights on bills, lines, stores and materials, its returns and discounts. A bill without a client
// counts for none. Held in section_clients (Client_ID, Client_Name, t), t signed by `sign`.
void AnalysedClients(WorkTables& tables, Tu_session& session, DateRange dates, const Sql& side, int sign)
{
    tables.Define("section_clients",
                  "Client_ID int not null, Client_Name varchar(512) not null, t decimal(28,10) not null");
    const IdList types = session.Connection->SelectIds("select BType_ID from bill_type where BType_ID <> -5" + side);
    if (types.isEmpty())
        return;
    const QJsonObject result = Sections::SalesAnalysis(session, SalesGrouping::Client, dates, [&](TJsonHelper& form) {
        form.SetControlValue(BillTypesControl.Name, types.ToText());
    });
    for (const QJsonValue& row : result["DATA"].toArray()) {
        const int client = row["client_id"].toVariant().toInt();
        if (client != 0)
            tables.Execute(Sql("insert into section_clients values ({}, {}, {})", client,
                               row["Client_Name"].toVariant().toString(),
                               Extended(sign * row["netPrice"].toVariant().toDouble())));
    }
}

}  // namespace

void TDC_CompSnapShot_IncomeChart::Setuser_func_params(const QString& value)
{
    TDC_section::Setuser_func_params(value);
    const QJsonObject params = Params();
    cur_id = params["cur"].toVariant().toInt();
    PeriodId = params["periodid"].toVariant().toInt();
    acc_list = IdsOf(params["ids"]);
    inacc_list = IdsOf(params["inids"]);
    outacc_list = IdsOf(params["outids"]);
}

void TDC_CompSnapShot_IncomeChart::DoReport()
{
    Run(true);
}

void TDC_CompSnapShot_IncomeChart::Do_new_Report()
{
    Run(false);
}

void TDC_CompSnapShot_IncomeChart::Run(bool fromOptions)
{
    const int id = user_snap_funcid;
    const QList<int> income = OptionIds(FSession, "MutilSellAccs");
    const QList<int> expenses = OptionIds(FSession, "MutilbuyAccs");
    const auto name = FSession.NameColumn("Acc_Name", "Acc_ename");

    if (id == IncomePie || id == ExpensePie) {
        const QList<int> chosen = fromOptions ? (id == IncomePie ? income : expenses) : acc_list;
        const QList<int> accounts = Descendants(FSession, chosen);
        const int finalAccount = id == ExpensePie ? FinalExpenseAccount(FSession) : 0;
        if (id == IncomePie ? accounts.isEmpty()
                            : (!fromOptions && acc_list.isEmpty()) || (accounts.isEmpty() && finalAccount == 0)) {
            // The income pie's newer form keeps what it showed; the others show nothing.
            if (fromOptions || id == ExpensePie)
                Tq.Close();
            return;
        }
        const Movements moves(FSession, Sections::PeriodDates(FSession, PeriodId));
        const Sql sign = id == IncomePie ? Sql("-") : Sql();
        Tq.SQL = Sql("select {}sum({}) as acc_balance2, {} as Acc_Name", sign, moves.Value(), name) + moves.From();
        Tq.SQL +=
            id == IncomePie ? Sql("and acc_account.Acc_Id in {}", accounts) : ExpenseAccounts(accounts, finalAccount);
        Tq.SQL += "group by acc_account.Acc_Id";
        Tq.SQL += id == IncomePie && fromOptions ? Sql("having acc_balance2 <> 0") : Sql("having acc_balance2 > 0");
        Tq.SQL += "order by acc_balance2 desc, Acc_Name";
        Tq.Open();
        return;
    }

    const Movements moves(FSession, {.From = YearStart(FSession)});
    if (id == IncomeAgainstExpenses) {
        const QList<int> in = Descendants(FSession, fromOptions ? income : inacc_list);
        const QList<int> out = Descendants(FSession, fromOptions ? expenses : outacc_list);
        const Sql isIncome("acc_account.Acc_Id in {}", in);
        Tq.SQL = Sql(R"(select {} as mdate, left(monthname({}), 3) as mdate2, abs(sum(if({}, {}, 0))) as {},
                               abs(sum(if({}, 0, {}))) as {})",
                     Month, Month, isIncome, moves.Value(), Identifier(FSession.Text(4592_tag)), isIncome,
                     moves.Value(), Identifier(FSession.Text(2126_tag)));
        Tq.SQL += moves.From();
        Tq.SQL += Sql("and ({} or {})", isIncome, ExpenseCondition(out, FinalExpenseAccount(FSession)));
        Tq.SQL += Sql("group by {} order by mdate", Month);
        Tq.Open();
        return;
    }

    // 7 and 8: this year's months against the same months of last year, each month once.
    const bool isIncome = id == IncomeByYear;
    const QList<int> accounts = Descendants(FSession, isIncome ? income : expenses);
    const Sql which = isIncome ? Sql("and acc_account.Acc_Id in {}", accounts)
                               : ExpenseAccounts(accounts, FinalExpenseAccount(FSession));
    const Sql sign = isIncome ? Sql("-") : Sql();
    const DateTime start = YearStart(FSession);
    const QDate first = start.ToQDate();
    const DateTime yearBefore = DateTime::FromDate(first.year() - 1, first.month(), first.day());
    Tq.SQL = Sql("select mdate, sum(this_year) as {}, sum(last_year) as {} from (", Identifier(FSession.Text(3072_tag)),
                 Identifier(FSession.Text(4521_tag)));
    Tq.SQL += Sql("select {} as mdate, {}sum({}) as this_year, 0 as last_year", Month, sign, moves.Value()) +
              moves.From() + which + Sql("group by {}", Month);
    if (start != FSession.Options->AccFileStartDate) {
        // The books are older than a year: last year is in them.
        const Movements lastYear(FSession, {.From = yearBefore, .To = start.AddDays(-1)});
        Tq.SQL += Sql("union all select date_add({}, interval 1 year), 0, {}sum({})", Month, sign, lastYear.Value()) +
                  lastYear.From() + which + Sql("group by {}", Month);
    } else if (const QString database = FSession.Options->GetOption("LastYearFile", {}).trimmed();
               !database.isEmpty()) {
        // Last year's file is a database of its own, with its own lists; its name is a name, never SQL.
        const auto table = [&](const char* name) { return Identifier(database, QString::fromLatin1(name)); };
        const QString option =
            FSession.Connection->RunSelect(Sql("select OP_Value from {} where op_Var = {}", table("a_options"),
                                               QString(isIncome ? "MutilSellAccs" : "MutilbuyAccs")),
                                           QString());
        QList<int> listed;
        for (const int account : IdList::Parse(option)) {
            if (account != 0)
                listed << account;
        }
        if (!listed.isEmpty()) {
            const int finalAccount =
                isIncome ? 0
                         : FSession.Connection->RunSelect(
                               Sql("select acc_id from {} where acc_code = '01'", table("acc_account")), 0);
            const ReportCurrency basic(FSession, 0);
            const Sql value(
                "round({}, {})",
                TDc_AccFunctions::CorrectMMValForCurrency(basic.Target(), {.CurBullTbl = "Currency_Bulletin"}),
                FSession.Functions->GetRoundPRiceExtraDigits());
            Tq.SQL += Sql(R"(union all select date_add({}, interval 1 year), 0, {}sum({})
                             from {} as acc_moneymoves join {} as acc_bonds on acc_bonds.Bn_Id = acc_moneymoves.MM_Bn_Id
                             join {} as acc_account on acc_account.Acc_Id = acc_moneymoves.MM_Acc_Id)",
                          Month, sign, value, table("acc_moneymoves"), table("acc_bonds"), table("acc_account"));
            Tq.SQL += TDc_AccFunctions::AddCurrBulletinjoin("acc_moneymoves.mm_Date", basic.Id,
                                                            Sql("{} as Currency_Bulletin", table("currency_bulletin")));
            Tq.SQL += Sql("where acc_moneymoves.per_level <= {}", FSession.user->per_level);
            Tq.SQL += TDc_AccFunctions::AddPostedBnCondition();
            Tq.SQL += Sql("and acc_moneymoves.mm_Date >= {} and acc_moneymoves.mm_Date < {}", DateToSql(yearBefore),
                          DateToSql(start));
            Tq.SQL += isIncome ? Sql("and acc_account.Acc_Id in {}", listed) : ExpenseAccounts(listed, finalAccount);
            Tq.SQL += Sql("group by {}", Month);
        }
    }
    Tq.SQL += ") as y group by mdate order by mdate";
    Tq.Open();
}

QString TDC_CompSnapShot_IncomeChart::AsJson() const
{
    switch (user_snap_funcid) {
    case IncomePie:
    case ExpensePie:
        return ToPie_BarChartJson("Acc_Name", "acc_balance2", "pie");
    case IncomeAgainstExpenses:
        return Sections::ColumnChartJson(*this, "mdate", 2);
    default:
        return Sections::ColumnChartJson(*this, "mdate", 1);
    }
}

QString TDC_CompSnapShot_IncomeChart::get_params_as_JSstring() const
{
    const auto account = [&](int id) {
        return Sections::NameOf(FSession, "acc_account", "Acc_Id", "Acc_Name", "Acc_ename", id);
    };
    QString text =
        TDC_section::get_params_as_JSstring() + JsAssign("sec_cur_id", qint64(cur_id)) +
        JsAssign("sec_cur_name", Sections::NameOf(FSession, "currency", "Cur_id", "Cur_Name", "Cur_Name", cur_id));
    if (user_snap_funcid == IncomeAgainstExpenses)
        return text + Sections::JsList("list1", inacc_list, account) + Sections::JsList("list2", outacc_list, account);
    if (user_snap_funcid == IncomePie || user_snap_funcid == ExpensePie)
        text += JsAssign("sec_period_id", qint64(PeriodId));
    return text + Sections::JsList("list1", acc_list, account);
}

void TDC_CompSnapShot_BestClientsChart::Setuser_func_params(const QString& value)
{
    TDC_section::Setuser_func_params(value);
    const QJsonObject params = Params();
    PeriodId = params["periodid"].toVariant().toInt();
    Count = params["count"].toVariant().toInt();
    cur_id = params["cur"].toVariant().toInt();
    list = IdsOf(params[user_snap_funcid == CostCentres ? "ccs" : "ids"]);
}

void TDC_CompSnapShot_BestClientsChart::DoReport()
{
    if (user_snap_funcid == CostCentres || user_snap_funcid == AccountGroups) {
        list = IdList::Parse(FSession.Options->ReadUserOption(
            user_snap_funcid == CostCentres ? CostCentresOption : GroupsOption, {}, FSession.user->UserID));
    }
    Run(user_snap_funcid == BestItems ? 10 : 5);
}

void TDC_CompSnapShot_BestClientsChart::Do_new_Report()
{
    Run(Count);
}

void TDC_CompSnapShot_BestClientsChart::Run(int limit)
{
    const int id = user_snap_funcid;
    const DateRange dates = Sections::PeriodDates(FSession, PeriodId);
    const Sql billDates = dates.Where("bill.Movement_Date");
    limit = std::max(limit, 0);
    // Opened before the work tables go.
    WorkTables tables(*FSession.Connection);

    switch (id) {
    case BestClients:
    case BestVendors: {
        const Sql side = id == BestClients
                             ? TBc_StorFunctions::AddSellBillTypesConditions({.CheckHaveBond = true})
                             : Sql("and ((BType_iO = 1 and WorkasResturn = 'N') or (BType_iO = -1 and WorkasResturn = "
                                   "'Y'))");
        AnalysedClients(tables, FSession, dates, side, id == BestClients ? 1 : -1);
        Tq.SQL = Sql(R"(select Client_Name, sum(t) as t from section_clients group by Client_ID, Client_Name
                        having t > 0 order by t desc, Client_Name limit {})",
                     limit);
        break;
    }
    case BestItems:
        Tq.SQL = Sql(R"(select {} as Mat_NAme, {} as t
                        from bill join bill_detail on bill_detail.Bill_ID = bill.Bill_ID
                        join bill_type on bill.Bill_Type_ID = bill_type.BType_ID
                        join material on bill_detail.process_material_id = material.Material_id)",
                     FSession.NameColumn("Material_aname", "Material_ename"),
                     TDc_Functions::RoundValSql("sum((bill_detail.Amount + bill_detail.Mat_Gift) "
                                                "* if(bill_detail.Store_From_ID <> 0, 1, -1))",
                                                2));
        Tq.SQL += WhereVisible(FSession, {RowsOf::Bills, RowsOf::BillLines, RowsOf::Materials});
        Tq.SQL += "and bill_type.BType_ID <> -5";
        Tq.SQL += "and ((BType_iO = -1 and WorkasResturn = 'N') or (BType_iO = 1 and WorkasResturn = 'Y'))";
        Tq.SQL += billDates;
        Tq.SQL += Sql("group by material.Material_id having t > 0 order by t desc, Mat_NAme limit {}", limit);
        break;
    case CostCentres: {
        QList<int> centres;
        for (const int centre : list) {
            if (centre != 0)
                centres << FSession.AccFunctions->Get_CCsons(centre);
        }
        if (centres.isEmpty()) {
            Tq.Close();
            return;
        }
        const Movements moves(FSession, dates);
        Tq.SQL = Sql("select -sum({}) as acc_balance2, {} as CC_Name", moves.Value(),
                     FSession.NameColumn("acc_costcenter.CC_Name", "acc_costcenter.CC_eName"));
        Tq.SQL += moves.From("join acc_costcenter on acc_costcenter.cc_id = acc_moneymoves.mm_cc");
        Tq.SQL += RightsConditions(FSession, {RowsOf::CostCentres});
        Tq.SQL += Sql("and acc_costcenter.CC_Id in {}", centres);
        Tq.SQL += "group by acc_costcenter.CC_Id having acc_balance2 <> 0 order by acc_balance2, CC_Name";
        break;
    }
    case AccountGroups: {
        const Movements moves(FSession, dates);
        QList<Sql> selects;
        for (const int group : list) {
            if (group == 0 || !Sections::Visible(FSession, "acc_account", "Acc_Id", group))
                continue;
            const QList<int> below = FSession.AccFunctions->Get_Sons(group);
            if (below.isEmpty())
                continue;
            const QString name = Sections::NameOf(FSession, "acc_account", "Acc_Id", "Acc_Name", "Acc_ename", group);
            selects << Sql("select -sum({}) as acc_balance2, {} as accname", moves.Value(), name) + moves.From() +
                           Sql("and acc_account.Acc_Id in {}", below);
        }
        if (selects.isEmpty())
            return;
        Tq.SQL = Sql::Join(selects, " union all ");
        break;
    }
    case CompareClients: {
        AnalysedClients(tables, FSession, dates, TBc_StorFunctions::AddSellBillTypesConditions({.CheckHaveBond = true}),
                        1);
        // Clients of 2 percent or less of the whole are one slice.
        const Sql share(R"(select Client_ID, Client_Name, t, t * 100 / sum(t) over () as percentage
                           from (select Client_ID, Client_Name, abs(sum(t)) as t from section_clients
                                 where Client_ID in {} group by Client_ID, Client_Name having t > 0) as c)",
                        list);
        const QString other = FSession.Text(3526_tag);
        Tq.SQL = Sql(R"(select if(percentage <= 2, {}, Client_Name) as Client_Name, sum(t) as t,
                               round(sum(percentage), 2) as percentage
                        from ({}) as s
                        group by if(percentage <= 2, 0, Client_ID), if(percentage <= 2, {}, Client_Name)
                        order by t desc, Client_Name)",
                     other, share, other);
        break;
    }
    default:
        Missing();
    }
    Tq.Open();
}

QString TDC_CompSnapShot_BestClientsChart::AsJson() const
{
    switch (user_snap_funcid) {
    case BestItems:
        return ToPie_BarChartJson("Mat_NAme", "t", "bar");
    case CostCentres:
        return ToPie_BarChartJson("CC_Name", "acc_balance2", "bar");
    case AccountGroups:
        return ToPie_BarChartJson("accname", "acc_balance2", "bar");
    case CompareClients:
        return ToPie_BarChartJson("Client_Name", "t", "pie");
    default:
        return ToPie_BarChartJson("Client_Name", "t", "bar");
    }
}

QString TDC_CompSnapShot_BestClientsChart::get_params_as_JSstring() const
{
    const QString base = TDC_section::get_params_as_JSstring();
    const QString period = JsAssign("sec_period_id", qint64(PeriodId));
    const QString count = JsAssign("sec_count", qint64(Count));
    const auto account = [&](int id) {
        return Sections::NameOf(FSession, "acc_account", "Acc_Id", "Acc_Name", "Acc_ename", id);
    };
    switch (user_snap_funcid) {
    case BestItems:
        return base + period + count;
    case CostCentres:
        return base + period + Sections::JsList("list1", list, nullptr);
    case AccountGroups:
        return base + JsAssign("sec_cur_id", qint64(cur_id)) +
               JsAssign("sec_cur_name",
                        Sections::NameOf(FSession, "currency", "Cur_id", "Cur_Name", "Cur_Name", cur_id)) +
               period + Sections::JsList("list1", list, account);
    case CompareClients:
        return base + period + Sections::JsList("list1", list, [&](int id) {
                   return Sections::NameOf(FSession, "client", "Client_ID", "Client_Name", "Client_EName", id);
               });
    default:
        return base + count + period;
    }
}
