#include "catalogue/stock/prices/PriceTypes.h"
#include "reports/ReportPlan.h"
#include "server/sync/Pocket.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"
#include "support/Bills.h"
#include "support/ReportLedger.h"

#include <QJsonDocument>
#include <numeric>

using namespace testing;

namespace {

class SalesAnalysis : public ReportLedger
{
protected:
    // A sales line's cost price is its net price, after the bill's own discount.
    ReportAnswer Sales(const ControlValues& values = {})
    {
        return RunReport(session, 509, ControlValues{{"ch_GroupBy", ""}} + values);
    }
    ReportAnswer By(const QString& grouping, const ControlValues& values = {})
    {
        return Sales(ControlValues{{"ch_GroupBy", grouping}} + values);
    }

    // Oil that left Main alone and came into Van alone: the stock follows the lines.
    void OilMovedAlone(double outOfMain, double intoVan)
    {
        Db.Execute(Sql("update mat_balancing set mat_amount = mat_amount - {} where mat_id = {} and storage_id = {}",
                       outOfMain, Oil.Id, Van));
        Db.Execute(Sql("update mat_balancing set mat_amount = mat_amount + {} where mat_id = {} and storage_id = {}",
                       intoVan, Oil.Id, Main));
    }

    // What the lines of the transfer type added since `before` bring in and take out, by each grouping.
    void ExpectAdded(const ReportAnswer& before, const ControlValues& values, const QList<const char*>& groupings,
                     std::array<double, 4> inOutAndValues)
    {
        const auto [in, out, inValue, outValue] = inOutAndValues;
        for (const char* grouping : groupings) {
            SCOPED_TRACE(grouping);
            const ReportAnswer after = By(grouping, values);
            EXPECT_EQ(*after.Total("EnterQaunt") - *before.Total("EnterQaunt"), in);
            EXPECT_EQ(*after.Total("OutQaunt") - *before.Total("OutQaunt"), out);
            EXPECT_EQ(*after.Total("EnterVal") - *before.Total("EnterVal"), inValue);
            EXPECT_EQ(*after.Total("OutVal") - *before.Total("OutVal"), outValue);
        }
    }
};

TEST_F(SalesAnalysis, NetSalesAreThoseOfTheBooks)
{
    const ReportAnswer all = Sales();
    EXPECT_THAT(all.Numbers("netPrice"), ElementsAre(271));
    EXPECT_THAT(all.Numbers("OutPrice"), ElementsAre(-291));
    EXPECT_THAT(all.Numbers("inPrice"), ElementsAre(20));
    EXPECT_EQ(all.Total("total"), 271);
    EXPECT_EQ(all.Total("OutVal"), 291);
    EXPECT_EQ(all.Total("EnterVal"), 20);

    const ReportAnswer clients = By("5");
    EXPECT_THAT(clients.Texts("Client_Name"), UnorderedElementsAre("Samir", "Huda"));
    EXPECT_THAT(clients.Numbers("netPrice"), UnorderedElementsAre(150, 121));
    EXPECT_THAT(By("11").Numbers("netPrice"), UnorderedElementsAre(150, 121));

    // The lines' net prices, before the bill's discount; the 2 oil given away are worth 10 each like those sold.
    const ReportAnswer prices = Sales({{"Ch_MatCostPR", false}});
    EXPECT_EQ(prices.Total("total"), 311);
    EXPECT_THAT(By("0", {{"Ch_MatCostPR", false}, {"DTP_To", Day(2024, 3, 4)}}).Numbers("OutPrice"),
                ElementsAre(-120, -20));
    EXPECT_EQ(Sales({{"Ch_MatCostPR", false}, {"Cb_GiftMat", 1}}).Total("total"), 291);
}

// What one bill type brings in and takes out are apart for each material, whatever the grouping: the transfer
// takes 30 oil out of Main at 5 and brings 5 rice into Van at 2.
TEST_F(SalesAnalysis, InAndOutStayApartForEachMaterial)
{
    Db.Execute(Sql("update bill_detail set Store_TO_ID = 0 where Bill_ID = {}", Transfer));
    Db.Execute(Sql("update bill_detail set Bill_ID = {}, Store_From_ID = 0, Store_TO_ID = {} where Bill_ID = {}",
                   Transfer, Van, PurchaseReturn));
    // The stock follows the lines.
    Db.Execute(Sql("update mat_balancing set mat_amount = mat_amount - 30 where mat_id = {} and storage_id = {}",
                   Oil.Id, Van));
    Db.Execute(Sql("update mat_balancing set mat_amount = mat_amount + 5 where mat_id = {} and storage_id = {}",
                   Rice.Id, Main));
    company.Insert("mat_balancing", Sql("mat_id = {}, storage_id = {}, mat_amount = 5", Rice.Id, Van));
    const int transfer = Db.RunSelect(Sql("select Bill_Type_ID from bill where Bill_ID = {}", Transfer), 0);
    // Also where lines without stores would take those of their deliveries.
    for (const auto& [grouping, withoutStores] :
         QList<std::pair<const char*, bool>>{{"", false}, {"3", false}, {"14", false}, {"0", false}, {"0", true}}) {
        SCOPED_TRACE(grouping);
        const ReportAnswer answer = By(
            grouping, {{"Frm_Bills", QString::number(transfer)}, {"CB_Ut", 1}, {"ch_ShowNonStorMoves", withoutStores}});
        EXPECT_EQ(answer.Total("EnterQaunt"), 5);
        EXPECT_EQ(answer.Total("OutQaunt"), 30);
        EXPECT_EQ(answer.Total("EnterVal"), 10);
        EXPECT_EQ(answer.Total("OutVal"), 150);
        EXPECT_EQ(answer.Total("total"), 140);
    }
}

// Lines of one bill type and material that go both ways count as in or out by their sum in each row, apart from the
// other materials: the transfer's 30 oil leave Main and reach Van, and another transfer, for Samir, takes 5 oil at 5
// out of Main alone and brings 2 rice at 2 into Van alone.
TEST_F(SalesAnalysis, LinesThatGoBothWaysCountByTheirSumInEachRow)
{
    const int more = SaveBill(12, company.NewTransfer(Main, Van, {{Oil, 5, 5}, {Rice, 2, 2}}));
    Db.Execute(Sql("update bill set Client_ID = {} where Bill_ID = {}", Samir.Id, more));
    Db.Execute(
        Sql("update bill_detail set Store_TO_ID = 0 where Bill_ID = {} and Process_Material_ID = {}", more, Oil.Id));
    Db.Execute(
        Sql("update bill_detail set Store_From_ID = 0 where Bill_ID = {} and Process_Material_ID = {}", more, Rice.Id));
    // The stock follows the lines.
    Db.Execute(
        Sql("update mat_balancing set mat_amount = mat_amount - 5 where mat_id = {} and storage_id = {}", Oil.Id, Van));
    Db.Execute(Sql("update mat_balancing set mat_amount = mat_amount + 2 where mat_id = {} and storage_id = {}",
                   Rice.Id, Main));
    const int transfer = Db.RunSelect(Sql("select Bill_Type_ID from bill where Bill_ID = {}", Transfer), 0);
    // By grouping: the oil and the rice that came in, and the oil that went out, in pieces.
    const QList<std::tuple<const char*, double, double, double>> cases{
        {"", 0, 2, 5}, {"5", 0, 2, 5}, {"0", 0, 2, 5}, {"0,5", 0, 2, 5}, {"14", 30, 2, 35}, {"5,14", 30, 2, 35}};
    for (const auto& [grouping, oilIn, riceIn, out] : cases) {
        for (const bool withoutStores : {false, true}) {
            SCOPED_TRACE(QString("%1 %2").arg(grouping).arg(withoutStores).toStdString());
            const ReportAnswer answer =
                By(grouping,
                   {{"Frm_Bills", QString::number(transfer)}, {"CB_Ut", 1}, {"ch_ShowNonStorMoves", withoutStores}});
            EXPECT_EQ(answer.Total("EnterQaunt"), oilIn + riceIn);
            EXPECT_EQ(answer.Total("OutQaunt"), out);
            EXPECT_EQ(answer.Total("EnterVal"), 5 * oilIn + 2 * riceIn);
            EXPECT_EQ(answer.Total("OutVal"), 5 * out);
            EXPECT_EQ(answer.Total("total"), 21);
        }
    }
}

// Such lines are summed apart for each price too: a third transfer takes 5 oil at 5 out of Main alone and brings 3
// oil at 7 into Van alone, which the first transfer's 30 oil at 5, out and in, leave as they are.
TEST_F(SalesAnalysis, LinesThatGoBothWaysCountApartForEachPrice)
{
    const int transfer = Db.RunSelect(Sql("select Bill_Type_ID from bill where Bill_ID = {}", Transfer), 0);
    const ControlValues values{{"Frm_Bills", QString::number(transfer)}, {"CB_Ut", 1}};
    const ReportAnswer before = By("5", values);
    const int more = SaveBill(12, company.NewTransfer(Main, Van, {{Oil, 5, 5}, {Oil, 3, 7}}));
    Db.Execute(Sql("update bill_detail set Store_TO_ID = 0 where Bill_ID = {} and Amount = 5", more));
    Db.Execute(Sql("update bill_detail set Store_From_ID = 0 where Bill_ID = {} and Amount = 3", more));
    OilMovedAlone(5, 3);
    ExpectAdded(before, values, {"", "5", "0", "19"}, {3, 5, 21, 25});
}

// And for each branch: 5 oil at 5 out of Main alone, and 3 oil at 5 into Van alone in another branch, are as many out
// and in, whether or not the report groups by branch.
TEST_F(SalesAnalysis, LinesThatGoBothWaysCountApartForEachBranch)
{
    const int transfer = Db.RunSelect(Sql("select Bill_Type_ID from bill where Bill_ID = {}", Transfer), 0);
    const ControlValues values{{"Frm_Bills", QString::number(transfer)}, {"CB_Ut", 1}};
    const ReportAnswer before = By("5", values);
    const int out = SaveBill(12, company.NewTransfer(Main, Van, {{Oil, 5, 5}}));
    const int in = SaveBill(12, company.NewTransfer(Main, Van, {{Oil, 3, 5}}));
    Db.Execute(Sql("update bill_detail set Store_TO_ID = 0 where Bill_ID = {}", out));
    Db.Execute(Sql("update bill_detail set Store_From_ID = 0 where Bill_ID = {}", in));
    Db.Execute(Sql("update bill set bill_brid = {} where Bill_ID = {}", company.AddBranch(), in));
    OilMovedAlone(5, 3);
    ExpectAdded(before, values, {"", "5", "0", "4", "0,4"}, {3, 5, 15, 25});
}

// By bill type, the cash and the later values of each type beside its row carry its sign, as its in and out values do:
// of the sales, the cash sale's 30 and the other 261 went out; the return's 20 came in, on account.
TEST_F(SalesAnalysis, CashAndLaterValuesOfEachBillTypeAreSigned)
{
    QList<std::pair<double, double>> values;
    for (const QJsonValue row : By("3").Document["SECDATA"].toArray())
        values.append({row["CashVal"].toDouble(), row["LaterVal"].toDouble()});
    EXPECT_THAT(values, UnorderedElementsAre(std::pair(-30.0, -261.0), std::pair(0.0, 20.0)));
}

TEST_F(SalesAnalysis, AnyGroupingAddsUpToTheWhole)
{
    for (const char* grouping : {"0", "1", "2", "3", "4", "5", "10", "11", "14", "19", "21", "24", "26", "27", "0,5,14",
                                 "0,1,19,2,3,5,10,11,14,27"}) {
        SCOPED_TRACE(grouping);
        const ReportAnswer answer = By(grouping);
        EXPECT_EQ(answer.Total("total"), 271);
        EXPECT_EQ(answer.Total("EnterQaunt"), 2);
        double net = 0;
        for (const double value : answer.Numbers("netPrice"))
            net += value;
        EXPECT_DOUBLE_EQ(net, 271);
    }
    EXPECT_EQ(By("", {{"ch_GroupByPeriod", true}, {"edtEvery", 3}, {"cboEvery", 0}}).Total("total"), 271);
}

TEST_F(SalesAnalysis, PaymentsOfTheSameBillsComeBesideTheResult)
{
    const int card = company.Insert("paytype", "pt_name = 'Card'");
    for (const int bill : {FirstSale, BoxSale}) {
        company.Insert("bill_paymentsdet",
                       Sql("bp_bill_id = {}, bp_type = {}, bp_val = 60, bp_curid = 1, bp_cur_equal = 1", bill, card));
    }
    TBC_Report report(session, 509);
    report.get_param_search();
    SetControls(report.json, {{"ch_GroupBy", ""}, {"ch_showpayments", true}, {"F_Client", Samir.Id}});
    QList<std::pair<int, double>> payments;
    QList<double> cash;
    QJsonObject result;
    ASSERT_TRUE(report.DoSearch(&result, {.AAfterExecutePro = [&](const ReportRows& rows) {
        for (const Row& row : rows.Second)
            payments.append({row["pt_id"].AsInteger(), row["t"].AsFloat()});
        for (const Row& row : rows.Third)
            cash << row["t2"].AsFloat();
    }}));
    // Those of Huda's bill are left out with her, and the cash bill has no payment lines.
    EXPECT_THAT(payments, ElementsAre(std::pair(card, -60.0)));
    EXPECT_THAT(cash, ElementsAre(30));
}

TEST_F(SalesAnalysis, ColoursAreThoseOfTheCardOrOfEachLine)
{
    Db.Execute(Sql("update material set Material_Color = 'Green' where Material_ID = {}", Rice.Id));
    EXPECT_THAT(By("15").Texts("Mcolor"), UnorderedElementsAre("", "Green"));

    const int red = company.Insert("mat_specdef", "msd_name = 'Red'");
    Db.Execute(Sql("update bill_detail set bd_colorid = {} where Bill_ID = {}", red, DollarSale));
    TBC_Options& options = *session.Options;
    options.EnabelMultiItemSpecification = options.ThereISColor = true;
    const ReportAnswer colours = By("15");
    EXPECT_THAT(colours.Texts("Mcolor"), UnorderedElementsAre("", "Red"));
    EXPECT_THAT(colours.Numbers("netPrice"), UnorderedElementsAre(231, 40));
}

// Oil of the first sale was sold at 10; its cost is its share of the bill after the discount, 83.33, over the 12
// pieces that left, the gifts too.
TEST_F(SalesAnalysis, APriceLessItsDiscountPlusItsAdditionIsTheCost)
{
    const auto prices = [&](const ControlValues& values) {
        const ReportAnswer answer =
            By("1", ControlValues{{"F_Material", Oil.Id}, {"DTP_To", Day(2024, 3, 4)}} + values);
        return QList<double>{answer.Numbers("Mprice").value(0), answer.Numbers("MDiscount").value(0),
                             answer.Numbers("MAdd").value(0), answer.Numbers("MAtProPrice").value(0)};
    };
    const QList<double> cost = prices({});
    EXPECT_NEAR(cost[0] - cost[1] + cost[2], cost[3], 0.01);
    EXPECT_NEAR(cost[3], 83.33 / 12, 0.01);
    EXPECT_THAT(prices({{"Ch_MatCostPR", false}}), ElementsAre(10, 0, 0, 10));

    // Prices are told apart beyond the price decimals: the first transfer's oil at 5, and one at 5.001 and one at
    // 5.004, are three rows, each shown to the price decimals.
    const int transfer = SaveBill(12, company.NewTransfer(Main, Van, {{Oil, 1, 5.001}, {Oil, 1, 5.004}}));
    const int type = Db.RunSelect(Sql("select Bill_Type_ID from bill where Bill_ID = {}", transfer), 0);
    const ReportAnswer apart =
        By("1", {{"Frm_Bills", QString::number(type)}, {"F_Material", Oil.Id}, {"DTP_From", Day(2000, 1, 1)}});
    EXPECT_THAT(apart.Numbers("MAtProPrice"), ElementsAre(5, 5, 5));
}

TEST_F(SalesAnalysis, ClassesCanBeThoseOfALevelOfTheTree)
{
    const int longGrain = company.AddClass({.Name = "Long grain", .Father = Grain});
    Db.Execute(Sql("update material set Material_Class_ID = {} where Material_ID = {}", longGrain, Rice.Id));
    EXPECT_THAT(By("2").Texts("Material_Class_Name"), Contains("Long grain"));
    const ReportAnswer top = By("2", {{"ch_Classlevel", true}, {"Edit_Level", 1}});
    EXPECT_THAT(top.Texts("Material_Class_Name"), AllOf(Contains("Grain"), Not(Contains("Long grain"))));
    EXPECT_EQ(top.Total("total"), 271);
}

// Oil goes out as 10 and 2 as a gift, a box of 10, 3 and 4 pieces, and 2 come back; rice 5 and 10.
TEST_F(SalesAnalysis, QuantitiesAreSignedAndInTheChosenUnit)
{
    const ReportAnswer materials = By("0", {{"CB_Ut", 1}});
    EXPECT_THAT(materials.Texts("Mat_NAme"), ElementsAre("Oil", "Rice"));
    // Within a class, the chosen materials come in the order of their choice.
    Db.Execute(Sql("update material set Material_Class_ID = (select * from (select Material_Class_ID from material "
                   "where Material_ID = {}) as oil) where Material_ID = {}",
                   Oil.Id, Rice.Id));
    EXPECT_THAT(By("0", {{"F_MultiSelMat", QString("%1,%2").arg(Rice.Id).arg(Oil.Id)}}).Texts("Mat_NAme"),
                ElementsAre("Rice", "Oil"));
    EXPECT_THAT(By("0").Texts("Mat_NAme"), ElementsAre("Oil", "Rice"));
    EXPECT_THAT(materials.Numbers("netAmount"), ElementsAre(27, 15));
    EXPECT_THAT(materials.Numbers("outAmount"), ElementsAre(-29, -15));
    EXPECT_THAT(materials.Numbers("Gift"), ElementsAre(-2, 0));
    EXPECT_THAT(By("0", {{"CB_Ut", 1}, {"Cb_GiftMat", 1}}).Numbers("netAmount"), ElementsAre(25, 15));

    const ReportAnswer units = By("0,19", {{"F_Material", Oil.Id}});
    EXPECT_THAT(units.Texts("Mat_Unit"), UnorderedElementsAre("Box", Ne("Box")));
    EXPECT_THAT(units.Numbers("netAmount"), UnorderedElementsAre(1, 17));
}

// At the sell price of the units, 12 a piece: 29 oil left, 2 of them given away, and 2 came back.
TEST_F(SalesAnalysis, AKindOfPriceValuesEveryPieceThatMoved)
{
    Db.Execute(Sql("update units set Ut_Sell_Price = 12 * Ut_Equal where Ut_Mat_ID = {}", Oil.Id));
    const ControlValues sellPrices{{"Frm_BillPrType", PriceKind::Sell}, {"F_Material", Oil.Id}};
    const ReportAnswer all = Sales(sellPrices);
    EXPECT_EQ(all.Total("OutVal"), 348);
    EXPECT_EQ(all.Total("EnterVal"), 24);
    EXPECT_EQ(all.Total("total"), 324);
    const ReportAnswer prices = By("1", sellPrices + ControlValues{{"DTP_To", Day(2024, 3, 4)}});
    EXPECT_THAT(prices.Numbers("MAtProPrice"), ElementsAre(12));
    EXPECT_THAT(prices.Numbers("Mprice"), ElementsAre(12));
    EXPECT_THAT(prices.Numbers("MDiscount"), ElementsAre(0));
    EXPECT_THAT(prices.Numbers("OutPrice"), ElementsAre(-144));
}

TEST_F(SalesAnalysis, FiltersNarrowTheLines)
{
    const QList<std::pair<ControlValues, double>> cases{
        {{{"F_Storage", Van}}, 111},    {{{"F_Class", Grain}}, 56.67},  // 20 less its share of the 20 off 120, and 40
        {{{"F_Client", Huda.Id}}, 121}, {{{"Frame_Del", Ali}}, 150},
        {{{"Cb_BillPayType", 1}}, 30},  {{{"DTP_From", Day(2024, 3, 6)}, {"DTP_To", Day(2024, 3, 8)}}, 50},
        {{{"Frm_Bills", ""}}, 0},
    };
    for (const auto& [values, total] : cases) {
        SCOPED_TRACE(values[0].first.toStdString());
        EXPECT_EQ(Sales(values).Total("total"), total);
    }
}

TEST_F(SalesAnalysis, AUserSeesNoFigureBeyondHisRights)
{
    Db.Execute(Sql("update bill set per_level = 9 where Bill_ID = {}", FirstSale));
    LoginAs(company.AddUser({.Stores = {Main}}));
    const ReportAnswer answer = By("5");
    EXPECT_THAT(answer.Numbers("netPrice"), UnorderedElementsAre(20, 40));
    EXPECT_EQ(answer.Total("total"), 60);
}

// A material beyond the user's level, or out of his classes, counts in no grouping: those that read the material's
// card, those that read only the lines, and those whose lines go both ways.
TEST_F(SalesAnalysis, AMaterialBeyondTheUsersRightsCountsInNoGrouping)
{
    const int transfer = Db.RunSelect(Sql("select Bill_Type_ID from bill where Bill_ID = {}", Transfer), 0);
    const QList<std::pair<const char*, ControlValues>> cases{
        {"", {}}, {"5", {}}, {"0", {}}, {"4,19", {}}, {"5", {{"Frm_Bills", QString::number(transfer)}}}};
    QList<std::array<std::optional<double>, 3>> oilAlone;
    for (const auto& [grouping, values] : cases) {
        const ReportAnswer answer = By(grouping, ControlValues{{"F_Material", Oil.Id}} + values);
        oilAlone << std::array{answer.Total("total"), answer.Total("EnterQaunt"), answer.Total("OutQaunt")};
    }
    const int oilClass = Db.RunSelect(Sql("select Material_Class_ID from material where Material_ID = {}", Oil.Id), 0);
    for (const UserSpec& user : {UserSpec{.Login = "low"}, UserSpec{.Login = "oil", .Classes = {oilClass}}}) {
        LoginAsAdmin();
        Db.Execute(
            Sql("update material set per_level = {} where Material_ID = {}", user.Classes.isEmpty() ? 9 : 1, Rice.Id));
        LoginAs(company.AddUser(user));
        for (int index = 0; index < cases.size(); ++index) {
            SCOPED_TRACE(QString("%1 %2").arg(user.Login, cases[index].first).toStdString());
            const ReportAnswer answer = By(cases[index].first, cases[index].second);
            EXPECT_EQ(answer.Total("total"), oilAlone[index][0]);
            EXPECT_EQ(answer.Total("EnterQaunt"), oilAlone[index][1]);
            EXPECT_EQ(answer.Total("OutQaunt"), oilAlone[index][2]);
        }
    }
}

// Where no chosen unit has a factor of 0, the lines are summed by bill type in one reading
// and kept where each sum goes one way; a material whose unit has a factor of 0, though no line names it, makes the
// report work out the directions first. Both give the same rows for every grouping and option: bill types of either
// direction together, lines that leave one store or reach another alone, with a store filter or without, lines
// without stores that take the store of their delivery, gifts apart, and a user kept from a material.
TEST_F(SalesAnalysis, LinesReadOnceGiveTheRowsOfTheDirectionsWorkedOutFirst)
{
    const int more = SaveBill(12, company.NewTransfer(Main, Van, {{Oil, 5, 5}, {Rice, 2, 2}}));
    Db.Execute(
        Sql("update bill_detail set Store_TO_ID = 0 where Bill_ID = {} and Process_Material_ID = {}", more, Oil.Id));
    Db.Execute(
        Sql("update bill_detail set Store_From_ID = 0 where Bill_ID = {} and Process_Material_ID = {}", more, Rice.Id));
    Db.Execute(Sql("update bill_detail set Store_From_ID = 0, bd_delvstor = {} where Bill_ID = {}", Van, SecondSale));
    // The stock follows the lines.
    Db.Execute(
        Sql("update mat_balancing set mat_amount = mat_amount - 5 where mat_id = {} and storage_id = {}", Oil.Id, Van));
    Db.Execute(Sql("update mat_balancing set mat_amount = mat_amount + 4 where mat_id = {} and storage_id = {}", Oil.Id,
                   Main));
    Db.Execute(Sql("update mat_balancing set mat_amount = mat_amount + 2 where mat_id = {} and storage_id = {}",
                   Rice.Id, Main));
    // And 3 oil at 7 into Van alone: by material, oil then goes both ways at two prices.
    const int dearer = SaveBill(12, company.NewTransfer(Main, Van, {{Oil, 3, 7}}));
    Db.Execute(Sql("update bill_detail set Store_From_ID = 0 where Bill_ID = {}", dearer));
    OilMovedAlone(0, 3);
    Db.Execute(Sql("update units set ut_barcode = concat('B', Ut_Id) where Ut_Mat_ID = {}", Oil.Id));
    const TestMaterial spare = company.AddMaterial({.Name = "Spare"});

    const QString types = Db.RunSelect(Sql("select group_concat(BType_ID) from bill_type"), QString());
    const int transfer = Db.RunSelect(Sql("select Bill_Type_ID from bill where Bill_ID = {}", Transfer), 0);
    QList<ControlValues> options{{},
                                 {{"Frm_Bills", types}},
                                 {{"Frm_Bills", types}, {"F_Storage", Main}},
                                 {{"Frm_Bills", QString::number(transfer)}, {"F_Storage", Van}},
                                 {{"Frm_Bills", types}, {"ch_ShowNonStorMoves", true}},
                                 {{"Frm_Bills", types}, {"Cb_GiftMat", 1}},
                                 {{"Frm_Bills", types}, {"Cb_GiftMat", 2}, {"CB_Ut", 2}}};
    const QStringList groupings{"", "0", "3", "14", "0,14", "3,5", "2"};
    const auto rows = [&] {
        QList<std::string> all;
        for (const ControlValues& values : options) {
            for (const QString& grouping : groupings)
                all << QJsonDocument(By(grouping, values).Rows()).toJson(QJsonDocument::Compact).toStdString();
        }
        return all;
    };
    const auto expectAlike = [&] {
        Db.Execute(Sql("update units set Ut_Equal = 1 where Ut_Mat_ID = {}", spare.Id));
        const QList<std::string> once = rows();
        QList<std::string> inRanges;
        {
            // As over a large company, in ranges of bills at once whose rows are then summed.
            const LinesReadInRanges ranges;
            inRanges = rows();
        }
        Db.Execute(Sql("update units set Ut_Equal = 0 where Ut_Mat_ID = {}", spare.Id));
        const QList<std::string> directionsFirst = rows();
        for (int index = 0; index < once.size(); ++index) {
            SCOPED_TRACE(QString("options %1, grouping '%2'")
                             .arg(index / groupings.size())
                             .arg(groupings[index % groupings.size()])
                             .toStdString());
            EXPECT_NE(once[index], "[]");
            EXPECT_EQ(once[index], directionsFirst[index]);
            EXPECT_EQ(inRanges[index], once[index]);
        }
    };
    expectAlike();
    Db.Execute(Sql("update material set per_level = 9 where Material_ID = {}", Rice.Id));
    LoginAs(company.AddUser({.Login = "low"}));
    expectAlike();

    // With several chosen units, a material shows the first of their names and the first of their barcodes.
    LoginAsAdmin();
    Db.Execute(Sql("update units set Ut_Def = 1 where Ut_Mat_ID = {}", Oil.Id));
    const ReportAnswer units = By("0", {{"F_Material", Oil.Id}, {"CB_Ut", UnitOrder::DefaultForSales}});
    EXPECT_THAT(
        units.Texts("Mat_Unit"),
        ElementsAre(Db.RunSelect(Sql("select min(Ut_Name) from units where Ut_Mat_ID = {}", Oil.Id), QString())));
    EXPECT_THAT(
        units.Texts("barcode"),
        ElementsAre(Db.RunSelect(Sql("select min(ut_barcode) from units where Ut_Mat_ID = {}", Oil.Id), QString())));
    // Then each line of oil counts once in pieces and once in boxes, read once or with the directions first.
    const ControlValues bothUnits{{"CB_Ut", UnitOrder::DefaultForSales}};
    options = {bothUnits, ControlValues{{"Frm_Bills", types}} + bothUnits,
               ControlValues{{"Frm_Bills", types}, {"F_Storage", Main}} + bothUnits,
               ControlValues{{"Frm_Bills", types}, {"ch_ShowNonStorMoves", true}} + bothUnits,
               ControlValues{{"Frm_Bills", types}, {"F_Storage", Main}, {"ch_Classlevel", true}} + bothUnits};
    expectAlike();
    // And where boxes of -10 turn what their lines bring, the pieces and the boxes of a line go opposite ways.
    Db.Execute(Sql("update units set Ut_Equal = -10 where Ut_Mat_ID = {} and UT_Order = 2", Oil.Id));
    expectAlike();
}

class BillSearch : public SalesAnalysis
{
protected:
    ReportAnswer Bills(const ControlValues& values = {})
    {
        const QString sales = QString("%1,%2").arg(Template::SalesBill).arg(Template::SalesReturnBill);
        return RunReport(session, 42, ControlValues{{"DatetimeFrom", Day(2024, 3, 1)}, {"Frm_bill", sales}} + values);
    }
    int SamirsGroup() { return Db.SelectIds(Sql("select ID_GROUP from client where Client_ID = {}", Samir.Id))[0]; }
};

TEST_F(BillSearch, AgreesWithTheSalesAnalysis)
{
    const ReportAnswer bills = Bills();
    EXPECT_THAT(bills.Numbers("Bill_ID"),
                UnorderedElementsAre(FirstSale, BoxSale, CashSale, SecondSale, DollarSale, SalesReturn));
    EXPECT_EQ(bills.Total("totalBill"), 271);
    EXPECT_EQ(bills.Total("totalOutBill"), 291);
    EXPECT_EQ(bills.Total("totalinBill"), -20);
    EXPECT_EQ(bills.Total("CountBill"), 6);
    EXPECT_EQ(bills.Total("CountoutBill"), 5);
    EXPECT_EQ(Sales().Total("total"), bills.Total("totalBill"));

    const ReportAnswer clients = Bills({{"ch_GroupBy", "3"}});
    EXPECT_THAT(clients.Texts("Client_Name"), UnorderedElementsAre("Samir", "Huda"));
    EXPECT_THAT(clients.Numbers("total"), UnorderedElementsAre(150, 121));
    EXPECT_THAT(Bills({{"ch_GroupBy", "2"}}).Numbers("total"), UnorderedElementsAre(291, 20));
}

TEST_F(BillSearch, ABillShowsItsOwnCurrencyAndWhatIsLeftOnAccount)
{
    const auto field = [&](const ReportAnswer& answer, int bill, const QString& name) {
        for (const QJsonValue row : answer.Rows()) {
            if (row["Bill_ID"].toVariant().toInt() == bill)
                return row[name];
        }
        return QJsonValue();
    };
    const ReportAnswer bills = Bills();
    EXPECT_EQ(field(bills, DollarSale, "total").toDouble(), 20);
    EXPECT_EQ(field(bills, DollarSale, "cur_code").toString(), "Dollar");
    EXPECT_EQ(field(bills, BoxSale, "bill_laterval").toDouble(), 81);
    EXPECT_EQ(field(bills, CashSale, "bill_laterval").toDouble(), 0);
    EXPECT_EQ(field(bills, CashSale, "Cnst_Pt_1").toDouble(), 30);

    // 10 dollars paid by card on the credit bill are 20 in its own currency, and 61 stay on account.
    const int card = company.Insert("paytype", "pt_name = 'Card'");
    company.Insert(
        "bill_paymentsdet",
        Sql("bp_bill_id = {}, bp_type = {}, bp_val = 10, bp_curid = {}, bp_cur_equal = 2", BoxSale, card, Dollar));
    const QString cardColumn =
        QString("Cnst_Pt_%1")
            .arg(Db.SelectIds(Sql("select count(*) from paytype where pt_id between 1 and {}", card))[0]);
    const ReportAnswer paid = Bills();
    EXPECT_EQ(field(paid, BoxSale, cardColumn).toDouble(), 20);
    EXPECT_EQ(field(paid, BoxSale, "bill_laterval").toDouble(), 61);
    EXPECT_THAT(Bills({{"ch_GroupBy", "3"}, {"Frame_Acc1", Huda.Id}}).Numbers(cardColumn), ElementsAre(20));
}

// What is left on account of a credit bill is its whole figure, also where it ends on half a unit or half a cent.
TEST_F(BillSearch, WhatIsLeftOnAccountIsTheWholeFigure)
{
    const std::pair<double, double> cases[] = {{10.5, 10.5}, {0.125, 0.12}, {0.375, 0.38}, {12.25, 12.25}};
    QList<std::pair<int, double>> bills;
    for (const auto& [price, left] : cases)
        bills.append({SaveBill(19, company.NewSale(Huda, {{Rice, 1, price}})), left});
    const ReportAnswer answer = Bills();
    for (const auto& [bill, left] : bills) {
        SCOPED_TRACE(left);
        QList<double> shown;
        for (const QJsonValue row : answer.Rows()) {
            if (row["Bill_ID"].toVariant().toInt() == bill)
                shown << row["bill_laterval"].toDouble();
        }
        EXPECT_THAT(shown, ElementsAre(left));
    }
}

TEST_F(BillSearch, FiltersNarrowTheBills)
{
    const QList<std::pair<ControlValues, double>> cases{
        {{{"Frame_Acc1", Huda.Id}}, 121},
        {{{"Frm_Stor", Van}}, 111},
        {{{"Cb_BillPayType", 1}}, 30},
        {{{"frm_del", Ali}}, 150},
        {{{"edt_frmVal", 50}}, 181},
        {{{"DatetimeFrom", Day(2024, 3, 6)}, {"DateTimeTo", Day(2024, 3, 8)}}, 50},
        {{{"Frm_bill", ""}}, 0},
        {{{"EAcc_Notes", "x' or '1'='1"}}, 0},
        {{{"Frm_Stor", Van}, {"Frm_CustGrp", SamirsGroup()}}, 30},
    };
    for (const auto& [values, total] : cases) {
        SCOPED_TRACE(values[0].first.toStdString());
        EXPECT_EQ(Bills(values).Total("totalBill"), total);
    }
}

// A list of ids that is not one keeps only its integers, whoever sent it.
TEST_F(BillSearch, AHostileIdListFindsNoMoreThanItsIntegers)
{
    const ReportAnswer none = Bills({{"Frm_bill", "0) or (1=1"}});
    EXPECT_THAT(none.Rows(), IsEmpty());
    EXPECT_EQ(none.Total("CountBill"), 0);
    const ReportAnswer sales = Bills({{"Frm_bill", "1,3) or (1=1"}});
    EXPECT_EQ(sales.Total("CountBill"), 5);
    EXPECT_EQ(sales.Total("totalBill"), 291);

    const auto moves = [&](const ControlValues& values) {
        return RunReport(session, 175, ControlValues{{"frm_del", Ali}} + values);
    };
    EXPECT_THAT(moves({{"Frm_Bills", "0) or (1=1"}, {"Frm_bn", "0) or (1=1"}}).Rows(), IsEmpty());
}

TEST_F(BillSearch, AUserSeesNoBillBeyondHisRights)
{
    Db.Execute(Sql("update bill set per_level = 9 where Bill_ID = {}", FirstSale));
    LoginAs(company.AddUser({.Stores = {Main}}));
    EXPECT_THAT(Bills().Numbers("Bill_ID"), Not(Contains(FirstSale)));
}

// The time at which a bill was written is a text of the company's date and time pictures.
TEST_F(BillSearch, TheTimeOfWritingIsInTheCompanysPictures)
{
    const ReportAnswer bills = Bills();
    const QStringList times = bills.Texts("bill_cdatetime");
    const QList<double> ids = bills.Numbers("Bill_ID");
    ASSERT_EQ(times.size(), ids.size());
    ASSERT_GT(times.size(), 0);
    for (int at = 0; at < times.size(); ++at) {
        const DateTime written =
            Db.RunSelect(Sql("select bill_cdatetime from bill where Bill_ID = {}", int(ids[at])), DateTime());
        EXPECT_EQ(times[at], session.Functions->DateTime2Str(written));
    }
}

// The direction and the point-of-sale filter are variables of the form, of the kinds that a report server reads so.
TEST_F(BillSearch, TheDirectionAndThePointOfSaleAreHiddenVariables)
{
    for (const int id : {42, 870}) {
        SCOPED_TRACE(id);
        TBC_Report report(session, id);
        report.get_param_search();
        const TJsonControl* direction = report.json.GetControl("BTIO");
        const TJsonControl* pointOfSale = report.json.GetControl("JustPosBills");
        ASSERT_TRUE(direction && pointOfSale);
        EXPECT_EQ(direction->ControlType, ControlKind::HiddenInteger);
        EXPECT_EQ(pointOfSale->ControlType, ControlKind::HiddenBoolean);
        EXPECT_FALSE(direction->visible() || pointOfSale->visible());
    }
    EXPECT_EQ(Bills({{"BTIO", -1}}).Total("CountBill"), 5);
    EXPECT_EQ(Bills({{"BTIO", 1}}).Total("totalBill"), -20);
    EXPECT_EQ(Bills({{"JustPosBills", true}}).Total("CountBill"), 0);
}

TEST_F(BillSearch, ALineThatNamesNoStoreIsOfNoneOfAUsersStores)
{
    const int service = company.AddBillType({.Set = "BType_Has_Store = 0"});
    const auto lines = [&](int store) {
        auto bill = company.NewBill(service, Samir, {{Oil, 1, 7}});
        bill->SetStorId(store);
        SaveBill(15, std::move(bill));
        return RunReport(session, 201, {{"DatetimeFrom", Day(2024, 3, 1)}, {"Frm_bill", QString::number(service)}})
            .Total("total");
    };
    LoginAs(company.AddUser());
    EXPECT_EQ(lines(0), 7);
    // What a bill that moves no stock is meant for counts as its store.
    EXPECT_EQ(lines(Van), 14);

    LoginAs(company.AddUser({.Stores = {Main}}));
    EXPECT_EQ(lines(Main), 7);
}

TEST_F(BillSearch, BillDetailsAgreeAndSumTheVatOfGroupedSerials)
{
    const auto details = [&](const ControlValues& values = {}) {
        return RunReport(session, 201, ControlValues{{"DatetimeFrom", Day(2024, 3, 1)}, {"Frm_bill", "1,3"}} + values);
    };
    const ReportAnswer all = details();
    EXPECT_EQ(all.Total("total"), Bills().Total("totalBill"));
    EXPECT_EQ(all.Total("total"), 271);
    const ReportAnswer first =
        details({{"suiNumberEdit2", Db.SelectIds(Sql("select bill_tid from bill where Bill_ID = {}", FirstSale))[0]},
                 {"Frm_bill", "1"}});
    // The lines carry their share of the bill's discount, so that they add up to it.
    EXPECT_THAT(first.Numbers("Col_Tot"), ElementsAre(100, 83.33, 16.67));
    EXPECT_THAT(first.Texts("Col_MatName"), ElementsAre("", "Oil", "Rice"));
    // A reconciled line carries its mark, on its own row alone.
    const int rice = Db.SelectIds(Sql("select Bill_Detail_ID from bill_detail where Bill_ID = {} and "
                                      "Process_Material_ID = {}",
                                      FirstSale, Rice.Id))[0];
    const int mark = company.Insert("material_conformity", Sql("bill_id = {}, bill_details_id = {}", FirstSale, rice));
    const ReportAnswer marked =
        details({{"suiNumberEdit2", Db.SelectIds(Sql("select bill_tid from bill where Bill_ID = {}", FirstSale))[0]},
                 {"Frm_bill", "1"}});
    EXPECT_THAT(marked.Texts("Col_Hasconfirm"), ElementsAre("", "", QString::number(mark)));
    EXPECT_THAT(marked.Numbers("Col_Tot"), ElementsAre(100, 83.33, 16.67));

    auto bill = company.NewSale(Samir);
    for (const char* serial : {"A", "B"})
        company.AddLine(*bill, {.Material = Oil, .Quantity = 1, .Price = 10, .Serial = serial});
    const int serials = SaveBill(20, std::move(bill));
    // Each line booked a VAT of 1, which is what the report shows of it.
    Db.Execute(Sql("update bill_detail set bd_vatval = 1, bd_bookvat = 1 where Bill_ID = {}", serials));
    const auto lines = [&](bool grouped) {
        return details(
            {{"suiNumberEdit2", Db.SelectIds(Sql("select bill_tid from bill where Bill_ID = {}", serials))[0]},
             {"Frm_bill", "1"},
             {"ch_GroupByBills", false},
             {"Ch_GroupSn", grouped}});
    };
    EXPECT_THAT(lines(false).Numbers("Col_Mtax"), ElementsAre(1, 1));
    EXPECT_THAT(lines(true).Numbers("Col_Amount"), ElementsAre(2));
    EXPECT_THAT(lines(true).Numbers("Col_Mtax"), ElementsAre(2));
}

// The cash sale, not yet posted by its point of sale, is read from the tables of the points of sale.
TEST_F(BillSearch, SalesAndDetailsReadThePointOfSaleBills)
{
    session.Options->AutoPostPosBills = false;
    Db.Execute(Sql("insert into pos_bill select * from bill where Bill_ID = {}", CashSale));
    Db.Execute(Sql("insert into pos_bill_detail select * from bill_detail where Bill_ID = {}", CashSale));
    for (const char* grouping : {"", "0,1,2,3,5,14,19,27"}) {
        SCOPED_TRACE(grouping);
        const ReportAnswer sales =
            RunReport(session, 509, {{"ch_GroupBy", grouping}, {"cb_BillSource", 1}, {"ch_showpayments", true}});
        EXPECT_EQ(sales.Total("total"), 30);
        EXPECT_EQ(sales.Total("OutQaunt"), 3);
    }
    const ReportAnswer details =
        RunReport(session, 201, {{"DatetimeFrom", Day(2024, 3, 1)}, {"Frm_bill", "1,3"}, {"cb_BillSource", 1}});
    EXPECT_EQ(details.Total("total"), 30);
    EXPECT_THAT(details.Texts("Col_MatName"), ElementsAre("", "Oil"));
}

TEST_F(BillSearch, BillDetailsShowTheColourOfEachLine)
{
    const int red = company.Insert("mat_specdef", "msd_name = 'Red'");
    Db.Execute(Sql("update bill_detail set bd_colorid = {} where Bill_ID = {}", red, DollarSale));
    TBC_Options& options = *session.Options;
    options.EnabelMultiItemSpecification = options.ThereISColor = true;
    const ReportAnswer lines = RunReport(
        session, 201, {{"DatetimeFrom", Day(2024, 3, 9)}, {"DateTimeTo", Day(2024, 3, 9)}, {"ch_GroupByBills", false}});
    EXPECT_THAT(lines.Texts("col_matColor"), ElementsAre("Red"));
    EXPECT_EQ(lines.Column("col_matColor")["canshow"], true);
}

class DeliverySearch : public BillSearch
{
protected:
    DeliverySearch()
    {
        const int driver = company.Insert("driver", "driver_name = 'Karim'");
        Db.Execute(Sql("update bill set Operation_Kind = 2 where Bill_ID in {}", IdList{BoxSale, CashSale}));
        company.Insert("bill_delivery", Sql("bdel_Billid = {}, Bdel_DriverId = {}, Bdel_clientaddress = {}", BoxSale,
                                            driver, QString("Aleppo - Station street - North - the third floor")));
        company.Insert("bill_delivery", Sql("bdel_Billid = {}, Bdel_DriverId = {}, Bdel_clientaddress = {}, "
                                            "Bdel_Delivereddatetime = '2024-03-06 12:00:00'",
                                            CashSale, driver, QString("Homs - Market street - South - the shop")));
    }

    ReportAnswer Deliveries(const ControlValues& values = {})
    {
        return RunReport(session, 870, ControlValues{{"DatetimeFrom", Day(2024, 3, 1)}} + values);
    }
};

TEST_F(DeliverySearch, ListsTheBillsOutForDeliveryWithTheirAddresses)
{
    const ReportAnswer bills = Deliveries();
    EXPECT_THAT(bills.Numbers("Bill_ID"), UnorderedElementsAre(BoxSale, CashSale));
    EXPECT_THAT(bills.Texts("Client_city"), UnorderedElementsAre("Aleppo", "Homs"));
    EXPECT_THAT(bills.Texts("driver_name"), Each(Eq("Karim")));
    EXPECT_EQ(bills.Total("totalBill"), 111);
    EXPECT_THAT(Deliveries({{"ch_GroupBy", "8"}}).Numbers("total"), ElementsAre(111));
    EXPECT_THAT(Deliveries({{"ch_GroupBy", "9"}}).Numbers("total"), UnorderedElementsAre(81, 30));

    const QList<std::pair<ControlValues, double>> cases{
        {{{"Cb_OrderStat", 1}}, 81},     {{{"Cb_OrderStat", 2}}, 30},   {{{"frm_city", "Homs"}}, 30},
        {{{"frm_region", "North"}}, 81}, {{{"F_Client", Huda.Id}}, 81},
    };
    for (const auto& [values, total] : cases) {
        SCOPED_TRACE(values[0].first.toStdString());
        EXPECT_EQ(Deliveries(values).Total("totalBill"), total);
    }
}

TEST_F(SalesAnalysis, ProductionOrdersKeepTheirRowsWhereTheirBillIsHidden)
{
    for (const auto& [number, bill, done] : {std::tuple(1, FirstSale, 0), std::tuple(2, BoxSale, 1)}) {
        company.Insert("industry_order", Sql("io_tid = {}, io_date = '2024-03-20', io_Orgin = 1, io_OrginId = {}, "
                                             "io_Client_ID = {}, io_status = {}",
                                             number, bill, Samir.Id, done));
    }
    const auto orders = [&](const ControlValues& values = {}) { return RunReport(session, 871, values); };
    EXPECT_THAT(orders().Texts("Client_Name"), ElementsAre("Samir", "Huda"));
    EXPECT_THAT(orders({{"Cb_ItemsType", 1}}).Texts("io_tid"), ElementsAre("2"));
    EXPECT_THAT(orders({{"F_Client", Huda.Id}}).Rows(), IsEmpty());
    EXPECT_THAT(orders({{"Edt_BillTid", 0}, {"DTP_To", Day(2024, 3, 19)}}).Rows(), IsEmpty());

    Db.Execute(Sql("update bill set per_level = 9 where Bill_ID = {}", FirstSale));
    LoginAs(company.AddUser({}));
    EXPECT_THAT(orders().Texts("Client_Name"), ElementsAre("", "Huda"));
}

TEST_F(SalesAnalysis, ARouteListsTheDaysClientsInOrderAndTheirVisits)
{
    TDC_Pocket device(session);
    device.Pocket_id = "Van-1";
    device.Pocket_name = "Van";
    device.Bill_type_id = device.Return_type_id = device.Voucher_id = device.Transfer_id = device.stor_id = 1;
    ASSERT_TRUE(device.Save());
    const int route = company.Insert("tbl_delways", Sql("dev_id = {}, mdate = '2024-01-01'", device.Id));
    for (const int client : {Huda.Id, Samir.Id})
        company.Insert("tbl_delwaysdet", Sql("delways_id = {}, delwaysdet_orginid = {}", route, client));
    company.Insert("tarvo_visits",
                   Sql("dev_id = {}, cli_id = {}, vst_indate = '2024-03-20 10:00:00'", device.Id, Samir.Id));

    const ReportAnswer day = RunReport(session, 780, {{"Frm_Dev", device.Id}});
    EXPECT_THAT(day.Texts("Client_Name"), ElementsAre("Huda", "Samir"));
    EXPECT_THAT(day.Texts("visit_done"), ElementsAre("N", "Y"));
    EXPECT_THAT(RunReport(session, 780, {{"Frm_Dev", device.Id}, {"DT", Day(2024, 3, 19)}}).Texts("visit_done"),
                ElementsAre("N", "N"));
    EXPECT_THAT(RunReport(session, 780).Rows(), IsEmpty());

    EXPECT_FALSE(day.Column("Client_Balance").isEmpty());
    session.Options->UseSameAccForClients = true;
    EXPECT_TRUE(RunReport(session, 780, {{"Frm_Dev", device.Id}}).Column("Client_Balance").isEmpty());
}

TEST_F(SalesAnalysis, VisitActivityCountsTheDocumentsOfTheChosenKinds)
{
    TDC_Pocket device(session);
    device.Pocket_id = "Van-1";
    device.Pocket_name = "Van";
    device.Bill_type_id = device.Return_type_id = device.Voucher_id = device.Transfer_id = device.stor_id = 1;
    ASSERT_TRUE(device.Save());
    const int visit = company.Insert("tarvo_visits", Sql("dev_id = {}, cli_id = {}, usr_id = {}, "
                                                         "vst_indate = '2024-03-20 09:00:00', "
                                                         "vst_outdate = '2024-03-20 09:30:00'",
                                                         device.Id, Samir.Id, session.user->UserID));
    for (const auto& [type, origin] : {std::pair(1, FirstSale), std::pair(1, SalesReturn), std::pair(4, Cheque)})
        company.Insert("tarvo_events", Sql("vst_id = {}, eve_Type = {}, eve_orgin_Id = {}", visit, type, origin));
    company.Insert("tarvo_events", Sql("vst_id = {}, eve_Type = 5, eve_Note = {}", visit, QString("Shelf \"A\"^B")));

    const auto activity = [&](const ControlValues& values = {}) { return RunReport(session, 475, values); };
    const ReportAnswer all = activity();
    EXPECT_THAT(all.Numbers("BillTotal"), ElementsAre(100));
    EXPECT_THAT(all.Numbers("ReturnBillTotal"), ElementsAre(20));
    EXPECT_THAT(all.Numbers("pn_value"), ElementsAre(40));
    EXPECT_THAT(all.Texts("note"), ElementsAre("Shelf A,B"));
    EXPECT_THAT(all.Texts("period"), ElementsAre("00:30:00"));
    EXPECT_THAT(activity({{"cb_OPType", "4"}}).Numbers("BillTotal"), ElementsAre(0));
    EXPECT_THAT(activity({{"DateTimeTo", Day(2024, 3, 19)}}).Rows(), IsEmpty());
    // Untouched, the hours filter nothing; ticked, they bound the time in and the time out.
    const auto at = [](int hour, int minute) { return QVariant::fromValue(DateTime::FromTime(hour, minute)); };
    EXPECT_THAT(activity({{"Dtp_FrmTme", at(9, 15)}}).Rows(), IsEmpty());
    EXPECT_THAT(activity({{"Dtp_Totime", at(9, 15)}}).Rows(), IsEmpty());
    EXPECT_THAT(activity({{"Dtp_FrmTme", at(8, 0)}, {"Dtp_Totime", at(9, 45)}}).Numbers("BillTotal"), ElementsAre(100));

    Db.Execute(Sql("update bill set per_level = 9 where Bill_ID = {}", FirstSale));
    LoginAs(company.AddUser({}));
    EXPECT_THAT(activity().Numbers("BillTotal"), ElementsAre(0));
}

TEST_F(SalesAnalysis, ADelegatesMovesListHisBillsWithinTheUsersRights)
{
    const auto moves = [&](const ControlValues& values = {}) {
        return RunReport(session, 175, ControlValues{{"frm_del", Ali}, {"Frm_bn", ""}} + values);
    };
    const auto billValues = [&](const ReportAnswer& answer) {
        QList<double> values;
        for (const QJsonValue row : answer.Rows()) {
            if (row["Rec_type"].toVariant().toInt() == 1)
                values << row["MM_Val"].toDouble();
        }
        return values;
    };
    EXPECT_THAT(billValues(moves()), ElementsAre(100, 30, 40, -20));
    EXPECT_THAT(billValues(moves({{"ch_showbilldet", true}, {"DTo", Day(2024, 3, 4)}})), ElementsAre(100, 100, 20));
    EXPECT_THAT(moves({{"frm_del", Omar}}).Texts("Client_Name"), Each(Eq("Huda")));

    // A user who sees only his own bills sees neither another's bill nor its lines.
    Db.Execute(Sql("update bill set User_ID = {} where Bill_ID = {}", session.user->UserID + 1000, FirstSale));
    session.Options->User_HideOtherUsersBills = true;
    EXPECT_THAT(billValues(moves()), ElementsAre(30, 40, -20));
    EXPECT_THAT(billValues(moves({{"ch_showbilldet", true}, {"DTo", Day(2024, 3, 4)}})), IsEmpty());
    session.Options->User_HideOtherUsersBills = false;
    Db.Execute(Sql("update bill set User_ID = {} where Bill_ID = {}", session.user->UserID, FirstSale));

    Db.Execute(Sql("update bill set per_level = 9 where Bill_ID = {}", FirstSale));
    LoginAs(company.AddUser({}));
    EXPECT_THAT(billValues(moves()), ElementsAre(30, 40, -20));
}

// The delegate's moves list each of his bills once, with the commission that its voucher pays into his account, though
// the voucher books a line's addition under the same code; and beside them the postings that carry him, as the daily
// journal names him on them: the client's side of his receipt, and of his cheque only where the company gives a note's
// voucher the note's delegate.
TEST_F(BillSearch, ADelegatesMovesListEachBillOnceWithTheCommissionPaidHim)
{
    Db.Execute(Sql("update delegate set Del_Pers = 10 where del_ID = {}", Ali));
    auto bill = company.NewSale(Samir, {{Oil, 5, 10}});
    bill->SetDel_id(Ali);
    bill->bill_detailsList->GetItem(0).SetMatAdd(7);
    const int added = SaveBill(16, std::move(bill));
    // Where the company does not give a note's voucher the note's delegate, his cheque carries him nowhere.
    SaveCheque(17, Samir, 99, 19, Ali);
    session.Options->UseDelDurPnBuild = true;
    SaveReceipt(17, Samir, 50, Ali);
    SaveCheque(18, Samir, 1234.50, 19, Ali);

    const ReportAnswer moves = RunReport(session, 175, {{"frm_del", Ali}});
    QList<int> bills;
    double billed = 0, commission = 0;
    QList<double> postings;
    for (const QJsonValue row : moves.Rows()) {
        if (row["Rec_type"].toVariant().toInt() == 0) {
            postings << row["MM_Val"].toDouble();
            continue;
        }
        bills << row["Bn_ID"].toVariant().toInt();
        billed += row["MM_Val"].toDouble();
        commission += row["Del_PerVal"].toDouble();
    }
    EXPECT_EQ(bills.count(added), 1);
    EXPECT_EQ(billed, Bills({{"frm_del", Ali}}).Total("totalBill"));
    const int account = Db.RunSelect(Sql("select del_Acc_ID from delegate where del_ID = {}", Ali), 0);
    EXPECT_EQ(commission, -company.Balance(account));
    EXPECT_EQ(commission, 5);

    // The cash sale's goods are his too; of his receipt and cheque, the client's side.
    EXPECT_THAT(postings, ElementsAre(30, 50, 1234.50));
    double named = 0;
    for (const QJsonValue row : RunReport(session, 26, {{"DFrom", Day(2024, 3, 1)}}).Rows()) {
        if (row["del_Name"] == "Ali")
            named += row["daen"].toDouble() - row["madean"].toDouble();
    }
    EXPECT_EQ(named, std::accumulate(postings.begin(), postings.end(), 0.0));
}

// The fields of a point-of-sale bill and its lines come out under the names of the ordinary bill's.
TEST_F(BillSearch, DetailsOfPointOfSaleBillsCarryTheirCustomFields)
{
    using namespace CustomCard;
    // Each field of a bill or a line has its twin on the point of sale's card.
    for (const int card : {Bill, BillLine, PosBill, PosBillLine})
        company.Insert("custom_fields",
                       Sql("CustomFields_CardID = {}, CustomFields_Type = {}, CustomFields_Name = 'Own', "
                           "CustomFields_FieldName = 'CustomField_1', CustomFields_length = 40",
                           card, CustomFieldType::Text));
    ASSERT_TRUE(SyncCustomFieldsColumns(session));
    session.Options->AutoPostPosBills = false;
    Db.Execute(Sql("insert into pos_bill select * from bill where Bill_ID = {}", CashSale));
    Db.Execute(Sql("insert into pos_bill_detail select * from bill_detail where Bill_ID = {}", CashSale));
    Db.Execute("update pos_bill set CustomField_1 = 'Terrace'; update pos_bill_detail set CustomField_1 = 'Hot'");
    const ReportAnswer details = RunReport(
        session, 201,
        {{"DatetimeFrom", Day(2024, 3, 1)}, {"Frm_bill", "1,3"}, {"cb_BillSource", 1}, {"ch_GroupByBills", false}});
    EXPECT_EQ(details.Total("total"), 30);
    EXPECT_THAT(details.Texts("billCustomField_1"), ElementsAre("Terrace"));
    EXPECT_THAT(details.Texts("bill_detailCustomField_1"), ElementsAre("Hot"));
}

}  // namespace
