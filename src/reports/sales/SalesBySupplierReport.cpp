#include "reports/sales/SalesBySupplierReport.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "reports/ReportRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/Lists.h"
#include "reports/stock/InBillAgesReport.h"
#include "reports/stock/StockPriceKinds.h"
#include "session/BC_Usersession.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

namespace {

// The items of GroupingList.
enum Grouping
{
    Bill = 0,
    Material = 1,
    Class = 2,
    Expiry = 3,
    Serial = 4,
    Color = 5,
    Size = 6,
    Source = 7,
    Percent = 8,
};

constexpr const char* ToDate = "DTo";
constexpr auto SupplierFrame = Lookups::Client.Named("Frm_Client").AtLevel(5);
constexpr auto Materials = Lookups::Materials.WithCompanion("F_MultiSelMat").AtLevel(20);
constexpr auto Classes = Lookups::MaterialClass.Multi().WithCompanion("F_MultiSelCalsses").AtLevel(20);
constexpr auto StoreFrame = Lookups::Store;
constexpr CurrencyControl Currency;
constexpr BranchControl BranchFrame{.Level = 20};
constexpr LookupControl FinalAccount{"frm_finalacc", 75_tag, SearchTag::TradingFinalAccounts};
constexpr const char* PriceKindList = "Frm_PrType1";
constexpr const char* Days = "EDT_dAYES";
constexpr int NoSupplier = 1800;
constexpr GroupingControl GroupingList{.Text = 195_tag, .Group = nullptr};

TControlItems GroupingItems(const ReportForm& form)
{
    const Tu_session& session = form.Session;
    const TBc_StorFunctions& stock = *session.StorFunctions;
    const TBC_Options& options = *session.Options;
    QList<ReportChoice> choices{{165_tag, Bill}, {52_tag, Material}, {53_tag, Class}};
    if (stock.CheckIfThereExpireDate())
        choices.append({3179_tag, Expiry});
    if (stock.CheckIfThereSn())
        choices.append({248_tag, Serial});
    const bool kept[] = {options.ThereISColor, options.ThereISSize, options.ThereISSource, options.ThereISPercent};
    const ReportChoice sections[] = {{556_tag, Color}, {557_tag, Size}, {253_tag, Source}, {558_tag, Percent}};
    for (int section = 0; section < 4; ++section) {
        if (kept[section])
            choices.append(sections[section]);
    }
    return form.Items(choices, {Bill, Material});
}

void Form(ReportForm& form)
{
    form.Page("PageSearchOts", 133_tag);
    form.OpenGroup("GroupBox1", GroupLayout::Box, 24_tag);
    form.Date(ToDate, 26_tag, Now().Date(), {.Level = 10});
    form.CloseGroup();
    SupplierFrame.Add(form);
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
    GroupingList.Add(form, GroupingItems(form));
    form.CheckBox("chk_IgnorZeroBalance", 1834_tag, true);
    form.CloseGroup();

    form.Page("TabSheet2", 502_tag);
    Materials.AddCompanion(form);
    form.Page("TabSheet3", 1704_tag);
    Classes.AtLevel(30).AddCompanion(form);

    form.Page("tab_addopt", 189_tag);
    Lookups::CostCentre.Add(form);
    BranchFrame.Add(form);
    Lookups::MaterialGroup.Add(form);
    FinalAccount.Add(form);
    form.OpenGroup("group2", GroupLayout::Stacked, 2091_tag);
    form.Integer(Days, 907_tag);
    form.CloseGroup();

    AddStockOptionPages(form);
}

bool By(const ReportValues& values, int grouping)
{
    return GroupingList.By(values, grouping);
}

ReportColumns Columns(const ReportValues& values)
{
    Tu_session& session = values.Session;
    const auto by = [&](int grouping) { return By(values, grouping); };
    const bool statistics = session.Options->ISThereStatisticsUnit;
    const bool mayValue = MayValueStockAt(session, values.Integer(PriceKindList, PriceKind::Cost));
    const bool maySeeCosts = MaySeeCosts(session);
    ReportColumns columns{
        KeyColumn("bill_id"),
        KeyColumn("material_id"),
        KeyColumn("storage_id"),
        KeyColumn("Material_Class_ID"),
        KeyColumn("bd_colorid"),
        KeyColumn("bd_sizeid"),
        KeyColumn("bd_sourceid"),
        KeyColumn("bd_percentid"),
        KeyColumn("ut_id"),
        TextColumn("bill_tid", 176_tag).AtLevel(5).ShowIf(by(Bill)),
        TextColumn("BType_Name", 178_tag).Hidden().ShowIf(by(Bill)),
        TextColumn("Mat_NAme", 52_tag).AtLevel(5).ShowIf(by(Material)),
        TextColumn("Material_Code", 243_tag).Hidden().ShowIf(by(Material)),
        TextColumn("barcode", 275_tag).Hidden().ShowIf(by(Material)),
        TextColumn("Mcolor", 556_tag).AtLevel(5).ShowIf(by(Color)),
        TextColumn("Msize", 557_tag).AtLevel(5).ShowIf(by(Size)),
        TextColumn("MSource", 253_tag).AtLevel(5).ShowIf(by(Source)),
        TextColumn("MPercent", 558_tag).AtLevel(5).ShowIf(by(Percent)),
        AmountColumn("mat_vatper", 578_tag).Hidden().ShowIf(by(Material) && session.Options->EnableVat),
        TextColumn("Material_Class_Name", 53_tag).CheckedList().ShowIf(by(Material) || by(Class)),
        TextColumn("storage_name", 185_tag).CheckedList().ShowIf(false),
        DateColumn("Expire_Date", 3179_tag).AtLevel(5).ShowIf(by(Expiry)),
        TextColumn("m_sn", 248_tag).AtLevel(5).ShowIf(by(Serial)),
        TextColumn("ut_name", 501_tag).Hidden().ShowIf(by(Material))};
    if (by(Material)) {
        columns << MaterialSectionColumns(session);
    }
    const QString age = session.Text(3849_tag) + "-" + session.Text(570_tag);
    return columns + ReportColumns{TextColumn("Mat_Unit2", 566_tag).Hidden().ShowIf(statistics),
                                   AmountColumn("Real_Mat_Amount2", 3180_tag).Hidden().ShowIf(statistics),
                                   AmountColumn("MatInAmount", 524_tag),
                                   AmountColumn("MatOutAmount", 525_tag),
                                   AmountColumn("MatAmount", 3193_tag).AtLevel(5),
                                   AmountColumn("MatINPrice", 2550_tag).OnlyIf(mayValue),
                                   AmountColumn("MatOutPrice", 2551_tag),
                                   AmountColumn("MatSprofit", 3426_tag).OnlyIf(mayValue && maySeeCosts),
                                   AmountColumn("Matprofit", 9203_tag).AtLevel(5).OnlyIf(mayValue && maySeeCosts),
                                   AmountColumn("MatAgeSPrice", 402_tag).OnlyIf(mayValue),
                                   AmountColumn("MatAgePrice", 1832_tag).AtLevel(5).OnlyIf(mayValue),
                                   DateColumn("Movement_Date", 219_tag).AtLeast(100).ShowIf(by(Bill)),
                                   IntegerColumn("Mat_Age_Movement_Date", age).Hidden().ShowIf(by(Bill)),
                                   AmountColumn("MatAmountDailyAvg", 4520_tag).Hidden().ShowIf(by(Material)),
                                   AmountColumn("MatAmountmonthlyAvg", 4518_tag).ShowIf(by(Material)),
                                   AmountColumn("MatValDailyAvg", 4519_tag).Hidden(),
                                   AmountColumn("MatValmonthlyAvg", 4517_tag),
                                   AmountColumn("Mat_required", 3905_tag).AtLevel(5).ShowIf(by(Material))};
}

// The materials that were ever on a bill of the supplier, within the chosen ones, by the lines that the user may see:
// one that he may not see chooses no material.
IdList SupplierMaterials(const Tu_session& session, int supplier, const IdList& chosen)
{
    Sql sql = R"(select distinct bill_detail.Process_Material_ID
                 from bill join bill_detail on bill_detail.Bill_ID = bill.Bill_ID
                 join material on material.Material_id = bill_detail.Process_Material_ID)";
    sql += WhereVisible(session, {RowsOf::Bills, RowsOf::BillLines, RowsOf::Materials});
    sql += Sql("and bill.Client_ID = {}", supplier);
    sql += SqlIf(!chosen.isEmpty(), Sql("and bill_detail.Process_Material_ID in {}", chosen));
    IdList materials;
    for (const Row& row : session.Connection->Query(sql))
        materials << row[0].AsInteger();
    return materials.isEmpty() ? IdList{-1} : materials;
}

ReportPlan Plan(const ReportValues& values)
{
    Tu_session& session = values.Session;
    const TBC_Options& options = *session.Options;
    const TBc_StorFunctions& stock = *session.StorFunctions;
    const auto by = [&](int grouping) { return By(values, grouping); };
    const int supplier = values.Integer(SupplierFrame.Name);
    SpecFilter specifications = SpecificationControls::Read(values);
    if (supplier == 0 && values.Integer(Lookups::Supplier.Name) == 0)
        session.Refuse(NoSupplier, 7184_tag);
    const int store = values.Integer(StoreFrame.Name);
    const int kind = values.Integer(PriceKindList, PriceKind::Cost);
    const DateTime to = values.Date(ToDate, Now());
    InBillAgesRequest request{
        .Balance = {.Dates = {.To = to},
                    .PriceKind = MayValueStockAt(session, kind) ? kind : PriceKind::None,
                    .CurrencyId = values.Integer(Currency.Name, BasicCurrencyId),
                    .Classes = Classes.Read(values).Chosen,
                    .Stores = store > 0 ? IdList{store} : IdList{},
                    .CostCentre = values.Integer(Lookups::CostCentre.Name),
                    .Branch = std::max(0, BranchFrame.Read(values).Id()),
                    .MaterialGroup = values.Integer(Lookups::MaterialGroup.Name),
                    .Materials = SupplierMaterials(session, supplier, Materials.Read(values).Chosen),
                    .FinalAccount = values.Integer(FinalAccount.Name),
                    .BillTypes = BillTypesControl.Read(values),
                    .Groups = {.Material = true,
                               .Serial = stock.CheckIfThereSn(),
                               .Expiry = stock.CheckIfThereExpireDate(),
                               .Color = options.ThereISColor,
                               .Size = options.ThereISSize,
                               .Source = options.ThereISSource,
                               .Percent = options.ThereISPercent},
                    .Specifications = specifications,
                    .IgnoreSellReservations = values.Flag("ch_IgnorSellRes"),
                    .IgnoreBuyReservations = values.Flag("ch_IgnorBuyRes"),
                    .IgnoreReservationBills = values.Flag("Ch_IgnorSellResBills"),
                    .LeaveOutZero = false,
                    .Movements = true,
                    .MovementDates = true,
                    .Rights = StockLineRights::OfUser},
        .Client = supplier,
        .LeaveOutEmpty = false,
        .LeaveOutNegative = false};
    ReportPlan plan;
    plan.Table("MatAgelist_TEMP", GetInBillAgesReport(session, request));

    const int quantity = options.COUNT_AFTER_COMMA_COUNT;
    const int extra = session.Functions->GetRoundPRiceExtraDigits();
    const Sql end = to.IsZero() || to.Date() > Today() ? Sql("curdate()") : Sql("{}", DateToSql(to.Date()));
    const Sql dayCount = Sql("(datediff({}, min(MinMovement_Date)) + 1)", end);
    const Sql days = Sql("if({} = 0, 1, {})", dayCount, dayCount);
    const Sql months = Sql("if(round({} / 30, 9) = 0, 1, round({} / 30, 9))", days, days);
    const int required = values.Integer(Days);
    Sql sql = Sql(R"(select sum(MatAgeAmount) as MatAmount, sum(BillAmount) as MatInAmount,
                            sum(MatOutAmount) as MatOutAmount, sum(MatAgePrice) as MatAgePrice,
                            sum(MatOutPrice) as MatOutPrice, sum(MatInPrice) as MatInPrice,
                            {} as MatSprofit,
                            sum(MatOutPrice - MatOutCost) as Matprofit, sum(Real_Mat_Amount2) as Real_Mat_Amount2,
                            {} as MatAmountDailyAvg, {} as MatAmountmonthlyAvg,
                            {} as MatValDailyAvg, {} as MatValmonthlyAvg)",
                  TDc_Functions::RoundValSql("sum(MatOutPrice - MatOutCost) / sum(MatOutAmount)", extra),
                  TDc_Functions::RoundValSql(Sql("sum(MatOutAmount) / {}", days), quantity),
                  TDc_Functions::RoundValSql(Sql("sum(MatOutAmount) / {}", months), quantity),
                  TDc_Functions::RoundValSql(Sql("sum(MatOutPrice) / {}", days), quantity),
                  TDc_Functions::RoundValSql(Sql("sum(MatOutPrice) / {}", months), quantity));
    if (by(Material) && required > 0) {
        const Sql need = TDc_Functions::RoundValSql(
            Sql("sum(MatOutAmount) / {} * {} - sum(MatAgeAmount)", dayCount, required), quantity);
        sql += Sql(", if({} > 0, {}, 0) as Mat_required", need, need);
    } else {
        sql += ", 0.00 as Mat_required";
    }
    sql += SqlIf(by(Bill), ", bill_id, Mat_Age_Movement_Date, Movement_Date, bill_tid, BType_Name");
    QList<Sql> groups;
    if (by(Bill))
        groups << "bill_id";
    if (by(Material)) {
        sql += ", material_id, Ut_Id as ut_id, Mat_NAme, Material_Code, barcode, ut_name, mat_vatper, Mat_Unit2";
        groups << "material_id";
        if (stock.CheckMatSection() && !options.MatSecAsVariableut) {
            for (int section = 1; section <= 6; ++section) {
                sql += Sql(", Mat_Col{}", section);
                groups << Sql("Mat_Col{}", section);
            }
        }
    }
    sql += by(Material) && by(Bill)
               ? Sql(", MatAgeSPrice")
               : Sql(", {} as MatAgeSPrice", TDc_Functions::RoundValSql("sum(MatAgePrice) / sum(MatAgeAmount)", extra));
    if (by(Class)) {
        sql += ", Material_Class_ID, Material_Class_Name";
        groups << "Material_Class_ID";
    }
    const auto add = [&](int grouping, const Sql& columns, const Sql& key) {
        if (!by(grouping))
            return;
        sql += columns;
        groups << key;
    };
    add(Serial, ", m_sn", "m_sn");
    add(Expiry, ", Expire_Date", "Expire_Date");
    add(Color, ", bd_colorid, Mcolor", "bd_colorid");
    add(Size, ", bd_sizeid, Msize", "bd_sizeid");
    add(Source, ", bd_Sourceid as bd_sourceid, MSource", "bd_Sourceid");
    add(Percent, ", bd_percentid, MPercent", "bd_percentid");
    sql += "from MatAgelist_TEMP";
    if (!groups.isEmpty())
        sql += "group by" + Sql::Join(groups);
    plan.Select = sql;

    const bool mayValue = request.Balance.PriceKind != PriceKind::None;
    const bool maySeeBalance = MaySeeBalances(session);
    const int currency = request.Balance.CurrencyId;
    plan.Fill = [supplier, to, currency, mayValue, maySeeBalance](ReportResult& result, const ReportRows& rows) {
        Tu_session& session = result.Session;
        const RowFilling filling{.columnsumtotal = {{"MatAgePrice", 1832_tag}, {"MatAmount", 2072_tag}}};
        const TRepTotals sums = result.QryRepToJsonByCol(rows.Main, filling);
        // What the supplier is owed, and the part of it that his goods in stock do not cover.
        if (!maySeeBalance)
            return;
        const TBc_AccFunctions& accounts = *session.AccFunctions;
        BalanceFilter filter;
        filter.Acc_ID = supplier != 0 ? accounts.GetClientAccid(supplier) : 0;
        filter.DFrom = DateTime::FromDate(1899, 12, 31);
        filter.DTo = to.IsZero() ? Now() : to;
        filter.Pr_Id = currency;
        filter.AddBranchConditions = filter.GetPostedBn = true;
        const Extended balance = -accounts.Teacher_BookF(filter);
        const Extended held = mayValue && !sums.isEmpty() ? sums.first().res : 0;
        result.AddTotal("clientBalance", 2398_tag, balance);
        result.AddTotal("MaturityValue", 8185_tag, session.Functions->RoundVal(balance - held, true));
    };
    return plan;
}

}  // namespace

ReportUnit SalesBySupplierReport()
{
    return {.Id = 760, .Name = 9202_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
