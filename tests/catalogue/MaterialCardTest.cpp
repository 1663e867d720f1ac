#include "catalogue/MaterialList.h"
#include "session/Dc_Functions.h"
#include "session/MereonRtti.h"
#include "session/writers/CustomFieldWriter.h"
#include "support/StockTest.h"

using testing::ElementsAre;

class MaterialCard : public StockTest
{
protected:
    std::unique_ptr<TBC_material> NewTea()
    {
        auto card = std::make_unique<TBC_material>(session);
        card->Material_Class_ID = Template::GeneralClass;
        card->Material_Class_List = {Template::GeneralClass};
        card->Clear(true);
        card->Material_aname = "Tea";
        card->Funits.AddItem({{.Ut_Sell_Price = 2.5, .Ut_BuyPrice = 2}, 0, 0, "Bag"});
        card->Funits.AddItem({.Ut_Name = "Box", .Ut_Equal = 20, .ut_barcode = "620"});
        return card;
    }

    static IdList Ids(const TDC_material_List& list)
    {
        IdList ids;
        for (const auto& material : list)
            ids << material->Material_id;
        return ids;
    }
};

TEST_F(MaterialCard, IsSavedEditedCopiedAndDeletedWithAllItsParts)
{
    insup_custom_fields(session, {.FieldName = "shelf", .Name = "Shelf", .DefVal = "A1", .Length = 10});
    SetOption("SAveMPicInDB", 1);
    const int drinks = company.AddClass();
    const qint64 start = session.Functions->GetMaxTrnlID();
    auto tea = NewTea();
    tea->Material_Class_List << drinks;
    tea->Material_Note = "it's \\ green";
    tea->mat_vatper = 15;
    tea->is_pr = true;
    tea->Process_details.AddItem({rice, rice.Unit(), 0, 0.25});
    QImage picture(600, 200, QImage::Format_RGB32);
    picture.fill(Qt::green);
    tea->SetPicture(picture);
    ASSERT_TRUE(tea->SaveData(MyInsert));

    TBC_material card(session);
    ASSERT_TRUE(card.Load(tea->Material_id, {.withattachment = true, .withPic = true}));
    EXPECT_EQ(card.Material_Note, "it's \\ green");
    EXPECT_EQ(card.mat_vatper, 0) << "it is not subject to VAT";
    EXPECT_EQ(card.Material_Pic->size(), QSize(300, 100));
    EXPECT_THAT(card.MatCustomFieldsVal, ElementsAre("A1"));
    EXPECT_THAT(card.Material_Class_List, ElementsAre(Template::GeneralClass, drinks));
    EXPECT_EQ(card.Process_details.at(0).Material_Ammount, 0.25);
    EXPECT_EQ(TMereonRtti::serialize(card.Funits), TMereonRtti::serialize(tea->Funits));
    EXPECT_EQ(card.mat_unit(0).Ut_Def, UnitDefault::Both);
    EXPECT_EQ(card.mat_unit(1).UT_Order, 2);

    Db.Execute("update material set mat_alternatecode = 'alt'");
    card.Funits.removeLast();
    card.mat_unit(0).Ut_Sell_Price = 3;
    ASSERT_TRUE(card.SaveData(Myedit));
    EXPECT_EQ(company.Count("units", Sql("Ut_Mat_ID = {}", card.Material_id)), 1);
    EXPECT_EQ(company.Count("material", "mat_alternatecode <> 'alt'"), 0);

    card.InitForRepeat();
    card.Material_aname = "Black tea";
    ASSERT_TRUE(card.SaveData(MyInsert));
    EXPECT_NE(card.Material_code, tea->Material_code);
    EXPECT_EQ(company.Count("units", "Ut_Sell_Price = 3"), 2);

    TDC_material_List list(session);
    list.LoadNewMatList(start);
    EXPECT_THAT(Ids(list), ElementsAre(tea->Material_id, card.Material_id));
    list.LoadModfiedMatList(start);
    EXPECT_THAT(Ids(list), ElementsAre(tea->Material_id));

    const QString uuid = card.material_uuid;
    const int id = card.Material_id;
    company.Insert("mat_limits", Sql("ml_matid = {}", id));
    EXPECT_TRUE(card.Delete());
    EXPECT_FALSE(card.Load(id));
    EXPECT_EQ(company.Count("units", Sql("Ut_Mat_ID = {}", id)) + company.Count("mat_limits"), 0);
    EXPECT_THAT(list.LoadDeletedMatList(start), ElementsAre(uuid));
}

TEST_F(MaterialCard, EachBrokenRuleHasItsCode)
{
    SetOption("PosEnableMultiItemBarcode", 1);
    company.AddMaterial({.Barcode = "111 222", .Set = "Material_code = 'taken'"});
    const QList<std::pair<int, void (*)(TBC_material&)>> cases{
        {4201, [](TBC_material& card) { card.Funits.clear(); }},
        {4202, [](TBC_material& card) { card.Material_code = " "; }},
        {4203, [](TBC_material& card) { card.Material_aname.clear(); }},
        {4204, [](TBC_material& card) { card.Material_Class_List.clear(); }},
        {4205, [](TBC_material& card) { card.Material_Min = 1; }},
        {4215, [](TBC_material& card) { card.Cur_Id = 0; }},
        {4207, [](TBC_material& card) { card.Material_code = "taken"; }},
        {4208, [](TBC_material& card) { card.Material_aname = "Rice"; }},
        {4209, [](TBC_material& card) { card.Material_BarCode = "333 222"; }},
        {4210, [](TBC_material& card) { card.mat_unit(0).Ut_BuyPrice = 9; }},
        {4211, [](TBC_material& card) { card.mat_unit(1).Ut_Equal = 0; }},
        {4212, [](TBC_material& card) { card.mat_unit(1).ut_barcode = "111"; }},
        {4212, [](TBC_material& card) { card.mat_unit(0).ut_barcode = "620"; }},
    };
    for (const auto& [code, spoil] : cases) {
        const auto card = NewTea();
        spoil(*card);
        EXPECT_EQ(RefusalCode([&card] { card->SaveData(MyInsert); }), code);
    }
    EXPECT_EQ(company.Count("material", "Material_aname = 'Tea'"), 0);
}

TEST_F(MaterialCard, WhatBillsUseIsProtected)
{
    TBC_material oil(session);
    oil.Load(ledger.Oil);
    oil.mat_unit(1).Ut_Equal = 12;
    EXPECT_REFUSED(oil.SaveData(Myedit), 4213);
    ASSERT_TRUE(oil.SaveData(Myedit, false));
    EXPECT_EQ(stock.GetUtEqual(ledger.Box), 10);
    EXPECT_EQ(oil.Material_Class_ID, Template::GeneralClass) << "it had no class relations";

    oil.Load(ledger.Oil);
    oil.Material_aname = "Renamed";
    oil.Funits.removeLast();
    EXPECT_REFUSED(oil.SaveData(Myedit), 4214);
    EXPECT_REFUSED(oil.SaveData(Myedit, false), 1428);
    EXPECT_EQ(company.Count("material", "Material_aname = 'Renamed'"), 0);
    EXPECT_REFUSED(Del_Unit(session, rice.Unit()), 1428);
    EXPECT_REFUSED(oil.Delete(), 1421);

    oil.Load(ledger.Oil);
    oil.is_pr = true;
    oil.Process_details.AddItem({rice, rice.Unit(), 0, 1});
    ASSERT_TRUE(oil.SaveData(Myedit));
    EXPECT_EQ(company.Count("bill_detail", "Is_Process = 'N'"), 0);
    EXPECT_REFUSED(Del_Material(session, rice), 1420);
    Db.Execute("update bill_detail set Process_Id = Bill_Detail_ID - 1");
    oil.is_pr = false;
    EXPECT_REFUSED(oil.SaveData(Myedit), 4206);
}

TEST_F(MaterialCard, AnUndoneSaveCanBeRepeated)
{
    const auto tea = NewTea();
    {
        Transaction undone(*session.Connection);
        tea->SaveData(MyInsert);
    }
    EXPECT_EQ(tea->Material_id + tea->mat_unit(1).Ut_Id, 0);
    ASSERT_TRUE(tea->SaveData(MyInsert));
    EXPECT_EQ(company.Count("units", Sql("Ut_Mat_ID = {}", tea->Material_id)), 2);

    Del_Material(session, tea->Material_id);
    EXPECT_FALSE(tea->SaveData(Myedit)) << "someone else has deleted it";
}

// A free unit met before the buying unit is held for buying, so that selling goes to another free unit, if any.
TEST_F(MaterialCard, OneUnitIsProposedForEachSide)
{
    const QList<std::pair<IntArray, IntArray>> cases{
        {{1}, {3}},       {{0, 0, 0}, {3, 0, 0}}, {{1, 3, 3}, {0, 3, 0}}, {{1, 1, 1}, {1, 0, 0}},
        {{2, 2}, {2, 1}}, {{1, 0}, {1, 2}},       {{0, 0, 1}, {0, 2, 1}}, {{2, 0, 0}, {2, 0, 1}},
        {{0, 2}, {0, 2}}, {{0, 0, 2}, {1, 0, 2}}, {{0, 2, 0}, {0, 2, 1}}, {{2, 0}, {2, 1}},
    };
    for (const auto& [given, expected] : cases) {
        TDC_mat_units units(session);
        for (const int code : given)
            units.AddItem({.Ut_Name = "Unit", .Ut_Def = code});
        units.CorrectUtDef();
        IntArray codes;
        for (const TBC_mat_unit& unit : units)
            codes << unit.Ut_Def;
        EXPECT_EQ(codes, expected);
    }
}

TEST_F(MaterialCard, TellsItsBalanceAndHowLongAgoItMoved)
{
    UseEnglish();
    Db.Execute(
        Sql("update bill set Movement_Date = curdate() - interval if(Bill_ID = {}, 45, 20) day", ledger.FirstPurchase));
    Db.Execute(
        Sql("update bill set Movement_Date = curdate() - interval 3 day where Bill_ID = {}", ledger.PurchaseReturn));
    TBC_material card(session);
    card.Load(ledger.Oil);
    EXPECT_EQ(card.ItemBalance(), 31);
    EXPECT_EQ(card.material_from(), session.Functions->PeriodToString(45));
    EXPECT_EQ(card.LastBillFrom(-1), session.Functions->PeriodToString(20));
    EXPECT_EQ(card.LastBillFrom(1), session.Functions->PeriodToString(3));
    card.Load(rice);
    EXPECT_EQ(card.material_from(), "");
}

TEST_F(MaterialCard, AListRepairsPositionsAndHidesWhatTheUserMayNotSee)
{
    const int shelf = company.AddClass();
    IdList ids;
    for (const int position : {0, 0, 5, -1})
        ids << company.AddMaterial({.Class = shelf, .Set = Sql("mat_index = {}", position)});
    company.AddMaterial({.Class = shelf, .Set = "mat_isfrez = 'Y'"});
    company.AddMaterial({.Class = shelf, .Level = 9});
    LoginAs(company.AddUser({.Classes = {shelf}}));

    TDC_material_List list(session);
    EXPECT_EQ(TMereonRtti::serialize(list), QJsonObject());
    list.AutoUpdateMatIndex = true;
    list.LoadMatList({}, {.unit_type = UnitChoice::ForSelling});
    EXPECT_EQ(Ids(list), ids);
    EXPECT_EQ(list.MaxMatIndex, 5);
    EXPECT_THAT(Db.SelectIds(Sql("select mat_index from material where Material_id in {} order by Material_id", ids)),
                ElementsAre(0, 1, 5, 2));
    EXPECT_EQ(TMereonRtti::serialize(list)[1]["Funits"][0]["Ut_Name"], "Piece");
    EXPECT_EQ(TDC_material_List::InitUnitQry(session, shelf, {ids[0]}).RecordCount(), 1);
}

TEST_F(MaterialCard, AListComesInPages)
{
    Db.Execute("insert into material (Material_Class_ID) select 1 from seq_1_to_1199");
    TDC_material_List list(session);
    list.LoadMatList({.pagenumber = 3}, {.loadunits = false});
    EXPECT_EQ(list.pagecount(), 3);
    EXPECT_EQ(list.Count(), 201);
}
