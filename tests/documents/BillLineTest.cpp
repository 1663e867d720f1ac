#include "catalogue/Equation.h"
#include "documents/header/BillClient.h"
#include "documents/lines/LineCost.h"
#include "support/LineTest.h"
#include "support/StockLedger.h"

namespace {

class BillLine : public LineTest
{
protected:
    const TestMaterial oil = company.AddMaterial({.SellPrice = 10, .Units = {{"Box", 12, 110}}});
};

TEST_F(BillLine, BothDiscountsAndTheAdditionFollowTheTotal)
{
    session.Options->EnableBillDbDiscount = true;
    Line& line = Add(oil, 10, 10);
    const auto figures = [&] { return Table(&Line::MatDiscount, &Line::MatDiscount2, &Line::MatAdd, &Line::NetPrice); };

    line.Setbd_dicountper2(5);
    line.SetPrice(20);
    EXPECT_EQ(figures(), (Figures{{0, 10, 0, 190}}));
    line.SetMatDiscount(20);
    line.SetMatAdd(4);
    EXPECT_EQ(figures(), (Figures{{20, 9, 4, 175}}));
    line.SetUnitAmount(0);
    EXPECT_EQ(figures(), (Figures{{0, 0, 0, 0}}));
    line.SetUnitAmount(5);
    EXPECT_EQ(figures(), (Figures{{10, 4.5, 2, 87.5}}));
    EXPECT_EQ(bill->BillTotal(), 87.5);
    line.SetTotalPrice(50);
    EXPECT_EQ(line.Price(), 10);
}

TEST_F(BillLine, ARefusedEditKeepsTheValueAndTellsTheScreen)
{
    const int clerk = company.AddUser();
    company.DenyDocumentRights(clerk, 1, Template::SalesBill, {9, 21, 22, 23, 24, 28, 30});
    LoginAs(clerk);
    Line& line = Add(oil, 2, 10);

    Events.clear();
    line.SetPrice(1);
    line.SetTotalPrice(1);
    line.SetMatDiscount(1);
    line.Setbd_dicountper2(1);
    line.SetMatAddPer(1);
    line.SetUnitGift(1);
    line.Setm_length(1);
    line.SetCalcUt_id(1);
    line.SetColorid(1);
    line.Setbd_vatper(1);
    line.SetExpire_Date(Today());
    EXPECT_EQ(Events, (QList<int>{6, 15, 7, 10, 12, 20, 23, 18, 31, 16, 39}));
    EXPECT_EQ(Table(&Line::NetPrice, &Line::Mat_Gift, &Line::m_length, &Line::Colorid), (Figures{{20, 0, 0, 0}}));

    // What is stored is no edit of theirs, and a stored value outweighs the last digit of its percentage.
    const Line& stored =
        Lines().Add({.Price = 100, .Amount = 3, .MatDiscount = 10, .MatAdd = 7, .bd_dicountper = 3.3333333333L});
    EXPECT_EQ(stored.NetPrice(), 297);
}

TEST_F(BillLine, VatIsAddedOrIncludedByPercentageOrByUnit)
{
    session.Options->EnableVat = true;
    Open();
    bill->bill_type->btype_usevat = bill->bill_type->BType_changevatper = true;
    Line& byPercent = Add(oil, 2, 115);
    byPercent.Setbd_vatper(15);
    Line& byUnit = Add(oil, 2, 100, 1);
    byUnit.Mat_VatUsePercent = false;
    byUnit.Setbd_vatper(12);
    byUnit.SetUnitAmount(0);
    byUnit.SetUnitAmount(1);
    byUnit.duplicate();
    EXPECT_EQ(Table(&Line::bd_vatval), (Figures{{34.5}, {6}, {6}}));

    bill->bill_type->btype_usevat = false;
    bill->bill_type->btype_usettc = true;
    bill->CalcBill();
    EXPECT_EQ(Table(&Line::bd_vatval, &Line::bd_vatper), (Figures{{30, 15}, {6, 6}, {6, 6}}));
    byPercent.ClearVat();
    byUnit.ClearVat();
    EXPECT_EQ(Table(&Line::Price, &Line::bd_vatval), (Figures{{100, 0}, {94, 0}, {100, 6}}));
}

TEST_F(BillLine, InsuranceCoversItsShareOfTheNetValue)
{
    const auto [insurer, cover] = company.AddCover({.Account = 5, .Items = {{oil, 20}}});
    Open();
    bill->bill_type->BType_ThereIsINsurance = true;
    Line& line = Add(oil, 2, 50);
    TInsurance& insurance = *bill->InsuranceInfo;

    insurance.Fill_InsuranceInfoRec({.ic_ID = cover, .inscomp_id = insurer});
    EXPECT_EQ(insurance.inscomp_name + '/' + insurance.ic_Name, "Care/Gold");
    EXPECT_EQ(insurance.inscomp_accid, 5);
    insurance.Setic_ID(0);
    insurance.Setic_ID(cover);
    EXPECT_EQ(Table(&Line::bd_insurper, &Line::bd_insurval), (Figures{{20, 20}}));
    line.SetUnitAmount(4);
    EXPECT_EQ(Table(&Line::bd_insurval), (Figures{{40}}));
    EXPECT_EQ(bill->BillTotal(), 160) << "the insurer pays the rest";
    EXPECT_EQ(bill->TotalWithInsur(), 200);

    session.Options->SelectInsurancePerFromBill = true;
    insurance.SetIns_Percent(10);
    EXPECT_EQ(Table(&Line::bd_insurper, &Line::bd_insurval), (Figures{{10, 20}}));
    insurance.Fill_InsuranceInfoRec({});
    EXPECT_EQ(insurance.ic_ID, 0);
    EXPECT_EQ(insurance.inscomp_name, "");
}

TEST_F(BillLine, TheCardsGiftIsEarnedInWholeUnits)
{
    Line& line = Add(oil, 0, 10);
    line.Material_Gift = 1;
    line.Material_Gift_Num = 3;
    for (const auto& [sold, gift] : {std::pair{5, 1}, {9, 3}, {2, 0}}) {
        line.SetUnitAmount(sold);
        EXPECT_EQ(line.UnitGift(), gift) << sold;
    }
}

TEST_F(BillLine, AnotherUnitKeepsTheCountAndTakesItsOwnPrice)
{
    Line& line = Add(oil, 3, 9);
    line.SetUnitGift(1);
    line.Setbd_dicountper(10);
    EXPECT_FALSE(line.SetUnitItem({.Ut_Id = oil.Unit()}));
    EXPECT_TRUE(line.SetUnitItem({.Ut_Id = oil.Units[1], .Ut_Name = "Box", .Ut_Equal = 12}));
    EXPECT_EQ(Table(&Line::Amount, &Line::Mat_Gift, &Line::Price, &Line::NetPrice), (Figures{{36, 12, 110, 297}}));

    const QJsonObject json = line.AsMereonJson();
    EXPECT_EQ(json["quantity"], 3);
    EXPECT_EQ(json["exp_year"], 1899);
    EXPECT_EQ(json["units"].toArray().size(), 2);
    EXPECT_EQ(Lines().BillDetailByObjectId(json["objectid"].toInteger()), &line);
}

TEST_F(BillLine, AFormulaOwnsTheQuantity)
{
    const auto element = [](const char* name) {
        return TQorvanEquationVariable{.VarType = svtElement, .VarName = name};
    };
    const QString area = TQorvanEquation::EquationToString({element("Amount"),
                                                            {.VarType = svtEqual},
                                                            element("m_length"),
                                                            {.VarType = svtExper, .VarName = "*"},
                                                            element("m_width"),
                                                            {.VarType = svtNewEquation},
                                                            element("discount"),
                                                            {.VarType = svtEqual},
                                                            element("m_width"),
                                                            {.VarType = svtNewEquation},
                                                            element("discount2"),
                                                            {.VarType = svtEqual},
                                                            element("m_width")});
    Line& line = Add(oil, 1, 10);
    line.SetCalcUt_id(company.Insert("calcut", Sql("CalcUt_Name = 'm2', CalcUt_Equation = {}", area)));
    line.Setm_length(2.5);
    line.Setm_width(4);
    line.SetUnitAmount(99);
    EXPECT_EQ(Table(&Line::Amount, &Line::NetPrice, &Line::MatDiscount2), (Figures{{10, 96, 0}}));
    EXPECT_EQ(line.Ut_Name(), "m2");
    session.Options->EnableBillDbDiscount = true;
    line.Setm_width(5);
    EXPECT_EQ(Table(&Line::Amount, &Line::NetPrice, &Line::MatDiscount2), (Figures{{12.5, 115, 5}}));
}

TEST_F(BillLine, SerialsGetALineEachWithTheGiftLast)
{
    session.Options->UniqSn = true;
    Open(Template::PurchaseBill);
    Line& line = Add(company.AddMaterial({.Set = "material_hassn = 'Y'"}), 2, 50);
    line.SetUnitGift(1);
    line.LoadSnList({" A ", "B", "C"});
    EXPECT_EQ(Table(&Line::Amount, &Line::Mat_Gift), (Figures{{1, 0}, {1, 0}, {0, 1}}));
    EXPECT_EQ(Lines()[1].GetSnList(), (QStringList{"A", "C"}));
    EXPECT_FALSE(line.Compare(Lines()[1]));
    EXPECT_TRUE(line.Compare(*line.duplicate()));

    // Without unique serials each comes with its own count; a count that is no number is none.
    session.Options->UniqSn = false;
    Lines().Clear();
    Line& batch = Add(company.AddMaterial({.Set = "material_hassn = 'Y'"}), 5, 50);
    batch.LoadSnList({"L1", "L2", "L3"}, {"2", "3", "x"});
    EXPECT_EQ(Table(&Line::Amount, &Line::Mat_Gift), (Figures{{2, 0}, {3, 0}, {0, 0}}));
}

TEST_F(BillLine, ErrorsLeaveWithTheirLine)
{
    Line& line = Add(oil, 1, 10);
    auto part = NewLine(oil, 1);
    Line& component = line.AddProcessDetail(std::move(part));
    TBillDetailsErrorList& errors = Lines().ErrorList;
    errors.AddError(1, 1345, "first", line);
    errors.AddError(1, 1345, "second", line);
    errors.AddError(2, 1354, "price", line);
    errors.AddError(1, 1345, "component", component);
    errors.DeleteBillDetails(line, 2);
    EXPECT_EQ(errors.Count(), 2);
    EXPECT_EQ(errors.FindError(1345, line)->Error_Msg, "second");

    bill->SetClassExternalEvents({.BillEvent = [&](void*, int id) {
        if (id == LineEvent::Deleting)
            Lines().Delete(&line);
    }});
    Lines().Delete(&line, true);
    EXPECT_EQ(errors.Count(), 0);
    EXPECT_EQ(bill->BillTotal(), 0);
}

class Recipe : public BillLine
{
protected:
    // A meal takes half a loaf and two portions of sauce; a portion takes a quarter of a box of oil, which is 3 pieces.
    Recipe()
    {
        Takes(meal, bread, bread.Unit(), 0.5);
        Takes(meal, sauce, sauce.Unit(), 2);
        Takes(sauce, oil, oil.Units[1], 0.25);
    }

    void Takes(int process, int component, int unit, Extended quantity)
    {
        company.Insert("process_details",
                       Sql("Process_ID = {}, Material_Id = {}, Material_Unit_ID = {}, Material_Ammount = {}", process,
                           component, unit, quantity));
    }

    Line& AddMeal(int unit = 0)
    {
        Line& line = Add(meal, 0, 30, unit);
        line.Is_Process = true;
        line.SetDefaultProcessDetails();
        return line;
    }

    const TestMaterial meal = company.AddMaterial({.SellPrice = 30, .Units = {{"Tray", 4}}, .Set = "is_pr = 'Y'"});
    const TestMaterial sauce = company.AddMaterial({.Set = "is_pr = 'Y'"});
    const TestMaterial bread = company.AddMaterial({.Name = "Bread", .SellPrice = 2});
};

TEST_F(Recipe, ComponentsFollowTheQuantityAndTheGift)
{
    Takes(sauce, meal, meal.Unit(), 1);
    Open();
    bill->bill_type->AllowAmountChangePermssion = false;
    Line& line = AddMeal(1);
    line.SetAmount(8);
    EXPECT_EQ(TableOf(line.ProcessDetails, &Line::Amount, &Line::Price), (Figures{{4, 2}, {48, 110}}));

    line.SetUnitGift(1);
    Line& copy = *line.duplicate();
    copy.SetAmount(4);
    EXPECT_EQ(TableOf(copy.ProcessDetails, &Line::Amount), (Figures{{4}, {48}}));
    EXPECT_EQ(Lines().RecordCount(), 6);
}

TEST_F(Recipe, AnswersAndModifiersRaiseThePriceAndLiveInTheNote)
{
    const int answer =
        company.Insert("select_question_det",
                       Sql("sq_id = 1, sqd_mat_ID = {}, sqd_unit_id = {}, sqd_MatQuant = 1, sqd_pricechange = 2",
                           bread.Id, bread.Unit()));
    company.Insert("select_question_mats", Sql("sq_id = 1, sqm_mat_type = 1, sqm_mat_ID = {}", meal.Id));
    const int offered = company.Insert("modifiertemplate", "modifiertemplate_name = 'Extras'");
    const int group = company.Insert("modifiergroup", Sql("modifiergroup_template_id = {}", offered));
    const int cheese =
        company.Insert("modifier", Sql("modifier_group_id = {}, modifier_name = 'Cheese', modifier_price = 3", group));
    Db.Execute(Sql("update material set material_modifiertemplate_id = {} where Material_id = {}", offered, meal.Id));

    Line& line = AddMeal();
    line.SetUnitAmount(1);
    EXPECT_TRUE(line.AddSelectQuestion(answer));
    line.SetDefaultPrice();
    line.SetModifiers({{cheese, 0}}, "hot");
    EXPECT_EQ(line.Acc_Notes(), "Bread\n,Cheese,hot");
    EXPECT_EQ(line.Price(), 35);
    EXPECT_EQ(line.ProcessDetails.Count(), 3);

    line.LoadModifiersFromNotes();
    EXPECT_EQ(line.SelectQuestionArr, IntArray{answer});
    EXPECT_EQ(line.ModifiersArr, (TModifiersArr{{cheese, 0}}));
    line.SetModifiers({}, {});
    EXPECT_EQ(line.Acc_Notes(), "Bread\n");
    EXPECT_EQ(line.Price(), 32);
}

class LineStock : public LineTest
{
protected:
    LineStock() { LoginAsAdmin(); }

    int Receive(int day, Extended quantity, Extended price, const Sql& set = {})
    {
        return ledger.Post({.Day = day, .Quantity = quantity, .Price = price, .Cost = price, .Set = set});
    }

    void ReceiveTwoBatches()
    {
        Db.Execute(Sql("update material set Material_Expired_Date = 'Y' where Material_id = {}", ledger.Oil.Id));
        Receive(1, 5, 4, "Expire_Date = '2040-06-20'");
        Receive(2, 6, 4, "Expire_Date = '2040-01-10'");
    }

    Figures Batches() const
    {
        return Table(&Line::Amount, &Line::Mat_Gift,
                     [](const Line& line) { return line.FHaveExpiraionError ? 0 : line.Expire_Date().Day(); });
    }

    StockLedger ledger{company, false};
};

TEST_F(LineStock, AnIssueIsSplitOverTheBatchesThatExpireFirst)
{
    ReceiveTwoBatches();
    Line& line = Add(ledger.Oil, 4, 10);
    line.SetUnitGift(2);
    EXPECT_EQ(Batches(), (Figures{{4, 2, 10}}));
    line.SetUnitAmount(8);
    EXPECT_EQ(Batches(), (Figures{{6, 0, 10}, {2, 2, 20}}));

    bill->EnableWarnings = true;
    Add(ledger.Oil, 3, 10);
    EXPECT_EQ(Batches(), (Figures{{6, 0, 10}, {2, 2, 20}, {1, 0, 20}, {2, 0, 0}}));
    EXPECT_TRUE(Lines().ErrorList.CheckIfErrorExist(1352, Lines()[3]));
    EXPECT_EQ(line.GetAvilabelAmount(), 4);
}

TEST_F(LineStock, ABoxAcrossTwoBatchesLosesNoPiece)
{
    ReceiveTwoBatches();
    Add(ledger.Oil, 1, 100, 1);
    EXPECT_EQ(Batches(), (Figures{{6, 0, 10}, {4, 0, 20}}));
    EXPECT_EQ(bill->BillTotal(), 100);
}

// A unit change that split the line over the batches is put back as the line was: one line, its batch, its total.
TEST_F(LineStock, ALineSplitByAnotherUnitComesBackWhole)
{
    ReceiveTwoBatches();
    Line& line = Add(ledger.Oil, 4, 10);
    const Figures before = Batches();
    ASSERT_EQ(before, (Figures{{4, 0, 10}}));
    LinesSnapshot snapshot(Lines());
    line.SetUnitItem({.Ut_Id = ledger.Oil.Units[1], .Ut_Name = "Box", .Ut_Equal = 10});
    // Four boxes, of which the stock holds eleven pieces.
    ASSERT_EQ(Batches(), (Figures{{6, 0, 10}, {5, 0, 20}, {29, 0, 0}}));
    EXPECT_EQ(snapshot.Restore().size(), 2);
    EXPECT_EQ(Batches(), before);
    EXPECT_EQ(&Lines()[0], &line);
    EXPECT_EQ(line.Unit_ID(), ledger.Oil.Unit());
    EXPECT_EQ(line.Price(), 10);
    EXPECT_EQ(bill->BillTotal(), 40);
}

TEST_F(LineStock, AChosenBatchMustCoverTheLine)
{
    ReceiveTwoBatches();
    Line& line = Add(ledger.Oil, 4, 10);
    const TBillMatStorList list{{{ledger.Van, "Van", DateTime::FromDate(2041, 1, 7), {}, 4}}, true};
    line.SetStorItem(list.Items[0], list);
    EXPECT_EQ(Table(&Line::Stor_Id), (Figures{{double(ledger.Van)}}));
    EXPECT_EQ(Batches(), (Figures{{4, 0, 7}}));

    line.DoSetAmount(5);
    line.SetStorItem(list.Items[0], list);
    EXPECT_TRUE(line.Expire_Date().IsZero());
    EXPECT_EQ(Messages, QStringList{session.Text(3195_tag)});
}

TEST_F(LineStock, FifoGivesEachBatchItsPriceAndTheGiftOnce)
{
    Receive(1, 4, 3);
    Receive(2, 4, 3.5);
    Receive(3, 5, 4);
    Add(ledger.Oil, 9, 0).SetUnitGift(2);
    Lines().ApplyPriceStrategy(PriceKind::Fifo);
    EXPECT_EQ(Table(&Line::Amount, &Line::Mat_Gift, &Line::Price), (Figures{{4, 0, 3}, {4, 0, 3.5}, {1, 2, 4}}));
}

TEST_F(LineStock, PostingMovesTheBalancesAndTheAverage)
{
    Receive(1, 10, 4);
    const auto post = [&](LineMovement line) {
        line.Key.Material = ledger.Oil;
        return CalcBillDetailCostPrice(session, line);
    };
    // A box of 10 for 30 dollars is 6 a piece: the average of 5 is 25 dollars a box.
    EXPECT_EQ(post({.Amount = 10,
                    .Store_To_ID = ledger.Main,
                    .costprice = 30,
                    .Basis = {ledger.Box, ledger.Dollar, 2},
                    .BType_iO = 1,
                    .effect_avg = true}),
              25);
    EXPECT_EQ(
        post({.Amount = 5, .Mat_Gift = 1, .Store_From_ID = ledger.Main, .Store_To_ID = ledger.Van, .BType_iO = -1}), 5);
    post({.Amount = 2, .Store_To_ID = ledger.Van, .costprice = 9, .BType_iO = 1, .WorkasResturn = true});
    EXPECT_EQ(company.Stock(ledger.Oil, ledger.Main), 14);
    EXPECT_EQ(company.Stock(ledger.Oil, ledger.Van), 8);
}

TEST_F(LineStock, StoredLinesLoadAsTheyAreOrForAnotherBill)
{
    const int stored = ledger.Post({.Type = Template::SalesBill,
                                    .Quantity = 2,
                                    .Price = 100,
                                    .Store = ledger.Van,
                                    .Unit = ledger.Box,
                                    .Set = "Is_Process = 'Y', bd_dicountper = 5, MatDiscount = 10, costprice = 90"});
    const int parent = Db.RunSelect("select max(Bill_Detail_ID) from bill_detail", 0);
    ledger.Post({.Type = Template::SalesBill, .Quantity = 3, .Price = 11, .Bill = stored});
    ledger.Post({.Type = Template::SalesBill, .Quantity = 5, .Bill = stored, .Set = Sql("Process_Id = {}", parent)});
    const TQuery header =
        Db.Query(Sql("select * from bill join bill_type on BType_ID = Bill_Type_ID where Bill_ID = {}", stored));
    const auto load = [&](LineLoading loading) {
        Lines().Clear();
        Lines().LoadBillDetails(stored, header, loading);
        return Table(&Line::UnitAmount, &Line::Price, &Line::NetPrice, &Line::Stor_Id);
    };
    const double van = ledger.Van;

    Open();
    EXPECT_EQ(load({}), (Figures{{2, 100, 190, van}, {3, 11, 33, 1}}));
    EXPECT_EQ(TableOf(Lines()[0].ProcessDetails, &Line::ProcessDetAmount), (Figures{{0.25}}));
    EXPECT_EQ(load({.JustReload = true, .LoadNetPrice = true}), (Figures{{2, 100, 180, van}, {3, 11, 33, 1}}));

    const LineLoading reference{.JustReload = true, .FillForRefrence = true};
    bill->bill_type->BType_RefLoadPrice = bill->bill_type->BType_ref_useorginstor = false;
    bill->bill_type->BType_RefCond_Storid = ledger.Van;
    bill->bill_type->BType_specialclasslist = "\"1\"";
    EXPECT_EQ(load(reference), (Figures{{2, 110, 220, 1}}));
    // Any one of the conditions lets a line through.
    TDC_bill_type& type = *bill->bill_type;
    type.BType_RefCond_Classid = type.BType_RefCond_CCid = type.BType_RefCond_Colorid = type.BType_RefCond_Sizeid =
        type.BType_RefCond_Sourceid = type.BType_RefCond_Percentid = 999;
    EXPECT_EQ(load(reference).size(), 1u);
    type.BType_RefCond_Storid = 0;
    EXPECT_EQ(load(reference), Figures());
    bill->bill_type->BType_refloadbillitems = false;
    EXPECT_EQ(load(reference), Figures());

    Db.Execute("insert into pos_bill select * from bill; insert into pos_bill_detail select * from bill_detail");
    session.Options->AutoPostPosBills = false;
    session.Options->EnabelMultiItemSpecification = true;
    EXPECT_EQ(load({.FillFromPOsBill = true}).size(), 2u);
}

}  // namespace
