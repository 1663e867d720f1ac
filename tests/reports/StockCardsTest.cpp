// The item card, valuation, class balances, status, expiry and negative outputs on the report ledger, which is written
// through the real bills. Beyond its head the books hold:
//
//   day  document     store  lines
//   11   MilkPurchase Main   10 milk expiring on 1 April, 6 expiring on 1 May
//   12   MilkSale     Main   4 milk of 1 April
//   13   VanRiceSale  Van    20 rice, which the van never had
//
// So Milk: Main 12 (6 of April and 6 of May); Rice: Main 30, Van -20.
#include "core/sql/SqlThread.h"
#include "reports/BC_Report.h"
#include "reports/stock/ExpireMaterialReport.h"
#include "reports/stock/MatStatReport.h"
#include "reports/stock/StockValuation.h"
#include "session/Dc_Functions.h"
#include "session/Permissions.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"
#include "support/Bills.h"
#include "support/ReportLedger.h"

using namespace testing;

namespace {

enum Report
{
    Valuation = 10,
    Status = 11,
    Quantities = 13,
    ItemCard = 14,
    Expiry = 16,
    GroupBalance = 540,
    NegativeOutputs = 695,
};

class StockCards : public ReportLedger
{
protected:
    StockCards()
    {
        auto purchase = company.NewPurchase(Supplier);
        company.AddLine(*purchase, {.Material = Milk, .Quantity = 10, .Price = 3, .Expiry = March(1).AddDays(31)});
        company.AddLine(*purchase, {.Material = Milk, .Quantity = 6, .Price = 3, .Expiry = March(1).AddDays(61)});
        MilkPurchase = SaveBill(11, std::move(purchase));
        MilkSale = SaveBill(
            12,
            company.NewSale(Samir, {{.Material = Milk, .Quantity = 4, .Price = 5, .Expiry = March(1).AddDays(31)}}));
        auto sale = company.NewSale(Huda, {{Rice, 20, 4}});
        sale->SetStorId(Van);
        Answers << true;  // to sell what the van lacks
        VanRiceSale = SaveBill(13, std::move(sale));
    }

    ReportAnswer Run(int report, const ControlValues& values = {}) { return RunReport(session, report, values); }

    // The figure of one material in one store, as each report gives it.
    struct Closing
    {
        double Quantities, Valuation, ItemCard, GroupBalance, Status;
    };

    Closing ClosingOf(const TestMaterial& material, int store)
    {
        const ControlValues chosen{{"F_Material", material.Id}, {"F_Storage", store}};
        const auto one = [](const QList<double>& figures) { return figures.size() == 1 ? figures[0] : -9999.0; };
        const auto last = [](const QList<double>& figures) { return figures.isEmpty() ? -9999.0 : figures.last(); };
        return {
            one(Run(Quantities, chosen + ControlValues{{"ch_GroupBy", "0"}}).Numbers("St_AAmount")),
            one(Run(Valuation,
                    chosen + ControlValues{{"chk_IgnorZeroBalance", false}, {"ch_jumpNegMat", false}, {"Cb_Ut", 1}})
                    .Numbers("St_TotAmount")),
            last(Run(ItemCard, chosen + ControlValues{{"CB_Ut", 1}}).Numbers("balance")),
            one(Run(GroupBalance, chosen + ControlValues{{"Cb_ShowOptions", "0,2"}, {"Cb_Ut", 1}})
                    .Numbers("All_Amount")),
            one(Run(Status,
                    chosen + ControlValues{{"cb_status", 4}, {"edt_frmVal", -1000}, {"edt_toval", 1000}, {"Cb_Ut", 1}})
                    .Numbers("St_Amount"))};
    }

    const TestMaterial Milk =
        company.AddMaterial({.Name = "Milk", .SellPrice = 5, .BuyPrice = 3, .Set = "Material_expired_Date = 'Y'"});
    int MilkPurchase = 0, MilkSale = 0, VanRiceSale = 0;
};

TEST_F(StockCards, TheClosingQuantityOfAMaterialInAStoreIsOneFigureEverywhere)
{
    const QList<std::tuple<TestMaterial, int, double>> cases{
        {Oil, Main, 76}, {Oil, Van, 17}, {Rice, Main, 30}, {Rice, Van, -20}, {Milk, Main, 12}};
    for (const auto& [material, store, expected] : cases) {
        SCOPED_TRACE(QString("material %1 in store %2").arg(material.Id).arg(store).toStdString());
        EXPECT_EQ(company.Stock(material, store), expected);
        const Closing closing = ClosingOf(material, store);
        EXPECT_EQ(closing.Quantities, expected);
        EXPECT_EQ(closing.Valuation, expected);
        EXPECT_EQ(closing.ItemCard, expected);
        EXPECT_EQ(closing.GroupBalance, expected);
        EXPECT_EQ(closing.Status, expected);
    }
    // Only the van's rice went below zero, and stayed there.
    const ReportAnswer negative = Run(NegativeOutputs);
    EXPECT_THAT(negative.Texts("Material_name"), ElementsAre("Rice"));
    EXPECT_THAT(negative.Numbers("MatBal"), ElementsAre(company.Stock(Rice, Van)));
    EXPECT_THAT(negative.Texts("Storage_Name"), ElementsAre("Van"));
}

TEST_F(StockCards, TheOpeningQuantityIsOneFigureEverywhere)
{
    const ControlValues oil{{"F_Material", Oil.Id}, {"F_Storage", Main}, {"DTP_From", Day(2024, 3, 4)}};
    const double opening = 100 + 20 - 30;
    EXPECT_THAT(Run(Quantities, oil + ControlValues{{"ch_GroupBy", "0"}}).Numbers("St_BAmount"), ElementsAre(opening));
    EXPECT_THAT(Run(GroupBalance, oil).Numbers("pre_Amount"), ElementsAre(opening));

    const ReportAnswer card = Run(ItemCard, oil + ControlValues{{"Ch_showPastBal", true}, {"CB_Ut", 1}});
    const QJsonObject first = card.Rows().first().toObject();
    EXPECT_EQ(first["balance"].toDouble(), opening);
    EXPECT_EQ(first["InAmount"].toDouble(), opening);
    EXPECT_EQ(first["Acc_Notes"].toString(), session.Text(1689_tag));
    EXPECT_FALSE(first.contains("Movement_Date")) << "the row of the balance before keeps no bill";
    EXPECT_EQ(card.Numbers("balance").last(), 76);
    EXPECT_THAT(card.Total("balance"), Optional(76));

    // Without the row of the balance before, the card starts at the first movement of the period.
    EXPECT_EQ(Run(ItemCard, oil).Numbers("balance").first(), -12);
}

TEST_F(StockCards, TheValuationAddsUpUnderEveryGroupingAndInItsTile)
{
    const ControlValues all{{"chk_IgnorZeroBalance", false}, {"ch_jumpNegMat", false}};
    const std::optional<double> whole = Run(Valuation, all + ControlValues{{"ch_GroupBy", ""}}).Total("Mat_Amount");
    EXPECT_THAT(whole, Optional(76 * 5 + 17 * 5 + 30 * 2 - 20 * 2 + 12 * 3));
    for (const char* grouping : {"0", "1", "2", "0,2", "12", "10", "0,1,2,3,4,12,11"}) {
        SCOPED_TRACE(grouping);
        EXPECT_EQ(Run(Valuation, all + ControlValues{{"ch_GroupBy", grouping}}).Total("Mat_Amount"), whole);
    }

    TBC_Report tile(session, Valuation);
    tile.get_param_search({.onevaluecontrols = true});
    SetControls(tile.json, {{"chk_IgnorZeroBalance", false}, {"ch_jumpNegMat", false}});
    EXPECT_EQ(tile.DoSearchOneResult().remove(u',').toDouble(), *whole);
    // The books take the same figure without the form.
    EXPECT_EQ(StockValue(session, {.LeaveOutZero = false}), *whole);

    // Units: the oil breaks into whole boxes and the pieces left, and back.
    const ReportAnswer units = Run(Valuation, {{"ch_GroupBy", "10"}, {"F_Material", Oil.Id}});
    EXPECT_THAT(units.Numbers("St_TotAmount"), ElementsAre(9, 3));
    double pieces = 0;
    for (const QJsonValue& row : units.Rows())
        pieces += row["St_TotAmount"].toDouble() * row["Ut_Equal"].toDouble();
    EXPECT_EQ(pieces, company.Stock(Oil));
    EXPECT_THAT(units.Total("Mat_Amount"), Optional(93 * 5));
}

TEST_F(StockCards, ThePriceKindsValueTheSameStock)
{
    const ControlValues rice{{"F_Material", Rice.Id}, {"F_Storage", Main}, {"Cb_Ut", 1}};
    const auto value = [&](int kind) {
        return Run(Valuation, rice + ControlValues{{"Frm_PrType1", kind}}).Total("Mat_Amount");
    };
    EXPECT_THAT(value(PriceKind::Cost), Optional(60));
    EXPECT_THAT(value(PriceKind::Sell), Optional(30 * 4));
    EXPECT_THAT(value(PriceKind::Buy), Optional(30 * 2));
    EXPECT_THAT(value(PriceKind::LastBuy), Optional(30 * 2));
    EXPECT_THAT(value(PriceKind::HighestSell), Optional(30 * 4));
    EXPECT_THAT(value(PriceKind::LowestBuy), Optional(30 * 2));
}

TEST_F(StockCards, AnExpiryItemIsHeldByItsDates)
{
    const ReportAnswer all = Run(Expiry, {{"DFrom", 0}, {"DTo", 0}});
    double left = 0;
    for (const QJsonValue& row : all.Rows()) {
        if (row["Bill_id"].toInt() != -1)
            left += row["St_Amount"].toDouble();
    }
    EXPECT_EQ(left, company.Stock(Milk));
    EXPECT_THAT(all.Numbers("St_Amount"), ElementsAre(6, 6, 12));
    EXPECT_THAT(all.Texts("Mat_NAme"), ElementsAre("Milk", "Milk", session.Text(1130_tag)));
    EXPECT_THAT(all.Total("AllAmount"), Optional(12));
    EXPECT_THAT(all.Numbers("Expire_dayes"), ElementsAre(12, 42, 0));

    // The range bounds the expiry, and the dashboard's call sees every bill type.
    EXPECT_THAT(Run(Expiry, {{"DTo", Day(2024, 4, 15)}}).Numbers("St_Amount"), ElementsAre(6, 6));
    const ReportRows rows =
        GetExpireMaterialReport(session, {.Dates = {.From = March(1), .To = March(31).AddDays(31)}}).Open(Db);
    EXPECT_EQ(rows.Main.RecordCount(), 2);

    // The item card keeps to one expiry date only when asked.
    EXPECT_THAT(Run(ItemCard, {{"F_Material", Milk.Id}}).Numbers("balance"), ElementsAre(10, 16, 12));
    EXPECT_THAT(Run(ItemCard, {{"F_Material", Milk.Id}, {"Frm_ExpDate", Day(2024, 4, 1)}}).Numbers("balance"),
                ElementsAre(10, 6));
}

TEST_F(StockCards, StatusListsWhatTheChoiceAsksFor)
{
    Db.Execute(Sql("update material set Material_min = 40, Material_max = 50 where Material_id = {}", Rice.Id));
    const auto listed = [&](int status, const ControlValues& more = {}) {
        return Run(Status, ControlValues{{"cb_status", status}, {"Cb_Ut", 1}} + more).Numbers("St_Amount");
    };
    EXPECT_THAT(listed(int(StockStatus::Negative)), ElementsAre(-20));
    EXPECT_THAT(listed(int(StockStatus::BelowMinimum)), ElementsAre(30, -20));
    EXPECT_THAT(listed(int(StockStatus::ToReorder), {{"F_Material", Rice.Id}}), ElementsAre(30, -20));
    EXPECT_THAT(Run(Status, {{"cb_status", 3}, {"F_Material", Rice.Id}, {"Cb_Ut", 1}}).Numbers("Mat_required"),
                ElementsAre(20, 70));
    EXPECT_THAT(listed(int(StockStatus::InRange), {{"edt_frmVal", 10}, {"edt_toval", 20}}), ElementsAre(17, 12));

    // An incoming reservation counts in the store that it is to be delivered to.
    const int reserved = SaveBill(14, company.NewPurchase(Supplier, {{Rice, 5, 2}}));
    Db.Execute(Sql("update bill set Bill_Orgin = {} where Bill_ID = {}", int(StockOrigin::Reservation), reserved));
    Db.Execute(Sql("update bill_detail set bd_delvstor = {} where Bill_ID = {}", Van, reserved));
    EXPECT_THAT(listed(int(StockStatus::Negative)), ElementsAre(-15));
    Db.Execute(Sql("update bill set Bill_Orgin = 0 where Bill_ID = {}", reserved));

    // The dashboard's own call, for all stores together.
    const ReportRows rows = GetMatStatReport(session, {.Groups = {.Store = false}}).Open(Db);
    ASSERT_EQ(rows.Main.RecordCount(), 0);
    const ReportRows below =
        GetMatStatReport(session, {.Groups = {.Store = false}, .Status = StockStatus::BelowMinimum}).Open(Db);
    ASSERT_EQ(below.Main.RecordCount(), 1);
    EXPECT_EQ(below.Main.RowAt(0)["St_Amount"].AsFloat(), 15);
    EXPECT_EQ(below.Main.RowAt(0)["Mat_required"].AsFloat(), 35);
}

}  // namespace

namespace {

TEST_F(StockCards, ARestrictedUserSeesNoStoreOrCostBeyondHisRights)
{
    LoginAs(company.AddUser({.Denied = {Privilege::ShowCostPrices}, .Stores = {Van}}));
    const ControlValues all{{"chk_IgnorZeroBalance", false}, {"ch_jumpNegMat", false}};
    const ReportAnswer valuation = Run(Valuation, all + ControlValues{{"Frm_PrType1", PriceKind::Cost}});
    EXPECT_THAT(valuation.Texts("storage_name"), Each(Eq("Van")));
    EXPECT_THAT(valuation.Numbers("St_TotAmount"), ElementsAre(17, -20));
    EXPECT_EQ(valuation.Total("Mat_Amount"), std::nullopt) << "the cost is refused, not only left out of the list";
    EXPECT_TRUE(valuation.Column("Mat_Amount").isEmpty());
    EXPECT_THAT(Run(Valuation, all + ControlValues{{"Frm_PrType1", PriceKind::Sell}}).Total("Mat_Amount"),
                Optional(17 * 10 - 20 * 4));
    // So is the figure of its tile: the refusal, as for a report that he may not open, and no 0 for a value.
    for (const auto& [kind, expected] :
         {std::pair{PriceKind::Cost, session.Text(3966_tag)}, std::pair{PriceKind::Sell, QString("90")}}) {
        TBC_Report tile(session, Valuation);
        tile.get_param_search();
        SetControls(tile.json, all + ControlValues{{"Frm_PrType1", kind}});
        EXPECT_EQ(tile.DoSearchOneResult(), expected) << kind;
    }

    // A line of a forbidden store drops its side, also where delivery stores stand in for missing ones.
    const ReportAnswer card = Run(ItemCard, {{"F_Material", Oil.Id}, {"ch_ShowNonStorMoves", true}});
    EXPECT_THAT(card.Texts("Storage_Name"), ElementsAre("Van", "Van", "Van"));
    EXPECT_THAT(card.Numbers("balance"), ElementsAre(30, 20, 17));
    EXPECT_TRUE(card.Column("AllPrice").isEmpty());
    EXPECT_THAT(
        Run(GroupBalance, {{"F_Material", Oil.Id}, {"Cb_ShowOptions", "1,2"}, {"Cb_Ut", 1}}).Numbers("All_Amount"),
        ElementsAre(17));
    // A value withheld takes every total of it along, whatever the total's name, and so the rows' figures behind them.
    for (const char* options : {"0", "0,3"}) {
        SCOPED_TRACE(options);
        const ReportAnswer balance = Run(GroupBalance, {{"Cb_ShowOptions", options}});
        EXPECT_TRUE(balance.Column("All_Pricess").isEmpty());
        EXPECT_TRUE(balance.Column("In_pricess").isEmpty());
        for (const char* total : {"All_Pricess", "All_inpricess", "All_outpricess"})
            EXPECT_EQ(balance.Total(total), std::nullopt) << total;
        EXPECT_THAT(balance.Total("All_outAmount"), Optional(Gt(0)));
        for (const QJsonValue& row : balance.Rows())
            EXPECT_FALSE(row.toObject().contains("All_inpricess") || row.toObject().contains("All_outpricess"));
    }
    EXPECT_TRUE(Run(Expiry, {{"DFrom", 0}, {"DTo", 0}}).Column("MP2").isEmpty());
    EXPECT_THAT(Run(Status, {{"cb_status", 2}, {"Cb_Ut", 1}}).Texts("Storage_Name"), ElementsAre("Van"));
    EXPECT_THAT(Run(NegativeOutputs).Texts("Storage_Name"), ElementsAre("Van"));

    // Nor a bill type: without purchases the stock is what the rest of the bills moved.
    const int clerk = company.AddUser();
    company.DenyDocumentRights(clerk, 1, Template::PurchaseBill, {DocumentRight::Use});
    LoginAs(clerk);
    const ControlValues whole = all + ControlValues{{"ch_GroupBy", ""}};
    EXPECT_THAT(Run(Valuation, whole).Numbers("St_TotAmount"), ElementsAre(93 + 10 + 12 - (120 + 50 + 16)));
    EXPECT_EQ(Run(Valuation, whole).Numbers("St_TotAmount"),
              Run(Quantities, {{"ch_GroupBy", ""}}).Numbers("St_AAmount"));

    LoginAs(company.AddUser({.Classes = {Grain}}));
    EXPECT_THAT(Run(Valuation).Texts("Mat_NAme"), ElementsAre("Rice"));
    EXPECT_THAT(Run(ItemCard).Texts("Material_aname"), Each(Eq("Rice")));
    EXPECT_THAT(Run(GroupBalance).Texts("Mat_NAme"), ElementsAre("Rice"));
}

TEST_F(StockCards, AGroupingWithoutMaterialsConvertsEachMaterialByItsOwnUnit)
{
    // Oil in boxes of 10; rice and milk have pieces only, which stand for their last unit.
    EXPECT_THAT(Run(GroupBalance, {{"ch_GroupBy", "1"}, {"Cb_Ut", 2}}).Numbers("All_Amount"),
                ElementsAre(9.3 + 12, 10));
    EXPECT_THAT(Run(GroupBalance, {{"ch_GroupBy", ""}, {"Cb_Ut", 2}}).Numbers("All_Amount"), ElementsAre(31.3));

    // Statistics quantities take no unit factor. They hold no gifts.
    Db.Execute("update bill_detail set Statistics_Amount = Amount * 2");
    const ControlValues inBoxes{{"F_Material", Oil.Id}, {"CH_StatisticsUT", true}};
    EXPECT_THAT(Run(GroupBalance, inBoxes + ControlValues{{"Cb_Ut", 2}}).Numbers("All_Amount"), ElementsAre(190));
    EXPECT_EQ(Run(ItemCard, inBoxes + ControlValues{{"CB_Ut", 2}}).Numbers("balance").last(), 190);
    Db.Execute("update bill_detail set Statistics_Amount = 0");
}

TEST_F(StockCards, PeriodsOfNoLengthAreDaysAndReturnsCanStandApart)
{
    const ControlValues oil{{"F_Material", Oil.Id},
                            {"F_Storage", Main},
                            {"Cb_Ut", 1},
                            {"DTP_From", Day(2024, 3, 1)},
                            {"DTP_To", Day(2024, 3, 8)}};
    const ReportAnswer days = Run(
        GroupBalance,
        oil + ControlValues{{"ch_GroupByPeriod", true}, {"edtEvery", 0}, {"cboEvery", 0}, {"Cb_ShowOptions", "0,5"}});
    EXPECT_THAT(days.Numbers("All_Amount"), ElementsAre(100, 20, -30, -12, -4, 2));
    EXPECT_THAT(days.Total("All_Amount"), Optional(76));

    const ReportAnswer apart = Run(GroupBalance, oil + ControlValues{{"Cb_ShowOptions", "0,3"}});
    EXPECT_THAT(apart.Numbers("In_Amount"), ElementsAre(120));
    EXPECT_THAT(apart.Numbers("Inr_Amount"), ElementsAre(2));
    EXPECT_THAT(apart.Numbers("net_outAmount"), ElementsAre(46 - 2));
    EXPECT_THAT(apart.Total("All_outAmount"), Optional(44));
}

TEST_F(StockCards, TheItemCardKeepsTheLinesOfTheChosenMaterialsThatTheUserMaySee)
{
    const auto names = [](const ReportAnswer& card) {
        const QStringList texts = card.Texts("Material_aname");
        return QSet<QString>(texts.begin(), texts.end());
    };
    const auto rows = [](const ReportAnswer& card) { return card.Rows().size(); };
    const ReportAnswer everything = Run(ItemCard);
    EXPECT_EQ(names(everything), (QSet<QString>{"Oil", "Rice", "Milk"}));
    const ReportAnswer rice = Run(ItemCard, {{"F_Material", Rice.Id}});
    ASSERT_GT(rows(rice), 0);
    EXPECT_EQ(Run(ItemCard, {{"F_Class", Grain}}).Numbers("balance"), rice.Numbers("balance"));
    Db.Execute(Sql("update material set Material_chemical = 'salt' where Material_id = {}", Rice.Id));
    EXPECT_EQ(Run(ItemCard, {{"frm_chemical", "salt"}}).Numbers("balance"), rice.Numbers("balance"));
    EXPECT_EQ(rows(Run(ItemCard, {{"frm_chemical", "sugar"}})), 0);

    // A user kept to one store sees its lines alone, and none of a material above the user's level.
    const ReportAnswer inMain = Run(ItemCard, {{"F_Storage", Main}});
    Db.Execute(Sql("update material set per_level = 5 where Material_id = {}", Milk.Id));
    LoginAs(company.AddUser({.Level = 3, .Stores = {Main}}));
    const ReportAnswer seen = Run(ItemCard);
    EXPECT_EQ(names(seen), (QSet<QString>{"Oil", "Rice"}));
    EXPECT_EQ(rows(seen) + int(inMain.Texts("Material_aname").count("Milk")), rows(inMain));
}

// A clerk who may not see Huda reads her lines on the card in their places, so that each balance is the stock after
// its row, but neither her name nor her bills: no number, reference or note of them, no line of them, and no bill to
// open. The totals hold her lines, read from the lines themselves or from their sums, by bill or by line, in every
// unit and store.
TEST_F(StockCards, TheItemCardListsNoBillOfAClientThatTheUserMayNotSee)
{
    SetOption("GroupSn", 1);
    Db.Execute(Sql("update bill set R_ID = 'R-H', Notes = 'For Huda' where Client_ID = {}", Huda.Id));
    Db.Execute(Sql("update bill_detail set Acc_Notes = 'Huda''s line', RefId = 'O-H' where Bill_ID in "
                   "(select Bill_ID from bill where Client_ID = {})",
                   Huda.Id));
    const QStringList bills = [&] {
        QStringList ids;
        for (const int id : Db.SelectIds(Sql("select Bill_ID from bill where Client_ID = {}", Huda.Id)))
            ids << QString::number(id);
        return ids;
    }();
    ASSERT_EQ(bills.size(), 3);
    const QList<ControlValues> forms{{},
                                     {{"edt_toval", 1e9}},
                                     {{"Ch_showPastBal", true}, {"DTP_From", Day(2024, 3, 6)}},
                                     {{"F_Material", Rice.Id}, {"ch_ShowNonStorMoves", true}},
                                     {{"ch_groupbysn", true}},
                                     {{"ch_groupbysn", true}, {"Ch_showPastBal", true}, {"DTP_From", Day(2024, 3, 6)}},
                                     {{"F_Material", Oil.Id}, {"CB_Ut", 2}},
                                     {{"CH_StatisticsUT", true}},
                                     {{"F_Storage", Van}},
                                     {{"F_Storage", Main}, {"Ch_MatCostPR", false}}};
    QList<ReportAnswer> whole;
    for (const ControlValues& form : forms)
        whole << Run(ItemCard, form);
    LoginAs(company.AddUser(
        {.Accounts = Db.SelectIds(Sql("select Acc_Id from acc_account where Acc_Id <> {}", Huda.Account)),
         .Classes = Db.SelectIds("select Material_Class_ID from material_class"),
         .Stores = Db.SelectIds("select Storage_ID from storage")}));
    for (qsizetype form = 0; form < forms.size(); ++form) {
        SCOPED_TRACE(form);
        const ReportAnswer card = Run(ItemCard, forms[form]);
        const ReportAnswer& all = whole[form];
        ASSERT_EQ(card.Rows().size(), all.Rows().size());
        for (const char* figure : {"InAmount", "OutAmount", "balance", "InTotalPrice", "OutTotalPrice", "AllPrice"}) {
            EXPECT_EQ(card.Numbers(figure), all.Numbers(figure)) << figure;
            EXPECT_EQ(card.Total(figure), all.Total(figure)) << figure;
        }
        EXPECT_EQ(card.Texts("Movement_Date"), all.Texts("Movement_Date"));
        EXPECT_EQ(card.Texts("BType_Name"), all.Texts("BType_Name"));
        // Row by row: hers name nothing of her bill, the others are as the administrator reads them.
        int hers = 0;
        for (qsizetype row = 0; row < all.Rows().size(); ++row) {
            const QJsonObject seen = card.Rows()[row].toObject(), read = all.Rows()[row].toObject();
            const bool unseen = bills.contains(read["Bill_id"].toString());
            hers += unseen;
            if (unseen) {
                EXPECT_EQ(read["Client_Name"].toString(), "Huda");
            }
            for (const char* key : {"Bill_id", "Bill_Detail_ID"}) {
                EXPECT_EQ(seen[key].toVariant().toString(), unseen ? "0" : read[key].toVariant().toString())
                    << key << ' ' << row;
            }
            for (const char* field : {"bill_tid", "Client_Name", "r_id", "Bill_Note", "Acc_Notes", "RefId"}) {
                EXPECT_EQ(seen[field].toString(), unseen ? "" : read[field].toString()) << field << ' ' << row;
            }
        }
        EXPECT_GT(hers, 0);
    }
}

TEST_F(StockCards, TheItemCardRunsWithEverySwitchAndWithoutItsRows)
{
    const ControlValues oil{{"F_Material", Oil.Id}, {"F_Storage", Main}};
    const QList<double> balances = Run(ItemCard, oil).Numbers("balance");
    EXPECT_EQ(Run(ItemCard, oil + ControlValues{{"Ch_IgnorSellResBills", true}}).Numbers("balance"), balances);

    TBC_Report report(session, ItemCard);
    report.get_param_search();
    SetControls(report.json, oil + ControlValues{{"Ch_showPastBal", true}, {"DTP_From", Day(2024, 3, 4)}});
    QJsonObject result;
    ASSERT_TRUE(report.DoSearch(&result, {.AFillData = false}));
    EXPECT_FALSE(result.contains("DATA"));
    EXPECT_THAT(ReportAnswer{result}.Total("balance"), Optional(76));
}

// A limit on the price that every line passes makes the card sum its rows by line and store, as it does for the
// balance before the period; the rows must be those that it reads from the lines without one. (In the statistics unit
// a line without a statistics quantity has no price, and no limit passes it.)
TEST_F(StockCards, TheItemCardReadsTheSameRowsFromTheLinesAsFromTheirSums)
{
    const QString both = QString("%1,%2").arg(Rice.Id).arg(Oil.Id);
    const QList<ControlValues> forms{
        {{"F_Material", Oil.Id}},
        {{"F_Material", Oil.Id}, {"CB_Ut", 2}},
        {{"F_Material", Oil.Id}, {"CB_Ut", 2}, {"Ch_MatCostPR", false}},
        {{"F_Material", Oil.Id}, {"Cb_GiftMat", 2}},
        {{"F_Material", Oil.Id}, {"Frm_Currency", Dollar}},
        {{"F_Material", Rice.Id}, {"F_Storage", Van}},
        {{"F_Material", Rice.Id}, {"ch_ShowNonStorMoves", true}},
        {{"F_Material", both}, {"DTP_From", Day(2024, 3, 5)}},
        {{"F_Class", Grain}},
        {},
    };
    // The balances part by store, or by the cost centre, branch and colour that these lines have of their own.
    Db.Execute(
        Sql("update bill set cc_id = {} where Bill_ID = {}", company.AddCostCentre({.Name = "Depot"}), FirstSale));
    Db.Execute(
        Sql("update bill set bill_brid = {} where Bill_ID = {}", company.AddBranch({.Name = "North"}), SecondSale));
    Db.Execute(Sql("update bill_detail set bd_colorid = {} where Bill_ID = {}",
                   company.Insert("mat_specdef", "msd_name = 'Red'"), FirstPurchase));
    TBC_Options& options = *session.Options;
    const QList<std::function<void(bool)>> keys{
        [](bool) {},
        [&](bool on) { options.SeperateMatCostForStor = on; },
        [&](bool on) {
            options.SepeatecostByCC = options.SepeatecostByBr = options.FixCostDurSameDay = on;
            options.EnabelMultiItemSpecification = options.ThereISColor = options.SepeatecostBySpecifications = on;
        },
    };
    int rows = 0;
    for (qsizetype key = 0; key < keys.size(); ++key) {
        keys[key](true);
        for (qsizetype form = 0; form < forms.size(); ++form) {
            SCOPED_TRACE(QString("form %1, keys %2").arg(form).arg(key).toStdString());
            const QJsonArray read = Run(ItemCard, forms[form]).Rows();
            EXPECT_EQ(Run(ItemCard, forms[form] + ControlValues{{"edt_toval", 1e9}}).Rows(), read);
            rows += int(read.size());
        }
        keys[key](false);
    }
    EXPECT_GT(rows, 90) << "the rows compared are there";
}

TEST_F(StockCards, EachRunOfTheItemCardReadsTheFieldsAndSectionsThatThereAreThen)
{
    TBC_Report report(session, ItemCard);
    report.get_param_search();
    SetControls(report.json, {{"F_Material", Oil.Id}});
    ReportAnswer before;
    ASSERT_TRUE(report.DoSearch(&before.Document));
    company.Insert("custom_fields", Sql("CustomFields_CardID = {}, CustomFields_Type = {}, CustomFields_Name = 'Own', "
                                        "CustomFields_FieldName = 'Lot', CustomFields_length = 20",
                                        CustomCard::BillLine, CustomFieldType::Text));
    ASSERT_TRUE(SyncCustomFieldsColumns(session));
    company.Insert("mat_sections", "Sec_Name = 'Batch'");
    Db.Execute(Sql("update bill_detail set Lot = 'L7' where Process_Material_ID = {}", Oil.Id));
    // The form has a frame for each section.
    report.get_param_search();
    SetControls(report.json, {{"F_Material", Oil.Id}});

    ReportAnswer after;
    ASSERT_TRUE(report.DoSearch(&after.Document));
    for (const char* field : {"bill_detailLot", "Mat_Col1"}) {
        EXPECT_TRUE(before.Column(field).isEmpty()) << field;
        EXPECT_FALSE(after.Column(field).isEmpty()) << field;
    }
    EXPECT_THAT(after.Texts("bill_detailLot"), Contains("L7"));
}

TEST_F(StockCards, TwoItemCardsRunSideBySideKeepTheirOwnMaterials)
{
    const QList<int> materials{Oil.Id, Milk.Id};
    QList<QList<double>> alone;
    for (const int material : materials)
        alone << Run(ItemCard, {{"F_Material", material}}).Numbers("balance");
    std::vector<std::unique_ptr<TBC_Report>> reports;
    QList<ReportAnswer> answers(materials.size());
    for (int index = 0; index < materials.size(); ++index) {
        reports.push_back(std::make_unique<TBC_Report>(session, ItemCard));
        reports.back()->get_param_search();
        SetControls(reports.back()->json, {{"F_Material", materials[index]}});
    }
    for (int index = 0; index < materials.size(); ++index)
        reports[index]->DoSearch(&answers[index].Document, {.AUseThreadSearch = true});
    for (const auto& report : reports)
        TSQLThread::WaitForThread(report->ReportGuid());
    for (int index = 0; index < materials.size(); ++index)
        EXPECT_EQ(answers[index].Numbers("balance"), alone[index]) << index;
}

TEST_F(StockCards, TextsReachTheStatementsQuotedAsTheyAre)
{
    const QString serial = R"(a\'b)";
    Db.Execute(Sql("update bill_detail set m_sn = {} where Bill_ID = {}", serial, MilkPurchase));
    EXPECT_THAT(Run(Expiry, {{"DFrom", 0}, {"DTo", 0}, {"frm_Sn", serial}}).Numbers("St_Amount"),
                ElementsAre(10, 6, 16));
    Db.Execute("update bill_detail set m_sn = ''");

    EXPECT_THAT(Run(Status, {{"cb_status", 2}, {"Cb_Ut", 1}}).Texts("matstat"), ElementsAre(session.Text(3904_tag)));
}

}  // namespace

namespace {

TEST_F(StockCards, WhereStoresKeepTheirCostsApartEachHasItsOwnBalance)
{
    session.Options->SeperateMatCostForStor = true;
    const ReportAnswer card = Run(ItemCard, {{"F_Material", Oil.Id}, {"CB_Ut", 1}});
    QMap<QString, double> closing;
    for (const QJsonValue& row : card.Rows())
        closing[row["Storage_Name"].toString()] = row["balance"].toDouble();
    EXPECT_EQ(closing["Van"], 17);
    EXPECT_EQ(closing.size(), 2);
    EXPECT_THAT(card.Total("balance"), Optional(93));
    const QStringList chains = card.Texts("changedid");
    EXPECT_EQ(QSet<QString>(chains.begin(), chains.end()).size(), 2);

    const ControlValues all{
        {"chk_IgnorZeroBalance", false}, {"ch_jumpNegMat", false}, {"Frm_PrType1", PriceKind::AverageBuy}};
    const std::optional<double> whole = Run(Valuation, all + ControlValues{{"ch_GroupBy", ""}}).Total("Mat_Amount");
    ASSERT_TRUE(whole);
    EXPECT_GT(*whole, 0);
    EXPECT_EQ(Run(Valuation, all + ControlValues{{"ch_GroupBy", "0,2"}}).Total("Mat_Amount"), whole);
    session.Options->SeperateMatCostForStor = false;
}

}  // namespace

namespace {

// Salt: 5 in on the 15th, 8 out on the 16th, 2 in on the 17th, then 4 moved to the van on the 18th.
TEST_F(StockCards, NegativeOutputsListEachBillAfterWhichTheBalanceStoodBelowZero)
{
    const TestMaterial salt = company.AddMaterial({.Name = "Salt", .SellPrice = 2, .BuyPrice = 1});
    SaveBill(15, company.NewPurchase(Supplier, {{salt, 5, 1}}));
    Answers << true;
    SaveBill(16, company.NewSale(Samir, {{salt, 8, 2}}));
    SaveBill(17, company.NewPurchase(Supplier, {{salt, 2, 1}}));
    const ControlValues chosen{{"F_Material", salt.Id}};
    EXPECT_THAT(Run(NegativeOutputs, chosen).Numbers("MatBal"), ElementsAre(-3, -1));
    // A bill before the period still counts in the balance of those in it.
    EXPECT_THAT(Run(NegativeOutputs, chosen + ControlValues{{"DFrom", Day(2024, 3, 17)}}).Numbers("MatBal"),
                ElementsAre(-1));
    Answers << true;
    SaveBill(18, company.NewTransfer(Main, Van, {{salt, 4, 1}}));
    const ReportAnswer moved = Run(NegativeOutputs, chosen);
    EXPECT_THAT(moved.Numbers("MatBal"), ElementsAre(-3, -1, -5));
    // It lowers the store that it leaves; the van that it enters stays above zero.
    EXPECT_THAT(moved.Texts("Storage_Name"), Each(Eq(moved.Texts("Storage_Name").first())));
}

}  // namespace

namespace {

// The one row of totals that the books and the tile read leaves out of its work tables what only the rows show; every
// figure stays that of the whole form, which also joins each line's unit, names and statistics.
TEST_F(StockCards, TheRowOfTotalsValuesAsTheWholeFormDoes)
{
    const auto whole = [&](StockValuation valuation) {
        valuation.OneResult = false;
        valuation.Movements = true;  // every line with its unit
        valuation.Groups = {};
        const ReportRows rows = GetLastPerMatReport(session, valuation).Open(*session.Connection);
        return session.Functions->RoundVal(rows.Main.IsEmpty() ? 0 : rows.Main.RowAt(0)["Mat_Amount"].AsFloat());
    };
    const int kinds[] = {PriceKind::Buy,          PriceKind::Sell,
                         PriceKind::LastBuy,      PriceKind::LastSell,
                         PriceKind::AverageBuy,   PriceKind::AverageSell,
                         PriceKind::HighestBuy,   PriceKind::LowestSell,
                         PriceKind::Cost,         PriceKind::ActualAverage,
                         PriceKind::Export,       PriceKind::LastReceiptCost,
                         PriceKind::LastBuyGross, 19};
    const QList<StockValuation> forms{
        {},
        {.Stores = {Van}},
        {.Dates = {.To = March(3)}},
        {.LeaveOutNegative = true, .Unit = 2},
        {.GiftMode = 2, .LeaveOutZero = false},
        {.CurrencyId = 2},
        {.Groups = {.Material = true, .Store = true}},
        {.IgnoreSellReservations = true, .IgnoreBuyReservations = true, .IgnoreReservationBills = true},
        {.Rights = StockLineRights::OfUser},
        // Negative stock left out within the user's stores (store by store where costs are kept by store).
        {.LeaveOutNegative = true, .Rights = StockLineRights::OfUser},
        {.Branch = 1, .FinalAccountCode = "03"},
        {.CostCentre = company.AddCostCentre({.Name = "Depot"})},
    };
    TBC_Options& options = *session.Options;
    const QList<std::function<void(bool)>> switches{
        [&](bool on) { options.UseContinousInvCost = on; }, [&](bool on) { options.SeperateMatCostForStor = on; },
        [&](bool on) { options.SepeateCostBySn = options.SepeatecostByBr = options.SepeatecostByCC = on; },
        // The user may see one side of the transfer only: the van, whose rice stands below zero, or the main store.
        [&](bool on) { session.user->Perm_StorCard = on ? IdList{Van} : IdList{}; },
        [&](bool on) {
            session.user->Perm_StorCard = on ? IdList{Main} : IdList{};
            options.SeperateMatCostForStor = on;
        }};
    // Stock of materials that the whole form's units, classes and currencies leave out: one without a unit of the
    // first order, one of a class and one of a currency that are gone.
    const TestMaterial salt = company.AddMaterial({.Name = "Salt", .SellPrice = 2, .BuyPrice = 1});
    const TestMaterial sugar = company.AddMaterial({.Name = "Sugar", .BuyPrice = 2, .Set = "Material_Class_ID = 9999"});
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .BuyPrice = 3, .Set = "Cur_Id = 99"});
    auto purchase = company.NewPurchase(Supplier);
    company.AddLine(*purchase, {salt, 7, 1});
    company.AddLine(*purchase, {sugar, 9, 2});
    company.AddLine(*purchase, {tea, 11, 3});
    SaveBill(14, std::move(purchase));
    session.Connection->Execute(Sql("update units set UT_order = UT_order + 1 where Ut_Mat_ID = {}", salt.Id));
    int valued = 0;
    for (qsizetype option = 0; option < switches.size(); ++option) {
        switches[option](true);
        for (const int kind : kinds) {
            for (qsizetype form = 0; form < forms.size(); ++form) {
                SCOPED_TRACE(QString("kind %1, form %2, option %3").arg(kind).arg(form).arg(option).toStdString());
                StockValuation valuation = forms[form];
                valuation.PriceKind = kind;
                const Extended figure = StockValue(session, valuation);
                EXPECT_EQ(figure, whole(valuation));
                const LinesReadInRanges ranges;
                EXPECT_EQ(StockValue(session, valuation), figure);
                valued += figure != 0;
            }
        }
        switches[option](false);
    }
    EXPECT_GT(valued, 300) << "the figures compared are worth something";
}

}  // namespace
