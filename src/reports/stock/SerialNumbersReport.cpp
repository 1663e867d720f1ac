#include "reports/stock/SerialNumbersReport.h"

#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "reports/ReportRights.h"
#include "reports/controls/Filters.h"
#include "reports/stock/CostKeys.h"
#include "reports/stock/StockLines.h"
#include "session/BC_Usersession.h"
#include "session/options/Options.h"

namespace {

enum Kind
{
    EverySerial = 0,
    Oversold = 1,      // the issue at which a serial's balance first fell below zero
    EnteredTwice = 2,  // the receipts at which a serial's balance stood above one
    WithoutSerial = 3,
};

constexpr PeriodControls Dates{.From = "DFrom", .To = "DTo"};
constexpr StockFilterControls Filters{.Materials = Lookups::Materials.AtLevel(5),
                                      .Class = Lookups::MaterialClass.AtLevel(20),
                                      .Store = Lookups::Store,
                                      .Branch = {.Level = 20}};
constexpr LookupControl Serial{"frm_Sn", 248_tag, SearchTag::Serials, Reach::Itself, 5};
constexpr LookupControl BillSupplier = Lookups::Supplier.Named("F_Supplier");
constexpr TextControl SerialFrom{"edt_FrmSn", 2843_tag};
constexpr TextControl SerialTo{"edt_ToSn", 2842_tag};
constexpr TextControl Reference{"suiNumberEdit1", 107_tag};
constexpr IntegerControl BillNumber{"suiNumberEdit2", 176_tag};
constexpr NoteControls Note;
constexpr ChoiceControl ReportKind{.Name = "cb_report", .Text = 2291_tag, .Level = 5};

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Serial.Add(form);
    for (const LookupControl& lookup :
         {Filters.Materials, Filters.Class, Filters.Store, Lookups::CostCentre, Filters.Client, BillSupplier})
        lookup.Add(form);
    Filters.Branch.Add(form);
    form.Page("TabSheet2", 51_tag);
    Filters.Materials.AtLevel(20).AddCompanion(form);
    form.Page("TabSheet3", 503_tag);
    SectionControls::Add(form);
    form.Page("PageSourcesOptions", 141_tag);
    BillTypesControl.Add(form);
    form.Page("TabSheet4", 189_tag);
    SerialFrom.Add(form);
    SerialTo.Add(form);
    Lookups::Delegate.Add(form);
    form.OpenGroup("group1", GroupLayout::TwoEdits);
    Reference.Add(form);
    BillNumber.Add(form);
    form.CloseGroup();
    Note.Add(form);
    form.Page("TabSheet5", 481_tag);
    SpecificationControls::Add(form);
    form.Page("PageOther", 3526_tag);
    Dates.Add(form);
    form.OpenGroup("Pnl_reportType", GroupLayout::Box);
    ReportKind.Add(
        form,
        form.Items({{288_tag, EverySerial}, {4996_tag, Oversold}, {4997_tag, EnteredTwice}, {4998_tag, WithoutSerial}},
                   {EverySerial}));
    form.CloseGroup();
    form.Lacks({"Fram_ClientGroup", "ch_IgnorBuyRes", "ch_IgnorSellRes", "Ch_IgnorSellResBills", "frm_calcUt",
                "cb_lenoperation", "edt_Length", "cb_widthoperation", "edt_Width", "cb_Heighoperation", "edt_Height"});
}

ReportColumns Columns(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    ReportColumns columns{KeyColumn("material_id"), KeyColumn("Bill_Id"), TextColumn("Material_code", 243_tag),
                          TextColumn("Material_name", 52_tag).AtLevel(5)};
    for (const ReportColumn& section : MaterialSectionColumns(session))
        columns << section.Hidden();
    columns << TextColumn("m_sn", 248_tag).AtLevel(5) << TextColumn("Storage_Name", 185_tag).CheckedList()
            << TextColumn("BType_Name", 165_tag).CheckedList();
    for (const auto& [field, text] : {std::pair{"br_name", 61_tag},
                                      {"Client_Name", 220_tag},
                                      {"CC_Name", 43_tag},
                                      {"Del_Name", 190_tag},
                                      {"Bill_Note", 4278_tag}})
        columns << TextColumn(field, text).Hidden();
    columns << DateColumn("Movement_Date", 352_tag).AtLevel(5);
    columns << LineSpecificationColumns() << TextColumn("Acc_Notes", 105_tag).Hidden();
    return columns << AmountColumn("Bill_amount", 128_tag).AtLevel(5).ShowIf(!session.Options->UniqSn)
                   << AmountColumn("total", 364_tag).AtLevel(5);
}

// A bound of the serial range: a whole number of at least 0, else none.
std::optional<qint64> SerialBound(const ReportValues& values, const TextControl& control)
{
    bool ok = false;
    const qint64 bound = control.Read(values).toLongLong(&ok);
    return ok && bound >= 0 ? std::optional(bound) : std::nullopt;
}

// Of the lines that FromStockLines gives, joined to `material`: those that the form asks for.
Sql WhereLines(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    Sql sql = RightsConditions(session, {RowsOf::Materials}) + WhereNotProcessPart(session);
    sql += WhereStockLines(values, Filters);
    sql += Filters.Materials.Read(values).Where("bill_detail.Process_Material_ID");
    sql += Filters.Class.Read(values).Where("bill_detail.Process_Material_ID");
    sql += Note.Read(values).Where({"bill_detail.Acc_Notes", "bill.Notes"});
    const int number = BillNumber.Read(values);
    sql += SqlIf(number != 0, Sql("and bill.bill_tid = {}", number));
    const QString reference = Reference.Read(values);
    sql += SqlIf(!reference.isEmpty(), Sql("and bill.R_ID = {}", reference));
    sql += Dates.Read(values).Where("bill.Movement_Date");
    sql += BillTypesControl.Where(values, "bill.Bill_Type_ID");
    if (const std::optional<qint64> from = SerialBound(values, SerialFrom))
        sql += Sql("and cast(bill_detail.m_sn as unsigned) >= {}", *from);
    if (const std::optional<qint64> to = SerialBound(values, SerialTo))
        sql += Sql("and cast(bill_detail.m_sn as unsigned) <= {}", *to);
    // The serials that came on a bill of the supplier.
    if (const IdFilter supplier = BillSupplier.Read(values))
        sql += Sql(R"(and bill_detail.m_sn in (select supplied.m_sn from bill_detail supplied
                                               join bill supplied_bill on supplied_bill.Bill_ID = supplied.Bill_ID
                                               where supplied.m_sn != '' {}))",
                   supplier.Where("supplied_bill.Client_ID"));
    return sql + SpecificationControls::WhereCard(values) + "and material.material_hassn = 'Y'";
}

const Sql MaterialJoin = "join material on material.Material_id = bill_detail.Process_Material_ID";

// The lines at which the balance of a serial of a material breaks the kind's rule. The balance runs over every line of
// the serial, whatever its date, the issues of a line before its receipts.
void AddBrokenLines(ReportPlan& plan, const ReportValues& values, int kind)
{
    const Tu_session& session = values.Session;
    const Sql quantity("(bill_detail.Amount + bill_detail.Mat_Gift) * {}", StockLineDirection());
    Sql serials = Sql(R"(select bill_detail.Process_Material_ID as material_id, bill_detail.m_sn,
                                round(sum({}), 2) as St_Amount)",
                      quantity);
    serials +=
        FromStockLines(session, {.Joins = MaterialJoin}) + "and trim(bill_detail.m_sn) != ''" + WhereLines(values);
    serials += "group by bill_detail.Process_Material_ID, bill_detail.m_sn";
    serials += kind == Oversold ? Sql("having St_Amount < 0") : Sql("having St_Amount > 1");
    plan.Table("sn_serials", serials, "primary key (material_id, m_sn)");

    const QList<Sql> serial{"bill_detail.Process_Material_ID", "bill_detail.m_sn"};
    const Sql order = Sql("bill.Movement_Date, bill.Bill_ID, bill_detail.Bill_Detail_ID, {}", StockLineDirection());
    Sql balances = Sql(R"(select bill_detail.Bill_Detail_ID, bill_detail.Process_Material_ID as material_id,
                                 bill_detail.m_sn, {} as balance, row_number() over (order by {}) as row_order)",
                       RunningBalance(quantity, serial, order), order);
    balances +=
        FromStockLines(session, {.Joins = "join sn_serials on sn_serials.material_id = "
                                          "bill_detail.Process_Material_ID and sn_serials.m_sn = bill_detail.m_sn",
                                 .Rights = StockLineRights::None});
    const Sql broken = kind == Oversold ? Sql("balance < 0") : Sql("balance > 1");
    Sql lines = Sql(R"(select distinct Bill_Detail_ID from (
                           select Bill_Detail_ID, balance,
                                  sum({}) over (partition by material_id, m_sn order by row_order
                                                rows between unbounded preceding and current row) as broken_count
                           from ({}) balances) counted
                       where {})",
                    broken, balances, broken);
    // An oversold serial is shown once, at the issue that took it below zero.
    lines += SqlIf(kind == Oversold, "and broken_count = 1");
    plan.Table("sn_lines", lines, "primary key (Bill_Detail_ID)");
}

ReportPlan Plan(const ReportValues& values)
{
    const Tu_session& session = values.Session;
    const int kind = ReportKind.Read(values);
    const bool byBalance = kind == Oversold || kind == EnteredTwice;
    ReportPlan plan;
    if (byBalance)
        AddBrokenLines(plan, values, kind);

    Sql sql = Sql(R"(select bill_detail.Amount as amount, bill_detail.Process_Material_ID as process_material_id,
                            bill_detail.Process_Material_ID as material_id, storage.Storage_ID,
                            {} as Storage_Name, {} as Material_name, material.Material_code,
                            bill.Bill_ID as Bill_Id, bill.bill_tid, bill.Movement_Date, bill_detail.m_sn,
                            concat({}, {}, bill.bill_tid) as BType_Name, bill_detail.Is_Process, bill_type.BType_IO,
                            {} as total)",
                  session.NameColumn("storage.Storage_Name", "storage.Storage_EName"),
                  session.NameColumn("material.Material_aname", "material.Material_ename"),
                  session.NameColumn("bill_type.BType_Name", "bill_type.BType_EName"), QString(":"),
                  session.StorFunctions->CorrectBilltotalPrivilage());
    sql += session.StorFunctions->addmatcolres({.justgetcol = true});
    sql += Sql(R"(, bill_detail.Amount / units.Ut_Equal as Bill_amount, ifnull({}, {}) as br_name,
                  {} as Client_Name, {} as Del_Name, {} as CC_Name, bill.Notes as Bill_Note,
                  bill_detail.Acc_Notes, bill_detail.m_length, bill_detail.m_width, bill_detail.m_height,
                  bill_detail.m_count)",
               session.NameColumn("comp_branchs.br_name", "comp_branchs.br_latinname"), session.Text(2929_tag),
               session.NameColumn("client.Client_Name", "client.Client_EName"),
               session.NameColumn("delegate.del_Name", "delegate.del_EName"),
               session.NameColumn("acc_costcenter.CC_Name", "acc_costcenter.CC_eName"));
    sql += AddSpecDefColumnsSql(session, {.OnlyEnabled = true}) + AddMatSpecTextColumns(session, false);

    Sql joins = MaterialJoin + "join units on units.Ut_Id = bill_detail.Unit_ID";
    joins += SqlIf(byBalance, "join sn_lines on sn_lines.Bill_Detail_ID = bill_detail.Bill_Detail_ID");
    joins += "left join comp_branchs on comp_branchs.br_id = bill.bill_brid";
    joins += JoinBillClient(session);
    joins += R"(left join delegate on delegate.del_ID = bill.Del_id
                left join acc_costcenter on acc_costcenter.cc_id = bill_detail.bd_ccid)";
    joins += AddSpecDefJoinsSql(session, LineSpecColumns("bill_detail"));
    sql += FromStockLines(session, {.Joins = joins, .WithDeliveryStores = kind == EverySerial});
    sql += "and bill.Bill_ID > 0" + WhereLines(values);
    sql += kind == WithoutSerial ? Sql("and trim(bill_detail.m_sn) = ''") : Sql("and trim(bill_detail.m_sn) != ''");
    sql += SqlIf(kind == Oversold, "and bill_type.BType_IO = -1");
    sql += SqlIf(kind == EnteredTwice, "and bill_type.BType_IO = 1");
    sql += R"(order by bill_detail.Process_Material_ID, bill_detail.m_sn, bill.Movement_Date, bill.Bill_ID,
                       bill_detail.Bill_Detail_ID, storage.Storage_ID)";
    plan.Select = sql;
    return plan;
}

}  // namespace

ReportUnit SerialNumbersReport()
{
    return {.Id = 482, .Name = 9740_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
