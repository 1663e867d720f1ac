#include "server/sync/Pocket.h"
#include "core/sql/WorkTables.h"
#include "support/SessionTest.h"

namespace {

constexpr char Square[] = R"({"id": "a", "pnts": [{"lat": 0, "lng": 0}, {"lat": "0", "lng": 10.5},
                                                   {"lat": 10, "lng": 10.5}, {"lat": 10, "lng": 0}]})";

class Pocket : public SessionTest
{
protected:
    Pocket()
    {
        device.Pocket_id = "Van-1";
        device.Pocket_name = "Van";
        device.Bill_type_id = device.Return_type_id = device.Voucher_id = device.Transfer_id = device.stor_id = 1;
        device.Save();
    }

    void AddRoute(const Sql& route, const IdList& clients, const QString& positions)
    {
        const int id = company.Insert("tbl_delways", Sql("dev_id = {}, {}", device.Id, route));
        for (const int client : clients)
            company.Insert("tbl_delwaysdet",
                           Sql("delways_id = {}, delwaysdet_orginid = {}, repdayesids = {}", id, client, positions));
    }

    IdList Clients()
    {
        return Db.SelectIds(
            Sql("select Client_ID from client c where true {} order by 1", device.AddClientCondition("c")));
    }

    TBC_Pocket device{session};
};

TEST_F(Pocket, IsFoundByItsCodeAndKeepsItsEdits)
{
    device.ForeDelway = true;
    device.Setpolygons_lst(QString(R"({"regions": [%1, {"id": "b"}, %1]})").arg(Square));
    device.Save();

    TBC_Pocket loaded(session);
    EXPECT_FALSE(loaded.Load(0, " ") || loaded.Load(0, "other"));
    ASSERT_TRUE(loaded.Load(0, "vAN-1 "));
    EXPECT_EQ(loaded.Id, device.Id);
    EXPECT_EQ(loaded.pocket_uuid, device.pocket_uuid);
    EXPECT_TRUE(loaded.ForeDelway);
    ASSERT_EQ(loaded.Polygons.size(), 1);
    EXPECT_EQ(loaded.Polygons[0].Lng_Arr.join(u' '), "0 10.5 10.5 0");
}

TEST_F(Pocket, RefusesAnIncompleteProfileAndTheDeleteOfAUsedOne)
{
    TBC_Pocket other(session);
    EXPECT_REFUSED(other.Save(), 1481);
    other.Pocket_id = device.Pocket_id;
    EXPECT_REFUSED(other.Save(), 1482);
    other.Pocket_name = "Second";
    EXPECT_REFUSED(other.Save(), 1483);
    other.Bill_type_id = 1;
    EXPECT_REFUSED(other.Save(), 1484);
    other.pocket_type = 1;
    EXPECT_REFUSED(other.Save(), 1487);
    other.pocket_type = 0;
    other.OrderDev = true;
    EXPECT_REFUSED(other.Save(), 1488);
    other.Pocket_id = "Van-2";
    EXPECT_TRUE(other.Save() && other.Delete());

    AddRoute("mdate = '2025-01-01'", {}, {});
    EXPECT_REFUSED(device.Delete(), 1490);
    company.Insert("tarvo_visits", Sql("dev_id = {}", device.Id));
    EXPECT_REFUSED(device.Delete(), 1489);
    EXPECT_EQ(company.Count("tbl_pockets"), 1);
}

TEST_F(Pocket, CyclesRunOnOverNewYear)
{
    const int client = company.AddClient();
    const DateTime monday = DateTime::FromDate(2025, 12, 29);
    const struct
    {
        Sql Route;
        const char* Positions;
        IdList DueDays;  // counted from the start
    } cases[] = {
        {"repeatationmode = 0, edate = '2025-12-31'", "", {0, 1, 2}},
        {"repeatationmode = 1, repcount = 3", "1,2", {0, 1, 3, 4, 6, 7, 9, 10, 12, 13}},
        {"repeatationmode = 1, repcount = 5", "0", {4, 9, 14}},
        {"repeatationmode = 2, repcount = 2", "2,10", {0, 8, 14}},
        {"repeatationmode = 1, repcount = 0", "0,1", {}},
    };
    for (const auto& [route, positions, dueDays] : cases) {
        Db.Execute("delete from tbl_delways");
        AddRoute(Sql("mdate = {}, {}", DateToSql(monday), route), {client}, positions);
        IdList due;
        for (int day = -1; day <= 14; ++day) {
            if (!device.GetDevSchedule(monday.AddDays(day)).IsEmpty())
                due << day;
        }
        EXPECT_EQ(due, dueDays) << qPrintable(route.Text());
    }
}

TEST_F(Pocket, TheDaysWorkTableKeepsTheVisitingOrder)
{
    const int first = company.AddClient(), second = company.AddClient();
    AddRoute("mdate = '2025-01-01'", {second, first}, {});
    WorkTables tables(*session.Connection);
    device.GetDevSchedule(DateTime::FromDate(2025, 6, 1), tables, "Schedule_TEMP");
    EXPECT_EQ(session.Connection->SelectIds("select Client_ID from Schedule_TEMP order by detid"),
              IdList({second, first}));
}

TEST_F(Pocket, ServesTheClientsOfItsGroupsRegionsOrPolygons)
{
    const int grouped = company.AddClient({.Group = 3});
    const int inTown = company.AddClient({.Set = "Client_country = 'Land', Client_city = 'O''Town'"});
    const int inOutline = company.AddClient({.Set = "Client_Latitude = '25', Client_Longitude = '25'"});
    const int inSquare = company.AddClient({.Set = "Client_Latitude = '5', Client_Longitude = '10.25'"});
    company.AddClient({.Set = "Client_country = 'Land', Client_Latitude = '15', Client_Longitude = '5'"});
    Db.Execute(R"(insert into client_address values (1, 0, 0, 'Land', '', ''), (2, 1, 1, 'O''Town', '', ''),
                                                    (3, 1, 1, 'Drawn', '20,20,30,30', '20,30,30,20'))");
    device.client_groups = "all";
    EXPECT_EQ(Clients().size(), 5);

    device.client_groups = "3,5";
    device.regions_lst = "2,3";
    device.Setpolygons_lst(QString(R"({"regions": [%1]})").arg(Square));
    EXPECT_EQ(Clients(), IdList({grouped, inTown, inOutline, inSquare}));

    device.client_groups = "3) or (1";
    EXPECT_THROW(Clients(), EConvertError);
}

TEST_F(Pocket, ServesTheListedMaterialsOfItsClassesAndSubClasses)
{
    const int food = company.AddClass();
    const int oil = company.AddMaterial({.Class = company.AddClass({.Father = food})});
    company.AddMaterial({.Class = food});
    const int soap = company.AddMaterial();
    device.Mat_groups = QString::number(food);
    device.mat_list = IdList({oil, soap}).ToText();
    EXPECT_EQ(Db.SelectIds(Sql("select Material_id from material where true {}", device.AddMatCondition())),
              IdList({oil}));
}

}  // namespace
