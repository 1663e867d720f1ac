// How items moved, on the report ledger: statistics, the most active and the stagnant items, and the comparison of
// periods. Beyond its head the books hold a purchase of 8 salt at 3 on the 1st, which no bill moved since.
//
// Oil, in pieces with gifts: in 100 + 20 + 30 (the transfer, at Van) + 2 (the return) = 152; out 30 (the transfer, at
// Main) + 12 + 10 + 3 + 4 = 59. Rice: in 50, out 5 + 10 + 5 (back to the supplier) = 20.
#include "reports/BC_Report.h"
#include "session/DC_user_Unit.h"
#include "session/Permissions.h"
#include "session/options/Options.h"
#include "session/records/Periods.h"
#include "support/Bills.h"
#include "support/ReportLedger.h"

#include <map>

using namespace testing;

namespace {

enum Report
{
    Quantities = 13,
    GroupBalance = 540,
    Statistics = 292,
    MostActive = 708,
    Stagnant = 707,
    Comparison = 709,
};

class ItemStatistics : public ReportLedger
{
protected:
    ItemStatistics() { SaltPurchase = SaveBill(1, company.NewPurchase(Supplier, {{Salt, 8, 3}})); }

    ReportAnswer Run(int report, const ControlValues& values = {}) { return RunReport(session, report, values); }

    static double Of(const ReportAnswer& answer, const QString& name, const QString& field)
    {
        for (const QJsonValue& row : answer.Rows()) {
            if (row.toObject()["Mat_NAme"].toString() == name)
                return row.toObject()[field].toDouble();
        }
        return -9999;
    }

    const TestMaterial Salt = company.AddMaterial({.Name = "Salt", .SellPrice = 4, .BuyPrice = 3});
    int SaltPurchase = 0;
};

TEST_F(ItemStatistics, StatisticsCountATransferOnceOnEachSide)
{
    const ReportAnswer all = Run(Statistics);
    EXPECT_THAT(all.Texts("Mat_NAme"), ElementsAre("Oil", "Rice", "Salt"));
    EXPECT_THAT(all.Numbers("TotalInAmount"), ElementsAre(152, 50, 8));
    EXPECT_THAT(all.Numbers("TotalOutAmount"), ElementsAre(59, 20, 0));
    EXPECT_THAT(all.Numbers("mat_ammount"), ElementsAre(93, 30, 8));
    EXPECT_EQ(all.Numbers("TotalAmount"), all.Numbers("mat_ammount"));
    // Oil: two purchases and the return in, four sales out; the transfer is neither. Rice went back to the supplier.
    EXPECT_THAT(all.Numbers("TotalInBillCount"), ElementsAre(3, 1, 1));
    EXPECT_THAT(all.Numbers("TotalOutBillCount"), ElementsAre(4, 3, 0));

    // One store keeps only its own side of the transfer.
    const QList<std::tuple<int, double, double>> stores{{Main, 122, 46}, {Van, 30, 13}};
    for (const auto& [store, in, out] : stores) {
        const ReportAnswer one = Run(Statistics, {{"Fram_Store", store}, {"Fram_Mat", Oil.Id}});
        EXPECT_THAT(one.Numbers("TotalInAmount"), ElementsAre(in));
        EXPECT_THAT(one.Numbers("TotalOutAmount"), ElementsAre(out));
    }
}

// In either mode no two columns that the grid offers hold one figure: the net quantity of the summary is offered
// once, under its name, though its rows carry it twice.
TEST_F(ItemStatistics, StatisticsOfferEachFigureOnceUnderItsName)
{
    for (const int depth : {0, 1}) {
        SCOPED_TRACE(depth);
        const ReportAnswer answer = Run(Statistics, {{"Cb_SearchDepth", depth}});
        ASSERT_FALSE(answer.Rows().isEmpty());
        QMap<QList<double>, QString> figures;  // the figures of a column down the rows, and its field
        for (const QJsonValue& column : answer.Document["columns"].toArray()) {
            const QString field = column["datafield"].toString();
            const QList<double> down = answer.Numbers(field);
            if (!column["canshow"].toBool() || column["text"].toString().isEmpty() ||
                std::ranges::all_of(down, [](double figure) { return figure == 0; }))
                continue;
            EXPECT_FALSE(figures.contains(down)) << field.toStdString() << " = " << figures.value(down).toStdString();
            figures.insert(down, field);
        }
    }
    const ReportAnswer summary = Run(Statistics);
    EXPECT_EQ(summary.Column("TotalAmount")["text"].toString(), session.Text(6242_tag));
    EXPECT_TRUE(summary.Column("TotalAmount")["canshow"].toBool());
    EXPECT_FALSE(summary.Column("mat_ammount")["canshow"].toBool());
    EXPECT_EQ(summary.Numbers("mat_ammount"), summary.Numbers("TotalAmount"));
}

TEST_F(ItemStatistics, StatisticsAgreeWithTheQuantitiesReport)
{
    for (const int store : {0, Main, Van}) {
        SCOPED_TRACE(store);
        const ReportAnswer statistics = Run(Statistics, {{"Fram_Store", store}});
        const ReportAnswer quantities = Run(Quantities, {{"ch_GroupBy", "0"}, {"F_Storage", store}});
        for (const QString name : {"Oil", "Rice", "Salt"}) {
            if (Of(quantities, name, "St_Amount") != -9999) {
                EXPECT_EQ(Of(statistics, name, "mat_ammount"), Of(quantities, name, "St_Amount")) << name.toStdString();
            }
        }
    }
}

TEST_F(ItemStatistics, TheHeaderOfAnItemAddsUpItsLines)
{
    const ReportAnswer detail = Run(Statistics, {{"Cb_SearchDepth", 1}, {"Fram_Mat", Oil.Id}});
    const QJsonArray rows = detail.Rows();
    ASSERT_GT(rows.size(), 1);
    const QJsonObject header = rows[0].toObject();
    EXPECT_EQ(header["Bill_ID"].toString(), "0");
    EXPECT_EQ(header["rowstyle"].toString(), "color:red;");
    EXPECT_EQ(header["mat_ammount"].toDouble(), 93);
    EXPECT_EQ(header["BType_Name"].toString(), session.Text(3900_tag) + "=3 " + session.Text(3555_tag) + "=4");
    double total = 0, discount = 0;
    for (int i = 1; i < rows.size(); ++i) {
        total += rows[i].toObject()["Total"].toDouble();
        discount += rows[i].toObject()["Discount"].toDouble();
    }
    EXPECT_DOUBLE_EQ(header["Total"].toDouble(), total);
    EXPECT_DOUBLE_EQ(header["Discount"].toDouble(), discount);
    // The box of the 5th is one box at 90, not ten, less its own 10 %: it booked 81.
    int boxes = 0;
    for (const QJsonValue& row : rows) {
        if (row.toObject()["Bill_ID"].toString().toInt() == BoxSale) {
            ++boxes;
            EXPECT_EQ(row.toObject()["Amount"].toDouble(), 1);
            EXPECT_EQ(row.toObject()["Price"].toDouble(), 90);
            EXPECT_EQ(row.toObject()["Total"].toDouble(), 81);
            EXPECT_EQ(row.toObject()["Discount"].toDouble(), 9);
            EXPECT_EQ(row.toObject()["DiscountPer"].toDouble(), 10);
            EXPECT_EQ(row.toObject()["Ut_Name"].toString(), "Box");
            EXPECT_EQ(row.toObject()["Storage_Name"].toString(), "Van");
            EXPECT_EQ(row.toObject()["Client_Name"].toString(), "Huda");
        }
    }
    EXPECT_EQ(boxes, 1);
    // The transfer is a line at each of its stores; lines follow by date.
    EXPECT_EQ(detail.Texts("Bill_ID").count(QString::number(Transfer)), 2);
}

// A clerk who may not see Huda reads the same figures as the administrator, in summary and in detail, with her lines in
// their places; but no line names her or her bill, and none of them is taken for an item's header.
TEST_F(ItemStatistics, StatisticsCountTheLinesOfAClientThatTheUserMayNotSeeWithoutHerBills)
{
    const QList<ControlValues> forms{{},
                                     {{"Cb_SearchDepth", 1}},
                                     {{"Cb_SearchDepth", 1}, {"Fram_Store", Van}},
                                     {{"Cb_SearchDepth", 1}, {"Fram_Mat", Rice.Id}},
                                     {{"Fram_Store", Main}}};
    QList<ReportAnswer> whole;
    for (const ControlValues& form : forms)
        whole << Run(Statistics, form);
    const QList<int> hers = Db.SelectIds(Sql("select Bill_ID from bill where Client_ID = {}", Huda.Id));
    LoginAs(company.AddUser(
        {.Accounts = Db.SelectIds(Sql("select Acc_Id from acc_account where Acc_Id <> {}", Huda.Account)),
         .Classes = Db.SelectIds("select Material_Class_ID from material_class"),
         .Stores = Db.SelectIds("select Storage_ID from storage")}));
    for (qsizetype form = 0; form < forms.size(); ++form) {
        SCOPED_TRACE(form);
        const ReportAnswer seen = Run(Statistics, forms[form]);
        const ReportAnswer& all = whole[form];
        ASSERT_EQ(seen.Rows().size(), all.Rows().size());
        for (const char* figure : {"mat_ammount", "TotalInAmount", "TotalOutAmount", "TotalAmount", "TotalInBillCount",
                                   "TotalOutBillCount", "Price", "Amount", "Total", "Discount", "DiscountPer"}) {
            EXPECT_EQ(seen.Numbers(figure), all.Numbers(figure)) << figure;
        }
        for (const char* text : {"Mat_NAme", "BType_Name", "Movement_Date", "Storage_Name", "Ut_Name"})
            EXPECT_EQ(seen.Texts(text), all.Texts(text)) << text;
        int unseen = 0;
        for (qsizetype row = 0; row < all.Rows().size(); ++row) {
            const QJsonObject read = all.Rows()[row].toObject(), shown = seen.Rows()[row].toObject();
            EXPECT_FALSE(hers.contains(shown["Bill_ID"].toString().toInt())) << row;
            EXPECT_EQ(shown["rowstyle"], read["rowstyle"]) << row;
            if (read["Client_Name"].toString() == "Huda") {
                ++unseen;
                EXPECT_EQ(shown["Bill_ID"].toString(), "") << row;
                EXPECT_EQ(shown["Client_Name"].toString(), "") << row;
            } else {
                EXPECT_EQ(shown["Bill_ID"], read["Bill_ID"]) << row;
                EXPECT_EQ(shown["Client_Name"], read["Client_Name"]) << row;
            }
        }
        const bool detail =
            std::ranges::any_of(forms[form], [](const auto& value) { return value.first == "Cb_SearchDepth"; });
        EXPECT_EQ(unseen > 0, detail);
    }
}

TEST_F(ItemStatistics, StatisticsKeepToTheUsersStoresAndPrices)
{
    LoginAs(company.AddUser({.Denied = {Privilege::ShowCostPrices}, .Stores = {Van}}));
    const ReportAnswer summary = Run(Statistics);
    EXPECT_THAT(summary.Texts("Mat_NAme"), ElementsAre("Oil"));
    EXPECT_THAT(summary.Numbers("mat_ammount"), ElementsAre(17));
    // The transfer into Van is a purchase-like line whose price he may not see; the sales he may.
    const ReportAnswer detail = Run(Statistics, {{"Cb_SearchDepth", 1}});
    int transfers = 0;
    for (const QJsonValue& row : detail.Rows()) {
        if (row.toObject()["Bill_ID"].toString().toInt() == Transfer) {
            ++transfers;
            EXPECT_EQ(row.toObject()["Price"].toDouble(), 0);
            EXPECT_EQ(row.toObject()["Total"].toDouble(), 0);
        }
    }
    EXPECT_EQ(transfers, 1) << "only the side of Van";
}

TEST_F(ItemStatistics, EachFilterKeepsToItsLines)
{
    // What moved (statistics and most active alike, with oil's in and out) and what stood still (not sold).
    struct Case
    {
        ControlValues Values;
        QStringList Moved;
        double OilIn, OilOut;
        QStringList Stagnant;
    };
    const QList<Case> cases{
        {{}, {"Oil", "Rice", "Salt"}, 152, 59, {"Salt"}},
        {{{"Frm_Bills", ""}}, {}, 0, 0, {"Oil", "Rice", "Salt"}},
        {{{"Cb_BillPayType", 1}}, {"Oil"}, 30, 33, {"Rice", "Salt"}},  // the transfer and the cash sale
        {{{"Cb_BillPayType", 2}}, {"Oil", "Rice", "Salt"}, 122, 26, {"Salt"}},
        {{{"F_Client", Huda.Id}}, {"Oil", "Rice"}, 0, 10, {"Salt"}},
        {{{"Fram_ClientGroup", Wholesale}}, {"Oil", "Rice"}, 0, 10, {"Salt"}},
        {{{"Frame_Del", Omar}}, {"Oil", "Rice"}, 0, 10, {"Salt"}},
        {{{"F_Class", Grain}}, {"Rice"}, -9999, -9999, {}},
        {{{"F_MSMats", QString::number(Rice.Id)}}, {"Rice"}, -9999, -9999, {}},
        {{{"DTP_From", Day(2024, 3, 6)}}, {"Oil", "Rice"}, 2, 7, {"Salt"}},
        {{{"DTP_To", Day(2024, 3, 2)}}, {"Oil", "Rice", "Salt"}, 120, 0, {"Oil", "Rice", "Salt"}},
        {{{"frm_period", Period::Yesterday}}, {}, 0, 0, {"Oil", "Rice", "Salt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Values.isEmpty() ? QString("defaults").toStdString() : c.Values.first().first.toStdString());
        for (const int report : {Statistics, MostActive}) {
            SCOPED_TRACE(report);
            const ReportAnswer moved = Run(report, c.Values);
            EXPECT_EQ(moved.Texts("Mat_NAme"), c.Moved);
            EXPECT_EQ(Of(moved, "Oil", "TotalInAmount"), c.Moved.contains("Oil") ? c.OilIn : -9999);
            EXPECT_EQ(Of(moved, "Oil", "TotalOutAmount"), c.Moved.contains("Oil") ? c.OilOut : -9999);
        }
        EXPECT_EQ(Run(Stagnant, c.Values).Texts("Mat_NAme"), c.Stagnant);
    }
    // Only statistics compare a line's quantity: lines of 5 and below drop out, such as the return of 2 oil and the 5
    // rice of the first sale and of the return to the supplier.
    const ReportAnswer large = Run(Statistics, {{"edt_amount", 5}, {"cb_amtCondition", 2}});
    EXPECT_THAT(large.Numbers("TotalInAmount"), ElementsAre(150, 50, 8));
    EXPECT_THAT(large.Numbers("TotalOutAmount"), ElementsAre(52, 10, 0));
}

TEST_F(ItemStatistics, TheMostActiveItemsComeFirst)
{
    // Oil has 9 rows of lines by store, rice 4, salt 1.
    const ReportAnswer all = Run(MostActive);
    EXPECT_THAT(all.Texts("Mat_NAme"), ElementsAre("Oil", "Rice", "Salt"));
    EXPECT_THAT(all.Numbers("TotalInAmount"), ElementsAre(152, 50, 8));
    EXPECT_THAT(all.Numbers("TotalOutAmount"), ElementsAre(59, 20, 0));
    EXPECT_THAT(all.Numbers("mat_ammount"), ElementsAre(93, 30, 8));

    const QList<std::tuple<int, int, QStringList>> rankings{
        {4, 3, {"Oil", "Rice", "Salt"}}, {3, 5, {"Oil", "Rice", "Salt"}}, {2, 1, {"Oil"}}, {0, 0, {}}};
    for (const auto& [measure, count, names] : rankings) {
        EXPECT_EQ(Run(MostActive, {{"Cb_MostActiveItemsBy", measure}, {"SP_RecCount", count}}).Texts("Mat_NAme"),
                  names);
    }
    // Only oil moved at Van.
    const ReportAnswer van = Run(MostActive, {{"Fram_Store", Van}});
    EXPECT_THAT(van.Texts("Mat_NAme"), ElementsAre("Oil"));
    EXPECT_THAT(van.Numbers("TotalInAmount"), ElementsAre(30));
    EXPECT_THAT(van.Numbers("TotalOutAmount"), ElementsAre(13));
    EXPECT_THAT(van.Numbers("mat_ammount"), ElementsAre(93)) << "the balance is of every store of the branch";

    LoginAs(company.AddUser({.Stores = {Van}}));
    EXPECT_THAT(Run(MostActive).Numbers("mat_ammount"), ElementsAre(17));
}

TEST_F(ItemStatistics, StagnantItemsAreThoseNotSold)
{
    const ReportAnswer all = Run(Stagnant);
    EXPECT_THAT(all.Texts("Mat_NAme"), ElementsAre("Salt"));
    EXPECT_THAT(all.Numbers("Amount"), ElementsAre(8));
    EXPECT_THAT(all.Numbers("Total"), ElementsAre(24));

    // Van sold oil but never rice or salt, and holds none of them.
    const ReportAnswer van = Run(Stagnant, {{"Fram_Store", Van}});
    EXPECT_THAT(van.Texts("Mat_NAme"), ElementsAre("Rice", "Salt"));
    EXPECT_THAT(van.Numbers("Amount"), ElementsAre(0, 0));
    EXPECT_THAT(Run(Stagnant, {{"Fram_Store", Van}, {"ch_ShowZeroItem", false}}).Rows(), IsEmpty());

    // Every kind of line: all moved; none: nothing did.
    EXPECT_THAT(Run(Stagnant, {{"Frm_Bills", ""}}).Texts("Mat_NAme"), ElementsAre("Oil", "Rice", "Salt"));
    EXPECT_THAT(Run(Stagnant, {{"DTP_From", Day(2024, 3, 11)}}).Numbers("Amount"), ElementsAre(93, 30, 8));

    LoginAs(company.AddUser({.Denied = {Privilege::ShowCostPrices}, .Stores = {Van}}));
    const ReportAnswer restricted = Run(Stagnant, {{"DTP_From", Day(2024, 3, 11)}});
    EXPECT_THAT(restricted.Numbers("Amount"), ElementsAre(17, 0, 0));
    EXPECT_TRUE(restricted.Column("Total").isEmpty());
    for (const QJsonValue& row : restricted.Rows())
        EXPECT_EQ(row.toObject()["Total"].toDouble(), 0);
}

TEST_F(ItemStatistics, StagnantItemsByColourAreTheColoursNotSold)
{
    // The oil that Main holds is red; the red was never sold, only the oil without a colour.
    const int red = company.Insert("mat_specdef", "msd_name = 'Red'");
    Db.Execute(
        Sql("update mat_balancing set mat_colorid = {} where mat_id = {} and storage_id = {}", red, Oil.Id, Main));
    TBC_Options& options = *session.Options;
    options.EnabelMultiItemSpecification = options.ThereISColor = true;
    const ReportAnswer colours = Run(Stagnant, {{"ch_GroupBy", "0"}});
    EXPECT_THAT(colours.Texts("Mat_NAme"), ElementsAre("Oil", "Salt"));
    EXPECT_THAT(colours.Texts("Mcolor"), ElementsAre("Red", ""));
    EXPECT_THAT(colours.Numbers("Amount"), ElementsAre(76, 8));
}

TEST_F(ItemStatistics, ThePeriodsAgreeWithTheGroupBalance)
{
    const ControlValues march{{"DTP_From", Day(2024, 3, 1)}, {"DTP_To", Day(2024, 3, 20)}, {"Cb_Ut", 1}};
    const ReportAnswer balance = Run(GroupBalance, march + ControlValues{{"Cb_ShowOptions", "3"}});
    // Days of three: seven periods, of which the in and out add up to the group balance's.
    const ReportAnswer periods = Run(Comparison, march + ControlValues{{"cboEvery", 0}, {"edtEvery", 3}});
    for (const QString name : {"Oil", "Rice", "Salt"}) {
        SCOPED_TRACE(name.toStdString());
        double in = 0, out = 0;
        for (int i = 0; i < 7; ++i) {
            in += Of(periods, name, QString("AccPeriod%1in").arg(i));
            out += Of(periods, name, QString("AccPeriod%1out").arg(i));
        }
        EXPECT_EQ(in, Of(balance, name, "net_inAmount"));
        EXPECT_EQ(out, Of(balance, name, "net_outAmount"));
        EXPECT_EQ(Of(periods, name, "AccPeriod6All"), Of(balance, name, "All_Amount"));
    }
    EXPECT_EQ(Of(periods, "Oil", "AccPeriod0in"), 150);  // the 1st to the 3rd, the transfer's arrival too
    EXPECT_EQ(Of(periods, "Oil", "AccPeriod2out"), 2);   // the 7th to the 9th: 4 sold, 2 of them back
    EXPECT_EQ(Of(periods, "Oil", "OldBal"), 0);
    EXPECT_TRUE(periods.Column("AccPeriod7in").isEmpty());

    // The length reads "period every".
    TBC_Report form(session, Comparison);
    form.get_param_search();
    EXPECT_EQ(form.json.GetControl("edtEvery")->ControlCaption, session.Text(514_tag) + " " + session.Text(2186_tag));
}

TEST_F(ItemStatistics, ThePeriodsFollowTheDatesOfTheChosenPeriod)
{
    // A length of 0 is one day; yesterday is one period, in the header as in the figures.
    const ReportAnswer yesterday = Run(Comparison, {{"DTP_From", Day(2024, 3, 1)},
                                                    {"cboEvery", 0},
                                                    {"edtEvery", 0},
                                                    {"frm_period", Period::Yesterday},
                                                    {"Cb_Ut", 1},
                                                    {"Fram_Mat", Oil.Id}});
    EXPECT_FALSE(yesterday.Column("AccPeriod0All").isEmpty());
    EXPECT_TRUE(yesterday.Column("AccPeriod1in").isEmpty());
    EXPECT_THAT(yesterday.Numbers("OldBal"), ElementsAre(93));
    EXPECT_THAT(yesterday.Numbers("AccPeriod0All"), ElementsAre(93));
    // Days since New Year 2023 would be 445 periods, more than a result can show.
    EXPECT_REFUSED(Run(Comparison, {{"DTP_From", Day(2023, 1, 1)}, {"cboEvery", 0}}), 1731);

    // Counting lines: one column for each day and one for them all.
    const ReportAnswer lines = Run(Comparison, {{"DTP_From", Day(2024, 3, 1)},
                                                {"DTP_To", Day(2024, 3, 4)},
                                                {"cboEvery", 0},
                                                {"Cb_CompareBy", 3},
                                                {"Fram_Mat", Oil.Id}});
    EXPECT_THAT(lines.Numbers("AccPeriod2"), ElementsAre(2)) << "the transfer at each store";
    EXPECT_THAT(lines.Numbers("AllSum"), ElementsAre(5));
    // The gifts alone: the 2 of the 4th.
    const ReportAnswer gifts = Run(Comparison, {{"DTP_From", Day(2024, 3, 1)},
                                                {"DTP_To", Day(2024, 3, 4)},
                                                {"cboEvery", 0},
                                                {"Cb_CompareBy", 2},
                                                {"Cb_Ut", 1},
                                                {"Fram_Mat", Oil.Id}});
    EXPECT_THAT(gifts.Numbers("AccPeriod3out"), ElementsAre(2));
    EXPECT_THAT(gifts.Numbers("AccPeriod3All"), ElementsAre(-2));

    // A clerk of the van sees its oil alone.
    LoginAs(company.AddUser({.Stores = {Van}}));
    const ReportAnswer van = Run(Comparison, {{"DTP_From", Day(2024, 3, 1)}, {"Cb_Ut", 1}});
    EXPECT_THAT(van.Texts("Mat_NAme"), ElementsAre("Oil"));
    EXPECT_THAT(van.Numbers("AccPeriod0All"), ElementsAre(17));
}

TEST_F(ItemStatistics, TheCostCentreIsTheBills)
{
    // The salt's bill has the centre; a line of the box sale has it as well, but not its bill.
    const int centre = company.AddCostCentre();
    Db.Execute(Sql("update bill set cc_id = {} where Bill_ID = {}", centre, SaltPurchase));
    Db.Execute(Sql("update bill_detail set bd_ccid = {} where Bill_ID = {}", centre, BoxSale));
    const ControlValues chosen{{"Frm_cc", centre}};
    for (const int report : {Statistics, MostActive, Comparison}) {
        SCOPED_TRACE(report);
        EXPECT_THAT(Run(report, chosen).Texts("Mat_NAme"), ElementsAre("Salt"));
    }
    // Of the purchases, only the salt's has the centre.
    const int purchases =
        Db.Query(Sql("select Bill_Type_ID from bill where Bill_ID = {}", SaltPurchase)).RowAt(0)[0].AsInteger();
    EXPECT_THAT(Run(Stagnant, chosen + ControlValues{{"Frm_Bills", QString::number(purchases)}}).Texts("Mat_NAme"),
                ElementsAre("Oil", "Rice"));
}

}  // namespace

// A sale of salt at no price, whose bill adds 2: with no priced line, the addition falls to the salt, which books it.
// The line and the item's header show the 2 that it booked, as the profit per item does, to a clerk who may not see
// costs too, since a sale's prices give none away.
TEST_F(ItemStatistics, ALineAtNoPriceShowsWhatItsBillBookedForIt)
{
    auto sale = company.NewBill(Template::SalesBill, Samir, {{Salt, 2, 0}});
    sale->SetBillAdd(2);
    const int id = SaveBill(20, std::move(sale));
    const auto shown = [&] {
        std::map<QString, double> totals;
        for (const QJsonValue& row : Run(Statistics, {{"Cb_SearchDepth", 1}, {"Fram_Mat", Salt.Id}}).Rows()) {
            const QString bill = row.toObject()["Bill_ID"].toString();
            if (bill == "0" || bill.toInt() == id)
                totals[bill == "0" ? "header" : "line"] = row.toObject()["Total"].toDouble();
        }
        return totals;
    };
    // The header adds the purchase of 8 at 3 to it.
    EXPECT_THAT(shown(), ElementsAre(Pair("header", 26), Pair("line", 2)));
    EXPECT_EQ(Of(Run(685), "Salt", "NetSellpr"), 2);

    LoginAs(company.AddUser({.Denied = {Privilege::ShowCostPrices}}));
    EXPECT_THAT(shown(), ElementsAre(Pair("header", 2), Pair("line", 2)));
    EXPECT_EQ(Of(Run(685), "Salt", "NetSellpr"), 2);

    // A user below the sales type's level sees no price of it, and so neither what it booked, in either report.
    Db.Execute(Sql("update bill_type set per_level = 5 where BType_ID = {}", Template::SalesBill));
    LoginAs(company.AddUser({.Level = 4}));
    EXPECT_THAT(shown(), ElementsAre(Pair("header", 24), Pair("line", 0)));
    EXPECT_EQ(Of(Run(685), "Salt", "NetSellpr"), 0);
}

// Salt sold in dollars at 3.75, 2 at 4.00 less 10 % of its own, beside 1 at 4.00 less 1.00 at home: every figure of a
// line and of the header is in the company's currency, so that a dollar line shows 15.00 a piece, 3.00 off and 27.00,
// and the header adds the 3.00 and the 1.00 off to 4.00, as it adds the values.
TEST_F(ItemStatistics, ALineInAnotherCurrencyShowsItsFiguresInTheCompanysCurrency)
{
    const int dollar = company.AddCurrency({.Rate = 3.75});
    auto abroad = company.NewBill(Template::SalesBill, Samir);
    abroad->Setcur_id(dollar);
    company.AddLine(*abroad, {.Material = Salt, .Quantity = 2, .Price = 4, .DiscountPercent = 10});
    const int inDollars = SaveBill(20, std::move(abroad));
    auto home = company.NewBill(Template::SalesBill, Samir, {{Salt, 1, 4}});
    home->bill_detailsList->GetItem(0).SetMatDiscount(1);
    const int atHome = SaveBill(20, std::move(home));
    // A rate of the bill's day does not move it: the bill booked at its own.
    company.Insert("Currency_Bulletin",
                   Sql("cb_curid = {}, cb_CurEqaul = 4, cb_Sdate = '2000-01-01', cb_Edate = '2100-12-31'", dollar));

    const auto read = [&] {
        std::map<QString, QJsonObject> rows;
        for (const QJsonValue& row : Run(Statistics, {{"Cb_SearchDepth", 1}, {"Fram_Mat", Salt.Id}}).Rows()) {
            const int bill = row.toObject()["Bill_ID"].toString().toInt();
            if (bill == 0 || bill == inDollars || bill == atHome)
                rows[bill == 0 ? "header" : bill == inDollars ? "dollars" : "home"] = row.toObject();
        }
        return rows;
    };
    std::map<QString, QJsonObject> rows = read();
    ASSERT_EQ(rows.size(), 3);
    const QJsonObject& line = rows["dollars"];
    EXPECT_DOUBLE_EQ(line["Price"].toDouble(), 15);
    EXPECT_DOUBLE_EQ(line["Discount"].toDouble(), 3);
    EXPECT_DOUBLE_EQ(line["DiscountPer"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(line["Total"].toDouble(), 27);
    EXPECT_DOUBLE_EQ(rows["home"]["Price"].toDouble(), 4);
    EXPECT_DOUBLE_EQ(rows["home"]["Discount"].toDouble(), 1);
    EXPECT_DOUBLE_EQ(rows["home"]["Total"].toDouble(), 3);
    // The header adds the purchase of 8 at 3, which has no discount, to the two sales.
    EXPECT_DOUBLE_EQ(rows["header"]["Discount"].toDouble(), 4);
    EXPECT_DOUBLE_EQ(rows["header"]["Total"].toDouble(), 24 + 27 + 3);
    EXPECT_NEAR(rows["header"]["DiscountPer"].toDouble(), 4 * 100.0 / (24 + 30 + 4), 0.005);

    // A user below the sales type's level sees none of the three.
    Db.Execute(Sql("update bill_type set per_level = 5 where BType_ID = {}", Template::SalesBill));
    LoginAs(company.AddUser({.Level = 4}));
    rows = read();
    ASSERT_EQ(rows.count("dollars"), 1);
    for (const char* field : {"Price", "Discount", "Total"})
        EXPECT_DOUBLE_EQ(rows["dollars"][field].toDouble(), 0) << field;
}
