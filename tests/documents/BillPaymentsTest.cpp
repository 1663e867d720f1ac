#include "documents/parts/BillPayments.h"

#include "accounts/vouchers/Bond.h"
#include "support/SessionTest.h"

namespace {

using Values = std::vector<Extended>;

class BillPayments : public SessionTest
{
protected:
    BillPayments() { payments.SetCur(1, 1); }

    Values Paid() const
    {
        Values values;
        for (const TPaymentType& payment : payments)
            values.push_back(payment.PayVal);
        return values;
    }

    const PaymentCurrency pound{1, 1, "P"};
    const PaymentCurrency dollar{company.AddCurrency({.Name = "USD", .Rate = 2}), 2, "USD"};
    const int card = company.Insert(
        "paytype",
        "pt_type = 1, pt_name = 'Card', pt_accid = 17, pt_chargeaccid = 65, pt_chargeper = 2.5, pt_chargelimit = 10");
    TBillPayments payments{session};
    static constexpr PaymentAdding Counted{.AddToTotalPaid = true};
};

TEST_F(BillPayments, CompressingMergesCashAndDropsAnExactCashPayment)
{
    payments.AddingCashPayment(pound, 100, Counted);
    payments.AddingCashPayment(dollar, 20, Counted);
    payments.AddingCashPayment(pound, 50, Counted);
    payments.CompressPayments(190);
    EXPECT_EQ(Paid(), Values({150, 20}));
    EXPECT_EQ(payments.TotalPaid, 190);
    EXPECT_EQ(payments.GetTotalCash(dollar.Id, 2), 95);
    EXPECT_FALSE(payments.AddPaymentToPt(pound, 5));

    payments.Delete(1);
    ASSERT_TRUE(payments.DecCashPaymentFromPtAt(1, 1, 30));
    EXPECT_EQ(Paid(), Values({150, -30}));
    EXPECT_EQ(payments.CalcTotalReturn(), 30);
    payments.CompressPayments(120);
    EXPECT_EQ(payments.Count(), 0);

    EXPECT_FALSE(payments.AddingPayTypePayment(TPaymentType::CashPayType, pound, 5));
    EXPECT_TRUE(payments.AddingPayTypePayment(card, pound, 5));
    EXPECT_TRUE(payments.AddPaymentToPt(pound, 120));
    payments.CompressPayments(120);
    EXPECT_EQ(Paid(), Values({120}));
}

TEST_F(BillPayments, EachIsPostedInItsCurrencyWithItsLimitedCharge)
{
    payments.AddingPayTypePayment(card, pound, 1000, {.Number = "4111"});
    payments.AddingCashPayment(dollar, 20);
    payments.ReCalcPtArrTotal();
    TBC_Bond bond(session);
    payments.Generate_PtArrMoneyMoves({.PackageAcc = Template::Sales, .CashAccid = Template::Cash, .IsCash = true},
                                      bond);

    using Posted = std::tuple<int, Extended, int, int>;
    std::vector<Posted> postings;
    for (const auto& line : bond.Acc_moneymovesList)
        postings.emplace_back(line.FMM_Acc_Id, line.FMM_Val, line.FCur_Id, line.Fmm_RAcc_id);
    EXPECT_THAT(postings,
                testing::ElementsAre(Posted(17, 1000, 1, Template::Sales), Posted(17, -10, 1, 65),
                                     Posted(65, 10, 1, 17), Posted(Template::Cash, 20, dollar.Id, Template::Sales)));
}

TEST_F(BillPayments, TheyAreStoredAndLoadedInOrder)
{
    payments.AddingPayTypePayment(card, dollar, 60, {"4111", DateTime::FromDate(2030, 1, 31), "O'Hara"});
    payments.AddingCashPayment(dollar, -5);
    payments.insup_PtArr(MyInsert, 7);
    payments.insup_PtArr(Myedit, 7);

    TBillPayments loaded(session);
    loaded.LoadBillPayments(7, pound, 110, "bill_paymentsdet");
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_TRUE(loaded.GetItem(0) == payments.GetItem(0));
    EXPECT_EQ(loaded.GetItem(0).ToJson()["FCardHolder"], "O'Hara");
    EXPECT_EQ(loaded.CalcTotalPaid(), 110);
    EXPECT_THAT(loaded.GetRemainCap(0).toStdString(), testing::MatchesRegex("5.* USD"));
    EXPECT_THAT(loaded.GetPaymentDetTypeCap({.GetReturn = false}).toStdString(),
                testing::MatchesRegex("Card : 60[.0]* USD\n"));
    loaded.LoadBillPayments(7, pound, 0, "bill_paymentsdet");
    EXPECT_EQ(loaded.Count(), 0);
}

}  // namespace
