#include "documents/parts/LaterPayments.h"

#include "support/Bills.h"
#include "support/Books.h"

namespace {

using testing::UnorderedElementsAre;

constexpr int Receipt = 1, Payment = 2, Cheque = 1;

class LaterPayments : public SessionTest
{
protected:
    LaterPayments()
    {
        purchase = Stored(company.NewPurchase(supplier, {{oil, 20, 4}}));
        sale = Stored(company.NewSale(client, {{oil, 10, 10}}));
    }

    TestCompany::Bill Stored(const TestCompany::Bill& bill)
    {
        bill->SaveData({});
        return company.LoadBill(bill->bill_id);
    }
    Extended Open(TBC_bill& bill)
    {
        bill.GetBillStat(true);
        return bill.BillTotalRemainToPay();
    }

    const TestMaterial oil = company.AddMaterial();
    const TestClient client = company.AddClient();
    const TestClient supplier = company.AddClient({.IsSupplier = true});
    const int dollar = company.AddCurrency({.Rate = 2});
    TestCompany::Bill purchase, sale;
};

TEST_F(LaterPayments, VouchersAndNotesSettleTheBill)
{
    const int receipt = sale->AddBondPayment({.TypeId = Receipt, .Value = 15, .CurId = dollar});
    EXPECT_THAT(company.Postings(receipt), UnorderedElementsAre(Credit(client, 15), Debit(Template::Cash, 15)));
    EXPECT_AMOUNT(Open(*sale), 70);
    EXPECT_NE(sale->AddPaperPayment({.TypeId = Cheque, .Value = 70}, {.Number = "A1", .MaturityDate = Now()}), 0);
    EXPECT_AMOUNT(Open(*sale), 0);
    EXPECT_AMOUNT(company.Balance(client.Account), 0);

    const int payment = purchase->AddBondPayment({.TypeId = Payment, .CurId = dollar}, 17);
    EXPECT_THAT(company.Postings(payment), UnorderedElementsAre(Debit(supplier, 40), Credit(17, 40)));
    EXPECT_AMOUNT(Open(*purchase), 0);
    ExpectSoundBooks(Db);
}

// What is typed with a third decimal is kept at the company's two, a half to the even cent, in the postings, the note
// and what stays open of the bill: a receipt of 15.255 is 15.26 and a cheque of 10.005 is 10.00.
TEST_F(LaterPayments, ATypedAmountIsKeptAtTheCompanysDecimals)
{
    const int receipt = sale->AddBondPayment({.TypeId = Receipt, .Value = 15.255L});
    EXPECT_THAT(company.Postings(receipt), UnorderedElementsAre(Credit(client, 15.26), Debit(Template::Cash, 15.26)));
    const int note =
        sale->AddPaperPayment({.TypeId = Cheque, .Value = 10.005L}, {.Number = "A2", .MaturityDate = Now()});
    ASSERT_NE(note, 0);
    EXPECT_EQ(Db.RunSelect(Sql("select pn_value from paper_note where pn_id = {}", note), 0.0L), 10);
    EXPECT_EQ(Open(*sale), 100 - 15.26L - 10);
    EXPECT_EQ(company.Balance(client.Account), 100 - 15.26L - 10);

    // The paid part of a bill on credit, as its voucher and its payment rows keep it.
    auto bill = company.NewSale(client, {{oil, 3, 35.5}});
    bill->Setpay_type(false);
    bill->SetPayment_Val(30.255L);
    EXPECT_EQ(bill->Payment_Val(), 30.26L);
    ASSERT_TRUE(bill->SaveData({}));
    EXPECT_EQ(
        Db.RunSelect(Sql("select group_concat(bp_val) from bill_paymentsdet where bp_bill_id = {}", bill->bill_id),
                     QString()),
        "30.2600000000");
    EXPECT_EQ(company.Balance(client.Account), 100 - 15.26L - 10 + 106.5L - 30.26L);
    ExpectSoundBooks(Db);
}

TEST_F(LaterPayments, ARefusedPaymentWritesNothing)
{
    const int vouchers = company.Count("acc_bonds");
    EXPECT_REFUSED(sale->AddBondPayment({}), 1380);
    EXPECT_REFUSED(sale->AddPaperPayment({}, {}), 1385);
    EXPECT_REFUSED(company.NewSale(client)->AddBondPayment({.TypeId = Receipt}), 1383);
    EXPECT_REFUSED(sale->AddBondPayment({.TypeId = Payment}), 1380);
    EXPECT_REFUSED(purchase->AddBondPayment({.TypeId = Receipt}), 1380);
    EXPECT_REFUSED(sale->AddBondPayment({.TypeId = Receipt, .Value = -1}), 1381);
    EXPECT_REFUSED(sale->AddPaperPayment({.TypeId = Cheque, .Value = 51, .CurId = dollar}, {}), 1381);
    EXPECT_REFUSED(sale->AddBondPayment({.TypeId = Receipt}, -1), 1382);
    sale->EnavelExceptions = false;
    EXPECT_EQ(sale->AddBondPayment({.TypeId = Receipt, .Value = 101}), 0);
    EXPECT_EQ(company.Count("acc_bonds"), vouchers);
}

}  // namespace
