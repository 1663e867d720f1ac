#include "reports/stock/MatMovementReport.h"

#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "documents/Bill.h"
#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lists.h"
#include "reports/stock/CostKeys.h"
#include "reports/stock/StockLines.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"

#include <algorithm>

namespace {

// A line's cost holds ten decimals, and an average cost is rounded there: a balance of up to a hundred times it is
// true to eight. Taken there, the value of three at 3.005 / 3 is the half cent 3.005 that it stands for, not the
// 3.0050000001 that the average's last decimal leaves.
constexpr int BalanceValueDecimals = 8;

constexpr PeriodControls Dates;
constexpr CurrencyControl Currency;
constexpr UnitControl ShownUnit{.Name = "CB_Ut", .Level = 30};
constexpr StockFilterControls Filters{.Materials = Lookups::Materials.AtLevel(5),
                                      .Class = Lookups::MaterialClass.AtLevel(20),
                                      .Client = Lookups::Client.Multi().WithCompanion("F_MultiClient").AtLevel(20),
                                      .CostCentreColumn = [] { return LineCostCentreSql(); }};
constexpr BranchControl TargetBranch{.Name = "frm_tobr", .Text = 355_tag, .StartsAtLoginBranch = false};
constexpr LookupControl Serial{"frm_Sn", 248_tag, SearchTag::Serials};
constexpr NoteControls Note;
constexpr int SectionUnits = 1'000'000;

void Form(ReportForm& form)
{
    const TBC_Options& options = *form.Session.Options;
    form.Page("PageSearchOts", 133_tag);
    for (const LookupControl& lookup : {Filters.Materials, Filters.Class, Filters.Store, Filters.Client})
        lookup.Add(form);
    Filters.Branch.Add(form);
    Serial.Add(form);
    form.Page("PageAdvanced", 502_tag);
    Filters.Materials.AtLevel(20).AddCompanion(form);
    form.Page("TabSheet3", 204_tag);
    Filters.Client.Searching(SearchTag::ClientsAdvanced).AtLevel(FullDetail).AddCompanion(form);
    form.Page("PageItemsSection", 503_tag);
    SectionControls::Add(form);

    form.Page("PageOtherOpts", 143_tag);
    Lookups::CostCentre.Add(form);
    Lookups::ClientGroup.Add(form);
    TargetBranch.Add(form);
    form.Text("edt_rid", 107_tag);
    form.Text("edt_ref", 354_tag, {}, {.Visible = options.MatBalInOrders});
    Currency.Add(form);
    Lookups::Delegate.Add(form);
    form.Date("Frm_ExpDate", 3179_tag, Today(), {.Enabled = false});
    form.OpenGroup("GroupBox3", GroupLayout::TwoEdits);
    form.Number("edt_frmVal", 179_tag);
    form.Number("edt_toval", 180_tag);
    form.CloseGroup();

    form.Page("PageItemsSpecSearch", 481_tag);
    SpecificationControls::Add(form);
    form.Page("PageItemsMeasurmentsSearch", 504_tag);
    MeasurementControls::Add(form);
    form.Page("PageSotckOpts", 510_tag);
    ReservationControls::Add(form);

    form.Page("PageAdvancedOptions", 189_tag);
    form.List("Cb_GiftMat", 22_tag, Selecting(FillGiftList(form), {0}));
    ShownUnit.Add(form);
    Note.Add(form);
    form.CheckBox("Ch_showPastBal", 1334_tag);
    form.CheckBox("Ch_MatCostPR", 518_tag, true);
    form.CheckBox("ch_ShowNonStorMoves", 517_tag);
    form.CheckBox("CH_StatisticsUT", 516_tag, false, {.Visible = options.ISThereStatisticsUnit});
    form.CheckBox("ch_groupbysn", 1823_tag, false, {.Visible = false});
    form.Integer("FrmBillID", 1735_tag, 0, {.Visible = false});

    form.Page("PageSourcesOptions", 141_tag);
    BillTypesControl.Add(form);
    form.Page("PageOther", 3526_tag);
    Dates.Add(form);
    form.Page(Filters.LineFieldsPage, QString(form.Session.Text(449_tag) + " - " + form.Session.Text(194_tag)));
    AddCustomFieldFilters(form, CustomCard::BillLine, "BillDetails");
    // Of the stock lines that the stock reports share, this form leaves out the material group.
    form.Lacks({"frm_itemgroup"});
}

bool MayShowBalanceValue(Tu_session& session)
{
    const TBC_Options& options = *session.Options;
    if (options.BillcostPrIndex == PriceKind::Fifo)
        return false;
    return !options.UseContinousInvCost || TDc_bill::CheckIfAllTTypeUseActualMedBuyPriceCost(*session.Connection);
}

ReportColumns Columns(const ReportValues& values)
{
    Tu_session& session = values.Session;
    const TBC_Options& options = *session.Options;
    const auto hidden = [](ReportColumn column) { return column.Hidden(); };
    ReportColumns columns{KeyColumn("process_material_id"), KeyColumn("Is_Process"), KeyColumn("Bill_id"),
                          KeyColumn("Bill_Detail_ID"), KeyColumn("changedid")};
    columns << TextColumn("bill_tid", 176_tag).AtLevel(5) << TextColumn("BType_Name", 178_tag).AtLevel(5)
            << hidden(TextColumn("r_id", 107_tag)) << DateColumn("Movement_Date", 352_tag).AtLevel(5)
            << hidden(TextColumn("br_name", 61_tag))
            << hidden(TextColumn("tobr_name", 355_tag)).ShowIf(session.Branch->IsThereBranches())
            << TextColumn("Material_aname", 52_tag).AtLevel(5);
    for (const auto& [field, tag] : std::initializer_list<std::pair<const char*, Tag>>{
             {"Material_Code", 243_tag}, {"barcode", 275_tag}, {"Material_Class_Name", 53_tag}})
        columns << hidden(TextColumn(field, tag));
    columns << LineSpecificationColumns();
    for (ReportColumn column : CustomFieldColumns(values.CustomFields(CustomCard::BillLine).FieldsArr))
        columns << hidden(column.NoFilter());
    for (const Row& section : values.MaterialSections()) {
        const QString field = QStringLiteral("Mat_Col%1").arg(section["Sec_Index"].AsInteger() + 1);
        columns << hidden(TextColumn(field, section["Sec_Name"].AsString()));
    }
    const bool atCost = values.Flag("Ch_MatCostPR", true);
    const bool maySeePrices = !atCost || MaySeeCosts(session);
    columns << hidden(TextColumn("m_sn", 248_tag)) << hidden(DateColumn("Expire_Date", 3179_tag))
            << hidden(TextColumn("RefId", 354_tag)).ShowIf(options.MatBalInOrders)
            << hidden(TextColumn("CC_Name", 43_tag)) << hidden(TextColumn("Client_Name", 220_tag))
            << hidden(TextColumn("Storage_Name", 185_tag)) << hidden(TextColumn("Ut_Name", 501_tag))
            << hidden(TextColumn("Acc_Notes", 105_tag)) << hidden(TextColumn("Bill_Note", 4278_tag))
            << hidden(AmountColumn("bd_sellprice", 395_tag)).ShowIf(options.SetSnPriceFromBuyBills)
            << hidden(AmountColumn("Amount", 128_tag)) << hidden(AmountColumn("Gift", 3010_tag))
            << AmountColumn("InAmount", 3220_tag) << AmountColumn("OutAmount", 525_tag)
            << AmountColumn("balance", 82_tag).AtLevel(5) << AmountColumn("InPrice", 2706_tag).OnlyIf(maySeePrices)
            << AmountColumn("OutPrice", 9427_tag).OnlyIf(maySeePrices)
            << AmountColumn("InTotalPrice", 527_tag).Hidden().OnlyIf(maySeePrices)
            << AmountColumn("OutTotalPrice", 528_tag).Hidden().OnlyIf(maySeePrices)
            << AmountColumn("Price", 127_tag).OnlyIf(MaySeeCosts(session))
            << AmountColumn("AllPrice", 529_tag)
                   .AtLevel(5)
                   .ShowIf(MayShowBalanceValue(session))
                   .OnlyIf(MaySeeCosts(session));
    return columns;
}

// Reads the form and writes the movements, the materials and the rows with their running balance.
class ItemCard
{
public:
    explicit ItemCard(const ReportValues& values)
        : FValues(values), FSession(values.Session), FOptions(*values.Session.Options),
          FStatistics(values.Flag("CH_StatisticsUT")), FPrevious(values.Flag("Ch_showPastBal")),
          FWithoutStore(values.Flag("ch_ShowNonStorMoves")), FDates(Dates.Read(values)),
          FCurrency(Currency.Read(values)), FKeys(CostKeys(values.Session, {.Sections = true}))
    {
        const int unit = ShownUnit.Read(values);
        FSectionUnit = !FStatistics && unit >= SectionUnits ? unit - SectionUnits : 0;
        FQuantity = LineQuantity(values);
        if (FSectionUnit != 0)
            FQuantity = Sql("ifnull(nullif({}, ''), 0)", SectionValueSql(FSectionUnit, "bill_detail.mat_col"));
    }

    ReportPlan Plan() const
    {
        // One statement: a card is mostly short, and work tables would cost more than it.
        ReportPlan plan;
        plan.Select = Rows();
        plan.KeepsSelect = true;
        return plan;
    }

private:
    Sql IsEarlier() const { return FPrevious ? FDates.IsBefore("bill.Movement_Date") : Sql("false"); }

    Sql Materials(const Sql& from) const
    {
        const Sql ofCard = FSession.StorFunctions->GetBarcodeField("material.Material_BarCode");
        Sql sql = Sql("select material.Material_id as material_id, {} as Mat_NAme, material.Material_Code as Mat_Code",
                      FSession.NameColumn("Material_aname", "Material_ename"));
        if (FStatistics) {
            sql += Sql(", material.Material_unit2 as Mat_Unit, {} as barcode, 1 as Ut_Equal", ofCard);
        } else {
            const Sql name = FSectionUnit != 0 ? Sql("{}", UnitName()) : Sql("units.ut_name");
            sql += Sql(", {} as Mat_Unit, {} as barcode, {} as Ut_Equal", name, UnitOrCardBarcode(FSession),
                       FSectionUnit != 0 ? Sql("1") : Sql("units.Ut_Equal"));
        }
        sql += Sql(", {} as Material_Class_Name, material.Material_expired_Date",
                   FSession.NameColumn("Material_Class_Name", "Material_Class_EName"));
        sql += AddMatSpecTextColumns(FSession, false);
        return sql + from;
    }

    // The materials that the card can hold, from "from" on.
    Sql MaterialsFrom() const
    {
        Sql sql = "from material";
        sql += SqlIf(!FStatistics, JoinChosenUnit(FValues, ShownUnit));
        sql += "left join material_class on material_class.Material_Class_ID = material.Material_Class_ID";
        sql += WhereVisible(FSession, {RowsOf::Materials}) + WhereMaterials(FValues, Filters);
        return sql + SqlIf(!FValues.Date("Frm_ExpDate").IsZero(), "and material.Material_expired_Date = 'Y'");
    }

    QString UnitName() const
    {
        const TJsonControl* list = FValues.Json.GetControl(ShownUnit.Name);
        if (!list)
            return {};
        for (const TControlItem& item : list->Items) {
            if (item.ItemValue == ShownUnit.Read(FValues))
                return item.ItemName;
        }
        return {};
    }

    Sql Unit() const { return FSectionUnit != 0 ? Sql("1") : Sql("units.Ut_Equal"); }

    // The figures of a line on one store, under the names of the movements' columns.
    struct LineFigures
    {
        Sql St_Amt, St_justAmt, St_justgift, MAtProPr, bd_sellpr, Mpr, costbuypr;
        Sql St_Val;  // signed, in the report's currency
    };

    LineFigures Figures() const
    {
        const Sql direction = StockLineDirection(FWithoutStore);
        const Sql price = FSession.user->CorrectPricePrivilage();
        const Sql cost = FSession.user->CorrectCostPricePrivilage();
        const Sql sellPrice =
            Sql("if(bill_detail.bd_sellprice = 0 and bill_type.BType_iO != 1, {}, bill_detail.bd_sellprice)", price);
        LineFigures figures{
            .St_Amt = Sql("{} * {}", FStatistics ? Sql("bill_detail.Statistics_Amount") : FQuantity, direction),
            .St_justAmt = Sql("bill_detail.Amount * {}", direction),
            .St_justgift = Sql("bill_detail.Mat_Gift * {}", direction),
            .MAtProPr = PerUnit(FValues.Flag("Ch_MatCostPR", true) ? cost : price),
            .bd_sellpr = Sql("{} / {}", FCurrency.OfBill(sellPrice), Unit()),
            .Mpr = PerUnit(price),
            .costbuypr =
                Sql("{} / {}", FCurrency.OfBill(FSession.StorFunctions->CorrectCostbuyPricePrivilage()), Unit())};
        // At its net a line is worth what its bill booked for it; at its price, its quantity at that price.
        figures.St_Val = FValues.Flag("Ch_MatCostPR", true) ? Sql("{} * {}", BookedNet(FSession, FCurrency), direction)
                                                            : Sql("{} * {}", figures.St_Amt, figures.Mpr);
        return figures;
    }

    Sql PerUnit(const Sql& value) const
    {
        return FStatistics
                   ? Sql("{} * {} / nullif(bill_detail.Statistics_Amount, 0)", FCurrency.OfBill(value), FQuantity)
                   : Sql("{} / {}", FCurrency.OfBill(value), Unit());
    }

    // What a row shows of its line and bill. A line of a bill whose client the user may not see keeps its place in
    // the running balance, with its date, type, store and figures, but names neither the client nor the bill: its
    // number, reference and notes are left out, and it opens no bill.
    Sql ShownColumns() const
    {
        const Sql unseen = UnseenBillClient();
        const auto ofBill = [&](const Sql& column, const Sql& none) {
            return Sql("if({}, {}, {})", unseen, none, column);
        };
        Sql sql = Sql(R"(bill_detail.Process_Material_ID as process_material_id, {} as Bill_ID, bill.Movement_Date,
                         {} as Storage_Name, {} as BType_Name, {} as br_name, ifnull({}, {}) as tobr_name,
                         {} as Client_Name, bill_detail.Is_Process, {} as bill_tid, {} as R_ID, {} as Acc_Notes,
                         {} as m_sn, {} as RefId, bill_detail.m_length, bill_detail.m_width, bill_detail.m_height,
                         bill_detail.m_count, {} as Bill_Note)",
                      ofBill("bill.Bill_ID", "0"), FSession.NameColumn("Storage_Name", "Storage_EName"),
                      FSession.NameColumn("BType_Name", "BType_EName"),
                      FSession.NameColumn("comp_branchs.br_name", "comp_branchs.br_latinname"),
                      FSession.NameColumn("tobranch.br_name", "tobranch.br_latinname"), FSession.Text(2929_tag),
                      FSession.NameColumn("client.Client_Name", "client.Client_EName"), ofBill("bill.bill_tid", "''"),
                      ofBill("bill.R_ID", "''"), ofBill("bill_detail.Acc_Notes", "''"),
                      GroupsByBill() ? Sql("''") : Sql("bill_detail.m_sn"), ofBill("bill_detail.RefId", "''"),
                      ofBill("bill.Notes", "''"));
        sql += FSession.StorFunctions->addmatcolres({.justgetcol = true});
        // A section that the card holds as text is taken from the card, before these; the keys of the table of sums
        // may still name it.
        sql += AddSpecDefColumnsSql(FSession, {.OnlyEnabled = ReadsLinesAsTheyAre()});
        sql += Clause(",", FValues.CustomFields(CustomCard::BillLine).QueryFields);
        return sql + Sql(", {} as IsPreBalance", IsEarlier());
    }

    // The columns of the table of sums: what a row shows, and what the rows are ordered, keyed, limited and priced by.
    Sql MovementColumns() const
    {
        const LineFigures line = Figures();
        Sql sql = Sql(R"(bill_detail.Bill_Detail_ID as Bdetid, bill.Bill_ID as BillOrder, storage.Storage_ID,
                         bill_type.WorkasResturn,
                         bill_type.BType_IO, {} as MAtProPr, {} as bd_sellpr, {} as Mpr, {} as costbuypr,
                         client.Client_F_Name, {} as Client_id, sum({}) as St_Amt, sum({}) as St_Val,
                         sum({}) as St_justAmt, sum({}) as St_justgift, bill_detail.Expire_Date as MExp,
                         bill_type.BType_order,
                         bill_type.BType_Has_Store, bill.Bill_Orgin, {} as cc_id, bill.bill_brid, bill_type.effect_avg)",
                      line.MAtProPr, line.bd_sellpr, line.Mpr, line.costbuypr, SeenClientId(), line.St_Amt, line.St_Val,
                      line.St_justAmt, line.St_justgift, LineCostCentreSql());
        for (const CostKey& key : FKeys) {
            if (key.Name.Text().startsWith(u"bd_"))
                sql += Sql(", {} as {}", key.Column, key.Name);
        }
        return sql + "," + ShownColumns();
    }

    // From "from" on, the lines with the tables that name their columns, and more joins.
    Sql Lines(const Sql& more = {}) const
    {
        Sql joins = FCurrency.Join("bill.Movement_Date");
        joins += R"(join units on units.Ut_Id = bill_detail.Unit_ID
                    left join comp_branchs on comp_branchs.br_id = bill.bill_brid
                    left join comp_branchs tobranch on tobranch.br_id = bill.bill_tobrid)";
        joins += AddSpecDefJoinsSql(FSession, LineSpecColumns("bill_detail"));
        joins += JoinBillClient(FSession);
        return FromStockLines(FSession, {.Joins = joins + more, .WithDeliveryStores = FWithoutStore});
    }

    Sql Movements(const Sql& materialsFrom) const
    {
        Sql sql = "select" + MovementColumns() + Lines();
        sql += Sql("and bill_detail.Process_Material_ID in (select material.Material_id {})", materialsFrom);
        sql += Where();
        return sql + "group by" + Sql::Join(GroupKeys()) + Having();
    }

    bool GroupsByBill() const { return FValues.Flag("ch_groupbysn") && FOptions.GroupSn; }

    Sql Where() const
    {
        Sql sql = WhereStockLines(FValues, Filters);
        sql += TargetBranch.Read(FValues).Where("bill.bill_tobrid");
        const DateTime expiry = FValues.Date("Frm_ExpDate");
        sql += SqlIf(!expiry.IsZero(), Sql("and bill_detail.Expire_Date = {}", DateToSql(expiry)));
        sql += WhereNotProcessPart(FSession);
        const int kind = FValues.Integer("Cb_GiftMat");
        sql += SqlIf(kind == 1, "and (bill_detail.Amount <> 0 or bill_detail.Statistics_Amount <> 0)");
        sql += SqlIf(kind == 2, "and bill_detail.Mat_Gift <> 0");
        sql += SqlIf(FSectionUnit != 0, Sql("and {} != 0", FQuantity));
        sql += SqlIf(!FPrevious, FDates.WhereFrom("bill.Movement_Date")) + FDates.WhereUpTo("bill.Movement_Date");
        const QString reference = FValues.Text("edt_rid");
        sql += SqlIf(!reference.isEmpty(), Sql("and bill.R_ID = {}", reference));
        const QString lineReference = FValues.Text("edt_ref");
        sql += SqlIf(!lineReference.isEmpty(), Sql("and bill_detail.RefId = {}", lineReference));
        const int lowestBill = FValues.Integer("FrmBillID");
        sql += SqlIf(lowestBill > 0, Sql("and bill.Bill_ID > {}", lowestBill));
        sql += BillTypesControl.Where(FValues, "bill.Bill_Type_ID");
        return sql + Note.Read(FValues).Where({"bill_detail.Acc_Notes"});
    }

    QList<Sql> GroupKeys() const
    {
        const Sql earlier = IsEarlier();
        QList<Sql> keys;
        if (GroupsByBill())
            keys << Sql("if({}, 0, bill.Bill_ID)", earlier);
        else
            keys << Sql("if({}, 0, bill_detail.Bill_Detail_ID)", earlier);
        keys << "bill_detail.Process_Material_ID";
        for (const CostKey& key : FKeys)
            keys << key.Column;
        if (!GroupsByBill())
            keys << "storage.Storage_ID";
        return keys;
    }

    Sql Having() const
    {
        const Extended lowest = FValues.Number("edt_frmVal");
        const Extended highest = FValues.Number("edt_toval");
        QList<Sql> conditions{SqlIf(lowest > 0, Sql("Mpr >= {}", lowest)),
                              SqlIf(highest > 0, Sql("Mpr <= {}", highest))};
        if (FValues.Flag("Ch_IgnorSellResBills"))
            conditions << Sql("not (Bill_Orgin = {} and BType_IO = 0 and St_Amt > 0)", int(StockOrigin::Reservation));
        return Clause("having", AllOf(conditions));
    }

    // Where nothing is summed each row is one line on one store: without the balance before the period, the grouping
    // by bill, limits on the sums, or keys that the movements name otherwise than the lines. Then the rows are read
    // from the lines themselves, as the server plans and runs a flat read of them in a fraction of the time that it
    // takes for a table of sums.
    bool ReadsLinesAsTheyAre() const
    {
        const auto asOnLine = [](const CostKey& key) {
            const QString& name = key.Name.Text();
            return name == u"Storage_ID" || name == u"cc_id" || name == u"bill_brid" || name.startsWith(u"bd_");
        };
        return !FPrevious && !GroupsByBill() && Having().IsEmpty() && std::ranges::all_of(FKeys, asOnLine);
    }

    // The line of a row, which names its bill: none for a bill whose client the user may not see.
    static Sql LineOfRow(bool flat)
    {
        return flat ? Sql("if({}, 0, bill_detail.Bill_Detail_ID)", UnseenBillClient())
                    : Sql("if(MatMM_TEMP.Bill_ID = 0, 0, MatMM_TEMP.Bdetid)");
    }

    QList<Sql> Chain(bool flat) const
    {
        QList<Sql> chain{flat ? Sql("bill_detail.Process_Material_ID") : Sql("MatMM_TEMP.process_material_id")};
        for (const CostKey& key : FKeys)
            chain << (flat ? key.Column : Sql("MatMM_TEMP.{}", key.Name));
        return chain;
    }

    Sql Rows() const
    {
        const bool flat = ReadsLinesAsTheyAre();
        const LineFigures line = Figures();
        // A column of the movements, or its value on the line.
        const auto of = [flat](const Sql& name, const Sql& value) {
            return flat ? Sql("({})", value) : Sql("MatMM_TEMP.{}", name);
        };
        const IdFilter materials = Filters.Materials.Read(FValues);
        const Sql chosen = ChosenOrder(materials, of("process_material_id", "bill_detail.Process_Material_ID"));
        // The two sides of a transfer: what leaves first.
        const Sql order = Sql::Join({SqlIf(FOptions.FixCostDurSameDay, GetBillDirectionOrderSql({})),
                                     of("BillOrder", "bill.Bill_ID"), of("Bdetid", "bill_detail.Bill_Detail_ID"),
                                     Sql("{} > 0", of("St_Amt", line.St_Amt)), of("Storage_ID", "storage.Storage_ID")});
        // Without the balance before the period, where the lines are read as they are, every row is of the period.
        const Sql within =
            Sql::Join({SqlIf(!flat, "MatMM_TEMP.IsPreBalance desc"), of("Movement_Date", "bill.Movement_Date"), order});
        const Sql amount("({} / Mat_temp.Ut_Equal)", of("St_Amt", line.St_Amt));
        const Sql value("({})", of("St_Val", line.St_Val));
        const Sql costBuy("({} * Mat_temp.Ut_Equal)", of("costbuypr", line.costbuypr));
        const QList<Sql> chain = Chain(flat);
        // The balance and the value of the balance share one window, whose order begins with the row number's: the
        // server sorts the rows once for the three. The material's place among the chosen ones, a function of the
        // material, leaves the partitions as they are. Each column works out the line's quantity once.
        const Sql balance = Sql("sum({}) over chain_order", amount);
        const Sql window = Sql("window chain_order as ({})", RunningWindow({chosen, Sql::Join(chain)}, within));
        Sql sql = Sql(R"(select {} as changedid, {} as balance,
                                greatest({}, 0) as InAmount, greatest(-{}, 0) as OutAmount,
                                if({} > 0, {} / {}, null) as InPrice, if({} < 0, {} / {}, null) as OutPrice,
                                if({} > 0, {}, null) as InTotalPrice, if({} < 0, -{}, null) as OutTotalPrice,
                                {} as Price, {} as AllPrice, {} as Bill_Detail_ID,
                                {} * Mat_temp.Ut_Equal as bd_sellprice, {} / Mat_temp.Ut_Equal as Amount,
                                {} / Mat_temp.Ut_Equal as Gift,
                                Mat_temp.Mat_NAme as Material_aname, Mat_temp.Mat_Code as Material_Code,
                                Mat_temp.Mat_Unit as Ut_Name, Mat_temp.barcode, Mat_temp.Material_Class_Name,
                                if(Mat_temp.Material_expired_Date = 'Y', {}, null) as Expire_Date)",
                      ChainNumber(chain, chosen), balance, amount, amount, amount, value, amount, amount, value, amount,
                      amount, value, amount, value, costBuy,
                      TDc_Functions::RoundValSql(Sql("{} * {}", costBuy, balance), BalanceValueDecimals),
                      LineOfRow(flat), of("bd_sellpr", line.bd_sellpr), of("St_justAmt", line.St_justAmt),
                      of("St_justgift", line.St_justgift), of("MExp", "bill_detail.Expire_Date"));
        // A specification that the card holds as text comes from the card; the line has none.
        const SpecColumns names{"Mcolor", "Msize", "MSource", "MPercent"};
        for (int section = SpecSection::Color; section <= SpecSection::Percent; ++section) {
            if (!FSession.StorFunctions->HasSpecValues(section))
                sql += Sql(", Mat_temp.{} as {}", names[section], names[section]);
        }
        const Sql costCentre = FSession.NameColumn("acc_costcenter.CC_Name", "acc_costcenter.CC_eName");
        const Sql materialsFrom = MaterialsFrom();
        if (flat) {
            sql += Sql(", {}, {} as CC_Name", ShownColumns(), costCentre);
            sql += Lines(Sql(R"(join ({}) as Mat_temp on Mat_temp.material_id = bill_detail.Process_Material_ID
                                left join acc_costcenter on acc_costcenter.cc_id = {})",
                             Materials(materialsFrom), LineCostCentreSql()));
            sql += Where() + window;
        } else {
            sql += Sql(", MatMM_TEMP.*, {} as CC_Name", costCentre);
            sql += Sql(R"(from ({}) as MatMM_TEMP
                          join ({}) as Mat_temp on Mat_temp.material_id = MatMM_TEMP.process_material_id
                          left join acc_costcenter on acc_costcenter.cc_id = MatMM_TEMP.cc_id)",
                       Movements(materialsFrom), Materials(materialsFrom));
            sql += window;
        }
        return sql + "order by" + Sql::Join({chosen, Sql::Join(chain), within});
    }

    const ReportValues& FValues;
    Tu_session& FSession;
    const TBC_Options& FOptions;
    const bool FStatistics;
    const bool FPrevious;
    const bool FWithoutStore;
    const DateRange FDates;
    const ReportCurrency FCurrency;
    const QList<CostKey> FKeys;
    int FSectionUnit = 0;
    Sql FQuantity;
};

// The row of the balance before the period keeps only the material, its quantities and its balance.
void FoldPreviousBalance(const Row& row, QJsonObject& written)
{
    if (row["IsPreBalance"].AsInteger() != 1 || written.isEmpty())
        return;
    QJsonObject folded;
    for (const char* field : {"Material_aname", "Material_Code", "barcode", "Material_Class_Name", "Mcolor", "Msize",
                              "MSource", "MPercent", "process_material_id", "changedid"}) {
        if (written.contains(field))
            folded[field] = written[field];
    }
    for (const char* field : {"InAmount", "OutAmount", "balance"}) {
        if (written.contains(field))
            folded[field] = written[field];
    }
    written = folded;
}

ReportPlan Plan(const ReportValues& values)
{
    ReportPlan plan = ItemCard(values).Plan();
    const QString note = values.Session.Text(1689_tag);
    plan.Filling.generalpro = [note](const Row& row, QJsonObject& written) {
        FoldPreviousBalance(row, written);
        if (row["IsPreBalance"].AsInteger() == 1 && !written.isEmpty())
            written["Acc_Notes"] = note;
    };
    plan.Filling.columnsumtotal = {
        {"InAmount", 524_tag},     {"OutAmount", 525_tag},     {"balance", 526_tag, "changedid"},
        {"InTotalPrice", 527_tag}, {"OutTotalPrice", 528_tag}, {"AllPrice", 529_tag, "changedid"}};
    return plan;
}

}  // namespace

ReportUnit MatMovementReport()
{
    return {.Id = 14, .Name = 1333_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
