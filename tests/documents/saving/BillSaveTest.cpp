#include "accounts/papers/PaperNote.h"
#include "support/SavedBillTest.h"
#include "support/YearBooks.h"

using namespace Template;
using testing::UnorderedElementsAre;

namespace {

// It is 15 June 2026: bills dated days back stay within the financial year, whatever the real day.
class BillSave : public SavedBillTest
{
protected:
    BillSave() { LoginAsAdmin(); }

    int AddCardPayType(Extended chargePercent)
    {
        return company.Insert("paytype", Sql("pt_name = 'Card', pt_type = 1, pt_accid = {}, pt_chargeaccid = {}, "
                                             "pt_chargeper = {}",
                                             Bank, Rent, chargePercent));
    }

    void ExpectUnchangedByLoadAndSave(const TBC_bill& bill)
    {
        const QStringList before = Snapshot();
        ASSERT_TRUE(Load(bill)->SaveData());
        EXPECT_EQ(ChangesSince(before), "");
    }

    // The bill goes through an edit that changes nothing, and then its delete leaves what there was before it.
    void ExpectReversible(const TBC_bill& bill, const QStringList& before)
    {
        ExpectSoundBooks(Db);
        ExpectUnchangedByLoadAndSave(bill);
        ExpectSoundBooks(Db);
        ASSERT_TRUE(Load(bill)->DelBill());
        EXPECT_EQ(ChangesSince(before), "");
    }

    // A bill of one line saved so many days before today, a sale to the client.
    TestCompany::Bill SaveOn(int daysAgo, int type, const LineSpec& line)
    {
        auto bill = company.NewBill(type, type == SalesBill ? client.Id : NoClient, {line});
        bill->SetMovement_Date(Now().Date().AddDays(-daysAgo));
        EXPECT_TRUE(bill->SaveData());
        return bill;
    }

    // What the bill's line books of its cost.
    Extended Booked(const TBC_bill& bill)
    {
        return Db.RunSelect(Sql("select bd_bookcost from bill_detail where Bill_ID = {}", bill.bill_id), 0.0L);
    }

    const FixedClock Clock{DateTime::FromDate(2026, 6, 15).At(DateTime::FromTime(9, 0))};
};

}  // namespace

TEST_F(BillSave, CreditSaleMovesStockAndChargesTheClient)
{
    BuyStock();
    const QStringList before = Snapshot();
    const auto bill = Save(SalesBill, client, {{oil, 3, 12.5}, {rice, 2, 8}});

    EXPECT_EQ(bill->bill_tid(), 1);
    EXPECT_EQ(company.Stock(oil), 97);
    EXPECT_EQ(company.Stock(rice), 48);
    EXPECT_THAT(Postings(*bill), UnorderedElementsAre(Debit(client, 53.5), Credit(Sales, 53.5)));
    EXPECT_THAT(Cost(*bill, oil), IsAmount(10));
    ExpectReversible(*bill, before);
}

// The voucher's note is written in one language, the type's name too; without a name in English it keeps its own.
TEST_F(BillSave, TheVoucherIsNamedInTheLanguageOfItsWords)
{
    BuyStock();
    Db.Execute(Sql("update bill_type set BType_Name = 'مبيعات', BType_EName = 'Sales' where BType_ID = {}", SalesBill));
    const auto note = [&](const TBC_bill& bill) {
        return Db.RunSelect(Sql("select Bn_Note from acc_bonds where Bn_Id = {}", bill.Bill_Bonds_ID), QString());
    };
    EXPECT_EQ(note(*Save(SalesBill, client, {{oil, 1, 12.5}})), "قيد مبيعات رقم 1");
    UseEnglish();
    EXPECT_EQ(note(*Save(SalesBill, client, {{oil, 1, 12.5}})), "Entry of Sales No. 2");
    Db.Execute(Sql("update bill_type set BType_EName = '' where BType_ID = {}", SalesBill));
    EXPECT_EQ(note(*Save(SalesBill, client, {{oil, 1, 12.5}})), "Entry of مبيعات No. 3");
}

TEST_F(BillSave, EditReplacesLinesStockAndVoucherUnderTheSameNumbers)
{
    BuyStock();
    const auto first = Save(SalesBill, client, {{oil, 3, 12.5}, {rice, 2, 8}});
    const auto bill = Load(*first);
    Line(*bill, 0).SetUnitAmount(5);
    bill->Delete(Line(*bill, 1));
    bill->Setpay_type(true);
    ASSERT_TRUE(bill->SaveData());

    EXPECT_EQ(bill->bill_tid(), first->bill_tid());
    EXPECT_EQ(bill->Bill_Bonds_ID, first->Bill_Bonds_ID);
    EXPECT_EQ(company.Stock(oil), 95);
    EXPECT_EQ(company.Stock(rice), 50);
    EXPECT_EQ(company.Balance(client.Account), 0);
    EXPECT_THAT(Postings(*bill), UnorderedElementsAre(Debit(Cash, 62.5), Credit(Sales, 62.5)));
}

TEST_F(BillSave, BothDiscountsAndAddedVat)
{
    SetOption("EnableVat", 1);
    const int type = company.AddBillType({.Set = "btype_usevat = 1"});
    const auto tea = company.AddMaterial({.VatPercent = 10});
    LoginAsAdmin();
    const QStringList before = Snapshot();
    const auto bill = company.NewBill(type, client, {{tea, 10, 20}});
    Line(*bill, 0).Setbd_dicountper(10);
    bill->SetBillDiscount(30);
    ASSERT_TRUE(bill->SaveData());

    EXPECT_THAT(Postings(*bill),
                UnorderedElementsAre(Debit(client, 165), Debit(DiscountAllowed, 20), Debit(DiscountAllowed, 30),
                                     Credit(Sales, 200), Credit(VatOnSales, 15)));
    ExpectReversible(*bill, before);
}

TEST_F(BillSave, IncludedVat)
{
    SetOption("EnableVat", 1);
    const int type = company.AddBillType({.Set = "btype_usevat = 0, btype_usettc = 1"});
    const auto tea = company.AddMaterial({.VatPercent = 10});
    LoginAsAdmin();
    const QStringList before = Snapshot();
    const auto bill = Save(type, NoClient, {{tea, 2, 55}});

    EXPECT_THAT(Postings(*bill), UnorderedElementsAre(Debit(Cash, 110), Credit(Sales, 100), Credit(VatOnSales, 10)));
    ExpectReversible(*bill, before);
}

TEST_F(BillSave, WhatOthersGaveALineSurvivesAnEditByOneWhoMayNotChangeIt)
{
    BuyStock();
    session.Options->EnableBillDbDiscount = true;
    const auto bill = company.NewBill(SalesBill, client, {{oil, 10, 10}});
    Line(*bill, 0).SetMatAdd(5);
    Line(*bill, 0).Setbd_dicountper2(10);
    ASSERT_TRUE(bill->SaveData());
    EXPECT_THAT(company.Balance(client.Account), IsAmount(95));

    const int clerk = company.AddUser();
    company.DenyDocumentRights(clerk, 1, SalesBill, {24, 30});
    LoginAs(clerk);
    session.Options->EnableBillDbDiscount = true;
    ASSERT_TRUE(Load(*bill)->SaveData());
    EXPECT_THAT(company.Balance(client.Account), IsAmount(95));
    const auto edited = Load(*bill);
    Line(*edited, 0).SetUnitAmount(20);
    ASSERT_TRUE(edited->SaveData());
    // The addition keeps its value, the second discount follows its percentage.
    EXPECT_EQ(
        Db.RunSelect(Sql("select concat(cast(MatAdd as signed), '/', cast(MatDiscount2 as signed)) from bill_detail "
                         "where Bill_ID = {}",
                         bill->bill_id),
                     ""),
        "5/20");
    EXPECT_THAT(company.Balance(client.Account), IsAmount(185));
}

TEST_F(BillSave, PurchaseInAForeignCurrencyMovesTheAverageAndItsDeleteMovesItBack)
{
    BuyStock();
    const int dollar = company.AddCurrency({.Rate = 4});
    const QStringList before = Snapshot();
    const auto bill = company.NewBill(PurchaseBill, supplier);
    bill->Setcur_id(dollar);
    company.AddLine(*bill, {oil, 100, 3});
    ASSERT_TRUE(bill->SaveData());

    EXPECT_THAT(Postings(*bill), UnorderedElementsAre(Debit(Purchases, 300), Credit(supplier, 300)));
    EXPECT_THAT(company.Balance(supplier.Account), IsAmount(-1200));
    EXPECT_THAT(Cost(*bill, oil), IsAmount(2.75));
    EXPECT_THAT(Db.RunSelect(Sql("select mat_lastcost from mat_balancing where mat_id = {}", oil.Id), 0.0L),
                IsAmount(11));
    ExpectReversible(*bill, before);
}

TEST_F(BillSave, MixedPaymentsOnACreditSale)
{
    BuyStock();
    const int card = AddCardPayType(2);
    LoginAsAdmin();
    const QStringList before = Snapshot();
    const auto bill = company.NewBill(SalesBill, client, {{oil, 10, 20}});
    bill->banklpayinfo->AddingCashPayment({}, 40);
    bill->banklpayinfo->AddingPayTypePayment(card, {}, 100);
    ASSERT_TRUE(bill->SaveData());

    EXPECT_THAT(company.Balance(client.Account), IsAmount(60));
    EXPECT_THAT(company.Balance(Cash), IsAmount(40));
    EXPECT_THAT(company.Balance(Bank), IsAmount(98));
    EXPECT_THAT(company.Balance(Sales), IsAmount(-200));
    ExpectReversible(*bill, before);
}

TEST_F(BillSave, GiftsCommissionAndContinuousInventoryBookAlikeByMaterialAndByBill)
{
    BuyStock();
    SetOption("GfPrIndex", PriceKind::ActualAverage);
    const int delegate = company.AddDelegate();
    const int type = company.AddBillType({.Set = Sql("BType_continuousinv = 1, BType_CostPrType = 16, "
                                                     "BType_CostAcc = 83, BType_StroageAcc = {}, BType_delperacc = 64",
                                                     Stock)});
    for (const int byMaterial : {0, 1}) {
        SCOPED_TRACE(byMaterial);
        SetOption("MakeBond4mat", byMaterial);
        LoginAsAdmin();
        const QStringList before = Snapshot();
        const auto bill = company.NewBill(type, client, {{oil, 8, 15}, {rice, 10, 8}});
        Line(*bill, 0).SetUnitGift(2);
        bill->SetDel_id(delegate);
        bill->SetDel_Pers(5);
        ASSERT_TRUE(bill->SaveData());

        EXPECT_EQ(company.Stock(oil), 90);
        EXPECT_THAT(company.Balance(client.Account), IsAmount(200));
        EXPECT_THAT(company.Balance(CostOfSales), IsAmount(160));
        EXPECT_THAT(company.Balance(Gifts), IsAmount(20));
        EXPECT_THAT(company.Balance(Commissions), IsAmount(10));
        ExpectReversible(*bill, before);
    }
}

TEST_F(BillSave, TransferMovesStockWithoutAVoucher)
{
    BuyStock();
    const int van = company.AddStore();
    const QStringList before = Snapshot();
    const auto bill = company.NewBill(TransferBill, NoClient, {{oil, 30, 10}});
    EXPECT_REFUSED(bill->SaveData(), 1357);
    bill->SetToStorId(van);
    ASSERT_TRUE(bill->SaveData());

    EXPECT_EQ(company.Stock(oil, MainStore), 70);
    EXPECT_EQ(company.Stock(oil, van), 30);
    EXPECT_EQ(bill->Bill_Bonds_ID, 0);
    ExpectReversible(*bill, before);
}

TEST_F(BillSave, ExchangeKeepsItsIncomingHalfInStep)
{
    BuyStock();
    const int van = company.AddStore();
    const int type = company.AddBillType({.Like = StockOutBill, .Set = "BType_exchange = 1, BType_inbillid = 6"});
    LoginAsAdmin();
    const QStringList before = Snapshot();
    const auto bill = company.NewBill(type, NoClient, {{oil, 30, 10}});
    bill->SetToStorId(van);
    ASSERT_TRUE(bill->SaveData());
    Line(*bill, 0).SetUnitAmount(20);
    ASSERT_TRUE(bill->SaveData());

    EXPECT_EQ(company.Stock(oil, MainStore), 80);
    EXPECT_EQ(company.Stock(oil, van), 20);
    EXPECT_EQ(company.Count("bill", "Bill_Orgin = 17 and Total = 200"), 1);
    ExpectReversible(*bill, before);
}

// An exchange from the main store to the van saved, cut and deleted by a clerk kept to the main store: its incoming
// half, whose lines are the van's, which the clerk may not see, is written whole each time and goes with it.
TEST_F(BillSave, AnExchangeOfAClerkKeptToItsOutStoreKeepsItsIncomingHalfInStep)
{
    BuyStock();
    const int van = company.AddStore();
    const int type = company.AddBillType({.Like = StockOutBill, .Set = "BType_exchange = 1, BType_inbillid = 6"});
    LoginAs(company.AddUser({.Stores = {MainStore}}));
    const QStringList before = Snapshot();
    const auto half = [&] {
        return Db.RunSelect("select concat(count(*), ' ', ifnull(round(sum(d.Amount), 2), 0), ' ', "
                            "ifnull(min(d.Store_To_ID), 0)) from bill b join bill_detail d on d.Bill_ID = b.Bill_ID "
                            "where b.Bill_Orgin = 17",
                            QString());
    };
    const auto bill = company.NewBill(type, NoClient, {{oil, 30, 10}});
    bill->SetToStorId(van);
    ASSERT_TRUE(bill->SaveData());
    EXPECT_EQ(half(), QString("1 30.00 %1").arg(van));
    const auto cut = Load(*bill);
    ASSERT_EQ(cut->bill_detailsList->Count(), 1);
    Line(*cut, 0).SetUnitAmount(20);
    ASSERT_TRUE(cut->SaveData());
    EXPECT_EQ(half(), QString("1 20.00 %1").arg(van));
    EXPECT_EQ(company.Stock(oil, MainStore), 80);
    EXPECT_EQ(company.Stock(oil, van), 20);
    EXPECT_EQ(company.Count("bill", "Bill_Orgin = 17 and Total = 200"), 1);
    ASSERT_TRUE(Load(*cut)->DelBill());
    EXPECT_EQ(company.Count("bill", "Bill_Orgin = 17"), 0);
    EXPECT_EQ(ChangesSince(before), "");
}

TEST_F(BillSave, ReturnSettlesItsOriginAndCannotExceedIt)
{
    BuyStock();
    const auto sale = Save(SalesBill, client, {{oil, 10, 12}});
    const QStringList before = Snapshot();
    const auto back = From(SalesReturnBill, *sale);
    Line(*back, 0).SetUnitAmount(11);
    EXPECT_REFUSED(back->SaveData(), 1311);
    ASSERT_EQ(back->bill_detailsList->Count(), 1);
    Line(*back, 0).SetUnitAmount(4);
    ASSERT_TRUE(back->SaveData());

    EXPECT_EQ(company.Stock(oil), 94);
    EXPECT_THAT(Postings(*back), UnorderedElementsAre(Debit(SalesReturns, 48), Credit(client, 48)));
    EXPECT_THAT(Db.RunSelect("select sum(br_value) from bond_relations", 0.0L), IsAmount(48));
    EXPECT_THAT(Line(*From(SalesReturnBill, *sale), 0).Amount(), IsAmount(6));
    // Each of the three would undo the settlement.
    Answers = {true, true, true};
    EXPECT_REFUSED(sale->DelBill(), 1364);
    ExpectReversible(*back, before);
}

TEST_F(BillSave, AFailedWriteBesideTheBillFailsItsSave)
{
    BuyStock();
    const int orders = company.AddBillType({.Set = "BType_Has_Bond = 0, BType_Has_Store = 0"});
    const int deliveries = company.AddBillType({.Set = Sql("btype_refbills = {}", IdList{orders}.ToQuotedText())});
    LoginAsAdmin();
    const auto order = Save(orders, client, {{oil, 10, 12}});
    const QStringList before = Snapshot();
    ExpectDatabaseError("refused");
    ExpectDatabaseError("cannot be null");
    for (const char* refusal :
         {"before insert on bill_references for each row signal sqlstate '45000' set message_text = 'refused'",
          "before update on bill for each row "
          "set new.Bill_Type_ID = if(new.bill_status <=> old.bill_status, new.Bill_Type_ID, null)",
          "before insert on add_tb for each row signal sqlstate '45000' set message_text = 'refused'"}) {
        Db.Execute(Sql::Trusted(QString("create trigger refuse ") + refusal));
        const auto delivery = From(deliveries, *order);
        delivery->AddTbInfo = {.TaxPer = 10, .havetax = true};
        EXPECT_THROW(delivery->SaveData(), EDatabaseError) << refusal;
        EXPECT_EQ(ChangesSince(before), "") << refusal;
        Db.Execute("drop trigger refuse");
    }
    ASSERT_TRUE(From(deliveries, *order)->SaveData());
    EXPECT_EQ(Db.RunSelect(Sql("select bill_status from bill where Bill_ID = {}", order->bill_id), -1), 1);
}

TEST_F(BillSave, OrderDeliveredInTwoPartsReleasesItsReservation)
{
    BuyStock();
    const int reserved = company.AddStore();
    const int orders = company.AddBillType(
        {.Set = Sql("BType_Has_Bond = 0, BType_Has_Store = 0, btype_usestockres = 'Y', btype_stockresbtypeid = {}, "
                    "btype_stockresfrmstor = {}, btype_stockrestostor = {}",
                    TransferBill, MainStore, reserved)});
    const int deliveries = company.AddBillType({.Set = Sql("btype_refbills = {}", IdList{orders}.ToQuotedText())});
    LoginAsAdmin();
    const auto order = Save(orders, client, {{oil, 10, 12}});
    const auto status = [&] {
        return Db.RunSelect(Sql("select bill_status from bill where Bill_ID = {}", order->bill_id), -1);
    };
    EXPECT_EQ(company.Stock(oil, reserved), 10);

    const auto first = From(deliveries, *order);
    Line(*first, 0).SetUnitAmount(4);
    ASSERT_TRUE(first->SaveData());
    EXPECT_EQ(company.Stock(oil, reserved), 6);
    EXPECT_EQ(status(), 0);

    const auto second = From(deliveries, *order);
    ASSERT_TRUE(second->SaveData());
    EXPECT_THAT(company.Balance(client.Account), IsAmount(120));
    EXPECT_EQ(company.Stock(oil, MainStore), 90);
    EXPECT_EQ(company.Count("bill", "Bill_Orgin = 11"), 0);
    EXPECT_EQ(status(), 1);

    ASSERT_TRUE(first->DelBill());
    EXPECT_EQ(company.Stock(oil, reserved), 4);
    EXPECT_EQ(status(), 0);
}

TEST_F(BillSave, LineIsSplitOverTheOriginsThatCoverIt)
{
    BuyStock();
    const auto four = Save(SalesBill, client, {{oil, 4, 12}});
    const auto back = company.NewBill(SalesReturnBill, client, {{oil, 5, 12}, {rice, 1, 8}});
    Line(*back, 0).SetUnitGift(1);
    back->BillOriginList->Add(four->bill_id);
    IntArray used;
    EXPECT_TRUE(back->CheckReturnedAmmounts(used, {.JustForCheck = false}));

    EXPECT_EQ(used, IntArray{four->bill_id});
    ASSERT_EQ(back->bill_detailsList->Count(), 1);
    EXPECT_EQ(Line(*back, 0).TotalAmount(), 4);
    EXPECT_THAT(back->BillTotal(), IsAmount(48));
}

TEST_F(BillSave, SupplierPricesFlowBackIntoTheGoodsReceipt)
{
    const int invoices = company.AddBillType(
        {.Like = PurchaseBill,
         .Set = R"(BType_Has_Store = 0, btype_refupdatesourceprice = 'Y', btype_refbills = '"6"')"});
    LoginAsAdmin();
    const auto receipt = Save(StockInBill, NoClient, {{oil, 10, 9}, {rice, 5, 6}});
    const auto invoice = From(invoices, *receipt);
    Line(*invoice, 0).SetPrice(11);
    ASSERT_TRUE(invoice->SaveData());

    EXPECT_THAT(Load(*receipt)->BillTotal(), IsAmount(140));
    EXPECT_THAT(Cost(*receipt, oil), IsAmount(11));
}

TEST_F(BillSave, PointOfSaleBillLivesInItsOwnTables)
{
    BuyStock();
    const QStringList before = Snapshot();
    TBC_bill bill(session, SalesBill, {.AUsePos_bill = true});
    company.AddLine(bill, {oil, 2, 12.5});
    bill.banklpayinfo->AddingPayTypePayment(AddCardPayType(0), {}, 25);
    bill.SetOperation_Kind(OperationKind::Delivery);
    ASSERT_TRUE(bill.SaveData({.GenerateNewRid = true}));
    company.AddLine(bill, {rice, 1, 8});
    bill.banklpayinfo->AddingCashPayment({}, 8);
    ASSERT_TRUE(bill.SaveData());

    EXPECT_EQ(company.Count("pos_bill", "Total = 33 and bill_tid = 1 and R_ID = '1'"), 1);
    EXPECT_EQ(company.Count("pos_bill_detail"), 2);
    EXPECT_EQ(company.Count("pos_bill_paymentsdet"), 2);
    EXPECT_EQ(company.Count("pos_bill_delivery"), 1);
    EXPECT_EQ(ChangesSince(before), "");
    TBC_bill loaded(session, SalesBill, {.AUsePos_bill = true});
    ASSERT_TRUE(loaded.LoadBill(bill.bill_id));
    EXPECT_THAT(loaded.BillTotal(), IsAmount(33));

    ASSERT_TRUE(loaded.DelBill());
    for (const Sql& table : QList<Sql>{"pos_bill", "pos_bill_detail", "pos_bill_paymentsdet", "pos_bill_delivery"})
        EXPECT_EQ(company.Count(table), 0);
    EXPECT_EQ(ChangesSince(before), "");
}

// A point-of-sale sale that a return was made from is not deleted under it, as an ordinary sale is not: it was, and the
// return named a sale that was gone. Forced, it goes, and the return keeps no reference to it.
TEST_F(BillSave, PointOfSaleSaleWithAReturnIsDeletedOnlyByForce)
{
    BuyStock();
    TBC_bill sale(session, SalesBill, {.AUsePos_bill = true});
    company.AddLine(sale, {oil, 2, 12.5});
    sale.banklpayinfo->AddingCashPayment({}, 25);
    ASSERT_TRUE(sale.SaveData({.GenerateNewRid = true}));
    TBC_bill back(session, SalesReturnBill, {.AUsePos_bill = true});
    IntArray kept;
    ASSERT_TRUE(back.LoadRef({sale.bill_id}, kept));
    Line(back, 0).SetAmount(1);
    ASSERT_TRUE(back.SaveData({.GenerateNewRid = true}));
    const auto references = [&] {
        return company.Count("pos_bill_references", Sql("billref_orginbillid = {}", sale.bill_id));
    };
    ASSERT_EQ(references(), 1);

    const QStringList before = Snapshot();
    TBC_bill loaded(session, SalesBill, {.AUsePos_bill = true});
    ASSERT_TRUE(loaded.LoadBill(sale.bill_id));
    EXPECT_REFUSED(loaded.DelBill(), 1364);
    EXPECT_EQ(ChangesSince(before), "");
    EXPECT_EQ(company.Count("pos_bill", Sql("Bill_ID = {}", sale.bill_id)), 1);

    TBC_bill forced(session, SalesBill, {.AUsePos_bill = true});
    ASSERT_TRUE(forced.LoadBill(sale.bill_id));
    ASSERT_TRUE(forced.DelBill({.CheckDelVaildation = false, .ForceDelBill = true}));
    EXPECT_EQ(company.Count("pos_bill", Sql("Bill_ID = {}", sale.bill_id)), 0);
    EXPECT_EQ(references(), 0);
    EXPECT_EQ(company.Count("pos_bill", Sql("Bill_ID = {}", back.bill_id)), 1);
}

// A bill made elsewhere from a point-of-sale sale names it in its header alone. It holds the sale as a return at the
// point of sale does, and a delete that points the bills made from the sale to another points it there too.
TEST_F(BillSave, PointOfSaleSaleRedirectedTakesTheBillsMadeFromItAlong)
{
    // The points of sale keep their bills apart until they are posted.
    SetOption("AutoPostPosBills", 0);
    BuyStock();
    const auto posSale = [&] {
        auto sale = std::make_unique<TBC_bill>(session, SalesBill, BillSetup{.AUsePos_bill = true});
        company.AddLine(*sale, {oil, 2, 12.5});
        sale->banklpayinfo->AddingCashPayment({}, 25);
        EXPECT_TRUE(sale->SaveData({.GenerateNewRid = true}));
        return sale;
    };
    const auto sale = posSale(), other = posSale();
    TBC_bill back(session, SalesReturnBill);
    IntArray kept;
    ASSERT_TRUE(back.LoadRef({sale->bill_id}, kept, {.ALoadFromPOsBill = true}));
    // The return takes the sale's own line, not one of a bill of the same number elsewhere.
    ASSERT_EQ(back.bill_detailsList->Count(), 1);
    EXPECT_EQ(Line(back, 0).Material_ID, oil.Id);
    EXPECT_AMOUNT(Line(back, 0).Price(), 12.5);
    Line(back, 0).SetAmount(1);
    ASSERT_TRUE(back.SaveData());
    EXPECT_AMOUNT(back.BillTotal(), 12.5);
    const auto origin = [&] {
        return Db.RunSelect(
            Sql("select concat(Bill_Orgin, '/', Bill_OrginId) from bill where Bill_ID = {}", back.bill_id), QString());
    };
    ASSERT_EQ(origin(), QString("%1/%2").arg(BillOrigin::PosBill).arg(sale->bill_id));

    TBC_bill loaded(session, SalesBill, {.AUsePos_bill = true});
    ASSERT_TRUE(loaded.LoadBill(sale->bill_id));
    EXPECT_REFUSED(loaded.DelBill(), 1364);
    TBC_bill redirected(session, SalesBill, {.AUsePos_bill = true});
    ASSERT_TRUE(redirected.LoadBill(sale->bill_id));
    ASSERT_TRUE(redirected.DelBill({.CheckDelVaildation = false, .ReDirectRealtedBillToBillID = other->bill_id}));
    EXPECT_EQ(company.Count("pos_bill", Sql("Bill_ID = {}", sale->bill_id)), 0);
    EXPECT_EQ(origin(), QString("%1/%2").arg(BillOrigin::PosBill).arg(other->bill_id));
}

TEST_F(BillSave, FailureUndoesEverythingAndTheSaveCanBeRepeated)
{
    BuyStock();
    const auto fail = [] { throw Exception("The disk is full"); };
    const auto bill = company.NewBill(PurchaseBill, supplier, {{oil, 100, 12}});
    bill->SetPayment_Val(200);
    QStringList before = Snapshot();
    EXPECT_THROW(bill->SaveData({.AlsoWrite = fail}), Exception);

    EXPECT_EQ(ChangesSince(before), "");
    EXPECT_EQ(bill->bill_id, 0);
    EXPECT_EQ(bill->Bill_Bonds_ID, 0);
    EXPECT_EQ(Line(*bill, 0).Bill_Detail_ID, 0);
    ASSERT_TRUE(bill->SaveData());
    EXPECT_THAT(Cost(*bill, oil), IsAmount(11));
    EXPECT_THAT(company.Balance(supplier.Account), IsAmount(-1000));

    before = Snapshot();
    Line(*bill, 0).SetUnitAmount(50);
    EXPECT_THROW(bill->SaveData({.AlsoWrite = fail}), Exception);
    EXPECT_THROW(bill->DelBill({.AlsoWrite = fail}), Exception);
    EXPECT_EQ(ChangesSince(before), "");
}

TEST_F(BillSave, SavingAgainAfterALostAnswerMakesNoSecondBill)
{
    BuyStock();
    SetOption("PreventNegSell", 1);
    const auto first = Save(SalesBill, client, {{oil, 60, 12}});
    const auto again = company.NewBill(SalesBill, client, {{oil, 60, 12}});
    again->bill_uuid = first->bill_uuid;
    const QStringList before = Snapshot();
    ASSERT_TRUE(again->SaveData({.AlsoWrite = [] { ADD_FAILURE() << "written twice"; }}));

    EXPECT_EQ(again->bill_id, first->bill_id);
    EXPECT_EQ(ChangesSince(before), "");
}

TEST_F(BillSave, SellingMoreThanTheStoreHoldsSaysHowMuchItHolds)
{
    BuyStock();
    SetOption("PreventNegSell", 1);
    UseEnglish();
    try {
        company.NewSale(client, {{oil, 101, 12}})->SaveData();
        ADD_FAILURE() << "sold more than there is";
    } catch (const EAccountException& refusal) {
        EXPECT_EQ(refusal.ErrorCode, 1345);
        EXPECT_THAT(refusal.ExceptionMsg.toStdString(),
                    testing::HasSubstr("is not available in this quantity (Available quantity: 100 Piece)"));
    }
}

TEST_F(BillSave, EditOfABillDeletedElsewhereIsRefused)
{
    const auto bill = Save(SalesBill, client, {{oil, 1, 12}});
    ASSERT_TRUE(Load(*bill)->DelBill());
    EXPECT_REFUSED(bill->SaveData(), 1404);
}

TEST_F(BillSave, EditThatLeavesNothingToBookRemovesTheVoucher)
{
    const auto bill = Save(SalesBill, client, {{oil, 1, 12}});
    Line(*bill, 0).SetPrice(0);
    ASSERT_TRUE(bill->SaveData());

    EXPECT_EQ(company.Count("acc_bonds"), 0);
    EXPECT_EQ(company.Count("bill", "Bill_Bonds_ID = 0"), 1);
}

TEST_F(BillSave, EarlierPurchaseRecostsLaterSalesAfterTheCommit)
{
    SetOption("AutoRetransFer", 1);
    SetOption("AskForCostReCalc", 1);
    const auto saveOn = [&](int daysAgo, int type, const LineSpec& line) {
        auto bill = company.NewBill(type, NoClient, {line});
        bill->SetMovement_Date(Now().Date().AddDays(-daysAgo));
        EXPECT_TRUE(bill->SaveData());
        return bill;
    };
    saveOn(9, PurchaseBill, {oil, 20, 10});
    const auto early = saveOn(8, SalesBill, {oil, 10, 15});
    const auto late = saveOn(2, SalesBill, {oil, 5, 15});
    Answers = {true};
    const auto between = saveOn(5, PurchaseBill, {oil, 30, 14});

    // What the sale books of its cost, which the reports of profit and of stock read, follows it.
    const auto booked = [&](const TBC_bill& bill) {
        return Db.RunSelect(Sql("select bd_bookcost from bill_detail where Bill_ID = {}", bill.bill_id), 0.0L);
    };
    EXPECT_THAT(Cost(*early, oil), IsAmount(10));
    EXPECT_THAT(Cost(*late, oil), IsAmount(13));
    EXPECT_THAT(booked(*early), IsAmount(100));
    EXPECT_THAT(booked(*late), IsAmount(65));

    Answers = {true};
    ASSERT_TRUE(between->DelBill());
    EXPECT_THAT(Cost(*late, oil), IsAmount(10));
    EXPECT_THAT(booked(*late), IsAmount(50));
}

// In continuous books a purchase saved before a sale of a recipe recosts the recipe's parts: the recipe's line books
// what they now cost, and the sale's voucher posts it from the stock to the cost of goods sold. Two meals of half a
// rice each, the rice at 2 and then at an average of 2.5.
TEST_F(BillSave, AnEarlierPurchaseRecostsARecipeAndWhatItsVoucherPosts)
{
    KeepStockContinuously(Db);
    SetOption("AutoRetransFer", 1);
    SetOption("DEF_HASManf", 1);  // turns manufacturing off
    const auto meal = company.AddMaterial({.Set = "is_pr = 'Y'"});
    company.Insert("process_details", Sql("Process_ID = {}, Material_Id = {}, Material_Unit_ID = {}, "
                                          "Material_Ammount = 0.5",
                                          meal.Id, rice.Id, rice.Unit()));
    const auto saveOn = [&](int daysAgo, int type, const LineSpec& line) {
        auto bill = company.NewBill(type, type == SalesBill ? client.Id : NoClient, {line});
        bill->SetMovement_Date(Now().Date().AddDays(-daysAgo));
        EXPECT_TRUE(bill->SaveData());
        return bill;
    };
    saveOn(9, PurchaseBill, {rice, 20, 2});
    const auto sale = saveOn(8, SalesBill, {meal, 2, 20});
    const auto booked = [&] {
        return Db.RunSelect(
            Sql("select bd_bookcost from bill_detail where Bill_ID = {} and Is_Process = 'Y'", sale->bill_id), 0.0L);
    };
    EXPECT_THAT(booked(), IsAmount(2));
    EXPECT_THAT(Postings(*sale),
                UnorderedElementsAre(Debit(client, 40), Credit(Sales, 40), Debit(CostOfSales, 2), Credit(Stock, 2)));

    saveOn(10, PurchaseBill, {rice, 20, 3});
    EXPECT_THAT(booked(), IsAmount(2.5));
    EXPECT_THAT(Postings(*sale), UnorderedElementsAre(Debit(client, 40), Credit(Sales, 40), Debit(CostOfSales, 2.5),
                                                      Credit(Stock, 2.5)));
    EXPECT_THAT(company.Balance(CostOfSales), IsAmount(2.5));
    EXPECT_THAT(company.Balance(Stock), IsAmount(97.5));
}

// A sale at no price of goods that cost nothing when it was saved posts nothing, and has no voucher. When an earlier
// bill saved, edited or deleted gives its goods a cost, the recalculation books it on the sale's lines, and a voucher
// of its own posts it: two oils at 5.
TEST_F(BillSave, ASaleThatPostedNothingGetsAVoucherWhenAnEarlierBillGivesItsGoodsACost)
{
    KeepStockContinuously(Db);
    SetOption("AutoRetransFer", 1);
    enum class Earlier
    {
        Saved,
        Edited,
        Deleted
    };
    Extended costOfSales = 0;
    for (const Earlier earlier : {Earlier::Saved, Earlier::Edited, Earlier::Deleted}) {
        SCOPED_TRACE(int(earlier));
        const TestMaterial goods = company.AddMaterial();
        const auto saveOn = [&](int daysAgo, int type, const LineSpec& line) {
            auto bill = company.NewBill(type, type == SalesBill ? client.Id : NoClient, {line});
            bill->SetMovement_Date(Now().Date().AddDays(-daysAgo));
            EXPECT_TRUE(bill->SaveData());
            return bill;
        };
        // A hundred thousand bought at no price leave a cost below the cent to the sale.
        const auto first = saveOn(10, PurchaseBill, {goods, 10, earlier == Earlier::Deleted ? 5.0 : 0.0});
        const auto free = earlier == Earlier::Deleted ? saveOn(9, PurchaseBill, {goods, 100000, 0}) : nullptr;
        const auto sale = saveOn(8, SalesBill, {goods, 2, 0});
        ASSERT_EQ(company.LoadBill(sale->bill_id)->Bill_Bonds_ID, 0);

        if (earlier == Earlier::Saved) {
            saveOn(11, PurchaseBill, {goods, 10, 10});
        } else if (earlier == Earlier::Edited) {
            const auto edited = company.LoadBill(first->bill_id);
            Line(*edited, 0).SetPrice(5);
            ASSERT_TRUE(edited->SaveData());
        } else {
            ASSERT_TRUE(company.LoadBill(free->bill_id)->DelBill());
        }
        EXPECT_THAT(Db.RunSelect(Sql("select bd_bookcost from bill_detail where Bill_ID = {}", sale->bill_id), 0.0L),
                    IsAmount(10));
        EXPECT_THAT(Postings(*company.LoadBill(sale->bill_id)),
                    UnorderedElementsAre(Debit(CostOfSales, 10), Credit(Stock, 10)));
        costOfSales += 10;
        EXPECT_THAT(company.Balance(CostOfSales), IsAmount(costOfSales));
    }
}

// A recalculation leaves each voucher that it posts again as a save of its bill would write it, by bill, by material
// and pressed by material. Salt and sugar, bought ten each, are sold one each with a salt given away, and a salt with
// another given away at no price. Bought at nothing, then at 5: the sale's cost and gift pairs come in, a pressed pair
// naming a line only where it alone makes it up, and the sale at no price, which posted nothing, gets a voucher of
// both. Bought at 5, then at nothing: the sale at no price has nothing left to post, and no voucher. The gifts'
// account is shared among two cost centres, and its postings are stored spread over them; so too, in some cases, the
// cost of sales, or the stock kept in two sub-accounts of its account.
TEST_F(BillSave, ARecalculationLeavesTheVoucherThatASaveOfTheBillWrites)
{
    KeepStockContinuously(Db);
    SetOption("AutoRetransFer", 1);
    SetOption("GfPrIndex", PriceKind::ActualAverage);
    const int shop = company.AddCostCentre({.Name = "Shop"});
    const int office = company.AddCostCentre({.Name = "Office"});
    Db.Execute(Sql("insert into cc_acc (cc_id, Acc_Id, Persent) values ({}, {}, 60), ({}, {}, 40)", shop, Gifts, office,
                   Gifts));
    const int shelves = company.AddAccount({.Name = "Shelves", .Father = Stock});
    const int depot = company.AddAccount({.Name = "Depot", .Father = Stock});
    enum class Shared
    {
        None,
        CostOfSales,
        StockSons
    };
    struct Case
    {
        const char* Name;
        bool SaltCosts, SugarCosts;
        Shared Spread = Shared::None;
    };
    const Case cases[] = {{"both come to cost 5", true, true},
                          {"the salt alone", true, false},
                          {"the sugar alone", false, true},
                          {"both come to cost nothing", false, false},
                          {"both come to cost 5, the cost of sales shared", true, true, Shared::CostOfSales},
                          {"the sugar alone, the cost of sales shared", false, true, Shared::CostOfSales},
                          {"both come to cost nothing, the cost of sales shared", false, false, Shared::CostOfSales},
                          {"both come to cost 5, the stock in two", true, true, Shared::StockSons},
                          {"both come to cost nothing, the stock in two", false, false, Shared::StockSons}};
    for (const auto& [byMaterial, pressed] : {std::pair{0, 0}, {1, 0}, {1, 1}}) {
        SetOption("MakeBond4mat", byMaterial);
        SetOption("BillPreifBond", pressed);
        LoginAsAdmin();
        for (const Case& test : cases) {
            SCOPED_TRACE(testing::Message() << test.Name
                                            << (pressed      ? ", pressed"
                                                : byMaterial ? ", by material"
                                                             : ""));
            Db.Execute(Sql("delete from cc_acc where Acc_Id = {}; delete from acc_sons where Acc_FId = {}", CostOfSales,
                           Stock));
            if (test.Spread == Shared::CostOfSales)
                Db.Execute(Sql("insert into cc_acc (cc_id, Acc_Id, Persent) values ({}, {}, 70), ({}, {}, 30)", shop,
                               CostOfSales, office, CostOfSales));
            if (test.Spread == Shared::StockSons)
                Db.Execute(Sql("insert into acc_sons (Acc_FId, Acc_Id, Acc_Per, acc_ccid) values ({}, {}, 25, 0), "
                               "({}, {}, 75, {})",
                               Stock, shelves, Stock, depot, office));
            const TestMaterial salt = company.AddMaterial({.Name = "Salt"});
            const TestMaterial sugar = company.AddMaterial({.Name = "Sugar"});
            const bool lowered = !test.SaltCosts && !test.SugarCosts;
            const auto saveOn = [&](int daysAgo, int type, const QList<LineSpec>& lines) {
                auto bill = company.NewBill(type, type == SalesBill ? client.Id : NoClient, lines);
                bill->SetMovement_Date(Now().Date().AddDays(-daysAgo));
                EXPECT_TRUE(bill->SaveData());
                return bill;
            };
            const Extended first = lowered ? 5 : 0;
            const auto purchase = saveOn(10, PurchaseBill, {{salt, 10, first}, {sugar, 10, first}});
            const auto sale =
                saveOn(8, SalesBill, {{.Material = salt, .Quantity = 1, .Price = 7, .Gift = 1}, {sugar, 1, 7}});
            const auto free = saveOn(8, SalesBill, {{.Material = salt, .Quantity = 1, .Price = 0, .Gift = 1}});
            ASSERT_EQ(company.LoadBill(free->bill_id)->Bill_Bonds_ID > 0, lowered);

            const auto edited = company.LoadBill(purchase->bill_id);
            Line(*edited, 0).SetPrice(test.SaltCosts ? 5 : 0);
            Line(*edited, 1).SetPrice(test.SugarCosts ? 5 : 0);
            Answers = {true};
            ASSERT_TRUE(edited->SaveData());
            EXPECT_THAT(
                Db.RunSelect(Sql("select sum(bd_bookcost) from bill_detail where Bill_ID = {}", sale->bill_id), 0.0L),
                IsAmount(5 * (2 * test.SaltCosts + test.SugarCosts)));
            if (lowered) {
                EXPECT_EQ(company.LoadBill(free->bill_id)->Bill_Bonds_ID, 0);
                EXPECT_EQ(company.Count("acc_bonds", Sql("Bn_OrginId = {}", free->bill_id)), 0);
            }
            // The office's part of the sale's cost, on the cost of sales or on the depot.
            const int officeCost = company.Count(
                "acc_moneymoves", Sql("MM_Bn_Id = {} and MM_Acc_Id = {} and mm_cc = {} and MM_Val <> 0",
                                      company.LoadBill(sale->bill_id)->Bill_Bonds_ID,
                                      test.Spread == Shared::StockSons ? depot : int(CostOfSales), office));
            EXPECT_EQ(officeCost > 0, test.Spread != Shared::None && !lowered);
            for (const TBC_bill* bill : {sale.get(), free.get()}) {
                SCOPED_TRACE(bill->bill_id);
                ExpectUnchangedByLoadAndSave(*bill);
            }
            ExpectSoundBooks(Db);
        }
    }
}

// A sale at no price that gives a salt away posts nothing but the gift, at what the salt costs. A recalculation that
// brings that to nothing takes its voucher away, as a save of the sale would; one that gives the salt a cost again
// gives the sale back the voucher that its save writes, by bill, by material and pressed by material.
TEST_F(BillSave, ABillThatGivesAwayAloneGetsItsVoucherBackWhenItsGiftCostsAgain)
{
    SetOption("AutoRetransFer", 1);
    SetOption("GfPrIndex", PriceKind::ActualAverage);
    for (const auto& [byMaterial, pressed] : {std::pair{0, 0}, {1, 0}, {1, 1}}) {
        SCOPED_TRACE(testing::Message() << byMaterial << pressed);
        SetOption("MakeBond4mat", byMaterial);
        SetOption("BillPreifBond", pressed);
        LoginAsAdmin();
        const TestMaterial salt = company.AddMaterial({.Name = "Salt"});
        const auto purchase = SaveOn(10, PurchaseBill, {salt, 10, 5});
        const auto free = SaveOn(8, SalesBill, {.Material = salt, .Quantity = 1, .Price = 0, .Gift = 1});
        ASSERT_GT(Load(*free)->Bill_Bonds_ID, 0);
        for (const double price : {0.0, 4.0}) {
            SCOPED_TRACE(price);
            const auto edited = Load(*purchase);
            Line(*edited, 0).SetPrice(price);
            Answers = {true};
            ASSERT_TRUE(edited->SaveData());
            const auto stored = Load(*free);
            EXPECT_EQ(stored->Bill_Bonds_ID > 0, price != 0);
            EXPECT_EQ(company.Count("acc_bonds", Sql("Bn_OrginId = {}", free->bill_id)), price != 0 ? 1 : 0);
            if (price != 0) {
                EXPECT_THAT(Postings(*stored), testing::Contains(Debit(Gifts, 4)));
            }
            ExpectUnchangedByLoadAndSave(*stored);
        }
        ExpectSoundBooks(Db);
    }
}

// A type that makes no voucher by itself: in continuous books a first save of its bill posts the stock's cost alone,
// and what the bill gives away waits until its voucher is written whole. A recalculation keeps to that. A sale of salt
// that cost nothing, with a salt given away, gets a voucher of its cost alone once the salt costs 5, as a first save of
// it then writes; repriced at 6, it keeps to its cost. Saved again, the sale's voucher is written whole, as every save
// of a bill that has a voucher writes it, and a recalculation then posts its gift again at what the salt costs.
TEST_F(BillSave, ARecalculationPostsNoGiftOfAVoucherThatItsBillsSaveWroteOnlyForTheStocksCost)
{
    KeepStockContinuously(Db);
    SetOption("AutoRetransFer", 1);
    SetOption("GfPrIndex", PriceKind::ActualAverage);
    const int byHand = company.AddBillType({.Like = SalesBill, .Set = "BType_autogeneratebn = 'N'"});
    LoginAsAdmin();
    const TestMaterial salt = company.AddMaterial({.Name = "Salt"});
    const auto purchase = SaveOn(10, PurchaseBill, {salt, 10, 0});
    const auto saveSale = [&] {
        auto bill = company.NewBill(byHand, client, {{.Material = salt, .Quantity = 1, .Price = 7, .Gift = 1}});
        bill->SetMovement_Date(Now().Date().AddDays(-8));
        EXPECT_TRUE(bill->SaveData());
        return bill;
    };
    const auto reprice = [&](double price) {
        const auto edited = Load(*purchase);
        Line(*edited, 0).SetPrice(price);
        Answers = {true};
        ASSERT_TRUE(edited->SaveData());
    };
    const auto sale = saveSale();
    ASSERT_EQ(Load(*sale)->Bill_Bonds_ID, 0);

    reprice(5);
    EXPECT_THAT(Postings(*Load(*sale)), UnorderedElementsAre(Debit(CostOfSales, 10), Credit(Stock, 10)));
    const auto later = saveSale();
    EXPECT_THAT(Postings(*Load(*later)), UnorderedElementsAre(Debit(CostOfSales, 10), Credit(Stock, 10)));

    reprice(6);
    for (const TBC_bill* bill : {sale.get(), later.get()}) {
        SCOPED_TRACE(bill->bill_id);
        EXPECT_THAT(Postings(*Load(*bill)), UnorderedElementsAre(Debit(CostOfSales, 12), Credit(Stock, 12)));
    }

    ASSERT_TRUE(Load(*sale)->SaveData());
    EXPECT_THAT(Postings(*Load(*sale)), testing::Contains(Debit(Gifts, 6)));
    reprice(4);
    EXPECT_THAT(Postings(*Load(*sale)), testing::Contains(Debit(Gifts, 4)));
    ExpectUnchangedByLoadAndSave(*Load(*sale));
    EXPECT_THAT(Postings(*Load(*later)), UnorderedElementsAre(Debit(CostOfSales, 8), Credit(Stock, 8)));
    ExpectSoundBooks(Db);
}

// A recalculation after the type's cost or stock account was changed leaves the sale's voucher as a save of the sale
// writes it: the pair on the account that the type no longer names goes, and the cost is posted once, on the accounts
// that it names now. A salt at 5, then at 6; by bill, by material and pressed by material.
TEST_F(BillSave, ARecalculationAfterTheTypesCostAccountChangedPostsTheCostOnce)
{
    KeepStockContinuously(Db);
    SetOption("AutoRetransFer", 1);
    const int otherCost = company.AddAccount({.Name = "Other cost"});
    const int otherStock = company.AddAccount({.Name = "Other stock"});
    for (const auto& [byMaterial, pressed] : {std::pair{0, 0}, {1, 0}, {1, 1}}) {
        SetOption("MakeBond4mat", byMaterial);
        SetOption("BillPreifBond", pressed);
        for (const bool stockAccount : {false, true}) {
            SCOPED_TRACE(testing::Message() << (stockAccount ? "the stock account" : "the cost account")
                                            << (pressed      ? ", pressed"
                                                : byMaterial ? ", by material"
                                                             : ""));
            Db.Execute(Sql("update bill_type set BType_CostAcc = {}, BType_StroageAcc = {} where BType_ID = {}",
                           CostOfSales, Stock, SalesBill));
            LoginAsAdmin();
            const TestMaterial salt = company.AddMaterial({.Name = "Salt"});
            const auto purchase = SaveOn(10, PurchaseBill, {salt, 10, 5});
            const auto sale = SaveOn(8, SalesBill, {salt, 1, 7});
            ASSERT_THAT(Postings(*Load(*sale)), testing::Contains(Credit(Stock, 5)));

            Db.Execute(Sql("update bill_type set {} = {} where BType_ID = {}",
                           Identifier(stockAccount ? "BType_StroageAcc" : "BType_CostAcc"),
                           stockAccount ? otherStock : otherCost, SalesBill));
            LoginAsAdmin();
            const auto edited = Load(*purchase);
            Line(*edited, 0).SetPrice(6);
            Answers = {true};
            ASSERT_TRUE(edited->SaveData());
            EXPECT_THAT(Postings(*Load(*sale)),
                        UnorderedElementsAre(Debit(client, 7), Credit(Sales, 7),
                                             Debit(stockAccount ? int(CostOfSales) : otherCost, 6),
                                             Credit(stockAccount ? otherStock : int(Stock), 6)));
            ExpectUnchangedByLoadAndSave(*Load(*sale));
            ExpectSoundBooks(Db);
        }
    }
}

// A purchase that brings in a material's first goods costs them at what they come to over their quantity, in its
// unit and its currency; a sale after it has each save recost it. An unchanged save of the purchase leaves its cost to
// the last decimal, where the walk over the lines after it would take it through the cost of a base unit in the basic
// currency at ten decimals: 3 for 44.15 at a rate of 0.2713 and 5 boxes of 12 at 45.802, each alone and together.
TEST_F(BillSave, AnUnchangedSaveLeavesTheCostOfAReceiptInAnotherCurrencyOrUnit)
{
    SetOption("AutoRetransFer", 1);
    LoginAsAdmin();
    struct Case
    {
        const char* Name;
        Extended Rate;
        int Unit;
        double Quantity, Price;
    };
    const Case cases[] = {{"in a currency", 0.2713L, 0, 3, 14.717},
                          {"in boxes", 1, 1, 5, 45.802},
                          {"in a currency, in boxes", 3.75L, 1, 3, 14.717}};
    for (const bool continuous : {false, true}) {
        if (continuous)
            KeepStockContinuously(Db);
        LoginAsAdmin();
        for (const Case& test : cases) {
            SCOPED_TRACE(testing::Message() << test.Name << (continuous ? ", continuous books" : ""));
            const TestMaterial tea = company.AddMaterial({.Name = "Tea", .Units = {{"Box", 12}}});
            auto purchase = company.NewBill(PurchaseBill, supplier.Id);
            if (test.Rate != 1)
                purchase->Setcur_id(company.AddCurrency({.Rate = test.Rate}));
            company.AddLine(*purchase,
                            {.Material = tea, .Quantity = test.Quantity, .Price = test.Price, .Unit = test.Unit});
            purchase->SetMovement_Date(Now().Date().AddDays(-10));
            ASSERT_TRUE(purchase->SaveData());
            SaveOn(5, SalesBill, {tea, 2, 30});
            const auto costs = [&] {
                QStringList lines;
                for (const Row& row : Db.Query(Sql("select concat(costBuyprice, ' ', continuousinv_price, ' ', "
                                                   "bd_bookcost) from bill_detail where Process_Material_ID = {} "
                                                   "order by Bill_ID",
                                                   tea.Id)))
                    lines << row[0].AsString();
                return lines;
            };
            const QStringList stored = costs();
            for (int save = 1; save <= 3; ++save) {
                ASSERT_TRUE(Load(*purchase)->SaveData());
                EXPECT_EQ(costs(), stored) << "save " << save;
            }
        }
    }
}

// An order for delivery taken at the point of sale, unpaid, waits for its driver: it moves no stock and charges the
// client nothing until it is delivered, and as nothing has left the stock it posts nothing of its goods' cost either,
// in continuous books too. Two salts that cost nothing: when an earlier bill gives them a cost of 5, and then 6, each
// recalculation still gives the order no voucher; deleted, it leaves the stock and its value as they were.
TEST_F(BillSave, ARecalculationPostsNothingForAnOrderThatWaitsForItsDelivery)
{
    KeepStockContinuously(Db);
    SetOption("AutoRetransFer", 1);
    SetOption("TraferDeliveronDel", 1);
    LoginAsAdmin();
    const TestMaterial salt = company.AddMaterial({.Name = "Salt"});
    const auto purchase = SaveOn(10, PurchaseBill, {salt, 10, 0});
    auto order = company.NewBill(SalesBill, client.Id, {{salt, 2, 7}});
    order->PosMode = true;
    order->SetOperation_Kind(OperationKind::Delivery);
    order->SetMovement_Date(Now().Date().AddDays(-8));
    ASSERT_TRUE(order->SaveData());
    ASSERT_EQ(Load(*order)->Bill_Bonds_ID, 0);
    ASSERT_EQ(company.Count("bill_detail", Sql("Bill_ID = {} and Store_From_ID = 0", order->bill_id)), 1);

    for (const double price : {5.0, 6.0}) {
        SCOPED_TRACE(price);
        const auto edited = Load(*purchase);
        Line(*edited, 0).SetPrice(price);
        Answers = {true};
        ASSERT_TRUE(edited->SaveData());
        EXPECT_EQ(Load(*order)->Bill_Bonds_ID, 0);
        EXPECT_THAT(company.Balance(client.Account), IsAmount(0));
        EXPECT_THAT(company.Balance(CostOfSales), IsAmount(0));
        EXPECT_THAT(company.Balance(Stock), IsAmount(10 * price));
    }
    ASSERT_TRUE(Load(*order)->DelBill());
    EXPECT_THAT(company.Stock(salt), IsAmount(10));
    EXPECT_THAT(company.Balance(Stock), IsAmount(60));
    EXPECT_THAT(company.Balance(CostOfSales), IsAmount(0));
    ExpectSoundBooks(Db);
}

// Saved again as it waits, unchanged or for three salts, the order still charges the client nothing and posts nothing
// of its goods' cost, which are still in the store. Paid, it charges the client what it costs, and a voucher that was
// written whole stays whole while the order waits unpaid again; neither posts a cost. Delivered, its save on the
// ordinary screen takes the salts out of the store and posts their cost.
TEST_F(BillSave, AnOrderThatWaitsForItsDeliveryPostsNothingOfItsGoodsUntilTheyLeave)
{
    KeepStockContinuously(Db);
    SetOption("TraferDeliveronDel", 1);
    LoginAsAdmin();
    const TestMaterial salt = company.AddMaterial({.Name = "Salt"});
    SaveOn(10, PurchaseBill, {salt, 10, 5});
    auto order = company.NewBill(SalesBill, client.Id, {{salt, 2, 7}});
    order->PosMode = true;
    order->SetOperation_Kind(OperationKind::Delivery);
    ASSERT_TRUE(order->SaveData());
    const auto expectGoodsInStore = [&] {
        EXPECT_THAT(company.Stock(salt), IsAmount(10));
        EXPECT_THAT(company.Balance(Stock), IsAmount(50));
        EXPECT_THAT(company.Balance(CostOfSales), IsAmount(0));
    };
    EXPECT_EQ(Load(*order)->Bill_Bonds_ID, 0);
    expectGoodsInStore();
    const auto reopened = [&] {
        auto bill = Load(*order);
        bill->PosMode = true;
        return bill;
    };
    for (const double quantity : {2.0, 3.0}) {
        SCOPED_TRACE(testing::Message() << quantity << " salts");
        const auto again = reopened();
        Line(*again, 0).SetAmount(quantity);
        ASSERT_TRUE(again->SaveData());
        EXPECT_EQ(Load(*order)->Bill_Bonds_ID, 0);
        EXPECT_THAT(company.Balance(client.Account), IsAmount(0));
        expectGoodsInStore();
    }

    const auto paid = reopened();
    paid->banklpayinfo->AddingCashPayment({}, 10);
    ASSERT_TRUE(paid->SaveData());
    EXPECT_THAT(company.Balance(client.Account), IsAmount(11));
    expectGoodsInStore();
    const auto unpaid = reopened();
    unpaid->banklpayinfo->Clear();
    ASSERT_TRUE(unpaid->SaveData());
    EXPECT_THAT(Postings(*Load(*order)), UnorderedElementsAre(Debit(client, 21), Credit(Sales, 21)));
    expectGoodsInStore();

    ASSERT_TRUE(Load(*order)->SaveData());
    EXPECT_THAT(Postings(*Load(*order)),
                UnorderedElementsAre(Debit(client, 21), Credit(Sales, 21), Debit(CostOfSales, 15), Credit(Stock, 15)));
    EXPECT_THAT(company.Stock(salt), IsAmount(7));
    ExpectSoundBooks(Db);
}

// A voucher that its bill's saves wrote for the stock's cost alone, of a type that makes none by itself, keeps to its
// cost when a recalculation follows a change of the type's cost account: the cost goes onto the new account, once, and
// the salt given away is not posted. An order that waits for its delivery posts nothing before and after, and saved
// again as it waits, still charges its client nothing. A voucher stored before its header said what it books is told
// by what it posts, and keeps to its cost too.
TEST_F(BillSave, ARecalculationAfterTheCostAccountChangedKeepsAVoucherOfTheCostAloneToItsCost)
{
    KeepStockContinuously(Db);
    SetOption("AutoRetransFer", 1);
    SetOption("TraferDeliveronDel", 1);
    SetOption("GfPrIndex", PriceKind::ActualAverage);
    const int byHand = company.AddBillType({.Like = SalesBill, .Set = "BType_autogeneratebn = 'N'"});
    LoginAsAdmin();
    for (const auto& test : {std::pair{false, false}, std::pair{false, true}, std::pair{true, false}}) {
        const bool waits = test.first, storedBefore = test.second;
        SCOPED_TRACE(waits ? "an order that waits" : "a type that makes no voucher by itself");
        SCOPED_TRACE(storedBefore ? "stored before" : "marked");
        const int type = waits ? int(SalesBill) : byHand;
        Db.Execute(Sql("update bill_type set BType_CostAcc = {} where BType_ID = {}", CostOfSales, type));
        const int otherCost = company.AddAccount(
            {.Name = QString(waits ? "Cost of orders" : "Cost by hand") + (storedBefore ? " before" : "")});
        LoginAsAdmin();
        const TestMaterial salt = company.AddMaterial({.Name = "Salt"});
        const auto purchase = SaveOn(10, PurchaseBill, {salt, 10, 5});
        auto sale = company.NewBill(type, client.Id, {{.Material = salt, .Quantity = 1, .Price = 7, .Gift = 1}});
        sale->PosMode = waits;
        sale->SetOperation_Kind(waits ? OperationKind::Delivery : OperationKind::Ordinary);
        sale->SetMovement_Date(Now().Date().AddDays(-8));
        ASSERT_TRUE(sale->SaveData());
        const auto costAlone = [&](int account, Extended cost) -> testing::Matcher<QList<TestPosting>> {
            if (waits)
                return testing::IsEmpty();
            return UnorderedElementsAre(Debit(account, cost), Credit(Stock, cost));
        };
        ASSERT_THAT(Postings(*Load(*sale)), costAlone(CostOfSales, 10));
        if (storedBefore)
            Db.Execute(Sql("update acc_bonds set bn_extref2 = 0 where Bn_Id = {}", Load(*sale)->Bill_Bonds_ID));

        Db.Execute(Sql("update bill_type set BType_CostAcc = {} where BType_ID = {}", otherCost, type));
        LoginAsAdmin();
        const auto edited = Load(*purchase);
        Line(*edited, 0).SetPrice(6);
        Answers = {true};
        ASSERT_TRUE(edited->SaveData());
        EXPECT_THAT(Postings(*Load(*sale)), costAlone(otherCost, 12));
        if (waits) {
            const auto again = Load(*sale);
            again->PosMode = true;
            ASSERT_TRUE(again->SaveData());
            EXPECT_THAT(Postings(*Load(*sale)), costAlone(otherCost, 12));
        }
        EXPECT_THAT(company.Balance(client.Account), IsAmount(0));
        ExpectSoundBooks(Db);
    }
}

// A voucher that was written whole stays whole, whatever it posts now beside the stock's cost, and a recalculation
// posts its cost and its gifts again as it posts those of any whole voucher. A sale of a type that makes no voucher by
// itself, saved twice, a salt given away beside the one sold: by material, the salt's own sales and client accounts
// changed since, the sale and its charge stay as posted (before, the recalculation took them off with the cost); at no
// price, so that its figures beside the cost come to nothing, its gift is posted again at what the salt now costs
// (before, it was taken off). An order for delivery of a salt at no price, one given away, saved on the ordinary screen
// and then again at the point of sale as it waits, keeps the gift that its whole voucher posts.
TEST_F(BillSave, ARecalculationAndASaveKeepAWholeVoucherWholeWhateverItPostsBesideTheCost)
{
    KeepStockContinuously(Db);
    SetOption("AutoRetransFer", 1);
    SetOption("TraferDeliveronDel", 1);
    SetOption("GfPrIndex", PriceKind::ActualAverage);
    const int byHand = company.AddBillType({.Like = SalesBill, .Set = "BType_autogeneratebn = 'N'"});
    const int oldSales = company.AddAccount({.Name = "Salt sales"});
    const int oldParty = company.AddAccount({.Name = "Salt buyers"});
    struct Case
    {
        const char* Name;
        bool ByMaterial;
        double Price;
        bool Order;
    };
    const Case cases[] = {{"by material, the salt's accounts changed", true, 7, false},
                          {"at no price", false, 0, false},
                          {"an order at no price", false, 0, true}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        SetOption("MakeBond4mat", test.ByMaterial);
        LoginAsAdmin();
        const TestMaterial salt = company.AddMaterial({.Name = "Salt"});
        const int accounts =
            test.ByMaterial ? company.Insert("mat_account", Sql("mat_bill_type_id = {}, recordtype = 0, mat_id = {}, "
                                                                "mat_acc_mat = {}, mat_acc_sup = {}",
                                                                byHand, salt.Id, oldSales, oldParty))
                            : 0;
        const auto purchase = SaveOn(10, PurchaseBill, {salt, 10, 5});
        auto sale = company.NewBill(test.Order ? int(SalesBill) : byHand, client.Id,
                                    {{.Material = salt, .Quantity = 1, .Price = test.Price, .Gift = 1}});
        sale->SetOperation_Kind(test.Order ? OperationKind::Delivery : OperationKind::Ordinary);
        sale->SetMovement_Date(Now().Date().AddDays(-8));
        ASSERT_TRUE(sale->SaveData());
        const auto again = Load(*sale);
        again->PosMode = test.Order;
        ASSERT_TRUE(again->SaveData());
        ASSERT_THAT(Postings(*Load(*sale)), testing::Contains(Debit(Gifts, 5)));
        if (test.ByMaterial) {
            ASSERT_THAT(Postings(*Load(*sale)), testing::IsSupersetOf({Debit(oldParty, 7), Credit(oldSales, 7)}));
            Db.Execute(Sql("update mat_account set mat_acc_mat = {}, mat_acc_sup = {} where id = {}",
                           company.AddAccount({.Name = "Other sales"}), company.AddAccount({.Name = "Other buyers"}),
                           accounts));
        }

        const auto edited = Load(*purchase);
        Line(*edited, 0).SetPrice(6);
        Answers = {true};
        ASSERT_TRUE(edited->SaveData());
        const QList<TestPosting> posted = Postings(*Load(*sale));
        EXPECT_THAT(posted, testing::IsSupersetOf({Debit(CostOfSales, 12), Credit(Stock, 12), Debit(Gifts, 6)}));
        if (test.ByMaterial) {
            EXPECT_THAT(posted, testing::IsSupersetOf({Debit(oldParty, 7), Credit(oldSales, 7)}));
            EXPECT_THAT(company.Balance(oldParty), IsAmount(7));
        }
        ExpectSoundBooks(Db);
    }
}

// Ten at 10 and ten at 20 make a sale's cost 15. An edit that takes the first purchase's line off it, or moves it past
// the sale, leaves the sale the ten at 20 alone, as a walk over the whole history says, and its voucher posts that.
TEST_F(BillSave, AnEditRecostsWhatItTakesOffTheBillFromTheDayThatTheBillHad)
{
    KeepStockContinuously(Db);
    SetOption("AutoRetransFer", 1);
    enum class Edit
    {
        LineDeleted,
        MovedPastTheSale
    };
    Extended costOfSales = 0;
    for (const Edit edit : {Edit::LineDeleted, Edit::MovedPastTheSale}) {
        SCOPED_TRACE(int(edit));
        const TestMaterial goods = company.AddMaterial();
        const TestMaterial other = company.AddMaterial();
        const auto saveOn = [&](int daysAgo, int type, const QList<LineSpec>& lines) {
            auto bill = company.NewBill(type, type == SalesBill ? client.Id : NoClient, lines);
            bill->SetMovement_Date(Now().Date().AddDays(-daysAgo));
            EXPECT_TRUE(bill->SaveData());
            return bill;
        };
        const auto first = saveOn(10, PurchaseBill, {{goods, 10, 10}, {other, 1, 3}});
        saveOn(9, PurchaseBill, {{goods, 10, 20}});
        const auto sale = saveOn(8, SalesBill, {{goods, 2, 50}});
        const auto booked = [&] {
            return Db.RunSelect(Sql("select bd_bookcost from bill_detail where Bill_ID = {}", sale->bill_id), 0.0L);
        };
        ASSERT_THAT(booked(), IsAmount(30));

        const auto edited = company.LoadBill(first->bill_id);
        if (edit == Edit::LineDeleted)
            edited->Delete(Line(*edited, 0));
        else
            edited->SetMovement_Date(Now().Date().AddDays(-7));
        ASSERT_TRUE(edited->SaveData());
        EXPECT_THAT(Cost(*sale, goods), IsAmount(20));
        EXPECT_THAT(booked(), IsAmount(40));
        costOfSales += 40;
        EXPECT_THAT(company.Balance(CostOfSales), IsAmount(costOfSales));
    }
}

TEST_F(BillSave, TransferCarriesItsStoresCostIntoTheOther)
{
    SetOption("SeperateMatCostForStor", 1);
    const int depot = company.AddStore();
    const auto purchase = company.NewBill(PurchaseBill, NoClient);
    purchase->SetStorId(depot);
    company.AddLine(*purchase, {oil, 10, 20});
    ASSERT_TRUE(purchase->SaveData());
    Save(PurchaseBill, NoClient, {{oil, 10, 10}});
    const auto transfer = company.NewBill(TransferBill, NoClient);
    transfer->SetStorId(depot);
    transfer->SetToStorId(MainStore);
    company.AddLine(*transfer, {oil, 10, 1});
    ASSERT_TRUE(transfer->SaveData());
    const auto sale = Save(SalesBill, NoClient, {{oil, 1, 30}});

    Db.Execute("update bill_detail set costBuyprice = 0");
    TBC_bill::RecalcMatCost(session, {.MatId = oil});
    EXPECT_THAT(Cost(*sale, oil), IsAmount(15));
}

TEST_F(BillSave, EqualLinesAreMerged)
{
    const auto bill = company.NewBill(SalesBill, NoClient, {{oil, 1, 12}, {rice, 1, 8}, {oil, 2, 12}, {oil, 1, 11}});
    ASSERT_TRUE(bill->SaveData({.GroupSameData = true}));

    EXPECT_EQ(company.Count("bill_detail"), 3);
    EXPECT_THAT(company.Balance(Cash), IsAmount(55));
}

TEST_F(BillSave, FreightRoundingAndBoxes)
{
    const auto juice = company.AddMaterial({.Units = {{"Box", 12}}});
    const int type = company.AddBillType(
        {.Like = PurchaseBill, .Set = "BillRounding = 'Y', RoundTonearest = 'Y', BillRoundValue = 1"});
    LoginAsAdmin();
    const QStringList before = Snapshot();
    const auto bill = company.NewBill(type, supplier, {{.Material = juice, .Quantity = 5, .Price = 24.04, .Unit = 1}});
    bill->OtherAccountsList->Add({.AccId = Rent, .Madean = 30, .RAccid = Bank});
    ASSERT_TRUE(bill->SaveData());

    EXPECT_EQ(company.Stock(juice), 60);
    EXPECT_THAT(Postings(*bill),
                UnorderedElementsAre(Credit(supplier, 120), Debit(Purchases, 120.2), Credit(DiscountReceived, 0.2),
                                     Debit(Rent, 30), Credit(Bank, 30)));
    ExpectReversible(*bill, before);
}

TEST_F(BillSave, ExtraPostingsInTheirOwnCurrencyAndDateComeBackUnchanged)
{
    BuyStock();
    const int dollar = company.AddCurrency({.Rate = 2});
    LoginAsAdmin();
    const QStringList before = Snapshot();
    const auto bill = company.NewBill(SalesBill, client, {{oil, 5, 20}});
    bill->OtherAccountsList->Add({.AccId = Rent,
                                  .Madean = 10,
                                  .Curid = dollar,
                                  .BasicCurRate = 2,
                                  .CurRate = 2.5,
                                  .RAccid = Bank,
                                  .MM_Date = Now().Date().AddDays(-3),
                                  .ChangeCost = false,
                                  .Note = "van"});
    bill->OtherAccountsList->Add({.AccId = Rent, .Daen = 4});
    ASSERT_TRUE(bill->SaveData());
    EXPECT_THAT(Postings(*bill), UnorderedElementsAre(Debit(client, 104), Credit(Sales, 100), Debit(Rent, 10),
                                                      Credit(Bank, 10), Credit(Rent, 4)));
    const TQuery own =
        Db.Query(Sql("select Cur_Equal, MM_Date from acc_moneymoves where MM_Acc_Id = {} and MM_Val > 0", Rent));
    EXPECT_THAT(own["Cur_Equal"].AsFloat(), IsAmount(2.5));
    EXPECT_EQ(own["MM_Date"].AsDateTime().Date(), Now().Date().AddDays(-3));
    ExpectReversible(*bill, before);
}

TEST_F(BillSave, SaleDrawsOnTheEarliestBatches)
{
    const auto milk = company.AddMaterial({.Set = "Material_Expired_Date = 'Y'"});
    const DateTime soon = Now().Date().AddDays(100), later = soon.AddDays(100);
    Save(PurchaseBill, supplier,
         {{.Material = milk, .Quantity = 10, .Price = 2, .Expiry = later},
          {.Material = milk, .Quantity = 4, .Price = 2, .Expiry = soon}});
    const QStringList before = Snapshot();
    const auto bill = Save(SalesBill, client, {{milk, 12, 3}});

    const auto sold = [&](DateTime batch) {
        return Db.RunSelect(Sql("select sum(Amount) from bill_detail where Bill_ID = {} and Expire_Date = {}",
                                bill->bill_id, DateToSql(batch)),
                            0);
    };
    EXPECT_EQ(sold(soon), 4);
    EXPECT_EQ(sold(later), 8);
    EXPECT_THAT(From(SalesReturnBill, *bill)->BillTotal(), IsAmount(36));
    ExpectReversible(*bill, before);
}

TEST_F(BillSave, SerialsAndAGiftOverTwoBatchesKeepTheirLinesThroughAnEdit)
{
    SetOption("UniqSn", 1);
    const auto phone = company.AddMaterial({.Set = "material_hassn = 'Y'"});
    const auto milk = company.AddMaterial({.Set = "Material_Expired_Date = 'Y'"});
    const DateTime soon = Now().Date().AddDays(100), later = soon.AddDays(100);
    const auto purchase = company.NewBill(PurchaseBill, supplier,
                                          {{phone, 2, 100},
                                           {.Material = milk, .Quantity = 6, .Price = 2, .Expiry = soon},
                                           {.Material = milk, .Quantity = 5, .Price = 2, .Expiry = later}});
    Line(*purchase, 0).LoadSnList({"S1", "S2"});
    ASSERT_TRUE(purchase->SaveData());
    const QStringList before = Snapshot();

    const auto bill =
        company.NewBill(SalesBill, client, {{phone, 2, 150}, {.Material = milk, .Quantity = 8, .Gift = 2}});
    Line(*bill, 0).LoadSnList({"S1", "S2"});
    ASSERT_TRUE(bill->SaveData());
    QStringList stored;
    for (const Row& row :
         Db.Query(Sql(R"(select concat(m_sn, ' ', cast(Amount as signed), '+', cast(Mat_Gift as signed),
                                                     case Expire_Date when {} then ' soon' when {} then ' later' else '' end)
                                              from bill_detail where Bill_ID = {}
                                              order by Process_Material_ID, m_sn, Expire_Date)",
                      DateToSql(soon), DateToSql(later), bill->bill_id)))
        stored << row[0].AsString();
    EXPECT_EQ(stored, (QStringList{"S1 1+0", "S2 1+0", " 6+0 soon", " 2+2 later"}));
    EXPECT_EQ(company.Stock(milk), 1);
    ExpectUnchangedByLoadAndSave(*bill);

    // An edit that gives one serial back.
    const auto edited = Load(*bill);
    for (int index = 0; index < edited->bill_detailsList->Count(); ++index)
        if (Line(*edited, index).m_sn() == "S2")
            edited->Delete(Line(*edited, index));
    ASSERT_TRUE(edited->SaveData());
    EXPECT_EQ(company.Stock(phone), 1);
    EXPECT_EQ(company.Count("bill_detail", Sql("Bill_ID = {}", bill->bill_id)), 3);
    ExpectReversible(*bill, before);
}

TEST_F(BillSave, ASerialKeepsTheSellPriceThatItsPurchaseGaveIt)
{
    SetOption("SetSnPriceFromBuyBills", 1);
    const auto phone = company.AddMaterial({.Set = "material_hassn = 'Y'"});
    const auto purchase = company.NewBill(PurchaseBill, supplier, {{phone, 1, 100}});
    TDc_bill_detail& bought = Line(*purchase, 0);
    bought.Ut_Sell_Price = 150;  // as the finder brings it
    bought.Setm_sn("S1");
    EXPECT_EQ(bought.bd_sellprice(), 150);
    bought.Setbd_sellprice(160);
    ASSERT_TRUE(purchase->SaveData());

    const int toBranch = company.AddBillType({.Set = "BType_brxchange = 'Y'"});
    LoginAsAdmin();
    const auto moved = company.NewBill(toBranch, NoClient, {{phone, 1, 100}});
    TDc_bill_detail& line = Line(*moved, 0);
    line.Setm_sn("S1");
    EXPECT_EQ(line.bd_sellprice(), 160);
    line.Setbd_sellprice(99);
    EXPECT_EQ(line.bd_sellprice(), 160) << "it is brought, not typed";
}

TEST_F(BillSave, DiscountBillFollowsItsBill)
{
    const int discounts = company.AddBillType({.Like = SalesReturnBill, .Set = "BType_Has_Store = 0"});
    const int type =
        company.AddBillType({.Set = Sql("BType_workasdiscountbill = 'Y', BType_discountbilltypeid = {}", discounts)});
    LoginAsAdmin();
    const QStringList before = Snapshot();
    const auto bill = Save(type, client, {{oil, 2, 12}});
    Line(*bill, 0).SetUnitAmount(3);
    ASSERT_TRUE(bill->SaveData());

    EXPECT_EQ(company.Count("bill"), 2);
    EXPECT_EQ(company.Count("bill", Sql("Bill_Orgin = 12 and Bill_Type_ID = {} and Total = 36", discounts)), 1);
    ASSERT_TRUE(bill->DelBill());
    EXPECT_EQ(ChangesSince(before), "");
}

TEST_F(BillSave, DeliveryOfACustomerOrderLeavesTheRestReserved)
{
    BuyStock();
    const int reserved = company.AddStore();
    const int type =
        company.Insert("or_type", Sql("Ortype_IO = 1, or_useres = 'Y', or_resstorid = {}, or_resbilltypeid = {}",
                                      reserved, TransferBill));
    const int order = company.Insert(
        "cust_or", Sql("Order_Type = {}, Client_accid = {}, Movement_Date = curdate()", type, client.AccountLink));
    company.Insert("or_detail", Sql("Or_ID = {}, Process_Material_ID = {}, Unit_ID = {}, Amount = 10, Price = 12",
                                    order, oil.Id, oil.Unit()));
    const auto bill = company.NewSale(client, {{oil, 4, 12}});
    bill->Bill_Orgin = BillOrigin::CustomerOrder;
    bill->Bill_OrginId = order;
    ASSERT_TRUE(bill->SaveData());
    EXPECT_EQ(company.Stock(oil, reserved), 6);

    ASSERT_TRUE(bill->DelBill());
    EXPECT_EQ(company.Stock(oil, reserved), 10);
}

TEST_F(BillSave, GroupOfferGivesTheCheapestAway)
{
    BuyStock();
    const int offer = company.Insert("pos_offers", "poffer_name = 'Spring'");
    for (const int material : {oil.Id, rice.Id})
        company.Insert("mat_group_det", Sql("mg_ID = 7, mat_ID = {}", material));
    company.Insert("pos_conditiondiscount", Sql("pcd_poffer_id = {}, rec_type = 1, mg_ID = 7, quan_discount = 'Y', "
                                                "pcd_setgift = 'Y', mat_count = 2, discountval = 1",
                                                offer));
    const int type = company.AddBillType({.Set = "BType_AppliePOsDiscount = 'Y'"});
    LoginAsAdmin();
    session.Options->ThereGroupPosConditionDiscount = true;
    const QStringList before = Snapshot();
    const auto bill = Save(type, client, {{oil, 2, 12}, {rice, 1, 8}});

    EXPECT_THAT(company.Balance(client.Account), IsAmount(24));
    EXPECT_EQ(company.Stock(rice), 49);
    ExpectReversible(*bill, before);
}

TEST_F(BillSave, RecipeTakesItsComponentsOutOfTheStock)
{
    BuyStock();
    const auto meal = company.AddMaterial({.Set = "is_pr = 'Y'"});
    company.Insert("process_details", Sql("Process_ID = {}, Material_Id = {}, Material_Unit_ID = {}, "
                                          "Material_Ammount = 0.5",
                                          meal.Id, rice.Id, rice.Unit()));
    SetOption("DEF_HASManf", 1);  // turns manufacturing off
    SetOption("PreventNegSell", 1);
    EXPECT_REFUSED(company.NewSale(client, {{meal, 101, 20}})->SaveData(), 1345);
    const QStringList before = Snapshot();
    const auto bill = Save(SalesBill, client, {{meal, 4, 20}});

    EXPECT_EQ(company.Stock(rice), 48);
    EXPECT_THAT(Postings(*bill), UnorderedElementsAre(Debit(client, 80), Credit(Sales, 80)));
    ExpectReversible(*bill, before);
}

TEST_F(BillSave, PaymentWithAGiftVoucherIsBookedOnThatNoteAndOnlyOnce)
{
    company.Insert("paper_note",
                   Sql("pn_number = 'G-1', pn_type = {}, pn_InOut = {}, pn_value = 80, pn_remainVal = 80, "
                       "pn_curid = 1, pn_curEqual = 1, pn_fto_accid = {}",
                       Cheque, PaperNoteRecord::Paid, NotesPayable));
    const auto bill = company.NewSale(client, {{oil, 10, 12}});
    bill->banklpayinfo->AddRecord(
        {.pay_typeid = -1, .pay_type = PaymentKind::PaperNote, .CardSn = "G-1", .PayVal = 50});
    EXPECT_THROW(bill->SaveData({.AlsoWrite = [] { throw Exception("The disk is full"); }}), Exception);
    EXPECT_EQ(bill->Payment_Val(), 50);
    ASSERT_TRUE(bill->SaveData());

    EXPECT_EQ(bill->Payment_Val(), 0);
    EXPECT_THAT(company.Balance(client.Account), IsAmount(70));
    EXPECT_THAT(Db.RunSelect("select pn_remainVal from paper_note", 0.0L), IsAmount(30));
}

TEST_F(BillSave, CreditSaleInAForeignCurrencyChargesTheClientAtItsRate)
{
    BuyStock();
    const int dollar = company.AddCurrency({.Rate = 4});
    const QStringList before = Snapshot();
    const auto bill = company.NewBill(SalesBill, client);
    bill->Setcur_id(dollar);
    company.AddLine(*bill, {oil, 10, 3});
    company.AddLine(*bill, {rice, 5, 2.5});
    ASSERT_TRUE(bill->SaveData());

    EXPECT_THAT(Postings(*bill), UnorderedElementsAre(Debit(client, 42.5), Credit(Sales, 42.5)));
    EXPECT_THAT(company.Balance(client.Account), IsAmount(170));
    EXPECT_THAT(company.Balance(Sales), IsAmount(-170));
    EXPECT_EQ(company.Stock(oil), 90);
    ExpectReversible(*bill, before);
}

TEST_F(BillSave, SerialNumbersGoOutWithTheSaleAndComeBackWithItsReturn)
{
    SetOption("PreventNegSnSell", 1);
    const auto phone = company.AddMaterial({.Name = "Phone", .Set = "material_hassn = 'Y'"});
    const auto withSerial = [&](int type, int party, const char* serial) {
        auto bill = company.NewBill(type, party, {{phone, 1, 100}});
        Line(*bill, 0).DoSetm_sn(serial);
        return bill;
    };
    for (const char* serial : {"S1", "S2"})
        ASSERT_TRUE(withSerial(PurchaseBill, supplier, serial)->SaveData());
    const QStringList before = Snapshot();
    const auto sale = withSerial(SalesBill, client, "S1");
    ASSERT_TRUE(sale->SaveData());
    EXPECT_EQ(company.Stock(phone), 1);
    EXPECT_REFUSED(withSerial(SalesBill, client, "S1")->SaveData(), 1346);

    const auto back = From(SalesReturnBill, *sale);
    ASSERT_EQ(back->bill_detailsList->Count(), 1);
    EXPECT_EQ(Line(*back, 0).m_sn(), "S1");
    ASSERT_TRUE(back->SaveData());
    EXPECT_EQ(company.Stock(phone), 2);
    EXPECT_THAT(company.Balance(client.Account), IsAmount(0));
    // The return has settled the sale.
    Answers = {true};
    ASSERT_TRUE(Load(*back)->DelBill());

    // The edit gives the other phone instead; the first is in stock again.
    const auto edited = Load(*sale);
    Line(*edited, 0).DoSetm_sn("S2");
    ASSERT_TRUE(edited->SaveData());
    EXPECT_REFUSED(withSerial(SalesBill, client, "S2")->SaveData(), 1346);
    const auto other = withSerial(SalesBill, client, "S1");
    ASSERT_TRUE(other->SaveData());
    ASSERT_TRUE(other->DelBill());
    ExpectReversible(*edited, before);
}

TEST_F(BillSave, DeletedOnlyPurchaseLeavesNoCostBehind)
{
    const auto purchase = Save(PurchaseBill, NoClient, {{oil, 5, 10}});
    Save(SalesBill, NoClient, {{oil, 2, 15}});
    ASSERT_TRUE(Load(*purchase)->DelBill());

    // Nothing was ever bought: the next sale costs nothing, as a walk over all movements says.
    const auto sale = Save(SalesBill, NoClient, {{oil, 1, 15}});
    EXPECT_THAT(Cost(*sale, oil), IsAmount(0));
    TBC_bill::RecalcMatCost(session, {.MatId = oil});
    EXPECT_THAT(Cost(*sale, oil), IsAmount(0));
}

// Without the recalculation of later costs, a sale keeps the cost that it went out at, also when a purchase before it
// is deleted. An edit of a later purchase values what is left at the cost that the latest receipt gave it, which a sale
// never moves: 10 oils at 10 and 10 at 30 give 20, 5 go out at 20, and the 30s are deleted; what is left is 5 oils of
// the 10 bought at 10, and 6 more at 12 make (50 + 72) / 11 = 11.0909, where the sale's cost would give (100 + 72)
// / 11.
TEST_F(BillSave, AnEditOfAPurchaseValuesTheStockAtTheLatestReceiptsCostNotAtAStaleSalesCost)
{
    Save(PurchaseBill, NoClient, {{oil, 10, 10}});
    const auto dear = Save(PurchaseBill, NoClient, {{oil, 10, 30}});
    const auto sale = Save(SalesBill, NoClient, {{oil, 5, 40}});
    const auto purchase = Save(PurchaseBill, NoClient, {{oil, 5, 12}});
    EXPECT_THAT(Cost(*sale, oil), IsAmount(20));
    EXPECT_THAT(Cost(*purchase, oil), IsAmount(18));
    ASSERT_TRUE(Load(*dear)->DelBill());
    EXPECT_THAT(Cost(*sale, oil), IsAmount(20));

    const auto edited = Load(*purchase);
    Line(*edited, 0).SetUnitAmount(6);
    ASSERT_TRUE(edited->SaveData());
    EXPECT_THAT(Cost(*edited, oil), IsAmount(122.0L / 11));
    // An edit that changes nothing keeps it.
    ASSERT_TRUE(Load(*purchase)->SaveData());
    EXPECT_THAT(Cost(*purchase, oil), IsAmount(122.0L / 11));
}

TEST_F(BillSave, APurchaseLineMovedToAnotherMaterialTakesItsLastCostAlong)
{
    const auto lastCost = [&](int material) {
        return Db.RunSelect(Sql("select max(mat_lastcost) from mat_balancing where mat_id = {}", material), -1.0L);
    };
    Save(PurchaseBill, NoClient, {{oil, 5, 8}});
    const auto purchase = Save(PurchaseBill, NoClient, {{oil, 5, 10}});

    const auto edited = Load(*purchase);
    edited->Delete(Line(*edited, 0));
    company.AddLine(*edited, {rice, 5, 4});
    ASSERT_TRUE(edited->SaveData());
    EXPECT_THAT(lastCost(oil), IsAmount(8));
    EXPECT_THAT(lastCost(rice), IsAmount(4));
}

TEST_F(BillSave, SaleBeforeTheFirstReceiptOfItsDay)
{
    SetOption("AutoRetransFer", 1);
    const auto sale = Save(SalesBill, NoClient, {{oil, 2, 15}});
    Save(PurchaseBill, NoClient, {{oil, 5, 10}});
    // The first receipt gives the sale before it the first cost there is, as a walk over everything does.
    EXPECT_THAT(Cost(*sale, oil), IsAmount(10));
    TBC_bill::RecalcMatCost(session, {.MatId = oil});
    EXPECT_THAT(Cost(*sale, oil), IsAmount(10));
}

// A user kept to some stores does not see the lines of the others, so the edit that would take them away is refused.
TEST_F(BillSave, AnEditByAUserOfOneStoreKeepsTheLinesOfTheOthers)
{
    BuyStock();
    const int van = company.AddStore();
    Save(Template::OpeningStockBill, NoClient, {{.Material = oil, .Quantity = 20, .Price = 10, .Store = van}});
    const auto sale =
        Save(SalesBill, client, {{oil, 3, 12}, {.Material = oil, .Quantity = 2, .Price = 12, .Store = van}});

    LoginAs(company.AddUser({.Stores = {MainStore}}));
    const auto edited = Load(*sale);
    ASSERT_EQ(edited->bill_detailsList->Count(), 1);
    Line(*edited, 0).SetUnitAmount(4);
    EXPECT_REFUSED(edited->SaveData(), 2010);
    LoginAsAdmin();
    EXPECT_EQ(Db.RunSelect(Sql("select count(*) from bill_detail where Bill_ID = {}", sale->bill_id), 0), 2);
    EXPECT_THAT(company.Stock(oil, van), IsAmount(18));
}

// A delete would take the other stores' lines too, and their stock would come back.
TEST_F(BillSave, ADeleteByAUserOfOneStoreIsRefusedWhereTheBillHasLinesOfOthers)
{
    BuyStock();
    const int van = company.AddStore();
    Save(Template::OpeningStockBill, NoClient, {{.Material = oil, .Quantity = 20, .Price = 10, .Store = van}});
    const auto sale =
        Save(SalesBill, client, {{oil, 3, 12}, {.Material = oil, .Quantity = 2, .Price = 12, .Store = van}});
    const auto own = Save(SalesBill, client, {{oil, 1, 12}});
    const QStringList before = Snapshot();

    LoginAs(company.AddUser({.Stores = {MainStore}}));
    EXPECT_REFUSED(Load(*sale)->DelBill(), 2010);
    EXPECT_EQ(ChangesSince(before), "");
    ASSERT_TRUE(Load(*own)->DelBill());
    LoginAsAdmin();
    EXPECT_THAT(company.Stock(oil, van), IsAmount(18));
    EXPECT_EQ(company.Count("bill", Sql("Bill_ID = {}", own->bill_id)), 0);
}

// A point-of-sale bill's edit writes all its lines again, and its delete takes them all.
TEST_F(BillSave, APointOfSaleBillWithLinesOfOtherStoresIsNeitherEditedNorDeletedByAUserOfOneStore)
{
    BuyStock();
    const int van = company.AddStore();
    TBC_bill bill(session, SalesBill, {.AUsePos_bill = true});
    company.AddLine(bill, {oil, 2, 12.5});
    company.AddLine(bill, {.Material = rice, .Quantity = 1, .Price = 8, .Store = van});
    bill.banklpayinfo->AddingCashPayment({}, 33);
    ASSERT_TRUE(bill.SaveData({.GenerateNewRid = true}));
    const QStringList before = Snapshot();

    LoginAs(company.AddUser({.Stores = {MainStore}}));
    const auto open = [&] {
        auto loaded = std::make_unique<TBC_bill>(session, SalesBill, BillSetup{.AUsePos_bill = true});
        EXPECT_TRUE(loaded->LoadBill(bill.bill_id));
        return loaded;
    };
    const auto edited = open();
    ASSERT_EQ(edited->bill_detailsList->Count(), 1);
    Line(*edited, 0).SetUnitAmount(3);
    EXPECT_REFUSED(edited->SaveData(), 2010);
    EXPECT_REFUSED(open()->DelBill(), 2010);
    LoginAsAdmin();
    EXPECT_EQ(ChangesSince(before), "");
    EXPECT_EQ(company.Count("pos_bill_detail", Sql("Bill_ID = {}", bill.bill_id)), 2);
}

TEST_F(BillSave, AStoredFigureIsWrittenBackAsItWasRead)
{
    // An average cost leaves such a price: a ten-billionth past the half of a cent, which a shorter text makes a tie.
    BuyStock();
    const auto bill = Save(SalesBill, client, {{oil, 1, 1234567}});
    Db.Execute(Sql("update bill_detail set Price = 1234567.0050000005 where Bill_ID = {}", bill->bill_id));
    ASSERT_TRUE(Load(*bill)->SaveData());
    EXPECT_THAT(company.Balance(client.Account), IsAmount(1234567.01));
    ExpectUnchangedByLoadAndSave(*bill);
    EXPECT_EQ(Db.RunSelect(Sql("select Price from bill_detail where Bill_ID = {}", bill->bill_id), ""),
              "1234567.0050000005");
    EXPECT_THAT(company.Balance(client.Account), IsAmount(1234567.01));
}

// Salt bought 3 for 16.01 is costed first in, first out. A sale of a bag, then one dated before it: the earlier books
// what the stock's value lost with it on its own day, 16.01 less 10.67, and saved again unchanged does not move; on its
// first save it read the quantity on hand from the balances, which held the later sale, and booked 5.33. Where a bill
// saved before later ones recosts them, the later sale then books 10.67 less 5.34, and the two add up to what left the
// stock.
TEST_F(BillSave, AnEarlierSaleCostedFirstInFirstOutBooksTheStocksValueOnItsOwnDay)
{
    SetOption("BillcostPrIndex", int(PriceKind::Fifo));
    for (const bool recosts : {false, true}) {
        SCOPED_TRACE(recosts ? "recosting the later bills" : "alone");
        SetOption("AutoRetransFer", int(recosts));
        const auto salt = company.AddMaterial({.Name = "Salt", .SellPrice = 8, .BuyPrice = 5});
        SaveOn(9, PurchaseBill, {salt, 3, 5.337});
        const auto later = SaveOn(2, SalesBill, {salt, 1, 8});
        EXPECT_THAT(Booked(*later), IsAmount(5.34));
        const auto earlier = SaveOn(5, SalesBill, {salt, 1, 8});
        EXPECT_THAT(Booked(*earlier), IsAmount(5.34));
        ExpectUnchangedByLoadAndSave(*earlier);
        if (!recosts)
            continue;
        EXPECT_THAT(Booked(*later), IsAmount(5.33));
        ExpectUnchangedByLoadAndSave(*later);
        ExpectUnchangedByLoadAndSave(*earlier);
    }
}

// Salt bought 3 at 5.337 nine days ago and 3 at 7.113 two days ago, at an average cost, then sold five days ago: the
// sale books what its goods cost on its own day, the first purchase's 5.337 a bag, on its first save as on its edit. On
// its first save it read the average from the balances, which held the later purchase, and booked 6.23 a bag; saved
// again unchanged it booked 5.34 and rewrote its postings. A box of two bags, the same.
TEST_F(BillSave, AnEarlierSaleAtAnAverageCostBooksTheCostOfItsOwnDay)
{
    struct Case
    {
        const char* Name;
        int Unit;
        double Booked;
    };
    for (const bool continuous : {false, true}) {
        if (continuous)
            KeepStockContinuously(Db);
        for (const Case& test : {Case{"a bag", 0, 5.34}, Case{"a box", 1, 10.67}}) {
            SCOPED_TRACE(testing::Message() << (continuous ? "continuous, " : "periodic, ") << test.Name);
            const auto salt =
                company.AddMaterial({.Name = "Salt", .SellPrice = 8, .BuyPrice = 5, .Units = {{"Box", 2}}});
            SaveOn(9, PurchaseBill, {salt, 3, 5.337});
            SaveOn(2, PurchaseBill, {salt, 3, 7.113});
            const auto earlier = SaveOn(5, SalesBill, {.Material = salt, .Quantity = 1, .Price = 8, .Unit = test.Unit});
            EXPECT_THAT(Booked(*earlier), IsAmount(test.Booked));
            ExpectUnchangedByLoadAndSave(*earlier);
            EXPECT_THAT(Booked(*earlier), IsAmount(test.Booked));
        }
    }
}

// The other bills that take goods out without moving the average, dated before others, are costed on their first save
// as on their edit: from the bills before their day, not from the balances that hold the later purchase.
TEST_F(BillSave, AnEarlierIssueOrTransferIsCostedOnItsFirstSaveAsOnItsEdit)
{
    const int van = company.AddStore();
    for (const bool continuous : {false, true}) {
        if (continuous)
            KeepStockContinuously(Db);
        for (const int type : {StockOutBill, TransferBill}) {
            SCOPED_TRACE(testing::Message() << (continuous ? "continuous, " : "periodic, ") << "type " << type);
            const auto salt = company.AddMaterial({.Name = "Salt", .SellPrice = 8, .BuyPrice = 5});
            SaveOn(9, PurchaseBill, {salt, 3, 5.337});
            SaveOn(2, PurchaseBill, {salt, 3, 7.113});
            auto earlier = company.NewBill(type, NoClient, {{salt, 1, 8}});
            earlier->SetMovement_Date(Now().Date().AddDays(-5));
            if (type == TransferBill)
                earlier->SetToStorId(van);
            ASSERT_TRUE(earlier->SaveData());
            EXPECT_NEAR(double(Line(*earlier, 0).costBuyprice), 5.337, 0.001);
            ExpectUnchangedByLoadAndSave(*earlier);
        }
    }
}

// Salt bought 3 at 5.337 nine days ago and one bag sold two days ago; then a receipt dated five days ago that moves the
// average: 3 more bought at 7.113, 3 taken in as opening stock at 7.113, or one sent back at 9 where returns move the
// cost. Its first save took the average of the stock that held the later sale (6.40 a bag for the purchase) and its
// edit the average of its own day (6.225). Its first save now costs it as of its day, as its edit does, whether or not
// saves recost later bills, and an unchanged save of it changes nothing. Where saves recost later bills, the later sale
// is costed again on top of it as after its edit: where the user agrees, it takes the new average and books the change
// in the stock's value that it makes, and a walk over the whole history changes nothing; where the user declines, or
// saves do not recost later bills, it keeps its cost, and a walk gives it what the recosting save gives.
TEST_F(BillSave, AnEarlierReceiptThatMovesTheAverageIsCostedOnItsDayAndTheLaterSalesAsAfterItsEdit)
{
    SetOption("ReturnBuyEffectCost", 1);
    Db.Execute(Sql("update bill_type set effect_avg = 'Y' where BType_ID = {}", PurchaseReturnBill));
    struct Case
    {
        const char* Name;
        int Type;
        double Quantity;
        double Price;
        double Average;
        double Booked;
    };
    struct Recosting
    {
        const char* Name;
        bool Saves;
        bool Asks;
        bool Agrees;
    };
    const auto cost = [&](const TBC_bill& bill) {
        return double(Db.RunSelect(Sql("select costBuyprice from bill_detail where Bill_ID = {}", bill.bill_id), 0.0L));
    };
    for (const bool continuous : {false, true}) {
        if (continuous)
            KeepStockContinuously(Db);
        for (const Recosting& recosting : {Recosting{"saves do not recost", false, false, false},
                                           {"saves recost", true, false, true},
                                           {"the user agrees", true, true, true},
                                           {"the user declines", true, true, false}}) {
            SetOption("AutoRetransFer", int(recosting.Saves));
            SetOption("AskForCostReCalc", int(recosting.Asks));
            const bool recosted = recosting.Saves && recosting.Agrees;
            for (const Case& test : {Case{"a purchase", PurchaseBill, 3, 7.113, (16.01 + 21.34) / 6, 6.23},
                                     Case{"an opening stock", OpeningStockBill, 3, 7.113, (16.01 + 21.34) / 6, 6.23},
                                     Case{"a purchase return", PurchaseReturnBill, 1, 9, (16.01 - 9) / 2, 3.50}}) {
                SCOPED_TRACE(testing::Message()
                             << (continuous ? "continuous, " : "periodic, ") << recosting.Name << ", " << test.Name);
                const auto salt = company.AddMaterial({.Name = "Salt", .SellPrice = 8, .BuyPrice = 5});
                SaveOn(9, PurchaseBill, {salt, 3, 5.337});
                const auto later = SaveOn(2, SalesBill, {salt, 1, 8});
                EXPECT_NEAR(cost(*later), 16.01 / 3, 1e-6);
                Questions.clear();
                Answers = {recosting.Agrees};
                const auto earlier = SaveOn(5, test.Type, {salt, test.Quantity, test.Price});
                EXPECT_EQ(Questions.size(), recosting.Saves && recosting.Asks ? 1 : 0);
                Answers.clear();
                EXPECT_NEAR(cost(*earlier), test.Average, 1e-6);
                EXPECT_NEAR(cost(*later), recosted ? test.Average : 16.01 / 3, 1e-6);
                EXPECT_THAT(Booked(*later), IsAmount(recosted ? test.Booked : 5.34));
                ExpectSoundBooks(Db);
                Answers = {false};
                ExpectUnchangedByLoadAndSave(*earlier);
                Answers.clear();
                if (recosted)
                    ExpectUnchangedByLoadAndSave(*later);
                const QStringList saved = Snapshot();
                TBC_bill::RecalcMatCost(session, {.MatId = salt.Id});
                if (recosted) {
                    EXPECT_EQ(ChangesSince(saved), "");
                }
                EXPECT_NEAR(cost(*later), test.Average, 1e-6);
                EXPECT_THAT(Booked(*later), IsAmount(test.Booked));
            }
        }
    }
}

// The same where all of a day's sales share one cost: the earlier sale read the quantity on hand from the balances on
// its first save (2, the later sale taken off, so 10.67 less 5.34) and from the bills before it on an edit (3, so 16.01
// less 10.67): saved again unchanged, it moved from 5.33 to 5.34. The edit left the day's other sales out as well, so
// that a second sale of the day moved from 5.33 to 5.34, which the walk over the costs gave back.
TEST_F(BillSave, AnEarlierSaleCostedFirstInFirstOutWhereADaysSalesShareOneCostReadsOneQuantity)
{
    KeepStockContinuously(Db);
    Db.Execute(Sql("update bill_type set BType_CostPrType = {} where BType_ID = {}", int(PriceKind::Fifo), SalesBill));
    const auto costs = [&](const TestMaterial& material) {
        QStringList lines;
        for (const Row& row : Db.Query(Sql(R"(select Bill_Detail_ID, costBuyprice, continuousinv_price, bd_bookcost
                                             from bill_detail where Process_Material_ID = {} order by Bill_Detail_ID)",
                                           material.Id)))
            lines << QString("%1: %2, %3, %4")
                         .arg(row[0].AsString(), row[1].AsString(), row[2].AsString(), row[3].AsString());
        return lines;
    };
    for (const bool oneCostADay : {false, true}) {
        SCOPED_TRACE(oneCostADay ? "one cost a day" : "each sale its own");
        session.Options->FixCostDurSameDay = oneCostADay;
        const auto salt = company.AddMaterial({.Name = "Salt", .SellPrice = 8, .BuyPrice = 5});
        SaveOn(9, PurchaseBill, {salt, 3, 5.337});
        SaveOn(2, SalesBill, {salt, 1, 8});
        const auto earlier = SaveOn(5, SalesBill, {salt, 1, 8});
        EXPECT_THAT(Booked(*earlier), IsAmount(5.34));
        ExpectUnchangedByLoadAndSave(*earlier);
        // Another sale that day books the rest of the two bags' value, as the walk over the costs finds it.
        const auto another = SaveOn(5, SalesBill, {salt, 1, 8});
        EXPECT_THAT(Booked(*another), IsAmount(5.33));
        ExpectUnchangedByLoadAndSave(*another);
        const QStringList saved = costs(salt);
        TBC_bill::RecalcMatCost(session, {.MatId = salt.Id});
        EXPECT_EQ(costs(salt), saved);
    }
}

// Salt costed first in, first out as it leaves the stock: 3 bought at 5.337 and sold, then 2 more sold beyond the
// stock, which book what the last purchase gives them, 10.67, whoever saves them. A clerk who may not use purchases
// read the last purchase among the bills that he may use, found none and booked nothing; so did a walk over the costs
// that he started.
TEST_F(BillSave, ASaleBeyondTheStockCostedFirstInFirstOutBooksTheLastPurchaseWhoeverSavesIt)
{
    KeepStockContinuously(Db);
    Db.Execute(Sql("update bill_type set BType_CostPrType = {} where BType_ID = {}", int(PriceKind::Fifo), SalesBill));
    const int mayNotBuy = company.AddUser({.Login = "Nabil"});
    company.DenyDocumentRights(mayNotBuy, 1, PurchaseBill, {DocumentRight::Use});
    const int mayNotSeeCosts = company.AddUser({.Login = "Hala", .Denied = {Privilege::ShowCostPrices}});
    for (const int user : {1, mayNotBuy, mayNotSeeCosts}) {
        SCOPED_TRACE(user);
        LoginAsAdmin();
        const auto salt = company.AddMaterial({.Name = "Salt", .SellPrice = 8, .BuyPrice = 5});
        SaveOn(9, PurchaseBill, {salt, 3, 5.337});
        SaveOn(8, SalesBill, {salt, 3, 8});
        LoginAs(user);
        const auto beyond = SaveOn(7, SalesBill, {salt, 2, 8});
        EXPECT_THAT(Booked(*beyond), IsAmount(10.67));
        ExpectUnchangedByLoadAndSave(*beyond);
        TBC_bill::RecalcMatCost(session, {.MatId = salt.Id});
        EXPECT_THAT(Booked(*beyond), IsAmount(10.67));
    }
    LoginAsAdmin();
}

// Soap sold before any was bought costs what the first purchase of it cost, as an edit of the sale and a walk over the
// whole history find it. A purchase saved after it, dated after it or on its day, recosts it; saved before the
// purchase, it kept 0 until it was saved again. Deleting the purchase takes the cost off again, as the walk finds it.
TEST_F(BillSave, ASaleBeforeAnyPurchaseCostsWhatTheFirstPurchaseCost)
{
    SetOption("AutoRetransFer", 1);
    const auto costs = [&](const TestMaterial& material) {
        QStringList lines;
        for (const Row& row : Db.Query(Sql(R"(select Bill_Detail_ID, costBuyprice, bd_bookcost from bill_detail
                                             where Process_Material_ID = {} order by Bill_Detail_ID)",
                                           material.Id)))
            lines << QString("%1: %2, %3").arg(row[0].AsString(), row[1].AsString(), row[2].AsString());
        return lines;
    };
    const auto costOf = [&](const TBC_bill& bill) {
        return Db.RunSelect(Sql("select costBuyprice from bill_detail where Bill_ID = {}", bill.bill_id), 0.0L);
    };
    for (const auto& [continuous, purchaseDay] : {std::pair(false, 3), {false, 5}, {true, 3}, {true, 5}}) {
        SCOPED_TRACE(testing::Message() << (continuous ? "continuous" : "periodic") << ", bought " << purchaseDay);
        if (continuous)
            KeepStockContinuously(Db);
        const auto soap = company.AddMaterial({.Name = "Soap", .SellPrice = 8, .BuyPrice = 5});
        const auto sale = SaveOn(5, SalesBill, {soap, 2, 8});
        EXPECT_THAT(costOf(*sale), IsAmount(0));
        const auto purchase = SaveOn(purchaseDay, PurchaseBill, {soap, 4, 5.5});
        EXPECT_THAT(costOf(*sale), IsAmount(5.5));
        const QStringList saved = costs(soap);
        TBC_bill::RecalcMatCost(session, {.MatId = soap.Id});
        EXPECT_EQ(costs(soap), saved);
        ExpectUnchangedByLoadAndSave(*sale);
        ASSERT_TRUE(company.LoadBill(purchase->bill_id)->DelBill());
        EXPECT_THAT(costOf(*sale), IsAmount(0));
        const QStringList left = costs(soap);
        TBC_bill::RecalcMatCost(session, {.MatId = soap.Id});
        EXPECT_EQ(costs(soap), left);
    }
}

// A sale of goods never bought brings none in, so it changes the cost of no line before it: where nothing follows it,
// it walks nothing and a company that asks before recosting is not asked, on its save, its edit or its delete. Each
// such sale walked the material's whole history, and asked. The purchase that brings the goods in asks, and recosts
// them.
TEST_F(BillSave, ASaleOfGoodsNeverBoughtRecostsNothingBeforeIt)
{
    SetOption("AutoRetransFer", 1);
    SetOption("AskForCostReCalc", 1);
    const auto costOf = [&](const TBC_bill& bill) {
        return Db.RunSelect(Sql("select costBuyprice from bill_detail where Bill_ID = {}", bill.bill_id), 0.0L);
    };
    for (const auto& [continuous, oneCostADay] :
         {std::pair(false, false), {false, true}, {true, false}, {true, true}}) {
        SCOPED_TRACE(testing::Message() << (continuous ? "continuous" : "periodic")
                                        << (oneCostADay ? ", one cost a day" : ""));
        if (continuous)
            KeepStockContinuously(Db);
        session.Options->FixCostDurSameDay = oneCostADay;
        Questions.clear();
        const auto soap = company.AddMaterial({.Name = "Soap", .SellPrice = 8, .BuyPrice = 5});
        const auto first = SaveOn(5, SalesBill, {soap, 2, 8});
        const auto second = SaveOn(4, SalesBill, {soap, 1, 8});
        ExpectUnchangedByLoadAndSave(*second);
        ASSERT_TRUE(company.LoadBill(second->bill_id)->DelBill());
        EXPECT_THAT(Questions, testing::IsEmpty());
        Answers = {true};
        SaveOn(3, PurchaseBill, {soap, 4, 5.5});
        EXPECT_THAT(Questions, testing::ElementsAre(session.Text(4861_tag)));
        EXPECT_THAT(costOf(*first), IsAmount(5.5));
    }
}

namespace {

struct DeletedSaleCase
{
    const char* Name;
    bool FirstDeleted;                // else the second
    double Discount = 0;              // of each sale, as a percent of its lines
    const char* TypeFlags = nullptr;  // of the sales and the returns
    double Addition = 0;              // of each sale, as a value
    bool AutoLink = false;            // payments settle open items by themselves
};

void PrintTo(const DeletedSaleCase& which, std::ostream* out)
{
    *out << which.Name;
}

class ReturnsOfAForceDeletedSale : public BillSave, public testing::WithParamInterface<DeletedSaleCase>
{
};

}  // namespace

// A return of two sales of oil at one price: 2 of the 4 of the first, 3 of the 6 of the second. One of the sales is
// then deleted by force, which keeps its returns and takes them off it. The return, saved again unchanged, took the
// lines of the deleted sale over onto the other and settled it as wholly returned, and the next return of the 3 left of
// it was refused for more than it had open. It writes nothing now: the lines of the sale that is gone stay as they
// were, and hold nothing of the other sale. The next return takes the 3 left and no more.
TEST_P(ReturnsOfAForceDeletedSale, KeepTheirLinesAndLeaveTheOtherSaleWhatIsOpen)
{
    const DeletedSaleCase& which = GetParam();
    BuyStock();
    SetOption("EnableVat", 1);
    SetOption("AutoLinkePayments", which.AutoLink);
    const auto typeOf = [&](int like) {
        return which.TypeFlags ? company.AddBillType({.Like = like, .Set = Sql::Trusted(which.TypeFlags)}) : like;
    };
    const int saleType = typeOf(SalesBill), returnType = typeOf(SalesReturnBill);
    LoginAsAdmin();
    std::vector<Bill> sales;
    for (const double quantity : {4, 6}) {
        auto sale = company.NewBill(saleType, client.Id, {{oil, quantity, 12}});
        if (which.Discount != 0)
            sale->SetBillDiscountPercent(which.Discount);
        if (which.Addition != 0)
            sale->SetBillAdd(which.Addition);
        ASSERT_TRUE(sale->SaveData());
        sales.push_back(std::move(sale));
    }
    const auto back = company.NewBill(returnType, NoClient);
    IntArray kept;
    ASSERT_TRUE(back->LoadRef({sales[0]->bill_id, sales[1]->bill_id}, kept));
    ASSERT_EQ(back->bill_detailsList->Count(), 2);
    for (const auto& line : *back->bill_detailsList)
        line->SetUnitAmount(line->bd_Ref_uuid() == sales[0]->bill_uuid ? 2 : 3);
    Answers = {true, true};
    ASSERT_TRUE(back->SaveData());

    const Bill& gone = sales[which.FirstDeleted ? 0 : 1];
    const Bill& left = sales[which.FirstDeleted ? 1 : 0];
    const Extended leftOpen = which.FirstDeleted ? 3 : 2;
    const QString leftUuid = left->bill_uuid, goneUuid = gone->bill_uuid;
    ASSERT_TRUE(Load(*gone)->DelBill({.CheckDelVaildation = false, .ForceDelBill = true}));
    EXPECT_EQ(company.Count("bill_references", Sql("billref_orginbillid = {}", gone->bill_id)), 0);
    const auto lines = [&] {
        return Db.RunSelect(Sql("select group_concat(concat(bd_Ref_uuid = {}, ':', Amount) order by Bill_Detail_ID) "
                                "from bill_detail where Bill_ID = {}",
                                leftUuid, back->bill_id),
                            "");
    };
    const QString linesBefore = lines();
    const auto status = [&] {
        return Db.RunSelect(Sql("select bill_status from bill where Bill_ID = {}", left->bill_id), -1);
    };

    const QStringList before = Snapshot();
    Answers = {true, true};
    ASSERT_TRUE(Load(*back)->SaveData());
    // The return's credit settled the first sale; with that sale gone, its settlement went with it, and the other
    // sale keeps only the settlements it had. Where payments settle open items by themselves, what the return has open
    // goes to the oldest sale open, as any voucher's would: the whole credit, within what the other sale has open.
    if (which.AutoLink && which.FirstDeleted)
        EXPECT_EQ(ChangesSince(before), QString("- br_fbn_id=%1 br_sbn_id=%2 br_value=12\n"
                                                "+ br_fbn_id=%1 br_sbn_id=%2 br_value=%3\n")
                                            .arg(back->Bill_Bonds_ID)
                                            .arg(left->Bill_Bonds_ID)
                                            .arg(double(back->BillTotal()))
                                            .toStdString());
    else
        EXPECT_EQ(ChangesSince(before), "");
    EXPECT_EQ(lines(), linesBefore);
    EXPECT_EQ(status(), 0);
    // Beyond what it held of the sale that is gone, a line is a new one, and the other sale has only so much open.
    const auto raised = Load(*back);
    for (const auto& line : *raised->bill_detailsList)
        if (line->bd_Ref_uuid() == goneUuid)
            line->SetUnitAmount(line->UnitAmount() + double(leftOpen) + 1);
    Answers = {true, true};
    EXPECT_REFUSED(raised->SaveData(), 1311);
    EXPECT_EQ(raised->bill_detailsList->Count(), 2);
    EXPECT_EQ(lines(), linesBefore);

    const auto next = From(returnType, *left);
    ASSERT_EQ(next->bill_detailsList->Count(), 1);
    EXPECT_THAT(Line(*next, 0).Amount(), IsAmount(double(leftOpen)));
    Line(*next, 0).SetUnitAmount(double(leftOpen) + 1);
    Answers = {true, true};
    EXPECT_REFUSED(next->SaveData(), 1311);
    Line(*next, 0).SetUnitAmount(double(leftOpen));
    Answers = {true, true};
    ASSERT_TRUE(next->SaveData());
    EXPECT_EQ(status(), 1);
    for (const Bill* stored : {&back, &next}) {
        const QStringList unchanged = Snapshot();
        Answers = {true, true};
        ASSERT_TRUE(Load(**stored)->SaveData());
        EXPECT_EQ(ChangesSince(unchanged), "") << "return " << (*stored)->bill_id;
    }
    ExpectSoundBooks(Db);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReturnsOfAForceDeletedSale,
    testing::Values(DeletedSaleCase{"FirstDeleted", true}, DeletedSaleCase{"SecondDeleted", false},
                    DeletedSaleCase{"FirstDeletedOfDiscountedSales", true, 10},
                    DeletedSaleCase{"SecondDeletedOfDiscountedSales", false, 10},
                    DeletedSaleCase{"FirstDeletedAtPricesWithVat", true, 10, "btype_usettc = 1, btype_usevat = 1"},
                    DeletedSaleCase{"SecondDeletedAtPricesWithVat", false, 10, "btype_usettc = 1, btype_usevat = 1"},
                    DeletedSaleCase{"SecondDeletedOfSalesWithAnAdditionAtPricesWithVat", false, 10,
                                    "btype_usettc = 1, btype_usevat = 1", 5},
                    DeletedSaleCase{"SecondDeletedOfSalesWithAnAdditionWithVatOnTop", false, 10,
                                    "btype_usevat = 1, btype_usettc = 0", 5},
                    DeletedSaleCase{"FirstDeletedWithPaymentsSettlingByThemselves", true, 0, nullptr, 0, true},
                    DeletedSaleCase{"SecondDeletedWithPaymentsSettlingByThemselves", false, 0, nullptr, 0, true}),
    [](const testing::TestParamInfo<DeletedSaleCase>& info) { return std::string(info.param.Name); });

namespace {

struct EditAfterDeleteCase
{
    const char* Name;
    bool FirstDeleted;                // else the second
    double GoneBy, OtherBy;           // the change of the return's lines of the sale deleted and of the other
    const char* TypeFlags = nullptr;  // of the sales and the returns
    bool MixedRates = false;          // the second sale's tea is a cake at 5 %
    bool ThreeSales = false;          // a third sale beside the two, of 5 teas with an addition of 5, 3 taken back
    bool InDollars = false;           // the sales and the returns, at 3.7
};

void PrintTo(const EditAfterDeleteCase& which, std::ostream* out)
{
    *out << which.Name;
}

class ReturnOfAForceDeletedSaleChanged : public BillSave, public testing::WithParamInterface<EditAfterDeleteCase>
{
};

}  // namespace

// Two returns alike, each of two sales of tea at 12.35 and an oil, 10 % off each and an addition of 4 on the first and
// of 6 on the second: 2 of the 4 teas of the first, 3 of the 6 of the second. One sale of one pair is deleted by
// force; each return is then changed alike. The one whose sale is gone carries what it carried of that sale's discount
// and addition for what is left of its lines, and follows the other sale as its twin does; so with a third sale of 5
// teas and an addition of 5, 3 of them taken back, beside the two. Its addition stood as stored whatever became of its
// lines: with the deleted sale's teas taken off, it still gave the client the 1.87 of them.
TEST_P(ReturnOfAForceDeletedSaleChanged, CarriesWhatItsTwinCarries)
{
    const EditAfterDeleteCase& which = GetParam();
    SetOption("EnableVat", 1);
    const auto typeOf = [&](int like) {
        return which.TypeFlags ? company.AddBillType({.Like = like, .Set = Sql::Trusted(which.TypeFlags)}) : like;
    };
    const int saleType = typeOf(SalesBill), returnType = typeOf(SalesReturnBill);
    const auto tea = company.AddMaterial({.VatPercent = 15});
    const auto cake = company.AddMaterial({.VatPercent = 5});
    const int dollar = which.InDollars ? company.AddCurrency({.Rate = 3.7}) : 0;
    LoginAsAdmin();
    ASSERT_TRUE(company.NewBill(PurchaseBill, supplier.Id, {{tea, 100, 5}, {cake, 100, 5}, {oil, 100, 2}})->SaveData());
    struct Pair
    {
        std::vector<Bill> Sales;
        Bill Back;
    };
    const auto make = [&] {
        Pair pair;
        for (const double quantity : which.ThreeSales ? std::vector<double>{4, 6, 5} : std::vector<double>{4, 6}) {
            const auto& goods = which.MixedRates && quantity == 6 ? cake : tea;
            auto sale = company.NewBill(saleType, client.Id);
            if (dollar != 0)
                sale->Setcur_id(dollar);
            for (const LineSpec& line : {LineSpec{goods, quantity, 12.35}, LineSpec{oil, 1, 3.33}})
                company.AddLine(*sale, line);
            sale->SetBillDiscountPercent(10);
            sale->SetBillAdd(quantity);
            EXPECT_TRUE(sale->SaveData());
            pair.Sales.push_back(std::move(sale));
        }
        pair.Back = company.NewBill(returnType, NoClient);
        if (dollar != 0)
            pair.Back->Setcur_id(dollar);
        IntArray kept;
        IntArray origins;
        for (const Bill& sale : pair.Sales)
            origins << sale->bill_id;
        EXPECT_TRUE(pair.Back->LoadRef(origins, kept));
        for (TDc_bill_detail* line : pair.Back->bill_detailsList->Items())
            if (line->Material_ID == oil.Id)
                pair.Back->Delete(*line);
        for (const auto& line : *pair.Back->bill_detailsList)
            line->SetUnitAmount(line->bd_Ref_uuid() == pair.Sales[0]->bill_uuid ? 2 : 3);
        Answers = {true, true};
        EXPECT_TRUE(pair.Back->SaveData());
        return pair;
    };
    const Pair twin = make(), gone = make();
    const Bill& deleted = gone.Sales[which.FirstDeleted ? 0 : 1];
    ASSERT_TRUE(Load(*deleted)->DelBill({.CheckDelVaildation = false, .ForceDelBill = true}));

    const auto change = [&](const Pair& pair) {
        auto opened = Load(*pair.Back);
        const QString goneUuid = pair.Sales[which.FirstDeleted ? 0 : 1]->bill_uuid;
        for (TDc_bill_detail* line : opened->bill_detailsList->Items()) {
            const double by = line->bd_Ref_uuid() == goneUuid ? which.GoneBy : which.OtherBy;
            if (line->UnitAmount() + by <= 0)
                opened->Delete(*line);
            else if (by != 0)
                line->SetUnitAmount(line->UnitAmount() + by);
        }
        Answers = {true, true};
        EXPECT_TRUE(opened->SaveData());
        return opened;
    };
    // Saved as it stands, the return whose sale is gone writes nothing, whichever of its sales is gone. Once it holds
    // nothing of the sale that is gone, its credit settles the sale that it still comes from.
    const QStringList asStored = Snapshot();
    // What each line booked, by its id: a line that stands as stored keeps it, but for the last, which takes the
    // rounding of the whole.
    const auto booked = [&](const TBC_bill& back) {
        std::map<int, QString> lines;
        for (const Row& row : Db.Query(Sql("select Bill_Detail_ID, concat(Amount, ':', round(bd_booknet, 4), '/', "
                                           "round(bd_bookvat, 4)) from bill_detail where Bill_ID = {}",
                                           back.bill_id)))
            lines[row[0].AsInteger()] = row[1].AsString();
        return lines;
    };
    const auto expectStandingKept = [&](const std::map<int, QString>& before, const TBC_bill& back) {
        const std::map<int, QString> after = booked(back);
        for (const auto& [id, figures] : before)
            if (const auto now = after.find(id); now != after.end() && id != after.rbegin()->first &&
                                                 now->second.section(':', 0, 0) == figures.section(':', 0, 0)) {
                EXPECT_EQ(now->second, figures) << "line " << id << " of return " << back.bill_id;
            }
    };
    const std::map<int, QString> goneBefore = booked(*gone.Back), twinBefore = booked(*twin.Back);
    const auto changed = change(gone);
    if (which.GoneBy == 0 && which.OtherBy == 0) {
        EXPECT_EQ(ChangesSince(asStored), "");
    }
    const Bill& standing = gone.Sales[which.FirstDeleted ? 1 : 0];
    const int settles = company.Count(
        "bond_relations", Sql("br_fbn_id = {} and br_sbn_id = {}", changed->Bill_Bonds_ID, standing->Bill_Bonds_ID));
    const bool holdsOfTheSaleGone = which.GoneBy > -(which.FirstDeleted ? 2 : 3);
    EXPECT_EQ(settles, which.FirstDeleted && holdsOfTheSaleGone ? 0 : 1);
    const auto alike = change(twin);
    expectStandingKept(goneBefore, *changed);
    expectStandingKept(twinBefore, *alike);
    EXPECT_AMOUNT(changed->BillDiscount(), double(alike->BillDiscount()));
    EXPECT_AMOUNT(changed->BillAdd(), double(alike->BillAdd()));
    if (!which.TypeFlags) {
        EXPECT_AMOUNT(changed->BillTotal(), double(alike->BillTotal()));
    }
    // The VAT of the discount and the addition at each rate, and what each line carries of them, are the twin's.
    EXPECT_AMOUNT(changed->DiscountVat(), double(alike->DiscountVat()));
    EXPECT_AMOUNT(changed->AdditionVat(), double(alike->AdditionVat()));
    const auto shares = [&](const TBC_bill& back) {
        return Db.RunSelect(
            Sql("select group_concat(concat(Process_Material_ID, ':', Amount, ':', round(bd_backdisc, 4), '/',"
                " round(bd_backdiscvat, 4), '/', round(bd_backadd, 4), '/', round(bd_backaddvat, 4), '/',"
                " round(bd_booknet, 4), '/', round(bd_bookvat, 4)) order by Process_Material_ID, Amount)"
                " from bill_detail where Bill_ID = {}",
                back.bill_id),
            "");
    };
    EXPECT_EQ(shares(*changed), shares(*alike));
    // With VAT, the lines of each keep what it books of the discount and the addition.
    if (which.TypeFlags && QString(which.TypeFlags).contains("btype_usevat = 1"))
        for (const TBC_bill* back : {&*changed, &*alike}) {
            const TQuery kept = Db.Query(Sql("select coalesce(sum(bd_backdisc), 0) as discount, "
                                             "coalesce(sum(bd_backadd), 0) as addition from bill_detail "
                                             "where Bill_ID = {}",
                                             back->bill_id));
            EXPECT_AMOUNT(kept["discount"].AsFloat(), double(back->BillDiscount())) << "return " << back->bill_id;
            EXPECT_AMOUNT(kept["addition"].AsFloat(), double(back->BillAdd())) << "return " << back->bill_id;
        }
    for (const Bill* stored : {&gone.Back, &twin.Back}) {
        const QStringList unchanged = Snapshot();
        Answers = {true, true};
        ASSERT_TRUE(Load(**stored)->SaveData());
        EXPECT_EQ(ChangesSince(unchanged), "") << "return " << (*stored)->bill_id;
    }
    ExpectSoundBooks(Db);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReturnOfAForceDeletedSaleChanged,
    testing::Values(
        EditAfterDeleteCase{"ItsLinesOfTheSaleGoneTakenOff", true, -2, 0},
        EditAfterDeleteCase{"ItsLinesOfTheSecondSaleGoneTakenOff", false, -3, 0},
        EditAfterDeleteCase{"LessOfTheSaleGone", true, -1, 0}, EditAfterDeleteCase{"MoreOfTheOtherSale", true, 0, 1},
        EditAfterDeleteCase{"LessOfTheOtherSaleWhenTheSecondIsGone", false, 0, -1},
        EditAfterDeleteCase{"LessOfBothAtPricesWithVat", true, -1, -1, "btype_usettc = 1, btype_usevat = 1"},
        EditAfterDeleteCase{"ItsLinesOfTheSaleGoneTakenOffWithVatOnTop", true, -2, 0,
                            "btype_usevat = 1, btype_usettc = 0"},
        EditAfterDeleteCase{"NothingWhenTheSecondIsGoneAtPricesWithVat", false, 0, 0,
                            "btype_usettc = 1, btype_usevat = 1"},
        EditAfterDeleteCase{"NothingWhenTheSecondIsGoneWithVatOnTop", false, 0, 0,
                            "btype_usevat = 1, btype_usettc = 0"},
        EditAfterDeleteCase{"NothingWhenTheFirstIsGoneAtPricesWithVat", true, 0, 0,
                            "btype_usettc = 1, btype_usevat = 1"},
        // Where the prices include the VAT, the one sale left beside the sale gone takes on its own last part the rest
        // of what the return books, as the one left beside the sales gone does where the VAT is on top (before, its
        // teas kept 1.88 of its addition where the return books 1.87, and its twin's 1.87).
        EditAfterDeleteCase{"ItsLinesOfTheSecondSaleGoneTakenOffAtPricesWithVat", false, -3, 0,
                            "btype_usettc = 1, btype_usevat = 1"},
        EditAfterDeleteCase{"LessOfTheSecondSaleGoneAtTwoRatesAtPricesWithVat", false, -1, 0,
                            "btype_usettc = 1, btype_usevat = 1", true},
        // Where the VAT is on top, the lines of the sale gone that stand as stored keep the net that they booked, the
        // cent of the rounding with it, as their twin's lines do (before, 24.10 where they booked 24.11, and the VAT
        // 3.61 of the twin's 3.62).
        EditAfterDeleteCase{"MoreOfTheOtherSaleWithVatOnTop", true, 0, 1, "btype_usevat = 1, btype_usettc = 0"},
        EditAfterDeleteCase{"LessOfTheOthersBesideTwoWithVatOnTop", true, 0, -1, "btype_usevat = 1, btype_usettc = 0",
                            false, true},
        EditAfterDeleteCase{"NothingWhenTheFirstIsGoneAtTwoRatesAtPricesWithVat", true, 0, 0,
                            "btype_usettc = 1, btype_usevat = 1", true},
        EditAfterDeleteCase{"NothingWhenTheFirstIsGoneAtTwoRatesWithoutVat", true, 0, 0, "btype_usevat = 0", true},
        EditAfterDeleteCase{"LessOfTheOtherSaleAtTwoRatesAtPricesWithVat", true, 0, -1,
                            "btype_usettc = 1, btype_usevat = 1", true},
        EditAfterDeleteCase{"LessOfTheOtherSaleAtTwoRatesWithVatOnTop", true, 0, -1,
                            "btype_usevat = 1, btype_usettc = 0", true},
        EditAfterDeleteCase{"LessOfTheFirstSaleAtTwoRatesWhenTheSecondIsGone", false, 0, -1,
                            "btype_usettc = 1, btype_usevat = 1", true},
        EditAfterDeleteCase{"ItsLinesOfTheSaleGoneTakenOffAtTwoRates", true, -2, 0,
                            "btype_usettc = 1, btype_usevat = 1", true},
        EditAfterDeleteCase{"ItsLinesOfTheSecondSaleGoneTakenOffAtTwoRatesWithVatOnTop", false, -3, 0,
                            "btype_usevat = 1, btype_usettc = 0", true},
        EditAfterDeleteCase{"LessOfTheSaleGoneAtTwoRatesAtPricesWithVat", true, -1, 0,
                            "btype_usettc = 1, btype_usevat = 1", true},
        EditAfterDeleteCase{"LessOfTheSecondSaleGoneAtTwoRatesWithVatOnTop", false, -1, 0,
                            "btype_usevat = 1, btype_usettc = 0", true},
        // Beside two sales left, the return's lines of the sales left keep what it books, each sale's rest on its own
        // last part as its twin keeps it (before, the old spread: with the VAT on top 8.65 kept where it books 8.64,
        // 6.18 for 6.17, 9.47 for 9.48; where the prices include it, 3.71 and 2.84 of the twin's 3.70 and 2.85).
        EditAfterDeleteCase{"LessOfTheSaleGoneBesideTwoWithVatOnTop", true, -1, 0, "btype_usevat = 1, btype_usettc = 0",
                            false, true},
        EditAfterDeleteCase{"ItsLinesOfTheSecondSaleGoneTakenOffBesideTwoWithVatOnTop", false, -3, 0,
                            "btype_usevat = 1, btype_usettc = 0", false, true},
        EditAfterDeleteCase{"MoreOfTheOthersWhenTheSecondIsGoneBesideTwoWithVatOnTop", false, 0, 1,
                            "btype_usevat = 1, btype_usettc = 0", false, true},
        EditAfterDeleteCase{"LessOfTheSecondSaleGoneBesideTwoAtTwoRatesWithVatOnTop", false, -1, 0,
                            "btype_usevat = 1, btype_usettc = 0", true, true},
        EditAfterDeleteCase{"LessOfTheSaleGoneBesideTwoAtPricesWithVat", true, -1, 0,
                            "btype_usettc = 1, btype_usevat = 1", false, true},
        EditAfterDeleteCase{"LessOfTheSecondSaleGoneBesideTwoAtTwoRatesAtPricesWithVat", false, -1, 0,
                            "btype_usettc = 1, btype_usevat = 1", true, true},
        // In dollars, alike: where the VAT is on top, the lines of the sale gone that stand as stored keep what they
        // booked, as their twin's do, while the other sale's change (before, 89.19/13.39 moved to 89.17/13.36; the VAT
        // that they kept was what they booked in the company's money, not in dollars).
        EditAfterDeleteCase{"ItsLinesOfTheSaleGoneTakenOffInDollars", true, -2, 0, nullptr, false, false, true},
        EditAfterDeleteCase{"ItsLinesOfTheSecondSaleGoneTakenOffInDollars", false, -3, 0, nullptr, false, false, true},
        EditAfterDeleteCase{"LessOfTheSaleGoneInDollars", true, -1, 0, nullptr, false, false, true},
        EditAfterDeleteCase{"MoreOfTheOtherSaleInDollars", true, 0, 1, nullptr, false, false, true},
        EditAfterDeleteCase{"LessOfTheOtherSaleWhenTheSecondIsGoneInDollars", false, 0, -1, nullptr, false, false,
                            true},
        EditAfterDeleteCase{"LessOfBothAtPricesWithVatInDollars", true, -1, -1, "btype_usettc = 1, btype_usevat = 1",
                            false, false, true},
        EditAfterDeleteCase{"ItsLinesOfTheSaleGoneTakenOffWithVatOnTopInDollars", true, -2, 0,
                            "btype_usevat = 1, btype_usettc = 0", false, false, true},
        EditAfterDeleteCase{"NothingWhenTheSecondIsGoneAtPricesWithVatInDollars", false, 0, 0,
                            "btype_usettc = 1, btype_usevat = 1", false, false, true},
        EditAfterDeleteCase{"NothingWhenTheSecondIsGoneWithVatOnTopInDollars", false, 0, 0,
                            "btype_usevat = 1, btype_usettc = 0", false, false, true},
        EditAfterDeleteCase{"NothingWhenTheFirstIsGoneAtPricesWithVatInDollars", true, 0, 0,
                            "btype_usettc = 1, btype_usevat = 1", false, false, true},
        EditAfterDeleteCase{"ItsLinesOfTheSecondSaleGoneTakenOffAtPricesWithVatInDollars", false, -3, 0,
                            "btype_usettc = 1, btype_usevat = 1", false, false, true},
        EditAfterDeleteCase{"LessOfTheSecondSaleGoneAtTwoRatesAtPricesWithVatInDollars", false, -1, 0,
                            "btype_usettc = 1, btype_usevat = 1", true, false, true},
        EditAfterDeleteCase{"MoreOfTheOtherSaleWithVatOnTopInDollars", true, 0, 1, "btype_usevat = 1, btype_usettc = 0",
                            false, false, true},
        EditAfterDeleteCase{"NothingWhenTheFirstIsGoneAtTwoRatesAtPricesWithVatInDollars", true, 0, 0,
                            "btype_usettc = 1, btype_usevat = 1", true, false, true},
        EditAfterDeleteCase{"NothingWhenTheFirstIsGoneAtTwoRatesWithoutVatInDollars", true, 0, 0, "btype_usevat = 0",
                            true, false, true},
        EditAfterDeleteCase{"LessOfTheOtherSaleAtTwoRatesAtPricesWithVatInDollars", true, 0, -1,
                            "btype_usettc = 1, btype_usevat = 1", true, false, true},
        EditAfterDeleteCase{"LessOfTheOtherSaleAtTwoRatesWithVatOnTopInDollars", true, 0, -1,
                            "btype_usevat = 1, btype_usettc = 0", true, false, true},
        EditAfterDeleteCase{"LessOfTheFirstSaleAtTwoRatesWhenTheSecondIsGoneInDollars", false, 0, -1,
                            "btype_usettc = 1, btype_usevat = 1", true, false, true},
        EditAfterDeleteCase{"ItsLinesOfTheSaleGoneTakenOffAtTwoRatesInDollars", true, -2, 0,
                            "btype_usettc = 1, btype_usevat = 1", true, false, true},
        EditAfterDeleteCase{"ItsLinesOfTheSecondSaleGoneTakenOffAtTwoRatesWithVatOnTopInDollars", false, -3, 0,
                            "btype_usevat = 1, btype_usettc = 0", true, false, true},
        EditAfterDeleteCase{"LessOfTheSaleGoneAtTwoRatesAtPricesWithVatInDollars", true, -1, 0,
                            "btype_usettc = 1, btype_usevat = 1", true, false, true},
        EditAfterDeleteCase{"LessOfTheSecondSaleGoneAtTwoRatesWithVatOnTopInDollars", false, -1, 0,
                            "btype_usevat = 1, btype_usettc = 0", true, false, true},
        EditAfterDeleteCase{"LessOfTheSaleGoneBesideTwoWithVatOnTopInDollars", true, -1, 0,
                            "btype_usevat = 1, btype_usettc = 0", false, true, true},
        EditAfterDeleteCase{"ItsLinesOfTheSecondSaleGoneTakenOffBesideTwoWithVatOnTopInDollars", false, -3, 0,
                            "btype_usevat = 1, btype_usettc = 0", false, true, true},
        EditAfterDeleteCase{"MoreOfTheOthersWhenTheSecondIsGoneBesideTwoWithVatOnTopInDollars", false, 0, 1,
                            "btype_usevat = 1, btype_usettc = 0", false, true, true},
        EditAfterDeleteCase{"LessOfTheSecondSaleGoneBesideTwoAtTwoRatesWithVatOnTopInDollars", false, -1, 0,
                            "btype_usevat = 1, btype_usettc = 0", true, true, true},
        EditAfterDeleteCase{"LessOfTheSaleGoneBesideTwoAtPricesWithVatInDollars", true, -1, 0,
                            "btype_usettc = 1, btype_usevat = 1", false, true, true},
        EditAfterDeleteCase{"LessOfTheSecondSaleGoneBesideTwoAtTwoRatesAtPricesWithVatInDollars", false, -1, 0,
                            "btype_usettc = 1, btype_usevat = 1", true, true, true}),

    [](const testing::TestParamInfo<EditAfterDeleteCase>& info) { return std::string(info.param.Name); });

// Salt bought 7 at 5.337 nine days ago and 2 sold seven days ago; pepper sold two days ago. A receipt of salt dated
// five days ago comes before other bills, but before no line of salt: where saves recost later bills it is costed from
// the bills before it, and those are all the salt there is, so it takes the same cost, books the same and leaves the
// same stock and last cost as where they do not, in a currency, in boxes, with a gift, at no price, with two lines of
// salt.
TEST_F(BillSave, AnEarlierReceiptOfGoodsWithNoLaterLineIsCostedAlikeWhetherOrNotSavesRecost)
{
    SetOption("ReturnBuyEffectCost", 1);
    Db.Execute(Sql("update bill_type set effect_avg = 'Y' where BType_ID = {}", PurchaseReturnBill));
    const int dollar = company.AddCurrency({.Rate = 3.7});
    struct Case
    {
        const char* Name;
        int Type;
        double Quantity;
        double Price;
        double Gift = 0;
        bool InDollars = false;
        int Unit = 0;
        bool SecondLine = false;
    };
    const Case cases[] = {{"a purchase", PurchaseBill, 3, 7.113},
                          {"in dollars", PurchaseBill, 3, 7.113, 0, true},
                          {"in boxes", PurchaseBill, 2, 31.17, 0, false, 1},
                          {"in dollars, in boxes", PurchaseBill, 2, 31.17, 0, true, 1},
                          {"with a gift", PurchaseBill, 3, 7.113, 1},
                          {"at no price", PurchaseBill, 3, 0},
                          {"on two lines", PurchaseBill, 3, 7.113, 0, false, 0, true},
                          {"on two lines in dollars", PurchaseBill, 3, 7.113, 0, true, 0, true},
                          {"an opening stock", OpeningStockBill, 3, 7.113},
                          {"a purchase return", PurchaseReturnBill, 1, 9},
                          {"a purchase return in dollars", PurchaseReturnBill, 1, 2.3, 0, true},
                          {"a purchase return on two lines", PurchaseReturnBill, 1, 9, 0, false, 0, true}};
    for (const bool continuous : {false, true}) {
        if (continuous)
            KeepStockContinuously(Db);
        for (const Case& test : cases) {
            SCOPED_TRACE(testing::Message() << (continuous ? "continuous, " : "periodic, ") << test.Name);
            QStringList stored[2];
            for (const int recosts : {0, 1}) {
                SetOption("AutoRetransFer", recosts);
                const auto salt =
                    company.AddMaterial({.Name = "Salt", .SellPrice = 8, .BuyPrice = 5, .Units = {{"Box", 4}}});
                const auto pepper = company.AddMaterial({.Name = "Pepper", .SellPrice = 8, .BuyPrice = 5});
                SaveOn(9, PurchaseBill, {salt, 7, 5.337});
                SaveOn(9, PurchaseBill, {pepper, 7, 5});
                SaveOn(7, SalesBill, {salt, 2, 8});
                SaveOn(2, SalesBill, {pepper, 1, 8});
                auto bill = company.NewBill(test.Type, NoClient);
                if (test.InDollars)
                    bill->Setcur_id(dollar);
                company.AddLine(*bill, {.Material = salt,
                                        .Quantity = test.Quantity,
                                        .Price = test.Price,
                                        .Gift = test.Gift,
                                        .Unit = test.Unit});
                if (test.SecondLine)
                    company.AddLine(*bill, {salt, 2, 9.17});
                bill->SetMovement_Date(Now().Date().AddDays(-5));
                ASSERT_TRUE(bill->SaveData());
                for (const Row& row : Db.Query(Sql("select concat(costBuyprice, ' ', continuousinv_price, ' ', "
                                                   "bd_bookcost) from bill_detail where Process_Material_ID = {} "
                                                   "order by Bill_Detail_ID",
                                                   salt.Id)))
                    stored[recosts] << row[0].AsString();
                for (const Row& row : Db.Query(Sql("select concat(mat_lastcost, ' ', mat_amount, ' ', mat_totalprice) "
                                                   "from mat_balancing where mat_id = {}",
                                                   salt.Id)))
                    stored[recosts] << row[0].AsString();
                for (const Row& row : Db.Query(Sql("select concat(MM_Acc_Id, ' ', MM_Val) from acc_moneymoves "
                                                   "join bill on bill.Bill_Bonds_ID = MM_Bn_Id where Bill_ID = {} "
                                                   "order by MM_Acc_Id, MM_Val",
                                                   bill->bill_id)))
                    stored[recosts] << row[0].AsString();
            }
            EXPECT_EQ(stored[1], stored[0]);
        }
    }
}

// A return in dollars of two sales, each line standing as stored, takes a new rate: every line books its own figures
// at that rate, none keeping what it booked at the old one and none taking the others' difference.
TEST_F(BillSave, AReturnOfSalesInDollarsGivenANewRateBooksEachLineAtIt)
{
    SetOption("EnableVat", 1);
    for (const char* flags : {"btype_usevat = 1, btype_usettc = 0", "btype_usettc = 1, btype_usevat = 1"}) {
        SCOPED_TRACE(flags);
        const int saleType = company.AddBillType({.Like = SalesBill, .Set = Sql::Trusted(flags)});
        const int returnType = company.AddBillType({.Like = SalesReturnBill, .Set = Sql::Trusted(flags)});
        const auto tea = company.AddMaterial({.VatPercent = 15});
        const int dollar = company.AddCurrency({.Rate = 3.7});
        LoginAsAdmin();
        ASSERT_TRUE(company.NewBill(PurchaseBill, supplier.Id, {{tea, 100, 5}})->SaveData());
        IntArray origins, kept;
        for (const double quantity : {4, 6}) {
            auto sale = company.NewBill(saleType, client.Id);
            sale->Setcur_id(dollar);
            company.AddLine(*sale, {tea, quantity, 12.35});
            sale->SetBillDiscountPercent(10);
            sale->SetBillAdd(quantity);
            ASSERT_TRUE(sale->SaveData());
            origins << sale->bill_id;
        }
        auto back = company.NewBill(returnType, NoClient);
        back->Setcur_id(dollar);
        ASSERT_TRUE(back->LoadRef(origins, kept));
        for (const auto& line : *back->bill_detailsList)
            line->SetUnitAmount(2);
        Answers = {true, true};
        ASSERT_TRUE(back->SaveData());
        const auto figures = [&] {
            std::vector<std::pair<double, double>> lines;
            for (const Row& row : Db.Query(Sql("select bd_booknet, bd_bookvat from bill_detail where Bill_ID = {} "
                                               "order by Bill_Detail_ID",
                                               back->bill_id)))
                lines.emplace_back(row[0].AsFloat(), row[1].AsFloat());
            return lines;
        };
        const auto before = figures();
        ASSERT_EQ(before.size(), 2u);
        auto opened = Load(*back);
        opened->SetCur_Equal(3.8);
        Answers = {true, true};
        ASSERT_TRUE(opened->SaveData());
        const auto after = figures();
        ASSERT_EQ(after.size(), 2u);
        for (size_t index = 0; index < after.size(); ++index) {
            EXPECT_NEAR(after[index].first, before[index].first * 3.8 / 3.7, 0.015) << "line " << index;
            EXPECT_NEAR(after[index].second, before[index].second * 3.8 / 3.7, 0.015) << "line " << index;
        }
    }
}

// A purchase in another currency brings its goods into the stock at what each line books in the company's currency,
// its net there at the cent as the voucher posts it, saved and changed, also where the voucher holds more than the
// lines: a gift, a delegate's commission, a discount and an addition, the VAT on top, a brief bill.
TEST_F(BillSave, APurchaseInAnotherCurrencyComesIntoTheStockAtWhatItsLinesBook)
{
    SetOption("EnableVat", 1);
    LoginAsAdmin();
    BuyStock();
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .VatPercent = 15});
    const int delegate = company.AddDelegate();
    struct Case
    {
        const char* Name;
        double Gift = 0;
        double Commission = 0;
        double Discount = 0;
        double Addition = 0;
        // Four lines of half a cent each: the last takes what the other three's cents leave of their whole, at 3.75 a
        // cent and a half from its own value there.
        bool HalfCents = false;
        const char* TypeFlags = nullptr;
    };
    const TestMaterial salt = company.AddMaterial({.Name = "Salt"});
    for (const double rate : {3.75, 0.37, 0.2667}) {
        const int currency = company.AddCurrency({.Name = QString::number(rate), .Rate = Extended(rate)});
        for (const Case& which :
             {Case{.Name = "plain"}, Case{.Name = "gift", .Gift = 2}, Case{.Name = "commission", .Commission = 5},
              Case{.Name = "discount and addition", .Discount = 1.11, .Addition = 7},
              Case{.Name = "all", .Gift = 1, .Commission = 3, .Discount = 2.03, .Addition = 5.01},
              Case{.Name = "half cents", .HalfCents = true},
              Case{.Name = "VAT on top", .Discount = 1.11, .Addition = 7, .TypeFlags = "btype_usevat = 1"},
              Case{.Name = "brief", .Discount = 1.11, .TypeFlags = "btype_usevat = 1, BType_briefbill = 'Y'"}}) {
            SCOPED_TRACE(std::string(which.Name) + " at " + std::to_string(rate));
            const int type = which.TypeFlags
                                 ? company.AddBillType({.Like = PurchaseBill, .Set = Sql::Trusted(which.TypeFlags)})
                                 : PurchaseBill;
            const auto bill = company.NewBill(
                type, supplier,
                which.HalfCents ? QList<LineSpec>{{oil, 1, 2.125}, {rice, 1, 2.125}, {salt, 1, 2.125}, {tea, 1, 2.125}}
                                : QList<LineSpec>{{oil, 3, 5.335}, {rice, 7, 1.005}, {tea, 3, 2.115}});
            bill->Setcur_id(currency);
            if (which.Gift != 0)
                Line(*bill, 1).SetUnitGift(which.Gift);
            if (which.Commission != 0) {
                bill->SetDel_id(delegate);
                bill->SetDel_Pers(which.Commission);
            }
            bill->SetBillDiscount(which.Discount);
            bill->SetBillAdd(which.Addition);
            ASSERT_TRUE(bill->SaveData());
            // Saved, then changed.
            for (const bool changed : {false, true}) {
                SCOPED_TRACE(changed);
                if (changed) {
                    const Bill stored = Load(*bill);
                    Line(*stored, 0).SetAmount(4);
                    ASSERT_TRUE(stored->SaveData());
                }
                const QString booked =
                    Db.RunSelect(Sql("select group_concat(round(bd_bookcost, 6), '/', round(bd_booknet, 6) order by "
                                     "Bill_Detail_ID separator ' ') from bill_detail where Bill_ID = {}",
                                     bill->bill_id),
                                 QString());
                for (const QString& pair : booked.split(' ')) {
                    const QStringList figures = pair.split('/');
                    EXPECT_EQ(figures[0], figures[1]) << booked.toStdString();
                }
            }
        }
    }
}

// The currency comes before the lines, as a clerk types them: on a type whose prices include the VAT, a change of it
// prices every line again.
TEST_F(BillSave, AVatIncludedPurchaseComesIntoTheStockAtWhatItsLinesBook)
{
    SetOption("EnableVat", 1);
    LoginAsAdmin();
    const int type =
        company.AddBillType({.Like = PurchaseBill, .Set = Sql::Trusted("btype_usevat = 1, btype_usettc = 1")});
    for (const double rate : {1.0, 3.75, 0.37}) {
        const int currency =
            rate == 1.0 ? 0 : company.AddCurrency({.Name = QString::number(rate), .Rate = Extended(rate)});
        for (const double discount : {0.0, 1.11}) {
            SCOPED_TRACE(std::to_string(rate) + " less " + std::to_string(discount));
            // 3 at 5.335 less 2.09 VAT is a net of 13.915, of which its cost price at ten decimals leaves 13.91.
            const TestMaterial tea = company.AddMaterial({.Name = "Tea", .VatPercent = 15});
            const TestMaterial salt = company.AddMaterial({.Name = "Salt", .VatPercent = 15});
            const auto bill = company.NewBill(type, supplier);
            if (currency != 0)
                bill->Setcur_id(currency);
            company.AddLine(*bill, {tea, 3, 5.335});
            company.AddLine(*bill, {salt, 7, 1.905});
            bill->SetBillDiscount(discount);
            ASSERT_TRUE(bill->SaveData());
            ASSERT_EQ(Db.RunSelect(Sql("select count(*) from bill_detail where Bill_ID = {} and Price > 0 and "
                                       "bd_vatval > 0",
                                       bill->bill_id),
                                   0),
                      2);
            const QString booked = Db.RunSelect(
                Sql("select group_concat(round(d.bd_bookcost, 6), '/', round(d.bd_booknet, 6), '/', "
                    "round(b.mat_totalprice, 6) order by d.Bill_Detail_ID separator ' ') from bill_detail d join "
                    "mat_balancing b on b.mat_id = d.Process_Material_ID where d.Bill_ID = {}",
                    bill->bill_id),
                QString());
            for (const QString& line : booked.split(' ')) {
                const QStringList figures = line.split('/');
                EXPECT_THAT(figures, testing::Each(figures[0])) << booked.toStdString();
            }
            EXPECT_THAT(
                Db.RunSelect(Sql("select sum(bd_curnet) from bill_detail where Bill_ID = {}", bill->bill_id), 0.0L),
                IsAmount(discount == 0 ? 25.51 : 24.54));
        }
    }
}

// A receipt of oil in the main store and rice in the van, and an invoice of it that writes its prices back into it,
// saved by a clerk kept to the main store. The clerk sees the oil alone, so the receipt written back from what the
// clerk may see would lose the rice: the invoice is refused, and the receipt keeps both lines, its stock and its costs.
TEST_F(BillSave, SupplierPricesSavedByAClerkOfOneStoreLeaveTheReceiptsOtherLines)
{
    const int invoices = company.AddBillType(
        {.Like = PurchaseBill,
         .Set = R"(BType_Has_Store = 0, btype_refupdatesourceprice = 'Y', btype_refbills = '"6"')"});
    const int van = company.AddStore();
    LoginAsAdmin();
    const auto receipt =
        Save(StockInBill, NoClient, {{oil, 10, 9}, {.Material = rice, .Quantity = 5, .Price = 6, .Store = van}});
    const QStringList before = Snapshot();

    LoginAs(company.AddUser({.Stores = {MainStore}}));
    const auto invoice = From(invoices, *receipt);
    ASSERT_EQ(invoice->bill_detailsList->Count(), 1);
    Line(*invoice, 0).SetPrice(11);
    EXPECT_REFUSED(invoice->SaveData(), 2010);
    LoginAsAdmin();
    EXPECT_EQ(ChangesSince(before), "");
    EXPECT_EQ(Db.RunSelect(Sql("select count(*) from bill_detail where Bill_ID = {}", receipt->bill_id), 0), 2);
    EXPECT_THAT(company.Stock(rice, van), IsAmount(5));
}
