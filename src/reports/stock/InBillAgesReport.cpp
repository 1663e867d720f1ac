#include "reports/stock/InBillAgesReport.h"

#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "documents/queries/ReadRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/Lists.h"
#include "reports/stock/CostKeys.h"
#include "reports/stock/LastPerMatReport.h"
#include "reports/stock/StockPriceKinds.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

using namespace ValuationGrouping;

constexpr const char* ToDate = "DTo";
constexpr auto Materials = Lookups::Materials.WithCompanion("F_MultiSelMat").AtLevel(5);
constexpr auto Classes = Lookups::MaterialClass.Multi().WithCompanion("F_MultiSelCalsses").AtLevel(10);
constexpr auto StoreFrame = Lookups::Store;
constexpr auto ClientFrame = Lookups::Client.Named("Frm_Client");
constexpr CurrencyControl Currency;
constexpr BranchControl BranchFrame{.Level = 20};
constexpr LookupControl FinalAccount{"frm_finalacc", 75_tag, SearchTag::TradingFinalAccounts};
constexpr const char* PriceKindList = "Frm_PrType1";

TControlItems GroupingItems(const ReportForm& form)
{
    const Tu_session& session = form.Session;
    const TBc_StorFunctions& stock = *session.StorFunctions;
    QList<ReportChoice> choices{{52_tag, Material}, {53_tag, Class},   {185_tag, Store},
                                {3179_tag, Expiry}, {248_tag, Serial}, {556_tag, Color},
                                {557_tag, Size},    {253_tag, Source}, {558_tag, Percent}};
    IdList ticked{Material};
    if (stock.CheckIfThereExpireDate())
        ticked << Expiry;
    if (session.Branch->IsThereBranches())
        choices.append({61_tag, Branch});
    return form.Items(choices, ticked);
}

void Form(ReportForm& form)
{
    form.Page("PageSearchOts", 133_tag);
    form.OpenGroup("GroupBox1", GroupLayout::Box, 24_tag);
    form.Date(ToDate, 26_tag, Now().Date(), {.Level = 10});
    form.CloseGroup();
    Materials.Add(form);
    Classes.Add(form);
    StoreFrame.Add(form);
    Currency.Add(form);
    form.List(PriceKindList, 393_tag,
              Selecting(FillPriceTypeList(form, PriceKind::Cost,
                                          {.PrType = PriceKindSet::WithExtremes, .WithActualMedBuyPrice = true}),
                        {PriceKind::Cost}),
              {.Level = 5});
    form.OpenGroup("pnl_LastPeriodOPtions", GroupLayout::Box);
    form.CheckList("ch_GroupBy", 195_tag, GroupingItems(form), {.Level = 10, .Visible = false});
    form.CheckBox("chk_IgnorZeroBalance", 1834_tag, true, {.Visible = false});
    form.CheckBox("ch_jumpNegMat", 1835_tag, true, {.Visible = false});
    form.CloseGroup();

    form.Page("TabSheet2", 502_tag);
    Materials.AtLevel(20).AddCompanion(form);
    form.Page("TabSheet3", 1704_tag);
    Classes.AtLevel(20).AddCompanion(form);

    form.Page("tab_addopt", 189_tag);
    Lookups::CostCentre.Add(form);
    Lookups::Delegate.Add(form);
    ClientFrame.Add(form);
    BranchFrame.Add(form);
    Lookups::MaterialGroup.Add(form);
    FinalAccount.Add(form);

    AddStockOptionPages(form);
}

bool By(const ReportValues& values, int grouping)
{
    return values.IsChecked("ch_GroupBy", grouping);
}

ReportColumns Columns(const ReportValues& values)
{
    Tu_session& session = values.Session;
    const auto by = [&](int grouping) { return By(values, grouping); };
    const bool statistics = session.Options->ISThereStatisticsUnit;
    ReportColumns columns{KeyColumn("bill_id"),
                          KeyColumn("material_id"),
                          KeyColumn("storage_id"),
                          KeyColumn("Material_Class_ID"),
                          TextColumn("Mat_NAme", 52_tag).AtLevel(5).ShowIf(by(Material)),
                          TextColumn("Material_Code", 243_tag).Hidden().ShowIf(by(Material)),
                          TextColumn("barcode", 275_tag).Hidden().ShowIf(by(Material)),
                          TextColumn("Mcolor", 556_tag).AtLevel(5).ShowIf(by(Color)),
                          TextColumn("Msize", 557_tag).AtLevel(5).ShowIf(by(Size)),
                          TextColumn("MSource", 253_tag).AtLevel(5).ShowIf(by(Source)),
                          TextColumn("MPercent", 558_tag).AtLevel(5).ShowIf(by(Percent)),
                          AmountColumn("mat_vatper", 578_tag).ShowIf(by(Material) && session.Options->EnableVat),
                          TextColumn("Material_Class_Name", 53_tag).CheckedList().ShowIf(by(Material) || by(Class)),
                          TextColumn("storage_name", 185_tag).CheckedList(),
                          TextColumn("br_name", 61_tag).AtLevel(5).CheckedList().ShowIf(by(Branch)),
                          TextColumn("Client_Name", 134_tag).AtLeast(100),
                          DateColumn("Expire_Date", 3179_tag).AtLevel(5).ShowIf(by(Expiry)),
                          TextColumn("m_sn", 248_tag).AtLevel(5).ShowIf(by(Serial)),
                          TextColumn("ut_name", 501_tag).Hidden().ShowIf(by(Material)),
                          AmountColumn("BillAmount", 3220_tag).Hidden(),
                          AmountColumn("MatAgeAmount", 128_tag).AtLevel(5)};
    if (by(Material)) {
        columns << MaterialSectionColumns(session);
    }
    const bool mayValue = MayValueStockAt(session, values.Integer(PriceKindList, PriceKind::Cost));
    const QString age = session.Text(3849_tag) + "-" + session.Text(570_tag);
    return columns + ReportColumns{TextColumn("Mat_Unit2", 566_tag).Hidden().ShowIf(statistics),
                                   AmountColumn("Real_Mat_Amount2", 3180_tag).Hidden().ShowIf(statistics),
                                   AmountColumn("MatAgeSPrice", 2229_tag).ShowIf(by(Material)).OnlyIf(mayValue),
                                   AmountColumn("MatAgePrice", 1832_tag).OnlyIf(mayValue),
                                   DateColumn("Movement_Date", 352_tag).AtLevel(5).AtLeast(100),
                                   IntegerColumn("Mat_Age_Movement_Date", age).AtLevel(20).AtLeast(100)};
}

// The keys of the balance's rows, as the work table of the balance names them and as the lines give them.
QList<CostKey> RowKeys(const Tu_session& session, const ValuationGroups& groups)
{
    QList<CostKey> keys{{"bill_detail.process_material_id", "material_id"}};
    const auto add = [&](bool on, const Sql& line, const Sql& name) {
        if (on)
            keys.append(CostKey{line, name});
    };
    add(groups.Store, "storage.Storage_ID", "storage_id");
    add(groups.Serial, "bill_detail.m_sn", "m_sn");
    add(groups.Expiry,
        "if(LastPeriod_TEMP.Material_expired_Date = 'Y', bill_detail.Expire_Date, LastPeriod_TEMP.Expire_Date)",
        "Expire_Date");
    const TBC_Options& options = *session.Options;
    const bool multi = options.EnabelMultiItemSpecification;
    add(groups.Color && multi && options.ThereISColor, "bill_detail.bd_colorid", "bd_colorid");
    add(groups.Size && multi && options.ThereISSize, "bill_detail.bd_sizeid", "bd_sizeid");
    add(groups.Source && multi && options.ThereISSource, "bill_detail.bd_Sourceid", "bd_Sourceid");
    add(groups.Percent && multi && options.ThereISPercent, "bill_detail.bd_percentid", "bd_percentid");
    add(groups.Branch, "bill.bill_brid", "bill_brid");
    if (session.StorFunctions->CheckMatSection() && !options.MatSecAsVariableut) {
        for (int section = 1; section <= 6; ++section)
            keys.append(CostKey{SectionValueSql(section, "bill_detail.mat_col"), Sql("Mat_Col{}", section)});
    }
    return keys;
}

ReportPlan Plan(const ReportValues& values)
{
    Tu_session& session = values.Session;
    const auto by = [&](int grouping) { return By(values, grouping); };
    const int store = values.Integer(StoreFrame.Name);
    const int kind = values.Integer(PriceKindList, PriceKind::Cost);
    InBillAgesRequest request{.Balance = {.Dates = {.To = values.Date(ToDate, Now())},
                                          .PriceKind = MayValueStockAt(session, kind) ? kind : PriceKind::None,
                                          .CurrencyId = values.Integer(Currency.Name, BasicCurrencyId),
                                          .Classes = Classes.Read(values).Chosen,
                                          .Stores = store > 0 ? IdList{store} : IdList{},
                                          .CostCentre = values.Integer(Lookups::CostCentre.Name),
                                          .Branch = std::max(0, BranchFrame.Read(values).Id()),
                                          .MaterialGroup = values.Integer(Lookups::MaterialGroup.Name),
                                          .Materials = Materials.Read(values).Chosen,
                                          .FinalAccount = values.Integer(FinalAccount.Name),
                                          .BillTypes = BillTypesControl.Read(values),
                                          .Groups = {.Material = true,
                                                     .Class = by(Class),
                                                     .Store = by(Store),
                                                     .Serial = by(Serial),
                                                     .Expiry = by(Expiry),
                                                     .Color = by(Color),
                                                     .Size = by(Size),
                                                     .Source = by(Source),
                                                     .Percent = by(Percent),
                                                     .Branch = by(Branch)},
                                          .Specifications = SpecificationControls::Read(values),
                                          .IgnoreSellReservations = values.Flag("ch_IgnorSellRes"),
                                          .IgnoreBuyReservations = values.Flag("ch_IgnorBuyRes"),
                                          .IgnoreReservationBills = values.Flag("Ch_IgnorSellResBills"),
                                          .LeaveOutZero = values.Flag("chk_IgnorZeroBalance", true),
                                          .LeaveOutNegative = values.Flag("ch_jumpNegMat", true),
                                          .OneResult = values.OneValue,
                                          .Delegate = values.Integer(Lookups::Delegate.Name),
                                          .Rights = StockLineRights::OfUser},
                              .Client = values.Integer(ClientFrame.Name),
                              .LeaveOutEmpty = values.Flag("chk_IgnorZeroBalance", true),
                              .LeaveOutNegative = values.Flag("ch_jumpNegMat", true)};
    ReportPlan plan = GetInBillAgesReport(session, request);
    plan.Filling.columnsumtotal = {{"MatAgePrice", 1832_tag}, {"MatAgeAmount", 2072_tag}};
    return plan;
}

}  // namespace

ReportPlan GetInBillAgesReport(Tu_session& session, InBillAgesRequest request)
{
    StockValuation& balance = request.Balance;
    balance.Groups.Material = true;
    balance.Groups.Unit = false;
    balance.OneResult = false;
    balance.Unit = 1;
    const TBC_Options& options = *session.Options;
    const int quantityDigits = options.COUNT_AFTER_COMMA_COUNT;
    const int priceDigits = options.COUNT_AFTER_COMMA_PRICE;
    const int extraDigits = session.Functions->GetRoundPRiceExtraDigits();
    const DateTime to = balance.Dates.To.IsZero() ? Today() : balance.Dates.To.Date();
    const ReportCurrency currency(session, balance.CurrencyId);
    const QList<CostKey> keys = RowKeys(session, balance.Groups);

    ReportPlan plan;
    plan.Table("LastPeriod_TEMP", GetLastPerMatReport(session, balance));

    // Every incoming line of those items up to the date, for the store of the row when the balance is by store.
    const TBC_user& user = *session.user;
    const Sql cost = currency.OfBill(
        Sql("if(bill_type.WorkasResturn = 'Y' or (bill_type.BType_iO = 0 and bill_detail.costprice = 0), "
            "bill_detail.costbuyprice, {})",
            user.CorrectCostPricePrivilage({.sql_UtEqual_field = "line_unit.Ut_Equal"})));
    const Sql quantity("(bill_detail.Amount + bill_detail.Mat_Gift)");
    Sql lines =
        Sql(R"(select {} as BillPrice, {} as BillAmount,
                              bill.Movement_Date, bill.Bill_ID as bill_id, bill.bill_tid, {} as BType_Name,
                              bill.Client_ID, {} as Client_Name, bill_detail.Bill_Detail_ID as line_id,
                              LastPeriod_TEMP.*)",
            TDc_Functions::RoundValSql(Sql("{} / line_unit.Ut_Equal * LastPeriod_TEMP.Ut_Equal", cost), priceDigits),
            TDc_Functions::RoundValSql(
                Sql("if(storage.Storage_ID = bill_detail.Store_From_ID, -{}, {})", quantity, quantity), quantityDigits),
            session.NameColumn("bill_type.BType_Name", "bill_type.BType_EName"),
            session.NameColumn("client.Client_Name", "client.Client_EName"));
    Sql joins = "join LastPeriod_TEMP on true";
    for (const CostKey& key : keys)
        joins += Sql("and LastPeriod_TEMP.{} <=> {}", key.Name, key.Column);
    joins += "join units line_unit on line_unit.Ut_Id = bill_detail.Unit_ID";
    joins += JoinBillClient(session);
    joins += currency.Join("bill.Movement_Date");
    lines += FromStockLines(session, {.Joins = joins, .Rights = balance.Rights});
    lines += "and bill_detail.process_id = 0";
    lines += balance.Groups.Store ? Sql("and bill_type.BType_iO in (1, 0)") : Sql("and bill_type.BType_iO = 1");
    if (balance.BillTypes)
        lines += Sql("and bill.Bill_Type_ID in {}", *balance.BillTypes);
    lines += session.Branch->addbranshSonsoSql(balance.Branch, "bill.bill_brid");
    lines += SqlIf(!balance.Dates.To.IsZero(), Sql("and bill.Movement_Date < {}", to.AddDays(1)));
    plan.Table("BuyBills_TEMP", lines);

    QList<Sql> partition = KeyNames(keys);
    const NewestFirst held("BillAmount", "St_TotAmount", partition, "Movement_Date desc, bill_id desc, line_id desc");
    const bool ownCost = balance.PriceKind == PriceKind::Cost || balance.PriceKind == LastCostKind;
    const Sql price = balance.PriceKind == PriceKind::None ? Sql("0") : ownCost ? Sql("BillPrice") : Sql("ItemsPr");
    Sql aged = Sql(R"(select round({}, {}) as LastValorigin, {} as LastVal, {} as MatAgeOriginAmount,
                             {} as MatAgeAmount, {} as MatAgeSPrice, datediff({}, Movement_Date) as Mat_Age_Movement_Date,
                             BuyBills_TEMP.*)",
                   held.Left(), extraDigits, held.Left(), held.Reached(), held.Kept(), price, DateToSql(to));
    plan.Table("MatAge_TEMP", aged + "from BuyBills_TEMP");

    Sql sql = Sql("select MatAge_TEMP.*, round(MatAgeSPrice * MatAgeAmount, {}) as MatAgePrice", extraDigits);
    if (balance.Movements) {
        const Sql out = Sql("round(BillAmount - MatAgeAmount, {})", quantityDigits);
        sql += Sql(R"(, {} as MatOutAmount, greatest(0, ifnull(OutPrice / nullif(OutAmount, 0), 0) * {}) as MatOutPrice,
                      round(MatAgeSPrice * BillAmount, {}) as MatInPrice, round(MatAgeSPrice * {}, {}) as MatOutCost)",
                   out, out, extraDigits, out, extraDigits);
    }
    sql += "from MatAge_TEMP where material_id != 0";
    sql += SqlIf(request.Client != 0, Sql("and Client_ID = {}", request.Client));
    sql += SqlIf(request.LeaveOutNegative, "and MatAgeOriginAmount >= 0");
    sql += SqlIf(request.LeaveOutEmpty, "and MatAgeAmount > 0");
    QList<Sql> order;
    if (!balance.Materials.isEmpty())
        order << Sql("find_in_set(material_id, {})", balance.Materials.ToText());
    order << partition << "Movement_Date desc, bill_id desc, line_id desc";
    plan.Select = sql + "order by" + Sql::Join(order);
    return plan;
}

ReportUnit InBillAgesReport()
{
    return {.Id = 483, .Name = 9201_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
