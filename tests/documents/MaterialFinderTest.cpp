#include "documents/finder/MaterialFinder.h"

#include "catalogue/BarcodeLayouts.h"
#include "documents/Bill.h"
#include "documents/lines/BillDetail.h"
#include "documents/parts/BillOrigins.h"
#include "support/SessionTest.h"
#include "support/StockLedger.h"

namespace {

class MaterialFinder : public SessionTest
{
protected:
    MaterialFinder()
    {
        Db.Execute(Sql("update material set Material_AName = 'Oil' where Material_ID = {}", ledger.Oil.Id));
        Start();
    }

    void Start(const Sql& typeRules = {}, FinderSetup setup = {}, int user = 1, int branch = -1)
    {
        finder.reset();
        const int type = typeRules.IsEmpty() ? int(Template::SalesBill) : company.AddBillType({.Set = typeRules});
        LoginAs(user, branch);
        bill.emplace(session, type);
        finder.emplace(*bill, setup);
    }

    IdList Find(const MaterialSearch& search)
    {
        finder->GetMats(search);
        IdList materials;
        for (const auto& found : *finder)
            materials << found->Material_ID;
        return materials;
    }

    TFindBillMat& Row(int index = 0) { return finder->GetItem(index); }
    TDc_bill_detail& Line(int index) { return bill->bill_detailsList->GetItem(index); }

    StockLedger ledger{company};
    const int Oil = ledger.Oil;
    const int Grains = company.AddClass({.Father = Template::GeneralClass});
    const TestMaterial Rice = company.AddMaterial({.Name = "Long rice",
                                                   .Class = Grains,
                                                   .SellPrice = 8,
                                                   .Barcode = "111",
                                                   .Units = {{.Name = "Sack", .Factor = 25, .Barcode = "222"}},
                                                   .Set = "Material_Code = '00042', Manufactured_BY = 'Delta'"});
    const TestMaterial RiceOil =
        company.AddMaterial({.Name = "Oil of rice", .SellPrice = 10, .Currency = ledger.Dollar});
    std::optional<TBC_bill> bill;
    std::optional<TFindBillMatList> finder;
};

TEST_F(MaterialFinder, EachWayOfSearchingFindsItsMaterials)
{
    company.AddMaterial({.Name = "Frozen rice", .Set = "mat_isfrez = 'Y'"});
    const QList<std::pair<MaterialSearch, IdList>> cases{
        {{.Text = "RI\\CE\r\n"}, {Rice, RiceOil}},
        {{.Text = "rice", .Text2 = "delta"}, {Rice}},
        {{.Text = "Oil", .SearchBy = {.Name = true}, .TryToMatch = true}, {Oil}},
        {{.Text = "oil", .SearchBy = {.Name = true}, .UseLikeForMatName = false}, {Oil}},
        {{.Text = "00042", .SearchBy = {.Code = true}}, {Rice}},
        {{.Text = "elt",
          .SearchBy = {.Chemical = true,
                       .Percent = true,
                       .Comp = true,
                       .Color = true,
                       .Size = true,
                       .Source = true,
                       .Note = true}},
         {Rice}},
        {{.Text = "' or 1 = 1 -- "}, {}},
        {{.ClassId = Template::GeneralClass, .ExceptMatId = Oil}, {RiceOil}},
        {{.ClassId = Template::GeneralClass, .GetSubClassItems = true, .ExceptMatId = Oil}, {Rice, RiceOil}},
        {{.Matclasslist = {Grains}}, {Rice}},
        {{.Matlist = {Oil, Rice}, .UtEqual = 25}, {Rice}},
        {{.MatGroupId = 5, .MatAlternatCode = "x"}, {}},
        {{.Process_Only = true}, {}},
    };
    for (int index = 0; index < cases.size(); ++index)
        EXPECT_EQ(Find(cases[index].first), cases[index].second) << "case " << index;

    EXPECT_EQ(Find({.Text = "222", .SearchBy = {.Barcode = true, .Code = true}}), IdList{Rice});
    EXPECT_EQ(Row().FUnit_ID, Rice.Units[1]);
    EXPECT_EQ(Row().Ut_Sell_Price, 200);

    finder->SetSearchMatch(TextMatch::StartsWith);
    Start();
    EXPECT_EQ(Find({.Text = "rice", .SearchBy = {.Name = true}}), IdList());
}

TEST_F(MaterialFinder, AnExactHitIsNotLostBehindTheFirstFifty)
{
    for (int count = 0; count < 55; ++count)
        company.AddMaterial({.Name = "Tea 77"});
    const int exact = company.AddMaterial({.Barcode = "77"});
    const IdList found = Find({.Text = "77"});
    EXPECT_EQ(found.size(), 50);
    EXPECT_EQ(found.value(0), exact);
}

TEST_F(MaterialFinder, TheTypeAndTheUserLimitMaterialsAndBalances)
{
    Find({.SpecialItemId = Oil, .GetMatBalance = true});
    EXPECT_EQ(Row().StrBal, 26);
    EXPECT_EQ(Row().AllStrBal, 31);
    ASSERT_EQ(Find({.SpecialItemId = Oil, .UtEqual = 10, .GetMatBalance = true, .ShowAllSotrList = true}).size(), 2);
    EXPECT_EQ(Row(1).FStor_Id, ledger.Van);
    EXPECT_EQ(Row(1).StrBal, 0.5);

    Start("BType_hidemptyitems = 'Y'", {.LoadPicture = true});
    EXPECT_EQ(Find({}), IdList{Oil});
    Start(Sql("BType_specialclasslist = {}, BType_specialmatlist = {}", Grains, Oil));
    EXPECT_EQ(Find({}), IdList({Rice, Oil}));
    Start({}, {}, company.AddUser({.Stores = {ledger.Van}}));
    Find({.SpecialItemId = Oil, .GetMatBalance = true});
    EXPECT_EQ(Row().AllStrBal, 5);

    const int branch = company.AddBranch();
    company.Insert("branch_matprice",
                   Sql("brp_brid = {}, brp_utid = {}, brp_curid = 1, brp_sellprice = 9", branch, Rice.Unit()));
    Start({}, {}, 1, branch);
    Find({.SpecialItemId = Rice});
    EXPECT_EQ(Row().Ut_Sell_Price, 9);
}

// A return offers the units of the side that it returns, a sales return those that are sold and a purchase return those
// that are bought; a return of a named sale offers the unit that the sale sold the material in, at the sale's price.
TEST_F(MaterialFinder, AReturnOffersTheUnitsOfWhatItReturns)
{
    // The rice is sold by the piece and bought by the sack.
    Db.Execute(Sql("update units set Ut_Def = 1 where Ut_Id = {}", Rice.Units[0]));
    Db.Execute(Sql("update units set Ut_Def = 2 where Ut_Id = {}", Rice.Units[1]));
    const auto offered = [&](int type, IdList returned = {}) {
        bill.emplace(session, type);
        for (const int sale : returned)
            bill->BillOriginList->Add(sale);
        finder.emplace(*bill, FinderSetup{});
        Find({.SpecialItemId = Rice});
        IdList units;
        for (const auto& found : *finder)
            units << found->FUnit_ID;
        return units;
    };
    const std::pair<int, int> cases[] = {{Template::SalesBill, Rice.Units[0]},
                                         {Template::SalesReturnBill, Rice.Units[0]},
                                         {Template::PurchaseBill, Rice.Units[1]},
                                         {Template::PurchaseReturnBill, Rice.Units[1]}};
    for (const auto& [type, unit] : cases)
        EXPECT_EQ(offered(type), IdList{unit}) << "bill type " << type;

    ASSERT_TRUE(
        company.NewPurchase(ledger.Supplier, {{.Material = Rice, .Quantity = 5, .Price = 150, .Unit = 1}})->SaveData());
    auto sale = company.NewSale(ledger.Client, {{.Material = Rice, .Quantity = 2, .Price = 190, .Unit = 1}});
    ASSERT_TRUE(sale->SaveData());
    // A type that does not copy the sale's lines prices a found one as the sale priced it.
    Db.Execute(
        Sql("update bill_type set BType_refloadbillitems = 'N' where BType_ID = {}", int(Template::SalesReturnBill)));
    EXPECT_EQ(offered(Template::SalesReturnBill, {sale->bill_id}), IdList{Rice.Units[1]});
    Row().SetWantedAmt(1);
    finder->AddItemsToBillDetails();
    ASSERT_EQ(bill->bill_detailsList->Count(), 1);
    EXPECT_EQ(Line(0).Price(), 190);
}

TEST_F(MaterialFinder, SelectedRowsOutlastASearchAndBecomeLines)
{
    Find({.SpecialItemId = RiceOil});
    Row().SetWantedAmt(3);
    EXPECT_EQ(Find({.Text = "rice"}), IdList({RiceOil, Rice}));
    finder->AddItemsToBillDetails();

    ASSERT_EQ(bill->bill_detailsList->Count(), 1);
    EXPECT_EQ(Line(0).Price(), 20) << "10 dollars";
    EXPECT_EQ(bill->BillTotal(), 60);
    EXPECT_EQ(Find({.Text = "rice", .ClearSelected = true}), IdList({Rice, RiceOil}));

    Start({}, {.SelectOneItem = true});
    Find({});
    Row(0).Select();
    Row(1).Select();
    EXPECT_EQ(finder->GetSelectedMats(), IdList{Row(1).Material_ID});
}

TEST_F(MaterialFinder, AListKeepsItsUnitsAndValuesAndIsAddedOnce)
{
    Find({.SpecialItemId = Rice});
    const TBillMatUnitList units(*bill, Row());
    ASSERT_EQ(units.size(), 2);
    TBillMatList list(session);
    TBillMat& sacks = list.Add(Row());
    sacks.AssginUnit(*units.GetUnit(Rice.Units[1]));
    sacks.Mat_WantedAmt = 2;
    sacks.Material_giftAmount = 1;
    TBillMat& pieces = list.Add();
    pieces.Material_ID = Rice;
    pieces.Mat_WantedAmt = 4;
    pieces.Mat_totalPrice = 30;

    finder->LoadFromBillMatList(list);
    EXPECT_EQ(Line(0).Amount(), 50);
    EXPECT_EQ(Line(0).Mat_Gift(), 25);
    EXPECT_EQ(Line(1).Price(), 7.5);
    EXPECT_EQ(bill->BillTotal(), 430);
    finder->LoadFromBillMatList(list);
    EXPECT_EQ(bill->BillTotal(), 860);
}

TEST_F(MaterialFinder, AComponentFollowsTheQuantityOfItsLine)
{
    Db.Execute(Sql("update units set ut_barcode = '111 333' where Ut_Id = {}", Rice.Unit()));
    Db.Execute(Sql("update material set is_pr = 'Y' where Material_ID = {}", RiceOil.Id));
    SetOption("PosEnableMultiItemBarcode", 1);
    Start();
    Find({.Process_Only = true});
    Row().SetWantedAmt(2);
    finder->AddItemsToBillDetails();
    ASSERT_EQ(Find({.Text = "333", .SearchBy = {.Barcode = true}, .ClearSelected = true}), IdList{Rice});
    Row().SetWantedAmt(6);
    finder->AddItemsToBillDetails(&Line(0));

    Line(0).SetUnitAmount(3);
    ASSERT_EQ(Line(0).ProcessDetails.Count(), 1);
    EXPECT_EQ(Line(0).ProcessDetails[0].Amount(), 9);
    EXPECT_EQ(Line(0).ProcessDetails[0].Material_BarCode(), "333");
}

TEST_F(MaterialFinder, EveryBatchOfALineHasTheClientsDiscount)
{
    Db.Execute(Sql("update material set Material_expired_Date = 'Y' where Material_ID = {}", Rice.Id));
    ledger.Post({.Quantity = 3, .Unit = Rice.Unit(), .Set = "Expire_Date = '2090-01-01'"});
    ledger.Post({.Quantity = 9, .Unit = Rice.Unit(), .Set = "Expire_Date = '2091-01-01'"});
    bill->SetClient(ledger.Client);
    bill->SetClientDiscountPercent(10);
    Find({.SpecialItemId = Rice});
    Row().SetWantedAmt(10);
    finder->AddItemsToBillDetails();

    ASSERT_EQ(bill->bill_detailsList->Count(), 2);
    EXPECT_EQ(Line(0).Amount(), 3);
    EXPECT_EQ(Line(1).Expire_Date(), DateTime::FromDate(2091, 1, 1));
    EXPECT_EQ(bill->BillTotal(), 72);
}

TEST_F(MaterialFinder, LabelsAndSerialNumbersBringTheirValues)
{
    for (const auto& [start, part] : {std::pair("20", BarcodePart::Weight), std::pair("21", BarcodePart::Total)}) {
        const int layout = company.Insert("barcode_groups", Sql("bgroup_startcode = {}", QString(start)));
        for (const auto& [kind, length] : {std::pair(BarcodePart::None, 2), {BarcodePart::MaterialCode, 5}, {part, 3}})
            company.Insert("barcode_combination",
                           Sql("Bc_groupid = {}, bc_type = {}, bc_length = {}", layout, kind, length));
    }
    ledger.Post({.Quantity = 1, .Serial = "SN-9"});
    SetOption("UseSnForMatSearch", 1);
    Start();
    const auto scan = [&](const QString& text) {
        return Find({.Text = text, .SeperateTextForBarcode = true, .TryMatBySn = true, .ClearSelected = true});
    };

    ASSERT_EQ(scan("2000042007"), IdList{Rice});
    EXPECT_EQ(Row().WantedAmt(), 7);
    ASSERT_EQ(scan("2100042020"), IdList{Rice});
    EXPECT_EQ(Row().WantedAmt(), 2.5) << "20 at a price of 8";
    ASSERT_EQ(scan("SN-9"), IdList{Oil});
    EXPECT_EQ(Row().Fm_sn, "SN-9");

    company.AddMaterial({.Name = "Part 00042"});
    EXPECT_EQ(scan("2000042007"), IdList()) << "an ambiguous label is searched as typed";
}

TEST_F(MaterialFinder, EachWantedCombinationMakesALine)
{
    for (const QString name : {"Red", "Green", "Blue"})
        ledger.Post({.Quantity = 6, .Color = company.Insert("mat_specdef", Sql("msd_name = {}", name))});
    Db.Execute("update material set material_forcecolor = 'Y'");
    SetOption("EnabelMultiItemSpecification", 1);
    SetOption("ShowItemSpecInItemSearch", 1);
    Start();
    Find({.SpecialItemId = Oil});
    TFindBillMatSpecList& colours = *Row().GetMatSpecList();
    ASSERT_EQ(colours.size(), 3);
    EXPECT_EQ(colours[0].StorBal, 6);
    colours[0].Amount = 2;
    colours[2].Amount = 5;
    Row().SetWantedAmt(1);
    EXPECT_EQ(Row().WantedAmt(), 7);

    finder->AddItemsToBillDetails();
    ASSERT_EQ(bill->bill_detailsList->Count(), 2);
    EXPECT_EQ(Line(1).color(), "Blue");
    EXPECT_EQ(Line(1).Amount(), 5);
}

}  // namespace
