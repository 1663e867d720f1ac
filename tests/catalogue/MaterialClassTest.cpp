#include "catalogue/MaterialClass.h"
#include "session/Dc_Functions.h"
#include "support/StockTest.h"

using testing::ElementsAre;

class MaterialClass : public StockTest
{
protected:
    int Coded(const QString& code, int father = 0)
    {
        return company.AddClass({.Father = father, .Set = Sql("Material_Class_Code = {}", code)});
    }
    QString CodeOf(int id)
    {
        return Db.RunSelect(Sql("select Material_Class_Code from material_class where Material_Class_ID = {}", id), "");
    }
    int SonsOf(int id)
    {
        return Db.RunSelect(Sql("select Class_Sons from material_class where Material_Class_ID = {}", id), -1);
    }

    IdList Listed(const ClassFilter& filter)
    {
        TBC_MatClass_List list(session);
        list.get_classes(filter);
        IdList ids;
        for (const auto& card : list)
            ids << card->Class_ID;
        return ids;
    }

    TBC_mat_class card{session};
};

TEST_F(MaterialClass, KeepsItsMembersAndItsFathersCounts)
{
    const int food = Coded("5"), drinks = Coded("6");
    const qint64 start = session.Functions->GetMaxTrnlID();
    card.Clear(true);
    EXPECT_REFUSED(card.SaveData(MyInsert), 4107);
    card.Class_Name = "Mixed";
    EXPECT_REFUSED(card.SaveData(MyInsert), 4106);
    card.Class_Code = "5";
    card.class_type = TBC_mat_class::Distributive;
    EXPECT_REFUSED(card.SaveData(MyInsert), 4105);
    card.SubClasses.AddItem(Template::GeneralClass, 30);
    EXPECT_REFUSED(card.SaveData(MyInsert), 4104);
    card.Class_Father = food;
    card.Class_Code = card.GeneratClassCode(food);
    ASSERT_TRUE(card.SaveData(MyInsert));
    const int id = card.Class_ID;

    card.Load(id);
    card.Class_Father = drinks;
    ASSERT_TRUE(card.SaveData(Myedit));
    card.Load(id);
    EXPECT_EQ(card.SubClasses.at(0).class_Per, 30);
    EXPECT_EQ(SonsOf(food), 0);
    EXPECT_EQ(SonsOf(drinks), 1);
    EXPECT_THAT(Listed({.Changes = {CardChange::Modified, start}}), ElementsAre(id));

    TBC_mat_class father(session);
    father.Load(drinks);
    father.Class_Father = id;
    EXPECT_REFUSED(father.SaveData(Myedit), 4102);
    EXPECT_REFUSED(father.Delete(), 7001);
    EXPECT_REFUSED(Del_MaterialClass(session, Template::GeneralClass), 7002);

    const QString uuid = card.class_uuid;
    EXPECT_TRUE(card.Delete());
    EXPECT_EQ(SonsOf(drinks) + company.Count("class_sons"), 0);
    EXPECT_THAT(TBC_MatClass_List(session).GetDeletedClasses(start), ElementsAre(uuid));
}

TEST_F(MaterialClass, CodesGoOnAsText)
{
    const int father = Coded("01");
    Coded("0101", father);
    Coded("0102", father);
    EXPECT_EQ(stock.GeneratClassCode(father), "0103");
    Coded("0103");
    EXPECT_EQ(stock.GeneratClassCode(father), "0104");
    Coded("4999");
    EXPECT_EQ(stock.GeneratClassCode(0), "5000");
}

TEST_F(MaterialClass, ACodeOfOddLengthRenumbersTheSubtreeWholeOrNotAtAll)
{
    SetOption("ReEncodeMAterial", 1);
    const int food = Coded("5"), second = Coded("78", food), first = Coded("73", food), below = Coded("739", first);
    const int beans = company.AddMaterial({.Class = below});
    const auto saveNew = [&](const QString& name) {
        card.Clear(true);
        card.SetClassExternalEvents([](const QString&, bool) { return true; });
        card.Class_Name = card.Class_Code = name;
        card.Class_Father = food;
        card.SaveData(MyInsert);
    };

    Db.Execute("create trigger no_codes before update on material for each row signal sqlstate '45000'");
    ExpectDatabaseError("user-defined exception");
    EXPECT_THROW(stock.ReEncodeMatClasses(food), EDatabaseError);
    EXPECT_EQ(CodeOf(first), "73");
    Db.Execute("drop trigger no_codes");

    saveNew("100");
    EXPECT_THAT((QStringList{CodeOf(first), CodeOf(second), card.Class_Code, CodeOf(below)}),
                ElementsAre("51", "52", "53", "511"));
    EXPECT_EQ(company.Count("material", Sql("Material_id = {} and Material_code = '511001'", beans)), 1);

    LoginAs(company.AddUser({.Denied = {666}}));
    saveNew("5555");
    EXPECT_EQ(CodeOf(card.Class_ID), "5555");
}

TEST_F(MaterialClass, TheListFiltersAndCarriesEachClassesMaterials)
{
    const int food = company.AddClass({.Set = "Material_Class_index = 2"});
    const int grain = company.AddClass({.Father = food, .Set = "Material_Class_index = 2"});
    const int seed =
        company.AddClass({.Father = grain, .Set = "Material_Class_SellT = 'N', Material_Class_DefStor = 7"});
    const int wheat = company.AddMaterial({.Class = grain});

    EXPECT_THAT(Listed({.ClassFatherId = food}), ElementsAre(grain));
    EXPECT_THAT(Listed({.ClassStorId = 7}), ElementsAre(seed));
    EXPECT_THAT(Listed({.JustSellClass = true, .specialclasslist = {food}}), ElementsAre(food, grain));
    EXPECT_THAT(Listed({.specialMatlist = {wheat}}), ElementsAre(grain, seed));
    EXPECT_THAT(Listed({.GetFatherListForCL = true, .specialMatlist = {wheat}}), ElementsAre(food, grain, seed));

    TBC_MatClass_List list(session), copy(session);
    list.AutoUpdateClassIndex = true;
    list.get_classes({.specialclasslist = {food}}, {.withmaterial = true});
    EXPECT_THAT(
        Db.SelectIds(Sql(
            "select Material_Class_index from material_class where Material_Class_ID >= {} order by Material_Class_ID",
            food)),
        ElementsAre(2, 3, 0));
    copy.Assgin(list);
    EXPECT_EQ(copy.Get(0).matcount(), 0);
    EXPECT_EQ(copy.GetMaterialIndexById(wheat)->unitcount(), 1);
    EXPECT_EQ(copy.ClassesAsJsonObject()[1]["MatList"][0]["Material_id"], wheat);
}

TEST_F(MaterialClass, ARestaurantLimitCountsSalesFromTheNextBillOn)
{
    Db.Execute(Sql("update units set Ut_Def = (Ut_Id = {})", ledger.Box));
    stock.SetResturantmatLimit(ledger.Oil, 1);
    stock.SetResturantmatLimit(ledger.Oil, 12);
    ledger.Post({.Type = Template::SalesBill, .Quantity = 50});
    TBC_MatClass_List list(session);
    list.get_classes({}, {.withmaterial = true});
    list.LoadMatResturantLimit();
    EXPECT_TRUE(list.ChangeMatresturantUsedAmount(ledger.Oil, 60));
    EXPECT_TRUE(list.CheckMAtLimitAvilableAmt(ledger.Oil, 10));
    EXPECT_FALSE(list.CheckMAtLimitAvilableAmt(ledger.Oil, 11));
    EXPECT_TRUE(list.CheckMAtLimitAvilableAmt(rice, 1000));

    const int tooMuch = ledger.Post({.Type = Template::SalesBill, .Quantity = 80});
    EXPECT_EQ(stock.GetResturantMatLimit(ledger.Oil), -10);
    EXPECT_EQ(stock.GetResturantMatLimit(ledger.Oil, {tooMuch}), 70);
    TBC_material& oil = *list.GetMaterialIndexById(ledger.Oil);
    oil.LoadMatResturantLimit();
    EXPECT_EQ(oil.Material_Resturant_RemainAmount, 0);

    // Unposted sales are numbered in tables of their own.
    SetOption("AutoPostPosBills", 0);
    stock.SetResturantmatLimit(ledger.Oil, 1);
    EXPECT_EQ(company.Count("res_matslimit", "rml_frmbillid = 0"), 1);
}
