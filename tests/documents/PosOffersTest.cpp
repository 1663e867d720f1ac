#include "documents/offers/PosOffers.h"

#include "support/SessionTest.h"

namespace {

class PosOffers : public SessionTest
{
protected:
    int AddOffer(int type, const Sql& more = "poffer_brid = 0")
    {
        return company.Insert("pos_offers", Sql("poffer_typeid = {}, poffer_name = 'Spring', {}", type, more));
    }

    TDC_pos_offers offer{session};
};

TEST_F(PosOffers, BoundsAreADayOrATimeOfDay)
{
    const int id = AddOffer(otTotalDisc, R"(poffer_sdate = '2026-03-01', poffer_edate = null,
                                           poffer_stime = '16:00:00', poffer_etime = '20:15:00')");
    offer.LoadPffer(id);
    EXPECT_EQ(offer.poffer_id, id);
    EXPECT_EQ(offer.poffer_name, "Spring");
    EXPECT_EQ(offer.poffer_sdate.ToQDateTime(), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    EXPECT_TRUE(offer.poffer_edate.IsZero());
    EXPECT_EQ(offer.poffer_stime.ToQDateTime().time(), QTime(16, 0));
    EXPECT_EQ(offer.poffer_etime.ToQDateTime().time(), QTime(20, 15));
    EXPECT_EQ(offer.poffer_stime.Date(), offer.poffer_etime.Date()) << "no day of their own";
}

TEST_F(PosOffers, EachTypeLoadsItsOwnLinesAndASecondLoadStartsEmpty)
{
    const int ranges = AddOffer(otTotalDisc);
    company.Insert("posdiscount", Sql("pdis_poffer_id = {}, pdis_FromVal = 100, pdis_ToVal = 500, pdis_per = 5, "
                                      "pdis_curid = 1",
                                      ranges));
    company.Insert("posdiscount", Sql("pdis_poffer_id = {}, pdis_FromVal = 500, pdis_ToVal = 900, pdis_val = 40, "
                                      "pdis_curid = 1",
                                      ranges));
    const int coupons = AddOffer(otPurchaseCoupon);
    company.Insert(
        "pos_voucherdiscount",
        Sql("pvhr_poffer_id = {}, pvhr_FromVal = 50, pvhr_ToVal = 80, pvhr_val = 7.5, pvhr_curid = 1", coupons));
    const int unknown = AddOffer(5);
    company.Insert("posdiscount", Sql("pdis_poffer_id = {}, pdis_curid = 1", unknown));

    offer.LoadPffer(ranges);
    ASSERT_EQ(offer.posdiscountlist.size(), 2);
    EXPECT_EQ(offer.posdiscountlist[0].Percent, 5);
    EXPECT_EQ(offer.posdiscountlist[1].FromVal, 500);
    EXPECT_EQ(offer.posdiscountlist[1].Value, 40);
    EXPECT_FALSE(offer.posdiscountlist[1].Cur_Name.isEmpty());

    offer.LoadPffer(coupons);
    EXPECT_TRUE(offer.posdiscountlist.isEmpty());
    ASSERT_EQ(offer.pos_voucherdiscountList.size(), 1);
    EXPECT_EQ(offer.pos_voucherdiscountList[0].ToVal, 80);
    EXPECT_EQ(offer.pos_voucherdiscountList[0].Value, 7.5);

    offer.LoadPffer(unknown);
    EXPECT_EQ(offer.poffer_typeid, 5);
    EXPECT_TRUE(offer.posdiscountlist.isEmpty() && offer.pos_voucherdiscountList.isEmpty() &&
                offer.pos_conditiondiscountList.isEmpty());

    offer.LoadPffer(987654);
    EXPECT_EQ(offer.poffer_id, 0);
    EXPECT_TRUE(offer.poffer_name.isEmpty());
}

TEST_F(PosOffers, ConditionLinesNameTheirMaterialOrGroupAndTheirGifts)
{
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .Units = {{"Box", 12}}});
    const int rice = company.AddMaterial({.Name = "Rice"});
    const int salt = company.AddMaterial({.Name = "Salt"});
    const int sugar = company.AddMaterial({.Name = "Sugar"});
    const int group = company.Insert("mat_group", "mg_Name = 'Grains', mg_eName = 'Grains'");
    const int id = AddOffer(otAmountDisc);
    const auto line = [&](const Sql& values) {
        company.Insert("pos_conditiondiscount", Sql("pcd_poffer_id = {}, pcd_curid = 1, {}", id, values));
    };
    line(Sql("rec_type = 0, mg_ID = {}, mat_count = 3, discountval = 1, discount_unitid = {}, pcd_setgift = 'Y', "
             "pcd_autosetgift = 'Y', pcd_gift_matlist = {}",
             tea.Units[1], tea.Unit(), QString("%1,%2,x') or ('1'='1,%3").arg(rice).arg(salt).arg(sugar)));
    line(Sql("rec_type = 1, mg_ID = {}, mat_count = 10, pcd_setgift = 'Y', pcd_autosetgift = 'Y'", group));
    line(Sql("rec_type = 1, mg_ID = {}, pcd_setgift = 'N', pcd_autosetgift = 'Y'", group));

    offer.LoadPffer(id);
    const auto& lines = offer.pos_conditiondiscountList;
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].mg_Name, "Tea");
    EXPECT_EQ(lines[0].ut_name, "Box");
    EXPECT_FALSE(lines[0].discount_unitname.isEmpty());
    EXPECT_EQ(lines[0].rec_TypeCap, session.Text(3427_tag));
    EXPECT_EQ(QStringList(lines[0].pcd_gift_matlistCap.split(',')).size(), 3) << lines[0].pcd_gift_matlistCap.toStdString();
    for (const char* name : {"Rice", "Salt", "Sugar"})
        EXPECT_TRUE(lines[0].pcd_gift_matlistCap.contains(name)) << name;
    EXPECT_FALSE(lines[0].pcd_autosetgift) << "a line with gifts to choose";
    EXPECT_TRUE(lines[0].pcd_setgift);

    EXPECT_EQ(lines[1].mg_Name, "Grains");
    EXPECT_EQ(lines[1].ut_name, "-");
    EXPECT_EQ(lines[1].rec_TypeCap, session.Text(4234_tag));
    EXPECT_TRUE(lines[1].pcd_autosetgift);
    EXPECT_FALSE(lines[2].pcd_autosetgift) << "not free";

    EXPECT_EQ(offer.FindItem(group, TDC_pos_conditiondiscount::OfGroup), &lines[1]);
    EXPECT_EQ(offer.FindItem(group, TDC_pos_conditiondiscount::OfUnit), nullptr);
    EXPECT_EQ(offer.FindItem(tea.Units[1], TDC_pos_conditiondiscount::OfUnit), &lines[0]);
}

TEST_F(PosOffers, TheLastOfferIsTheHighestThatTheBranchSees)
{
    EXPECT_EQ(offer.GetLastOfferId(), 0);
    const int branch = company.AddBranch();
    const int other = company.AddBranch();
    const int everywhere = AddOffer(otTotalDisc);
    const int ours = AddOffer(otTotalDisc, Sql("poffer_brid = {}", branch));
    AddOffer(otTotalDisc, Sql("poffer_brid = {}", other));
    LoginAsAdmin(branch);
    EXPECT_EQ(offer.GetLastOfferId(), ours);
    Db.Execute(Sql("delete from pos_offers where poffer_id = {}", ours));
    EXPECT_EQ(offer.GetLastOfferId(), everywhere);
}

}  // namespace
