#include "support/Bills.h"

#include <functional>

using testing::ElementsAre;

namespace {

class BillTotals : public SessionTest
{
protected:
    TestCompany::Bill BillOfType(const Sql& settings, const QList<LineSpec>& lines, int like = Template::SalesBill)
    {
        return company.NewBill(company.AddBillType({.Like = like, .Set = settings}), client, lines);
    }

    void Listen(TBC_bill& bill)
    {
        bill.SetClassExternalEvents({.BillEvent = [this](void*, int id) { Events << id; }});
    }

    static TDc_bill_detail& Line(const TestCompany::Bill& bill, int index) { return (*bill->bill_detailsList)[index]; }

    // The figures of the bill are those of one of that type made afresh with those lines, and treated `alike`.
    void ExpectAsMade(const TestCompany::Bill& which, int type, int party, const QList<LineSpec>& lines,
                      Extended discount = 0, const std::function<void(TBC_bill&)>& alike = {})
    {
        auto made = company.NewBill(type, party, lines);
        if (alike)
            alike(*made);
        if (discount != 0)
            made->SetBillDiscount(discount);
        EXPECT_EQ(which->BillTotal(), made->BillTotal());
        EXPECT_EQ(which->BillTotalB4Vat(), made->BillTotalB4Vat());
        EXPECT_EQ(which->BillVat(), made->BillVat());
        EXPECT_EQ(which->BillDetialsTotal(), made->BillDetialsTotal());
        EXPECT_EQ(which->BillDetialsTotalAmt(), made->BillDetialsTotalAmt());
        EXPECT_EQ(which->BillDetialsTotalGift(), made->BillDetialsTotalGift());
        ASSERT_EQ(which->bill_detailsList->Count(), lines.size());
        for (int index = 0; index < lines.size(); ++index) {
            // A line's own VAT is not rounded: a price written later can give it other last bits.
            EXPECT_EQ(Line(which, index).Material_ID, lines[index].Material.Id) << "line " << index;
            EXPECT_AMOUNT(Line(which, index).costprice(), Line(made, index).costprice()) << "line " << index;
            EXPECT_AMOUNT(Line(which, index).DelCostPrice(), Line(made, index).DelCostPrice()) << "line " << index;
            EXPECT_AMOUNT(Line(which, index).bd_vatval(), Line(made, index).bd_vatval()) << "line " << index;
        }
    }

    TestClient client = company.AddClient();
    TestMaterial oil = company.AddMaterial({.VatPercent = 15});
    TestMaterial rice = company.AddMaterial({.VatPercent = 5});
    QList<int> Events;
};

TEST_F(BillTotals, DiscountAndAdditionGoToThePostingsAndOverTheLines)
{
    auto bill = company.NewSale(client, {{oil, 3, 20, 10}, {.Material = rice, .Quantity = 4, .Price = 9, .Gift = 1}});
    bill->SetBillDiscount(12);
    bill->SetBillAdd(3);

    EXPECT_AMOUNT(bill->BillDetialsTotal(), 96);
    EXPECT_AMOUNT(bill->BillDetialsDiscount(), 6);
    EXPECT_AMOUNT(bill->BillDetialsTotalAmt(), 8);
    EXPECT_AMOUNT(bill->BillDetialsTotalGift(), 9);
    EXPECT_AMOUNT(bill->BillDiscountPercent(), 12.5);
    EXPECT_AMOUNT(bill->BillTotal(), 81);
    EXPECT_AMOUNT(bill->OtherAccountsList->FindOtherAcc(bill->Bill_DisAcc_Acc(), 0, PostingSide::Debit)->Madean(), 12);
    EXPECT_AMOUNT(bill->OtherAccountsList->FindOtherAcc(bill->Bill_AddAcc_Acc(), 0, PostingSide::Credit)->Daen(), 3);
    // 9 off a net 90 is a tenth of each line; the free unit shares the cost of the four paid ones.
    EXPECT_AMOUNT(Line(bill, 0).costprice(), 16.2);
    EXPECT_AMOUNT(Line(bill, 1).costprice(), 6.48);
}

TEST_F(BillTotals, OnlyPostingsThatChangeCostReachTheLines)
{
    auto bill = company.NewPurchase(client, {{oil, 10, 10}});
    TDC_OtherAccountsList& postings = *bill->OtherAccountsList;
    postings.Add({.AccId = company.AddAccount(), .Madean = 20, .RAccid = Template::Cash});
    postings.Add({.AccId = company.AddAccount(), .Madean = 7, .ChangeCost = false});
    bill->CalcBill();

    EXPECT_AMOUNT(bill->BillTotal(), 107);
    EXPECT_AMOUNT(Line(bill, 0).costprice(), 12);
}

TEST_F(BillTotals, AnEnteredPercentageFollowsTheLinesWithoutDrifting)
{
    auto bill = BillOfType("BType_briefbill = 'Y'", {{oil, 1, 33.33}});
    bill->SetBillDiscountPercent(10);
    EXPECT_AMOUNT(bill->BillDiscount(), 3.33);

    Line(bill, 0).SetPrice(1000);
    EXPECT_AMOUNT(bill->BillTotal(), 900);

    bill->SetBillDiscount(50);
    Line(bill, 0).SetPrice(200);
    EXPECT_AMOUNT(bill->BillDiscountPercent(), 25);
    EXPECT_AMOUNT(bill->BillTotal(), 150);
}

TEST_F(BillTotals, ADiscountNeedsAnAccount)
{
    auto bill = BillOfType("Bill_DisAcc_Acc = 0", {{oil, 1, 50}});
    bill->SetBillDiscount(5);
    EXPECT_AMOUNT(bill->BillTotal(), 50);
    EXPECT_THAT(Messages, ElementsAre(session.Text(2880_tag, 3741_tag)));
}

TEST_F(BillTotals, AddedVat)
{
    session.Options->EnableVat = session.Options->UseMatCosePrForVal = true;
    auto bill = BillOfType("btype_usevat = 'Y'", {{oil, 2, 50}, {rice, 1, 100}});
    bill->SetBillDiscount(20);
    EXPECT_AMOUNT(bill->BillVat(), 13.5 + 4.5);
    EXPECT_AMOUNT(bill->BillTotalB4Vat(), 180);
    EXPECT_AMOUNT(bill->BillTotal(), 198);
    ASSERT_EQ(bill->GetVatTotals().size(), 2);
    EXPECT_AMOUNT(bill->GetVatTotals()[1].Vat, 4.5);

    bill->Setbill_vatstat(2);
    EXPECT_AMOUNT(bill->BillTotal(), 180);
    bill->Setbill_vatstat(0);
    EXPECT_AMOUNT(bill->BillTotal(), 198);
}

TEST_F(BillTotals, IncludedVatIsCountedOnceAndASecondRunIsSilent)
{
    session.Options->EnableVat = true;
    session.Options->UseMatCosePrForVal = false;
    auto bill = BillOfType("btype_usevat = 'N', btype_usettc = 'Y', BType_briefbill = 'Y'", {{oil, 2, 57.5}});
    EXPECT_AMOUNT(bill->BillDetialsTotal(), 100);
    EXPECT_AMOUNT(bill->BillTotal(), 115);
    EXPECT_AMOUNT(Line(bill, 0).costprice(), 50);

    // A percent is of what the client pays for the lines, and the discount carries its own VAT.
    bill->SetBillDiscountPercent(10);
    Line(bill, 0).SetUnitAmount(4);
    EXPECT_AMOUNT(bill->BillDiscount(), 23);
    EXPECT_AMOUNT(bill->DiscountVat(), 3);
    EXPECT_AMOUNT(bill->BillTotal(), 207);

    Listen(*bill);
    bill->CalcBill();
    EXPECT_THAT(Events, ElementsAre());
}

TEST_F(BillTotals, ABracketRecomputesOnceAtItsEnd)
{
    auto bill = company.NewSale(client, {{oil, 1, 10}, {rice, 1, 10}});
    Listen(*bill);
    {
        const CalcBracket bracket(*bill);
        Line(bill, 0).SetPrice(20);
        Line(bill, 1).SetPrice(30);
        EXPECT_AMOUNT(bill->BillTotal(), 20);
    }
    EXPECT_AMOUNT(bill->BillTotal(), 50);
    EXPECT_EQ(Events.count(BillEvent::Total), 1);
}

TEST_F(BillTotals, AnOfferOnTheTotalComesAndGoesBesideTheOwnDiscount)
{
    company.AddOfferOnTheTotal(10, 100, 999);
    session.Options->TherePosTotalDiscount = true;
    auto bill = BillOfType("BType_AppliePOsDiscount = 'Y'", {{oil, 1, 55}});
    bill->SetBillDiscount(5);

    Line(bill, 0).SetPrice(205);
    EXPECT_AMOUNT(bill->BillTotal(), 180);
    bill->SetDisableGroupOffer(true);
    EXPECT_AMOUNT(bill->BillTotal(), 200);
    bill->SetDisableGroupOffer(false);
    EXPECT_AMOUNT(bill->BillTotal(), 180);
    Line(bill, 0).SetPrice(55);
    EXPECT_AMOUNT(bill->BillTotal(), 50);
}

// A percent typed for the bill's own discount stands beside an offer on the total, and on a brief bill both follow the
// lines: 10 % of 205 is 20.50, and the offer 10 % of the 184.50 left, 18.45; of 305, 30.50 and 27.45.
TEST_F(BillTotals, AnOfferOnTheTotalLeavesATypedPercentAsTyped)
{
    company.AddOfferOnTheTotal(10, 100, 999);
    session.Options->TherePosTotalDiscount = true;
    for (const char* brief : {"N", "Y"}) {
        SCOPED_TRACE(brief);
        auto bill = BillOfType(
            Sql::Trusted(QString("BType_AppliePOsDiscount = 'Y', BType_briefbill = '%1'").arg(brief)), {{oil, 1, 205}});
        bill->SetBillDiscountPercent(10);
        EXPECT_AMOUNT(bill->BillDiscount(), 20.5 + 18.45);
        EXPECT_EQ(bill->BillDiscountPercent(), 10);
        EXPECT_AMOUNT(bill->BillTotal(), 166.05);
        if (QString(brief) == "N")
            continue;
        Line(bill, 0).SetPrice(305);
        EXPECT_AMOUNT(bill->BillDiscount(), 30.5 + 27.45);
        EXPECT_EQ(bill->BillDiscountPercent(), 10);
    }
}

// Oil at 110, 10 off, taxed 10 % and 2 % of class tax on the rest: 112. The table's charges stand beside the addition,
// on a brief bill too: 5 % added comes to 5.50 beside them, 117.50 in all. A brief bill dropped their postings as it
// posted its addition, which took them in, and they were put back beside it: 12 more. Priced at 210, the oil is taxed
// 24 and keeps its 5.50 added; on a brief bill the 5 % follows, 10.50, and priced at 310 again, 15.50: the tax that
// moved beside it read as a value typed, and the percent was followed no more.
TEST_F(BillTotals, TableTaxesKeepTheirPostings)
{
    session.Options->TaxAccId = company.AddAccount();
    session.Options->ClassTax = company.AddAccount();
    session.Options->UseClassTaxAsPersent = true;
    session.Options->gettaxb4discount = false;
    company.Insert("taxes", "Present = 2, Money_From = 0, Money_To = 1000");
    for (const auto& [brief, added, later] :
         {std::tuple{"BType_briefbill = 'N'", 5.5, 5.5}, std::tuple{"BType_briefbill = 'Y'", 10.5, 15.5}}) {
        SCOPED_TRACE(brief);
        auto bill = BillOfType(Sql::Trusted(brief), {{oil, 1, 110}});
        bill->AddTbInfo = {.TaxPer = 10, .havetax = true};
        bill->SetBillDiscount(10);
        EXPECT_AMOUNT(bill->BillTotal(), 112);
        bill->SetBillAddPercent(5);
        EXPECT_AMOUNT(bill->BillAdd(), 17.5);
        EXPECT_AMOUNT(bill->BillTotal(), 117.5);
        EXPECT_EQ(bill->OtherAccountsList->Count(), 4);

        Line(bill, 0).SetPrice(210);
        EXPECT_AMOUNT(bill->BillTotal(), 224 + added);
        EXPECT_AMOUNT(Line(bill, 0).costprice(), 200 + added);
        EXPECT_EQ(bill->OtherAccountsList->Count(), 4);

        Line(bill, 0).SetPrice(310);
        EXPECT_AMOUNT(bill->BillTotal(), 336 + later);
        EXPECT_AMOUNT(Line(bill, 0).costprice(), 300 + later);
    }
}

TEST_F(BillTotals, PointsThatTheClientLacksAreCharged)
{
    TBC_Options& options = *session.Options;
    options.GroupPointasPerOfBill = options.SpendPointasPerOfBill = false;
    options.PointPerOfGift = 2;
    company.Insert("client_points", Sql("client_id = {}, Point_Num = 4, cp_origin = 4", client.Id));
    const auto tea = company.AddMaterial({.Set = "Material_Point = 1, GMaterial_Point = 10"});
    auto bill = company.NewSale(0);
    bill->GetClientPoints = true;
    bill->SetClient(client);
    company.AddLine(*bill, {.Material = tea, .Quantity = 2, .Price = 5, .Gift = 1});

    EXPECT_AMOUNT(bill->ClientPoints(), -4);
    EXPECT_AMOUNT(bill->BillTotal(), 12);
}

TEST_F(BillTotals, RoundingToACashStep)
{
    const CashRounding nearest{.BRounding = true, .RoundTNearest = true, .BRoundValue = 0.25};
    const CashRounding up{.BRounding = true, .RoundToCompany = true, .BRoundValue = 0.5};
    const CashRounding down{.BRounding = true, .BRoundToCust = true, .BRoundValue = 0.1L};
    const CashRounding onlyCash{
        .BRounding = true, .BRoundToCust = true, .BRoundOnlyCash = true, .BRoundValue = 1, .Iscashbill = false};
    const CashRounding fromTwenty{.BRounding = true, .BRoundToCust = true, .BRoundValue = 1, .MinBillRoundVal = 20};
    const std::tuple<CashRounding, Extended, double> cases[] = {
        {nearest, 10.40L, 10.50}, {nearest, 10.30L, 10.25}, {up, 10.50L, 10.50},       {up, 10.51L, 11},
        {down, 0.70L, 0.70},      {down, 0.79L, 0.70},      {onlyCash, 10.40L, 10.40}, {fromTwenty, 10.40L, 10.40},
    };
    for (const auto& [rounding, value, expected] : cases)
        EXPECT_AMOUNT(TBC_bill::RoundBillVal(session, value, rounding), expected) << double(value);

    auto bill = BillOfType("BillRounding = 'Y', RoundToCust = 'Y', BillRoundValue = 5", {{oil, 1, 53.5}});
    bill->CheckBillRRouting();
    bill->CheckBillRRouting();
    EXPECT_AMOUNT(bill->BillRoundVal(), -3.5);
    EXPECT_AMOUNT(bill->BillTotal(), 50);
}

TEST_F(BillTotals, GroupingBySerialKeepsTheTotalAndTheOrder)
{
    const auto phone = company.AddMaterial({.Set = "material_hassn = 'Y'"});
    auto bill = company.NewPurchase(client, {{.Material = phone, .Price = 100, .Serial = "A"},
                                             {.Material = phone, .Price = 100, .Serial = "B"},
                                             {.Material = phone, .Price = 90, .Serial = "C"}});
    const auto serials = [&] {
        QStringList all;
        for (const auto& line : *bill->bill_detailsList)
            all << line->m_sn();
        return all;
    };
    bill->groupMatbySn(true);
    EXPECT_THAT(serials(), ElementsAre("A-B", "C"));
    EXPECT_AMOUNT(bill->BillTotal(), 290);
    bill->groupMatbySn(false);
    EXPECT_THAT(serials(), ElementsAre("A", "B", "C"));
    EXPECT_AMOUNT(bill->BillTotal(), 290);
}

// A change works out again only the lines that it touched, yet every figure is that of a bill made with the changed
// lines (the totals to the last bit): also after a value written over without an event, a rule changed, or a discount
// spread and taken back.
TEST_F(BillTotals, AChangedBillHasTheFiguresOfOneMadeAsItStands)
{
    session.Options->EnableVat = true;
    const Sql settings = "btype_usevat = 'Y'";
    QList<LineSpec> lines{{oil, 3, 20}, {rice, 4, 9.35}, {oil, 2, 7.5}, {rice, 1, 12.25}};
    auto bill = BillOfType(settings, lines);
    const int type = company.AddBillType({.Set = settings});
    const auto expectAsMade = [&](const QString& step, Extended discount = 0) {
        SCOPED_TRACE(step.toStdString());
        ExpectAsMade(bill, type, client, lines, discount);
    };

    Line(bill, 1).SetUnitAmount(7);
    lines[1].Quantity = 7;
    expectAsMade("a quantity");
    Line(bill, 2).SetPrice(8.15);
    lines[2].Price = 8.15;
    expectAsMade("a price");
    Line(bill, 0).Setbd_vatval(99);
    bill->CalcBill();
    expectAsMade("a VAT written over");
    bill->SetBillDiscount(10);
    expectAsMade("a discount spread over the lines", 10);
    Line(bill, 3).SetUnitAmount(2);
    lines[3].Quantity = 2;
    expectAsMade("a quantity under the discount", 10);
    bill->SetBillDiscount(0);
    expectAsMade("the discount taken back");
    session.Options->EnableVat = false;
    bill->CalcBill();
    expectAsMade("VAT switched off");
}

// Lines that move, go, come back with the same values or another client, and a bill saved and loaded: each time the
// bill has the figures of one made afresh with the lines as they now stand.
TEST_F(BillTotals, AReshapedBillHasTheFiguresOfOneMadeAsItStands)
{
    SetOption("AlertNegSell", 0);
    session.Options->EnableVat = true;
    const int type = company.AddBillType({.Set = "btype_usevat = 'Y'"});
    QList<LineSpec> lines{{oil, 3, 20}, {rice, 4, 9.35}, {oil, 2, 7.5}, {rice, 1, 12.25}, {oil, 5, 3.1}};
    int party = client;
    Extended discount = 0;
    auto bill = company.NewBill(type, party, lines);
    TDc_bill_detailsList& list = *bill->bill_detailsList;
    const auto expectAsMade = [&](const QString& step, const TestCompany::Bill& which) {
        SCOPED_TRACE(step.toStdString());
        ExpectAsMade(which, type, party, lines, discount);
    };
    const auto reshape = [&](const QString& step, const std::function<void()>& change) {
        change();
        bill->CalcBill();
        expectAsMade(step, bill);
    };

    // Each on the bill and on the lines that a bill made afresh is given.
    const auto remove = [&](int index) {
        list.Delete(&list[index]);
        lines.removeAt(index);
    };
    const auto exchange = [&](int from, int to) {
        list.ExchangeItmesIndex(from, to);
        lines.swapItemsAt(from, to);
    };

    reshape("a line deleted before others", [&] { remove(1); });
    reshape("two lines exchanged", [&] { exchange(0, 2); });
    reshape("a line moved down", [&] {
        list.Insert(3, list.Take(&list[0]));
        lines.move(0, 3);
    });
    reshape("a line copied with the same values", [&] {
        list.Copy(list[1]);
        lines.append(lines[1]);
    });
    reshape("the last line put back with its values", [&] {
        list.Delete(&list[list.Count() - 1]);
        company.AddLine(*bill, lines.last());
    });
    reshape("a line added at the start", [&] {
        company.AddLine(*bill, {rice, 6, 4.4});
        list.Insert(0, list.Take(&list[list.Count() - 1]));
        lines.prepend({rice, 6, 4.4});
    });
    reshape("a line deleted under a bill discount", [&] {
        bill->SetBillDiscount(discount = 12);
        remove(2);
    });
    reshape("a line moved under a bill discount", [&] { exchange(1, 3); });
    reshape("the discount taken back after a move", [&] {
        exchange(0, 1);
        bill->SetBillDiscount(discount = 0);
    });
    reshape("another client", [&] { bill->SetClient(party = company.AddClient()); });

    ASSERT_TRUE(bill->SaveData());
    reshape("a totals run after the save", [] {});
    reshape("a quantity after the save", [&] {
        Line(bill, 1).SetUnitAmount(8);
        lines[1].Quantity = 8;
    });
    ASSERT_TRUE(bill->SaveData());
    auto loaded = company.LoadBill(bill->bill_id);
    loaded->CalcBill();
    expectAsMade("the saved bill loaded", loaded);
    Line(loaded, 0).SetUnitAmount(2);
    lines[0].Quantity = 2;
    expectAsMade("a quantity of the loaded bill", loaded);
    loaded->bill_detailsList->Delete(&Line(loaded, 0));
    lines.removeAt(0);
    loaded->CalcBill();
    expectAsMade("a line of the loaded bill deleted", loaded);

    // A save that fails half way puts the lines back as they were before it.
    Line(loaded, 1).SetUnitAmount(9);
    lines[1].Quantity = 9;
    ExpectDatabaseError(1644);  // the fault that the test makes
    session.Connection->FailStatement(6);
    try {
        EXPECT_FALSE(loaded->SaveData());
    } catch (const Exception&) {
    }
    EXPECT_TRUE(session.Connection->FaultStruck());
    session.Connection->FailStatement(0);
    loaded->CalcBill();
    expectAsMade("a failed save undone", loaded);
    Line(loaded, 0).SetPrice(11.5);
    lines[0].Price = 11.5;
    expectAsMade("a price after the failed save", loaded);
}

// A change of what the lines are costed by besides their own values (the bill's type, an extra posting that changes
// the cost, the gift rule, the delegate's share) gives the figures of a bill made afresh under it.
TEST_F(BillTotals, ALineCostedUnderOtherRulesHasTheFiguresOfOneMadeAsItStands)
{
    session.Options->EnableVat = true;
    const int withVat = company.AddBillType({.Set = "btype_usevat = 'Y'"});
    const int byQuantity = company.AddBillType({.Set = "btype_usettc = 'Y', BType_calccosttype = 1"});
    const int purchase = company.AddBillType({.Like = Template::PurchaseBill, .Set = "btype_usevat = 'Y'"});
    QList<LineSpec> lines{{oil, 3, 20}, {rice, 4, 9.35}, {oil, 2, 7.5}};
    const auto quantity = [&](const TestCompany::Bill& bill, int index, double value) {
        Line(bill, index).SetUnitAmount(value);
        lines[index].Quantity = value;
    };

    {
        SCOPED_TRACE("the bill's type switched");
        auto bill = company.NewBill(withVat, client, lines);
        bill->SetBill_Type_ID(byQuantity);
        bill->CalcBill();
        ExpectAsMade(bill, byQuantity, client, lines);
        quantity(bill, 1, 6);
        ExpectAsMade(bill, byQuantity, client, lines);
        bill->SetBill_Type_ID(withVat);
        bill->CalcBill();
        ExpectAsMade(bill, withVat, client, lines);
    }
    {
        SCOPED_TRACE("an extra posting that changes the cost, and then taken away");
        const int account = company.AddAccount();
        const auto post = [&](TBC_bill& bill) {
            bill.OtherAccountsList->Add({.AccId = account, .Madean = 20, .RAccid = Template::Cash});
            bill.CalcBill();
        };
        auto bill = company.NewBill(purchase, client, lines);
        post(*bill);
        const Extended once = bill->BillTotal(), onceVat = bill->BillVat(), onceCost = Line(bill, 0).costprice();
        bill->CalcBill();
        EXPECT_EQ(bill->BillTotal(), once);
        EXPECT_EQ(bill->BillVat(), onceVat);
        EXPECT_EQ(Line(bill, 0).costprice(), onceCost);
        ExpectAsMade(bill, purchase, client, lines, 0, post);
        quantity(bill, 2, 5);
        ExpectAsMade(bill, purchase, client, lines, 0, post);
        bill->OtherAccountsList->Delete(0, true);
        bill->CalcBill();
        ExpectAsMade(bill, purchase, client, lines);
    }
    {
        SCOPED_TRACE("gifts that take the cost of their class, and then not");
        lines.append({.Material = rice, .Quantity = 0, .Price = 9, .Gift = 2});
        session.Options->EffectGiftFroMAtClass = true;
        auto bill = company.NewBill(withVat, client, lines);
        quantity(bill, 1, 3);
        ExpectAsMade(bill, withVat, client, lines);
        session.Options->EffectGiftFroMAtClass = false;
        bill->CalcBill();
        ExpectAsMade(bill, withVat, client, lines);
        lines.removeLast();
    }
    {
        SCOPED_TRACE("a unit of another factor, and a line of another store");
        const TestMaterial boxed = company.AddMaterial({.SellPrice = 2.35, .Units = {{"Box", 12}}, .VatPercent = 15});
        QList<LineSpec> units{{boxed, 5}, {rice, 2, 9.35}, {.Material = boxed, .Quantity = 1, .Unit = 1}};
        auto bill = company.NewBill(withVat, client, units);
        Line(bill, 0).SetUnitItem({.Ut_Id = boxed.Units[1], .Ut_Name = "Box", .Ut_Equal = 12});
        units[0].Unit = 1;
        ExpectAsMade(bill, withVat, client, units);
        Line(bill, 2).SetUnitItem({.Ut_Id = boxed.Unit(), .Ut_Equal = 1});
        units[2].Unit = 0;
        ExpectAsMade(bill, withVat, client, units);
        const int north = company.AddStore();
        Line(bill, 1).SetStor_Id(north);
        units[1].Store = north;
        bill->CalcBill();
        ExpectAsMade(bill, withVat, client, units);
    }
    {
        SCOPED_TRACE("a recipe whose parts follow its quantity, under a discount and without");
        const TestMaterial meal = company.AddMaterial({.SellPrice = 30, .VatPercent = 15, .Set = "is_pr = 'Y'"});
        const TestMaterial bread = company.AddMaterial({.SellPrice = 2});
        company.Insert("process_details", Sql("Process_ID = {}, Material_Id = {}, Material_Unit_ID = {}, "
                                              "Material_Ammount = 0.5",
                                              meal.Id, bread.Id, bread.Unit()));
        QList<LineSpec> meals{{rice, 2, 9.35}, {meal, 2, 30}};
        auto bill = company.NewBill(withVat, client, meals);
        const auto expectParts = [&](Extended discount) {
            ExpectAsMade(bill, withVat, client, meals, discount);
            auto made = company.NewBill(withVat, client, meals);
            made->SetBillDiscount(discount);
            const auto& parts = Line(bill, 1).ProcessDetails;
            ASSERT_EQ(parts.Count(), Line(made, 1).ProcessDetails.Count());
            ASSERT_GT(parts.Count(), 0);
            EXPECT_AMOUNT(parts[0].Amount(), Line(made, 1).ProcessDetails[0].Amount());
            EXPECT_AMOUNT(parts[0].costprice(), Line(made, 1).ProcessDetails[0].costprice());
        };
        Line(bill, 1).SetUnitAmount(5);
        meals[1].Quantity = 5;
        expectParts(0);
        bill->SetBillDiscount(8);
        expectParts(8);
        Line(bill, 1).SetUnitAmount(3);
        meals[1].Quantity = 3;
        expectParts(8);
        bill->SetBillDiscount(0);
        expectParts(0);
    }
    {
        SCOPED_TRACE("the delegate's share out of the net price, under a bill discount");
        auto bill = company.NewBill(withVat, client, lines);
        session.Options->CalcDelPercentFrmNetPrice = true;
        bill->SetBillDiscount(6);
        ExpectAsMade(bill, withVat, client, lines, 6);
        quantity(bill, 0, 1);
        ExpectAsMade(bill, withVat, client, lines, 6);
        bill->SetBillDiscount(0);
        ExpectAsMade(bill, withVat, client, lines);
        session.Options->CalcDelPercentFrmNetPrice = false;
        bill->CalcBill();
        ExpectAsMade(bill, withVat, client, lines);
    }
}

// Oil 2 x 35.50 and 12.5 % typed, 8.88: the quantity set to 7 keeps the value, and set back to 2 the bill is as it was
// typed, 12.5 % of 71, and so it is stored; the discount too, and whether the VAT is on top of the prices, in them or
// not charged. The percent was worked out of the value again (12.507 %), and stored so.
TEST_F(BillTotals, ATypedPercentComesBackAsTypedWhenTheLinesComeBack)
{
    for (const char* const settings : {"btype_usevat = 0, btype_usettc = 0", "btype_usevat = 1, btype_usettc = 0",
                                       "btype_usevat = 0, btype_usettc = 1"})
        for (const bool discount : {false, true}) {
            SCOPED_TRACE(std::string(settings) + (discount ? ", discount" : ", addition"));
            auto bill = BillOfType(Sql::Trusted(settings), {{oil, 2, 35.5}});
            const auto percent = [&] { return discount ? bill->BillDiscountPercent() : bill->BillAddPercent(); };
            const auto value = [&] { return discount ? bill->BillDiscount() : bill->BillAdd(); };
            discount ? bill->SetBillDiscountPercent(12.5) : bill->SetBillAddPercent(12.5);
            const Extended typed = value();
            Line(bill, 0).SetAmount(7);
            bill->CalcBill();
            EXPECT_AMOUNT(value(), typed);
            EXPECT_NE(percent(), 12.5);
            Line(bill, 0).SetAmount(2);
            bill->CalcBill();
            EXPECT_EQ(percent(), 12.5);
            EXPECT_AMOUNT(value(), typed);
            Answers = {true};  // the oil is short in the store
            ASSERT_TRUE(bill->SaveData());
            EXPECT_EQ(Db.RunSelect(Sql("select {} from bill where Bill_ID = {}",
                                       Identifier(discount ? "bill_discountper" : "bill_addper"), bill->bill_id),
                                   Extended(0)),
                      12.5);
        }
}

}  // namespace
