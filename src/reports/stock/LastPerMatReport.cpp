#include "reports/stock/LastPerMatReport.h"

#include "catalogue/stock/StorFunctions.h"
#include "reports/ReportUnit.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Lists.h"
#include "reports/stock/StockPriceKinds.h"
#include "reports/stock/StockValuation.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/options/Options.h"

namespace {

using namespace ValuationGrouping;

constexpr PeriodControls Dates{.From = "DFrom", .To = "DTo"};
constexpr auto Materials = Lookups::Materials.WithCompanion("F_MultiSelMat").AtLevel(5);
constexpr auto Classes = Lookups::MaterialClass.Multi().WithCompanion("F_MultiSelCalsses").AtLevel(30);
constexpr auto StoreFrame = Lookups::Store;
constexpr CurrencyControl Currency;
constexpr UnitControl ShownUnit{.Level = 20};
constexpr BranchControl BranchFrame{.Level = FullDetail};
constexpr LookupControl FinalAccount{"frm_finalacc", 75_tag, SearchTag::TradingFinalAccounts};
constexpr const char* PriceKindList = "Frm_PrType1";
constexpr const char* CustomFieldsPage = "PageCustomFieldsSearch";

bool BalancesStartTicked(const ReportForm& form)
{
    const TBC_Options& options = *form.Session.Options;
    return !form.OneValue && !(options.UseContinousInvCost && options.MatchCostwithConinv);
}

TControlItems GroupingItems(const ReportForm& form)
{
    const Tu_session& session = form.Session;
    QList<ReportChoice> choices{{52_tag, Material}, {501_tag, Unit},    {53_tag, Class},     {185_tag, Store},
                                {3179_tag, Expiry}, {248_tag, Serial},  {556_tag, Color},    {557_tag, Size},
                                {253_tag, Source},  {558_tag, Percent}, {296_tag, Supplier}, {43_tag, CostCentre}};
    IdList ticked{Material, Store};
    if (session.Options->SepeatecostByCC)
        ticked << CostCentre;
    if (session.Branch->IsThereBranches()) {
        choices.append({61_tag, Branch});
        if (session.Options->SepeatecostByBr)
            ticked << Branch;
    }
    return form.Items(choices, ticked);
}

void Form(ReportForm& form)
{
    form.Page("PageSearchOts", 133_tag);
    Dates.Add(form);
    Materials.Add(form);
    Classes.Add(form);
    StoreFrame.Add(form);
    Currency.Add(form);
    ShownUnit.Add(form);
    form.List(
        PriceKindList, 393_tag,
        FillPriceTypeList(form, PriceKind::Cost, {.PrType = PriceKindSet::WithExtremes, .WithActualMedBuyPrice = true}),
        {.Level = 5});
    form.OpenGroup("pnl_LastPeriodOPtions", GroupLayout::Box);
    form.CheckList("ch_GroupBy", 195_tag, GroupingItems(form), {.Level = 10, .Visible = !form.OneValue});
    form.CheckBox("chk_IgnorZeroBalance", 1834_tag, BalancesStartTicked(form));
    form.CheckBox("chk_IgnorEmptyItems", 2092_tag);
    form.CheckBox("ch_jumpNegMat", 1835_tag, BalancesStartTicked(form));
    form.CloseGroup();

    form.Page("TabSheet2", 502_tag);
    Materials.AtLevel(20).AddCompanion(form);
    form.Page("TabSheet3", 1704_tag);
    Classes.AtLevel(30).AddCompanion(form);

    form.Page("tab_addopt", 189_tag);
    Lookups::CostCentre.Add(form);
    Lookups::Delegate.Add(form);
    BranchFrame.Add(form);
    Lookups::MaterialGroup.Add(form);
    FinalAccount.Add(form);
    form.List("Cb_GiftMat", 5550_tag, Selecting(FillGiftList(form), {0}));

    AddStockOptionPages(form);
    form.Page(CustomFieldsPage, 194_tag);
    AddCustomFieldFilters(form, CustomCard::Material, "Mats");
}

bool ShowsMaterials(const ReportValues& values)
{
    return values.IsChecked("ch_GroupBy", Material) || values.IsChecked("ch_GroupBy", Unit);
}

// A kind that the user may not see gives no value: the entry values nothing at it.
bool MayValue(const ReportValues& values)
{
    return MayValueStockAt(values.Session, values.Integer(PriceKindList, PriceKind::Cost));
}

ReportColumns Columns(const ReportValues& values)
{
    Tu_session& session = values.Session;
    const bool materials = ShowsMaterials(values);
    const auto by = [&](int grouping) { return values.IsChecked("ch_GroupBy", grouping); };
    const bool statistics = session.Options->ISThereStatisticsUnit;
    ReportColumns columns{
        KeyColumn("bill_id"),
        KeyColumn("material_id"),
        KeyColumn("is_process"),
        KeyColumn("storage_id"),
        KeyColumn("Material_Class_ID"),
        TextColumn("Mat_NAme", 52_tag).AtLevel(5).ShowIf(materials),
        TextColumn("Material_Code", 243_tag).Hidden().ShowIf(materials),
        TextColumn("barcode", 275_tag).Hidden().ShowIf(materials),
        TextColumn("Mcolor", 556_tag).AtLevel(5).ShowIf(by(Color)),
        TextColumn("Msize", 557_tag).AtLevel(5).ShowIf(by(Size)),
        TextColumn("MSource", 253_tag).AtLevel(5).ShowIf(by(Source)),
        TextColumn("MPercent", 558_tag).AtLevel(5).ShowIf(by(Percent)),
        TextColumn("MSupName", 296_tag).AtLevel(5).ShowIf(by(Supplier)),
        AmountColumn("mat_vatper", 578_tag).ShowIf(materials && session.Options->EnableVat),
        TextColumn("Material_Class_Name", 53_tag).AtLevel(5).CheckedList().ShowIf(materials || by(Class)),
        TextColumn("storage_name", 185_tag).AtLevel(5).CheckedList(),
        TextColumn("cc_name", 43_tag).AtLevel(5).CheckedList().ShowIf(by(CostCentre)),
        TextColumn("br_name", 61_tag).AtLevel(5).CheckedList().ShowIf(by(Branch)),
        DateColumn("Expire_Date", 3179_tag).AtLevel(5).ShowIf(by(Expiry)),
        TextColumn("m_sn", 248_tag).AtLevel(5).ShowIf(by(Serial)),
        TextColumn("ut_name", 501_tag).Hidden().ShowIf(materials),
        AmountColumn("Ut_Equal", 276_tag).Hidden().ShowIf(materials),
        AmountColumn("St_TotAmount", 128_tag).AtLevel(5)};
    if (materials) {
        columns << MaterialSectionColumns(session);
        columns << CustomFieldColumns(session, CustomCard::Material);
    }
    const bool mayValue = MayValue(values);
    return columns +
           ReportColumns{
               TextColumn("Mat_Unit2", 566_tag).Hidden().ShowIf(statistics),
               AmountColumn("Real_Mat_Amount2", 3180_tag).Hidden().ShowIf(statistics),
               AmountColumn("ItemsPr", 2229_tag).ShowIf(materials).OnlyIf(mayValue),
               AmountColumn("Mat_Amount", 1832_tag).AtLevel(5).OnlyIf(mayValue),
               AmountColumn("sellprice", 395_tag).ShowIf(materials && session.Options->SetSnPriceFromBuyBills)};
}

ValuationGroups Groups(const ReportValues& values)
{
    const auto by = [&](int grouping) { return values.IsChecked("ch_GroupBy", grouping); };
    return {.Material = by(Material),
            .Class = by(Class),
            .Store = by(Store),
            .Serial = by(Serial),
            .Expiry = by(Expiry),
            .Color = by(Color),
            .Size = by(Size),
            .Source = by(Source),
            .Percent = by(Percent),
            .Branch = by(Branch),
            .Unit = by(Unit),
            .CostCentre = by(CostCentre),
            .Supplier = by(Supplier)};
}

ReportPlan Plan(const ReportValues& values)
{
    Tu_session& session = values.Session;
    const int store = values.Integer(StoreFrame.Name);
    StockValuation valuation{.Dates = Dates.Read(values),
                             .PriceKind =
                                 MayValue(values) ? values.Integer(PriceKindList, PriceKind::Cost) : PriceKind::None,
                             .CurrencyId = values.Integer(Currency.Name, BasicCurrencyId),
                             .Classes = Classes.Read(values).Chosen,
                             .Stores = store > 0 ? IdList{store} : IdList{},
                             .CostCentre = values.Integer(Lookups::CostCentre.Name),
                             .Branch = std::max(0, BranchFrame.Read(values).Id()),
                             .MaterialGroup = values.Integer(Lookups::MaterialGroup.Name),
                             .Materials = Materials.Read(values).Chosen,
                             .FinalAccount = values.Integer(FinalAccount.Name),
                             .BillTypes = BillTypesControl.Read(values),
                             .Groups = Groups(values),
                             .GiftMode = values.Integer("Cb_GiftMat"),
                             .Specifications = SpecificationControls::Read(values),
                             .IgnoreSellReservations = values.Flag("ch_IgnorSellRes"),
                             .IgnoreBuyReservations = values.Flag("ch_IgnorBuyRes"),
                             .IgnoreReservationBills = values.Flag("Ch_IgnorSellResBills"),
                             .LeaveOutZero = values.Flag("chk_IgnorZeroBalance", true),
                             .LeaveOutNegative = values.Flag("ch_jumpNegMat", true),
                             .OneResult = values.OneValue,
                             .Unit = ShownUnit.Read(values),
                             .SerialPrice = session.Options->SetSnPriceFromBuyBills,
                             .WithEmptyMaterials = values.Flag("chk_IgnorEmptyItems"),
                             .MaterialCondition = GetCustomFieldsConditionByCat(values, CustomFieldsPage),
                             .Delegate = values.Integer(Lookups::Delegate.Name),
                             .Rights = StockLineRights::OfUser};
    ReportPlan plan = GetLastPerMatReport(session, valuation);
    plan.Filling.columnsumtotal = {{"Mat_Amount", 1832_tag}, {"St_TotAmount", 2072_tag}};
    return plan;
}

}  // namespace

ReportUnit LastPerMatReport()
{
    return {.Id = 10,
            .Name = 1832_tag,
            .Form = Form,
            .Columns = Columns,
            .Plan = Plan,
            .OneValueTotal = "Mat_Amount",
            .TileParameters = {{"F_Material", "Item"},
                               {"F_Class", "Class"},
                               {"F_Storage", "Store"},
                               {"DFrom", "From", true},
                               {"DTo", "To", true},
                               {"frm_period", "period"}}};
}
