#include "support/Bills.h"

namespace {

class StoredBill : public SessionTest
{
protected:
    TestClient client = company.AddClient();
    TestMaterial oil = company.AddMaterial({.Units = {{"Box", 12}}});
};

TEST_F(StoredBill, ASavedBillLoadsAsItWas)
{
    const int north = company.AddStore(), dollar = company.AddCurrency({.Rate = 4});
    company.NewPurchase(0, {{.Material = oil, .Quantity = 100, .Price = 10, .Store = north}})->SaveData();
    auto bill = company.NewSale(client);
    bill->SetStorId(north);
    bill->Setcur_id(dollar);
    bill->SetNotes("By the back door");
    bill->SetOperation_Kind(OperationKind::Delivery);
    bill->DelivryRec.Bdel_value = 2.5;
    company.AddLine(*bill, {.Material = oil, .Quantity = 2, .Price = 50, .DiscountPercent = 10, .Unit = 1});
    bill->SetBillDiscount(10);
    bill->SetPayment_Val(30);
    ASSERT_TRUE(bill->SaveData());

    auto loaded = company.NewPurchase(0);
    ASSERT_TRUE(loaded->LoadBill(bill->bill_id));
    const auto header = [](const TestCompany::Bill& of) {
        QJsonObject json = of->AsMereonJson()["billdata"].toObject();
        json.remove("dateHour");
        json.remove("dateMinute");
        return QJsonDocument(json).toJson().toStdString();
    };
    EXPECT_EQ(header(loaded), header(bill));
    EXPECT_AMOUNT(loaded->Remain_Val(), 50);
    EXPECT_AMOUNT(loaded->DelivryRec.Bdel_value, 2.5);
    EXPECT_FALSE(loaded->GetBillStat(false));
    EXPECT_AMOUNT(loaded->BillTotalRemainToPay(), 50);

    EXPECT_FALSE(loaded->LoadBill(9999));
    EXPECT_EQ(loaded->bill_id, 0);
    EXPECT_AMOUNT(loaded->BillTotal(), 0);
}

TEST_F(StoredBill, ABillMadeFromOthersKeepsItsOwnIdentity)
{
    const int orders = company.AddBillType({.Set = "BType_Has_Store = 0, BType_Has_Bond = 0"});
    const int deliveries = company.AddBillType(
        {.Set = Sql("btype_refbills = {}, BType_refmultiref = 'Y'", IdList{orders}.ToQuotedText())});
    LoginAsAdmin();
    company.NewPurchase(0, {{oil, 100, 10}})->SaveData();
    auto first = company.NewBill(orders, client, {{oil, 3, 20}}),
         second = company.NewBill(orders, client, {{oil, 2, 25}});
    ASSERT_TRUE(first->SaveData() && second->SaveData());

    auto delivery = company.NewBill(deliveries, 0);
    const QString uuid = delivery->bill_uuid;
    IntArray drawnOn;
    ASSERT_TRUE(delivery->LoadRef({first->bill_id, second->bill_id}, drawnOn));
    EXPECT_FALSE(delivery->LoadRef({first->bill_id, second->bill_id}, drawnOn));
    EXPECT_EQ(delivery->bill_id, 0);
    EXPECT_EQ(delivery->bill_uuid, uuid);
    EXPECT_EQ(delivery->CashAcc(), client.Account);
    EXPECT_AMOUNT(delivery->BillTotal(), 110);

    auto typedIn = company.NewBill(deliveries, client, {{oil, 5, 20}});
    ASSERT_TRUE(typedIn->FindMaterialRefList());
    EXPECT_THAT(typedIn->BillOriginList->BillOriginList,
                testing::UnorderedElementsAre(first->bill_id, second->bill_id));
    ASSERT_TRUE(typedIn->SaveData());
    ASSERT_EQ(first->GetSubBillsList().Bills.size(), 1);
    EXPECT_EQ(first->GetSubBillsList().Bills[0].bill_id, typedIn->bill_id);
}

TEST_F(StoredBill, AClientWithOverduePaymentsIsRefused)
{
    const auto slowPayer = company.AddClient({.Set = "client_pc_count = 3"});
    const int type = company.AddBillType({.Set = "BType_pc_enable = 'Y', BType_Has_Store = 0"});
    const auto sell = [&](int daysAgo) {
        auto bill = company.NewBill(type, slowPayer, {{oil, 1, 10}});
        bill->SetMovement_Date(Today().AddDays(-daysAgo));
        ASSERT_TRUE(bill->SaveData({.CheckDataVaildation = false}));
    };
    session.Options->PreventBillWhenthereMatu = true;
    sell(1);
    EXPECT_TRUE(company.NewSale(slowPayer)->ClientValidation(true));
    sell(5);
    EXPECT_REFUSED(company.NewSale(slowPayer)->ClientValidation(true), 1324);
    // A rule of the company: what the user may not see of the client's books counts all the same.
    const int elsewhere = company.AddStore();
    LoginAs(company.AddUser({.Accounts = {slowPayer.Account}, .Stores = {elsewhere}}));
    session.Options->PreventBillWhenthereMatu = true;
    EXPECT_REFUSED(company.NewSale(slowPayer)->ClientValidation(true), 1324);
}

TEST_F(StoredBill, TableRowPointsAndCommissionAreWrittenOnceOverAnEdit)
{
    TBC_Options& options = *session.Options;
    options.AutoPostPosBills = true;
    options.GroupPointasPerOfBill = options.CalcDelPercentFrmNetPrice = false;
    options.TaxAccId = company.AddAccount();
    const auto tea = company.AddMaterial({.Set = "Material_Point = 2"});
    company.NewPurchase(0, {{tea, 100, 10}})->SaveData();
    const int delegate = company.AddDelegate({.Set = "Del_Pers = 5"});
    const int commissions = company.AddAccount();
    auto bill = company.NewBill(company.AddBillType({.Set = Sql("BType_delperacc = {}", commissions)}), client);
    bill->SetDel_id(delegate);
    bill->AddTbInfo = {.TaxPer = 10, .havetax = true};
    company.AddLine(*bill, {tea, 4, 25});
    ASSERT_TRUE(bill->SaveData());

    auto edited = company.LoadBill(bill->bill_id);
    EXPECT_AMOUNT(edited->BillTotal(), 110);
    (*edited->bill_detailsList)[0].SetUnitAmount(8);
    ASSERT_TRUE(edited->SaveData());
    EXPECT_AMOUNT(company.Balance(client.Account), 220);
    EXPECT_AMOUNT(company.Balance(commissions), 10);
    EXPECT_AMOUNT(Db.RunSelect("select sum(bill_taxVal) from add_tb", 0.0L), 20);
    EXPECT_AMOUNT(Db.RunSelect("select sum(Point_Num) from client_points", 0.0L), 16);
}

}  // namespace
