#include "app/documents/bills/GiftPicker.h"

#include "Grids/QorvanStringGrid.h"
#include "documents/Bill.h"
#include "documents/BillType.h"
#include "documents/finder/MaterialFinder.h"
#include "documents/lines/BillDetail.h"
#include "documents/lines/BillDetailsList.h"
#include "documents/offers/GroupOffers.h"
#include "session/options/Options.h"
#include "support/app/AppTest.h"

namespace {

class GiftPicker : public AppTest
{
protected:
    GiftPicker() { UseEnglish(); }

    bool Pick(const IdList& allowed, Extended granted, int group = 0)
    {
        return ShowSelectOfferMats(app, bill, "Tea", {allowed, granted, group, 1}, gifts);
    }

    // The materials and amounts that were chosen, in their order.
    QList<std::pair<int, double>> Chosen() const
    {
        QList<std::pair<int, double>> chosen;
        for (const auto& gift : gifts)
            chosen.append({gift->Material_ID, double(gift->Mat_WantedAmt)});
        return chosen;
    }

    static constexpr int Sweets = 10;  // a class of the demo company

    static TQorvanStringGrid& Grid(QDialog& picker) { return Ui::Find<TQorvanStringGrid>(picker, "SGrid"); }

    static void TapGift(QDialog& picker, int row)
    {
        TQorvanStringGrid& grid = Grid(picker);
        Ui::Tap(grid, grid.CellRect(grid.ColByName("ColGift")->ColIndex(), grid.FirstDataRow() + row).center());
    }

    // Types the gift of a row on the keypad.
    void SetGift(QDialog& picker, int row, const QString& keys)
    {
        AnswerNextDialog(Ui::Keypad(keys));
        TapGift(picker, row);
    }

    static QString Caption(QDialog& picker, const char* name) { return Ui::Find<TQVPanel>(picker, name).Caption(); }

    const TestMaterial rice = company.AddMaterial({.Name = "Rice", .Class = Sweets, .SellPrice = 8});
    const TestMaterial salt = company.AddMaterial({.Name = "Salt", .Class = Sweets, .SellPrice = 2});
    const TestMaterial sugar = company.AddMaterial({.Name = "Sugar", .Class = Sweets, .SellPrice = 3});
    TBC_bill bill{session, Template::SalesBill};
    TBillMatList gifts{session};
};

TEST_F(GiftPicker, TheOnlyAllowedMaterialTakesTheWholeGift)
{
    AnswerNextDialog([&](QDialog& picker) {
        EXPECT_EQ(Grid(picker).DataRowsCount(), 1);
        EXPECT_EQ(Caption(picker, "pnlGiftCount"), "3 of 3");
        EXPECT_EQ(Caption(picker, "btnGiftCount"), "3");
        EXPECT_EQ(Ui::Find<TQVToolBar>(picker, "ToolBar").Caption(), "  Gift (Tea)");
        Ui::Screenshot(picker, "gift-picker-one");
        Ui::Tap(picker, "BtnOk");
    });
    EXPECT_TRUE(Pick({rice}, 3));
    EXPECT_EQ(Chosen(), (QList<std::pair<int, double>>{{rice, 3}}));
}

TEST_F(GiftPicker, SeveralMaterialsMustAddUpToTheGrant)
{
    AnswerNextDialog([&](QDialog& picker) {
        ASSERT_EQ(Grid(picker).DataRowsCount(), 3);
        EXPECT_EQ(Caption(picker, "pnlGiftCount"), "0 of 5");
        AnswerNextDialog(Ui::Message("do not add up"));
        Ui::Tap(picker, "BtnOk");

        SetGift(picker, 0, "4");
        // A gift's keypad has no sign key, and takes no minus from a keyboard either.
        AnswerNextDialog([](QDialog& keypad) {
            EXPECT_FALSE(Ui::Find<QWidget>(keypad, "keySign").isVisible());
            Ui::Type(keypad, "-2");
            Ui::Press(keypad, Qt::Key_Return);
        });
        TapGift(picker, 2);
        EXPECT_EQ(Caption(picker, "pnlGiftCount"), "6 of 5") << "no negative gift";
        SetGift(picker, 2, "1.5");
        EXPECT_EQ(Caption(picker, "pnlGiftCount"), "5.5 of 5");
        AnswerNextDialog(Ui::Message("do not add up"));
        Ui::Tap(picker, "BtnOk");
        EXPECT_TRUE(gifts.Count() == 0);

        SetGift(picker, 2, "1");
        Ui::Screenshot(picker, "gift-picker-several");
        Ui::Tap(picker, "BtnOk");
    });
    EXPECT_TRUE(Pick({rice, salt, sugar}, 5));
    const IdList order{rice, salt, sugar};
    ASSERT_EQ(gifts.Count(), 2);
    EXPECT_EQ(gifts.GetItem(0).Material_ID, order[0]);
    EXPECT_EQ(gifts.GetItem(0).Mat_WantedAmt, 4);
    EXPECT_EQ(gifts.GetItem(1).Material_ID, order[2]);
    EXPECT_EQ(gifts.GetItem(1).Mat_WantedAmt, 1);
}

TEST_F(GiftPicker, CancelOrNothingToGiveAddsNothing)
{
    AnswerNextDialog(Ui::Cancel());
    EXPECT_FALSE(Pick({rice}, 2));
    EXPECT_FALSE(Pick({987654}, 2)) << "no picker opens";
    EXPECT_EQ(gifts.Count(), 0);
}

TEST_F(GiftPicker, AnOfferWithoutAListGivesFromItsGroup)
{
    const int group = company.Insert("mat_group", "mg_Name = 'Grains'");
    for (const int material : {salt.Id, sugar.Id})
        company.Insert("mat_group_det", Sql("mg_ID = {}, mat_ID = {}", group, material));
    AnswerNextDialog([&](QDialog& picker) {
        TQorvanStringGrid& grid = Grid(picker);
        ASSERT_EQ(grid.DataRowsCount(), 2);
        QStringList names;
        for (int row = grid.FirstDataRow(); row <= grid.LastDataRow(); ++row)
            names << grid.GetCells(grid.ColByName("ColMatName")->ColIndex(), row);
        names.sort();
        EXPECT_EQ(names, QStringList({"Salt", "Sugar"}));
        Ui::Tap(picker, "BtnCancel");
    });
    EXPECT_FALSE(Pick({}, 1, group));
}

TEST_F(GiftPicker, EachGroupOfferGrantOpensItsOwnPickerAtSaving)
{
    session.Options->ThereGroupPosConditionDiscount = true;
    bill.bill_type->BType_AppliePOsDiscount = true;
    const int group = company.Insert("mat_group", "mg_Name = 'Teas'");
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .Class = Sweets, .SellPrice = 10});
    company.Insert("mat_group_det", Sql("mg_ID = {}, mat_ID = {}", group, tea.Id));
    const int offer = company.Insert("pos_offers", "poffer_name = 'Spring'");
    const auto row = [&](int required, int free, const IdList& allowed) {
        company.Insert("pos_conditiondiscount",
                       Sql("pcd_poffer_id = {}, rec_type = 1, mg_ID = {}, quan_discount = 'Y', pcd_setgift = 'Y', "
                           "mat_count = {}, discountval = {}, pcd_gift_matlist = {}",
                           offer, group, required, free, allowed.ToText()));
    };
    row(10, 3, {rice, salt});
    row(4, 1, {sugar});
    TFindBillMatList finder(bill);
    finder.GetMats({.Matlist = {tea}});
    finder.GetItem(0).SetWantedAmt(25);
    finder.AddItemsToBillDetails();

    gifts.Add().Material_ID = tea;  // what an earlier step left
    AnswerNextDialog([&](QDialog& picker) {
        EXPECT_EQ(Caption(picker, "pnlGiftCount"), "0 of 6");
        TapGift(picker, 1);
        Ui::Tap(picker, "BtnOk");
    });
    AnswerNextDialog(Ui::Keypad("6"));
    AnswerNextDialog([&](QDialog& picker) {
        EXPECT_EQ(Caption(picker, "pnlGiftCount"), "1 of 1");
        Ui::Tap(picker, "BtnOk");
    });
    EXPECT_TRUE(CheckGroupOffers(app, bill, gifts));
    EXPECT_EQ(gifts.Count(), 2);
    EXPECT_EQ(gifts.GetItem(1).Material_ID, sugar.Id);
    EXPECT_EQ(gifts.GetItem(1).Mat_WantedAmt, 1);
    EXPECT_EQ(gifts.GetItem(0).Mat_WantedAmt, 6);
    EXPECT_FALSE(bill.DisableGroupOfferGiftAmtCalc);

    AnswerNextDialog(Ui::Cancel());
    AnswerNextDialog(Ui::Cancel());
    EXPECT_FALSE(CheckGroupOffers(app, bill, gifts));
    EXPECT_EQ(gifts.Count(), 0);

    // Gifts that the bill already gives, as after a refused save, are not granted a second time.
    bill.DisableGroupOfferGiftAmtCalc = true;
    TFindBillMatList given(bill);
    given.GetMats({.Matlist = {salt, sugar}});
    for (int index = 0; index < given.Count(); ++index)
        given.GetItem(index).SetWantedAmt(1);
    given.AddItemsToBillDetails();
    for (const auto& line : *bill.bill_detailsList)
        if (line->Material_ID != tea.Id)
            line->SetUnitGift(line->Material_ID == salt.Id ? 2 : 1);
    AnswerNextDialog([&](QDialog& picker) {
        EXPECT_EQ(Caption(picker, "pnlGiftCount"), "0 of 4");
        Ui::Tap(picker, "BtnCancel");
    });
    EXPECT_FALSE(CheckGroupOffers(app, bill, gifts));
}

}  // namespace

namespace {

TEST_F(GiftPicker, ItFitsBothWaysInBothLanguages)
{
    for (const QString language : {"ar", "en"}) {
        app.SelectLanguage(language == "ar" ? 0 : 1);
        for (const QSize size : {Landscape, Portrait}) {
            TQVForm back;
            Ui::Show(back, size);
            AnswerNextDialog([&](QDialog& picker) {
                Ui::Screenshot(picker, QString("gift-picker-%1-%2").arg(language).arg(size.width()));
                EXPECT_TRUE(QRect({}, size).contains(picker.geometry()));
                Ui::Tap(picker, "BtnCancel");
            });
            Pick({rice, salt, sugar}, 4);
        }
    }
}

}  // namespace
