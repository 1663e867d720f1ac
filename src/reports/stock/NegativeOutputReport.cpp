#include "reports/stock/NegativeOutputReport.h"

#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/Filters.h"
#include "reports/stock/CostKeys.h"
#include "reports/stock/StockLines.h"
#include "session/BC_Usersession.h"
#include "session/options/Options.h"

namespace {

constexpr PeriodControls Dates{.From = "DFrom", .To = "DTo"};
constexpr StockFilterControls Filters{.Materials = Lookups::Materials.AtLevel(5),
                                      .Class = Lookups::MaterialClass.Multi().AtLevel(20),
                                      .Store = Lookups::Store.Named("Fram_Store"),
                                      .Branch = {.Level = 20}};

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    for (const LookupControl& lookup : {Filters.Materials, Filters.Class, Filters.Store})
        lookup.Add(form);
    Filters.Branch.Add(form);
    form.Page("TabSheet2", 502_tag);
    Filters.Materials.AtLevel(20).AddCompanion(form);
    form.Page("Tab_MatSction", 503_tag);
    SectionControls::Add(form);
    form.Page("PageSourcesOptions", 141_tag);
    BillTypesControl.Add(form);
    form.Page("TabSheet5", 481_tag);
    SpecificationControls::Add(form);
    form.Page("PageOther", 3526_tag);
    Dates.Add(form);
}

ReportColumns Columns(const ReportValues& values)
{
    const TBC_Options& options = *values.Session.Options;
    return {KeyColumn("Bill_Id"),
            KeyColumn("bill_detail_id"),
            TextColumn("Material_name", 52_tag).AtLevel(5),
            TextColumn("Material_code", 243_tag),
            TextColumn("barcode", 275_tag).Hidden(),
            TextColumn("Storage_Name", 185_tag).AtLevel(5),
            TextColumn("BType_Name", 165_tag),
            DateColumn("Movement_Date", 352_tag).AtLevel(5),
            TextColumn("M_sn", 248_tag).ShowIf(options.SepeateCostBySn),
            TextColumn("cc_name", 43_tag).ShowIf(options.SepeatecostByCC),
            TextColumn("br_name", 61_tag).ShowIf(options.SepeatecostByBr),
            TextColumn("Mcolor", 556_tag).Hidden(),
            TextColumn("Msize", 557_tag).Hidden(),
            TextColumn("MSource", 253_tag).Hidden(),
            TextColumn("MPercent", 558_tag).Hidden(),
            AmountColumn("MatBal", 128_tag).AtLevel(5)};
}

ReportPlan Plan(const ReportValues& values)
{
    Tu_session& session = values.Session;
    const TBC_Options& options = *session.Options;
    const QList<CostKey> keys = CostKeys(session, {.AlwaysByStore = true, .Serial = true});
    const IdFilter materials = Filters.Materials.Read(values);

    // Each bill's lines of one material, store and key count as one amount, over the whole history.
    Sql bills =
        Sql(R"(select bill.Bill_ID as bill_id, bill.bill_tid, sum({} * {}) as amount,
                              bill_detail.Process_Material_ID as process_material_id, {} as Storage_Name,
                              bill.Movement_Date, {} as BType_Name, bill_type.BType_iO, bill_type.WorkasResturn,
                              bill_type.effect_avg, min(bill_detail.Bill_Detail_ID) as bill_detail_id)",
            Sql("(bill_detail.Amount + bill_detail.Mat_Gift)"), StockLineDirection(),
            session.NameColumn("Storage_Name", "Storage_EName"), session.NameColumn("BType_Name", "BType_EName"));
    QList<Sql> grouping{"bill.Bill_ID", "bill_detail.Process_Material_ID"};
    for (const CostKey& key : keys) {
        bills += Sql(", {} as {}", key.Column, key.Name);
        grouping << key.Column;
    }
    bills += AddSpecDefColumnsSql(session, {.OnlyEnabled = true});
    bills += FromStockLines(session, {.Joins = AddSpecDefJoinsSql(session, LineSpecColumns("bill_detail"))});
    bills += "and bill.Bill_ID > 0 and bill_detail.Is_Process = 'N'";
    bills += Filters.Branch.Read(values).Where("bill.bill_brid") + WhereNotProcessPart(session);
    bills += SpecificationControls::WhereLine(values);
    bills += Filters.Store.Read(values).Where("storage.Storage_ID");
    bills += Filters.Class.Read(values).Where("bill_detail.Process_Material_ID");
    bills += materials.Where("bill_detail.Process_Material_ID");
    bills += BillTypesControl.Where(values, "bill.Bill_Type_ID") + SectionControls::Where(values);
    bills += "group by" + Sql::Join(grouping);

    QList<Sql> chain{"process_material_id"};
    chain << KeyNames(keys);
    const Sql order =
        Sql::Join({"Movement_Date", SqlIf(options.FixCostDurSameDay, GetBillDirectionOrderSql({.WithoutSales = true})),
                   "bill_id"});
    const Sql balances = Sql(R"(select tbl_TEMP.*, concat(BType_Name, {}, bill_tid) as Bill_Name,
                                       round({}, {}) as MatBal,
                                       row_number() over (order by {}, {}) as row_order
                                from tbl_TEMP)",
                             QString(":"), RunningBalance("amount", chain, order), options.COUNT_AFTER_COMMA_COUNT,
                             Sql::Join({ChosenOrder(materials, "process_material_id"), Sql::Join(chain)}), order);

    const DateRange dates = Dates.Read(values);
    Sql rows = Sql(R"(select tbl_TEMP2.bill_id as Bill_Id, tbl_TEMP2.bill_detail_id, tbl_TEMP2.Movement_Date,
                             tbl_TEMP2.Storage_Name, tbl_TEMP2.Bill_Name as BType_Name, tbl_TEMP2.MatBal,
                             tbl_TEMP2.process_material_id, tbl_TEMP2.Storage_ID, {} as Material_name,
                             material.Material_code, {} as barcode)",
                   session.NameColumn("Material_aname", "Material_ename"),
                   session.StorFunctions->GetBarcodeField("material.Material_BarCode"));
    rows += SqlIf(options.SepeateCostBySn, ", tbl_TEMP2.m_sn as M_sn");
    rows += SqlIf(options.SepeatecostByCC,
                  Sql(", {} as cc_name", session.NameColumn("acc_costcenter.CC_Name", "acc_costcenter.CC_eName")));
    rows += SqlIf(options.SepeatecostByBr,
                  Sql(", {} as br_name", session.NameColumn("comp_branchs.br_name", "comp_branchs.br_latinname")));
    rows +=
        AddSpecDefColumnsSql(session, {.NamesOnly = true, .OnlyEnabled = true}) + AddMatSpecTextColumns(session, false);
    rows += "from tbl_TEMP2 join material on material.Material_id = tbl_TEMP2.process_material_id";
    rows += SqlIf(options.SepeatecostByCC, "left join acc_costcenter on acc_costcenter.cc_id = tbl_TEMP2.cc_id");
    rows += SqlIf(options.SepeatecostByBr, "left join comp_branchs on comp_branchs.br_id = tbl_TEMP2.bill_brid");
    // The balances run over every material; the user is shown those of the materials and classes he may see.
    rows += "where material.is_pr = 'N' and tbl_TEMP2.MatBal < 0" + RightsConditions(session, {RowsOf::Materials}) +
            SpecificationControls::WhereCard(values);
    rows += dates.Where("tbl_TEMP2.Movement_Date") + "order by tbl_TEMP2.row_order";

    ReportPlan plan;
    plan.Table("tbl_TEMP", bills);
    plan.Table("tbl_TEMP2", balances);
    plan.Select = rows;
    return plan;
}

}  // namespace

ReportUnit NegativeOutputReport()
{
    return {.Id = 695, .Name = 8921_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
