#include "support/StockTest.h"

namespace {

using NameLookups = StockTest;
using S = TBc_StorFunctions;

// A wrong table or column would raise.
TEST_F(NameLookups, AMissingRowHasNoName)
{
    UseEnglish();
    for (const auto lookup : {&S::GetIndustryCardName,
                              &S::GetBtypeName,
                              &S::UserPerTempName,
                              &S::GetPosName,
                              &S::GetAssetClassName,
                              &S::GetAssetName,
                              &S::GetGarsonName,
                              &S::GetSectionName,
                              &S::GetCustReportName,
                              &S::GetSelectQuestionName,
                              &S::GetCustomPaymentName,
                              &S::GetCustomFieldsGroupName,
                              &S::GetStoragename,
                              &S::GetDriverName,
                              &S::GetPeriodname,
                              &S::Getcollationname,
                              &S::GetOrdername,
                              &S::GetUtName,
                              &S::GetStorageKeeper,
                              &S::GetModifierTemplateName,
                              &S::GetClientGroupName,
                              &S::GetMatServiceName,
                              &S::GetTbCode,
                              &S::GetTbSectionName,
                              &S::GetUserName,
                              &S::GetMatGroupName,
                              &S::GetPocketName,
                              &S::GetEmailReportName,
                              &S::GetBankGroupName,
                              &S::GetTaskSchedulername,
                              &S::GetReplicationServername,
                              &S::GetDelWayename,
                              &S::GetDelTargetname,
                              &S::GetDriverTargetname,
                              &S::GetClientTargetname,
                              &S::GetMatRepricename,
                              &S::GetSyncname,
                              &S::GetCalcUtName,
                              &S::GetPosOfferName,
                              &S::GetClientMail,
                              &S::GetCostCenterName,
                              &S::GetBNtypeName,
                              &S::GetHotelResClientRoom,
                              &S::GetDelName})
        EXPECT_EQ((stock.*lookup)(9999), "");
    EXPECT_EQ(stock.GetBankName(9999).Name, "");
    EXPECT_EQ(stock.GetInsuranceCompName(9999).Name, "");
    EXPECT_EQ(stock.GetAssetLocationName(9999).Name, "");
    EXPECT_EQ(stock.GetTransactionActivity("it's", 1, 1).ADateTime, "");
    EXPECT_EQ(stock.GetClassColor(9999), 0);
    EXPECT_EQ(stock.GetMatCode(9999), "0");
    EXPECT_EQ(stock.GetMatClasslist(9999), IdList{0});
}

TEST_F(NameLookups, NamesFollowLanguageAndLevel)
{
    const int secret = company.AddCostCentre({.Name = "Secret", .Level = 2});
    const int son = company.AddClass({.Father = Template::GeneralClass});
    company.AddDelegate();
    EXPECT_EQ(stock.GetBtypeName(Template::SalesBill), "مبيعات");
    UseEnglish();
    EXPECT_EQ(stock.GetBtypeName(Template::SalesBill), "Sales");
    EXPECT_EQ(stock.GetBNtypeName(0), "Journal entry");
    EXPECT_EQ(stock.GetMatname(rice, true), stock.GetMatCode(rice) + " Rice");
    EXPECT_EQ(stock.GetClassname(Template::GeneralClass, true), "1-General materials");
    EXPECT_THAT(stock.GetClassSerieslist(QString::number(son)), testing::UnorderedElementsAre(1, son));
    EXPECT_EQ(stock.GetDelByUserId(0), 0);

    EXPECT_EQ(stock.GetCostCenterName(secret), "Secret");
    LoginAs(company.AddUser({.Level = 1}));
    EXPECT_EQ(stock.GetCostCenterName(secret), "");
}

TEST_F(NameLookups, DocumentsAndClientsHaveCaptions)
{
    UseEnglish();
    const TestClient huda = company.AddClient({.Name = "Huda", .Set = "pr_type = 3"});
    Db.Execute(
        Sql("update client_accs set Client_acc_Type = 'cash'; update bill set Client_AccId = {}", huda.AccountLink));
    const int type = company.Insert("or_type", "Ortype_Name = 'Order', ortype_io = -1");
    const int order =
        company.Insert("cust_or", Sql("Order_Type = {}, order_id = 7, Client_accid = {}", type, huda.AccountLink));

    EXPECT_EQ(stock.GetOrderN(order).Caption, "Order cash Huda " + session.Text(249_tag) + " 7");
    EXPECT_EQ(stock.GetBillN(ledger.BoxSale).Caption, "Sales :2");
    EXPECT_EQ(stock.GetBillN(ledger.BoxSale, {.WithClientInfo = true}).Caption,
              "Sales " + session.Text(3764_tag) + "cash Huda :2");
    Options().AutoPostPosBills = false;
    EXPECT_EQ(stock.GetBillN(ledger.BoxSale, {.ABills_UsePOsBills = true}).Caption, "");
    Options().AutoPostPosBills = true;
    EXPECT_EQ(stock.GetBillN(ledger.BoxSale, {.ABills_UsePOsBills = true}).Bill_type, -1);

    const ClientInfo info = stock.GetClientName(huda);
    EXPECT_EQ(std::tie(info.ClientName, info.ClientAccID, info.PrType, info.CLientManipulateId, info.SpecialPriceId),
              std::tuple("Huda", huda.Account, 3, huda.AccountLink, ""));
    EXPECT_EQ(stock.GetClientName(huda, huda.AccountLink).CLientManipulateCap, session.Text(1715_tag) + " cash :");
    EXPECT_EQ(stock.GetPayTypeInfo(1).ptaccid, Template::Cash);
}

TEST_F(NameLookups, CodesHaveTheirCaptions)
{
    UseEnglish();
    const auto text = [&](Tag tag) { return session.Text(tag); };
    const struct
    {
        QString Caption, Expected;
    } cases[] = {
        {stock.GetUnitDefCap(1), text(394_tag)},
        {stock.GetUnitDefCap(3), text(3273_tag)},
        {stock.GetUnitDefCap(0), ""},
        {stock.getoperationkindname(2), text(2138_tag)},
        {stock.getoperationkindname(0), text(3038_tag)},
        {stock.getoperationkindname(9), text(3038_tag)},
        {stock.GetBarcodeFieldName(1), text(275_tag)},
        {stock.GetBarcodeFieldName(22), text(4801_tag)},
        {stock.GetBarcodeFieldName(23), ""},
        {stock.GetVatStatCap(0), text(3754_tag)},
        {stock.GetVatStatCap(3), text(431_tag)},
        {stock.GetVatStatCap(4), ""},
    };
    for (const auto& [caption, expected] : cases)
        EXPECT_EQ(caption, expected);
    Options().Res_AskFastFoodKind = false;
    EXPECT_EQ(stock.getoperationkindname(2, true), "");

    EXPECT_EQ(stock.GetMatClassID(ledger.Oil), Template::GeneralClass);
    EXPECT_FALSE(stock.IsProducedMaterial(ledger.Oil));
    Db.Execute(Sql("update material set is_pr = 'Y' where Material_id = {}", ledger.Oil.Id));
    EXPECT_TRUE(stock.IsProducedMaterial(ledger.Oil));
    EXPECT_FALSE(stock.IsProducedMaterial(9999));
}

TEST_F(NameLookups, InsuranceSectionsAndAddresses)
{
    const int insurer = company.Insert("insurance_comp", "inscomp_name = 'Aman'");
    const int cover = company.Insert("insurance_class", Sql("ic_inscomp_id = {}, ic_Name = 'A'", insurer));
    Db.Execute(Sql("insert into insurance_class_det values ({}, {}, 2, 20), ({}, {}, 1, 50)", cover,
                   Template::GeneralClass, cover, rice.Id));
    EXPECT_EQ(stock.GetInsuranceCompNameWithLCalss(0, 0).Caption, "Aman A");
    EXPECT_EQ(stock.GetMatInsurance(rice, cover), 50);
    EXPECT_EQ(stock.GetMatInsurance(ledger.Oil, cover), 20);

    company.Insert("mat_sections", "Sec_Name = 'Lot', Sec_Type = 'S'");
    EXPECT_EQ(stock.GetAddMatSec().first().Col_Name, "Mat_Col1");
    Options().MatSecAsVariableut = true;
    EXPECT_TRUE(stock.GetAddMatSec().isEmpty());
    EXPECT_EQ(stock.GetAddMatSec(true).first().Col_Type, "N");

    const QString text = stock.MakeClientDelivaryAddress({"", " S ", "R", "D", {"", "floor", "door"}});
    EXPECT_EQ(text, "S - R - D - floor - door");
    EXPECT_EQ(stock.GetClientDelivaryAddressDetails(text, 2), (DeliveryAddress{"S", "R", "D", "floor", {"door", ""}}));
}

}  // namespace
