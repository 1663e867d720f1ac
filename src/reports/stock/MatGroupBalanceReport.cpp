#include "reports/stock/MatGroupBalanceReport.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanConnection.h"
#include "documents/queries/ReadRights.h"
#include "reports/DateBuckets.h"
#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Lists.h"
#include "reports/stock/StockLines.h"
#include "reports/stock/StockPriceKinds.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"

namespace {

// The items of ch_GroupBy.
enum Grouping
{
    Material = 0,
    Class = 1,
    BillType = 2,
    Client = 3,
    Store = 4,
    Color = 5,
    Size = 6,
    Source = 7,
    Percent = 8,
    Branch = 9,
    Bill = 10,
};

// The items of Cb_ShowOptions.
enum ShowOption
{
    AtCost = 0,
    DeliveryStores = 1,
    Opening = 2,
    ReturnsApart = 3,
    WithoutZeroBalances = 4,
    OnlyMoved = 5,
};

constexpr PeriodControls Dates{.Level = 10};
constexpr CurrencyControl Currency;
constexpr UnitControl ShownUnit;
constexpr PeriodLengthControls PeriodLength;
constexpr NoteControls Note{.Group = "GroupBox4", .OffersEquals = true};
constexpr StockFilterControls Filters{.Materials = Lookups::Materials.AtLevel(100),
                                      .Class = Lookups::MaterialClass.AtLevel(100),
                                      .Client = Lookups::Client.Multi().WithCompanion("F_MultiClient"),
                                      .Branch = {.Level = 100},
                                      .MaterialFieldsPage = "TabCustomFields"};

void Form(ReportForm& form)
{
    const Tu_session& session = form.Session;
    form.Page("TabSheet1", 133_tag);
    for (const LookupControl& lookup :
         {Filters.Materials, Filters.Class, Filters.Store, Filters.Client, Lookups::MaterialGroup, Lookups::User})
        lookup.Add(form);
    Filters.Branch.Add(form);
    Note.Add(form);
    form.Page("TabSheet2", 502_tag);
    Filters.Materials.AddCompanion(form);
    form.Page("TabSheet3", 132_tag);
    Filters.Client.Searching(SearchTag::ClientsAdvanced).AddCompanion(form);
    form.Page("Tab_MatSction", 503_tag);
    SectionControls::Add(form);
    form.Page("PageSourcesOptions", 141_tag);
    BillTypesControl.Add(form);

    form.Page("TabSheet5", 143_tag);
    for (const LookupControl& lookup : {Lookups::CostCentre, Lookups::ClientGroup})
        lookup.Add(form);
    Currency.Add(form);
    Lookups::Delegate.Add(form);
    form.Text("edt_ref", 354_tag);
    form.List(ShownUnit.Name, 501_tag, FillUnitsList(form, UnitOrder::DefaultForSales));
    AddBillPayTypeList(form);
    form.CheckList("Cb_ShowOptions", 5550_tag,
                   form.Items({{2547_tag, AtCost},
                               {517_tag, DeliveryStores},
                               {137_tag, Opening},
                               {2546_tag, ReturnsApart},
                               {1834_tag, WithoutZeroBalances},
                               {2548_tag, OnlyMoved}},
                              {AtCost, Opening, OnlyMoved}));
    form.CheckBox("CH_StatisticsUT", 516_tag, false, {.Visible = session.Options->ISThereStatisticsUnit});

    form.Page("TabSheet4", 481_tag);
    SpecificationControls::Add(form);
    form.Page(Filters.MaterialFieldsPage, 194_tag);
    AddCustomFieldFilters(form, CustomCard::Material);
    form.Page("Tab_Package", 510_tag);
    ReservationControls::Add(form);

    form.Page("PageOther", 3526_tag);
    Dates.Add(form);
    form.OpenGroup("GroupBox2", GroupLayout::Box, 552_tag);
    QList<ReportChoice> groupings{{52_tag, Material}, {53_tag, Class},   {203_tag, BillType}, {165_tag, Bill},
                                  {134_tag, Client},  {185_tag, Store},  {556_tag, Color},    {557_tag, Size},
                                  {253_tag, Source},  {558_tag, Percent}};
    if (session.Branch->IsThereBranches())
        groupings.append({61_tag, Branch});
    form.CheckList("ch_GroupBy", 195_tag, form.Items(groupings, {Material}), {.Level = 10});
    form.CheckBox("ch_GroupByPeriod", 2549_tag);
    PeriodLength.Add(form);
    form.CloseGroup();
    // Of the stock lines that the stock reports share, this form leaves these out.
    form.Lacks(WithoutMeasurements({"Cb_GiftMat"}));
}

bool Shows(const ReportValues& values, int option)
{
    return values.IsChecked("Cb_ShowOptions", option);
}

bool IsGroupedBy(const ReportValues& values, int grouping)
{
    return values.IsChecked("ch_GroupBy", grouping);
}

ReportColumns Columns(const ReportValues& values)
{
    const auto by = [&](int grouping) { return IsGroupedBy(values, grouping); };
    const bool apart = Shows(values, ReturnsApart);
    const bool periods = values.Flag("ch_GroupByPeriod");
    const auto text = [](const char* field, Tag tag, int level, bool shown) {
        return TextColumn(field, tag).AtLevel(level).ShowIf(shown);
    };
    const auto amount = [](const char* field, Tag tag, int level, bool shown) {
        return AmountColumn(field, tag).AtLevel(level).ShowIf(shown);
    };
    const bool maySeeValues = !Shows(values, AtCost) || MaySeeCosts(values.Session);
    return {KeyColumn("process_material_id"),
            KeyColumn("bill_id"),
            text("BType_Name", 203_tag, FullDetail, by(Bill) || by(BillType)),
            text("bill_tid", 176_tag, 5, by(Bill)),
            DateColumn("Movement_Date", 352_tag).AtLevel(30).ShowIf(by(Bill)),
            DateColumn("frmdate", 25_tag).AtLevel(5).ShowIf(periods),
            DateColumn("Todate", 26_tag).AtLevel(5).ShowIf(periods),
            text("Material_Class_Name", 53_tag, 30, by(Material) || by(Class)),
            text("Mat_Code", 243_tag, FullDetail, by(Material)),
            text("barcode", 275_tag, FullDetail, by(Material)),
            text("Mat_NAme", 126_tag, 5, by(Material)),
            text("Mat_Unit", 501_tag, FullDetail, by(Material)),
            text("Client_Name", 134_tag, 5, by(Client)),
            text("br_name", 61_tag, 5, by(Branch)).CheckedList(),
            text("Storage_Name", 238_tag, 5, by(Store)).CheckedList(),
            text("Mcolor", 556_tag, 5, by(Color)),
            text("Msize", 557_tag, 5, by(Size)),
            text("MSource", 253_tag, 5, by(Source)),
            text("MPercent", 558_tag, 5, by(Percent)),
            amount("pre_Amount", 1305_tag, FullDetail, true),
            amount("In_Amount", 3220_tag, FullDetail, true),
            amount("Outr_Amount", 4342_tag, FullDetail, apart),
            amount("net_inAmount", 4345_tag, FullDetail, apart),
            amount("Out_Amount", 525_tag, FullDetail, true),
            amount("Inr_Amount", 4341_tag, FullDetail, apart),
            amount("net_outAmount", 4346_tag, FullDetail, apart),
            amount("All_Amount", 82_tag, 5, true),
            amount("In_pricess", 2550_tag, FullDetail, true).OnlyIf(maySeeValues).WithTotal("All_inpricess"),
            amount("Outr_pricess", 4344_tag, FullDetail, apart).OnlyIf(maySeeValues),
            amount("net_inpricess", 4347_tag, 30, apart).OnlyIf(maySeeValues),
            amount("Out_pricess", 2551_tag, FullDetail, true).OnlyIf(maySeeValues).WithTotal("All_outpricess"),
            amount("Inr_pricess", 4343_tag, FullDetail, apart).OnlyIf(maySeeValues),
            amount("net_outpricess", 4348_tag, 30, apart).OnlyIf(maySeeValues),
            amount("All_Pricess", 1832_tag, 5, true).OnlyIf(MaySeeCosts(values.Session))};
}

// The lines are summed in base units for each material and group first, and each material is then converted into its
// own unit before the groups add materials up.
class GroupBalance
{
public:
    explicit GroupBalance(const ReportValues& values)
        : FValues(values), FSession(values.Session), FOpening(Shows(values, Opening)),
          FApart(Shows(values, ReturnsApart)), FDelivery(Shows(values, DeliveryStores)),
          FStatistics(values.Flag("CH_StatisticsUT")), FPeriods(values.Flag("ch_GroupByPeriod")),
          FDates(Dates.Read(values)), FCurrency(Currency.Read(values))
    {
    }

    ReportPlan Plan() const
    {
        ReportPlan plan;
        plan.Table("Mat_temp", Materials(), "primary key (material_id)");
        const PriceListSql costs = OneCost();
        if (!costs.Select.IsEmpty())
            plan.Table("MatCost_temp", costs.Select, Sql("primary key ({})", Sql::Join(costs.Keys)));
        plan.Table("MatMM_TEMP", Movements(!costs.Select.IsEmpty()));
        plan.Select = Rows();
        const bool byType = IsGroupedBy(FValues, BillType);
        plan.Filling.columnsumtotal = {{"All_outAmount", 525_tag},  {"All_inAmount", 524_tag},
                                       {"All_Amount", 82_tag},      {"All_outpricess", 2551_tag},
                                       {"All_inpricess", 2550_tag}, {"All_Pricess", 1832_tag}};
        const RowFilling filling = plan.Filling;
        plan.Fill = [filling, byType](ReportResult& result, const ReportRows& rows) {
            result.QryRepToJsonByCol(rows.Main, filling);
            if (!byType)
                return;
            for (const Row& row : rows.Main) {
                QJsonObject& secondary = result.AddsecData();
                secondary["BType_Name"] = row["BType_Name"].AsString();
                secondary["CashVal"] = result.Cell(row["CashVal"].AsFloat());
                secondary["LaterVal"] = result.Cell(row["LaterVal"].AsFloat());
            }
        };
        return plan;
    }

private:
    bool By(int grouping) const { return IsGroupedBy(FValues, grouping); }
    bool OnLine(int section) const
    {
        return FSession.StorFunctions->HasSpecValues(section) && FSession.Options->EnabelMultiItemSpecification;
    }

    Sql Materials() const
    {
        Sql sql = Sql(R"(select material.Material_id as material_id, {} as Mat_NAme, material.Material_Code as Mat_Code,
                                {} as Mat_Unit, {} as Ut_Equal, {} as barcode,
                                {} as Material_Class_Name, material.Material_Class_ID)",
                      FSession.NameColumn("Material_aname", "Material_ename"),
                      FStatistics ? Sql("material.Material_unit2") : Sql("units.ut_name"),
                      FStatistics ? Sql("1") : Sql("units.Ut_Equal"), UnitOrCardBarcode(FSession),
                      FSession.NameColumn("Material_Class_Name", "Material_Class_EName"));
        sql += AddMatSpecTextColumns(FSession, false);
        sql += "from material" + JoinChosenUnit(FValues, ShownUnit);
        sql += "left join material_class on material_class.Material_Class_ID = material.Material_Class_ID";
        return sql + WhereVisible(FSession, {RowsOf::Materials}) + WhereMaterials(FValues, Filters);
    }

    Sql Converted(const Sql& value) const { return Sql("({} / units.Ut_Equal)", FCurrency.OfBill(value)); }

    // Where the company keeps one cost of an item for all its stores, at an average, what some of the stores hold is
    // worth its quantity at that cost, as the stock valuation gives it: adding up their lines at their own costs would
    // leave a store what came in there at its purchase cost less what went out at the average, which can fall below
    // nothing while goods remain. Over every store the lines come to the same value and are read as they are. The
    // costs are in the currency at its rate of the to-date, as the valuation converts them; empty where the lines
    // count at their own costs.
    PriceListSql OneCost() const
    {
        const TBC_Options& options = *FSession.Options;
        if (!MaySeeCosts(FSession) || options.SeperateMatCostForStor || options.UseContinousInvCost ||
            options.BillcostPrIndex == PriceKind::Fifo)
            return {};
        const StockPriceKind* kind = FindStockPriceKind(ValuedKind(FSession, PriceKind::Cost));
        if (!kind || kind->Source == PriceSource::LineCosts || kind->Source == PriceSource::LastCost ||
            kind->Source == PriceSource::UnitCard)
            return {};
        // Without the opening balance a from-date leaves what moved in the period, not what the stores hold.
        if ((!FOpening && !FDates.From.IsZero()) || (!By(Store) && !Filters.Store.Read(FValues) && !HidesSomeStore()))
            return {};
        const DateTime rateDay = FDates.To.IsZero() ? Now() : FDates.To;
        const PriceListSql costs =
            StockPriceList(FSession, kind->Kind,
                           {.Currency = {FCurrency.Id, FSession.AccFunctions->GetCurEqual(FCurrency.Id, rateDay)},
                            .ConDitionMateriaTb = "Mat_temp",
                            .SeperateSn = options.SepeateCostBySn,
                            .CheckPermissions = true,
                            .SeperateCC = options.SepeatecostByCC,
                            .SeperateBr = options.SepeatecostByBr},
                           FDates.To);
        // A cost kept apart by a serial number, cost centre or branch is the lines' own again.
        return costs.Keys.size() == 1 ? costs : PriceListSql{};
    }

    bool HidesSomeStore() const
    {
        const Sql rights = RightsConditions(FSession, {RowsOf::Stores});
        return !rights.IsEmpty() && FSession.Connection->CheckIfQueryHaveResult(
                                        Sql("select 1 from storage where not (true {}) limit 1", rights));
    }

    Sql Movements(bool atOneCost) const
    {
        const TBC_user& user = *FSession.user;
        const Sql direction = StockLineDirection(FDelivery);
        const Sql quantity = FStatistics ? Sql("bill_detail.Statistics_Amount") : LineQuantity(FValues);
        const Sql both = "(bill_detail.Amount + bill_detail.Mat_Gift)";
        const Sql price = Converted(user.CorrectPricePrivilage());
        // At cost a line moves what its bill booked for it; else its price.
        const Sql booked = BookedNet(FSession, FCurrency);
        const Sql value = Shows(FValues, AtCost) ? booked : Sql("{} * {}", both, price);
        // What is left is valued as the books value the stock. Where the stock account follows the bills, what came
        // in at what it booked and what went out at its cost. In periodic books the stock valuation gives the closing
        // stock, at the average that the lines' costs make: every line counts at its cost then, a purchase too, which
        // keeps the half cent that its booked net rounds away.
        const Sql balance = atOneCost ? Sql("{} * ifnull(MatCost_temp.MP, 0)", both)
                            : FSession.StorFunctions->CheckIfTThereIsBillTypeUseConInv()
                                ? Sql("if(not ({}), {}, {})", GetAvgInBillTypesCondition(FSession),
                                      BookedCost(FSession, FCurrency), booked)
                                : BookedCost(FSession, FCurrency);
        const Sql inPeriod = FOpening ? Sql("not {}", FDates.IsBefore("bill.Movement_Date")) : Sql("true");
        const Sql earlier = FOpening ? FDates.IsBefore("bill.Movement_Date") : Sql("false");
        const auto moved = [&](int side, char returns) {
            return Sql("{} = {} and {} {}", direction, side, inPeriod,
                       SqlIf(FApart, Sql("and bill_type.WorkasResturn = {}", returns)));
        };
        const auto sumIf = [](const Sql& condition, const Sql& value) {
            return Sql("sum(if({}, {}, 0))", condition, value);
        };
        const Sql signedQuantity = ReservationControls::Received(FValues, quantity);
        const Sql net("if({} = -1, -{}, {})", direction, quantity, signedQuantity);

        // A row of lines of several bills, stores or types names the first of each, whatever order the lines are
        // read in.
        Sql sql = Sql(R"(select bill_detail.Process_Material_ID as process_material_id,
                                min(storage.Storage_ID) as Storage_ID, min(bill_type.BType_ID) as BType_ID,
                                min({}) as Storage_Name, min({}) as Bill_ID,
                                min(if({}, null, bill.Movement_Date)) as Movement_Date, min({}) as BType_Name,
                                min(bill_type.WorkasResturn) as WorkasResturn, min(bill_type.BType_IO) as BType_IO,
                                min({}) as Client_Name, min(client.Client_F_Name) as Client_F_Name,
                                min({}) as Client_id,
                                sum({}) as All_Amount, {} as pre_Amount, {} as Out_Amount, {} as In_Amount,
                                sum({} * {}) as All_Pricess, {} as Out_pricess, {} as In_pricess)",
                      FSession.NameColumn("Storage_Name", "Storage_EName"), BillOfLine(), UnseenBillClient(),
                      FSession.NameColumn("BType_Name", "BType_EName"),
                      FSession.NameColumn("client.Client_Name", "client.Client_EName"), SeenClientId(), net,
                      FOpening ? sumIf(earlier, net) : Sql("0"), sumIf(moved(-1, 'N'), quantity),
                      sumIf(moved(1, 'N'), signedQuantity), direction, balance, sumIf(moved(-1, 'N'), value),
                      sumIf(moved(1, 'N'), value));
        if (By(BillType)) {
            const auto paid = [&](char pay) {
                return sumIf(Sql("bill.pay_type = {} and {} and bill_detail.Process_Id = 0", pay, inPeriod),
                             Sql("{} * {}", direction, booked));
            };
            sql += Sql(", {} as St_CashAmount, {} as St_LaterAmount", paid('Y'), paid('N'));
        }
        if (FApart) {
            sql += Sql(", {} as Outr_Amount, {} as Inr_Amount, {} as Outr_pricess, {} as Inr_pricess",
                       sumIf(moved(-1, 'Y'), quantity), sumIf(moved(1, 'Y'), signedQuantity),
                       sumIf(moved(-1, 'Y'), value), sumIf(moved(1, 'Y'), value));
        }
        sql += Sql(", min(if({}, '', bill.bill_tid)) as bill_tid", UnseenBillClient()) +
               FSession.StorFunctions->addmatcolres({.justgetcol = true});
        if (FPeriods) {
            // An open end of the range is the first or last bill that the user may see.
            const DateBuckets buckets(FSession, FDates, PeriodLength.Read(FValues),
                                      "bill" + WhereVisible(FSession, {RowsOf::Bills}), "bill.Movement_Date");
            const Sql index = buckets.Index();
            sql += Sql(", if({} < 0, null, {}) as datindex, {} as frmdate, {} as Todate", index, index,
                       buckets.FirstDay(), buckets.LastDay());
        }
        sql += ", min(bill.bill_brid) as bill_brid";
        QList<int> sections;
        const bool byGroup[] = {By(Color), By(Size), By(Source), By(Percent)};
        for (int section = SpecSection::Color; section <= SpecSection::Percent; ++section) {
            if (byGroup[section] && OnLine(section)) {
                sections << section;
                sql += AddSpecDefColumnsSql(FSession, {.Section = section});
            }
        }
        Sql joins = FCurrency.Join("bill.Movement_Date") + "join units on units.Ut_Id = bill_detail.Unit_ID";
        joins += SqlIf(atOneCost, "left join MatCost_temp on MatCost_temp.process_material_id = "
                                  "bill_detail.Process_Material_ID");
        for (const int section : sections)
            joins += AddSpecDefJoinsSql(FSession, LineSpecColumns("bill_detail"), section);
        joins += JoinBillClient(FSession);
        sql += FromStockLines(FSession, {.Materials = "Mat_temp", .Joins = joins, .WithDeliveryStores = FDelivery});
        sql += "and bill.Bill_ID != 0" + Where();
        return sql + Clause("group by", Sql::Join(GroupKeys(sections)));
    }

    Sql Where() const
    {
        Sql sql = WhereStockLines(FValues, Filters) + WhereNotProcessPart(FSession);
        sql += Lookups::User.Read(FValues).Where("bill.User_ID");
        sql += WhereBillPayType(FValues);
        sql += SqlIf(!FOpening, FDates.WhereFrom("bill.Movement_Date")) + FDates.WhereUpTo("bill.Movement_Date");
        const QString reference = FValues.Text("edt_ref");
        sql += SqlIf(!reference.isEmpty(), Sql("and bill_detail.RefId = {}", reference));
        sql += BillTypesControl.Where(FValues, "bill.Bill_Type_ID");
        return sql + Note.Read(FValues).Where({"bill_detail.Acc_Notes"});
    }

    // A bill of a client whom the user may not see is listed by none of its own rows, but with the others of such
    // clients.
    static Sql BillOfLine() { return Sql("if({}, 0, bill.Bill_ID)", UnseenBillClient()); }

    QList<Sql> GroupKeys(const QList<int>& sections) const
    {
        // Each material is kept apart here, whatever the grouping, so that it is converted by its own unit.
        QList<Sql> keys{"bill_detail.Process_Material_ID"};
        if ((By(Material) || By(Class)) && FSession.StorFunctions->CheckMatSection() &&
            !FSession.Options->MatSecAsVariableut) {
            for (int section = 1; section <= 6; ++section)
                keys << SectionValueSql(section, "bill_detail.mat_col");
        }
        keys << SqlIf(By(BillType), "bill.Bill_Type_ID") << SqlIf(By(Bill), BillOfLine())
             << SqlIf(By(Client), SeenClientId()) << SqlIf(By(Branch), "bill.bill_brid")
             << SqlIf(By(Store), "storage.Storage_ID");
        const SpecColumns onLine = LineSpecColumns("bill_detail");
        for (const int section : sections)
            keys << onLine[section];
        keys << SqlIf(FPeriods, "datindex");
        return keys;
    }

    Sql Rows() const
    {
        const int q = FSession.Options->COUNT_AFTER_COMMA_COUNT;
        const auto quantity = [&](const Sql& column) { return Sql("sum(round(({}) / Ut_Equal, {}))", column, q); };
        // Values are summed as the lines hold them, and rounded only where they are shown.
        const auto value = [&](const Sql& column) { return SummedSaleValue(FSession, column); };
        Sql sql = Sql(R"(select MatMM_TEMP.process_material_id, MatMM_TEMP.Storage_ID, MatMM_TEMP.Storage_Name,
                                MatMM_TEMP.Bill_ID as bill_id, MatMM_TEMP.Movement_Date, MatMM_TEMP.BType_Name,
                                MatMM_TEMP.WorkasResturn, MatMM_TEMP.BType_IO,
                                {} as All_Amount, {} as pre_Amount, {} as Out_Amount, {} as In_Amount,
                                {} as All_Pricess, {} as Out_pricess, {} as In_pricess)",
                      quantity("All_Amount"), quantity("pre_Amount"), quantity("Out_Amount"), quantity("In_Amount"),
                      value("All_Pricess"), value("Out_pricess"), value("In_pricess"));
        if (FApart) {
            sql += Sql(R"(, {} as net_inAmount, {} as net_outAmount, {} as net_inpricess, {} as net_outpricess,
                          {} as Outr_Amount, {} as Inr_Amount, {} as Outr_pricess, {} as Inr_pricess,
                          {} as All_inAmount, {} as All_outAmount, {} as All_inpricess, {} as All_outpricess)",
                       quantity("In_Amount - Outr_Amount"), quantity("Out_Amount - Inr_Amount"),
                       value("In_pricess - Outr_pricess"), value("Out_pricess - Inr_pricess"), quantity("Outr_Amount"),
                       quantity("Inr_Amount"), value("Outr_pricess"), value("Inr_pricess"),
                       quantity("In_Amount - Outr_Amount"), quantity("Out_Amount - Inr_Amount"),
                       value("In_pricess - Outr_pricess"), value("Out_pricess - Inr_pricess"));
        } else {
            sql += Sql(", {} as All_inAmount, {} as All_outAmount, {} as All_inpricess, {} as All_outpricess",
                       quantity("In_Amount"), quantity("Out_Amount"), value("In_pricess"), value("Out_pricess"));
        }
        if (By(BillType))
            sql += Sql(", {} as CashVal, {} as LaterVal", SummedSaleValue(FSession, "St_CashAmount"),
                       SummedSaleValue(FSession, "St_LaterAmount"));
        sql += R"(, MatMM_TEMP.Client_Name, MatMM_TEMP.Client_F_Name, MatMM_TEMP.Client_id, MatMM_TEMP.bill_tid,
                  MatMM_TEMP.Mat_Col1, MatMM_TEMP.Mat_Col2, MatMM_TEMP.Mat_Col3, MatMM_TEMP.Mat_Col4,
                  MatMM_TEMP.Mat_Col5, MatMM_TEMP.Mat_Col6, Mat_temp.material_id, Mat_temp.Mat_NAme,
                  Mat_temp.Mat_Code, Mat_temp.Mat_Unit, Mat_temp.barcode, Mat_temp.Ut_Equal,
                  Mat_temp.Material_Class_Name)";
        sql += SqlIf(FPeriods, ", MatMM_TEMP.datindex, MatMM_TEMP.frmdate, MatMM_TEMP.Todate");
        sql += SqlIf(By(Branch), Sql(", ifnull({}, {}) as br_name", FSession.NameColumn("br_name", "br_latinname"),
                                     FSession.Text(2929_tag)));
        const SpecColumns names{"Mcolor", "Msize", "MSource", "MPercent"};
        const bool byGroup[] = {By(Color), By(Size), By(Source), By(Percent)};
        for (int section = SpecSection::Color; section <= SpecSection::Percent; ++section) {
            if (!byGroup[section])
                continue;
            sql += OnLine(section) ? Sql(", MatMM_TEMP.{}, MatMM_TEMP.{}id", names[section], names[section])
                                   : Sql(", Mat_temp.{}", names[section]);
        }
        sql += "from MatMM_TEMP join Mat_temp on Mat_temp.material_id = MatMM_TEMP.process_material_id";
        sql += SqlIf(By(Branch), "left join comp_branchs on comp_branchs.br_id = MatMM_TEMP.bill_brid");
        sql += "where Mat_temp.material_id != 0";
        if (Shows(FValues, OnlyMoved))
            sql += Sql("and (MatMM_TEMP.In_Amount != 0 or MatMM_TEMP.Out_Amount != 0 {})",
                       SqlIf(FApart, "or MatMM_TEMP.Inr_Amount != 0 or MatMM_TEMP.Outr_Amount != 0"));
        sql += SqlIf(Shows(FValues, WithoutZeroBalances), "and MatMM_TEMP.All_Amount != 0");

        QList<Sql> groups, order;
        if (By(Material)) {
            const IdFilter chosen = Filters.Materials.Read(FValues);
            order << ChosenOrder(chosen, "MatMM_TEMP.process_material_id");
            groups << "MatMM_TEMP.process_material_id";
            if (FSession.StorFunctions->CheckMatSection() && !FSession.Options->MatSecAsVariableut) {
                for (int section = 1; section <= 6; ++section)
                    groups << Sql("MatMM_TEMP.Mat_Col{}", section);
            }
        }
        groups << SqlIf(By(BillType), "MatMM_TEMP.BType_ID") << SqlIf(By(Bill), "MatMM_TEMP.Bill_ID")
               << SqlIf(By(Client), "MatMM_TEMP.Client_id") << SqlIf(By(Branch), "MatMM_TEMP.bill_brid")
               << SqlIf(By(Store), "MatMM_TEMP.Storage_ID") << SqlIf(By(Class), "Mat_temp.Material_Class_ID");
        for (int section = SpecSection::Color; section <= SpecSection::Percent; ++section) {
            if (byGroup[section])
                groups << (OnLine(section) ? Sql("MatMM_TEMP.{}id", names[section])
                                           : Sql("Mat_temp.{}", names[section]));
        }
        groups << SqlIf(FPeriods, "MatMM_TEMP.datindex");
        order << groups;
        order << SqlIf(!FPeriods, FApart ? Sql("net_outAmount desc") : Sql("Out_Amount desc"));
        order << SqlIf(By(Bill), "MatMM_TEMP.Movement_Date, MatMM_TEMP.Bill_ID");
        return sql + Clause("group by", Sql::Join(groups)) + Clause("order by", Sql::Join(order));
    }

    const ReportValues& FValues;
    Tu_session& FSession;
    const bool FOpening;
    const bool FApart;
    const bool FDelivery;
    const bool FStatistics;
    const bool FPeriods;
    const DateRange FDates;
    const ReportCurrency FCurrency;
};

ReportPlan Plan(const ReportValues& values)
{
    return GroupBalance(values).Plan();
}

}  // namespace

ReportUnit MatGroupBalanceReport()
{
    return {.Id = 540, .Name = 8922_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
