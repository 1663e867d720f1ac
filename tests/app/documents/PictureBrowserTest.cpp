#include "app/documents/bills/PictureBrowser.h"

#include "app/shared/Figures.h"

#include "documents/Bill.h"
#include "documents/finder/MaterialFinder.h"
#include "documents/lines/BillDetail.h"
#include "documents/lines/BillDetailsList.h"
#include "session/options/Options.h"
#include "support/app/AppTest.h"

#include <QPainter>

namespace {

class PictureBrowser : public AppTest
{
protected:
    PictureBrowser()
    {
        UseEnglish();
        session.Options->showtbunit = true;
        finder.GetMats({.Matlist = {cake, tea, gum}, .GetAllMat = true, .GetMatBalance = true});
        for (const auto& found : finder) {
            const int material = found->Material_ID;
            found->mat_index = material == tea ? 0 : material == cake ? 2 : -1;
            if (material != gum)
                found->Material_Pic = Picture(material == tea ? Qt::darkGreen : Qt::darkRed);
        }
    }

    static QImage Picture(QColor color)
    {
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(color);
        QPainter painter(&picture);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRect(120, 60, 160, 160));
        return picture;
    }

    TFindBillMat& Found(int material)
    {
        for (const auto& found : finder)
            if (found->Material_ID == material)
                return *found;
        throw std::runtime_error("not found");
    }

    // Opens the browser over a screen of that size, to be answered by `answer`, and the dialogs that it opens by
    // `inside`.
    void Browse(const Ui::Answer& answer, const QList<Ui::Answer>& inside = {}, QSize size = Landscape)
    {
        TQVForm back;
        Ui::Show(back, size);
        AnswerNextDialog(answer);
        for (const Ui::Answer& next : inside)
            AnswerNextDialog(next);
        ShowMatImageView(app, bill, finder, selection);
    }

    static QString Caption(QDialog& browser, const char* name) { return Ui::Find<TQVPanel>(browser, name).Caption(); }

    // Press and lift on the large picture, `by` apart.
    static void Swipe(QDialog& browser, QPoint by)
    {
        QWidget& picture = Ui::Find(browser, "imgMat");
        const QPoint from = picture.mapTo(&browser, picture.rect().center());
        QTest::mousePress(browser.windowHandle(), Qt::LeftButton, {}, from);
        QTest::mouseRelease(browser.windowHandle(), Qt::LeftButton, {}, from + by, 50);
        Ui::Settle();
    }

    static constexpr int Sweets = 10;  // a class of the demo company
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .Class = Sweets, .SellPrice = 12.345});
    const TestMaterial tea =
        company.AddMaterial({.Name = "Tea", .Class = Sweets, .SellPrice = 10, .Units = {{"Box", 12}}});
    const TestMaterial gum = company.AddMaterial({.Name = "Gum", .Class = Sweets, .SellPrice = 1});
    TBC_bill bill{session, Template::SalesBill};
    TFindBillMatList finder{bill};
    TBillMatList selection{session};
};

TEST_F(PictureBrowser, ItBrowsesInTheOrderOfTheCellsBySwipesAndTaps)
{
    Browse([&](QDialog& browser) {
        EXPECT_EQ(Caption(browser, "lblMatIndex"), "1 of 3");
        EXPECT_EQ(Caption(browser, "lblMatName"), "  Tea");
        EXPECT_EQ(Caption(browser, "btnPrice"), AmountText(session, 10));
        Swipe(browser, {-50, 0});
        Swipe(browser, {-60, 70});
        EXPECT_EQ(Caption(browser, "lblMatName"), "  Tea") << "too short, or mostly down";
        Swipe(browser, {-120, 10});
        EXPECT_EQ(Caption(browser, "lblMatName"), "  Cake");
        EXPECT_EQ(Caption(browser, "btnPrice"), AmountText(session, Found(cake).Ut_Sell_Price));
        Swipe(browser, {-120, 0});
        Swipe(browser, {-120, 0});
        EXPECT_EQ(Caption(browser, "lblMatIndex"), "3 of 3");
        EXPECT_EQ(Caption(browser, "lblMatName"), "  Gum");
        Swipe(browser, {120, 0});
        EXPECT_EQ(Caption(browser, "lblMatIndex"), "2 of 3");
        Ui::TapCell(Ui::Find<TTochStringGrid>(browser, "TSGMats"), 0);
        EXPECT_EQ(Caption(browser, "lblMatName"), "  Tea");
        Ui::Tap(browser, "QVButton1");
    });
}

// A price reads as the bill's lines and fields read it, at the company's decimals.
TEST_F(PictureBrowser, APriceShowsAtTheCompanysDecimals)
{
    session.Options->roundafet_comma = true;
    session.Options->COUNT_AFTER_COMMA_PRICE = 3;
    session.Options->Format_price_thousand = "#,###,##0.000";
    for (const bool arabic : {false, true}) {
        if (arabic)
            app.SelectLanguage(0);
        Browse([&](QDialog& browser) {
            Swipe(browser, {arabic ? 120 : -120, 0});
            EXPECT_EQ(Caption(browser, "lblMatName"), "  Cake");
            EXPECT_EQ(Caption(browser, "btnPrice"), "12.345");
            Ui::Screenshot(browser, QString("picture-browser-price-%1").arg(arabic ? "ar" : "en"));
            Ui::Tap(browser, "btnClose");
        });
    }
}

TEST_F(PictureBrowser, AnAmountOrUnitChangedLaterReachesTheBill)
{
    const QList<Ui::Answer> prompts{Ui::Pick("Box"), Ui::Keypad("3"), Ui::Keypad("5"), Ui::Pick(0)};
    Browse(
        [&](QDialog& browser) {
            EXPECT_TRUE(Ui::Find(browser, "pnlWantedAmounts").isHidden());
            Ui::Tap(browser, "btnAddMat");
            EXPECT_EQ(Caption(browser, "btnWantedAmount"), "3");
            EXPECT_EQ(Caption(browser, "btnWantedUnit"), "Box");
            EXPECT_EQ(Caption(browser, "btnPrice"), AmountText(session, 120));
            Ui::Screenshot(browser, "picture-browser-selected");
            Ui::Tap(browser, "btnWantedAmount");
            Ui::Tap(browser, "btnWantedUnit");
            EXPECT_EQ(Caption(browser, "btnPrice"), AmountText(session, 10));
            Ui::Tap(browser, "btnClose");
        },
        prompts);
    ASSERT_EQ(selection.Count(), 1);
    const TBillMat& chosen = selection.GetItem(0);
    EXPECT_EQ(chosen.Material_ID, tea.Id);
    EXPECT_EQ(chosen.Mat_WantedAmt, 5);
    EXPECT_EQ(chosen.FUnit_ID, tea.Unit());

    TFindBillMatList adding(bill);
    adding.LoadFromBillMatList(selection);
    ASSERT_EQ(bill.bill_detailsList->Count(), 1);
    EXPECT_EQ(bill.bill_detailsList->GetItem(0).UnitAmount(), 5);
    EXPECT_EQ(bill.bill_detailsList->GetItem(0).FUnit_ID, tea.Unit());
}

TEST_F(PictureBrowser, CancellingAPromptLeavesTheMaterialUnselected)
{
    Found(cake).FCalcUt_id = tea.Units[1];  // counted in pieces
    const QList<Ui::Answer> prompts{Ui::Cancel(), Ui::Pick("Box"), Ui::Cancel(), Ui::Keypad("4")};
    Browse(
        [&](QDialog& browser) {
            Ui::Tap(browser, "btnAddMat");
            EXPECT_TRUE(Ui::Find(browser, "btnAddMat").isVisible()) << "no unit chosen";
            Ui::Tap(browser, "btnAddMat");
            EXPECT_TRUE(Ui::Find(browser, "btnAddMat").isVisible()) << "no amount given";
            Swipe(browser, {-120, 0});
            Ui::Tap(browser, "btnAddMat");
            EXPECT_EQ(Caption(browser, "btnWantedAmount"), "4");
            EXPECT_TRUE(Ui::Find(browser, "btnWantedUnit").isHidden());
            EXPECT_TRUE(Ui::Find(browser, "btnDelMat").isVisible());
            Ui::Tap(browser, "btnClose");
        },
        prompts);
    ASSERT_EQ(selection.Count(), 1);
    EXPECT_EQ(selection.GetItem(0).Material_ID, cake.Id);
    EXPECT_EQ(selection.GetItem(0).Fm_count, 4);
    EXPECT_FALSE(Found(tea).Selected());
}

TEST_F(PictureBrowser, UnselectingDropsEveryCopyOfTheMaterial)
{
    Found(tea).SetWantedAmt(2);
    selection.Add(Found(tea)).Mat_WantedAmt = 2;
    selection.Add(Found(gum)).Mat_WantedAmt = 1;
    selection.Add(Found(tea)).Mat_WantedAmt = 2;
    Browse([&](QDialog& browser) {
        EXPECT_TRUE(Ui::Find(browser, "btnDelMat").isVisible());
        EXPECT_EQ(Caption(browser, "btnWantedAmount"), "2");
        Ui::Tap(browser, "btnDelMat");
        Ui::Tap(browser, "btnClose");
    });
    ASSERT_EQ(selection.Count(), 1);
    EXPECT_EQ(selection.GetItem(0).Material_ID, gum.Id);
}

TEST_F(PictureBrowser, WithoutMaterialsThereIsNothingToSelect)
{
    finder.Clear();
    Browse([&](QDialog& browser) {
        EXPECT_TRUE(Caption(browser, "lblMatIndex").isEmpty());
        EXPECT_FALSE(Ui::Find(browser, "btnAddMat").isEnabled());
        Ui::Tap(browser, "btnClose");
    });
    EXPECT_EQ(selection.Count(), 0);
}

TEST_F(PictureBrowser, ItFitsBothWaysInBothLanguages)
{
    Found(cake).SetWantedAmt(2);
    selection.Add(Found(cake)).Mat_WantedAmt = 2;
    for (const QString language : {"ar", "en"}) {
        app.SelectLanguage(language == "ar" ? 0 : 1);
        for (const QSize size : {Landscape, Portrait})
            Browse(
                [&](QDialog& browser) {
                    Swipe(browser, {browser.isRightToLeft() ? 120 : -120, 0});
                    EXPECT_EQ(Caption(browser, "lblMatIndex").left(1), "2");
                    Ui::Screenshot(browser, QString("picture-browser-%1-%2").arg(language).arg(size.width()));
                    EXPECT_TRUE(QRect({}, size).contains(browser.geometry()));
                    Ui::Tap(browser, "btnClose");
                },
                {}, size);
    }
}

// A price of millions shows whole in the small cells as in the large view, in both languages, where the balance beside
// it needs little room.
TEST_F(PictureBrowser, ALongPriceShowsWholeInTheCells)
{
    for (const int material : {cake.Id, tea.Id, gum.Id})
        Found(material).Ut_Sell_Price = 1234567.89;
    for (const QString language : {"ar", "en"}) {
        app.SelectLanguage(language == "ar" ? 0 : 1);
        Browse([&](QDialog& browser) {
            Ui::Settle();
            // The cells are painted from a template outside the screen, which shows the last cell painted.
            const auto templates = QApplication::topLevelWidgets();
            const auto cell = std::ranges::find(templates, "MatCell_pnlMain", &QWidget::objectName);
            ASSERT_NE(cell, templates.end());
            const auto& price = Ui::Find<TQVPanel>(**cell, "MatCell_btnPrice");
            EXPECT_EQ(price.Caption(), AmountText(session, 1234567.89));
            EXPECT_GE(price.width(), price.sizeHint().width()) << language.toStdString();
            const auto& large = Ui::Find<TQVPanel>(browser, "btnPrice");
            EXPECT_GE(large.width(), large.sizeHint().width()) << language.toStdString();
            Ui::Screenshot(browser, "picture-browser-long-price-" + language);
            Ui::Tap(browser, "btnClose");
        });
    }
}

}  // namespace
