#include "reports/stock/ItemProfitReport.h"

#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "catalogue/stock/prices/PriceSql.h"
#include "core/QorvanConnection.h"
#include "reports/DateBuckets.h"
#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/Lists.h"
#include "reports/stock/FifoCosting.h"
#include "reports/stock/StockLines.h"
#include "reports/stock/StockPriceKinds.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

// The items of ch_GroupBy.
enum Grouping
{
    Item = 1,
    Class = 2,
    BillType = 3,
    Color = 4,
    Size = 5,
    Source = 6,
    Percent = 7,
    Delegate = 8,
    Client = 9,
    CostCentre = 10,
    Supplier = 11,
};

constexpr PeriodControls Dates;
constexpr CurrencyControl Currency;
constexpr PeriodLengthControls PeriodLength{.KindWhenMissing = RDTMonthly};
constexpr StockFilterControls Filters{.Materials = Lookups::Material.WithCompanion("F_MultiSelMat").AtLevel(20),
                                      .Class = Lookups::MaterialClass.AtLevel(20),
                                      .Store = Lookups::Store.AtLevel(100),
                                      .Client = Lookups::Client.AtLevel(20),
                                      .Branch = {.Level = 100}};
constexpr DocumentTypesControl SoldTypes{.Kind = DocumentTypes::SalesAndReturns};
constexpr const char* PriceKindList = "CB_PriceType";
constexpr const char* SalePriceList = "CB_BillPrType";
constexpr const char* PriceOffer = "Fram_PosOffers";

void Form(ReportForm& form)
{
    const bool many = !form.OneValue;
    form.Page("TabSheet1", 133_tag);
    for (const LookupControl& lookup : {Filters.Materials, Filters.Class, Filters.Store, Filters.Client})
        lookup.Add(form);
    Filters.Branch.Add(form);
    form.List(
        PriceKindList, 393_tag,
        FillPriceTypeList(form, PriceKind::Cost, {.PrType = PriceKindSet::WithFifo, .WithActualMedBuyPrice = true}),
        {.Level = 5});
    form.Page("Tab_MultiMat", 502_tag);
    Filters.Materials.AddCompanion(form);
    form.Page("Tab_MatSction", 503_tag);
    SectionControls::Add(form);

    form.Page("Tab_OtherOPtions", 143_tag);
    Lookups::Delegate.AtLevel(100).Add(form);
    Lookups::MaterialGroup.AtLevel(100).Add(form);
    Currency.Add(form);
    Lookups::CostCentre.Captioned(1327_tag).AtLevel(100).Add(form);
    Lookups::ClientGroup.Captioned(136_tag).AtLevel(100).Add(form);
    form.Frame(PriceOffer, 602_tag, 145, {.Level = 100, .Id = 0});
    form.List(SalePriceList, 9701_tag,
              FillPriceTypeList(form, PriceKind::None,
                                {.PrType = PriceKindSet::UnitCard,
                                 .ExceptCostPrice = true,
                                 .AddNoPrice = true,
                                 .NoPriceCap = form.Session.Text(4276_tag)}),
              {.Level = 20});
    form.List("Cb_PercentType", 22_tag, form.Items({{9702_tag, 0}, {9703_tag, 1}}, {0}), {.Level = 100});
    form.List("Cb_BillPayType", 178_tag, FillBillPayTypeList(form), {.Level = 100});

    AddStockOptionPages(form, SoldTypes);

    form.Page("PageOther", 3526_tag);
    Dates.Add(form, many);
    form.OpenGroup("GroupBox2", GroupLayout::Box, 552_tag);
    form.CheckList("ch_GroupBy", 195_tag,
                   form.Items({{52_tag, Item},
                               {53_tag, Class},
                               {556_tag, Color},
                               {557_tag, Size},
                               {253_tag, Source},
                               {558_tag, Percent},
                               {296_tag, Supplier},
                               {203_tag, BillType},
                               {190_tag, Delegate},
                               {134_tag, Client},
                               {43_tag, CostCentre}},
                              many ? IdList{Item} : IdList{}),
                   {.Level = 10, .Visible = many});
    form.CheckBox("ch_GroupByPeriod", 2549_tag, false, {.Level = 100, .Visible = many});
    PeriodLength.Add(form, many);
    form.OpenGroup("GroupBox4", GroupLayout::Box);
    form.OpenGroup("GroupBox5", GroupLayout::CheckAndEdit);
    form.CheckBox("ch_Classlevel", 2493_tag, false, {.Level = 100, .Visible = many});
    form.Integer("Edit_Level", {}, 1, {.Level = 100, .Visible = many});
    form.CloseGroup();
    form.CloseGroup();
    form.CloseGroup();
    // Of the stock lines that the stock reports share, this form leaves these out.
    form.Lacks({"frm_calcUt", "cb_lenoperation", "edt_Length", "cb_widthoperation", "edt_Width", "cb_Heighoperation",
                "edt_Height", "frm_Sn", "TabCustomFieldsBillDet", "PageCustomFieldsSearch"});
}

bool IsGroupedBy(const ReportValues& values, int grouping)
{
    return !values.OneValue && values.IsChecked("ch_GroupBy", grouping);
}

// The kind of cost, as far as the user may see it: the form's list is no guard, for a saved form carries its value.
int CostKind(const ReportValues& values)
{
    const int kind = values.Integer(PriceKindList, PriceKind::Cost);
    const bool known =
        kind == PriceKind::Fifo || kind == PriceKind::Cost || (FindStockPriceKind(kind) && kind != LastCostKind);
    // The profit tells the cost, so neither shows without the right to see costs.
    return known && MaySeePriceKind(values.Session, kind) && MaySeeCosts(values.Session) ? kind : PriceKind::None;
}

// A standard sale price in place of the lines' own, where the user may see it.
int SaleKind(const ReportValues& values)
{
    const int kind = values.Integer(SalePriceList, PriceKind::None);
    return TBc_StorFunctions::CheckIfStandardPr(kind) && MaySeePriceKind(values.Session, kind) ? kind : PriceKind::None;
}

ReportColumns Columns(const ReportValues& values)
{
    const auto by = [&](int grouping) { return IsGroupedBy(values, grouping); };
    const bool items = by(Item);
    const bool periods = !values.OneValue && values.Flag("ch_GroupByPeriod");
    const bool costs = CostKind(values) != PriceKind::None;
    const auto text = [](const char* field, Tag tag, bool shown, int level = 5) {
        return TextColumn(field, tag).AtLevel(level).ShowIf(shown);
    };
    const auto amount = [](const char* field, Tag tag, bool shown = true) {
        return AmountColumn(field, tag).AtLevel(5).ShowIf(shown);
    };
    return {KeyColumn("Material_id"),
            KeyColumn("ut_id"),
            KeyColumn("Material_Class_ID"),
            text("BType_Name", 203_tag, by(BillType)),
            DateColumn("Sdate", 25_tag).AtLevel(5).ShowIf(periods),
            DateColumn("Edate", 26_tag).AtLevel(5).ShowIf(periods),
            text("Mat_NAme", 126_tag, items),
            text("Material_code", 243_tag, items, 100),
            text("Mcolor", 556_tag, by(Color)),
            text("Msize", 557_tag, by(Size)),
            text("MSource", 253_tag, by(Source)),
            text("MPercent", 558_tag, by(Percent)),
            text("MSupName", 296_tag, by(Supplier)),
            text("material_class", 53_tag, by(Class) || items, 100),
            text("Ut_Name", 501_tag, items, 100),
            text("Del_Name", 190_tag, by(Delegate)),
            text("Client_Name", 134_tag, by(Client)),
            text("CC_Name", 43_tag, by(CostCentre)),
            amount("TotalSellpr", 9700_tag).Wide(-1).AtLeast(-1),
            amount("sprice", 396_tag, items).Wide(-1).AtLeast(-1),
            amount("RowDiscount", 124_tag).Wide(-1).AtLeast(-1),
            amount("RowAdd", 375_tag).Wide(-1).AtLeast(-1),
            amount("RowVat", 578_tag, values.Session.Options->EnableVat).Wide(-1).AtLeast(-1),
            amount("NetSellpr", 9709_tag),
            amount("costprice", 9704_tag, items).OnlyIf(costs),
            amount("TotalCost", 9710_tag).OnlyIf(costs),
            amount("OutAmount", 9705_tag),
            amount("OutBill_Count", 198_tag, items).AtLeast(-1),
            amount("singelwin", 9706_tag).OnlyIf(costs),
            amount("totalwin", 9707_tag).OnlyIf(costs),
            amount("winpercent", 9708_tag).Wide(-1).AtLeast(-1).OnlyIf(costs),
            amount("mat_ammount", 82_tag).Wide(-1).AtLeast(-1)};
}

// The sold lines and, where recipes are made, the lines of their parts, each with the cost of one base unit at the
// chosen kind; then the rows of each item and grouping, and the groupings.
class ItemProfit
{
public:
    explicit ItemProfit(const ReportValues& values)
        : FValues(values), FSession(values.Session), FOptions(*values.Session.Options), FKind(CostKind(values)),
          FSaleKind(SaleKind(values)), FDates(Dates.Read(values)), FCurrency(Currency.Read(values)),
          FPeriods(!values.OneValue && values.Flag("ch_GroupByPeriod")), FRecipes(!values.Session.Options->DEF_HASManf),
          FDigits(values.Session.Functions->GetRoundPRiceExtraDigits())
    {
        const bool byGroup[] = {By(Color), By(Size), By(Source), By(Percent)};
        for (int section = SpecSection::Color; section <= SpecSection::Percent; ++section) {
            if (byGroup[section])
                (OnLine(section) ? FLineSections : FCardSections) << section;
        }
    }

    ReportPlan Plan() const
    {
        ReportPlan plan;
        plan.Table("mw_items", Items(), "primary key (material_id)");
        // What each line looks up of its item and its unit, in memory.
        for (const WorkTables::Made& table : LookedUp(true))
            plan.TableInMemory(table.Name, table.Select, table.Definitions);
        // At the lines' own cost, and without parts of recipes to cost, the rows are sums of the lines as they are
        // read, which need no table of their own.
        const bool parts = FRecipes && FSession.Connection->CheckIfQueryHaveResult(
                                           "select 1 from bill_detail where Process_Id <> 0 limit 1");
        if (FKind == PriceKind::Cost && !parts)
            AddSummedRows(plan);
        else
            AddLineTables(plan);
        plan.Select = Result();
        plan.Filling.columnsumtotal = {{"NetSellpr", 394_tag}, {"TotalCost", 9711_tag}, {"totalwin", 9712_tag}};
        // The profit shown is the net shown less the cost shown, in each row and in the totals.
        const auto profit = [functions = FSession.Functions](Extended net, Extended cost) {
            return functions->RoundVal(functions->RoundVal(net) - functions->RoundVal(cost));
        };
        plan.Filling.generalpro = [profit](const Row& row, QJsonObject& written) {
            if (written.contains("totalwin"))
                written["totalwin"] = double(profit(row["NetSellpr"].AsFloat(), row["TotalCost"].AsFloat()));
        };
        plan.Fill = [filling = plan.Filling, profit](ReportResult& result, const ReportRows& rows) {
            RowFilling sums = filling;
            sums.addtotalssumtojson = false;
            TRepTotals totals = result.QryRepToJsonByCol(rows.Main, sums);
            if (totals.size() != 3)  // cancelled
                return;
            totals[2].res = profit(totals[0].res, totals[1].res);
            for (const TRepTotal& total : totals)
                result.AddTotal(total.fieldname, total.fieldcaption, total.res);
        };
        return plan;
    }

private:
    // The rows as sums of the lines as they are read; over a large company in ranges of bills at once, each on a
    // connection of its own with its own tables of what the lines look up, and then the sums of the rows of each range.
    void AddSummedRows(ReportPlan& plan) const
    {
        const QList<Sql> ranges = BillRanges(*FSession.Connection);
        if (ranges.size() < 2) {
            plan.Table("mw_rows", Rows(Sql("({}) as mw_lines", Lines(false)), false));
            return;
        }
        QList<Sql> parts;
        for (const Sql& bills : ranges)
            parts << Rows(Sql("({} {}) as mw_lines", Lines(false), bills), false);
        plan.TablesAtOnce({{"mw_parts", parts, {}, LookedUp(false)}});
        QList<Sql> columns{"material_id"};
        for (const Sql& key : LineKeys())
            columns << key;
        const QList<Sql> groups = columns;
        for (const Sql& name : LineNames())
            columns << Sql("min({}) as {}", name, name);
        for (const char* sum :
             {"OutAmount", "OutBill_Count", "NetSellpr", "TotalSellpr", "RowDiscount", "RowAdd", "RowVat", "TotalCost"})
            columns << Sql("sum({}) as {}", Identifier(sum), Identifier(sum));
        plan.Table("mw_rows", Sql("select {} from mw_parts group by {}", Sql::Join(columns), Sql::Join(groups)));
    }

    // The lines in a table, with the parts of their recipes, their costs at the kind, and the rows of their sums.
    void AddLineTables(ReportPlan& plan) const
    {
        plan.Table("mw_lines", Lines(false), "key (Bill_Detail_ID), key (process_id)");
        if (FRecipes) {
            plan.Table("mw_masters",
                       "select distinct Bill_Detail_ID from mw_lines where Is_Process = 'Y' and process_id = 0",
                       "primary key (Bill_Detail_ID)");
            plan.Execute("insert into mw_lines " + Lines(true));
        }
        Costs(plan);
        if (FRecipes)
            plan.Table("mw_parts",
                       Sql(R"(select process_id as master_id, sum(OutAmount * {}) as parts_cost
                              from mw_lines {} where process_id != 0 group by process_id)",
                           UnitCost(), JoinCosts()),
                       "primary key (master_id)");
        plan.Table("mw_rows", Rows("mw_lines", FRecipes));
    }

    bool By(int grouping) const { return IsGroupedBy(FValues, grouping); }
    bool ByCostCentre() const { return By(CostCentre) || FOptions.SepeatecostByCC; }
    bool OnLine(int section) const
    {
        const bool kept[] = {FOptions.ThereISColor, FOptions.ThereISSize, FOptions.ThereISSource,
                             FOptions.ThereISPercent};
        return kept[section];
    }
    bool Standard(int kind) const { return TBc_StorFunctions::CheckIfStandardPr(kind); }
    const StockPriceKind* ListedKind() const
    {
        const StockPriceKind* kind = FindStockPriceKind(FKind);
        return kind && kind->Source != PriceSource::UnitCard && kind->Source != PriceSource::LineCosts &&
                       kind->Source != PriceSource::LastCost
                   ? kind
                   : nullptr;
    }

    // A price of the unit card, for one base unit in the report's currency.
    Sql CardPrice(int kind) const
    {
        return Sql("{} / units.Ut_Equal", FSession.StorFunctions->GetStandardPrField(kind, {.Currency = Target()}));
    }

    // With a level of the tree each item stands under its class's ancestor there.
    Sql ClassId() const
    {
        const bool byLevel = !FValues.OneValue && FValues.Flag("ch_Classlevel");
        return ClassAtLevel(FSession, byLevel ? std::max(1, FValues.Integer("Edit_Level", 1)) : 0,
                            "material.Material_Class_ID");
    }

    PriceCurrency Target() const { return {.Id = FCurrency.Id, .Rate = FCurrency.Rate}; }

    Sql Items() const
    {
        Sql sql = Sql(R"(select material.Material_id as material_id, material.is_pr, {} as Mat_NAme,
                                material.Material_Code as Material_code, {} as material_class,
                                {} as Material_Class_ID, units.Ut_Id as ut_id, units.ut_name as Ut_Name,
                                units.Ut_Equal, {} as Material_SupId, {} as MSupName,
                                {} as SP, {} as MP)",
                      FSession.NameColumn("Material_aname", "Material_ename"),
                      FSession.NameColumn("Material_Class_Name", "Material_Class_EName"), ClassId(),
                      SeenClientId("supplier"), FSession.NameColumn("supplier.Client_Name", "supplier.Client_EName"),
                      FSaleKind == PriceKind::None ? Sql("0") : CardPrice(FSaleKind),
                      Standard(FKind) ? CardPrice(FKind) : Sql("0"));
        // The balance of each item once, in the stores that the user and the form admit.
        sql += Sql(", ({}) as mat_ammount", HeldBalance(FValues, Filters));
        sql += AddMatSpecTextColumns(FSession, false);
        return sql + FromItems();
    }

    // The items with the standard sale price that their lines read, and the factor of every unit: each line looks
    // them up by a unique key. With `fromItems` the items are those of mw_items; on another connection, which has none,
    // they are read as mw_items reads them.
    QList<WorkTables::Made> LookedUp(bool fromItems) const
    {
        const Sql items = fromItems ? Sql("select material_id, SP from mw_items")
                                    : Sql("select material.Material_id as material_id, {} as SP",
                                          FSaleKind == PriceKind::None ? Sql("0") : CardPrice(FSaleKind)) +
                                          FromItems();
        return {{"mw_sold", items, "primary key (material_id)", true},
                {"mw_units", "select Ut_Id, Ut_Equal from units", "primary key (Ut_Id)", true}};
    }

    Sql FromItems() const
    {
        Sql sql = "from material" + JoinChosenUnit(1);
        sql += "join currency on currency.Cur_id = material.Cur_Id";
        sql += Sql("left join material_class on material_class.Material_Class_ID = {}", ClassId());
        sql += JoinMaterialSupplier(FSession);
        return sql + WhereVisible(FSession, {RowsOf::Materials}) + WhereMaterials(FValues, Filters);
    }

    Sql OfBill(const Sql& value) const
    {
        return Sql("if(bill.Cur_Id = {}, {}, {})", FCurrency.Id, value, FCurrency.OfBill(value));
    }

    // Sold lines, or the parts of the sold recipes. The side of the joined store signs each: a transfer goes out of
    // one store and into the other, and counts once for a store, or not at all over every store.
    Sql Lines(bool parts) const
    {
        const TBC_user& user = *FSession.user;
        const TBc_StorFunctions& stock = *FSession.StorFunctions;
        const Sql side = Sql("-{}", GetLineDirectionSql());
        const Sql both = "(bill_detail.Amount + bill_detail.Mat_Gift)";
        const Sql net = user.CorrectCostPricePrivilage({.CheckCostPricePrivilage = false});
        const Sql stored = Sql("if(not ({}), {}, {}) / units.Ut_Equal", GetInBillTypesCondition(),
                               OfBill(stock.GetcostbuypriceField()), OfBill(net));
        // A sold line at what its bill booked for it, its cost too; a part at its own price.
        const Sql booked = BookedNet(FSession, FCurrency, true);
        const Sql bookedCost =
            Sql("if(not ({}), {}, {})", GetInBillTypesCondition(), BookedCost(FSession, FCurrency), booked);
        const Sql saleValue = parts                          ? LineSaleValue(OfBill(net), both)
                              : FSaleKind == PriceKind::None ? booked
                                                             : Sql("{} * mw_sold.SP", both);
        const auto lineValue = [&](const Sql& value) { return Sql("{} * {}", side, OfBill(value)); };
        // A line carries the names of the groupings only, which its table then need not hold for every line.
        const auto named = [](bool wanted, const Sql& name) { return wanted ? name : Sql("''"); };
        Sql sql = Sql(
            R"(select bill_detail.Bill_Detail_ID, storage.Storage_ID, bill_detail.Process_Material_ID as
                                material_id, bill_detail.Is_Process, bill_detail.process_id, bill.bill_brid,
                                bill_detail.m_sn, {} as cc_id, bill_type.BType_ID, {} as BType_Name,
                                bill.Del_id as del_id, {} as Del_Name, {} as Client_ID, {} as Client_Name,
                                {} as CC_Name, bill_type.BType_IO = -1 as is_out,
                                {} * {} as OutAmount, {} * {} as NetSellpr,
                                {} * {} * {} / units.Ut_Equal as TotalSellpr,
                                {} as RowDiscount, {} as RowAdd, {} * {} as RowVat,
                                cast({} as decimal(38, 10)) as unit_cost, {} as booked_cost)",
            LineCostCentreSql(), named(By(BillType), FSession.NameColumn("BType_Name", "BType_EName")),
            named(By(Delegate), FSession.NameColumn("delegate.del_Name", "delegate.del_EName")), SeenClientId(),
            named(By(Client), FSession.NameColumn("client.Client_Name", "client.Client_EName")),
            named(ByCostCentre(), FSession.NameColumn("acc_costcenter.CC_Name", "acc_costcenter.CC_eName")), side, both,
            side, saleValue, side, both, OfBill(user.CorrectPricePrivilage()),
            lineValue(stock.GetBillItemDiscount({.GetRowTotal = true, .UnitTbl = "units", .ExcludeVat = true})),
            lineValue(stock.GetBillItemAdd({.GetRowTotal = true, .UnitTbl = "units", .ExcludeVat = true})), side,
            BookedVat(FSession, FCurrency), FKind == PriceKind::Cost && parts ? stored : Sql("0"),
            FKind == PriceKind::Cost && !parts ? Sql("cast({} * {} as decimal(38, 10))", side, bookedCost) : Sql("0"));
        for (const int section : FLineSections)
            sql += AddSpecDefColumnsSql(FSession, {.Section = section});
        if (FPeriods) {
            const DateBuckets buckets(FSession, FDates, PeriodLength.Read(FValues),
                                      "bill" + WhereVisible(FSession, {RowsOf::Bills}), "bill.Movement_Date");
            const Sql index = buckets.Index();
            sql += Sql(", if({} < 0, null, {}) as datindex, {} as Sdate, {} as Edate", index, index, buckets.FirstDay(),
                       buckets.LastDay());
        }
        Sql joins = FCurrency.JoinForLines(*FSession.Connection, "bill.Movement_Date") +
                    "join mw_units units on units.Ut_Id = bill_detail.Unit_ID";
        for (const int section : FLineSections)
            joins += AddSpecDefJoinsSql(FSession, LineSpecColumns("bill_detail"), section);
        joins += SqlIf(By(Delegate), "left join delegate on delegate.del_id = bill.Del_id");
        joins += JoinBillClient(FSession);
        joins +=
            SqlIf(ByCostCentre(), Sql("left join acc_costcenter on acc_costcenter.CC_ID = {}", LineCostCentreSql()));
        if (parts)
            joins += "join mw_masters on mw_masters.Bill_Detail_ID = bill_detail.process_id";
        sql += FromStockLines(FSession, {.Materials = parts ? Sql() : Sql("mw_sold"), .Joins = joins});
        sql += "and bill.Bill_ID != 0" + Where(parts);
        return sql;
    }

    Sql Where(bool parts) const
    {
        // The parts go with their recipe's line, whatever they are.
        if (parts)
            return "and bill_detail.Is_Process = 'N'";
        Sql sql = "and bill_detail.process_id = 0" + WhereStockLines(FValues, Filters);
        sql += FDates.Where("bill.Movement_Date") + SoldTypes.Where(FValues, "bill.Bill_Type_ID");
        const int payment = FValues.Integer("Cb_BillPayType");
        sql += SqlIf(payment == 1, "and bill.Pay_Type = 'Y'") + SqlIf(payment == 2, "and bill.Pay_Type = 'N'");
        const int offer = FValues.Integer(PriceOffer);
        return sql + SqlIf(offer > 0, Sql("and bill_detail.bd_pofferid = {}", offer));
    }

    // A line's cost for one unit: with FIFO the cost that the layers gave it, where they gave one.
    Sql UnitCost() const
    {
        return FKind == PriceKind::Fifo
                   ? Sql("if(mw_fifo.Bill_Detail_ID is null, mw_lines.unit_cost, mw_fifo.unit_cost)")
                   : Sql("mw_lines.unit_cost");
    }

    Sql JoinCosts() const
    {
        return SqlIf(FKind == PriceKind::Fifo, R"(left join mw_fifo on mw_fifo.Bill_Detail_ID = mw_lines.Bill_Detail_ID
                                                                   and mw_fifo.Storage_ID = mw_lines.Storage_ID)");
    }

    // Sets unit_cost of the lines where the kind's price lies outside them, but for FIFO (see UnitCost).
    void Costs(ReportPlan& plan) const
    {
        if (Standard(FKind)) {
            plan.Table("mw_card",
                       Sql(R"(select material.Material_id as material_id, {} as MP from material {}
                                         join currency on currency.Cur_id = material.Cur_Id)",
                           CardPrice(FKind), JoinChosenUnit(1)),
                       "primary key (material_id)");
            plan.Execute("update mw_lines join mw_card on mw_card.material_id = mw_lines.material_id "
                         "set mw_lines.unit_cost = mw_card.MP");
        } else if (FKind == PriceKind::Fifo) {
            plan.Table("mw_followed", "select distinct material_id from mw_lines", "primary key (material_id)");
            // The lines read their costs by key where they are summed (see UnitCost): an update of every line
            // would write the lines' table again.
            AddFifoCosts(plan, FSession,
                         {.Table = "mw_fifo", .Materials = "mw_followed", .Currency = FCurrency, .Dates = FDates});
        } else if (const StockPriceKind* listed = ListedKind()) {
            // Each line is priced by its own keys, its branch among them.
            const bool byStore = listed->Source == PriceSource::ActualAverage && FOptions.SeperateMatCostForStor;
            const PriceListSql prices = StockPriceList(FSession, listed->Kind,
                                                       {.Currency = Target(),
                                                        .SeperateSn = FOptions.SepeateCostBySn,
                                                        .CheckPermissions = true,
                                                        .SeperateCC = ByCostCentre(),
                                                        .SeperateBr = FOptions.SepeatecostByBr},
                                                       FDates.To);
            plan.Table("MatPr_temp", prices.Select, Sql("primary key ({})", Sql::Join(prices.Keys)));
            Sql update = "update mw_lines join MatPr_temp on MatPr_temp.process_material_id = mw_lines.material_id";
            update +=
                SqlIf(byStore && prices.Keys.contains(Sql("strid")), "and MatPr_temp.strid = mw_lines.Storage_ID");
            update += SqlIf(prices.Keys.contains(Sql("mat_sn")), "and MatPr_temp.mat_sn = mw_lines.m_sn");
            update += SqlIf(prices.Keys.contains(Sql("cc_id")), "and MatPr_temp.cc_id = mw_lines.cc_id");
            update += SqlIf(prices.Keys.contains(Sql("bill_brid")), "and MatPr_temp.bill_brid = mw_lines.bill_brid");
            plan.Execute(update + "set mw_lines.unit_cost = ifnull(MatPr_temp.MP, 0)");
        }
    }

    // The keys of the grouping that the lines hold.
    QList<Sql> LineKeys() const
    {
        QList<Sql> keys;
        keys << SqlIf(By(BillType), "BType_ID") << SqlIf(By(Delegate), "del_id") << SqlIf(By(Client), "Client_ID")
             << SqlIf(ByCostCentre(), "cc_id");
        const SpecColumns ids{"Mcolorid", "Msizeid", "MSourceid", "MPercentid"};
        for (const int section : FLineSections)
            keys << ids[section];
        keys << SqlIf(FPeriods, "datindex");
        keys.removeIf([](const Sql& key) { return key.IsEmpty(); });
        return keys;
    }

    QList<Sql> LineNames() const
    {
        QList<Sql> names;
        names << SqlIf(By(BillType), "BType_Name") << SqlIf(By(Delegate), "Del_Name")
              << SqlIf(By(Client), "Client_Name") << SqlIf(ByCostCentre(), "CC_Name");
        const SpecColumns shown{"Mcolor", "Msize", "MSource", "MPercent"};
        for (const int section : FLineSections)
            names << shown[section];
        names << SqlIf(FPeriods, "Sdate") << SqlIf(FPeriods, "Edate");
        names.removeIf([](const Sql& name) { return name.IsEmpty(); });
        return names;
    }

    // Each line takes its own cost; a recipe's line that of its parts, and with the line costs its own too where its
    // parts are not consumed apart.
    // Of the lines of `lines`, named mw_lines; with `recipes` the lines of recipes are costed by their parts.
    Sql Rows(const Sql& lines, bool recipes) const
    {
        // At the lines' own cost a sold line costs what its bill booked.
        Sql cost = FKind == PriceKind::Cost ? Sql("mw_lines.booked_cost") : Sql("mw_lines.OutAmount * {}", UnitCost());
        if (!recipes && FRecipes && FOptions.Res_AutoConsumption) {
            // A recipe whose parts are consumed apart costs what they do, and has none here.
            cost = Sql("if(mw_lines.Is_Process = 'Y', 0, {})", cost);
        } else if (recipes) {
            const bool own = FKind == PriceKind::Cost && !FOptions.Res_AutoConsumption;
            cost = Sql("if(mw_lines.Is_Process = 'Y', ifnull(mw_parts.parts_cost, 0) {}, {})",
                       SqlIf(own, Sql("+ {}", cost)), cost);
        }
        QList<Sql> columns{"mw_lines.material_id"};
        for (const Sql& key : LineKeys())
            columns << Sql("mw_lines.{}", key);
        for (const Sql& name : LineNames())
            columns << Sql("min(mw_lines.{}) as {}", name, name);
        Sql sql = Sql(R"(select {}, sum(OutAmount) as OutAmount, sum(is_out) as OutBill_Count,
                                sum(NetSellpr) as NetSellpr, sum(TotalSellpr) as TotalSellpr,
                                sum(RowDiscount) as RowDiscount, sum(RowAdd) as RowAdd, sum(RowVat) as RowVat,
                                sum({}) as TotalCost
                         from {} {})",
                      Sql::Join(columns), cost, lines, JoinCosts());
        sql += SqlIf(recipes, "left join mw_parts on mw_parts.master_id = mw_lines.Bill_Detail_ID");
        sql += "where mw_lines.process_id = 0";
        QList<Sql> groups{"mw_lines.material_id"};
        for (const Sql& key : LineKeys())
            groups << Sql("mw_lines.{}", key);
        return sql + "group by" + Sql::Join(groups);
    }

    Sql Result() const
    {
        const int p = FDigits;
        const Sql divisor = FValues.Integer("Cb_PercentType") != 0 ? Sql("NetSellpr") : Sql("TotalCost");
        QList<Sql> keys, names;
        const auto key = [&](bool wanted, const Sql& column) {
            if (wanted)
                keys << column;
        };
        key(By(Item), "mw_rows.material_id");
        key(By(Class), "mw_items.Material_Class_ID");
        key(By(Supplier), "mw_items.Material_SupId");
        const SpecColumns shown{"Mcolor", "Msize", "MSource", "MPercent"};
        for (const int section : FCardSections)
            keys << Sql("mw_items.{}", shown[section]);
        for (const Sql& column : LineKeys())
            keys << Sql("mw_rows.{}", column);
        Sql sums = Sql(R"(select min(mw_rows.material_id) as Material_id, min(mw_items.Material_Class_ID) as
                                 Material_Class_ID, min(mw_items.Mat_NAme) as Mat_NAme,
                                 min(mw_items.Material_code) as Material_code,
                                 min(mw_items.material_class) as material_class, min(mw_items.Ut_Name) as Ut_Name,
                                 min(mw_items.ut_id) as ut_id, min(mw_items.MSupName) as MSupName,
                                 min(mw_items.Material_SupId) as Material_SupId,
                                 sum(OutBill_Count) as OutBill_Count,
                                 round(sum(OutAmount), {}) as OutAmount, round(sum(NetSellpr), {}) as NetSellpr,
                                 round(sum(TotalCost), {}) as TotalCost, round(sum(TotalSellpr), {}) as TotalSellpr,
                                 round(sum(RowDiscount), {}) as RowDiscount, round(sum(RowAdd), {}) as RowAdd,
                                 round(sum(RowVat), {}) as RowVat, sum(mw_items.mat_ammount) as mat_ammount)",
                       FOptions.COUNT_AFTER_COMMA_COUNT, p, p, p, p, p, p);
        for (const int section : FCardSections)
            sums += Sql(", min(mw_items.{}) as {}", shown[section], shown[section]);
        for (const Sql& name : LineNames())
            sums += Sql(", min(mw_rows.{}) as {}", name, name);
        for (const Sql& column : LineKeys())
            sums += Sql(", mw_rows.{}", column);
        sums += "from mw_rows join mw_items on mw_items.material_id = mw_rows.material_id";
        sums += Clause("group by", Sql::Join(keys));

        QList<Sql> order;
        if (By(Item)) {
            order << ChosenOrder(Filters.Materials.Read(FValues), "Material_id") << Sql("Material_code");
        }
        order << SqlIf(By(Class), "material_class") << SqlIf(By(Supplier), "Material_SupId");
        for (const int section : FCardSections)
            order << shown[section];
        for (const Sql& column : LineKeys())
            order << column;
        return Sql(R"(select rows_.*, round(NetSellpr / OutAmount, {}) as sprice,
                             round(TotalCost / OutAmount, {}) as costprice,
                             round(NetSellpr - TotalCost, {}) as totalwin,
                             round((NetSellpr - TotalCost) / OutAmount, {}) as singelwin,
                             round((NetSellpr - TotalCost) / {} * 100, {}) as winpercent
                      from ({}) rows_)",
                   p, p, p, p, divisor, p, sums) +
               Clause("order by", Sql::Join(order));
    }

    const ReportValues& FValues;
    Tu_session& FSession;
    const TBC_Options& FOptions;
    const int FKind;
    const int FSaleKind;
    const DateRange FDates;
    const ReportCurrency FCurrency;
    const bool FPeriods;
    const bool FRecipes;
    const int FDigits;
    QList<int> FLineSections;
    QList<int> FCardSections;
};

ReportPlan Plan(const ReportValues& values)
{
    return ItemProfit(values).Plan();
}

}  // namespace

ReportUnit ItemProfitReport()
{
    return {.Id = 685,
            .Name = 1885_tag,
            .Form = Form,
            .Columns = Columns,
            .Plan = Plan,
            .OneValueTotal = "totalwin",
            .TileParameters = QList{Filters.Materials.Tile("item"), Filters.Class.Tile("class"),
                                    Filters.Store.Tile("store"), Filters.Client.Tile("client")} +
                              Dates.Tiles()};
}
