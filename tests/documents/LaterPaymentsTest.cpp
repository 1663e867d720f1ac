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
