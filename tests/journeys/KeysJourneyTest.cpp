// A delegate with a keyboard: the day's forms take typing, Enter and Escape, and the menus take arrows and Tab, with no
// tap where a key will do.
#include "Grids/QorvanStringGrid.h"
#include "app/clients/ClientGrid.h"
#include "app/documents/bills/BillForm.h"
#include "catalogue/Client.h"
#include "core/IniOption.h"
#include "session/options/Options.h"
#include "support/Bills.h"
#include "support/Books.h"
#include "support/app/HomeTest.h"
#include "touch/Containers.h"
#include "touch/dialogs/PickList.h"

#include <QScreen>

namespace {

// Basmati rice 1 kg at 8.00 a piece: ten earn one free piece.
const TestMaterial Rice{19, {37, 38}};
const QString RiceCode = "6280000000037";

class KeysJourney : public HomeTest
{
protected:
    KeysJourney()
    {
        UseEnglish();
        session.ini_option->SetAutoPrintBill("0");
        session.Options->PosAskB4Print = false;
    }

    int Bonds() { return company.Count("acc_bonds"); }
    Extended LastBondValue()
    {
        return Db.RunSelect(
            "select abs(MM_Val) from acc_moneymoves where MM_Bn_Id = (select max(Bn_Id) from acc_bonds) "
            "order by MM_Id limit 1",
            0.0L);
    }
    static QWidget* Focused(QDialog& window) { return window.focusWidget(); }
};

// The receipt opens with the keys in its amount, and Enter saves it as OK would; Escape leaves a cheque, after asking
// about what was typed.
TEST_F(KeysJourney, AReceiptIsTypedAndSavedWithEnterAndAChequeIsLeftWithEscape)
{
    VisitNextClient();
    const int bonds = Bonds();
    AnswerNextDialog([](QDialog& form) {
        Ui::Type(form, "50");
        EXPECT_EQ(Ui::Find<TQVEdit>(form, "edtBondValue").Text(), "50");
        Ui::Press(form, Qt::Key_Return);
    });
    Ui::Tap(Home(), "btnBond1");
    ASSERT_EQ(Bonds(), bonds + 1);
    EXPECT_AMOUNT(LastBondValue(), 50);

    const int notes = company.Count("paper_note");
    AnswerNextDialog([this](QDialog& form) {
        Ui::Type(form, "C-2207");
        EXPECT_EQ(Ui::Find<TQVEdit>(form, "edt_pn_number").Text(), "C-2207");
        // Leaving asks first, since something was typed; the first answer keeps the form open.
        AnswerNextDialog(Ui::Cancel());
        Ui::Press(form, Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible());
        AnswerNextDialog(Ui::Ok());
        Ui::Press(form, Qt::Key_Escape);
    });
    Ui::Tap(Home(), "btnPaperNote1");
    EXPECT_EQ(company.Count("paper_note"), notes);
    EXPECT_EQ(Bonds(), bonds + 1);
}

// Enter on the gift picker does what its OK does: it gives the gift, and does not merely close.
TEST_F(KeysJourney, EnterOnTheGiftPickerGivesTheGift)
{
    company.NewPurchase(Demo::Supplier, {{Rice, 100, 6.00}})->SaveData();
    VisitNextClient();
    AnswerNextDialog([this](QDialog& dialog) {
        auto& editor = dynamic_cast<TFBill&>(dialog);
        AnswerNextDialog(Ui::Keypad("10"));
        AnswerNextDialog([](QDialog& picker) {
            EXPECT_EQ(picker.objectName(), "frmSelectOfferMats");
            Ui::Press(picker, Qt::Key_Return);
        });
        auto& barcode = Ui::Find<TQVEdit>(editor, "edtBarcode");
        Ui::Fill(barcode, RiceCode);
        Ui::Tap(*barcode.findChild<TQVButton*>());
        Ui::Tap(editor, "BtnPayLater");
        Ui::Tap(editor, "BtnSaveBill");
    });
    Ui::Tap(Home(), "btnBill1");
    EXPECT_AMOUNT(company.Stock(Rice), 100 - 11);
}

// The materials page takes the search as it opens, and Enter runs it.
TEST_F(KeysJourney, TheMaterialSearchTakesTypingAsItsPageOpens)
{
    VisitNextClient();
    AnswerNextDialog([this](QDialog& dialog) {
        auto& editor = dynamic_cast<TFBill&>(dialog);
        Ui::Tap(editor, "BtnAddMats");
        auto& search = Ui::Find<TQVEdit>(editor, "edtMatSearch");
        EXPECT_EQ(search.findChild<QLineEdit*>()->placeholderText(), session.Text(9972_tag)) << "it says how to search";
        Ui::Type(editor, "Basmati");
        EXPECT_EQ(search.Text(), "Basmati");
        Ui::Press(editor, Qt::Key_Return);
        EXPECT_TRUE(search.Text().isEmpty()) << "the search ran and cleared its text";
        EXPECT_EQ(search.findChild<QLineEdit*>()->placeholderText(), "Basmati") << "and still shows what it found";
        Ui::Tap(editor, "BtnMatsCancel");
        // A search adds nothing to the bill, so leaving asks nothing.
        Ui::Tap(editor, "BtnCancel");
    });
    Ui::Tap(Home(), "btnBill1");
}

// Arrows mark an item of a list even after Tab went to Cancel, and Enter then takes the marked item.
TEST_F(KeysJourney, ArrowsAndEnterChooseFromAListAfterTabReachedCancel)
{
    ShowHome();
    AnswerNextDialog([](QDialog& menu) {
        Ui::Press(menu, Qt::Key_Tab);
        EXPECT_EQ(Focused(menu)->objectName(), "BtnCancel");
        Ui::Press(menu, Qt::Key_Down);
        Ui::Press(menu, Qt::Key_Down);
        Ui::Press(menu, Qt::Key_Return);
    });
    EXPECT_EQ(PickFromList({}, {"Arabic", "English", "German"}, -1), 1);

    AnswerNextDialog([](QDialog& menu) { Ui::Press(menu, Qt::Key_Escape); });
    EXPECT_EQ(PickFromList({}, {"Arabic", "English", "German"}, 0), std::nullopt);
}

// The side menu takes the keys while it is open: Tab goes round its items, Escape closes it and gives the focus back.
TEST_F(KeysJourney, TheSideMenuKeepsTheKeysAndClosesOnEscape)
{
    TFrmMain& home = ShowHome();
    auto& drawer = Ui::Find<TQVSplitView>(home, "sv_SideMenu");
    Ui::Tap(home, "BtnMenu");
    ASSERT_TRUE(drawer.Opened());
    // The keys start at the top, and follow the menu down, the custom payment too though it is made last.
    EXPECT_EQ(home.focusWidget()->objectName(), "BtnAddClient");
    Ui::Press(home, Qt::Key_Tab);
    EXPECT_EQ(home.focusWidget()->objectName(), "btnCustomPayment1");
    QSet<QWidget*> visited;
    for (int press = 0; press < 40; ++press) {
        Ui::Press(home, Qt::Key_Tab);
        ASSERT_TRUE(drawer.Drawer().isAncestorOf(home.focusWidget()))
            << "Tab left the menu for " << home.focusWidget()->objectName().toStdString();
        visited << home.focusWidget();
    }
    EXPECT_TRUE(visited.contains(&Ui::Find(home, "btnBackup")));
    Ui::Press(home, Qt::Key_Escape);
    EXPECT_FALSE(drawer.Opened());
    EXPECT_FALSE(drawer.isAncestorOf(home.focusWidget()));
}

// A print's preview takes the program's whole window by itself, as on a device with no window manager; there the
// window is the screen.
TEST_F(KeysJourney, ThePreviewOfAPrintFillsTheProgramsWindow)
{
    session.ini_option->SetAutoPrintBill("1");
    VisitNextClient();
    AnswerNextDialog([this](QDialog& form) {
        Ui::Type(form, "20");
        AnswerNextDialog([this](QDialog& preview) {
            EXPECT_EQ(preview.objectName(), "PrintPreview");
            EXPECT_EQ(preview.geometry(), Home().geometry());
            Ui::Press(preview, Qt::Key_Escape);
        });
        Ui::Press(form, Qt::Key_Return);
    });
    Ui::Tap(Home(), "btnBond1");
}

// The route takes the arrows as it opens: they move the chosen client, and Enter starts the visit as the start button
// does, only at the client whose turn it is.
TEST_F(KeysJourney, ArrowsMoveAlongTheRouteAndEnterStartsTheVisit)
{
    QString first;
    AnswerNextDialog([&](QDialog& screen) {
        const auto& grid = Ui::Find<ClientGrid>(screen, "SGrid");
        const auto listed = [&](int row) { return grid.GetCells(grid.ColByName("colName")->ColIndex(), row); };
        const auto chosen = [&] { return Ui::Find<TQVPanel>(screen, "pnlClientName").Caption(); };
        first = listed(grid.FirstDataRow());
        ASSERT_EQ(chosen(), first);
        Ui::Press(screen, Qt::Key_Down);
        EXPECT_EQ(chosen(), listed(grid.FirstDataRow() + 1));
        Ui::Press(screen, Qt::Key_Return);
        EXPECT_TRUE(screen.isVisible()) << "a client out of turn was visited";
        Ui::Press(screen, Qt::Key_Up);
        EXPECT_EQ(chosen(), first);
        Ui::Press(screen, Qt::Key_Return);
    });
    Ui::Tap(Home(), "btn_Clients");
    ASSERT_TRUE(app.Visit->FOpened);
    EXPECT_EQ(app.Visit->FClient->Client_EName, first);
    EXPECT_EQ(Caption("btnClientName"), first);
}

// The offers turn with the keys whether or not their grid has the focus, towards the next button's side in either
// direction of writing; Escape closes them.
TEST_F(KeysJourney, TheKeysTurnTheOffersTowardsTheNextButton)
{
    Db.Execute("delete from pos_offers");
    Db.Execute(
        "insert into pos_offers (poffer_name, poffer_typeid) values ('Spring', 0), ('Summer', 0), ('Autumn', 0)");
    Db.Execute("insert into posdiscount (pdis_poffer_id, pdis_per, pdis_curid, pdis_FromVal, pdis_ToVal) "
               "select poffer_id, 5, 1, 100, 500 from pos_offers");
    struct Step
    {
        Qt::Key Key;
        int English;
        int Arabic;
    };
    // The page after each key, from the first of three.
    const Step steps[]{{Qt::Key_Right, 2, 1},    {Qt::Key_Left, 1, 2},  {Qt::Key_Left, 1, 3},  {Qt::Key_PageDown, 2, 3},
                       {Qt::Key_PageDown, 3, 3}, {Qt::Key_Right, 3, 2}, {Qt::Key_PageUp, 2, 1}};
    for (const bool arabic : {false, true}) {
        app.SelectLanguage(arabic ? 0 : 1);
        ShowHome();
        AnswerNextDialog([&](QDialog& browser) {
            const auto page = [&] { return Ui::Find<TQVPanel>(browser, "pnlOfferNo1").Caption().toInt(); };
            ASSERT_EQ(page(), 1);
            for (const bool onGrid : {false, true}) {
                if (onGrid) {
                    auto& grid = Ui::Find<TQorvanStringGrid>(browser, "SGrid");
                    Ui::Tap(grid, grid.CellRect(1, grid.FirstDataRow()).center());
                    ASSERT_EQ(browser.focusWidget(), &grid);
                    Ui::Tap(browser, "btnFirst");
                    grid.setFocus();
                }
                for (const Step& step : steps) {
                    Ui::Press(browser, step.Key);
                    EXPECT_EQ(page(), arabic ? step.Arabic : step.English)
                        << (arabic ? "Arabic, " : "English, ") << (onGrid ? "on the grid, " : "")
                        << QKeySequence(step.Key).toString().toStdString();
                }
            }
            Ui::Press(browser, Qt::Key_Escape);
        });
        Ui::Tap(Home(), "btnOffers");
    }
}

}  // namespace
