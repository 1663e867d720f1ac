#include "support/Bills.h"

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

    bill->SetBillDiscountPercent(10);
    Line(bill, 0).SetUnitAmount(4);
    EXPECT_AMOUNT(bill->BillDiscount(), 20);
    EXPECT_AMOUNT(bill->BillTotal(), 210);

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
    const int offer = company.Insert("pos_offers", "poffer_name = 'Spring'");
    company.Insert(
        "posdiscount",
        Sql("pdis_poffer_id = {}, pdis_per = 10, pdis_curid = 1, pdis_FromVal = 100, pdis_ToVal = 999", offer));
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

TEST_F(BillTotals, TableTaxesKeepTheirPostings)
{
    session.Options->TaxAccId = company.AddAccount();
    session.Options->ClassTax = company.AddAccount();
    session.Options->UseClassTaxAsPersent = true;
    session.Options->gettaxb4discount = false;
    company.Insert("taxes", "Present = 2, Money_From = 0, Money_To = 1000");
    auto bill = BillOfType("BType_briefbill = 'N'", {{oil, 1, 110}});
    bill->AddTbInfo = {.TaxPer = 10, .havetax = true};
    bill->SetBillDiscount(10);
    EXPECT_AMOUNT(bill->BillTotal(), 112);

    Line(bill, 0).SetPrice(210);
    EXPECT_AMOUNT(bill->BillTotal(), 224);
    EXPECT_AMOUNT(Line(bill, 0).costprice(), 200);
    EXPECT_EQ(bill->OtherAccountsList->Count(), 3);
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
    const auto expectAsMade = [&](const QString& step, Extended discount = 0) {
        SCOPED_TRACE(step.toStdString());
        auto made = BillOfType(settings, lines);
        made->SetBillDiscount(discount);
        EXPECT_EQ(bill->BillTotal(), made->BillTotal());
        EXPECT_EQ(bill->BillTotalB4Vat(), made->BillTotalB4Vat());
        EXPECT_EQ(bill->BillVat(), made->BillVat());
        EXPECT_EQ(bill->BillDetialsTotal(), made->BillDetialsTotal());
        EXPECT_EQ(bill->BillDetialsTotalAmt(), made->BillDetialsTotalAmt());
        for (int index = 0; index < lines.size(); ++index) {
            // A line's own VAT is not rounded: a price written later can give it other last bits.
            EXPECT_AMOUNT(Line(bill, index).costprice(), Line(made, index).costprice()) << "line " << index;
            EXPECT_AMOUNT(Line(bill, index).DelCostPrice(), Line(made, index).DelCostPrice()) << "line " << index;
            EXPECT_AMOUNT(Line(bill, index).bd_vatval(), Line(made, index).bd_vatval()) << "line " << index;
        }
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

}  // namespace
