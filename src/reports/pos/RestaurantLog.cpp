#include "reports/pos/RestaurantLog.h"

#include "catalogue/stock/StorFunctions.h"
#include "reports/ReportRights.h"
#include "reports/controls/Lists.h"
#include "reports/pos/PosControls.h"
#include "reports/sales/BillSource.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"

namespace {

enum class LogShape
{
    LogOnly,          // the tables that were added
    Bills,            // each row with its bill
    Items,            // and with its item
    TemporaryTables,  // a row for each temporary table, with its opening and closing
};

// What a report's own fields are made of.
struct LogQuery
{
    // Into the report's currency. A row without a bill counts as currency 1 at rate 1 unless `bare`. A row whose bill
    // the user may not see is still in that bill's currency, so it is converted at the logged bill's rate.
    Sql Converted(const Sql& value) const
    {
        const BillCurrencyColumns columns =
            Bare ? BillCurrencyColumns{}
                 : BillCurrencyColumns{"ifnull(logged_bill.Cur_Id, 1)", "ifnull(logged_bill.Cur_Equal, 1)"};
        return TBc_StorFunctions::CorrectBillValForCurrency(Filter.Currency.Id, Filter.Currency.Rate, value, columns);
    }

    // The user text of each value, and null for any other.
    Sql Cases(const Sql& column, const QList<std::pair<int, Tag>>& texts) const
    {
        Sql sql("case {}", column);
        for (const auto& [value, text] : texts)
            sql += Sql("when {} then {}", value, Session.Text(text));
        return sql + "end";
    }

    const Tu_session& Session;
    const RestaurantLogFilter& Filter;
    bool Bare;
};

// A column of the result and what fills it.
struct LogField
{
    ReportColumn Column;
    std::function<Sql(const LogQuery&)> Value;
};

// A report's own list on the page of other options.
struct LogChoice
{
    const char* Name;
    QList<ReportChoice> Items;
    std::function<Sql(int value)> Where;  // for a value that is not 0
};

struct RestaurantLog
{
    int Id;
    Tag Name;
    IdList Actions;
    LogShape Shape;
    QList<LogField> Fields = {};  // between the waiter and the time
    std::optional<LogChoice> Choice = {};
    bool BareCurrency = false;
    bool MovesToTable = false;  // rml_newtbid names a second table
    int PartyLevel = 30;        // of the client and the waiter
    int BillNumberLevel = 30;
    int TableLevel = 5;
    int DatesLevel = 10;
};

constexpr CurrencyControl Currency;
constexpr BranchControl Branch{.Level = 20};
using PosControls::Admin;
constexpr int Period9 = 9;

bool ReadsBills(const RestaurantLog& log)
{
    return log.Shape == LogShape::Bills || log.Shape == LogShape::Items;
}

PeriodControls Dates(const RestaurantLog& log)
{
    return {.Level = log.DatesLevel};
}

void AddForm(ReportForm& form, const RestaurantLog& log)
{
    // Only some of the logs offer a client, a currency and a range of numbers; the others read them as missing.
    form.Lacks({"F_Client", "Frm_Currency", "edt_FrmBillTid", "edt_ToBillTid"});
    form.Page("TabSheet1", 133_tag);
    Dates(log).Add(form);
    if (ReadsBills(log)) {
        Lookups::Client.AtLevel(log.PartyLevel).Add(form);
        Lookups::Waiter.AtLevel(log.PartyLevel).Add(form);
        Currency.Add(form);
    } else {
        Lookups::Waiter.AtLevel(30).Add(form);
        form.Integer("Edt_Tbid", 184_tag, 0, {.Level = log.TableLevel});
    }
    Lookups::User.Add(form);
    Admin.Add(form);
    Branch.Add(form);
    if (!ReadsBills(log))
        return;

    form.Page("TabOtherOptions", 143_tag);
    if (log.Choice)
        form.List(log.Choice->Name, 251_tag, form.Items(log.Choice->Items, {0}));
    PosControls::AddBillNumbers(form, log.BillNumberLevel);
    form.Integer("Edt_Tbid", 184_tag, 0, {.Level = log.TableLevel});
}

RestaurantLogFilter ReadFilter(const ReportValues& values, const RestaurantLog& log)
{
    return {.Dates = Dates(log).Read(values),
            .Currency = Currency.Read(values),
            .Waiter = values.Integer(Lookups::Waiter.Name),
            .Client = values.Integer(Lookups::Client.Name),
            .Branch = Branch.Read(values),
            .User = values.Integer(Lookups::User.Name),
            .FromBill = PosControls::FromBill(values),
            .ToBill = PosControls::ToBill(values),
            .TableCode = values.Integer("Edt_Tbid"),
            .Admin = values.Integer(Admin.Name),
            .Choice = log.Choice ? values.Integer(log.Choice->Name) : 0};
}

Sql WhereTableCode(const RestaurantLogFilter& filter)
{
    return SqlIf(filter.TableCode != 0, Sql("and tb.TB_Code = {}", QString::number(filter.TableCode)));
}

// The conditions on the log's own columns; `log` is the alias of the row that is read.
Sql WhereLogRow(const RestaurantLogFilter& filter, const Sql& log)
{
    const auto column = [&](const char* name) { return Sql("{}.{}", log, Identifier(name)); };
    Sql sql = filter.Dates.Where(column("rml_datetime"));
    sql += SqlIf(filter.User != 0, Sql("and {} = {}", column("rml_userid"), filter.User));
    sql += SqlIf(filter.Delegate != 0, Sql("and {} = {}", column("rml_delid"), filter.Delegate));
    sql += SqlIf(filter.Waiter != 0, Sql("and {} = {}", column("rml_garsonid"), filter.Waiter));
    return sql + SqlIf(filter.Admin != 0, Sql("and {} = {}", column("rml_adminid"), filter.Admin));
}

// A row of the log belongs to the branch of its bill, or else to that of its table's section. The user sees no row
// beyond the login branch.
Sql WhereVisibleRow(const Tu_session& session, const RestaurantLogFilter& filter)
{
    const Sql branch("ifnull(logged_bill.bill_brid, section.sec_brid)");
    return session.Branch->addbranshConditionToSql(branch) + filter.Branch.Where(branch);
}

Sql WhereBillRow(const RestaurantLogFilter& filter)
{
    Sql sql = SqlIf(filter.Client != 0, Sql("and bill.Client_ID = {}", filter.Client));
    sql += SqlIf(filter.FromBill > 0, Sql("and bill.bill_tid >= {}", filter.FromBill));
    return sql + SqlIf(filter.ToBill > 0, Sql("and bill.bill_tid <= {}", filter.ToBill));
}

Sql Joins(const Tu_session& session, const RestaurantLog& log, const RestaurantLogFilter& filter)
{
    const Sql names = Sql(R"(left join garcon on garcon.garcon_ID = res_activitylog.rml_garsonid
                             left join user_permissions on user_permissions.User_Permissions_ID = res_activitylog.rml_userid
                             left join user_permissions user_permissions2
                                  on user_permissions2.User_Permissions_ID = res_activitylog.rml_adminid)");
    const Sql tables(R"(left join tb on tb.TB_ID = res_activitylog.rml_tbid
                        left join section on section.Sec_ID = tb.TB_SecID)");
    if (!ReadsBills(log))
        return tables + names;
    Sql sql = PosControls::JoinLoggedBill(session, "res_activitylog.rml_bill_uuid");
    sql += "left join bill_type on bill_type.BType_ID = bill.Bill_Type_ID";
    sql += filter.Currency.Join("logged_bill.Movement_Date") + tables;
    sql += SqlIf(log.MovesToTable, "left join tb tb2 on tb2.TB_ID = res_activitylog.rml_newtbid");
    sql += JoinBillClient(session);
    sql += names;
    // The rights over a material decide whether it is joined, as those over a bill do.
    return sql + SqlIf(log.Shape == LogShape::Items,
                       Sql("left join material on material.Material_id = res_activitylog.rml_matid {}",
                           RightsConditions(session, {RowsOf::Materials})));
}

Sql LogRows(const Tu_session& session, const RestaurantLog& log, const RestaurantLogFilter& filter, const Sql& columns)
{
    Sql sql("select {} from res_activitylog", columns);
    sql += Joins(session, log, filter);
    sql += Sql("where res_activitylog.rml_recordtype in {}", log.Actions);
    sql += WhereLogRow(filter, "res_activitylog") + WhereTableCode(filter);
    if (ReadsBills(log))
        sql += WhereBillRow(filter) + WhereVisibleRow(session, filter);
    else
        sql += session.Branch->addbranshConditionToSql("section.sec_brid") + filter.Branch.Where("section.sec_brid");
    if (log.Choice && filter.Choice != 0)
        sql += log.Choice->Where(filter.Choice);
    return sql;
}

Sql Select(const Tu_session& session, const RestaurantLog& log, const RestaurantLogFilter& filter)
{
    const LogQuery query{session, filter, log.BareCurrency};
    QList<Sql> columns;
    if (ReadsBills(log)) {
        columns << "bill.Bill_ID"
                << Sql("{} as btype_name", session.NameColumn("bill_type.BType_Name", "bill_type.BType_EName"))
                << Sql("{} as Client_Name", session.NameColumn("client.Client_Name", "client.Client_EName"))
                << "bill.bill_tid";
    } else {
        columns << "section.Sec_Name";
    }
    columns << "tb.TB_Code as tb_code"
            << Sql("{} as garcon_Name", session.NameColumn("garcon.garcon_Name", "garcon.garcon_EName"));
    for (const LogField& field : log.Fields)
        columns << Sql("{} as {}", field.Value(query), Identifier(field.Column.Field));
    columns << "res_activitylog.rml_datetime"
            << "res_activitylog.rml_pcname as pcname" << Sql("{} as User", TBC_user::ShownNameColumn(session))
            << Sql("{} as admin", TBC_user::ShownNameColumn(session, "user_permissions2"));
    return LogRows(session, log, filter, Sql::Join(columns)) + "order by res_activitylog.ral_id";
}

// The temporary tables, each with the log rows of its opening and its closing and the number of its bills.
Sql TemporaryTables(const Tu_session& session, const RestaurantLogFilter& filter)
{
    Sql sql(R"(select tb.TB_Code as tb_code, section.Sec_Name, {} as garcon_Name, {} as closegarcon_Name,
                      res_activitylog.rml_datetime, res_activitylog.rml_pcname as pcname,
                      user_permissions.Name as User, user_permissions2.Name as admin,
                      count(distinct bill.Bill_ID) as BillCount,
                      res_closeactivitylog.rml_datetime as closerml_datetime,
                      res_closeactivitylog.rml_pcname as closepcname, user_closepermissions.User_Name as closeUser
               from tb
               left join section on section.Sec_ID = tb.TB_SecID
               left join {} on bill.TB_ID = tb.TB_ID {}
               left join res_activitylog on res_activitylog.rml_tbid = tb.TB_ID and res_activitylog.rml_recordtype = {}
               left join garcon on garcon.garcon_ID = res_activitylog.rml_garsonid
               left join user_permissions on user_permissions.User_Permissions_ID = res_activitylog.rml_userid
               left join res_activitylog res_closeactivitylog
                    on res_closeactivitylog.rml_tbid = tb.TB_ID and res_closeactivitylog.rml_recordtype = {}
               left join garcon garconclose on garconclose.garcon_ID = res_closeactivitylog.rml_garsonid
               left join user_permissions user_closepermissions
                    on user_closepermissions.User_Permissions_ID = res_closeactivitylog.rml_userid
               left join user_permissions user_permissions2
                    on user_permissions2.User_Permissions_ID = res_activitylog.rml_adminid
               where tb.Tb_Temp = 1)",
            session.NameColumn("garcon.garcon_Name", "garcon.garcon_EName"),
            session.NameColumn("garconclose.garcon_Name", "garconclose.garcon_EName"),
            BillTables::OfPointOfSale(session).Bills, RightsConditions(session, {RowsOf::Bills}),
            RestaurantAction::TableOpened, RestaurantAction::TableClosed);
    sql += WhereTableCode(filter) + filter.Dates.Where("res_activitylog.rml_datetime");
    sql += SqlIf(filter.User != 0, Sql("and res_activitylog.rml_userid = {}", filter.User));
    sql += SqlIf(filter.Admin != 0, Sql("and res_activitylog.rml_adminid = {}", filter.Admin));
    sql += session.Branch->addbranshConditionToSql("section.sec_brid") + filter.Branch.Where("section.sec_brid");
    return sql + "group by tb.TB_ID order by res_activitylog.rml_datetime, tb.TB_ID";
}

ReportColumns Columns(const RestaurantLog& log)
{
    const ReportColumn time = TextColumn("rml_datetime", 6851_tag).AtLevel(5);
    const ReportColumn waiter = TextColumn("garcon_Name", 192_tag).AtLevel(5);
    const ReportColumn table = TextColumn("tb_code", 1787_tag).AtLevel(5);
    const ReportColumn section = TextColumn("Sec_Name", 256_tag);
    const ReportColumn user = TextColumn("User", 60_tag).CheckedList();
    const ReportColumn admin = TextColumn("admin", 1295_tag).CheckedList();
    const ReportColumn computer = TextColumn("pcname", 2418_tag).CheckedList();
    switch (log.Shape) {
    case LogShape::LogOnly:
        return {table, section, time, waiter, user, admin, computer};
    case LogShape::TemporaryTables:
        // A table's row names who opened it and who closed it, each in a column of its own.
        return {table,
                section,
                TextColumn("garcon_Name", 9429_tag).AtLevel(5),
                TextColumn("rml_datetime", 9430_tag).AtLevel(5),
                TextColumn("User", 9431_tag).CheckedList(),
                TextColumn("pcname", 9432_tag).CheckedList(),
                TextColumn("BillCount", 198_tag),
                TextColumn("closegarcon_Name", 9433_tag).AtLevel(5),
                TextColumn("closerml_datetime", 7071_tag).AtLevel(5),
                TextColumn("closeUser", 9434_tag).CheckedList(),
                admin,
                TextColumn("closepcname", 9435_tag).CheckedList()};
    case LogShape::Bills:
    case LogShape::Items:
        break;
    }
    ReportColumns columns{KeyColumn("bill_id"),
                          table,
                          TextColumn("bill_tid", 176_tag),
                          TextColumn("btype_name", 178_tag),
                          TextColumn("Client_Name", 134_tag),
                          waiter};
    for (const LogField& field : log.Fields)
        columns << field.Column;
    return columns << time << user << admin << computer;
}

ReportPlan Plan(const ReportValues& values, const RestaurantLog& log)
{
    const RestaurantLogFilter filter = ReadFilter(values, log);
    ReportPlan plan;
    plan.Select = log.Shape == LogShape::TemporaryTables ? TemporaryTables(values.Session, filter)
                                                         : Select(values.Session, log, filter);
    return plan;
}

ReportUnit Unit(const RestaurantLog& log)
{
    return {.Id = log.Id,
            .Name = log.Name,
            .Form = [log](ReportForm& form) { AddForm(form, log); },
            .Columns = [log](const ReportValues&) { return Columns(log); },
            .Plan = [log](const ReportValues& values) { return Plan(values, log); }};
}

// The fields that several reports share.
Sql Plain(const char* column)
{
    return Sql("res_activitylog.{}", Identifier(column));
}

LogField Shown(ReportColumn column, const char* logColumn)
{
    return {std::move(column), [logColumn](const LogQuery&) { return Plain(logColumn); }};
}

LogField Converted(ReportColumn column, Sql value)
{
    return {std::move(column), [value](const LogQuery& query) { return query.Converted(value); }};
}

const LogField ItemName{TextColumn("mat_name", 52_tag).AtLevel(5), [](const LogQuery& query) {
                            return query.Session.NameColumn("material.Material_aname", "material.Material_ename");
                        }};
const Sql ItemValue("res_activitylog.rml_oldval * res_activitylog.rml_Qnt");

LogField ItemNameAtLevel(int level)
{
    LogField field = ItemName;
    field.Column = field.Column.AtLevel(level);
    return field;
}

// The quantity, gift, price and value of an item's row.
QList<LogField> ItemLine(ColumnType quantities)
{
    const auto quantity = [&](const char* field, Tag text) {
        return ReportColumn{.Field = field, .Text = text, .Type = quantities};
    };
    return {ItemName, Shown(quantity("Qnt", 128_tag).AtLevel(5), "rml_Qnt"),
            Shown(quantity("Gift", 3004_tag), "rml_giftqnt"),
            Converted(AmountColumn("sprice", 2782_tag), Plain("rml_oldval")),
            Converted(AmountColumn("total", 3037_tag), ItemValue)};
}

// The bill's total, 0 for a user below the level of its type.
LogField BillTotal(ReportColumn column)
{
    return {std::move(column), [](const LogQuery& query) {
                return query.Converted(
                    Sql("if(bill_type.per_level <= {}, bill.total, 0)", query.Session.user->per_level));
            }};
}

const QList<RestaurantLog>& Logs()
{
    using namespace RestaurantAction;
    static const QList<RestaurantLog> logs{
        {.Id = 725,
         .Name = 9641_tag,
         .Actions = {BillPrinted},
         .Shape = LogShape::Bills,
         .Fields = {BillTotal(AmountColumn("total", 3037_tag).AtLevel(5)),
                    {TextColumn("OnPrintStat", 2594_tag),
                     [](const LogQuery& query) {
                         return query.Cases("res_activitylog.rml_billstat",
                                            {{1, 3365_tag}, {2, 4766_tag}, {3, 6471_tag}, {4, 1114_tag}});
                     }}},
         .Choice = LogChoice{"Cb_OnPrintstat",
                             {{181_tag, 0}, {4766_tag, 2}, {6471_tag, 3}, {1114_tag, 4}},
                             [](int state) { return Sql("and res_activitylog.rml_billstat = {}", state); }},
         .BareCurrency = true,
         .BillNumberLevel = 20,
         .TableLevel = 10},
        {.Id = 726,
         .Name = 9642_tag,
         .Actions = {PriceChanged},
         .Shape = LogShape::Items,
         .Fields = {ItemName, Shown(TextColumn("oldprice", 8224_tag).AtLevel(5), "rml_oldval"),
                    Shown(TextColumn("newprice", 8225_tag).AtLevel(5), "rml_newval")}},
        {.Id = 727,
         .Name = 9643_tag,
         .Actions = {TableSplit, TableJoined},
         .Shape = LogShape::Bills,
         .Fields = {Shown(IntegerColumn("PersonCount", 2243_tag).AtLevel(5), "rml_Qnt"),
                    {TextColumn("Operationcap", 2288_tag),
                     [](const LogQuery& query) {
                         return query.Cases("res_activitylog.rml_recordtype",
                                            {{TableSplit, 1248_tag}, {TableJoined, 1249_tag}});
                     }}},
         .Choice = LogChoice{"Cb_OperationType",
                             {{181_tag, 0}, {1248_tag, 1}, {1249_tag, 2}},
                             [](int kind) {
                                 return Sql("and res_activitylog.rml_recordtype = {}",
                                            kind == 1 ? TableSplit : TableJoined);
                             }},
         .BareCurrency = true},
        {.Id = 728,
         .Name = 9644_tag,
         .Actions = {TableChanged},
         .Shape = LogShape::Bills,
         .Fields = {Converted(AmountColumn("total", 3037_tag).AtLevel(5), Plain("rml_billval")),
                    {TextColumn("TbStat", 2594_tag).AtLevel(5),
                     [](const LogQuery& query) {
                         return query.Cases("res_activitylog.rml_billstat", {{1, 3365_tag}, {2, 4766_tag}});
                     }}},
         .PartyLevel = FullDetail},
        {.Id = 729,
         .Name = 9645_tag,
         .Actions = {ItemMoved},
         .Shape = LogShape::Items,
         .Fields = ItemLine(ColumnType::Text) + QList<LogField>{{TextColumn("newtb_code", 4127_tag).AtLevel(5),
                                                                 [](const LogQuery&) { return Sql("tb2.TB_Code"); }}},
         .MovesToTable = true},
        {.Id = 730, .Name = 9646_tag, .Actions = {TableOpened}, .Shape = LogShape::LogOnly, .TableLevel = FullDetail},
        {.Id = 731, .Name = 9647_tag, .Actions = {TableOpened, TableClosed}, .Shape = LogShape::TemporaryTables},
        {.Id = 732,
         .Name = 9648_tag,
         .Actions = {CloseUndone},
         .Shape = LogShape::Bills,
         .Fields = {Converted(AmountColumn("total", 3037_tag).AtLevel(5), Plain("rml_billval")),
                    Converted(AmountColumn("totalAfter", 1402_tag).AtLevel(5), "bill.total")},
         .BareCurrency = true,
         .DatesLevel = 20},
        {.Id = 733,
         .Name = 9660_tag,
         .Actions = {ItemDeleted},
         .Shape = LogShape::Items,
         .Fields = ItemLine(ColumnType::Text)},
        {.Id = 734,
         .Name = 9649_tag,
         .Actions = {ItemAdded},
         .Shape = LogShape::Items,
         .Fields = ItemLine(ColumnType::Amount) + QList<LogField>{Shown(TextColumn("note", 105_tag), "rml_note")},
         .Choice = LogChoice{"Cb_ItemsType",
                             {{181_tag, 0}, {502_tag, 1}, {4339_tag, 2}},
                             [](int kind) {
                                 return kind == 1 ? Sql("and res_activitylog.rml_Qnt != 0")
                                                  : Sql("and res_activitylog.rml_giftqnt != 0");
                             }},
         .BareCurrency = true},
        // Quantities, so they are not converted like money.
        {.Id = 735,
         .Name = 9650_tag,
         .Actions = {QuantityChanged},
         .Shape = LogShape::Items,
         .Fields = {ItemNameAtLevel(FullDetail), Shown(AmountColumn("oldQnt", 8226_tag).AtLevel(5), "rml_oldval"),
                    Shown(AmountColumn("newQnt", 8227_tag).AtLevel(5), "rml_newval")}},
    };
    return logs;
}

const RestaurantLog& DeletedItems()
{
    return *std::ranges::find(Logs(), 733, &RestaurantLog::Id);
}

}  // namespace

Sql DeletedItemsValue(const Tu_session& session, const RestaurantLogFilter& filter)
{
    const RestaurantLog& log = DeletedItems();
    const LogQuery query{session, filter, log.BareCurrency};
    return Sql("({})", LogRows(session, log, filter, Sql("ifnull(sum({}), 0)", query.Converted(ItemValue))));
}

ReportUnits RestaurantLogReports()
{
    ReportUnits units;
    for (const RestaurantLog& log : Logs())
        units.push_back(Unit(log));
    return units;
}
