#include "support/ReportRun.h"
#include "support/SavedBillTest.h"

using namespace Template;

namespace {

class BillRules : public SavedBillTest
{
protected:
    // A rule that the bill breaks, and what puts it right.
    struct Step
    {
        int Code;
        TProc Mend;
    };

    void ExpectRefusalsInOrder(TBC_bill& bill, const QList<Step>& steps)
    {
        for (const Step& step : steps) {
            const QStringList before = Snapshot();
            ASSERT_EQ(RefusalCode([&] { bill.SaveData(); }), step.Code);
            EXPECT_EQ(ChangesSince(before), "");
            step.Mend();
        }
        EXPECT_TRUE(bill.SaveData());
    }

    // The stored cost of each line of the bills, in the order of the bills.
    QString StoredCosts(const IdList& bills)
    {
        return Db.RunSelect(
            Sql("select group_concat(round(costBuyprice, 4) order by Bill_ID) from bill_detail where Bill_ID in {}",
                bills),
            QString());
    }

    // A bill of the point of sale's own tables, that tells the user what the screen would.
    std::unique_ptr<TBC_bill> PosBill(int type)
    {
        auto bill = std::make_unique<TBC_bill>(session, type, BillSetup{.AUsePos_bill = true});
        const HostCallbacks& person = session.Host();
        bill->SetClassExternalEvents(
            {.ErrorMsg = person.ErrorMsg, .DialogMsg = person.DialogMsg, .InputDialoge = person.InputDialoge});
        return bill;
    }

    std::unique_ptr<TBC_bill> LoadedPosBill(const TBC_bill& stored)
    {
        auto bill = PosBill(stored.Bill_Type_ID());
        EXPECT_TRUE(bill->LoadBill(stored.bill_id));
        return bill;
    }

    // Saves a changed bill; where the change must be refused, it is refused with 1392 and nothing is written since
    // the snapshot taken before it was opened.
    void ExpectSavedOrHeldToItsReturns(TBC_bill& opened, bool refused, const QStringList& before)
    {
        Answers = {true, true, true};
        if (refused) {
            EXPECT_REFUSED(opened.SaveData(), 1392);
            EXPECT_EQ(ChangesSince(before), "");
        } else
            EXPECT_TRUE(opened.SaveData());
    }

    // An order that reserves its goods, of cloth red 3 and blue 2, where the company does not keep lines apart by
    // colour, and the type of its deliveries. No order where it could not be saved.
    struct ColouredOrder
    {
        int Red, Blue;
        TestMaterial Cloth;
        int Deliveries;
        Bill Order;
    };
    ColouredOrder PlaceColouredOrder()
    {
        const int red = company.Insert("mat_specdef", "msd_sectionid = 0, msd_code = 'R', msd_name = 'Red'");
        const int blue = company.Insert("mat_specdef", "msd_sectionid = 0, msd_code = 'B', msd_name = 'Blue'");
        const TestMaterial cloth = company.AddMaterial({.Name = "Cloth", .Set = "material_forcecolor = 'Y'"});
        BuyStock();
        const int reserved = company.AddStore();
        const int orders = company.AddBillType(
            {.Set = Sql("BType_Has_Bond = 0, BType_Has_Store = 0, btype_usestockres = 'Y', btype_stockresbtypeid = {}, "
                        "btype_stockresfrmstor = {}, btype_stockrestostor = {}",
                        TransferBill, MainStore, reserved)});
        const int deliveries = company.AddBillType({.Set = Sql("btype_refbills = {}", IdList{orders}.ToQuotedText())});
        LoginAsAdmin();
        TBC_Options& options = *session.Options;
        options.EnabelMultiItemSpecification = options.ThereISColor = true;
        options.GroupRefColor = false;
        auto order = company.NewBill(orders, client, {{cloth, 3, 12}, {cloth, 2, 12}});
        Line(*order, 0).SetColorid(red);
        Line(*order, 1).SetColorid(blue);
        Answers = {true, true, true};
        if (!order->SaveData())
            order = nullptr;
        return {red, blue, cloth, deliveries, std::move(order)};
    }
};

}  // namespace

TEST_F(BillRules, HeaderRulesRefuseInTheirOrder)
{
    BuyStock();
    const int centres = company.AddCostCentre(), centre = company.AddCostCentre({.Father = centres});
    const int stores = company.AddStore();
    company.AddStore({.Father = stores});
    const int delegate = company.AddDelegate(), limited = company.AddDelegate({.Set = "del_CreditBilllimit = 1"});
    const auto earlier = company.NewBill(SalesBill, NoClient, {{rice, 1, 8}});
    earlier->SetR_ID("A-1");
    ASSERT_TRUE(earlier->SaveData());

    const auto bill = company.NewBill(SalesBill, client, {{oil, 101, 12}});
    TDC_bill_type& type = *bill->bill_type;
    TBC_Options& options = *session.Options;
    type.BType_enforce_cc = type.BType_enforce_Rid = type.BType_enforce_pc = type.BType_distinct_Rid = true;
    type.BType_enforce_del = type.BType_enforce_ref_use = true;
    options.PreventSavelaterbn = options.PreventDelSellByExeccedLimit = options.LockMainStor = true;
    options.LockMainCC = options.PreventNegSell = options.PreventLossSell = true;
    options.GiftPerfromBill = 1;
    options.MaxposDiscount = 10;
    TDc_bill_detail& line = Line(*bill, 0);
    line.SetPrice(9);
    line.SetUnitGift(20);
    bill->SetNotes(QString(256, u'x'));
    bill->SetMovement_Date(Now().AddDays(2));
    bill->SetDel_id(limited);
    bill->SetStorId(stores);
    bill->SetPackageAcc(0);

    ExpectRefusalsInOrder(*bill, {
                                     {1377, [&] { bill->SetNotes(QString(255, u'x')); }},
                                     {1369, [&] { line.SetUnitGift(0); }},
                                     {1312, [&] { bill->SetMovement_Date(Now()); }},
                                     {1313, [&] { bill->SetCC_ID(centres); }},
                                     {1314, [&] { bill->SetR_ID("A-1"); }},
                                     {1315, [&] { type.BType_enforce_pc = false; }},
                                     {1317, [&] { bill->SetR_ID("A-2"); }},
                                     {1318, [&] { bill->SetDel_id(0); }},
                                     {1319, [&] { bill->SetStorId(MainStore); }},
                                     {1321, [&] { bill->SetCC_ID(centre); }},
                                     {1322, [&] { bill->SetDel_id(delegate); }},
                                     {1329, [&] { type.BType_enforce_ref_use = false; }},
                                     {1343, [&] { line.SetPrice(20); }},
                                     {1345, [&] { line.SetUnitAmount(100), bill->SetPackageAcc(0); }},
                                     {1339, [&] { bill->SetPackageAcc(Sales), line.Setbd_dicountper(10.5); }},
                                     {1361, [&] { line.Setbd_dicountper(10); }},
                                 });
}

TEST_F(BillRules, CashBillMustBePaidExactlyAndHaveItems)
{
    const int card = company.Insert("paytype", Sql("pt_name = 'Card', pt_type = 1, pt_accid = {}", Bank));
    LoginAsAdmin();
    const auto bill = company.NewBill(SalesBill, NoClient);
    TBillPayments& payments = *bill->banklpayinfo;
    bill->Setpay_type(false);

    ExpectRefusalsInOrder(*bill, {
                                     {1338, [&] { bill->Setpay_type(true); }},
                                     {1341,
                                      [&] {
                                          company.AddLine(*bill, {oil, 1, 50});
                                          payments.AddingPayTypePayment(card, {}, 40);
                                      }},
                                     {1333, [&] { payments.SetPayVal(0, 60); }},
                                     {1334, [&] { payments.SetPayVal(0, 50); }},
                                 });
}

// Nor with a paid part below nothing, which would pay the client out of the cash: "5-" on the keypad.
TEST_F(BillRules, ACreditBillPaidBelowNothingIsRefused)
{
    LoginAsAdmin();
    const auto bill = company.NewBill(SalesBill, client, {{oil, 1, 64.98}});
    bill->Setpay_type(false);
    bill->SetPayment_Val(-5);
    ExpectRefusalsInOrder(*bill, {
                                     {1334, [&] { bill->SetPayment_Val(0); }},
                                 });
    EXPECT_THAT(company.Balance(client.Account), IsAmount(64.98));
}

// Nothing is saved with a remainder below nothing.
TEST_F(BillRules, ACreditBillPaidBeyondItsTotalIsRefused)
{
    LoginAsAdmin();
    const auto bill = company.NewBill(SalesBill, client, {{oil, 1, 64.98}});
    bill->Setpay_type(false);
    bill->SetPayment_Val(1000);
    EXPECT_AMOUNT(bill->Remain_Val(), -935.02);

    ExpectRefusalsInOrder(*bill, {
                                     {1334, [&] { bill->SetPayment_Val(30); }},
                                 });
    EXPECT_FALSE(bill->pay_type());
    EXPECT_AMOUNT(Load(*bill)->Remain_Val(), 34.98);
}

TEST_F(BillRules, LineRulesRefuseInTheirOrder)
{
    const auto phone = company.AddMaterial({.Set = "Material_Expired_Date = 'Y', material_hassn = 'Y', "
                                                   "material_sn_forceonin = 'Y'"});
    const auto bill = company.NewBill(PurchaseBill, supplier, {{oil, 1, 10}, {phone, 1, 100}});
    TDc_bill_detail& line = Line(*bill, 1);
    session.Options->PreventCommaForQty = session.Options->buyPrevBillExpMats = true;
    line.SetAcc_Notes(QString(256, u'x'));
    line.SetUnitAmount(0);
    line.SetExpire_Date({});

    ExpectRefusalsInOrder(*bill, {
                                     {1378, [&] { line.SetAcc_Notes({}); }},
                                     {1347, [&] { line.SetUnitAmount(0.5); }},
                                     {1373, [&] { line.SetUnitAmount(1); }},
                                     {1352, [&] { line.SetExpire_Date(Now().AddDays(-1)); }},
                                     {1353, [&] { line.Setm_sn("S1"); }},
                                     {1331, [&] { line.SetExpire_Date(Now().AddDays(90)); }},
                                 });
}

// Where fractions are not allowed, the refusal names the line and whether its quantity or its gift is at fault.
TEST_F(BillRules, AFractionalQuantityNamesItsLine)
{
    UseEnglish();
    session.Options->PreventCommaForQty = true;
    const auto bill = company.NewBill(PurchaseBill, supplier, {{oil, 1, 10}, {oil, 2, 10}});
    TDc_bill_detail& line = Line(*bill, 1);
    const QString title = "Line 2 (" + line.Material_AName + ") ";
    for (const auto& [amount, gift, code, reason] :
         {std::tuple{2.5, 0.0, 1373, "needs a whole quantity"}, std::tuple{2.0, 0.5, 1374, "needs a whole gift"}}) {
        line.SetUnitAmount(amount);
        line.SetUnitGift(gift);
        try {
            bill->SaveData();
            ADD_FAILURE() << "saved with " << amount << " and a gift of " << gift;
        } catch (const EAccountException& refusal) {
            EXPECT_EQ(refusal.ErrorCode, code);
            EXPECT_EQ(refusal.ExceptionMsg, title + reason);
        }
    }
}

// Figures keep 15 significant digits exactly; with two decimals a quantity, a price or a total above
// 9,999,999,999,999.99 would be saved with noise in its cents. The refusal says which figure and the largest.
TEST_F(BillRules, FiguresBeyondWhatIsKeptExactlyAreRefusedWithTheLargest)
{
    UseEnglish();
    const QString largest = " too large to keep exactly; the largest is 9,999,999,999,999.99";
    for (const auto& [lines, refusal] : std::initializer_list<std::pair<QList<LineSpec>, QString>>{
             {{{oil, 99'999'999'999'999, 19.55}}, "Line 1 (%1) has a quantity" + largest},
             {{{oil, 1, 10'000'000'000'000}}, "Line 1 (%1) has a price" + largest},
             {{{oil, 2, 12.50}, {oil, 1'000'000, 99'999'999.99}}, "Line 2 (%1) has a total" + largest},
             {{{oil, 1, 6'000'000'000'000}, {oil, 1, 6'000'000'000'000}}, "The bill's total is" + largest},
         }) {
        const auto bill = company.NewBill(PurchaseBill, supplier, lines);
        const QString expected = refusal.contains("%1") ? refusal.arg(Line(*bill, 0).Material_AName) : refusal;
        const QStringList before = Snapshot();
        try {
            bill->SaveData();
            ADD_FAILURE() << "saved: " << expected.toStdString();
        } catch (const EAccountException& refused) {
            EXPECT_EQ(refused.ErrorCode, 1388);
            EXPECT_EQ(refused.ExceptionMsg, expected);
        }
        EXPECT_EQ(ChangesSince(before), "");
    }
    // What a credit bill says is paid is posted as its total is, and is bounded as its total is.
    const auto paid = company.NewBill(PurchaseBill, supplier, {{oil, 2, 12.50}});
    paid->Setpay_type(false);
    paid->SetPayment_Val(10'000'000'000'000);
    try {
        paid->SaveData();
        ADD_FAILURE() << "saved what is paid beyond the largest";
    } catch (const EAccountException& refused) {
        EXPECT_EQ(refused.ErrorCode, 1388);
        EXPECT_EQ(refused.ExceptionMsg, "Paid: The amount is" + largest);
    }
    // The bill's own discount and addition are posted too, also when they cancel out in its total.
    for (const auto& [discount, addition, refusal] :
         {std::tuple{12'345'678'901'234'567.89L, 12'345'678'901'234'567.89L, "Discount: The amount is"},
          std::tuple{9'999'999'999'990.0L, 10'000'000'000'000.0L, "Addition: The amount is"}}) {
        const auto adjusted = company.NewBill(PurchaseBill, supplier, {{oil, 2, 12.50}});
        adjusted->SetBillAdd(addition);
        adjusted->SetBillDiscount(discount);
        const QStringList before = Snapshot();
        try {
            adjusted->SaveData();
            ADD_FAILURE() << "saved: " << refusal;
        } catch (const EAccountException& refused) {
            EXPECT_EQ(refused.ErrorCode, 1388);
            EXPECT_EQ(refused.ExceptionMsg, refusal + largest);
        }
        EXPECT_EQ(ChangesSince(before), "");
    }
    // A large price that the figures keep is a price like any other, and so is the largest figure itself.
    const auto dear = company.NewBill(PurchaseBill, supplier, {{oil, 1, 12'345'678.90}, {oil, 1, 9'999'999'999.99}});
    EXPECT_TRUE(dear->SaveData());
    EXPECT_EQ(Db.RunSelect(Sql("select total from bill where Bill_ID = {}", dear->bill_id), 0.0L), 10'012'345'678.89L);
}

TEST_F(BillRules, SerialsAreUniqueAndMustBeInStock)
{
    SetOption("UniqSn", 1);
    SetOption("PreventNegSnSell", 1);
    const auto phone = company.AddMaterial({.Set = "material_hassn = 'Y'"});
    const auto withSerial = [&](int type, const char* serial) {
        auto bill = company.NewBill(type, NoClient, {{phone, 1, 100}});
        Line(*bill, 0).DoSetm_sn(serial);
        return bill;
    };
    const auto purchase = withSerial(PurchaseBill, "S1");
    ASSERT_TRUE(purchase->SaveData());
    EXPECT_TRUE(purchase->SaveData());

    EXPECT_REFUSED(withSerial(PurchaseBill, "S1")->SaveData(), 1344);
    EXPECT_REFUSED(withSerial(SalesBill, "S2")->SaveData(), 1346);
    EXPECT_TRUE(withSerial(SalesBill, "S1")->SaveData());
}

TEST_F(BillRules, ShortStockIsCountedOverAllLinesAndAskedAbout)
{
    BuyStock();
    session.Options->AlertNegSell = true;
    session.Options->PreventNegSell = false;
    const auto bill = company.NewBill(SalesBill, NoClient, {{rice, 30, 8}, {oil, 1, 12}, {rice, 30, 8}});
    EXPECT_TRUE(bill->CheckNegativeMatAmt({.ASpecialItem = &Line(*bill, 1)}));
    EXPECT_FALSE(bill->CheckNegativeMatAmt({.ASpecialItem = &Line(*bill, 2)}));

    Answers = {false, true};
    EXPECT_FALSE(bill->SaveData());
    EXPECT_EQ(bill->bill_detailsList->ErrorList.Count(), 1);
    EXPECT_TRUE(bill->SaveData());
    EXPECT_EQ(company.Stock(rice), -10);
}

TEST_F(BillRules, ReconciliationGoesOnlyWhenEverythingElseHasPassed)
{
    const auto sale = Save(SalesBill, client, {{oil, 2, 12}});
    const auto reconciled = [&] { return session.StorFunctions->CheckIFBillMatsConfermity(sale->bill_id); };
    company.Insert("material_conformity", Sql("bill_id = {}", sale->bill_id));
    const auto back = From(SalesReturnBill, *sale);
    ASSERT_TRUE(back->SaveData());

    // First about the settlement by the return, then about the reconciliation.
    Answers = {true, true};
    EXPECT_REFUSED(sale->DelBill(), 1364);
    Line(*sale, 0).SetUnitAmount(0);
    Answers = {true, true};
    EXPECT_REFUSED(sale->SaveData(), 1341);
    EXPECT_TRUE(reconciled());

    Line(*sale, 0).SetUnitAmount(3);
    Answers = {true, true};
    EXPECT_TRUE(sale->SaveData());
    EXPECT_FALSE(reconciled());
}

TEST_F(BillRules, DeleteNeedsTheRightAndForceClearsTheWay)
{
    const auto sale = Save(SalesBill, client, {{oil, 2, 12}});
    const auto back = From(SalesReturnBill, *sale);
    ASSERT_TRUE(back->SaveData());
    const int clerk = company.AddUser();
    company.DenyDocumentRights(clerk, 1, SalesBill, {4});
    LoginAs(clerk);
    EXPECT_REFUSED(Load(*sale)->DelBill(), 1403);

    LoginAsAdmin();
    EXPECT_TRUE(Load(*sale)->DelBill({.CheckDelVaildation = false, .ForceDelBill = true}));
    EXPECT_EQ(company.Count("bill_references"), 0);
    EXPECT_THAT(company.Balance(client.Account), IsAmount(-24));
}

// A return released from its sale, whose sale was deleted afterwards, and a return whose sale was deleted by force
// under it are stored alike: no origin, lines that name a sale that is gone. Neither is held to what it took, as the
// released one was not before its sale went.
TEST_F(BillRules, AReturnLeftWithoutItsSaleIsFreeWhetherReleasedOrItsSaleDeletedByForce)
{
    const auto amount = [&](const TBC_bill& bill) {
        return Db.RunSelect(Sql("select sum(Amount) from bill_detail where Bill_ID = {}", bill.bill_id), 0.0L);
    };
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released ? "released, then its sale deleted" : "its sale deleted by force");
        const auto sale = Save(SalesBill, client, {{oil, 4, 12}});
        const auto back = From(SalesReturnBill, *sale);
        Line(*back, 0).SetUnitAmount(2);
        ASSERT_TRUE(back->SaveData());
        if (released) {
            ASSERT_TRUE(back->DelBill({.CheckDelVaildation = false, .JustRelease = true}));
            ASSERT_TRUE(Load(*sale)->DelBill({.CheckDelVaildation = false}));
        } else {
            EXPECT_REFUSED(Load(*sale)->DelBill({.CheckDelVaildation = false}), 1364);
            ASSERT_TRUE(Load(*sale)->DelBill({.CheckDelVaildation = false, .ForceDelBill = true}));
        }
        for (const double changed : {2.5, 6.0, 1.0}) {
            const auto opened = Load(*back);
            Line(*opened, 0).SetUnitAmount(changed);
            Answers = {true, true};
            ASSERT_TRUE(opened->SaveData());
            EXPECT_THAT(amount(*back), IsAmount(changed));
        }
    }
}

TEST_F(BillRules, ReleasedBillKeepsItsBooksAndOpensItsOrigin)
{
    const auto sale = Save(SalesBill, client, {{oil, 2, 12}});
    const auto back = From(SalesReturnBill, *sale);
    ASSERT_TRUE(back->SaveData());
    ASSERT_TRUE(back->DelBill({.CheckDelVaildation = false, .JustRelease = true}));

    EXPECT_EQ(company.Count("bill_references"), 0);
    EXPECT_EQ(company.Count("bill", "bill_status = 0 and Bill_Bonds_ID > 0"), 2);
    EXPECT_EQ(company.Stock(oil), 0);
}

// Oil 3 x 12 and rice 2 x 8 sold, 2 oils taken back in one return or in two. Cut to 1 oil, the sale was saved: the
// client owed 28 less the 24 that the return gave back for oil it no longer bought, and the return, opened again, could
// not be saved (1311). An edit of the sale may not take a line below what its returns took, nor off the bill; it is
// refused with the item named and writes nothing, and the returns stand as they were booked. Down to what they took,
// up, and the lines they took nothing of are free.
TEST_F(BillRules, ASaleIsNotCutBelowWhatItsReturnsTook)
{
    struct Case
    {
        const char* What;
        std::function<void(TBC_bill&)> Change;
        bool Refused;
    };
    const auto oilTo = [](double amount) { return [amount](TBC_bill& sale) { Line(sale, 0).SetUnitAmount(amount); }; };
    const QList<Case> cases{
        {"oil down to 1", oilTo(1), true},
        {"oil off the bill", [](TBC_bill& sale) { sale.bill_detailsList->Delete(&Line(sale, 0), true); }, true},
        {"oil down to 2, what was returned", oilTo(2), false},
        {"oil up to 5", oilTo(5), false},
        {"rice down to 1", [](TBC_bill& sale) { Line(sale, 1).SetUnitAmount(1); }, false},
        {"rice off the bill", [](TBC_bill& sale) { sale.bill_detailsList->Delete(&Line(sale, 1), true); }, false},
    };
    for (const bool inTwo : {false, true}) {
        for (const Case& change : cases) {
            SCOPED_TRACE(std::string(change.What) + (inTwo ? ", returned in two" : ", returned in one"));
            const Extended owedBefore = company.Balance(client.Account);
            const auto sale = Save(SalesBill, client, {{oil, 3, 12}, {rice, 2, 8}});
            std::vector<Bill> backs;
            for (const double oils : inTwo ? std::vector{1.0, 1.0} : std::vector{2.0}) {
                auto back = From(SalesReturnBill, *sale);
                Line(*back, 0).SetUnitAmount(oils);
                back->bill_detailsList->Delete(&Line(*back, 1), true);
                ASSERT_TRUE(back->SaveData());
                backs.push_back(std::move(back));
            }
            const QStringList before = Snapshot();
            const auto opened = Load(*sale);
            change.Change(*opened);
            Answers = {true, true, true};
            if (change.Refused) {
                try {
                    opened->SaveData();
                    ADD_FAILURE() << "saved";
                } catch (const EAccountException& refusal) {
                    EXPECT_EQ(refusal.ErrorCode, 1392);
                    EXPECT_EQ(refusal.ExceptionMsg, session.Labelled("Oil", session.Text(10002_tag)));
                }
                EXPECT_EQ(ChangesSince(before), "");
            } else
                EXPECT_TRUE(opened->SaveData());
            for (const Bill& back : backs) {
                const QStringList stored = Snapshot();
                Answers = {true, true, true};
                EXPECT_TRUE(Load(*back)->SaveData());
                EXPECT_EQ(ChangesSince(stored), "");
            }
            const Extended owed = change.Refused ? 52 : Load(*sale)->TotalWithInsur();
            EXPECT_THAT(company.Balance(client.Account), IsAmount(double(owedBefore + owed - 24)));
        }
    }
}

// One return takes 2 of the first sale's 3 oils and 2 of the second's. The first sale cut to 2 still holds what the
// return took of it. Cut to 1, it holds less. Where the second sale has 2 oils more, the cut was saved, and the return,
// saved again, took the oil from the second sale at the first one's price: sold at 11 there, it gave back 12. The
// return as stored would change under the save of another bill, so each sale is held to what the return took of it,
// whatever the others hold, and the cut is refused and writes nothing. Either way the return, saved again, gives back
// its 4 oils and stands.
TEST_F(BillRules, ASaleTakenBackBesideAnotherIsHeldToWhatTheirReturnCannotTakeOfTheOther)
{
    struct Case
    {
        double SecondOils, Cut;
        bool Refused;
        double SecondPrice = 12;
    };
    for (const Case& cut :
         {Case{4, 2, false}, Case{4, 1, true}, Case{4, 1, true, 11}, Case{2, 2, false}, Case{2, 1, true}}) {
        SCOPED_TRACE(std::to_string(cut.SecondOils) + " oils in the second, the first cut to " +
                     std::to_string(cut.Cut) + ", the second at " + std::to_string(cut.SecondPrice));
        const auto first = Save(SalesBill, client, {{oil, 3, 12}, {rice, 2, 8}});
        const auto second = Save(SalesBill, client, {{oil, cut.SecondOils, cut.SecondPrice}});
        auto back = company.NewBill(SalesReturnBill, client.Id);
        IntArray drawnOn;
        ASSERT_TRUE(back->LoadRef(IntArray{first->bill_id, second->bill_id}, drawnOn));
        for (int index = back->bill_detailsList->Count() - 1; index >= 0; --index)
            if (Line(*back, index).Material_ID == oil)
                Line(*back, index).SetUnitAmount(2);
            else
                back->bill_detailsList->Delete(&Line(*back, index), true);
        ASSERT_EQ(back->bill_detailsList->Count(), 2);
        Answers = {true, true, true};
        ASSERT_TRUE(back->SaveData());
        const QStringList before = Snapshot();
        const auto opened = Load(*first);
        Line(*opened, 0).SetUnitAmount(cut.Cut);
        ExpectSavedOrHeldToItsReturns(*opened, cut.Refused, before);
        const QStringList held = Snapshot();
        Answers = {true, true, true};
        EXPECT_TRUE(Load(*back)->SaveData());
        if (cut.Refused) {
            EXPECT_EQ(ChangesSince(held), "");
        }
        EXPECT_THAT(Db.RunSelect(Sql("select sum(Amount) from bill_detail where Bill_ID = {}", back->bill_id), 0.0L),
                    IsAmount(4));
        const QStringList stored = Snapshot();
        Answers = {true, true, true};
        EXPECT_TRUE(Load(*back)->SaveData());
        EXPECT_EQ(ChangesSince(stored), "");
    }
}

// Oil 3 and rice 2 sold or bought, 2 oils sent back. Where lines take only of lines at their price, the oil put up to
// 13 leaves the return's 2 oils at 12 with nothing to take: that edit was saved, and the return, opened again, could
// not be saved (1311). It is refused as a cut is. A price, a currency or a rate that the returns do not match by moves
// freely, the rice's price too, and so does any cut once the return is deleted; an oil at price 0 and a purchase are
// held as a sale is. Whatever passes leaves the return to be saved again as it was.
TEST_F(BillRules, ASaleWithReturnsIsChangedAsItsReturnsAllow)
{
    const int dollar = company.AddCurrency({.Rate = 3.75L});
    struct Case
    {
        const char* What;
        std::function<void(TBC_bill&)> Change;
        bool Refused;
        int Type = SalesBill;
        double OilPrice = 12;
        bool ByPrice = false, ReturnDeleted = false;
    };
    const auto oilTo = [](double amount) { return [amount](TBC_bill& bill) { Line(bill, 0).SetUnitAmount(amount); }; };
    const auto priceOf = [](int line, double price) {
        return [line, price](TBC_bill& bill) { Line(bill, line).SetPrice(price); };
    };
    const auto oilOff = [](TBC_bill& bill) { bill.bill_detailsList->Delete(&Line(bill, 0), true); };
    const QList<Case> cases{
        {"oil up to 13", priceOf(0, 13), false},
        {"oil up to 13, by price", priceOf(0, 13), true, SalesBill, 12, true},
        {"rice up to 9, by price", priceOf(1, 9), false, SalesBill, 12, true},
        {"oil down to 2, by price", oilTo(2), false, SalesBill, 12, true},
        {"in dollars", [&](TBC_bill& bill) { bill.Setcur_id(dollar); }, false},
        {"at rate 2", [](TBC_bill& bill) { bill.SetCur_Equal(2); }, false},
        {"oil down to 1, the return deleted", oilTo(1), false, SalesBill, 12, false, true},
        {"oil at 0 down to 1", oilTo(1), true, SalesBill, 0},
        {"bought, oil down to 1", oilTo(1), true, PurchaseBill},
        {"bought, oil down to 2", oilTo(2), false, PurchaseBill},
        {"bought, oil off the bill", oilOff, true, PurchaseBill},
    };
    for (const Case& change : cases) {
        SCOPED_TRACE(change.What);
        session.Options->GroupRefPrice = change.ByPrice;
        const bool bought = change.Type == PurchaseBill;
        const auto bill = Save(change.Type, bought ? supplier : client, {{oil, 3, change.OilPrice}, {rice, 2, 8}});
        auto back = From(bought ? PurchaseReturnBill : SalesReturnBill, *bill);
        Line(*back, 0).SetUnitAmount(2);
        back->bill_detailsList->Delete(&Line(*back, 1), true);
        Answers = {true, true, true};
        ASSERT_TRUE(back->SaveData());
        if (change.ReturnDeleted) {
            ASSERT_TRUE(Load(*back)->DelBill());
        }
        const QStringList before = Snapshot();
        const auto opened = Load(*bill);
        change.Change(*opened);
        ExpectSavedOrHeldToItsReturns(*opened, change.Refused, before);
        if (!change.ReturnDeleted) {
            const QStringList stored = Snapshot();
            Answers = {true, true, true};
            EXPECT_TRUE(Load(*back)->SaveData());
            EXPECT_EQ(ChangesSince(stored), "");
        }
    }
    session.Options->GroupRefPrice = false;
}

// Oil sold or bought in two lines that differ in their serial, expiry or section, and a return of 2 of the first. The
// return takes only of a line of its own serial, expiry and section, so the second line does not hold what it took:
// the first cut to 1 was saved, since the oils added up to enough, and the return, opened again, could not be saved
// (1311). Such a cut is refused as a cut below the item is, and so is a change of the first line to the second's
// kind; the second line is free, and the first goes down to what was returned.
TEST_F(BillRules, ASaleIsHeldToTheSerialExpiryAndSectionOfWhatItsReturnsTook)
{
    session.Options->IsThereMatSeciotns = true;
    // The returns take the expiry of what they take back.
    Db.Execute(Sql("update bill_type set BType_RefloadLoasdExp = 'Y' where BType_ID in ({}, {})", SalesReturnBill,
                   PurchaseReturnBill));
    const auto milk = company.AddMaterial({.Name = "Milk", .Set = "Material_expired_Date = 'Y'"});
    const DateTime soon = Today().AddDays(30), later = Today().AddDays(60);
    // A sale takes the expiry of what is in stock.
    const auto stock = company.NewBill(PurchaseBill, supplier, {{milk, 50, 10}, {milk, 50, 10}});
    Line(*stock, 0).SetExpire_Date(soon);
    Line(*stock, 1).SetExpire_Date(later);
    ASSERT_TRUE(stock->SaveData());
    struct Case
    {
        const char* What;
        std::function<void(TDc_bill_detail& first, TDc_bill_detail& second)> Kinds;
        std::function<void(TBC_bill&)> Change;
        bool Refused;
        bool Expires = false;
    };
    const auto bySerial = [](TDc_bill_detail& first, TDc_bill_detail& second) {
        first.DoSetm_sn("S1");
        second.DoSetm_sn("S2");
    };
    // As picked from the list of what is in stock.
    const auto byExpiry = [&](TDc_bill_detail& first, TDc_bill_detail& second) {
        first.DoSetExpire_Date(soon);
        second.DoSetExpire_Date(later);
    };
    const auto bySection = [](TDc_bill_detail& first, TDc_bill_detail& second) {
        first.SetMat_col(1, "Red");
        second.SetMat_col(1, "Blue");
    };
    const auto lineTo = [](int line, double amount) {
        return [line, amount](TBC_bill& bill) { Line(bill, line).SetUnitAmount(amount); };
    };
    const auto secondOff = [](TBC_bill& bill) { bill.bill_detailsList->Delete(&Line(bill, 1), true); };
    const QList<Case> cases{
        {"serial S1 down to 1 beside S2", bySerial, lineTo(0, 1), true},
        {"serial S1 made S2", bySerial, [](TBC_bill& bill) { Line(bill, 0).DoSetm_sn("S2"); }, true},
        {"serial S1 down to 2, what was returned", bySerial, lineTo(0, 2), false},
        {"serial S2 off the bill", bySerial, secondOff, false},
        {"expiring sooner down to 1 beside later", byExpiry, lineTo(0, 1), true, true},
        {"expiring sooner made later", byExpiry, [&](TBC_bill& bill) { Line(bill, 0).DoSetExpire_Date(later); }, true,
         true},
        {"expiring later down to 1", byExpiry, lineTo(1, 1), false, true},
        {"red down to 1 beside blue", bySection, lineTo(0, 1), true},
        {"red made blue", bySection, [](TBC_bill& bill) { Line(bill, 0).SetMat_col(1, "Blue"); }, true},
        {"blue off the bill", bySection, secondOff, false},
    };
    for (const bool bought : {false, true}) {
        for (const Case& change : cases) {
            SCOPED_TRACE(std::string(change.What) + (bought ? ", bought" : ", sold"));
            const TestMaterial& item = change.Expires ? milk : oil;
            const auto bill = company.NewBill(bought ? PurchaseBill : SalesBill, bought ? supplier : client,
                                              {{item, 3, 12}, {item, 2, 12}});
            change.Kinds(Line(*bill, 0), Line(*bill, 1));
            Answers = {true, true, true};
            ASSERT_TRUE(bill->SaveData());
            auto back = From(bought ? PurchaseReturnBill : SalesReturnBill, *bill);
            ASSERT_EQ(back->bill_detailsList->Count(), 2);
            Line(*back, 0).SetUnitAmount(2);
            back->bill_detailsList->Delete(&Line(*back, 1), true);
            Answers = {true, true, true};
            ASSERT_TRUE(back->SaveData());

            const QStringList before = Snapshot();
            const auto opened = Load(*bill);
            change.Change(*opened);
            ExpectSavedOrHeldToItsReturns(*opened, change.Refused, before);
            const QStringList stored = Snapshot();
            Answers = {true, true, true};
            EXPECT_TRUE(Load(*back)->SaveData());
            // A purchase changed moves the cost at which its return sends the goods back, which the return takes at
            // its next save.
            if (change.Refused || !bought) {
                EXPECT_EQ(ChangesSince(stored), "");
            }
        }
    }
}

// A point-of-sale sale of oil 3 and rice 2 on credit, with oils taken back by a return at the point of sale, by one
// made elsewhere, or by one of each. Its edit rewrites its lines as an ordinary sale's does: cut to 1 oil, it was saved
// below what its returns took. It is held to them as an ordinary sale is.
TEST_F(BillRules, APointOfSaleSaleIsNotCutBelowWhatItsReturnsTook)
{
    // The points of sale keep their bills apart until they are posted.
    SetOption("AutoPostPosBills", 0);
    struct Case
    {
        const char* What;
        QList<double> AtThePoint, Elsewhere;  // the oils of each return
        double Cut;
        bool Refused;
    };
    const QList<Case> cases{
        {"at the point, cut to 1", {2}, {}, 1, true},
        {"at the point, cut to 2", {2}, {}, 2, false},
        {"at the point in two, cut to 1", {1, 1}, {}, 1, true},
        {"elsewhere, cut to 1", {}, {2}, 1, true},
        {"elsewhere, cut to 2", {}, {2}, 2, false},
        {"one of each, cut to 1", {1}, {1}, 1, true},
        {"one of each, cut to 2", {1}, {1}, 2, false},
        {"one of each, oil off the bill", {1}, {1}, 0, true},
    };
    for (const Case& change : cases) {
        SCOPED_TRACE(change.What);
        const auto sale = PosBill(SalesBill);
        sale->SetClient(client.Id, 0, {.CheckCLientValidation = false});
        sale->Setpay_type(false);
        company.AddLine(*sale, {oil, 3, 12});
        company.AddLine(*sale, {rice, 2, 8});
        ASSERT_TRUE(sale->SaveData({.GenerateNewRid = true}));
        std::vector<std::unique_ptr<TBC_bill>> backs;
        const auto takeBack = [&](std::unique_ptr<TBC_bill> back, double oils, bool atThePoint) {
            IntArray kept;
            ASSERT_TRUE(back->LoadRef({sale->bill_id}, kept, {.ALoadFromPOsBill = !atThePoint}));
            for (int index = back->bill_detailsList->Count() - 1; index >= 0; --index)
                if (Line(*back, index).Material_ID == oil)
                    Line(*back, index).SetUnitAmount(oils);
                else
                    back->bill_detailsList->Delete(&Line(*back, index), true);
            Answers = {true, true, true};
            ASSERT_TRUE(back->SaveData({.GenerateNewRid = true}));
            backs.push_back(std::move(back));
        };
        for (const double oils : change.AtThePoint)
            takeBack(PosBill(SalesReturnBill), oils, true);
        for (const double oils : change.Elsewhere)
            takeBack(company.NewBill(SalesReturnBill, client.Id), oils, false);
        ASSERT_EQ(backs.size(), std::size_t(change.AtThePoint.size() + change.Elsewhere.size()));

        const QStringList before = Snapshot();
        const auto opened = LoadedPosBill(*sale);
        if (change.Cut == 0)
            opened->bill_detailsList->Delete(&Line(*opened, 0), true);
        else
            Line(*opened, 0).SetUnitAmount(change.Cut);
        Answers = {true, true, true};
        if (change.Refused) {
            EXPECT_REFUSED(opened->SaveData(), 1392);
            EXPECT_EQ(ChangesSince(before), "");
            EXPECT_EQ(company.Count("pos_bill_detail", Sql("Bill_ID = {} and Amount = 3", sale->bill_id)), 1);
        } else
            EXPECT_TRUE(opened->SaveData());
        for (const auto& back : backs) {
            const QStringList stored = Snapshot();
            Answers = {true, true, true};
            const auto again = back->UsePos_bill() ? LoadedPosBill(*back) : Load(*back);
            EXPECT_TRUE(again->SaveData());
            EXPECT_EQ(ChangesSince(stored), "");
        }
    }
}

// The refusal at the least that a sale can hold, made over three days with the server started again between: a sale
// on the first day, its return on the second, the cut on the third. A line of 1 taken to 0, a line at price 0 and a
// given unit are held as any other; the sale's only line goes to 0 or off only through the rules of every bill.
TEST_F(BillRules, TheLeastOfASaleIsHeldToItsReturnOverDaysAndARestart)
{
    // Early in the books' year, whatever the day.
    FixedClock clock(DateTime::FromDate(Today().Year(), 1, 2).At(DateTime::FromTime(9, 0)));
    const auto reconnect = [&] {
        RestartTestServer();
        session.Connection->Close_connecttion();
        session.Connection->open_connecttion();
        Db.Close_connecttion();
        Db.open_connecttion();
    };
    struct Case
    {
        const char* What;
        QList<LineSpec> Sold;
        std::function<void(TBC_bill&)> Change;
        int Code;  // 0: saved
    };
    const auto firstTo = [](double amount) {
        return [amount](TBC_bill& sale) { Line(sale, 0).SetUnitAmount(amount); };
    };
    const auto firstOff = [](TBC_bill& sale) { sale.bill_detailsList->Delete(&Line(sale, 0), true); };
    const QList<Case> cases{
        {"1 to 0 beside rice", {{oil, 1, 12}, {rice, 1, 8}}, firstTo(0), 1347},
        {"1 off beside rice", {{oil, 1, 12}, {rice, 1, 8}}, firstOff, 1392},
        {"at price 0, 1 to 0 beside rice", {{oil, 1, 0}, {rice, 1, 8}}, firstTo(0), 1347},
        {"at price 0, 1 off beside rice", {{oil, 1, 0}, {rice, 1, 8}}, firstOff, 1392},
        {"1 and 1 given, the gift to 0",
         {{oil, 1, 12, 0, 1}, {rice, 1, 8}},
         [](TBC_bill& sale) { Line(sale, 0).SetUnitGift(0); },
         1392},
        {"1 and 1 given, the gift to 0 and 2 bought",
         {{oil, 1, 12, 0, 1}, {rice, 1, 8}},
         [](TBC_bill& sale) { Line(sale, 0).SetUnitGift(0), Line(sale, 0).SetUnitAmount(2); },
         0},
        {"1 to 1, what was returned, and rice off",
         {{oil, 1, 12}, {rice, 1, 8}},
         [](TBC_bill& sale) { sale.bill_detailsList->Delete(&Line(sale, 1), true); },
         0},
    };
    for (const Case& change : cases) {
        SCOPED_TRACE(change.What);
        clock.Set(Now().AddDays(1));
        const auto sale = Save(SalesBill, client, change.Sold);
        clock.Set(Now().AddDays(1));
        auto back = From(SalesReturnBill, *sale);
        back->bill_detailsList->Delete(&Line(*back, 1), true);
        Answers = {true, true, true};
        ASSERT_TRUE(back->SaveData());
        const Extended given = back->TotalWithInsur();
        reconnect();
        clock.Set(Now().AddDays(1));
        const QStringList before = Snapshot();
        const auto opened = Load(*sale);
        change.Change(*opened);
        Answers = {true, true, true};
        EXPECT_EQ(RefusalCode([&] { opened->SaveData(); }), change.Code);
        if (change.Code != 0) {
            EXPECT_EQ(ChangesSince(before), "");
        }
        const QStringList stored = Snapshot();
        Answers = {true, true, true};
        const auto again = Load(*back);
        EXPECT_TRUE(again->SaveData());
        EXPECT_THAT(again->TotalWithInsur(), IsAmount(double(given)));
        if (change.Code != 0) {
            EXPECT_EQ(ChangesSince(stored), "");
        }
    }
}

// Milk sold in a line expiring sooner and one expiring later, taken back by two returns of different types: 2 of the
// sooner by one that takes the expiry of what it takes back, 1 by one that does not. The first return holds the
// sooner line to 2, whatever the other holds of the milk as a whole; a cut of the sooner line to 1 was saved, since
// the milk still added up to what both took, and the first return, opened again, could not be saved.
TEST_F(BillRules, AReturnThatTakesTheExpiryHoldsItsSaleToItBesideAReturnThatDoesNot)
{
    Db.Execute(Sql("update bill_type set BType_RefloadLoasdExp = 'Y' where BType_ID = {}", SalesReturnBill));
    const int withoutExpiry = company.AddBillType({.Like = SalesReturnBill, .Set = "BType_RefloadLoasdExp = 'N'"});
    const auto milk = company.AddMaterial({.Name = "Milk", .Set = "Material_expired_Date = 'Y'"});
    const DateTime soon = Today().AddDays(30), later = Today().AddDays(60);
    const auto stock = company.NewBill(PurchaseBill, supplier, {{milk, 50, 10}, {milk, 50, 10}});
    Line(*stock, 0).SetExpire_Date(soon);
    Line(*stock, 1).SetExpire_Date(later);
    ASSERT_TRUE(stock->SaveData());
    struct Case
    {
        int Line;
        double Cut;
        bool Refused;
    };
    for (const Case& cut : {Case{0, 1, true}, Case{0, 2, false}, Case{1, 1, false}}) {
        SCOPED_TRACE("line " + std::to_string(cut.Line) + " cut to " + std::to_string(cut.Cut));
        const auto sale = company.NewBill(SalesBill, client, {{milk, 3, 12}, {milk, 2, 12}});
        Line(*sale, 0).DoSetExpire_Date(soon);
        Line(*sale, 1).DoSetExpire_Date(later);
        Answers = {true, true, true};
        ASSERT_TRUE(sale->SaveData());
        std::vector<Bill> backs;
        for (const auto& [type, keep, amount] :
             {std::tuple<int, int, double>{SalesReturnBill, 0, 2}, {withoutExpiry, 1, 1}}) {
            auto back = From(type, *sale);
            ASSERT_EQ(back->bill_detailsList->Count(), 2);
            Line(*back, keep).SetUnitAmount(amount);
            // One that does not take the expiry is given one by hand.
            if (type == withoutExpiry)
                Line(*back, keep).DoSetExpire_Date(later);
            back->bill_detailsList->Delete(&Line(*back, 1 - keep), true);
            Answers = {true, true, true};
            ASSERT_TRUE(back->SaveData());
            backs.push_back(std::move(back));
        }
        const QStringList before = Snapshot();
        const auto opened = Load(*sale);
        Line(*opened, cut.Line).SetUnitAmount(cut.Cut);
        ExpectSavedOrHeldToItsReturns(*opened, cut.Refused, before);
        for (const Bill& back : backs) {
            const QStringList stored = Snapshot();
            Answers = {true, true, true};
            EXPECT_TRUE(Load(*back)->SaveData());
            EXPECT_EQ(ChangesSince(stored), "");
        }
    }
}

// A return of two sales takes 2 oils of each. The first sale cut to 1 is refused, though the second holds 2 oils more;
// the return given back 1 oil of the first sale, as the refusal asks, the cut is saved, and the return, saved again,
// keeps what it took of each sale.
TEST_F(BillRules, ASaleCutBelowWhatAReturnOfSeveralTookOfItIsSavedOnceTheReturnTakesLess)
{
    const auto first = Save(SalesBill, client, {{oil, 3, 12}});
    const auto second = Save(SalesBill, client, {{oil, 4, 11}});
    auto back = company.NewBill(SalesReturnBill, client.Id);
    IntArray drawnOn;
    ASSERT_TRUE(back->LoadRef(IntArray{first->bill_id, second->bill_id}, drawnOn));
    ASSERT_EQ(back->bill_detailsList->Count(), 2);
    Line(*back, 0).SetUnitAmount(2);
    Line(*back, 1).SetUnitAmount(2);
    Answers = {true, true, true};
    ASSERT_TRUE(back->SaveData());
    auto opened = Load(*first);
    Line(*opened, 0).SetUnitAmount(1);
    Answers = {true, true, true};
    EXPECT_REFUSED(opened->SaveData(), 1392);

    auto less = Load(*back);
    const int ofFirst = Line(*less, 0).bd_Ref_uuid() == first->bill_uuid ? 0 : 1;
    ASSERT_EQ(Line(*less, ofFirst).bd_Ref_uuid(), first->bill_uuid);
    Line(*less, ofFirst).SetUnitAmount(1);
    Answers = {true, true, true};
    ASSERT_TRUE(less->SaveData());
    opened = Load(*first);
    Line(*opened, 0).SetUnitAmount(1);
    Answers = {true, true, true};
    EXPECT_TRUE(opened->SaveData());
    const auto linesOfReturn = [&] {
        QStringList lines;
        for (const Row& line : Db.Query(Sql(R"(select bd_Ref_uuid, Amount, Price, bd_booknet from bill_detail
                                              where Bill_ID = {} order by bd_Ref_uuid)",
                                            back->bill_id)))
            lines << QString("%1 %2 %3 %4")
                         .arg(line[0].AsString())
                         .arg(double(line[1].AsFloat()))
                         .arg(double(line[2].AsFloat()))
                         .arg(double(line[3].AsFloat()));
        return lines;
    };
    const QStringList took = linesOfReturn();
    Answers = {true, true, true};
    EXPECT_TRUE(Load(*back)->SaveData());
    EXPECT_EQ(linesOfReturn(), took);
    EXPECT_THAT(
        Db.RunSelect(Sql("select sum(Amount * Price) from bill_detail where Bill_ID = {}", back->bill_id), 0.0L),
        IsAmount(12 + 2 * 11));
}

// Oil sold in two lines, red at 12 and blue at 10, and a return of 2 of the red. Where the sections are units of the
// item, or the price keeps lines apart but the return's type does not take the price of what it takes, the return
// takes of either line: a cut of the red to 1 is saved, the blue holding what it took, and one that leaves less oil
// than that is refused. Such a return given the red's price by hand held the red alone, and its cut was refused; given
// another, it held nothing, and the cut to 1 red and no blue was saved, after which the return could not be saved.
TEST_F(BillRules, ASaleCutIsHeldToItsReturnsOnlyWhereTheirMatchingKeepsItsLinesApart)
{
    session.Options->IsThereMatSeciotns = true;
    const int withoutPrice = company.AddBillType({.Like = SalesReturnBill, .Set = "BType_RefLoadPrice = 'N'"});
    struct Case
    {
        const char* What;
        bool SectionsAsUnits, ByPrice;
        int ReturnType;
        std::function<void(TBC_bill&)> Change;
        bool Refused;
        double Price = 0;  // given to the return's line by hand
    };
    const auto redTo1 = [](TBC_bill& bill) { Line(bill, 0).SetUnitAmount(1); };
    const auto redTo1BlueOff = [](TBC_bill& bill) {
        Line(bill, 0).SetUnitAmount(1);
        bill.bill_detailsList->Delete(&Line(bill, 1), true);
    };
    const QList<Case> cases{
        {"sections apart", false, false, SalesReturnBill, redTo1, true},
        {"sections as units", true, false, SalesReturnBill, redTo1, false},
        {"sections as units, blue off", true, false, SalesReturnBill, redTo1BlueOff, true},
        {"by price, taken at its price", true, true, SalesReturnBill, redTo1, true},
        {"by price, taken at another", true, true, withoutPrice, redTo1, false},
        {"by price, taken at the red's by hand", true, true, withoutPrice, redTo1, false, 12},
        {"by price, taken at the red's by hand, blue off", true, true, withoutPrice, redTo1BlueOff, true, 12},
        {"by price, taken at another, blue off", true, true, withoutPrice, redTo1BlueOff, true},
    };
    for (const Case& change : cases) {
        SCOPED_TRACE(change.What);
        session.Options->MatSecAsVariableut = change.SectionsAsUnits;
        session.Options->GroupRefPrice = change.ByPrice;
        const auto sale = company.NewBill(SalesBill, client, {{oil, 3, 12}, {oil, 2, 10}});
        Line(*sale, 0).SetMat_col(1, "Red");
        Line(*sale, 1).SetMat_col(1, "Blue");
        Answers = {true, true, true};
        ASSERT_TRUE(sale->SaveData());
        auto back = From(change.ReturnType, *sale);
        ASSERT_EQ(back->bill_detailsList->Count(), 2);
        Line(*back, 0).SetUnitAmount(2);
        if (change.Price != 0)
            Line(*back, 0).SetPrice(change.Price);
        back->bill_detailsList->Delete(&Line(*back, 1), true);
        Answers = {true, true, true};
        ASSERT_TRUE(back->SaveData());

        const QStringList before = Snapshot();
        const auto opened = Load(*sale);
        change.Change(*opened);
        Answers = {true, true, true};
        if (change.Refused) {
            EXPECT_REFUSED(opened->SaveData(), 1392);
            EXPECT_EQ(ChangesSince(before), "");
        } else
            EXPECT_TRUE(opened->SaveData());
        const QStringList stored = Snapshot();
        Answers = {true, true, true};
        EXPECT_TRUE(Load(*back)->SaveData());
        EXPECT_EQ(ChangesSince(stored), "");
    }
    session.Options->MatSecAsVariableut = false;
    session.Options->GroupRefPrice = false;
}

// The same sale taken back by two returns, one whose type takes the price, 1 red at 12, and one whose type does not,
// 2 red at whatever price. The second takes of either line, the first of the red alone: the red goes down to 1 and no
// lower, even with the blue raised, and the oil as a whole to 3. Cut to 1 red and no blue, it was saved, and the
// second return, opened again, could not be saved.
TEST_F(BillRules, ASaleIsHeldToThePriceOnlyForTheReturnsThatTakeIt)
{
    session.Options->IsThereMatSeciotns = true;
    session.Options->MatSecAsVariableut = true;
    session.Options->GroupRefPrice = true;
    const int withoutPrice = company.AddBillType({.Like = SalesReturnBill, .Set = "BType_RefLoadPrice = 'N'"});
    struct Case
    {
        const char* What;
        std::function<void(TBC_bill&)> Change;
        bool Refused;
    };
    const QList<Case> cases{
        {"red down to 1", [](TBC_bill& bill) { Line(bill, 0).SetUnitAmount(1); }, false},
        {"red down to 1, blue off",
         [](TBC_bill& bill) {
             Line(bill, 0).SetUnitAmount(1);
             bill.bill_detailsList->Delete(&Line(bill, 1), true);
         },
         true},
        {"red off, blue up to 5",
         [](TBC_bill& bill) {
             Line(bill, 1).SetUnitAmount(5);
             bill.bill_detailsList->Delete(&Line(bill, 0), true);
         },
         true},
    };
    for (const Case& change : cases) {
        SCOPED_TRACE(change.What);
        const auto sale = company.NewBill(SalesBill, client, {{oil, 3, 12}, {oil, 2, 10}});
        Line(*sale, 0).SetMat_col(1, "Red");
        Line(*sale, 1).SetMat_col(1, "Blue");
        Answers = {true, true, true};
        ASSERT_TRUE(sale->SaveData());
        std::vector<Bill> backs;
        for (const auto& [type, amount] : {std::pair<int, double>{SalesReturnBill, 1}, {withoutPrice, 2}}) {
            auto back = From(type, *sale);
            ASSERT_EQ(back->bill_detailsList->Count(), 2);
            Line(*back, 0).SetUnitAmount(amount);
            back->bill_detailsList->Delete(&Line(*back, 1), true);
            Answers = {true, true, true};
            ASSERT_TRUE(back->SaveData());
            backs.push_back(std::move(back));
        }
        const QStringList before = Snapshot();
        const auto opened = Load(*sale);
        change.Change(*opened);
        Answers = {true, true, true};
        if (change.Refused) {
            EXPECT_REFUSED(opened->SaveData(), 1392);
            EXPECT_EQ(ChangesSince(before), "");
        } else
            EXPECT_TRUE(opened->SaveData());
        for (const Bill& back : backs) {
            const QStringList stored = Snapshot();
            Answers = {true, true, true};
            EXPECT_TRUE(Load(*back)->SaveData());
            EXPECT_EQ(ChangesSince(stored), "");
        }
    }
    session.Options->MatSecAsVariableut = false;
    session.Options->GroupRefPrice = false;
}

// A point-of-sale sale of oil 3 at 12 and 2 at 10, where lines take only of lines at their price: one return at the
// point of sale and one made elsewhere, of which one type takes the price of what it takes back and the other does
// not. The one made elsewhere counted only what it took, at its own kind, which the other's count did not hold: the
// oil at 12 cut to 1 with the oil at 10 off, or the oil at 12 cut below what was taken at 12, was saved, and the return
// opened again could not be saved.
TEST_F(BillRules, APointOfSaleSaleIsHeldToItsReturnsOnBothSidesWhereOnlyOneSideTakesThePrice)
{
    SetOption("AutoPostPosBills", 0);
    session.Options->GroupRefPrice = true;
    const int withoutPrice = company.AddBillType({.Like = SalesReturnBill, .Set = "BType_RefLoadPrice = 'N'"});
    struct Case
    {
        const char* What;
        bool AtThePointByPrice;  // else the one made elsewhere takes the price
        std::function<void(TBC_bill&)> Change;
        bool Refused;
    };
    const auto at12To1 = [](TBC_bill& bill) { Line(bill, 0).SetUnitAmount(1); };
    const auto at12To1At10Off = [](TBC_bill& bill) {
        Line(bill, 0).SetUnitAmount(1);
        bill.bill_detailsList->Delete(&Line(bill, 1), true);
    };
    const auto at10Off = [](TBC_bill& bill) { bill.bill_detailsList->Delete(&Line(bill, 1), true); };
    const QList<Case> cases{
        {"1 at 12 at the point, 2 elsewhere; 12 to 1", true, at12To1, false},
        {"1 at 12 at the point, 2 elsewhere; 12 to 1, 10 off", true, at12To1At10Off, true},
        {"1 at the point, 2 at 12 elsewhere; 12 to 1", false, at12To1, true},
        {"1 at the point, 2 at 12 elsewhere; 10 off", false, at10Off, false},
        {"1 at the point, 2 at 12 elsewhere; 12 to 1, 10 off", false, at12To1At10Off, true},
    };
    for (const Case& change : cases) {
        SCOPED_TRACE(change.What);
        const auto sale = PosBill(SalesBill);
        sale->SetClient(client.Id, 0, {.CheckCLientValidation = false});
        sale->Setpay_type(false);
        company.AddLine(*sale, {oil, 3, 12});
        company.AddLine(*sale, {oil, 2, 10});
        ASSERT_TRUE(sale->SaveData({.GenerateNewRid = true}));
        std::vector<std::unique_ptr<TBC_bill>> backs;
        for (const bool atThePoint : {true, false}) {
            const bool byPrice = atThePoint == change.AtThePointByPrice;
            const int type = byPrice ? SalesReturnBill : withoutPrice;
            auto back = atThePoint ? PosBill(type) : company.NewBill(type, client.Id);
            IntArray kept;
            ASSERT_TRUE(back->LoadRef({sale->bill_id}, kept, {.ALoadFromPOsBill = !atThePoint}));
            ASSERT_EQ(back->bill_detailsList->Count(), 2);
            Line(*back, 0).SetUnitAmount(atThePoint ? 1 : 2);
            back->bill_detailsList->Delete(&Line(*back, 1), true);
            Answers = {true, true, true};
            ASSERT_TRUE(back->SaveData({.GenerateNewRid = true}));
            backs.push_back(std::move(back));
        }
        const QStringList before = Snapshot();
        const auto opened = LoadedPosBill(*sale);
        change.Change(*opened);
        ExpectSavedOrHeldToItsReturns(*opened, change.Refused, before);
        for (const auto& back : backs) {
            const QStringList stored = Snapshot();
            Answers = {true, true, true};
            const auto again = back->UsePos_bill() ? LoadedPosBill(*back) : Load(*back);
            EXPECT_TRUE(again->SaveData());
            EXPECT_EQ(ChangesSince(stored), "");
        }
    }
    session.Options->GroupRefPrice = false;
}

// Where the points of sale post their bills at once, their sales are ordinary bills, and a return made of one as of a
// point-of-sale bill names it in its header alone. Such a return was not seen when the sale was changed: cut to 1
// oil, the sale was saved below the 2 that it took back, and the return, opened again, could not be saved.
TEST_F(BillRules, APostedPointOfSaleSaleIsHeldToAReturnThatNamesItInItsHeader)
{
    SetOption("AutoPostPosBills", 1);
    struct Case
    {
        double Cut;
        bool Refused;
    };
    for (const Case& cut : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE("cut to " + std::to_string(cut.Cut));
        const auto sale = Save(SalesBill, client, {{oil, 3, 12}, {rice, 2, 8}});
        auto back = company.NewBill(SalesReturnBill, client.Id);
        IntArray kept;
        ASSERT_TRUE(back->LoadRef({sale->bill_id}, kept, {.ALoadFromPOsBill = true}));
        ASSERT_EQ(back->bill_detailsList->Count(), 2);
        Line(*back, 0).SetUnitAmount(2);
        back->bill_detailsList->Delete(&Line(*back, 1), true);
        Answers = {true, true, true};
        ASSERT_TRUE(back->SaveData());
        ASSERT_EQ(company.Count("bill", Sql("Bill_ID = {} and Bill_Orgin = {} and Bill_OrginId = {}", back->bill_id,
                                            BillOrigin::PosBill, sale->bill_id)),
                  1);
        ASSERT_EQ(company.Count("bill_references", Sql("billref_subbillid = {}", back->bill_id)), 0);

        const QStringList before = Snapshot();
        const auto opened = Load(*sale);
        Line(*opened, 0).SetUnitAmount(cut.Cut);
        ExpectSavedOrHeldToItsReturns(*opened, cut.Refused, before);
        const QStringList stored = Snapshot();
        Answers = {true, true, true};
        EXPECT_TRUE(Load(*back)->SaveData());
        EXPECT_EQ(ChangesSince(stored), "");
    }
}

// A sale of cloth in two lines that differ only in their colour, size, source, percent, dimensions or notes, and a
// return of 2 of the first. Where the company keeps the lines apart by it, the return takes of the first alone: it
// cannot take 4, though the second holds 2 more, and the first cut to 1 is refused. Where it does not, the return takes
// of either: a second return is offered the 3 left of both and takes 1, and the cut is saved. The references counted
// the first return against both lines where they differed in a specification: a second return was offered 1, and 3
// were refused (1311), and the cut was refused. Either way the returns, saved again, stand as they were.
TEST_F(BillRules, ASaleIsHeldToItsReturnsByWhatTheCompanyKeepsLinesApartBy)
{
    TBC_Options& options = *session.Options;
    options.EnabelMultiItemSpecification = true;
    options.ThereISColor = options.ThereISSize = options.ThereISSource = options.ThereISPercent = true;
    std::array<std::pair<int, int>, 4> specs;
    for (int section = 0; section < 4; ++section)
        specs[section] = {
            company.Insert("mat_specdef", Sql("msd_sectionid = {}, msd_code = 'A', msd_name = 'A'", section)),
            company.Insert("mat_specdef", Sql("msd_sectionid = {}, msd_code = 'B', msd_name = 'B'", section))};
    const auto cloth = company.AddMaterial({.Name = "Cloth",
                                            .Set = "material_forcecolor = 'Y', material_forcesize = 'Y', "
                                                   "material_forcesource = 'Y', material_forcepercent = 'Y'"});
    struct Case
    {
        const char* What;
        bool& KeptApart;
        std::function<void(TDc_bill_detail& line, bool first)> Kind;
    };
    const auto spec = [&](int section) {
        return [&, section](TDc_bill_detail& line, bool first) {
            const int id = first ? specs[section].first : specs[section].second;
            switch (section) {
            case 0:
                line.SetColorid(id);
                break;
            case 1:
                line.SetSizeid(id);
                break;
            case 2:
                line.SetSourceid(id);
                break;
            default:
                line.SetPercentid(id);
            }
        };
    };
    const QList<Case> cases{
        {"colour", options.GroupRefColor, spec(0)},
        {"size", options.GroupRefSize, spec(1)},
        {"source", options.GroupRefSource, spec(2)},
        {"percent", options.GroupRefPercent, spec(3)},
        {"dimensions", options.grouprefbyDimen,
         [](TDc_bill_detail& line, bool first) { line.Setm_length(first ? 2 : 3); }},
        {"notes", options.grouprefbyAccnote,
         [](TDc_bill_detail& line, bool first) { line.SetAcc_Notes(first ? "Front" : "Back"); }},
    };
    for (const Case& kind : cases) {
        for (const bool apart : {true, false}) {
            SCOPED_TRACE(std::string(kind.What) + (apart ? ", kept apart" : ", not kept apart"));
            kind.KeptApart = apart;
            const auto sale = company.NewBill(SalesBill, client, {{cloth, 3, 12}, {cloth, 2, 12}});
            kind.Kind(Line(*sale, 0), true);
            kind.Kind(Line(*sale, 1), false);
            Answers = {true, true, true};
            ASSERT_TRUE(sale->SaveData());
            auto back = From(SalesReturnBill, *sale);
            ASSERT_EQ(back->bill_detailsList->Count(), 2);
            Line(*back, 0).SetUnitAmount(4);
            back->bill_detailsList->Delete(&Line(*back, 1), true);
            Answers = {true, true, true};
            if (apart) {
                EXPECT_REFUSED(back->SaveData(), 1311);
            }
            Line(*back, 0).SetUnitAmount(2);
            Answers = {true, true, true};
            ASSERT_TRUE(back->SaveData());
            std::vector<Bill> backs;
            backs.push_back(std::move(back));
            if (!apart) {
                auto second = From(SalesReturnBill, *sale);
                Extended offered = 0;
                for (int index = 0; index < second->bill_detailsList->Count(); ++index)
                    offered += Line(*second, index).Amount();
                EXPECT_THAT(offered, IsAmount(3));
                while (second->bill_detailsList->Count() > 1)
                    second->bill_detailsList->Delete(&Line(*second, 1), true);
                Line(*second, 0).SetUnitAmount(1);
                Answers = {true, true, true};
                ASSERT_TRUE(second->SaveData());
                backs.push_back(std::move(second));
            }

            const QStringList before = Snapshot();
            const auto opened = Load(*sale);
            Line(*opened, 0).SetUnitAmount(1);
            ExpectSavedOrHeldToItsReturns(*opened, apart, before);
            if (!apart) {
                // The sale's type locks it: the returns' next save marks it closed, as they took all that is left.
                Answers = {true, true, true};
                EXPECT_TRUE(Load(*backs.front())->SaveData());
                EXPECT_EQ(Db.RunSelect(Sql("select bill_status from bill where Bill_ID = {}", sale->bill_id), -1),
                          TDC_BillOriginList::Closed);
            }
            for (const Bill& taken : backs) {
                const QStringList stored = Snapshot();
                Answers = {true, true, true};
                EXPECT_TRUE(Load(*taken)->SaveData());
                EXPECT_EQ(ChangesSince(stored), "");
            }
            kind.KeptApart = false;
        }
    }
}

// A sale of 3 oils with a return of 2, on a type that locks the bills that others were made from. The edits that its
// return lets through set its closed mark as the return's save does: cut to the 2 returned it was still open until the
// return was saved again, and raised again it stayed closed. A mark set by hand stays.
// A type that locks the bills loaded by reference keeps their marks through their own edit: a sale cut to what its
// return took, or raised above it, is marked closed or open again by the return's next save.
TEST_F(BillRules, ASaleCutToWhatItsReturnTookIsClosedAndRaisedIsOpenAgain)
{
    ASSERT_EQ(Db.RunSelect(Sql("select BType_RefLockWhenLoadedByRef from bill_type where BType_ID = {}", SalesBill),
                           QString()),
              "Y");
    const auto sale = Save(SalesBill, client, {{oil, 3, 12}});
    auto back = From(SalesReturnBill, *sale);
    Line(*back, 0).SetUnitAmount(2);
    Answers = {true, true, true};
    ASSERT_TRUE(back->SaveData());
    const auto mark = [&] {
        return Db.RunSelect(Sql("select bill_status from bill where Bill_ID = {}", sale->bill_id), -1);
    };
    ASSERT_EQ(mark(), TDC_BillOriginList::Open);
    struct Step
    {
        double Oils;
        int Mark;
        bool ByHand = false;  // closed by hand before the edit
    };
    for (const Step& step : {Step{2, TDC_BillOriginList::Closed}, Step{4, TDC_BillOriginList::Open},
                             Step{2, TDC_BillOriginList::Closed}, Step{4, TDC_BillOriginList::ClosedByHand, true}}) {
        SCOPED_TRACE(std::to_string(step.Oils) + (step.ByHand ? " oils, closed by hand" : " oils"));
        if (step.ByHand)
            Db.Execute(Sql("update bill set bill_status = {} where Bill_ID = {}", TDC_BillOriginList::ClosedByHand,
                           sale->bill_id));
        const auto opened = Load(*sale);
        Line(*opened, 0).SetUnitAmount(step.Oils);
        Answers = {true, true, true};
        const int before = mark();
        ASSERT_TRUE(opened->SaveData());
        EXPECT_EQ(mark(), step.ByHand ? step.Mark : before);
        if (step.ByHand)
            continue;
        Answers = {true, true, true};
        ASSERT_TRUE(Load(*back)->SaveData());
        EXPECT_EQ(mark(), step.Mark);
    }
}

// An order that reserves its goods, of cloth in two colours, where the company does not keep lines apart by colour:
// the reservation moves each colour to the reserved store as ordered, not all of them in the first line's colour, and a
// delivery takes of it.
TEST_F(BillRules, AReservationKeepsTheColoursOfItsOrder)
{
    const ColouredOrder placed = PlaceColouredOrder();
    ASSERT_TRUE(placed.Order);
    const int red = placed.Red, deliveries = placed.Deliveries;
    const TestMaterial& cloth = placed.Cloth;
    const Bill& order = placed.Order;
    const auto reservedOf = [&] {
        return Db.RunSelect(
            Sql(R"(select group_concat(concat(bd_colorid = {}, ':', round(Amount)) order by bd_colorid = {}
                                                  separator ' ')
                                   from bill_detail d join bill b on b.Bill_ID = d.Bill_ID
                                   where b.Bill_Orgin = {} and b.Bill_OrginId = {} and Process_Material_ID = {})",
                red, red, BillOrigin::Reservation, order->bill_id, cloth.Id),
            QString());
    };
    EXPECT_EQ(reservedOf(), "0:2 1:3");

    const auto delivery = From(deliveries, *order);
    while (delivery->bill_detailsList->Count() > 1)
        delivery->bill_detailsList->Delete(&Line(*delivery, 1), true);
    Line(*delivery, 0).SetUnitAmount(2);
    Answers = {true, true, true};
    ASSERT_TRUE(delivery->SaveData());
    EXPECT_EQ(Line(*Load(*delivery), 0).Colorid(), red);
}

namespace {

// Orders that reserve their goods, of oil to be delivered from the main store and from another, and the deliveries of
// them, of a type that takes the stores of the order and of one that does not.
class ReservedOrders : public BillRules
{
protected:
    ReservedOrders()
    {
        for (const int store : {int(MainStore), Other}) {
            const auto stock = company.NewBill(Template::OpeningStockBill, NoClient, {{oil, 100, 10}});
            stock->SetStorId(store);
            Line(*stock, 0).SetStor_Id(store);
            EXPECT_TRUE(stock->SaveData());
        }
        LoginAsAdmin();
    }

    // Of the main store first.
    Bill Place(double main, double other, double otherPrice = 12, int type = 0)
    {
        auto order = company.NewBill(type ? type : Orders, client, {{oil, main, 12}, {oil, other, otherPrice}});
        Line(*order, 0).SetStor_Id(MainStore);
        Line(*order, 1).SetStor_Id(Other);
        Answers = {true, true, true};
        EXPECT_TRUE(order->SaveData());
        return order;
    }

    // What a new delivery is offered of each store, as it comes.
    std::map<int, Extended> Offered(int type, const TBC_bill& order)
    {
        std::map<int, Extended> offered;
        const auto delivery = From(type, order);
        for (int index = 0; index < delivery->bill_detailsList->Count(); ++index)
            offered[Line(*delivery, index).Stor_Id()] += Line(*delivery, index).TotalAmount();
        return offered;
    }

    // Of the first line alone, the main store's.
    Bill DeliverOfMainStore(int type, const TBC_bill& order, Extended amount)
    {
        auto delivery = From(type, order);
        EXPECT_EQ(delivery->bill_detailsList->Count(), 2);
        while (delivery->bill_detailsList->Count() > 1)
            delivery->bill_detailsList->Delete(&Line(*delivery, 1), true);
        EXPECT_EQ(Line(*delivery, 0).Stor_Id(), MainStore);
        Line(*delivery, 0).SetUnitAmount(amount);
        Answers = {true, true, true};
        EXPECT_TRUE(delivery->SaveData());
        return delivery;
    }

    // What the order's reservation holds back, as "store:quantity" by store.
    QString HeldBack(const TBC_bill& order)
    {
        return Db.RunSelect(Sql(R"(select group_concat(concat(Store_From_ID, ':', round(Amount, 2))
                                                      order by Store_From_ID)
                                   from bill_detail d join bill b on b.Bill_ID = d.Bill_ID
                                   where b.Bill_Orgin = {} and b.Bill_OrginId = {})",
                                BillOrigin::Reservation, order.bill_id),
                            QString());
    }

    // A store that the orders do not name, with oil of its own.
    int AddStockedStore()
    {
        const int store = company.AddStore();
        const auto stock = company.NewBill(Template::OpeningStockBill, NoClient, {{oil, 100, 10}});
        stock->SetStorId(store);
        Line(*stock, 0).SetStor_Id(store);
        EXPECT_TRUE(stock->SaveData());
        return store;
    }

    static void KeepFirstLineAlone(TBC_bill& bill)
    {
        while (bill.bill_detailsList->Count() > 1)
            bill.bill_detailsList->Delete(&Line(bill, 1), true);
    }

    // A type of orders that reserve their goods and move them from stores of their own, and the types of their
    // deliveries that take the stores of the order and any store.
    struct OwnStoreTypes
    {
        int Orders, ByStore, AnyStore;
    };
    OwnStoreTypes AddOwnStoreTypes()
    {
        const int orders = company.AddBillType(
            {.Set = Sql("BType_Has_Bond = 0, BType_Has_Store = 1, btype_usestockres = 'Y', btype_stockresbtypeid = {}, "
                        "btype_stockresfrmstor = {}, btype_stockrestostor = {}",
                        TransferBill, MainStore, Reserved)});
        const QString refers = IdList{orders}.ToQuotedText();
        return {orders, company.AddBillType({.Set = Sql("btype_refbills = {}, BType_ref_useorginstor = 'Y'", refers)}),
                company.AddBillType({.Set = Sql("btype_refbills = {}, BType_ref_useorginstor = 'N'", refers)})};
    }

    const int Other = company.AddStore();
    const int Reserved = company.AddStore();
    const int Orders = company.AddBillType(
        {.Set = Sql("BType_Has_Bond = 0, BType_Has_Store = 0, btype_usestockres = 'Y', btype_stockresbtypeid = {}, "
                    "btype_stockresfrmstor = {}, btype_stockrestostor = {}",
                    TransferBill, MainStore, Reserved)});
    const int ByStore = company.AddBillType(
        {.Set = Sql("btype_refbills = {}, BType_ref_useorginstor = 'Y'", IdList{Orders}.ToQuotedText())});
    const int AnyStore = company.AddBillType(
        {.Set = Sql("btype_refbills = {}, BType_ref_useorginstor = 'N'", IdList{Orders}.ToQuotedText())});
};

}  // namespace

// An order of oil 3 from the main store and 2 from another, and a delivery of 2 from the main store, of a type that
// takes the stores of the order. The delivery is held to what the order has open in its store, so the order is too:
// its main store cut to 1 is refused though the other store is raised to 4, and cut to 2 it is saved. The delivery
// then still saves as it stands. The delivery was offered only one of the two stores before (the other line was
// dropped), and the cut to 1 was saved.
TEST_F(ReservedOrders, AnOrderIsHeldToWhatEachOfItsStoresDelivered)
{
    const auto order = Place(3, 2);
    EXPECT_EQ(Offered(ByStore, *order), (std::map<int, Extended>{{MainStore, 3}, {Other, 2}}));
    const auto delivery = DeliverOfMainStore(ByStore, *order, 2);
    struct Step
    {
        double Main, Other;
        bool Refused;
    };
    for (const Step& step : {Step{1, 4, true}, Step{2, 3, false}}) {
        SCOPED_TRACE(testing::Message() << step.Main << " from the main store, " << step.Other << " from the other");
        const QStringList before = Snapshot();
        const auto opened = Load(*order);
        ASSERT_EQ(opened->bill_detailsList->Count(), 2);
        Line(*opened, 0).SetUnitAmount(step.Main);
        Line(*opened, 1).SetUnitAmount(step.Other);
        ExpectSavedOrHeldToItsReturns(*opened, step.Refused, before);
    }
    // Its save rebuilds the order's reservation, so only its own lines are compared.
    Answers = {true, true, true};
    EXPECT_TRUE(Load(*delivery)->SaveData());
    EXPECT_EQ(Db.RunSelect(Sql("select group_concat(concat(Store_From_ID, ':', round(Amount))) from bill_detail "
                               "where Bill_ID = {}",
                               delivery->bill_id),
                           QString()),
              QString("%1:2").arg(MainStore));
}

// The same order, at one price or at another in the other store, and a delivery of 2 from the main store. A delivery
// that takes the stores of the order counts against the main store alone: the next one is offered 1 of it and the 2 of
// the other. One that takes of any store counts once against the order: the next one is offered 3. Either way the
// references show the 3 left. At two prices the delivery was counted against both stores: 1 was offered.
TEST_F(ReservedOrders, ADeliveryCountsOnceAgainstTheStoresOfItsOrder)
{
    struct Case
    {
        bool TakesStores;
        double OtherPrice;
        std::map<int, Extended> Offered = {};  // where the delivery takes the stores
    };
    for (const Case& kind : {Case{true, 12, {{MainStore, 1}, {Other, 2}}}, Case{true, 10, {{MainStore, 1}, {Other, 2}}},
                             Case{false, 12}, Case{false, 10}}) {
        SCOPED_TRACE(testing::Message() << (kind.TakesStores ? "takes the stores" : "takes of any store") << ", at "
                                        << kind.OtherPrice);
        const int type = kind.TakesStores ? ByStore : AnyStore;
        const auto order = Place(3, 2, kind.OtherPrice);
        DeliverOfMainStore(type, *order, 2);
        const std::map<int, Extended> offered = Offered(type, *order);
        Extended total = 0;
        for (const auto& [store, amount] : offered)
            total += amount;
        EXPECT_THAT(total, IsAmount(3));
        if (kind.TakesStores) {
            EXPECT_EQ(offered, kind.Offered);
        }

        const ReportAnswer shown = RunReport(session, 539, {{"subDatetimeFrom", 0}});
        QList<double> left;
        const QStringList bills = shown.Texts("Col_BillId");
        const QList<double> sums = shown.Numbers("Col_Sum");
        for (qsizetype row = 0; row < bills.size(); ++row)
            if (bills[row] == QString::number(order->bill_id))
                left << sums[row];
        EXPECT_EQ(left, QList<double>{3});
        // Nothing stays open for the next case.
        Db.Execute(Sql("update bill set bill_status = {} where Bill_ID = {}", TDC_BillOriginList::ClosedByHand,
                       order->bill_id));
    }
}

// The same order and a delivery of 2 from the main store, of a type that takes the stores of the order, reopened and
// changed, moved to the other store, and deleted, beside the order's own edits; then one that takes of any store. Each
// store holds the order to what was delivered from it, and the delivery to what the order has open there.
TEST_F(ReservedOrders, ADeliveryAndItsOrderEditedInTurnHoldEachOtherStoreByStore)
{
    const auto order = Place(3, 2);
    auto delivery = DeliverOfMainStore(ByStore, *order, 2);
    struct Step
    {
        const char* What;
        bool OfOrder;
        double Main, Other;  // the order's lines; for the delivery its amount and whether it is of the other store
        int Code;
    };
    const Step steps[] = {
        {"the delivery raised to what the main store holds", false, 3, 0, 0},
        {"the delivery raised beyond it", false, 4, 0, 1311},
        {"the delivery set back", false, 2, 0, 0},
        {"the delivery moved to the other store", false, 2, 1, 0},
        {"the order's main store cut below nothing delivered from it", true, 0.5, 2, 0},
        {"the order's other store cut below its delivery", true, 3, 1, 1392},
        {"the delivery moved back beyond the main store", false, 3, 0, 1311},
        {"the order set back", true, 3, 2, 0},
        {"the delivery moved back", false, 3, 0, 0},
        {"the order's main store cut below it", true, 2, 3, 1392},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.What);
        const QStringList before = Snapshot();
        const auto opened = Load(step.OfOrder ? *order : *delivery);
        if (step.OfOrder) {
            Line(*opened, 0).SetUnitAmount(step.Main);
            Line(*opened, 1).SetUnitAmount(step.Other);
        } else {
            Line(*opened, 0).SetUnitAmount(step.Main);
            Line(*opened, 0).SetStor_Id(step.Other != 0 ? Other : int(MainStore));
        }
        Answers = {true, true, true};
        EXPECT_EQ(RefusalCode([&] { opened->SaveData(); }), step.Code);
        if (step.Code != 0) {
            EXPECT_EQ(ChangesSince(before), "");
        }
    }
    ASSERT_TRUE(Load(*delivery)->DelBill());
    const auto cut = Load(*order);
    Line(*cut, 0).SetUnitAmount(1);
    Line(*cut, 1).SetUnitAmount(4);
    Answers = {true, true, true};
    EXPECT_TRUE(cut->SaveData());

    DeliverOfMainStore(AnyStore, *order, 2);
    for (const Step& step : {Step{"of any store: the main store cut below it", true, 0.5, 4, 0},
                             Step{"of any store: the order cut below it", true, 0.5, 1, 1392}}) {
        SCOPED_TRACE(step.What);
        const auto opened = Load(*order);
        Line(*opened, 0).SetUnitAmount(step.Main);
        Line(*opened, 1).SetUnitAmount(step.Other);
        Answers = {true, true, true};
        EXPECT_EQ(RefusalCode([&] { opened->SaveData(); }), step.Code);
    }
}

// The order's reservation is written anew at every save of the order or of a delivery. Its lines keep the times they
// were made at, by the order's save, through the delivery's; saved again unchanged, an hour apart, neither moves
// anything in it; a delivery raised drops the main store's line and the other store's line keeps its times. The
// reservation's lines took the time of each save before.
TEST_F(ReservedOrders, AnUnchangedSaveOfAnOrderOrItsDeliveryMovesNothingInTheReservation)
{
    FixedClock clock(Today().At(DateTime::FromTime(9, 0)));
    const auto order = Place(3, 2);
    clock.Advance(60000);
    const auto delivery = DeliverOfMainStore(ByStore, *order, 2);
    const auto reserved = [&] {
        return Db.RunSelect(
            Sql(R"(select group_concat(concat(Store_From_ID, ':', round(Amount), ' ', Bill_CreateTime, ' ',
                                                          Bill_DelivTime) order by Store_From_ID)
                                   from bill_detail d join bill b on b.Bill_ID = d.Bill_ID
                                   where b.Bill_Orgin = {} and b.Bill_OrginId = {})",
                BillOrigin::Reservation, order->bill_id),
            QString());
    };
    const QString made = reserved();
    ASSERT_TRUE(made.startsWith(QString("%1:1 ").arg(int(MainStore)))) << made.toStdString();
    EXPECT_EQ(made.count("09:00:00"), 4) << made.toStdString();
    const QString other = made.mid(made.indexOf(u',') + 1);
    for (const bool ofOrder : {false, true, false}) {
        SCOPED_TRACE(ofOrder ? "the order" : "the delivery");
        clock.Advance(3600000);
        const QStringList before = Snapshot();
        Answers = {true, true, true};
        EXPECT_TRUE(Load(ofOrder ? *order : *delivery)->SaveData());
        EXPECT_EQ(ChangesSince(before), "");
    }
    clock.Advance(3600000);
    const auto raised = Load(*delivery);
    Line(*raised, 0).SetUnitAmount(3);
    Answers = {true, true, true};
    ASSERT_TRUE(raised->SaveData());
    EXPECT_EQ(reserved(), other);
}

// The same order and a delivery of 2 from the main store, of a type that takes of any store: the order's reservation
// holds back what is left of each store, 1 of the main store and the 2 of the other, 3 in all. The delivery was
// counted against both stores: 1 of the main store was held back and none of the other.
TEST_F(ReservedOrders, ADeliveryOfAnyStoreIsHeldBackOnlyFromTheStoreItTookOf)
{
    const auto order = Place(3, 2);
    DeliverOfMainStore(AnyStore, *order, 2);
    EXPECT_EQ(Db.RunSelect(Sql(R"(select group_concat(concat(Store_From_ID, ':', round(Amount, 2))
                                                      order by Store_From_ID)
                                  from bill_detail d join bill b on b.Bill_ID = d.Bill_ID
                                  where b.Bill_Orgin = {} and b.Bill_OrginId = {})",
                               BillOrigin::Reservation, order->bill_id),
                           QString()),
              QString("%1:1.00,%2:2.00").arg(int(MainStore)).arg(Other));
}

// The same order, of oil 3 from the main store and 2 from another, delivered in turn by both kinds of delivery, from
// its stores and from a third that it does not have. Each delivery counts once: one that takes the stores of the order
// in its store, one of any store in its own store as far as the order has room there, then in the others. A new
// delivery that takes the stores is offered what is left of each, the reservation holds that back, and the order cut
// below what is left of a store or of the whole is refused. With both kinds the stores shared one row, of the main
// store alone, and one of any store from a third counted against every store.
TEST_F(ReservedOrders, EachDeliveryCountsOnceByItsOwnStoreRule)
{
    const int third = company.AddStore();
    const auto stock = company.NewBill(Template::OpeningStockBill, NoClient, {{oil, 100, 10}});
    stock->SetStorId(third);
    Line(*stock, 0).SetStor_Id(third);
    ASSERT_TRUE(stock->SaveData());
    struct Delivery
    {
        bool TakesStores;
        int Store;
        double Amount;
    };
    struct Case
    {
        const char* What;
        QList<Delivery> Deliveries;
        std::map<int, Extended> Offered;
        double CutMain, CutOther;  // refused
    };
    const int main = MainStore;
    const Case cases[] = {
        {"both kinds, the second from the other store",
         {{true, main, 2}, {false, Other, 1}},
         {{main, 1}, {Other, 1}},
         1,
         4},
        {"both kinds from the main store", {{true, main, 2}, {false, main, 1}}, {{Other, 2}}, 1.5, 3.5},
        {"of any store, from a store the order does not have", {{false, third, 1}}, {{main, 2}, {Other, 2}}, 0.5, 0.4},
        {"of any store, beyond what its own store holds", {{false, main, 4}}, {{Other, 1}}, 3, 0.5},
    };
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.What);
        const auto order = Place(3, 2);
        for (const Delivery& delivery : kind.Deliveries) {
            auto bill = From(delivery.TakesStores ? ByStore : AnyStore, *order);
            while (bill->bill_detailsList->Count() > 1)
                bill->bill_detailsList->Delete(&Line(*bill, 1), true);
            Line(*bill, 0).SetStor_Id(delivery.Store);
            Line(*bill, 0).SetUnitAmount(delivery.Amount);
            Answers = {true, true, true};
            ASSERT_TRUE(bill->SaveData());
        }
        std::map<int, Extended> offered = Offered(ByStore, *order);
        std::erase_if(offered, [](const auto& store) { return store.second == 0; });
        EXPECT_EQ(offered, kind.Offered);
        QStringList reserved;
        for (const auto& [store, amount] : kind.Offered)
            reserved << QString("%1:%2").arg(store).arg(double(amount), 0, 'f', 2);
        EXPECT_EQ(Db.RunSelect(Sql(R"(select group_concat(concat(Store_From_ID, ':', round(Amount, 2))
                                                          order by Store_From_ID)
                                      from bill_detail d join bill b on b.Bill_ID = d.Bill_ID
                                      where b.Bill_Orgin = {} and b.Bill_OrginId = {})",
                                   BillOrigin::Reservation, order->bill_id),
                               QString()),
                  reserved.join(','));

        const QStringList before = Snapshot();
        const auto cut = Load(*order);
        Line(*cut, 0).SetUnitAmount(kind.CutMain);
        Line(*cut, 1).SetUnitAmount(kind.CutOther);
        ExpectSavedOrHeldToItsReturns(*cut, true, before);
        Db.Execute(Sql("update bill set bill_status = {} where Bill_ID = {}", TDC_BillOriginList::ClosedByHand,
                       order->bill_id));
    }
}

// An order of cloth red 3 and blue 2 that reserves its goods, where the company does not keep lines apart by colour,
// delivered red 1 and then blue 3. Each delivery counts in its own colour's row as far as it has room, then in the
// other's: the reservation holds back red 2 and blue 2, then red 1. A delivery counted in each colour's row before, so
// the first left red 2 and blue 1, and the second nothing.
TEST_F(BillRules, ADeliveryCountsOnceInTheColoursOfTheReservation)
{
    const ColouredOrder placed = PlaceColouredOrder();
    ASSERT_TRUE(placed.Order);
    const int red = placed.Red, blue = placed.Blue, deliveries = placed.Deliveries;
    const TestMaterial& cloth = placed.Cloth;
    const Bill& order = placed.Order;
    struct Step
    {
        int Colour;
        double Amount;
        const char* Reserved;
    };
    for (const Step& step : {Step{red, 1, "blue 2 red 2"}, Step{blue, 3, "red 1"}}) {
        SCOPED_TRACE(step.Reserved);
        const auto delivery = From(deliveries, *order);
        for (int index = delivery->bill_detailsList->Count() - 1; index >= 0; --index)
            if (index != 0)
                delivery->bill_detailsList->Delete(&Line(*delivery, index), true);
        Line(*delivery, 0).SetColorid(step.Colour);
        Line(*delivery, 0).SetUnitAmount(step.Amount);
        Answers = {true, true, true};
        ASSERT_TRUE(delivery->SaveData());
        EXPECT_EQ(Db.RunSelect(Sql(R"(select group_concat(concat(if(bd_colorid = {}, 'red', 'blue'), ' ', round(Amount))
                                                          order by bd_colorid = {} separator ' ')
                                      from bill_detail d join bill b on b.Bill_ID = d.Bill_ID
                                      where b.Bill_Orgin = {} and b.Bill_OrginId = {} and Process_Material_ID = {})",
                                   red, red, BillOrigin::Reservation, order->bill_id, cloth.Id),
                               QString()),
                  step.Reserved);
    }
}

// An order that reserves its goods and moves them from a store of its own, of oil 3 from the main store and 2 from
// another: a delivery of a type that takes the stores of the order is offered each line in its store, and then what is
// left of it; the order is held to what each store delivered. It was offered nothing, as the lines were looked for in
// the stores they are delivered from, which such an order does not name.
TEST_F(ReservedOrders, AnOrderWithAStoreOfItsOwnOffersItsLinesInTheirStores)
{
    const auto [orders, byStore, anyStore] = AddOwnStoreTypes();
    const auto order = Place(3, 2, 12, orders);
    EXPECT_EQ(Offered(byStore, *order), (std::map<int, Extended>{{MainStore, 3}, {Other, 2}}));
    DeliverOfMainStore(byStore, *order, 2);
    EXPECT_EQ(Offered(byStore, *order), (std::map<int, Extended>{{MainStore, 1}, {Other, 2}}));
    for (const auto& [main, other, refused] : {std::tuple(1, 4, true), std::tuple(2, 3, false)}) {
        SCOPED_TRACE(testing::Message() << main << " from the main store, " << other << " from the other");
        const QStringList before = Snapshot();
        const auto cut = Load(*order);
        Line(*cut, 0).SetUnitAmount(main);
        Line(*cut, 1).SetUnitAmount(other);
        ExpectSavedOrHeldToItsReturns(*cut, refused, before);
    }
}

// Where the points of sale post their bills at once, a sale taken back whole by a return that names it in its header
// alone is marked closed, and open again once the return is cut or deleted. It stayed open.
TEST_F(BillRules, APostedPointOfSaleSaleTakenBackWholeIsMarkedClosed)
{
    SetOption("AutoPostPosBills", 1);
    const auto sale = Save(SalesBill, client, {{oil, 3, 12}, {rice, 2, 8}});
    const auto status = [&] {
        return Db.RunSelect(Sql("select bill_status from bill where Bill_ID = {}", sale->bill_id), -1);
    };
    auto back = company.NewBill(SalesReturnBill, client.Id);
    IntArray kept;
    ASSERT_TRUE(back->LoadRef({sale->bill_id}, kept, {.ALoadFromPOsBill = true}));
    ASSERT_EQ(back->bill_detailsList->Count(), 2);
    Answers = {true, true, true};
    ASSERT_TRUE(back->SaveData());
    ASSERT_EQ(company.Count("bill_references", Sql("billref_subbillid = {}", back->bill_id)), 0);
    EXPECT_EQ(status(), TDC_BillOriginList::Closed);

    const auto cut = Load(*back);
    Line(*cut, 0).SetUnitAmount(2);
    Answers = {true, true, true};
    ASSERT_TRUE(cut->SaveData());
    EXPECT_EQ(status(), TDC_BillOriginList::Open);
    const auto whole = Load(*back);
    Line(*whole, 0).SetUnitAmount(3);
    Answers = {true, true, true};
    ASSERT_TRUE(whole->SaveData());
    EXPECT_EQ(status(), TDC_BillOriginList::Closed);
    ASSERT_TRUE(Load(*back)->DelBill());
    EXPECT_EQ(status(), TDC_BillOriginList::Open);
}

// The order above, of a type with a store of its own that reserves its goods, delivered 2 from the main store by a type
// that takes its stores and then 3 from the other by one of any store: the reservation holds back 3, then nothing. It
// held back all 5 after the first delivery, and 2 once the order was closed, as a delivery that takes the order's
// stores was looked for in the stores that the order's lines are delivered from, which it does not name.
TEST_F(ReservedOrders, AnOrderWithAStoreOfItsOwnIsReservedLessWhatEachStoreDelivered)
{
    const auto [orders, byStore, anyStore] = AddOwnStoreTypes();
    const auto order = Place(3, 2, 12, orders);
    const auto reserved = [&] {
        return Db.RunSelect(Sql(R"(select concat(group_concat(distinct Store_From_ID), ':', round(sum(Amount), 2))
                                   from bill_detail d join bill b on b.Bill_ID = d.Bill_ID
                                   where b.Bill_Orgin = {} and b.Bill_OrginId = {})",
                                BillOrigin::Reservation, order->bill_id),
                            QString());
    };
    EXPECT_EQ(reserved(), QString("%1:5.00").arg(int(MainStore)));
    DeliverOfMainStore(byStore, *order, 2);
    EXPECT_EQ(reserved(), QString("%1:3.00").arg(int(MainStore)));
    auto delivery = From(anyStore, *order);
    while (delivery->bill_detailsList->Count() > 1)
        delivery->bill_detailsList->Delete(&Line(*delivery, 1), true);
    Line(*delivery, 0).SetStor_Id(Other);
    Line(*delivery, 0).SetUnitAmount(3);
    Answers = {true, true, true};
    ASSERT_TRUE(delivery->SaveData());
    EXPECT_EQ(reserved(), QString());
    EXPECT_EQ(Db.RunSelect(Sql("select bill_status from bill where Bill_ID = {}", order->bill_id), -1),
              TDC_BillOriginList::Closed);
}

// An order of 5 oils with 3 of them delivered is cut to the 3 delivered and then raised to 4. On a type that does not
// lock the bills loaded by reference, its own save marks it closed and open again; on one that locks them (as every
// type does unless told otherwise) it keeps its mark until the delivery's next save sets it.
TEST_F(ReservedOrders, AnOrderCutToWhatWasDeliveredIsClosedAndRaisedIsOpenAgain)
{
    for (const bool locks : {false, true}) {
        SCOPED_TRACE(locks ? "locks" : "does not lock");
        const int type = company.AddBillType(
            {.Like = Orders,
             .Set = locks ? Sql("BType_RefLockWhenLoadedByRef = 'Y'") : Sql("BType_RefLockWhenLoadedByRef = 'N'")});
        const int deliveries = company.AddBillType(
            {.Set = Sql("btype_refbills = {}, BType_ref_useorginstor = 'N'", IdList{type}.ToQuotedText())});
        auto order = company.NewBill(type, client, {{oil, 5, 12}});
        Line(*order, 0).SetStor_Id(MainStore);
        Answers = {true, true, true};
        ASSERT_TRUE(order->SaveData());
        auto delivery = From(deliveries, *order);
        ASSERT_EQ(delivery->bill_detailsList->Count(), 1);
        Line(*delivery, 0).SetUnitAmount(3);
        Answers = {true, true, true};
        ASSERT_TRUE(delivery->SaveData());
        const auto mark = [&] {
            return Db.RunSelect(Sql("select bill_status from bill where Bill_ID = {}", order->bill_id), -1);
        };
        ASSERT_EQ(mark(), TDC_BillOriginList::Open);
        struct Step
        {
            double Oils;
            int Mark;
        };
        for (const Step& step : {Step{3, TDC_BillOriginList::Closed}, Step{4, TDC_BillOriginList::Open}}) {
            SCOPED_TRACE(testing::Message() << step.Oils << " oils");
            const auto opened = Load(*order);
            Line(*opened, 0).SetUnitAmount(step.Oils);
            const int before = mark();
            Answers = {true, true, true};
            ASSERT_TRUE(opened->SaveData());
            EXPECT_EQ(mark(), locks ? before : step.Mark);
            Answers = {true, true, true};
            ASSERT_TRUE(Load(*delivery)->SaveData());
            EXPECT_EQ(mark(), step.Mark);
        }
    }
}

namespace {

// Of one line of the order's oil in that store; of a type that takes the order's stores or of one that does not.
struct OilDelivery
{
    bool TakesStores;
    int Store;
    double Amount;
};

}  // namespace

// The order of oil 3 from the main store and 2 from another, and two deliveries, saved in either order and then each
// saved again unchanged: 1 of the other store by a type that takes the order's stores beside 3 of it of any store; 3
// of the other store of any store beside 2 of the main store that take the stores; two of any store, of the other
// store and of a third. Whichever comes first, both are saved, saved again they move nothing, and the order is left
// alike: what a new delivery is offered and what the reservation holds back. A delivery of any store took the room of
// the other store first while the one that takes that store was not stored: saved second, the 1 of the other store was
// refused (1311), and saved first it was refused when saved again unchanged, though the main store had room for the
// delivery of any store.
TEST_F(ReservedOrders, TwoDeliveriesHoldTheOrderAlikeWhicheverWasSavedFirst)
{
    const int third = AddStockedStore();
    struct Case
    {
        const char* What;
        OilDelivery First, Second;
        std::map<int, Extended> Left;
    };
    const int main = MainStore;
    const Case cases[] = {
        {"of the other store, by its store and of any store", {true, Other, 1}, {false, Other, 3}, {{main, 1}}},
        {"of any store beside one of the main store by its store", {false, Other, 3}, {true, main, 2}, {}},
        {"both of any store", {false, Other, 3}, {false, third, 2}, {}},
    };
    for (const Case& kind : cases) {
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(testing::Message() << kind.What << (reversed ? ", the second first" : ""));
            const auto order = Place(3, 2);
            std::vector<Bill> deliveries;
            for (const OilDelivery& delivery :
                 reversed ? std::array{kind.Second, kind.First} : std::array{kind.First, kind.Second}) {
                auto bill = From(delivery.TakesStores ? ByStore : AnyStore, *order);
                KeepFirstLineAlone(*bill);
                Line(*bill, 0).SetStor_Id(delivery.Store);
                Line(*bill, 0).SetUnitAmount(delivery.Amount);
                Answers = {true, true, true};
                EXPECT_EQ(RefusalCode([&] { bill->SaveData(); }), 0);
                deliveries.push_back(std::move(bill));
            }
            for (const Bill& delivery : deliveries) {
                const QStringList before = Snapshot();
                Answers = {true, true, true};
                EXPECT_EQ(RefusalCode([&] { Load(*delivery)->SaveData(); }), 0);
                EXPECT_EQ(ChangesSince(before), "");
            }
            std::map<int, Extended> offered = Offered(ByStore, *order);
            std::erase_if(offered, [](const auto& store) { return store.second == 0; });
            EXPECT_EQ(offered, kind.Left);
            QStringList reserved;
            for (const auto& [store, amount] : kind.Left)
                reserved << QString("%1:%2").arg(store).arg(double(amount), 0, 'f', 2);
            EXPECT_EQ(HeldBack(*order), reserved.join(','));
            Db.Execute(Sql("update bill set bill_status = {} where Bill_ID = {}", TDC_BillOriginList::ClosedByHand,
                           order->bill_id));
        }
    }
}

// The same order, and a delivery of 1 below nothing from the main store, of either kind, at a price of 0 so that its
// total is nothing. Typed, it is refused as one that the order does not cover (1311); made by the system, it is not
// saved. Nothing is written, and the reservation still holds back the 3 of the main store and the 2 of the other. A
// copy made by the system was saved and counted back in its store: the reservation held back 4 of the main store for
// an order of 3. Typed, it was refused by the rule on the line's quantity alone (1347), which comes after. A delivery
// of nothing is refused, typed or made by the system, with the line named as one of no quantity (1341), before the
// order's rules, and likewise writes nothing.
TEST_F(ReservedOrders, ADeliveryBelowNothingIsRefusedAsOneThatItsOrderDoesNotCover)
{
    const auto order = Place(3, 2);
    for (const double amount : {-1.0, 0.0}) {
        for (const bool takesStores : {true, false}) {
            for (const bool bySystem : {false, true}) {
                SCOPED_TRACE(testing::Message() << amount << (takesStores ? ", takes the stores" : ", of any store")
                                                << (bySystem ? ", made by the system" : ", typed"));
                const QStringList before = Snapshot();
                auto delivery = From(takesStores ? ByStore : AnyStore, *order);
                KeepFirstLineAlone(*delivery);
                Line(*delivery, 0).SetUnitAmount(amount);
                Line(*delivery, 0).SetPrice(0);
                delivery->ReftransFer = bySystem;
                Answers = {true, true, true};
                try {
                    delivery->SaveData();
                    EXPECT_NE(amount, 0) << "saved";
                    EXPECT_TRUE(bySystem) << "saved";
                } catch (const EAccountException& refusal) {
                    EXPECT_EQ(refusal.ErrorCode, amount == 0 ? 1341 : 1311);
                    if (amount == 0) {
                        EXPECT_TRUE(refusal.Message().endsWith("(Oil) " + session.Text(9540_tag)))
                            << refusal.Message().toStdString();
                    }
                }
                EXPECT_EQ(delivery->bill_id, 0);
                EXPECT_EQ(ChangesSince(before), "");
                EXPECT_EQ(HeldBack(*order), QString("%1:3.00,%2:2.00").arg(int(MainStore)).arg(Other));
            }
        }
    }
}

// An order of a type with a store of its own that reserves its goods, of oil 3 and 2 in the main store, the first to
// be delivered from the main store and the second from the other, delivered 2 from the main store by a type that takes
// its stores, then 2 from the other store by one of any store. The reservation moves each line's goods from the store
// it is to be delivered from: 3 of the main store and 2 of the other, then 1 and 2, then 1 of the main store; a new
// delivery is offered as much, and the order cut below its deliveries is refused. The two lines shared one row, so
// the reservation moved all from the store of one of them: 5 of the other store, then 3, then 1.
TEST_F(ReservedOrders, LinesOfOneStoreDeliveredFromTwoAreReservedFromEach)
{
    const auto [orders, byStore, anyStore] = AddOwnStoreTypes();
    auto order = company.NewBill(orders, client, {{oil, 3, 12}, {oil, 2, 12}});
    for (const auto& [index, deliveredFrom] : {std::pair(0, int(MainStore)), std::pair(1, Other)}) {
        Line(*order, index).SetStor_Id(MainStore);
        Line(*order, index).bd_delvstor = deliveredFrom;
    }
    Answers = {true, true, true};
    ASSERT_TRUE(order->SaveData());
    const auto offered = [&] {
        Extended total = 0;
        for (const auto& [store, amount] : Offered(byStore, *order))
            total += amount;
        return total;
    };
    EXPECT_EQ(HeldBack(*order), QString("%1:3.00,%2:2.00").arg(int(MainStore)).arg(Other));
    struct Step
    {
        int Type, Store;
        QString Reserved;
        Extended Offered;
    };
    for (const Step& step : {Step{byStore, MainStore, QString("%1:1.00,%2:2.00").arg(int(MainStore)).arg(Other), 3},
                             Step{anyStore, Other, QString("%1:1.00").arg(int(MainStore)), 1}}) {
        SCOPED_TRACE(step.Reserved.toStdString());
        auto delivery = From(step.Type, *order);
        KeepFirstLineAlone(*delivery);
        Line(*delivery, 0).SetStor_Id(step.Store);
        Line(*delivery, 0).SetUnitAmount(2);
        Answers = {true, true, true};
        ASSERT_TRUE(delivery->SaveData());
        EXPECT_EQ(HeldBack(*order), step.Reserved);
        EXPECT_THAT(offered(), IsAmount(step.Offered));
    }
    for (const auto& [first, second, refused] : {std::tuple(1.0, 1.0, true), std::tuple(4.0, 0.5, false)}) {
        SCOPED_TRACE(testing::Message() << "cut to " << first << " and " << second);
        const QStringList before = Snapshot();
        const auto cut = Load(*order);
        Line(*cut, 0).SetUnitAmount(first);
        Line(*cut, 1).SetUnitAmount(second);
        ExpectSavedOrHeldToItsReturns(*cut, refused, before);
    }
    EXPECT_EQ(HeldBack(*order), QString("%1:0.50").arg(int(MainStore)));
}

// The order of oil 3 from the main store and 2 from another, delivered by a clerk kept to the main store who may not
// see costs: the clerk is offered the 3 of the main store alone and delivers 2 of them, saved again unchanged, and
// then the 3 left of the order from the main store by a type that takes of any store. The reservation keeps the other
// store's line, at its price, and is gone with the last delivery. The clerk's first delivery was refused (2010), as
// the reservation that it writes anew holds a line of a store that the clerk is not kept to; its delete was refused
// in the same way, told, and left the reservation holding 1 of the main store and 2 of the other for an order that
// was all delivered.
TEST_F(ReservedOrders, AClerkKeptToOneStoreDeliversItAndTheReservationKeepsTheOthers)
{
    const int clerk = company.AddUser({.Denied = {448}, .Stores = {int(MainStore)}});
    const auto order = Place(3, 2);
    const auto reserved = [&] {
        return Db.RunSelect(Sql(R"(select group_concat(concat(Store_From_ID, ':', round(Amount, 2), ' at ',
                                                             round(Price, 2)) order by Store_From_ID)
                                   from bill_detail d join bill b on b.Bill_ID = d.Bill_ID
                                   where b.Bill_Orgin = {} and b.Bill_OrginId = {})",
                                BillOrigin::Reservation, order->bill_id),
                            QString());
    };
    const auto deliver = [&](int type, double amount) {
        auto delivery = From(type, *order);
        KeepFirstLineAlone(*delivery);
        EXPECT_EQ(Line(*delivery, 0).Stor_Id(), MainStore);
        Line(*delivery, 0).SetUnitAmount(amount);
        Answers = {true, true, true};
        EXPECT_EQ(RefusalCode([&] { delivery->SaveData(); }), 0);
        return delivery;
    };
    LoginAs(clerk);
    EXPECT_EQ(Offered(ByStore, *order), (std::map<int, Extended>{{MainStore, 3}}));
    const auto first = deliver(ByStore, 2);
    EXPECT_EQ(reserved(), QString("%1:1.00 at 12.00,%2:2.00 at 12.00").arg(int(MainStore)).arg(Other));
    const QStringList before = Snapshot();
    Answers = {true, true, true};
    EXPECT_EQ(RefusalCode([&] { Load(*first)->SaveData(); }), 0);
    EXPECT_EQ(ChangesSince(before), "");

    deliver(AnyStore, 3);
    EXPECT_EQ(reserved(), QString());
    EXPECT_EQ(Db.RunSelect(Sql("select bill_status from bill where Bill_ID = {}", order->bill_id), -1),
              TDC_BillOriginList::Closed);
}

// An order of oil 2 from the other store at 12, 1 from the main store at 12 and 2 from it at 15, where lines are kept
// apart by their price; and the same at one price in blue, blue and red, where they are kept apart by colour. A
// delivery that takes the order's stores, of the 2 of the main store at 15 (red) and 1 of the other store, and one of
// any store, of 2 at 12 (blue) from a third store, saved in either order and each then saved again unchanged: both are
// saved and move nothing, and the order is all delivered. Before the first was saved, the one of any store left the
// room of every row of the main store to it, the one at 12 (blue) too, which it does not take of, and so filled the
// other store's row: the first was refused (1311), in one order at its unchanged save.
TEST_F(ReservedOrders, TwoDeliveriesHoldTheOrderAlikeWhereItsLinesAreKeptApartByPriceOrColour)
{
    const int third = AddStockedStore();
    const int red = company.Insert("mat_specdef", "msd_sectionid = 0, msd_code = 'R', msd_name = 'Red'");
    const int blue = company.Insert("mat_specdef", "msd_sectionid = 0, msd_code = 'B', msd_name = 'Blue'");
    const TestMaterial cloth = company.AddMaterial({.Name = "Cloth", .Set = "material_forcecolor = 'Y'"});
    LoginAsAdmin();
    TBC_Options& options = *session.Options;
    for (const bool byColour : {false, true}) {
        options.GroupRefPrice = !byColour;
        options.EnabelMultiItemSpecification = options.ThereISColor = options.GroupRefColor = byColour;
        for (const bool anyStoreFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << (byColour ? "by colour" : "by price")
                                            << (anyStoreFirst ? ", of any store first" : ", by the stores first"));
            const TestMaterial& item = byColour ? cloth : oil;
            auto order =
                company.NewBill(Orders, client, {{item, 2, 12}, {item, 1, 12}, {item, 2, byColour ? 12.0 : 15.0}});
            for (const auto& [index, store, colour] : {std::tuple(0, Other, blue), std::tuple(1, int(MainStore), blue),
                                                       std::tuple(2, int(MainStore), red)}) {
                Line(*order, index).SetStor_Id(store);
                if (byColour)
                    Line(*order, index).SetColorid(colour);
            }
            Answers = {true, true, true};
            ASSERT_TRUE(order->SaveData());
            const auto byStore = [&] {
                auto bill = From(ByStore, *order);
                for (int index = bill->bill_detailsList->Count() - 1; index >= 0; --index) {
                    TDc_bill_detail& line = Line(*bill, index);
                    if (line.Stor_Id() == MainStore && line.Price() == 12 && (!byColour || line.Colorid() == blue))
                        bill->bill_detailsList->Delete(&line, true);
                    else if (line.Stor_Id() == Other)
                        line.SetUnitAmount(1);
                }
                // Of any store, the delivery was counted in the other store's row, which comes first: none of it is
                // offered, though the main store's row at 12 (blue) has room for it.
                if (bill->bill_detailsList->Count() == 1) {
                    company.AddLine(*bill, {.Material = item, .Quantity = 1, .Price = 12, .Store = Other});
                    if (byColour)
                        Line(*bill, 1).SetColorid(blue);
                }
                EXPECT_EQ(bill->bill_detailsList->Count(), 2);
                return bill;
            };
            const auto anyStore = [&] {
                auto bill = From(AnyStore, *order);
                KeepFirstLineAlone(*bill);
                Line(*bill, 0).SetStor_Id(third);
                Line(*bill, 0).SetUnitAmount(2);
                EXPECT_EQ(Line(*bill, 0).Price(), 12);
                EXPECT_EQ(Line(*bill, 0).Colorid(), byColour ? blue : 0);
                return bill;
            };
            std::vector<Bill> deliveries;
            for (const bool anyStoreNow : {anyStoreFirst, !anyStoreFirst}) {
                deliveries.push_back(anyStoreNow ? anyStore() : byStore());
                Answers = {true, true, true};
                EXPECT_EQ(RefusalCode([&] { deliveries.back()->SaveData(); }), 0);
                if (deliveries.back()->bill_id == 0)
                    deliveries.pop_back();
            }
            for (const Bill& delivery : deliveries) {
                const QStringList before = Snapshot();
                Answers = {true, true, true};
                EXPECT_EQ(RefusalCode([&] { Load(*delivery)->SaveData(); }), 0);
                EXPECT_EQ(ChangesSince(before), "");
            }
            EXPECT_EQ(HeldBack(*order), QString());
            Db.Execute(Sql("update bill set bill_status = {} where Bill_ID = {}", TDC_BillOriginList::ClosedByHand,
                           order->bill_id));
        }
    }
}

// The order of oil 3 from the main store and 2 from the other, and another of 1 and 4, delivered at once by a type that
// takes several: as offered, 4 of the main store and 3 of the other leave the first all delivered and closed and 3 of
// the other store to the second, which its next delivery is offered; saved again unchanged it moves nothing, and
// either order cut below what it gave is refused (1392). One line of 4 typed in their place takes of the orders' rows
// in turn, split over them where it takes the orders' stores, and its delete gives both back all they held back.
TEST_F(ReservedOrders, ADeliveryOfTwoOrdersAtOnceTakesOfEachWhatItsLinesTook)
{
    const int third = AddStockedStore();
    const auto several = [&](bool takesStores) {
        return company.AddBillType({.Set = Sql("btype_refbills = {}, BType_ref_useorginstor = {}, "
                                               "BType_refmultiref = 'Y'",
                                               IdList{Orders}.ToQuotedText(), QString(takesStores ? "Y" : "N"))});
    };
    const int byStores = several(true), anyStore = several(false);
    const auto fromBoth = [&](int type, const TBC_bill& first, const TBC_bill& second) {
        auto delivery = company.NewBill(type, NoClient);
        IntArray kept;
        delivery->LoadRef({first.bill_id, second.bill_id}, kept);
        return delivery;
    };
    const QString main = QString::number(MainStore), other = QString::number(Other);
    {
        const auto first = Place(3, 2), second = Place(1, 4);
        const auto delivery = fromBoth(byStores, *first, *second);
        ASSERT_EQ(delivery->bill_detailsList->Count(), 4);
        std::map<int, Extended> left{{MainStore, 4}, {Other, 3}};
        for (int index = 0; index < delivery->bill_detailsList->Count(); ++index) {
            TDc_bill_detail& line = Line(*delivery, index);
            const Extended taken = std::min(left[line.Stor_Id()], line.TotalAmount());
            line.SetUnitAmount(taken);
            left[line.Stor_Id()] -= taken;
        }
        Answers = {true, true, true};
        ASSERT_TRUE(delivery->SaveData());
        EXPECT_EQ(HeldBack(*first), QString());
        EXPECT_EQ(HeldBack(*second), other + ":3.00");
        EXPECT_EQ(Db.RunSelect(Sql("select bill_status from bill where Bill_ID = {}", first->bill_id), -1),
                  TDC_BillOriginList::Closed);
        EXPECT_EQ(Offered(ByStore, *second), (std::map<int, Extended>{{Other, 3}}));
        QStringList before = Snapshot();
        Answers = {true, true, true};
        ASSERT_TRUE(Load(*delivery)->SaveData());
        EXPECT_EQ(ChangesSince(before), "");
        for (const TBC_bill* order : {first.get(), second.get()}) {
            before = Snapshot();
            const auto cut = Load(*order);
            Line(*cut, 0).SetUnitAmount(0.5);
            Answers = {true, true, true};
            EXPECT_REFUSED(cut->SaveData(), 1392);
            EXPECT_EQ(ChangesSince(before), "");
        }
    }
    struct Case
    {
        int Type, Store;
        QString First, Second;
    };
    for (const Case& typed : {Case{byStores, MainStore, other + ":2.00", other + ":4.00"},
                              Case{byStores, Other, main + ":3.00," + other + ":2.00", main + ":1.00"},
                              Case{anyStore, MainStore, main + ":3.00," + other + ":2.00", other + ":1.00"},
                              Case{anyStore, third, main + ":3.00," + other + ":2.00", other + ":1.00"}}) {
        SCOPED_TRACE(testing::Message() << (typed.Type == byStores ? "takes the stores" : "of any store") << ", from "
                                        << typed.Store);
        const auto first = Place(3, 2), second = Place(1, 4);
        const auto delivery = fromBoth(typed.Type, *first, *second);
        while (delivery->bill_detailsList->Count() > 0)
            delivery->bill_detailsList->Delete(&Line(*delivery, 0), true);
        company.AddLine(*delivery, {.Material = oil, .Quantity = 4, .Price = 12, .Store = typed.Store});
        Answers = {true, true, true};
        ASSERT_TRUE(delivery->SaveData());
        EXPECT_EQ(HeldBack(*first), typed.First);
        EXPECT_EQ(HeldBack(*second), typed.Second);
        Answers = {true, true, true};
        ASSERT_TRUE(Load(*delivery)->DelBill());
        EXPECT_EQ(HeldBack(*first), main + ":3.00," + other + ":2.00");
        EXPECT_EQ(HeldBack(*second), main + ":1.00," + other + ":4.00");
    }
}

// An order of oil 3 and 2 from the main store whose lines differ in their notes, a section or a length, where the
// company keeps lines apart by it: a delivery of the second line's 2 leaves the first's 3 held back and offered alone,
// the second cut to 1 is refused (1392) and writes nothing, and the rest delivered from another store by a type of any
// store closes the order; the deliveries saved again unchanged move nothing. The sections come first: the stock they
// moved stays on balance rows of their own, at no cost, once the company keeps no sections, and the deliveries after
// took the cost of every oil, 10, at 9.29 and 9.28, and 10 only when saved again; they now take 10.
TEST_F(ReservedOrders, LinesKeptApartByNotesSectionsOrLengthsAreDeliveredAndHeldEachByItself)
{
    TBC_Options& options = *session.Options;
    enum Apart
    {
        BySection,
        ByNotes,
        ByLength,
    };
    const auto isSecond = [](Apart apart, const TDc_bill_detail& line) {
        return apart == ByNotes     ? line.Acc_Notes() == "B"
               : apart == BySection ? line.Mat_col(1) == "B"
                                    : line.m_length() == 2;
    };
    for (const Apart apart : {BySection, ByNotes, ByLength}) {
        SCOPED_TRACE(testing::Message() << "kept apart by " << int(apart));
        options.grouprefbyAccnote = apart == ByNotes;
        options.grouprefbyDimen = apart == ByLength;
        options.IsThereMatSeciotns = apart == BySection;
        auto order = company.NewBill(Orders, client, {{oil, 3, 12}, {oil, 2, 12}});
        for (const int index : {0, 1}) {
            TDc_bill_detail& line = Line(*order, index);
            line.SetStor_Id(MainStore);
            if (apart == ByNotes)
                line.SetAcc_Notes(index ? "B" : "A");
            else if (apart == BySection)
                line.SetMat_col(1, index ? "B" : "A");
            else
                line.Setm_length(index + 1);
        }
        Answers = {true, true, true};
        ASSERT_TRUE(order->SaveData());
        const QString main = QString::number(MainStore);
        EXPECT_EQ(HeldBack(*order), main + ":3.00," + main + ":2.00");

        const auto second = From(ByStore, *order);
        ASSERT_EQ(second->bill_detailsList->Count(), 2);
        second->bill_detailsList->Delete(&Line(*second, isSecond(apart, Line(*second, 0)) ? 1 : 0), true);
        ASSERT_TRUE(isSecond(apart, Line(*second, 0)));
        Answers = {true, true, true};
        ASSERT_TRUE(second->SaveData());
        EXPECT_EQ(HeldBack(*order), main + ":3.00");
        const auto next = From(ByStore, *order);
        ASSERT_EQ(next->bill_detailsList->Count(), 1);
        EXPECT_FALSE(isSecond(apart, Line(*next, 0)));
        EXPECT_THAT(Line(*next, 0).TotalAmount(), IsAmount(3));

        const QStringList before = Snapshot();
        const auto cut = Load(*order);
        Line(*cut, isSecond(apart, Line(*cut, 0)) ? 0 : 1).SetUnitAmount(1);
        Answers = {true, true, true};
        EXPECT_REFUSED(cut->SaveData(), 1392);
        EXPECT_EQ(ChangesSince(before), "");

        const auto rest = From(AnyStore, *order);
        ASSERT_EQ(rest->bill_detailsList->Count(), 1);
        Line(*rest, 0).SetStor_Id(Other);
        Answers = {true, true, true};
        ASSERT_TRUE(rest->SaveData());
        EXPECT_EQ(HeldBack(*order), QString());
        EXPECT_EQ(Db.RunSelect(Sql("select bill_status from bill where Bill_ID = {}", order->bill_id), -1),
                  TDC_BillOriginList::Closed);
        // Every oil came in at 10; a section that none came into has no cost.
        EXPECT_EQ(Db.RunSelect(Sql("select group_concat(distinct round(costBuyprice, 4)) from bill_detail "
                                   "where Bill_ID in ({}, {})",
                                   second->bill_id, rest->bill_id),
                               QString()),
                  apart == BySection ? "0.0000" : "10.0000");
        const QStringList delivered = Snapshot();
        for (const Bill* delivery : {&second, &rest}) {
            Answers = {true, true, true};
            EXPECT_TRUE(Load(**delivery)->SaveData());
        }
        EXPECT_EQ(ChangesSince(delivered), "");
    }
    options.grouprefbyAccnote = options.grouprefbyDimen = options.IsThereMatSeciotns = false;
}

// Oil bought in a section, 50 at 10, and sold 2 at a time once the company keeps no sections: the first sale opens a
// row of no section, which holds no cost, beside the section's, and the next were costed at 9.80, the average
// weighing that row's 0, until it was saved again unchanged, at 10. Every sale now costs 10, and saved again unchanged
// moves nothing.
TEST_F(BillRules, StockBoughtInASectionIsSoldAtItsCostOnceTheCompanyKeepsNoSections)
{
    session.Options->IsThereMatSeciotns = true;
    const auto purchase = company.NewBill(PurchaseBill, supplier, {{oil, 50, 10}});
    Line(*purchase, 0).SetMat_col(1, "A");
    ASSERT_TRUE(purchase->SaveData());
    session.Options->IsThereMatSeciotns = false;
    IdList sales;
    for (int sale = 0; sale < 3; ++sale) {
        const auto bill = company.NewBill(SalesBill, client, {{oil, 2, 12}});
        Answers = {true, true, true};
        ASSERT_TRUE(bill->SaveData());
        sales.Add(bill->bill_id);
    }
    EXPECT_EQ(StoredCosts(sales), "10.0000,10.0000,10.0000");
    const QStringList before = Snapshot();
    for (const int sale : sales) {
        Answers = {true, true, true};
        EXPECT_TRUE(company.LoadBill(sale)->SaveData());
    }
    EXPECT_EQ(ChangesSince(before), "");
}

// So too over days: the sections switched off as a company does it, each sale saved on its day, and all saved again
// unchanged on each of two later days, each time after the company was closed and opened again.
TEST_F(BillRules, StockBoughtInASectionKeepsItsCostOverDaysAndTheCompanyOpenedAgain)
{
    const auto onDay = [](int day) { return DateTime::FromDate(2025, 3, day); };
    FixedClock clock{onDay(1)};
    company.Insert("mat_sections", Sql("Sec_Name = 'Shade', Sec_EName = 'Shade'"));
    session.Options->loadoption(true);
    auto purchase = company.NewBill(PurchaseBill, supplier, {{oil, 50, 10}});
    Line(*purchase, 0).SetMat_col(1, "A");
    purchase->SetMovement_Date(onDay(1));
    ASSERT_TRUE(purchase->SaveData());
    Db.Execute("delete from mat_sections");
    session.Options->loadoption(true);
    IdList sales;
    for (const int day : {2, 3, 4}) {
        clock.Set(onDay(day));
        const auto bill = company.NewBill(SalesBill, client, {{oil, 2, 12}});
        bill->SetMovement_Date(onDay(day));
        ASSERT_TRUE(bill->SaveData());
        sales.Add(bill->bill_id);
    }
    EXPECT_EQ(StoredCosts(sales), "10.0000,10.0000,10.0000");
    const QStringList before = Snapshot();
    for (const int day : {5, 6}) {
        clock.Set(onDay(day));
        const auto opened = OpenedAgain();
        company.Session = opened.get();
        for (const int sale : sales)
            EXPECT_TRUE(company.LoadBill(sale)->SaveData());
        company.Session = &session;
        EXPECT_EQ(ChangesSince(before), "") << day;
    }
}

namespace {

// A bill moved to another currency on a type whose prices include the VAT is priced again from the cards, and a card of
// no price gives 0.00: 10.00 less 1.04 off comes to -1.04. Cash or on credit, with nothing paid, the save says that
// the total may not be below nothing (1336); on credit it said that the payments exceed the total (1334).
TEST_F(BillRules, ABillWhoseTotalFellBelowNothingIsToldSoThoughNothingWasPaid)
{
    SetOption("EnableVat", 1);
    const int included = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 0, btype_usettc = 1"});
    const TestMaterial unpriced = company.AddMaterial({.Name = "Unpriced", .VatPercent = 15});
    const int dollar = company.AddCurrency({.Rate = 4});
    LoginAsAdmin();
    for (const bool cash : {true, false}) {
        SCOPED_TRACE(cash ? "cash" : "on credit");
        const auto bill = company.NewBill(included, client, {{unpriced, 1, 10}});
        bill->Setpay_type(cash);
        bill->SetBillDiscount(1.04);
        bill->Setcur_id(dollar);
        EXPECT_AMOUNT(bill->BillTotal(), -1.04);
        EXPECT_AMOUNT(bill->Payment_Val(), 0);
        const QStringList before = Snapshot();
        EXPECT_EQ(RefusalCode([&] { bill->SaveData(); }), 1336);
        EXPECT_EQ(ChangesSince(before), "");
    }
}

}  // namespace
