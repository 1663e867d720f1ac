#include "session/options/Options.h"
#include "support/Bills.h"
#include "support/ReportLedger.h"

using namespace testing;

namespace {

class StockQuantities : public ReportLedger
{
protected:
    ReportAnswer Quantities(const ControlValues& values = {}) { return RunReport(session, 13, values); }
    QList<double> Balances(const ControlValues& values = {}) { return Quantities(values).Numbers("St_AAmount"); }
    ReportAnswer List(const ControlValues& values = {}) { return RunReport(session, 710, values); }
};

TEST_F(StockQuantities, BothAgreeWithTheStoredBalances)
{
    const ReportAnswer answer = Quantities();
    EXPECT_THAT(answer.Texts("Material_aname"), ElementsAre("Oil", "Oil", "Rice"));
    EXPECT_THAT(answer.Numbers("St_AAmount"), ElementsAre(76, 17, 30));
    EXPECT_THAT(answer.Numbers("St_AAmount"),
                ElementsAre(company.Stock(Oil, Main), company.Stock(Oil, Van), company.Stock(Rice)));
    EXPECT_THAT(List().Numbers("mat_ammount"), ElementsAre(93, 30));
    EXPECT_THAT(List({{"Fram_Store", Van}}).Numbers("mat_ammount"), ElementsAre(17));
}

TEST_F(StockQuantities, AnyGroupingAddsUpWithEachMaterialInItsOwnUnit)
{
    for (const char* grouping : {"", "0", "1", "2", "4", "5", "12", "0,1,2,4,5,12"}) {
        SCOPED_TRACE(grouping);
        EXPECT_THAT(Quantities({{"ch_GroupBy", grouping}}).Total("St_AAmount"), Optional(123));
        EXPECT_THAT(Quantities({{"ch_GroupBy", grouping}, {"Cb_Ut", 2}}).Total("St_AAmount"), Optional(39.3));
    }
    EXPECT_THAT(Balances({{"ch_GroupBy", ""}}), ElementsAre(123));
    EXPECT_THAT(Balances({{"ch_GroupBy", "1"}}), ElementsAre(93, 30));
}

TEST_F(StockQuantities, ThePeriodSplitsTheLinesAndOpeningStockCanStandApart)
{
    const auto oil = [&](const ControlValues& more) {
        const ReportAnswer answer = Quantities(ControlValues{{"F_Material", Oil.Id},
                                                             {"F_Storage", Main},
                                                             {"DTP_From", Day(2024, 3, 4)},
                                                             {"DTP_To", Day(2024, 3, 8)}} +
                                               more);
        QList<double> figures;
        for (const char* field : {"St_beginAMount", "St_BInAmount", "St_BOutAmount", "St_BAmount", "St_InAmount",
                                  "St_OutAmount", "St_Amount", "St_AAmount"})
            figures << answer.Numbers(field);
        return figures;
    };
    EXPECT_THAT(oil({}), ElementsAre(0, 120, 30, 90, 2, 16, -14, 76));
    EXPECT_THAT(oil({{"DTP_To", Day(2024, 3, 7)}}), ElementsAre(0, 120, 30, 90, 0, 16, -16, 74));
    EXPECT_THAT(oil({{"Ch_withoutPrev", true}}), ElementsAre(0, 0, 0, 0, 2, 16, -14, -14));

    Db.Execute(Sql("update bill_type set BType_WorkAsBeginBalance = 'Y' where BType_ID = {}", Template::PurchaseBill));
    EXPECT_THAT(oil({{"Ch_GetBeginAmount", true}}), ElementsAre(120, 0, 30, 90, 2, 16, -14, 76));
}

TEST_F(StockQuantities, FiltersNarrowTheLines)
{
    const QList<std::pair<ControlValues, QList<double>>> cases{
        {{{"F_Class", Grain}}, {30}},
        {{{"F_Client", Samir.Id}}, {-14, -3, -5}},
        {{{"Fram_ClientGroup", Wholesale}}, {-10, -10}},
        {{{"Frame_Del", Omar}}, {-10, -10}},
        {{{"Cb_GiftMat", 1}}, {78, 17, 30}},
        {{{"Cb_GiftMat", 2}, {"Ch_zeromat", true}}, {-2}},
        {{{"Frm_Bills", QString::number(Template::PurchaseBill)}}, {120, 50}},
        {{{"Frm_Bills", ""}}, {}},
        {{{"cb_show", 2}}, {}},
        {{{"F_Material", Rice.Id}, {"F_MultiSelect1", QString::number(Oil.Id)}}, {30, 76, 17}},
        {{{"chk_IgnorEmptyItems", true}}, {76, 17, 30, 0}},
    };
    for (const auto& [values, balances] : cases)
        EXPECT_EQ(Balances(values), balances) << values.first().first.toStdString();
}

TEST_F(StockQuantities, ABalanceBreaksIntoUnitsWithinEachGroup)
{
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .Units = {{"Pack", 6}, {"Case", 20}}});
    SaveBill(11, company.NewPurchase(Supplier, {{tea, 53.5, 1}}));
    EXPECT_THAT(Balances({{"ch_GroupBy", "3,2"}}), ElementsAre(7, 6, 1, 7, 30, 2, 2, 1.5));
    EXPECT_THAT(Balances({{"ch_GroupBy", "3"}, {"Ch_zeromat", true}, {"DTP_To", Day(2024, 3, 3)}}),
                ElementsAre(12, 50));

    Db.Execute(Sql("update bill_detail set m_sn = if(Bill_ID = {}, 'A', 'B')", FirstPurchase));
    EXPECT_THAT(Balances({{"ch_GroupBy", "3,5"}, {"F_Material", Oil.Id}, {"DTP_To", Day(2024, 3, 4)}}),
                ElementsAre(10, 0, 0, 8));
    Db.Execute("update bill_detail set m_sn = ''");
}

TEST_F(StockQuantities, StatisticsQuantitiesTakeNoUnitFactor)
{
    Db.Execute("update bill_detail set Statistics_Amount = Amount * 2");
    const ControlValues inBoxes{{"ch_GroupBy", ""}, {"F_Material", Oil.Id}, {"Cb_Ut", 2}};
    EXPECT_THAT(Quantities(inBoxes).Numbers("Sat_AAmount"), ElementsAre(190));
    EXPECT_THAT(Balances(inBoxes + ControlValues{{"CH_StatisticsUT", true}}), ElementsAre(190));
    Db.Execute("update bill_detail set Statistics_Amount = 0");
}

TEST_F(StockQuantities, GroupsByWhatTheCompanyKeepsOnItsLines)
{
    company.AddBranch({.Name = "North"});
    company.Insert("mat_sections", "Sec_Name = 'Batch'");
    LoginAsAdmin();
    auto& options = *session.Options;
    options.EnabelMultiItemSpecification = options.ThereISColor = options.ISThereMeasurementUnit = true;
    options.IsThereMatSeciotns = true;
    const int red = company.Insert("mat_specdef", "msd_name = 'Red'");
    Db.Execute(Sql("update bill_detail set bd_colorid = {}, m_length = 1.5, m_count = 4, mat_col = 'X~~~~~' "
                   "where Bill_ID = {}",
                   red, DollarPurchase));

    const ReportAnswer answer = Quantities({{"ch_GroupBy", "0,6,10,11"}});
    EXPECT_THAT(answer.Numbers("St_AAmount"), ElementsAre(73, 20, 30));
    for (const auto& [field, text] :
         {std::pair{"Mcolor", "Red"}, {"m_length", "1.5"}, {"m_count", "4"}, {"Mat_Col1", "X"}})
        EXPECT_EQ(answer.Texts(field).value(1), text);
    EXPECT_THAT(answer.Texts("br_name"), Each(Ne("")));
    EXPECT_THAT(Balances({{"frm_color", red}}), ElementsAre(20));
    EXPECT_THAT(Balances({{"ch_GroupBy", "2,11"}, {"chk_IgnorEmptyItems", true}}), ElementsAre(106, 0, 17, 0));
    EXPECT_THAT(Balances({{"ch_GroupBy", "3,6,10,11"}, {"Ch_zeromat", true}}), ElementsAre(7, 3, 2, 30));

    options.MatSecAsVariableut = true;
    EXPECT_THAT(Balances({{"ch_GroupBy", "0"}}), ElementsAre(93, 30));
    Db.Execute("update bill_detail set bd_colorid = 0, mat_col = null");
}

TEST_F(StockQuantities, TheListHasTheMaterialsThatMovedAndTheirBalanceOfToday)
{
    company.AddMaterial({.Name = "Salt"});
    const ControlValues noDates{{"DTP_From", 0}, {"DTP_To", 0}};
    EXPECT_THAT(List(noDates).Texts("Mat_NAme"), ElementsAre("Oil", "Rice", "Salt"));
    EXPECT_THAT(List({{"DTP_From", Day(2024, 3, 9)}}).Numbers("mat_ammount"), ElementsAre(30));
    EXPECT_THAT(List({{"Cb_BillPayType", 1}}).Texts("Mat_NAme"), ElementsAre("Oil"));

    const ReportAnswer inBoxes = List({{"Cb_Ut", 3}});
    EXPECT_THAT(inBoxes.Numbers("mat_ammount"), ElementsAre(9.3, 30));
    EXPECT_THAT(inBoxes.Numbers("Ut_Sell_Price"), ElementsAre(100, 4));

    Db.Execute("update units set Ut_Def = 3");
    EXPECT_THAT(List().Numbers("mat_ammount"), ElementsAre(93, 30));
}

TEST_F(StockQuantities, AUserSeesOnlyHisStoresClassesAndPrices)
{
    LoginAs(company.AddUser({.Denied = {435}, .Stores = {Van}}));
    EXPECT_THAT(Balances(), ElementsAre(17));
    EXPECT_THAT(Balances({{"chk_IgnorEmptyItems", true}}), ElementsAre(17, 0));
    EXPECT_THAT(List().Numbers("mat_ammount"), ElementsAre(17));
    EXPECT_THAT(List().Numbers("Ut_BuyPrice"), ElementsAre(0));
    EXPECT_THAT(List().Numbers("Ut_Sell_Price"), ElementsAre(10));

    LoginAs(company.AddUser({.Classes = {Grain}}));
    EXPECT_THAT(Balances(), ElementsAre(30));
    EXPECT_THAT(List().Texts("Mat_NAme"), ElementsAre("Rice"));
}

}  // namespace
