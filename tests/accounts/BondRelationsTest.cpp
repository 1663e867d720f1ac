#include "accounts/papers/PaperNote.h"
#include "session/writers/PaymentConditions.h"
#include "support/VoucherTest.h"

using namespace Template;
using testing::ElementsAre;

namespace {

class Relations : public VoucherTest
{
protected:
    TDC_BondReleationsList Paying(const QList<std::pair<const TDC_Bond*, Extended>>& bills)
    {
        TDC_BondReleationsList list(session);
        for (const auto& [bill, value] : bills)
            list.FillBondRealationForBillPayment({.BillId = bill->Bn_OrginId, .Value = value, .AccId = client.Account});
        return list;
    }

    std::unique_ptr<TBC_Bond> Against(const TDC_Bond& bill, std::unique_ptr<TBC_Bond> payment)
    {
        const auto list = Paying({{&bill, -payment->Acc_moneymovesList.GetItem(0).FMM_Val}});
        return Saved(std::move(payment), {.SpecialBondRelationList = &list});
    }

    static void ChangeValue(TDC_Bond& bond, Extended clientValue)
    {
        bond.Acc_moneymovesList.GetItem(0).FMM_Val = clientValue;
        bond.Acc_moneymovesList.GetItem(1).FMM_Val = -clientValue;
    }

    // 1000 on 1 March: 5 percent off within 10 days, 15 off within 30.
    std::unique_ptr<TBC_Bond> BillOnTerms()
    {
        auto bill = Saved(NewBillVoucher(1000, Day(3, 1)));
        insup_payment_conditions(session, {.pc_Orginid = bill->Bn_OrginId,
                                           .pc_MaturityDate = Day(5, 1),
                                           .pc_Date = Day(3, 1),
                                           .pc_count = 2,
                                           .pc_disdayscount = "|10| |30|",
                                           .pc_disper = "|5| |0|",
                                           .pc_disval = "|0| |15|",
                                           .pc_Clientid = client,
                                           .pc_Bnid = bill->Bn_Id});
        return bill;
    }

    Extended Discount(const TDC_Bond& bill)
    {
        return TDC_BondReleations::GetBondTOtalCashDiscount(session, bill.Bn_Id);
    }
};

TEST_F(Relations, AReceiptSettlesTwoChosenBillsAndIsThenEdited)
{
    const auto first = Saved(NewBillVoucher(100)), second = Saved(NewBillVoucher(200));
    const auto list = Paying({{first.get(), 120}, {second.get(), 80}});
    const auto receipt = Saved(NewReceipt(180), {.SpecialBondRelationList = &list});
    EXPECT_THAT(OpenValue(*first), IsAmount(0));
    EXPECT_THAT(OpenValue(*second), IsAmount(120));
    EXPECT_EQ(TDC_BondReleations::GetRelatedBnList(session, receipt->Bn_Id), IdList({second->Bn_Id, first->Bn_Id}));

    ChangeValue(*receipt, -130);
    receipt->SaveData({.Mode = Myedit, .SpecialBondRelationList = &list});
    EXPECT_THAT(OpenValue(*second), IsAmount(170)) << "a receipt gives no more than it has";

    ChangeValue(*first, 60);
    first->SaveData({.Mode = Myedit});
    EXPECT_THAT(OpenValue(*first), IsAmount(0)) << "an edited bill finds its payment again";
    EXPECT_THAT(OpenValue(*receipt), IsAmount(40));

    TDC_Bond::DeleteBOndRealtionsByBnid(session, {.Fbnid = second->Bn_Id, .Sbnid = receipt->Bn_Id});
    EXPECT_THAT(OpenValue(*receipt), IsAmount(70));
    receipt->DelBond();
    EXPECT_THAT(OpenValue(*first), IsAmount(60));
}

TEST_F(Relations, AutomaticSettlementTakesTheOldestButAnEditKeepsItsPartners)
{
    SetOption("AutoLinkePayments", 1);
    const auto newer = Saved(NewBillVoucher(200, Day(3, 5))), older = Saved(NewBillVoucher(100, Day(3, 1)));
    const auto receipt = Saved(NewReceipt(130));
    EXPECT_THAT(OpenValue(*older), IsAmount(0));
    EXPECT_THAT(OpenValue(*newer), IsAmount(170));
    EXPECT_EQ(company.Count("bond_relations", Sql("br_fbn_id = {} and br_autorec = 'Y'", receipt->Bn_Id)), 2);

    const auto oldest = Saved(NewBillVoucher(50, Day(2, 1)));
    ChangeValue(*receipt, -320);
    receipt->SaveData({.Mode = Myedit});
    EXPECT_THAT(OpenValue(*newer), IsAmount(0));
    EXPECT_THAT(OpenValue(*oldest), IsAmount(30));
}

TEST_F(Relations, OpenItemsAreListedFilteredAndSettledByHand)
{
    UseEnglish();
    const int centre = company.AddCostCentre();
    auto bill = NewBillVoucher(100, Day(3, 1));
    bill->Bn_Note = "Sale (north route)";
    bill->Acc_moneymovesList.GetItem(0).FMM_CC = centre;
    bill->SaveData({.FixAgainstAcc = true});
    Saved(NewReceipt(60, Day(3, 2)));
    const auto later = Saved(NewReceipt(70, Day(3, 3)));

    TDC_BondReleations relations(session);
    relations.GetRelatedBond(ClientAccount());
    ASSERT_EQ(relations.PaymentList.size(), 2);
    EXPECT_EQ(relations.BillList.at(0).Bn_type, "Sales : 1");
    EXPECT_EQ(relations.BillList.at(0).Bn_Note, "north route");
    EXPECT_FALSE(relations.MAkeRelations({}));
    relations.BillList[0].IsSelected = relations.PaymentList[1].IsSelected = true;
    EXPECT_TRUE(relations.MAkeRelations({}));
    EXPECT_THAT(relations.BillList[0].Bn_RemainVal, IsAmount(30));

    relations.GetBondPayments(bill->Bn_Id);
    ASSERT_EQ(relations.BondPaymentList.size(), 1);
    EXPECT_EQ(relations.BondPaymentList[0].Bn_type, "Receipt : 2");
    EXPECT_THAT(relations.BondPaymentList[0].Bn_PaymentVal, IsAmount(70));

    const std::tuple<OpenItemFilter, int, int> cases[] = {
        {{}, 1, 1},
        {{.AccBalanceType = ABT_Zero}, 0, 1},
        {{.BondReleationType = BRT_Daen, .AccBalanceType = ABT_Both}, 2, 1},
        {{.RAcc_ID = Sales}, 1, 0},
        {{.CC_ID = centre}, 1, 0},
        {{.Notes = "north"}, 1, 0},
        {{.NoteContain = false, .Notes = "north"}, 0, 1},
        {{.FrmDate = Day(3, 2)}, 0, 1},
        {{.ToDate = Day(3, 1)}, 1, 0},
        {{.BillTypeList = {PurchaseBill}}, 0, 1},
    };
    for (const auto& [filter, bills, payments] : cases) {
        relations.GetRelatedBond(ClientAccount(), filter);
        EXPECT_EQ(relations.BillList.size(), bills);
        EXPECT_EQ(relations.PaymentList.size(), payments);
    }
}

TEST_F(Relations, APaymentInAnotherCurrencySettlesItsWorth)
{
    const int dollar = AddDollar();
    const auto bill = Saved(NewBillVoucher(600, Day(3, 1)));
    auto receipt = NewReceipt(50, Day(3, 10));
    for (PostingValues& line : receipt->Acc_moneymovesList)
        line.FCur_Id = receipt->Cur_Id = dollar;
    receipt->AdjustCurEqualToDate();
    TDC_BondReleationsList list(session);
    list.FillBondRealationForBillPayment({bill->Bn_OrginId, dollar, 3, 50, client.Account});
    receipt->SaveData({.SpecialBondRelationList = &list});

    EXPECT_THAT(OpenValue(*bill), IsAmount(450));
    EXPECT_THAT(TDC_BondReleations::GetRemainValOfbond(session, bill->Bn_Id, {client.Account, 0, dollar, 4}, Today()),
                IsAmount(112.5));
}

TEST_F(Relations, TheDiscountIsThatOfTheTierAndNeedsTheWholeRestPaid)
{
    const struct
    {
        DateTime Date;
        Extended Paid, Discount, BillOpen, ReceiptOpen;
    } cases[] = {
        {Day(3, 11), 950, 50, 0, 0}, {Day(3, 11), 1000, 50, 0, 50}, {Day(3, 11), 900, 0, 100, 0},
        {Day(3, 12), 985, 15, 0, 0}, {Day(4, 1), 985, 0, 15, 0},
    };
    for (const auto& [date, paid, discount, billOpen, receiptOpen] : cases) {
        const auto bill = BillOnTerms();
        const auto receipt = Against(*bill, NewReceipt(paid, date));
        EXPECT_THAT(Discount(*bill), IsAmount(discount));
        EXPECT_THAT(OpenValue(*bill), IsAmount(billOpen));
        EXPECT_THAT(OpenValue(*receipt), IsAmount(receiptOpen));
    }
    EXPECT_THAT(company.Balance(DiscountAllowed), IsAmount(115));
}

TEST_F(Relations, TheDiscountComesAndGoesWithItsPayment)
{
    SetOption("AutoLinkePayments", 1);
    const auto bill = BillOnTerms();
    const auto receipt = Saved(NewReceipt(950, Day(3, 5)));
    EXPECT_THAT(company.Postings(Db.RunSelect("select Bn_Id from acc_bonds where Bn_Orgin2 = 63", 0)),
                ElementsAre(Credit(client, 50), Debit(DiscountAllowed, 50)));

    bill->SaveData({.Mode = Myedit});
    EXPECT_THAT(company.Balance(client.Account), IsAmount(0));
    receipt->DelBond();
    EXPECT_THAT(company.Balance(client.Account), IsAmount(1000));
    EXPECT_EQ(company.Count("acc_bonds"), 1);
}

// The discount is the bill's, granted for all of it paid in time: a settlement taken away reopens the bill, and the
// discount goes until the bill is settled in time again.
TEST_F(Relations, ADiscountStandsOnlyWhileTheBillIsSettledInTime)
{
    const auto bill = BillOnTerms();
    const auto first = Against(*bill, NewReceipt(400, Day(3, 3)));
    Against(*bill, NewReceipt(550, Day(3, 5)));
    EXPECT_THAT(Discount(*bill), IsAmount(50));

    TDC_Bond::DeleteBOndRealtionsByBnid(session, {.Fbnid = first->Bn_Id, .Sbnid = bill->Bn_Id});
    EXPECT_THAT(Discount(*bill), IsAmount(0));
    EXPECT_THAT(OpenValue(*bill), IsAmount(450));

    const Settlement again{.Fbn_id = first->Bn_Id,
                           .Sbn_id = bill->Bn_Id,
                           .Account = ClientAccount(),
                           .Value = 400,
                           .SbnVal = 1000,
                           .FbnDate = Day(3, 3),
                           .SbnDate = Day(3, 1),
                           .CheckPaymentdiscount = true};
    EXPECT_TRUE(TDC_BondReleations::AddPAymentToBond(session, again));
    EXPECT_THAT(Discount(*bill), IsAmount(50));
    EXPECT_THAT(OpenValue(*bill), IsAmount(0));
    EXPECT_THAT(company.Balance(DiscountAllowed), IsAmount(50));
}

TEST_F(Relations, ReturnsLowerTheDiscountAndMayNotFollowItsPayment)
{
    const auto bill = BillOnTerms();
    const auto allowed = [&](int returnBond, DateTime date = Day(3, 6)) {
        return TDC_BondReleations::CheckAllowReturnBill(
            session, {.BillId = bill->Bn_OrginId, .Value = 100, .AccId = client.Account}, date, returnBond);
    };
    const auto returned = Against(*bill, NewBillVoucher(-200, Day(3, 2)));
    EXPECT_TRUE(allowed(0));

    Against(*bill, NewReceipt(760, Day(3, 5)));
    EXPECT_THAT(Discount(*bill), IsAmount(40));
    EXPECT_FALSE(allowed(0));
    EXPECT_TRUE(allowed(returned->Bn_Id));
    EXPECT_TRUE(allowed(0, Day(5, 1)));
}

TEST_F(Relations, APaymentInAnotherCurrencyEarnsItsDiscountInTheBasicOne)
{
    const int dollar = AddDollar();
    const auto bill = BillOnTerms();
    auto receipt = NewReceipt(237.5, Day(3, 5));
    for (PostingValues& line : receipt->Acc_moneymovesList) {
        line.FCur_Id = receipt->Cur_Id = dollar;
        line.FCur_Equal = receipt->Cur_Equal = 4;
    }
    TDC_BondReleationsList list(session);
    list.FillBondRealationForBillPayment({bill->Bn_OrginId, dollar, 4, 237.5, client.Account});
    receipt->SaveData({.SpecialBondRelationList = &list});
    EXPECT_THAT(Discount(*bill), IsAmount(50));
    EXPECT_THAT(OpenValue(*bill), IsAmount(0));
}

// A bill of 250 dollars at 4 on 1 March, 5 percent off within 10 days in dollars, settled in dollars by a receipt of
// 237.50 on 5 March: the discount is 12.50 dollars, 50 riyals. Saved again, the bill settles the receipt again in
// dollars, and the discount with it: it was lost with its voucher, and the bill left 50 riyals open.
TEST_F(Relations, ADiscountInAnotherCurrencyStandsWhenItsBillIsSavedAgain)
{
    const int dollar = AddDollar();
    const auto inDollars = [&](TDC_Bond& bond) {
        for (PostingValues& line : bond.Acc_moneymovesList) {
            line.FCur_Id = bond.Cur_Id = dollar;
            line.FCur_Equal = bond.Cur_Equal = 4;
        }
    };
    auto bill = NewBillVoucher(250, Day(3, 1));
    inDollars(*bill);
    bill->SaveData();
    Db.Execute(Sql("update bill set Cur_Id = {}, Cur_Equal = 4 where bill_id = {}", dollar, bill->Bn_OrginId));
    insup_payment_conditions(session, {.pc_Orginid = bill->Bn_OrginId,
                                       .pc_MaturityDate = Day(5, 1),
                                       .pc_Date = Day(3, 1),
                                       .pc_count = 1,
                                       .pc_disdayscount = "|10|",
                                       .pc_disper = "|5|",
                                       .pc_disval = "|0|",
                                       .pc_Clientid = client,
                                       .pc_Cur_id = dollar,
                                       .pc_Cur_equal = 4,
                                       .pc_Bnid = bill->Bn_Id});
    auto receipt = NewReceipt(237.5, Day(3, 5));
    inDollars(*receipt);
    TDC_BondReleationsList list(session);
    list.FillBondRealationForBillPayment({bill->Bn_OrginId, dollar, 4, 237.5, client.Account});
    receipt->SaveData({.SpecialBondRelationList = &list});
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "the bill saved again" : "settled");
        if (again)
            Loaded(bill->Bn_Id)->SaveData({.Mode = Myedit});
        EXPECT_THAT(Discount(*bill), IsAmount(12.5));
        EXPECT_THAT(OpenValue(*bill), IsAmount(0));
        EXPECT_THAT(company.Balance(client.Account), IsAmount(0));
        EXPECT_EQ(Db.RunSelect(Sql(R"(select group_concat(concat(round(br_value, 2), ' at ', round(br_Cur_equal, 2)))
                                      from bond_relations where br_fbn_id = {} and br_Cur_id = {})",
                                   receipt->Bn_Id, dollar),
                               QString()),
                  "237.50 at 4.00");
    }
}

TEST_F(Relations, ClientsWhoShareAnAccountAreSettledApart)
{
    SetOption("AutoLinkePayments", 1);
    SetOption("UseSameAccForClients", 1);
    const TestClient other = company.AddClient();
    Db.Execute(Sql("update client_accs set Acc_Id = {}", client.Account));
    Saved(NewVoucher({{.FMM_Acc_Id = client.Account, .FMM_Val = 100, .FClient_accid = client.AccountLink},
                      {.FMM_Acc_Id = client.Account, .FMM_Val = 70, .FClient_accid = other.AccountLink},
                      {Capital, -170}}));
    Saved(NewReceipt(120));

    TDC_BondReleations relations(session);
    relations.GetRelatedBond({client.Account, other.AccountLink});
    ASSERT_EQ(relations.BillList.size(), 1);
    EXPECT_THAT(relations.BillList[0].Bn_RemainVal, IsAmount(70));
    EXPECT_TRUE(relations.PaymentList.isEmpty());
}

TEST_F(Relations, TheCheckOfTheBooksSeesWhatIsWrong)
{
    Against(*Saved(NewBillVoucher(100)), NewReceipt(100));
    TBC_PaperNote cheque(session);
    cheque.SetPaperTypeId(Cheque);
    cheque.pn_number = "1";
    cheque.pn_value = 50;
    cheque.pn_fto_accid = client.Account;
    cheque.SaveData({.CheckDataVaildation = false});
    EXPECT_TRUE(BookFaults(Db).isEmpty());
    for (const Sql& damage : {Sql("update paper_note set pn_value = 60, pn_remainVal = 60"),
                              Sql("update acc_moneymoves set Cur_Equal = 2 where MM_Acc_Id = 16"),
                              Sql("update acc_account set acc_madeanBal = 1 where Acc_Id = 12"),
                              Sql("update bond_relations set br_value = 100.02"), Sql("delete from bill"),
                              Sql("insert into paper_note set pn_value = 5")}) {
        const Transaction undone(Db);
        Db.Execute(damage);
        EXPECT_FALSE(BookFaults(Db).isEmpty()) << damage.Text().toStdString();
    }
}

// Open items settled by a voucher's save are logged for the other sites with the voucher that carries each settlement:
// a bill settled with a receipt that stood open logs the receipt as edited, once; a receipt that settles a bill
// standing open is logged by its own save alone, and its bill, which does not carry the settlement, not at all. So for
// a receipt edited up to take a second bill.
TEST_F(Relations, OpenItemsSettledByAnotherSaveAreLoggedWithTheVoucherThatCarriesThem)
{
    SetOption("AutoLinkePayments", 1);
    // As the log writes them: 1 an insert, 2 an edit.
    const auto logged = [&](int bondId, OPerationMode mode) {
        return company.Count("transactions_log", Sql("tran_orgin = 0 and tran_id = {} and tran_type = {}", bondId,
                                                     mode == MyInsert ? 1 : 2));
    };
    const auto receipt = Saved(NewReceipt(100));
    EXPECT_EQ(logged(receipt->Bn_Id, MyInsert), 1);
    EXPECT_EQ(logged(receipt->Bn_Id, Myedit), 0);
    const auto bill = Saved(NewBillVoucher(60));
    EXPECT_THAT(OpenValue(*bill), IsAmount(0));
    EXPECT_EQ(logged(receipt->Bn_Id, Myedit), 1) << "the receipt settled by the bill's save";

    const auto second = Saved(NewBillVoucher(90));
    EXPECT_THAT(OpenValue(*second), IsAmount(50));
    EXPECT_EQ(logged(receipt->Bn_Id, Myedit), 2) << "the receipt settled by the second bill's save";
    const auto later = Saved(NewReceipt(30));
    EXPECT_THAT(OpenValue(*second), IsAmount(20));
    EXPECT_EQ(logged(later->Bn_Id, MyInsert), 1);
    EXPECT_EQ(logged(later->Bn_Id, Myedit), 0) << "a receipt that settles at its own save";
    EXPECT_EQ(company.Count("transactions_log", Sql("tran_orgin = 1 and tran_id = {}", second->Bn_OrginId)), 0)
        << "the bill, which does not carry the settlement";

    ChangeValue(*later, -50);
    later->SaveData({.Mode = Myedit});
    EXPECT_THAT(OpenValue(*second), IsAmount(0));
    EXPECT_EQ(logged(later->Bn_Id, Myedit), 1) << "the receipt edited, by its own save alone";
}

}  // namespace

namespace {

// With automatic settlement, a bill voucher saved again unchanged settles with the receipt again as before: the
// receipt's settlement stands as it was, and the receipt is not logged again for the other sites. Raised, the bill
// takes more of the receipt, and the receipt is logged once.
TEST_F(Relations, AVoucherSavedAgainUnchangedLogsNoOtherVoucherAgain)
{
    SetOption("AutoLinkePayments", 1);
    const auto edits = [&](int bondId) {
        return company.Count("transactions_log", Sql("tran_orgin = 0 and tran_id = {} and tran_type = 2", bondId));
    };
    const auto receipt = Saved(NewReceipt(100));
    const auto bill = Saved(NewBillVoucher(60));
    ASSERT_EQ(edits(receipt->Bn_Id), 1);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(bill->SaveData({.Mode = Myedit}));
        EXPECT_THAT(OpenValue(*bill), IsAmount(0));
        EXPECT_THAT(OpenValue(*receipt), IsAmount(40));
        EXPECT_EQ(edits(receipt->Bn_Id), 1) << "saved again unchanged, round " << round;
    }
    ChangeValue(*bill, 70);
    ASSERT_TRUE(bill->SaveData({.Mode = Myedit}));
    EXPECT_THAT(OpenValue(*receipt), IsAmount(30));
    EXPECT_EQ(edits(receipt->Bn_Id), 2) << "raised, the bill takes more of the receipt";
}

}  // namespace
