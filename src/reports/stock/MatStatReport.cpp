#include "reports/stock/MatStatReport.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/Lists.h"
#include "reports/stock/StockLines.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

// The items of ch_GroupBy.
enum Grouping
{
    ByStore = 1,
    ByColor = 2,
    ByExpiry = 4,
    BySerial = 5,
    BySize = 6,
    BySource = 7,
    ByPercent = 8,
};

constexpr PeriodControls SalesDates{.Group = nullptr, .List = nullptr, .Enabled = false};
constexpr auto Materials = Lookups::Materials.WithCompanion("F_MultiSelMat").AtLevel(20);
constexpr auto Classes = Lookups::MaterialClass.Multi().WithCompanion("F_MultiSelCalsses").AtLevel(10);
constexpr auto StoreFrame = Lookups::Store.AtLevel(10);
constexpr BranchControl BranchFrame{.Level = 20};
constexpr UnitControl ShownUnit;

TControlItems GroupingItems(const ReportForm& form)
{
    const TBc_StorFunctions& stock = *form.Session.StorFunctions;
    QList<ReportChoice> choices{{185_tag, ByStore}};
    const QList<std::pair<ReportChoice, int>> specifications{{{556_tag, ByColor}, SpecSection::Color},
                                                             {{557_tag, BySize}, SpecSection::Size},
                                                             {{253_tag, BySource}, SpecSection::Source},
                                                             {{558_tag, ByPercent}, SpecSection::Percent}};
    for (const auto& [choice, section] : specifications) {
        if (stock.checkMAtSpecificationUse(section))
            choices << choice;
    }
    choices << ReportChoice{3179_tag, ByExpiry} << ReportChoice{248_tag, BySerial};
    return form.Items(choices, {ByStore});
}

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    for (const LookupControl& lookup : {Materials, Classes, StoreFrame, Lookups::CostCentre, Lookups::MaterialGroup})
        lookup.Add(form);
    BranchFrame.Add(form);
    form.CheckList("ch_GroupBy", 195_tag, GroupingItems(form));
    form.List(ShownUnit.Name, 501_tag, FillUnitsList(form, UnitOrder::DefaultForSales, {.GetVariableUnits = false}));
    form.Page("TabSheet2", 502_tag);
    Materials.AddCompanion(form);
    form.Page("TabSheetclasses", 1704_tag);
    Classes.Searching(SearchTag::MaterialClasses).AtLevel(20).AddCompanion(form);

    form.Page("Tab_MatStat", 1884_tag);
    using enum StockStatus;
    form.List("cb_status", 2594_tag,
              form.Items({{2089_tag, int(BelowMinimum)},
                          {2088_tag, int(AboveMaximum)},
                          {2090_tag, int(ToReorder)},
                          {2087_tag, int(Negative)},
                          {82_tag, int(InRange)},
                          {2091_tag, int(ByConsumption)}},
                         {int(Negative)}));
    form.OpenGroup("group1", GroupLayout::TwoEdits);
    form.Number("edt_frmVal", 226_tag);
    form.Number("edt_toval", 227_tag);
    form.CloseGroup();
    form.OpenGroup("group2", GroupLayout::Stacked, 3905_tag);
    form.Integer("EDT_dAYES", 907_tag);
    form.Number("EDT_roundto", 2437_tag);
    form.CloseGroup();
    form.CheckBox("Ch_ShowZeroItems", 2078_tag);
    form.CheckBox("Ch_ShowEmptyItems", 2092_tag);

    form.Page("TabSheet5", 481_tag);
    SpecificationControls::Add(form);
    form.Page("TabSheet4", 2093_tag);
    BillTypesControl.Add(form);
    SalesDates.Add(form);
}

ReportColumns Columns(const ReportValues& values)
{
    const auto by = [&](int grouping) { return values.IsChecked("ch_GroupBy", grouping); };
    ReportColumns columns;
    for (const char* key : {"rowstyle", "Is_Process", "material_id", "bd_colorid", "bd_sizeid", "bd_sourceid",
                            "bd_percentid", "Material_SupId", "ut_id"})
        columns << KeyColumn(key);
    if (by(ByStore))
        columns << KeyColumn("Storage_ID");
    return columns + ReportColumns{TextColumn("Mat_NAme", 52_tag).AtLevel(5),
                                   TextColumn("Mat_Code", 243_tag),
                                   TextColumn("barcode", 275_tag).Hidden(),
                                   TextColumn("Mcolor", 556_tag).Hidden(),
                                   TextColumn("Msize", 557_tag).Hidden(),
                                   TextColumn("MSource", 253_tag).Hidden(),
                                   TextColumn("MPercent", 558_tag).Hidden(),
                                   TextColumn("Expire_Date", 3179_tag).AtLevel(5).ShowIf(by(ByExpiry)),
                                   TextColumn("m_sn", 248_tag).AtLevel(5).ShowIf(by(BySerial)),
                                   TextColumn("Ut_Name", 501_tag),
                                   AmountColumn("Ut_Equal", 276_tag).Hidden(),
                                   TextColumn("Storage_Name", 185_tag).CheckedList().ShowIf(by(ByStore)),
                                   AmountColumn("Mat_min", 579_tag).AtLevel(30),
                                   AmountColumn("Mat_max", 78_tag).AtLevel(30),
                                   AmountColumn("MatDailyAvg", 3906_tag).AtLevel(30),
                                   AmountColumn("MatmonthlyAvg", 3907_tag),
                                   AmountColumn("St_Amount", 82_tag).AtLevel(5),
                                   AmountColumn("Mat_required", 3905_tag).AtLevel(30),
                                   TextColumn("matstat", 2594_tag).AtLevel(5)};
}

// Writes the items, their balances and sales, and the rows that the status asks for.
class StatusQuery
{
public:
    StatusQuery(Tu_session& session, const StockStatusRequest& request)
        : FSession(session), FRequest(request), FDecimals(session.Options->COUNT_AFTER_COMMA_COUNT)
    {
        const StockStatusGroups& groups = request.Groups;
        const bool byGroup[] = {groups.Color, groups.Size, groups.Source, groups.Percent};
        for (int section = SpecSection::Color; section <= SpecSection::Percent; ++section) {
            if (byGroup[section] && session.StorFunctions->checkMAtSpecificationUse(section))
                FSections << section;
        }
    }

    ReportPlan Plan() const
    {
        ReportPlan plan;
        plan.Table("unit_temp", Items(), "primary key (material_id)");
        plan.Table("limit_temp", Balances(), "key (process_material_id)");
        plan.Select = Rows();
        return plan;
    }

private:
    Sql Items() const
    {
        const TBc_StorFunctions& stock = *FSession.StorFunctions;
        Sql sql = Sql(R"(select material.Material_id as material_id, {} as Mat_NAme, material.Material_Code as Mat_Code,
                                material.Material_min, material.Material_max, units.ut_id, units.ut_name, units.Ut_Equal,
                                cast({} as char(499)) as barcode, {} as Material_SupId)",
                      FSession.NameColumn("Material_aname", "Material_ename"), UnitOrCardBarcode(FSession),
                      SeenClientId("supplier"));
        sql += AddMatSpecTextColumns(FSession, false);
        sql += "from material" + JoinChosenUnit(FRequest.Unit) + JoinMaterialSupplier(FSession);
        sql += "where material.Material_id > 0 and material.mat_isfrez = 'N'";
        sql += SqlIf(!FRequest.Materials.isEmpty(), Sql("and material.Material_id in {}", FRequest.Materials));
        if (!FRequest.Classes.isEmpty())
            sql += Sql("and material.Material_id in {}",
                       stock.GetProMAterialClass(stock.GetSubClassForClasslist(FRequest.Classes)));
        sql += stock.AddMatSpecificationConditionByFram(false, FRequest.Specifications);
        sql += FSession.Functions->AddGeneralMatCondtions();
        return sql + SqlIf(FRequest.MaterialGroup != 0,
                           stock.AddMatGroupCondition(FRequest.MaterialGroup, "material.Material_id"));
    }

    Sql Balances() const
    {
        const TBc_StorFunctions& stock = *FSession.StorFunctions;
        const StockStatusGroups& groups = FRequest.Groups;
        // An incoming reservation counts in the store that it is to be delivered to.
        const Sql counted = AddBillOriginCondition({.ExcludeInOfOrigin = true, .AddAnd = false});
        const Sql both = "(bill_detail.Amount + bill_detail.Mat_Gift)";
        const DateRange& dates = FRequest.Dates;
        QList<Sql> sold{"((bill_type.BType_iO = -1 and bill_type.WorkasResturn = 'N') or "
                        "(bill_type.BType_iO = 1 and bill_type.WorkasResturn = 'Y'))"};
        sold << Sql("true {}", dates.Where("bill.Movement_Date"));
        if (FRequest.BillTypes)
            sold << Sql("bill.Bill_Type_ID in {}", *FRequest.BillTypes);
        Sql sql = Sql(
            R"(select min(bill_detail.Bill_Detail_ID) as bdid, bill_detail.Process_Material_ID as process_material_id,
                                storage.Storage_ID, {} as Storage_Name,
                                round(sum(case when storage.Storage_ID = bill_detail.Store_From_ID and ({}) then -{}
                                               when storage.Storage_ID = bill_detail.Store_To_ID and ({}) then {}
                                               when storage.Storage_ID = bill_detail.bd_delvstor and not ({}) then {}
                                          end), 3) as St_Amount,
                                bill_detail.Is_Process, {} as Movement_Date,
                                ifnull(sum(round(if({}, {} * if(bill_type.WorkasResturn = 'Y', -1, 1), 0), 5)), 0)
                                    as sellamt)",
            FSession.NameColumn("Storage_Name", "Storage_EName"), counted, both, counted, both, counted, both,
            dates.From.IsZero() ? Sql("min(bill.Movement_Date)") : Sql("{}", DateToSql(dates.From)), AllOf(sold), both);
        const SpecColumns onLine = LineSpecColumns("bill_detail");
        QList<Sql> keys{"bill_detail.Process_Material_ID", "bill_detail.Is_Process"};
        keys << SqlIf(groups.Store, "storage.Storage_ID");
        for (const int section : FSections) {
            sql += AddSpecDefColumnsSql(FSession, {.Section = section});
            keys << onLine[section];
        }
        const Sql expiry = "if(material.Material_expired_Date = 'Y', bill_detail.Expire_Date, null)";
        const Sql serial = "if(material.material_hassn = 'Y', bill_detail.m_sn, null)";
        if (groups.Expiry) {
            sql += Sql(", {} as Expire_Date", expiry);
            keys << expiry;
        }
        if (groups.Serial) {
            sql += Sql(", {} as m_sn", serial);
            keys << serial;
        }
        Sql joins = SqlIf(groups.Expiry || groups.Serial,
                          "join material on material.Material_id = bill_detail.Process_Material_ID");
        for (const int section : FSections)
            joins += AddSpecDefJoinsSql(FSession, onLine, section);
        // The list lets each line look its stores up by key; store 0 is none.
        const Sql stores = Sql("storage.Storage_ID in (if({}, bill_detail.Store_From_ID, 0), "
                               "if({}, bill_detail.Store_To_ID, 0), if({}, 0, bill_detail.bd_delvstor))",
                               counted, counted, counted);
        sql += FromStockLines(FSession, {.Joins = joins, .StoreJoin = stores});
        sql += "and bill.Bill_ID > 0";
        if (!FRequest.ExcludedStores.isEmpty())
            sql += Sql("and {}", NotIn("storage.Storage_ID", FRequest.ExcludedStores));
        if (FRequest.CostCentre != 0)
            sql += Sql("and bill_detail.bd_ccid in {}", FSession.AccFunctions->Get_CCsons(FRequest.CostCentre));
        sql += WhereNotProcessPart(FSession) + "and bill_detail.Is_Process = 'N'";
        sql +=
            SqlIf(!FRequest.Materials.isEmpty(), Sql("and bill_detail.Process_Material_ID in {}", FRequest.Materials));
        sql += FSession.Functions->AddGeneralMatCondtions(
            {.sqlfieldname = "bill_detail.Process_Material_ID", .AddPerLevelCondition = false});
        if (FRequest.Store != 0)
            sql += Sql("and storage.Storage_ID in {}", stock.GetSubStorForStorlist({FRequest.Store}));
        if (!FRequest.Classes.isEmpty())
            sql += Sql("and bill_detail.Process_Material_ID in {}",
                       stock.GetProMAterialClass(stock.GetSubClassForClasslist(FRequest.Classes)));
        sql += FSession.Branch->addbranshSonsoSql(FRequest.Branch, "bill.bill_brid");
        sql += stock.AddMatSpecificationConditionByFram(true, FRequest.Specifications);
        return sql + "group by" + Sql::Join(keys);
    }

    Sql Rows() const
    {
        const TBc_StorFunctions& stock = *FSession.StorFunctions;
        const Sql minimum = stock.GetMatMin({.FIeld = "unit_temp.Material_min"});
        const Sql maximum = stock.GetMatMax({.FIeld = "unit_temp.Material_max"});
        const Sql balance = "ifnull(limit_temp.St_Amount, 0)";
        // An end after today counts as today, by the clock of the program.
        const DateTime to = FRequest.Dates.To;
        const Sql until = DateToSql(to.IsZero() || to > Today() ? Today() : to);
        const Sql days = Sql("(datediff({}, limit_temp.Movement_Date) + 1)", until);
        const Sql required = Required(balance, maximum, days);
        const Sql roundedRequired =
            FRequest.RoundTo != 0
                ? Sql("Acc_RoundToNereast(1, {}, 0, round({} / Ut_Equal, {}))", FRequest.RoundTo, required, FDecimals)
                : Sql("round({} / Ut_Equal, {})", required, FDecimals);
        const Sql sold = "(ifnull(limit_temp.sellamt, 0) / Ut_Equal)";
        Sql sql = Sql(
            R"(select unit_temp.Material_id, limit_temp.Storage_ID, limit_temp.Storage_Name, unit_temp.Mat_NAme,
                                unit_temp.Mat_Code, unit_temp.barcode, limit_temp.Is_Process, unit_temp.ut_id,
                                unit_temp.ut_name, unit_temp.Ut_Equal, unit_temp.Material_SupId,
                                round({} / Ut_Equal, {}) as Mat_min, round({} / Ut_Equal, {}) as Mat_Max,
                                round({} / Ut_Equal, {}) as St_Amount, {} as Mat_required,
                                round({}, {}) as mat_sellamt,
                                round({} / if({} = 0, 1, {}), {}) as MatDailyAvg,
                                round({} / if(round({} / 30, 9) = 0, 1, round({} / 30, 9)), {}) as MatmonthlyAvg,
                                case when {} < 0 then {}
                                     when {} < if(ifnull({}, 0) = 0, {} - 1, ifnull({}, 0)) then {}
                                     when {} > if(ifnull({}, 0) = 0, {} + 1, ifnull({}, 0)) then {}
                                     else '----' end as matstat,
                                {} as dayscount, round({} / 30, 9) as monthcount)",
            minimum, FDecimals, maximum, FDecimals, balance, FDecimals, roundedRequired, sold, FDecimals, sold, days,
            days, FDecimals, sold, days, days, FDecimals, balance, FSession.Text(3904_tag), balance, minimum, balance,
            minimum, FSession.Text(2945_tag), balance, maximum, balance, maximum, FSession.Text(2946_tag), days, days);
        sql += AddMatSpecTextColumns(FSession, true);
        for (const int section : FSections)
            sql += AddSpecDefColumnsSql(FSession, {.NamesOnly = true, .Section = section});
        sql += ", limit_temp.bdid";
        sql += SqlIf(FRequest.Groups.Expiry, ", limit_temp.Expire_Date");
        sql += SqlIf(FRequest.Groups.Serial, ", limit_temp.m_sn");
        sql += "from unit_temp left join limit_temp on limit_temp.process_material_id = unit_temp.Material_id";
        sql += stock.addMatLimitTb({.MatIdField = "unit_temp.Material_id", .StorageField = "limit_temp.Storage_ID"});
        sql += Choice(balance, minimum, maximum, required);
        QList<Sql> order{SqlIf(!FRequest.Materials.isEmpty(),
                               Sql("find_in_set(unit_temp.Material_id, {})", FRequest.Materials.ToText())),
                         "unit_temp.Mat_Code", "limit_temp.Storage_ID"};
        const SpecColumns ids{"Mcolorid", "Msizeid", "MSourceid", "MPercentid"};
        for (const int section : FSections)
            order << ids[section];
        return sql + "order by" + Sql::Join(order);
    }

    Sql Required(const Sql& balance, const Sql& maximum, const Sql& days) const
    {
        if (FRequest.Status == StockStatus::ByConsumption)
            return Sql("round((limit_temp.sellamt / nullif({}, 0)) * {} - {}, {})", days, FRequest.Days, balance,
                       FDecimals);
        if (FRequest.From > 0)
            return Sql("round({} - {}, {})", FRequest.From, balance, FDecimals);
        return Sql("round(if({} > 0 and {} > {}, {} - {}, 0), {})", maximum, maximum, balance, maximum, balance,
                   FDecimals);
    }

    Sql Choice(const Sql& balance, const Sql& minimum, const Sql& maximum, const Sql& required) const
    {
        const Extended from = FRequest.From;
        const Extended to = FRequest.To;
        QList<Sql> choices{"unit_temp.Material_id = 0"};
        switch (FRequest.Status) {
        case StockStatus::Negative:
            choices << Sql("{} < 0", balance);
            break;
        case StockStatus::BelowMinimum:
            choices << Sql("{} < if({} = 0, limit_temp.St_Amount, {})", balance, minimum, minimum);
            break;
        case StockStatus::AboveMaximum:
            choices << Sql("{} > if({} = 0, limit_temp.St_Amount, {})", balance, maximum, maximum);
            break;
        case StockStatus::ToReorder:
            choices << Sql("{} > 0", required);
            break;
        case StockStatus::InRange:
            if (from != 0 && to != 0)
                choices << Sql("({} >= {} and {} <= {})", balance, from, balance, to);
            else if (from != 0)
                choices << Sql("{} >= {}", balance, from);
            else
                choices << Sql("{} {} {}", balance, to != 0 ? Sql("<=") : Sql("="), to);
            break;
        case StockStatus::ByConsumption:
            break;
        }
        QList<Sql> shown;
        shown << SqlIf(FRequest.ShowEmptyItems, "limit_temp.bdid is null");
        shown << SqlIf(FRequest.ShowZeroItems, "(limit_temp.St_Amount = 0 and limit_temp.bdid is not null)");
        if (FRequest.Status == StockStatus::ByConsumption)
            return "having" + AnyOf(QList<Sql>{"Mat_required > 0"} + shown);
        return "where" + AnyOf(choices + shown);
    }

    Tu_session& FSession;
    const StockStatusRequest& FRequest;
    const int FDecimals;
    QList<int> FSections;
};

ReportPlan Plan(const ReportValues& values)
{
    Tu_session& session = values.Session;
    const auto by = [&](int grouping) { return values.IsChecked("ch_GroupBy", grouping); };
    const int status = values.Integer("cb_status", int(StockStatus::Negative));
    const StockStatusRequest request{.Store = values.Integer(StoreFrame.Name),
                                     .Dates = SalesDates.Read(values),
                                     .MaterialGroup = values.Integer(Lookups::MaterialGroup.Name),
                                     .Materials = Materials.Read(values).Chosen,
                                     .CostCentre = values.Integer(Lookups::CostCentre.Name),
                                     .Branch = std::max(0, BranchFrame.Read(values).Id()),
                                     .ExcludedStores = session.StorFunctions->GetReserveStor(),
                                     .Classes = Classes.Read(values).Chosen,
                                     .Groups = {.Store = by(ByStore),
                                                .Color = by(ByColor),
                                                .Size = by(BySize),
                                                .Source = by(BySource),
                                                .Percent = by(ByPercent),
                                                .Expiry = by(ByExpiry),
                                                .Serial = by(BySerial)},
                                     .Specifications = SpecificationControls::Read(values),
                                     .Unit = values.Integer(ShownUnit.Name, 1),
                                     .Status = StockStatus(std::clamp(status, 0, int(StockStatus::ByConsumption))),
                                     .BillTypes = BillTypesControl.Read(values),
                                     .From = values.Number("edt_frmVal"),
                                     .To = values.Number("edt_toval"),
                                     .ShowEmptyItems = values.Flag("Ch_ShowEmptyItems"),
                                     .ShowZeroItems = values.Flag("Ch_ShowZeroItems"),
                                     .Days = values.Integer("EDT_dAYES"),
                                     .RoundTo = values.Number("EDT_roundto")};
    ReportPlan plan = GetMatStatReport(session, request);
    plan.Filling.addtotalssumtojson = false;
    return plan;
}

}  // namespace

ReportPlan GetMatStatReport(Tu_session& session, const StockStatusRequest& request)
{
    return StatusQuery(session, request).Plan();
}

ReportUnit MatStatReport()
{
    return {.Id = 11, .Name = 8923_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
