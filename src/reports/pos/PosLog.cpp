#include "reports/pos/PosLog.h"

#include "catalogue/stock/StorFunctions.h"
#include "reports/ReportRights.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lookups.h"
#include "reports/pos/PosControls.h"
#include "reports/sales/BillSource.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"

namespace {

constexpr PeriodControls Dates;
constexpr CurrencyControl Currency;
constexpr BranchControl Branch{.Level = 20};
constexpr auto Client = Lookups::Client;
using PosControls::Admin;
using PosControls::PointOfSale;
constexpr const char* ReturnKind = "Cb_RetType";

// The values of Cb_RetType.
enum Returns
{
    AllReturns = 0,
    WithoutReplacement = 1,
    WithReplacement = 2,
};

struct LogQuery
{
    // Into the report's currency; a row without a bill counts as currency 1 at rate 1. A row whose bill the user may
    // not see is still in that bill's currency, so it is converted at the logged bill's rate.
    Sql Converted(const Sql& value) const
    {
        return TBc_StorFunctions::CorrectBillValForCurrency(
            Currency.Id, Currency.Rate, value, {"ifnull(logged_bill.Cur_Id, 1)", "ifnull(logged_bill.Cur_Equal, 1)"});
    }
    // The total of a bill, 0 for a user below the level of the logged bill's type.
    Sql Total(const Sql& bill) const
    {
        return Sql("if(bill_type.per_level <= {}, {}.total, 0)", Session.user->per_level, bill);
    }

    const Tu_session& Session;
    ReportCurrency Currency;
};

struct LogField
{
    ReportColumn Column;
    std::function<Sql(const LogQuery&)> Value;
    std::optional<std::pair<Tag, Tag>> Caption = {};  // "first - second", in place of the column's
};

struct PosLog
{
    int Id;
    Tag Name;
    int Action;
    QList<LogField> Fields;  // after the bill type
    bool HasClient = true;   // and its filter
    bool HasItem = true;
    QList<LogField> Keys = {};
    std::function<Sql(const Tu_session&)> Joins = {};
    bool ListsReturnKinds = false;
    int BillNumberLevel = 20;  // of the column
    int UserLevel = FullDetail;
};

void AddForm(ReportForm& form, const PosLog& log)
{
    // Only some of the logs offer a client, a currency and a range of numbers; the others read them as missing.
    form.Lacks({"F_Client", "Frm_Currency", "edt_FrmBillTid", "edt_ToBillTid"});
    form.Page("TabSheet1", 133_tag);
    Dates.Add(form);
    if (log.HasClient)
        Client.Add(form);
    PointOfSale.Add(form);
    Currency.Add(form);
    Lookups::User.Add(form);
    Admin.Add(form);
    Branch.Add(form);
    if (log.ListsReturnKinds)
        form.List(ReturnKind, 251_tag,
                  form.Items({{23_tag, AllReturns}, {2146_tag, WithoutReplacement}, {2148_tag, WithReplacement}},
                             {AllReturns}),
                  {.Level = 10});
    form.Page("TabOtherOptions", 143_tag);
    PosControls::AddBillNumbers(form);
}

// The log's own filters, the bill's number and client, and the branch: no row beyond the login branch. A row without a
// bill has no branch, so a chosen branch drops it.
Sql Conditions(const ReportValues& values, const PosLog& log)
{
    const Tu_session& session = values.Session;
    Sql sql = SqlIf(log.HasClient, Client.Read(values).Where("bill.Client_ID"));
    sql += PosControls::WhereBillNumbers(values);
    sql += PointOfSale.Read(values).Where("pos_activitylog.pml_posid");
    sql += Dates.Read(values).Where("pos_activitylog.pml_datetime");
    sql += Lookups::User.Read(values).Where("pos_activitylog.pml_userid");
    sql += Admin.Read(values).Where("pos_activitylog.pml_adminid");
    if (log.ListsReturnKinds) {
        const int kind = values.Integer(ReturnKind);
        sql += SqlIf(kind == WithoutReplacement, "and pos_activitylog.pml_bill2_uuid = ''");
        sql += SqlIf(kind == WithReplacement, "and pos_activitylog.pml_bill2_uuid != ''");
    }
    return sql + session.Branch->addbranshConditionToSql("logged_bill.bill_brid") +
           Branch.Read(values).Where("logged_bill.bill_brid");
}

Sql Select(const ReportValues& values, const PosLog& log)
{
    const Tu_session& session = values.Session;
    const LogQuery query{session, Currency.Read(values)};
    QList<Sql> columns{
        "bill.Bill_ID",
        Sql("{} as btype_name", session.NameColumn("bill_type.BType_Name", "bill_type.BType_EName")),
        Sql("{} as POS_Name", session.NameColumn("pos.POS_Name", "pos.POS_EName")),
        "bill.bill_tid",
    };
    for (const LogField& field : log.Keys + log.Fields)
        columns << Sql("{} as {}", field.Value(query), Identifier(field.Column.Field));
    columns << "pos_activitylog.pml_datetime"
            << "pos_activitylog.pml_pcname as pcname" << Sql("{} as User", TBC_user::ShownNameColumn(session))
            << Sql("{} as admin", TBC_user::ShownNameColumn(session, "user_permissions2"));

    Sql sql(R"(select {} from pos_activitylog
               join pos on pos.id = pos_activitylog.pml_posid
               {}
               left join bill_type on bill_type.BType_ID = bill.Bill_Type_ID)",
            Sql::Join(columns), PosControls::JoinLoggedBill(session, "pos_activitylog.pml_bill_uuid"));
    sql += query.Currency.Join("logged_bill.Movement_Date");
    sql += SqlIf(log.HasClient, JoinBillClient(session));
    if (log.Joins)
        sql += log.Joins(session);
    sql += R"(left join user_permissions on user_permissions.User_Permissions_ID = pos_activitylog.pml_userid
              left join user_permissions user_permissions2
                   on user_permissions2.User_Permissions_ID = pos_activitylog.pml_adminid)";
    // The rights over a material decide whether it is joined, as those over a bill do.
    sql += SqlIf(log.HasItem, Sql("left join material on material.Material_id = pos_activitylog.pml_matid {}",
                                  RightsConditions(session, {RowsOf::Materials})));
    sql += Sql("where pos_activitylog.pml_recordtype = {}", log.Action);
    return sql + Conditions(values, log) + "order by pos_activitylog.pal_id";
}

ReportColumns Columns(const ReportValues& values, const PosLog& log)
{
    const Tu_session& session = values.Session;
    ReportColumns columns{KeyColumn("bill_id")};
    for (const LogField& key : log.Keys)
        columns << key.Column;
    columns << TextColumn("pos_name", 2154_tag).AtLevel(5)
            << TextColumn("bill_tid", 176_tag).AtLevel(log.BillNumberLevel) << TextColumn("btype_name", 178_tag);
    for (const LogField& field : log.Fields) {
        ReportColumn column = field.Column;
        if (field.Caption)
            column.Text = session.Text(field.Caption->first) + " - " + session.Text(field.Caption->second);
        if (column.Field == "Sourcebr_name")
            column = column.ShowIf(session.Branch->IsThereBranches());
        columns << column;
    }
    return columns << TextColumn("pml_datetime", 6851_tag).AtLevel(5)
                   << TextColumn("User", 60_tag).CheckedList().AtLevel(log.UserLevel)
                   << TextColumn("admin", 1295_tag).CheckedList() << TextColumn("pcname", 2418_tag).CheckedList();
}

ReportUnit Unit(const PosLog& log)
{
    return {.Id = log.Id,
            .Name = log.Name,
            .Form = [log](ReportForm& form) { AddForm(form, log); },
            .Columns = [log](const ReportValues& values) { return Columns(values, log); },
            .Plan =
                [log](const ReportValues& values) {
                    ReportPlan plan;
                    plan.Select = Select(values, log);
                    return plan;
                }};
}

LogField Shown(ReportColumn column, const char* logColumn)
{
    return {std::move(column),
            [logColumn](const LogQuery&) { return Sql("pos_activitylog.{}", Identifier(logColumn)); }};
}

LogField Converted(ReportColumn column, Sql value)
{
    return {std::move(column), [value](const LogQuery& query) { return query.Converted(value); }};
}

LogField ClientName()
{
    return {TextColumn("Client_Name", 134_tag).Hidden(), [](const LogQuery& query) {
                return query.Session.NameColumn("client.Client_Name", "client.Client_EName");
            }};
}

LogField ItemName(int level)
{
    return {TextColumn("mat_name", 52_tag).AtLevel(level), [](const LogQuery& query) {
                return query.Session.NameColumn("material.Material_aname", "material.Material_ename");
            }};
}

// A bill of a return, shown as its type and number.
LogField BillNumber(ReportColumn column, const char* bill, const char* type)
{
    return {std::move(column), [bill, type](const LogQuery& query) {
                return Sql("concat({}, ':', {}.bill_tid)",
                           query.Session.NameColumn(Sql("{}.BType_Name", Identifier(type)),
                                                    Sql("{}.BType_EName", Identifier(type))),
                           Identifier(bill));
            }};
}

LogField BillTotal(ReportColumn column, const char* bill, std::optional<std::pair<Tag, Tag>> caption = {})
{
    return {std::move(column), [bill](const LogQuery& query) { return query.Total(Sql("{}", Identifier(bill))); },
            caption};
}

// The texts of the privileges that an administrator may grant at a point of sale, in the order of the list.
const QList<std::pair<int, Tag>> Privileges{
    {808, 1108_tag}, {809, 1109_tag}, {810, 1110_tag}, {811, 1111_tag}, {812, 1112_tag}, {813, 1113_tag},
    {814, 1114_tag}, {815, 1115_tag}, {816, 1116_tag}, {817, 1117_tag}, {818, 1118_tag}, {819, 382_tag},
    {826, 1120_tag}, {827, 1119_tag}, {820, 1107_tag}, {821, 1106_tag}, {836, 8134_tag}, {822, 1105_tag},
    {823, 1103_tag}, {824, 1104_tag}, {825, 15_tag},   {828, 1121_tag}, {829, 1122_tag}, {830, 1123_tag},
    {831, 1124_tag}, {832, 1125_tag}, {833, 1126_tag}, {834, 1127_tag}, {835, 390_tag},  {837, 436_tag},
    {838, 1529_tag}, {841, 1110_tag}};

QList<PosLog> Logs()
{
    using namespace PosAction;
    const LogField approved{TextColumn("note", 105_tag).AtLevel(5), [](const LogQuery& query) {
                                Sql sql("case pos_activitylog.pml_matid");
                                for (const auto& [privilege, text] : Privileges)
                                    sql += Sql("when {} then {}", privilege, query.Session.Text(text));
                                return sql + "end";
                            }};
    return {
        {.Id = 783,
         .Name = 9651_tag,
         .Action = PriceChanged,
         .Fields = {ClientName(), ItemName(FullDetail),
                    Shown(AmountColumn("oldprice", 8224_tag).AtLevel(5), "pml_oldval"),
                    Shown(AmountColumn("newprice", 8225_tag).AtLevel(5), "pml_newval")},
         .UserLevel = 5},
        // Quantities, so they are not converted like money.
        {.Id = 784,
         .Name = 9652_tag,
         .Action = QuantityChanged,
         .Fields = {ClientName(), ItemName(FullDetail), Shown(AmountColumn("oldQnt", 8226_tag), "pml_oldval"),
                    Shown(AmountColumn("newQnt", 8227_tag), "pml_newval")}},
        {.Id = 785,
         .Name = 9653_tag,
         .Action = LineDeleted,
         .Fields = {ClientName(), ItemName(5), Shown(TextColumn("Qnt", 128_tag).AtLevel(5), "pml_Qnt"),
                    Shown(TextColumn("Gift", 3004_tag).Hidden(), "pml_giftqnt"),
                    Converted(AmountColumn("sprice", 2782_tag), "pos_activitylog.pml_oldval"),
                    Converted(AmountColumn("total", 3037_tag),
                              "pos_activitylog.pml_oldval * pos_activitylog.pml_Qnt")}},
        {.Id = 786,
         .Name = 9654_tag,
         .Action = BillReturned,
         .Fields = {BillTotal(AmountColumn("total", 3037_tag).Hidden(), "bill"),
                    BillNumber(TextColumn("SourceBill_tid", 3140_tag), "sbill", "Sbill_type"),
                    BillTotal(AmountColumn("SourceBill_total", {}).Hidden(), "sbill", std::pair{3140_tag, 3037_tag}),
                    {TextColumn("Sourcebr_name", {}).Hidden(),
                     [](const LogQuery& query) {
                         return Sql("ifnull({}, {})",
                                    query.Session.NameColumn("comp_branchs.br_name", "comp_branchs.br_latinname"),
                                    query.Session.Text(2929_tag));
                     },
                     std::pair{3140_tag, 61_tag}},
                    BillNumber(TextColumn("ReplaceBill_tid", 2148_tag), "tbill", "tbill_type"),
                    BillTotal(AmountColumn("ReplaceBill_total", {}).Hidden(), "tbill", std::pair{2148_tag, 3037_tag})},
         .HasClient = false,
         .HasItem = false,
         .Keys = {{KeyColumn("sbill_id"), [](const LogQuery&) { return Sql("sbill.Bill_ID"); }},
                  {KeyColumn("tbill_id"), [](const LogQuery&) { return Sql("tbill.Bill_ID"); }}},
         .Joins =
             [](const Tu_session& session) {
                 const Sql bills = session.StorFunctions->GetPOsBilltblName(true);
                 return Sql(R"(left join {} sbill on sbill.Bill_ID = pos_activitylog.pml_matid
                               left join bill_type Sbill_type on Sbill_type.BType_ID = sbill.Bill_Type_ID
                               left join {} tbill on tbill.bill_uuid = pos_activitylog.pml_bill2_uuid
                                    and pos_activitylog.pml_bill2_uuid != ''
                               left join bill_type tbill_type on tbill_type.BType_ID = tbill.Bill_Type_ID
                               left join comp_branchs on comp_branchs.br_id = sbill.bill_brid)",
                            bills, bills);
             },
         .ListsReturnKinds = true,
         .BillNumberLevel = 5},
        {.Id = 787,
         .Name = 9655_tag,
         .Action = OperationApproved,
         .Fields = {approved},
         .HasClient = false,
         .HasItem = false,
         .BillNumberLevel = 10},
    };
}

}  // namespace

ReportUnits PosLogReports()
{
    ReportUnits units;
    for (const PosLog& log : Logs())
        units.push_back(Unit(log));
    return units;
}
