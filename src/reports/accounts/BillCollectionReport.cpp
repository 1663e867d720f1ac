#include "reports/accounts/BillCollectionReport.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lookups.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"

namespace {

constexpr PeriodControls Dates{.OpenWhenMissing = true};
constexpr auto Client = Lookups::Client.AtLevel(10);
constexpr auto ClientGroup = Lookups::ClientGroup.Captioned(136_tag);
constexpr auto CostCentre = Lookups::CostCentre.Named("frm_cc").Captioned(1327_tag);
constexpr auto Delegate = Lookups::Delegate.Named("frm_del");
constexpr DocumentTypesControl BillTypes;

enum Grouping
{
    Details = 1,
    ByBillType,
    ByClient,
    ByDate,
    ByBranch,
    ByDelegate,
    ByCostCentre,
};

enum PayKind
{
    AnyBill,
    Incoming = 1,  // of types that go out: the client owes
    Outgoing,
};

enum PaidKind
{
    AnyState,
    Open,
    Settled,
};

bool Groups(const ReportValues& values, Grouping grouping)
{
    return values.IsChecked("ch_GroupBy", grouping);
}

bool WithPayments(const ReportValues& values)
{
    return Groups(values, Details) && values.Flag("ch_showpaymentdetails");
}

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Dates.Add(form);
    Client.Add(form);
    ClientGroup.Add(form);
    form.List("Cb_PayType", 251_tag,
              form.Items({{181_tag, AnyBill}, {29_tag, Incoming}, {28_tag, Outgoing}}, {Incoming}));
    form.List("cb_PaidType", 1290_tag, form.Items({{23_tag, AnyState}, {2668_tag, Open}, {2667_tag, Settled}}, {Open}));
    BranchControl{.Level = 20}.Add(form);
    form.OpenGroup("GroupBox1", GroupLayout::TwoEdits);
    form.Text("suiNumberEdit1", 107_tag);
    form.Integer("suiNumberEdit2", 176_tag, 0, {.Level = 5});
    form.CloseGroup();
    form.OpenGroup("GroupBox20", GroupLayout::Box);
    QList<ReportChoice> groupings{{165_tag, Details}, {178_tag, ByBillType}, {134_tag, ByClient},
                                  {24_tag, ByDate},   {190_tag, ByDelegate}, {43_tag, ByCostCentre}};
    if (form.Session.Branch->IsThereBranches())
        groupings.append({61_tag, ByBranch});
    form.CheckList("ch_GroupBy", 196_tag, form.Items(groupings, {Details}), {.Level = 10});
    form.CheckBox("ch_showpaymentdetails", 6647_tag);
    form.CloseGroup();
    form.Page("PageAdvanced", 189_tag);
    CostCentre.Add(form);
    CurrencyControl().Add(form);
    Delegate.Add(form);
    NoteControls().Add(form);
    form.Page("PageSourcesOptions", 141_tag);
    BillTypes.Add(form);
    form.Page("TabSheet2", 239_tag);
    AddAddressFrames(form);
}

ReportColumns Columns(const ReportValues& values)
{
    const bool details = Groups(values, Details);
    const auto by = [&](Grouping grouping) { return details || Groups(values, grouping); };
    ReportColumns columns;
    for (const char* key :
         {"bill_id", "bn_id", "ClientManipulateId", "client_id", "del_id", "cur_id", "Cur_Equal", "RecrodType"})
        columns << KeyColumn(key);
    return columns + ReportColumns{IntegerColumn("bill_tid", 151_tag).ShowIf(details),
                                   TextColumn("BType_Name", 251_tag).AtLevel(5).ShowIf(by(ByBillType)),
                                   TextColumn("br_name", 61_tag).AtLevel(30).CheckedList().ShowIf(by(ByBranch)),
                                   TextColumn("R_ID", 107_tag).Hidden().ShowIf(details),
                                   TextColumn("Client_Name", 134_tag).ShowIf(by(ByClient)),
                                   TextColumn("del_Name", 190_tag).Hidden().ShowIf(by(ByDelegate)),
                                   TextColumn("cc_Name", 43_tag).Hidden().ShowIf(by(ByCostCentre)),
                                   DateColumn("Movement_Date", 24_tag).AtLevel(5).ShowIf(by(ByDate)),
                                   DateColumn("pc_MaturityDate", 7547_tag).Hidden().ShowIf(details),
                                   IntegerColumn("pc_DayCount", 2633_tag).Hidden().ShowIf(details),
                                   AmountColumn("orginalVal", 529_tag).AtLevel(5),
                                   AmountColumn("PaymentVal", 2556_tag).CheckedList(),
                                   AmountColumn("remainval", 367_tag).CheckedList(),
                                   TextColumn("Notes", 105_tag).Hidden().ShowIf(details)};
}

// One relation in the report's currency: at its own rate in that currency, else at today's rate.
Sql RelationValue(const ReportCurrency& currency, int digits)
{
    return TDc_Functions::RoundValSql(Sql("ifnull(bnr.br_value, 0) * ifnull(bnr.br_Cur_equal, 1) / "
                                          "if(bnr.br_Cur_id = {}, ifnull(bnr.br_Cur_equal, 1), {})",
                                          currency.Id, currency.Rate),
                                      digits);
}

// Each relation is read from both of its ends.
Sql BothEnds(const Sql& first, const Sql& second)
{
    return Sql(R"((select br_id, br_fbn_id as {}, br_sbn_id as {}, br_value, br_accid, br_Cur_id, br_Cur_equal
                  from bond_relations
                  union all
                  select br_id, br_sbn_id, br_fbn_id, br_value, br_accid, br_Cur_id, br_Cur_equal from bond_relations)
                 bnr)",
               first, second);
}

Sql Bills(const ReportValues& values, const ReportCurrency& currency, int digits)
{
    const Tu_session& session = values.Session;
    Sql select(R"(select {} as total, {} as Payment_Val, bill.bill_id, bill.Movement_Date,
                         bill.cur_equal, bill.cur_Id, pc_MaturityDate, {} as Client_Name,
                         if(BType_iO = 1, Bill_Dean_Acc, Bill_Madeen_Acc) as acc_id,
                         bill.Client_AccId as ClientManipulateId, bill.R_ID, bill.bill_tid, client.Client_ID, bill.Notes,
                         bill.Bill_Bonds_ID, bill.Del_id, bill.Pay_Type, {} as del_Name, {} as CC_Name,
                         {} as BType_Name, ifnull({}, {}) as br_name
                  from bill
                  join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                  left join payment_conditions on pc_Bnid = Bill_Bonds_ID
                  join client on client.client_id = bill.client_id
                  left join delegate on delegate.del_ID = bill.Del_id
                  left join acc_costcenter on acc_costcenter.CC_Id = bill.cc_id
                  left join comp_branchs on comp_branchs.br_id = bill.bill_brid {})",
               TDc_Functions::RoundValSql(currency.OfBill(session.StorFunctions->CorrectBilltotalPrivilage()), digits),
               TDc_Functions::RoundValSql(currency.OfBill("Payment_Val"), digits),
               session.NameColumn("Client_Name", "Client_EName"), session.NameColumn("del_Name", "del_EName"),
               session.NameColumn("CC_Name", "CC_eName"), session.NameColumn("BType_Name", "BType_EName"),
               session.NameColumn("br_name", "br_latinname"), session.Text(2929_tag),
               currency.Join("bill.Movement_Date"));
    select += WhereVisible(session, {RowsOf::Bills}) + WholeBillConditions(session) + "and bill.Bill_Bonds_ID <> 0";
    select += Client.Read(values).Where("client.Client_ID") + Delegate.Read(values).Where("bill.Del_id");
    if (const int number = values.Integer("suiNumberEdit2"))
        select += Sql("and bill_tid = {}", number);
    if (const QString reference = values.Text("suiNumberEdit1"); !reference.isEmpty())
        select += Sql("and R_ID = {}", reference);
    select += CostCentre.Read(values).Where("bill.cc_id") + NoteControls().Read(values).Where({"bill.Notes"});
    select += ClientGroup.Read(values).Where("client.ID_GROUP");
    for (const QString part : {"region", "street", "city", "country"}) {
        if (const QString text = values.Text("frm_" + part).trimmed(); !text.isEmpty())
            select += Sql("and {} like {}", Identifier("client", "Client_" + part), u'%' + text + u'%');
    }
    select += BranchControl().Read(values).Where("bill.bill_brid") + Dates.Read(values).Where("Movement_Date");
    select += BillTypes.Where(values, "bill_type.BType_ID");
    const int payKind = values.Integer("Cb_PayType", Incoming);
    select += SqlIf(payKind == Incoming, "and BType_iO = -1") + SqlIf(payKind == Outgoing, "and BType_iO = 1");
    return select + "group by bill.bill_id";
}

ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    const ReportCurrency currency = CurrencyControl().Read(values);
    const int digits = session.Functions->GetRoundPriceDigits();
    ReportPlan plan;
    plan.Table("bn_TEMP", Bills(values, currency, digits), "primary key (bill_id)");

    const Sql paid =
        Sql("if(Pay_Type = 'Y', total, Payment_Val + ifnull(abs(sum({})), 0))", RelationValue(currency, digits));
    Sql perBill(R"(select * from (
                     select total as orginalVal, {} as PaymentVal, total - {} as remainval, Bill_ID, Movement_Date,
                            BType_Name, R_ID, bill_tid, bn_TEMP.cur_id, bn_TEMP.cur_Equal, bn_TEMP.Notes,
                            bn_TEMP.pc_MaturityDate, bn_TEMP.Client_Name,
                            datediff(bn_TEMP.pc_MaturityDate, {}) as pc_DayCount, bn_TEMP.del_Name,
                            bn_TEMP.CC_Name as cc_Name, bn_TEMP.br_name, bn_TEMP.Client_ID, bn_TEMP.ClientManipulateId,
                            bn_TEMP.Del_id, bn_TEMP.Bill_Bonds_ID as bn_id, bn_TEMP.acc_id, Movement_Date as billdate
                     from bn_TEMP
                     left join {} on bnr.br_fbn_id = Bill_Bonds_ID and bnr.br_accid = bn_TEMP.acc_id
                     group by bill_id) as x1
                   where true)",
                paid, paid, DateToSql(Today()), BothEnds("br_fbn_id", "br_sbn_id"));
    const int paidKind = values.Integer("cb_PaidType", Open);
    perBill += SqlIf(paidKind == Open, "and remainval <> 0") + SqlIf(paidKind == Settled, "and remainval = 0");

    if (!Groups(values, Details)) {
        plan.Table("bn_TEMP2", perBill, "primary key (Bill_ID)");
        QList<Sql> items{"sum(orginalVal) as orginalVal, sum(PaymentVal) as PaymentVal, sum(remainval) as remainval"};
        QList<Sql> groups;
        const auto group = [&](Grouping grouping, const Sql& item, const Sql& by) {
            if (Groups(values, grouping))
                items << item, groups << by;
        };
        group(ByBillType, "BType_Name", "BType_Name");
        group(ByClient, "Client_ID, ClientManipulateId, Client_Name", "Client_Name");
        group(ByDate, "Movement_Date", "Movement_Date");
        group(ByBranch, "br_name", "br_name");
        group(ByDelegate, "del_Name, Del_id", "del_Name");
        group(ByCostCentre, "cc_Name", "cc_Name");
        plan.Select = Sql("select {} from bn_TEMP2 {} {}", Sql::Join(items), Clause("group by", Sql::Join(groups)),
                          Clause("order by", Sql::Join(groups)));
    } else if (!WithPayments(values)) {
        plan.Select = perBill + "order by Movement_Date, Bill_ID";
    } else {
        plan.Table("bn_TEMP2", perBill, "primary key (Bill_ID)");
        plan.Table("bn_TEMP3", "select Bill_ID, acc_id, bn_id, Movement_Date from bn_TEMP2", "primary key (Bill_ID)");
        // Each bill is followed by the vouchers that paid it, in the places of its own columns.
        plan.Select = Sql(R"(select bn_TEMP2.*, 0 as RecrodType from bn_TEMP2
                             union all
                             select abs({}), 0, 0, Bill_ID, acc_bonds.Bn_Date, {}, acc_bonds.bond_r_id,
                                    acc_bonds.Bn_Origin, bnr.br_Cur_id, bnr.br_Cur_equal, acc_bonds.Bn_Note, null, null,
                                    null, null, null, null, null, null, null, acc_bonds.Bn_Id, null,
                                    bn_TEMP3.Movement_Date, 1
                             from bn_TEMP3
                             join {} on bnr.br_fbn_id = bn_TEMP3.bn_id and bnr.br_accid = bn_TEMP3.acc_id
                             join acc_bonds on acc_bonds.Bn_Id = bnr.br_sbn_id
                             where bnr.br_value <> 0
                             order by billdate, Bill_ID, RecrodType)",
                          RelationValue(currency, digits), session.Functions->GetBnOrginName(),
                          BothEnds("br_fbn_id", "br_sbn_id"));
    }
    plan.Filling.columnsumtotal = {
        {.fieldname = "orginalVal", .fieldcaption = 1458_tag}, {"PaymentVal", 2556_tag}, {"remainval", 367_tag}};
    if (WithPayments(values)) {
        plan.Filling.columnsumtotal[0].ConditionField = "RecrodType";
        plan.Filling.columnsumtotal[0].ConditionFieldVal = "0";
    }
    return plan;
}

}  // namespace

ReportUnit BillCollectionReport()
{
    return {.Id = 859, .Name = 8953_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
