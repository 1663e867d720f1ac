#include "documents/offers/GroupOffers.h"
#include "support/LineTest.h"

namespace {

class GroupOffer : public LineTest
{
protected:
    GroupOffer()
    {
        session.Options->ThereGroupPosConditionDiscount = session.Options->ThereMatPosConditionDiscount = true;
        for (int material : {tea.Id, rice.Id, salt.Id})
            company.Insert("mat_group_det", Sql("mg_ID = {}, mat_ID = {}", Group, material));
        Open();
        bill->bill_type->BType_AppliePOsDiscount = true;
    }

    void Offer(const Sql& condition, const Sql& key = Sql("rec_type = 1, mg_ID = {}", Group))
    {
        company.Insert("pos_conditiondiscount", Sql("pcd_poffer_id = {}, {}, {}", offer, key, condition));
    }
    void FreeUnits(int required, int free, const Sql& more = "discountper = 0")
    {
        Offer(
            Sql("quan_discount = 'Y', pcd_setgift = 'Y', mat_count = {}, discountval = {}, {}", required, free, more));
    }

    // Quantity, gift and discount of each line; checking the offers again must change none of them.
    Figures Result()
    {
        const auto table = [&] { return Table(&Line::Amount, &Line::Mat_Gift, &Line::MatDiscount); };
        const Figures first = table();
        bill->ReLoadOffers();
        EXPECT_EQ(table(), first) << "after a second check";
        return first;
    }

    static constexpr int Group = 77;
    const int offer = company.Insert("pos_offers", "poffer_name = 'Spring'");
    const TestMaterial tea = company.AddMaterial({.SellPrice = 10, .Units = {{"Box", 12}}});
    const TestMaterial rice = company.AddMaterial();
    const TestMaterial salt = company.AddMaterial();
};

TEST_F(GroupOffer, TheCheapestOfThreeIsFreeUntilOneLeaves)
{
    FreeUnits(2, 1);
    Line& cheapest = Add(salt, 1, 5);
    Add(tea, 1, 10).Setbd_dicountper(10);
    const Line& last = Add(rice, 1, 8);
    EXPECT_EQ(Result(), (Figures{{0, 1, 0}, {1, 0, 1}, {1, 0, 0}}));
    EXPECT_EQ(bill->BillTotal(), 17);
    cheapest.SetUnitGift(5);
    EXPECT_EQ(cheapest.Mat_Gift(), 1);
    EXPECT_EQ(cheapest.bd_pofferid(), offer);

    Lines().Delete(&last);
    EXPECT_EQ(Result(), (Figures{{1, 0, 0}, {1, 0, 1}}));
    EXPECT_EQ(cheapest.bd_pofferid(), 0);
}

TEST_F(GroupOffer, CheapPriorityPicksTheFreeUnit)
{
    FreeUnits(2, 1);
    Line& line = Add(tea, 1, 10);
    line.Setbd_dicountper(10);
    line.SetUnitAmount(3);
    Add(salt, 1, 5);
    EXPECT_EQ(Result(), (Figures{{2, 1, 2}, {1, 0, 0}}));
    session.Options->PosDiscCheapPriority = true;
    bill->ReLoadOffers();
    EXPECT_EQ(Result(), (Figures{{3, 0, 3}, {0, 1, 0}}));
}

TEST_F(GroupOffer, AGroupCountsThePiecesOfABox)
{
    FreeUnits(12, 1);
    Add(tea, 1, 100, 1);
    Add(salt, 2, 5);
    EXPECT_EQ(Result(), (Figures{{12, 0, 0}, {1, 1, 0}}));
}

TEST_F(GroupOffer, AutomaticGiftsComeOnTopAndAreNeverCharged)
{
    FreeUnits(3, 1, "pcd_autosetgift = 'Y', pcd_poffer_amount = 8");
    Line& line = Add(tea, 7, 10);
    EXPECT_EQ(Result(), (Figures{{7, 2, 0}}));
    line.SetUnitAmount(12);
    EXPECT_EQ(Result(), (Figures{{12, 2, 0}}));
    line.SetUnitAmount(2);
    EXPECT_EQ(Result(), (Figures{{2, 0, 0}}));
}

TEST_F(GroupOffer, AMaterialsOwnOfferGoesByItsUnit)
{
    Offer(Sql("quan_discount = 'Y', pcd_setgift = 'Y', pcd_autosetgift = 'Y', mat_count = 2, discountval = 1, "
              "discount_unitid = {}",
              tea.Units[1]),
          Sql("mg_ID = {}", tea.Units[1]));
    Line& line = Add(tea, 2, 100, 1);
    EXPECT_EQ(Result(), (Figures{{24, 12, 0}}));
    line.SetUnitItem({.Ut_Id = tea.Unit()});
    EXPECT_EQ(Result(), (Figures{{2, 0, 0}}));
}

// Lines put back after a unit change or a deletion have the offer's gifts and discounts that they had, and checking
// the offers again changes none of them.
TEST_F(GroupOffer, LinesPutBackKeepTheirOffer)
{
    FreeUnits(2, 1);
    Line& salty = Add(salt, 1, 5);
    Line& boxed = Add(tea, 1, 10);
    Add(rice, 1, 8);
    const Figures before = Result();
    ASSERT_EQ(before, (Figures{{0, 1, 0}, {1, 0, 0}, {1, 0, 0}}));
    const Extended total = bill->BillTotal();
    {
        LinesSnapshot snapshot(Lines());
        boxed.SetUnitItem({.Ut_Id = tea.Units[1], .Ut_Name = "Box", .Ut_Equal = 12});
        ASSERT_NE(Table(&Line::Amount, &Line::Mat_Gift, &Line::MatDiscount), before);
        snapshot.Restore();
    }
    EXPECT_EQ(boxed.Unit_ID(), tea.Unit());
    EXPECT_EQ(Result(), before);
    EXPECT_EQ(bill->BillTotal(), total);
    {
        LinesSnapshot snapshot(Lines());
        const int index = Lines().IndexOf(&salty);
        auto removed = Lines().Remove(&salty);
        ASSERT_NE(Table(&Line::Amount, &Line::Mat_Gift, &Line::MatDiscount)[0], before[0]);
        Lines().Insert(index, std::move(removed));
        snapshot.Restore();
    }
    EXPECT_EQ(Result(), before);
    EXPECT_EQ(salty.bd_pofferid(), offer);
    EXPECT_EQ(bill->BillTotal(), total);
}

TEST_F(GroupOffer, AHalfPriceUnitIsSpreadOverItsSet)
{
    Offer("quan_discount = 'Y', mat_count = 2, discountval = 1, discountper = 50");
    Add(tea, 2, 20);
    Add(salt, 2, 10);
    EXPECT_EQ(Result(), (Figures{{2, 0, 3.33}, {1, 0, 1.67}, {1, 0, 0}}));
}

TEST_F(GroupOffer, ValueOffersReachWholeSetsOnly)
{
    const std::pair<Sql, Figures> cases[] = {
        {"discountval = 5", {{3, 0, 7.5}, {1, 0, 2.5}, {1, 0, 0}}},
        {"TotalVal = 15", {{3, 0, 7.5}, {1, 0, 2.5}, {1, 0, 0}}},
        {"discountper = 10", {{3, 0, 3}, {1, 0, 1}, {1, 0, 0}}},
        {"discountval = 50", {{3, 0, 30}, {1, 0, 10}, {1, 0, 0}}},
        {"discountval = 5, pcd_poffer_amount = 2", {{2, 0, 5}, {2, 0, 0}, {1, 0, 0}}},
    };
    for (const auto& [reward, expected] : cases) {
        Db.Execute("delete from pos_conditiondiscount");
        Lines().Clear();
        Add(tea, 3, 10);
        Add(rice, 2, 10);
        Offer("mat_count = 0, discountval = 9");
        Offer(Sql("mat_count = 2, {}", reward));
        bill->ReLoadOffers();
        EXPECT_EQ(Result(), expected) << reward.Text().toStdString();
    }
}

TEST_F(GroupOffer, LimitsForTheBillAndForTheClient)
{
    FreeUnits(2, 1, "allowedamount = 5");
    const TestClient client = company.AddClient();
    bill->SetClient(client, client.AccountLink);
    Line& line = Add(tea, 6, 10);
    EXPECT_REFUSED(bill->MatGrouOfferList->CheckData(), 1368);
    line.SetUnitAmount(5);
    EXPECT_TRUE(bill->MatGrouOfferList->CheckData());
    EXPECT_EQ(Result(), (Figures{{4, 1, 0}}));

    Db.Execute("update pos_offers set poffer_notRepdaycount = 7");
    const int earlier =
        company.Insert("bill", Sql("Client_ID = {}, Movement_Date = curdate() - interval 3 day", client.Id));
    company.Insert("bill_detail", Sql("Bill_ID = {}, bd_pofferid = {}", earlier, offer));
    bill->ReLoadOffers();
    EXPECT_EQ(Result(), (Figures{{5, 0, 0}}));
}

TEST_F(GroupOffer, GiftChoicesAddUpOverTheRows)
{
    const Sql gifts("pcd_gift_matlist = {}", IdList{rice, salt}.ToText());
    FreeUnits(10, 3, gifts);
    FreeUnits(4, 1, gifts);
    // Rows that ask for less than one unit give no whole set, and divide by nothing.
    FreeUnits(0, 2, gifts);
    Offer(Sql("quan_discount = 'Y', pcd_setgift = 'Y', pcd_autosetgift = 'Y', mat_count = 0.5, discountval = 1, {}",
              gifts));
    EXPECT_EQ(Add(tea, 25, 10).GetOfferGiftItems(), (TAvilableOffersArr{{{rice, salt}, 7, Group, 1}}));
    EXPECT_EQ(Result(), (Figures{{25, 0, 0}}));
}

TEST_F(GroupOffer, AnEditAsksNothingAboutTheOtherLines)
{
    FreeUnits(2, 1);
    Line& line = Add(tea, 1, 10);
    bill->EnableWarnings = true;
    const auto statementsOfAnEdit = [&] {
        const auto count = [&] {
            return session.Connection->Query("show session status like 'Questions'")[1].AsInteger();
        };
        const int before = count();
        line.SetUnitAmount(line.UnitTotalAmount() + 3);
        line.SetPrice(line.Price() + 1);
        return count() - before;
    };
    const int alone = statementsOfAnEdit();
    for (int more = 0; more < 40; ++more)
        Add(rice, 2, 8);
    EXPECT_EQ(statementsOfAnEdit(), alone);
}

TEST_F(GroupOffer, GiftLinesShareTheCostOfTheirClassOnce)
{
    session.Options->EffectGiftFroMAtClass = true;
    Add(tea, 10, 4);
    Add(rice, 0, 9).SetUnitGift(1);
    Add(salt, 0, 9).SetUnitGift(1);
    Add(company.AddMaterial({.Class = company.AddClass()}), 1, 7);
    EXPECT_EQ(Table([](const Line& line) { return RoundToDigits(line.costprice(), -2); }),
              (Figures{{3.33}, {3.33}, {3.33}, {7}}));
}

}  // namespace
