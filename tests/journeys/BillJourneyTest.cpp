// A delegate writes a bill during a visit: by scanner, by class and by keypad, then saves, reopens, edits, deletes.
#include "Grids/QorvanStringGrid.h"
#include "app/documents/bills/BillForm.h"
#include "app/lookup/FindFrame.h"
#include "app/shared/Dates.h"
#include "app/shared/Figures.h"
#include "catalogue/Client.h"
#include "core/IniOption.h"
#include "core/ServiceSettings.h"
#include "documents/lines/BillDetail.h"
#include "platform/Folders.h"
#include "reports/printing/QorvanRep.h"
#include "server/EditingList.h"
#include "session/DC_user_Unit.h"
#include "support/ApplicationServer.h"
#include "support/Bills.h"
#include "support/Books.h"
#include "support/app/HomeTest.h"

#include <QBuffer>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>

namespace {

// The first carton-free units of the demo catalogue: a piece of olive oil 500 ml at 12.50 and of olive oil 1 l
// at 22.50.
const QString SmallOil = "6280000000001";
const QString LargeOil = "6280000000003";
const TestMaterial Oil500{1, {1, 2}};
const TestMaterial Oil1000{2, {3, 4}};

class BillJourney : public HomeTest
{
protected:
    BillJourney()
    {
        UseEnglish();
        session.ini_option->SetAutoPrintBill("0");
        // Stock in the device's store, so that nothing asks about selling what is not there.
        auto purchase = company.NewPurchase(Demo::Supplier, {{Oil500, 100, 9.50}, {Oil1000, 100, 17.00}});
        purchase->SaveData();
    }

    // Opens the visit's sales bill and hands the editor to `steps`, which must close it.
    void WithSalesBill(const std::function<void(TFBill&)>& steps)
    {
        AnswerNextDialog([steps](QDialog& dialog) { steps(dynamic_cast<TFBill&>(dialog)); });
        Ui::Tap(Home(), "btnBill1");
    }

    static TQorvanStringGrid& Lines(TFBill& editor) { return Ui::Find<TQorvanStringGrid>(editor, "SGBill"); }

    // As a scanner does it: the code and Enter, then Enter again on the keypad, which offers one.
    void Scan(TFBill& editor, const QString& code)
    {
        auto& barcode = Ui::Find<TQVEdit>(editor, "edtBarcode");
        Ui::Fill(barcode, code);
        AnswerNextDialog([](QDialog& keypad) {
            EXPECT_FALSE(Ui::Find<QWidget>(keypad, "keySign").isVisible()) << "a quantity is never negative";
            Ui::Press(keypad, Qt::Key_Return);
        });
        Ui::Press(barcode, Qt::Key_Return);
        EXPECT_TRUE(barcode.hasFocus()) << "the next code goes where this one went";
    }

    static void TapCell(TFBill& editor, const char* column, int line)
    {
        TQorvanStringGrid& grid = Lines(editor);
        Ui::Tap(grid, grid.CellRect(grid.ColByName(column)->ColIndex(), grid.FirstDataRow() + line).center());
    }

    int Bills() { return company.Count("bill"); }
    int BillEvents() { return company.Count("tarvo_events", Sql("eve_Type = {}", int(VisitEvent::Bill))); }
    Extended Stored(const char* column, int billId)
    {
        return Db.RunSelect(Sql("select {} from bill where Bill_ID = {}", Sql::Trusted(column), billId), 0.0L);
    }
    QList<double> Quantities(int billId)
    {
        QList<double> amounts;
        for (const auto& row :
             Db.Query(Sql("select Amount from bill_detail where Bill_ID = {} order by Bill_Detail_ID", billId)))
            amounts << double(row["Amount"].AsFloat());
        return amounts;
    }
    int LastBill() { return Db.RunSelect("select max(Bill_ID) from bill", 0); }
    // Visits the next client and saves his bill of one small oil, paid later; answers the bill.
    int SellOneOilOnCredit()
    {
        VisitNextClient();
        WithSalesBill([&](TFBill& editor) {
            Scan(editor, SmallOil);
            Ui::Tap(editor, "BtnPayLater");
            Ui::Tap(editor, "BtnSaveBill");
        });
        return LastBill();
    }
};

}  // namespace

TEST_F(BillJourney, AScannerAndTheMaterialCellsFillTheBillThatIsSavedWithItsVisitEvent)
{
    VisitNextClient();
    const int billsBefore = Bills();
    WithSalesBill([&](TFBill& editor) {
        Scan(editor, SmallOil);
        Scan(editor, LargeOil);
        Scan(editor, SmallOil);
        ASSERT_EQ(Lines(editor).DataRowsCount(), 3);

        // A class, then a material of it, with 2 on the keypad.
        Ui::Tap(editor, "BtnAddMats");
        Ui::TapCell(Ui::Find<TTochStringGrid>(editor, "TSGClasses"), 1);
        AnswerNextDialog(Ui::Keypad("2"));
        Ui::TapCell(Ui::Find<TTochStringGrid>(editor, "TSGMats"), 0);
        Ui::Tap(editor, "BtnAddMatsToBill");
        ASSERT_EQ(Lines(editor).DataRowsCount(), 4);

        // The class's line goes, the first is three, the large one gets a gift and a discount.
        AnswerNextDialog(Ui::Pick("Delete the line"));
        TapCell(editor, "ColMatName", 3);
        AnswerNextDialog(Ui::Keypad("3"));
        TapCell(editor, "ColMatAmount", 0);
        AnswerNextDialog(Ui::Keypad("1"));
        TapCell(editor, "ColMatGift", 1);
        AnswerNextDialog(Ui::Keypad("2.5"));
        TapCell(editor, "ColMatDiscount", 1);
        EXPECT_EQ(Lines(editor).DataRowsCount(), 3);
        EXPECT_EQ(Ui::Find<TQVEdit>(editor, "edtTotal").Text(), "72.50");
        Ui::Screenshot(editor, "bill-journey");

        Ui::Tap(editor, "BtnPayLater");
        Ui::Tap(editor, "BtnSaveBill");
    });

    ASSERT_EQ(Bills(), billsBefore + 1);
    const int bill = LastBill();
    // 3 x 12.50 + 22.50 less 2.50 + 12.50, and 15 % VAT on the 70.
    EXPECT_EQ(Quantities(bill), (QList<double>{3, 1, 1}));
    EXPECT_AMOUNT(Stored("Total", bill), 80.50);
    EXPECT_EQ(Db.RunSelect(Sql("select Client_ID from bill where Bill_ID = {}", bill), 0),
              app.Visit->FClient->Client_ID);
    EXPECT_EQ(BillEvents(), 1);
    EXPECT_EQ(app.Visit->GetEventId(VisitEvent::Bill, 1), bill);
    ExpectSoundBooks(Db);
}

// A line without a quantity is named with what it lacks, whether it is the bill's only line or one of several.
TEST_F(BillJourney, ALineWithoutAQuantityIsNamed)
{
    VisitNextClient();
    const int bills = Bills();
    WithSalesBill([&](TFBill& editor) {
        Scan(editor, SmallOil);
        for (const auto& [line, name] : {std::pair{0, "Olive oil 500 ml"}, {1, "Olive oil 1 l"}}) {
            if (line == 1) {
                AnswerNextDialog(Ui::Keypad("2"));
                TapCell(editor, "ColMatAmount", 0);
                Scan(editor, LargeOil);
            }
            AnswerNextDialog(Ui::Keypad("0"));
            TapCell(editor, "ColMatAmount", line);
            AnswerNextDialog(Ui::Message(QString("Line %1 (%2) has no quantity").arg(line + 1).arg(name)));
            Ui::Tap(editor, "BtnSaveBill");
            ASSERT_TRUE(editor.isVisible());
        }
        AnswerNextDialog(Ui::Ok());
        Ui::Tap(editor, "BtnCancel");
    });
    EXPECT_EQ(Bills(), bills);
}

// A code that no item has is said so, with the code, and stays in the barcode field to be mended.
TEST_F(BillJourney, AnUnknownBarcodeIsNamedAndKept)
{
    VisitNextClient();
    WithSalesBill([&](TFBill& editor) {
        auto& barcode = Ui::Find<TQVEdit>(editor, "edtBarcode");
        Ui::Fill(barcode, "6289999");
        Ui::Press(barcode, Qt::Key_Return);
        EXPECT_EQ(Ui::ToastText(), "No item has this barcode or code: 6289999");
        EXPECT_EQ(barcode.Text(), "6289999");
        // The bill holds nothing that leaving would lose.
        Ui::Tap(editor, "BtnCancel");
    });
}

// Fourteen nines on the keypad make a quantity whose total would keep no true cents: the save says the largest.
TEST_F(BillJourney, AQuantityTooLargeToKeepIsRefusedWithTheLargest)
{
    VisitNextClient();
    const int bills = Bills();
    WithSalesBill([&](TFBill& editor) {
        Scan(editor, SmallOil);
        AnswerNextDialog(Ui::Keypad("99999999999999"));
        TapCell(editor, "ColMatAmount", 0);
        AnswerNextDialog(Ui::Message("Line 1 (Olive oil 500 ml) has a quantity too large to keep exactly; the largest "
                                     "is 9,999,999,999,999.99"));
        Ui::Tap(editor, "BtnSaveBill");
        ASSERT_TRUE(editor.isVisible());
        AnswerNextDialog(Ui::Ok());
        Ui::Tap(editor, "BtnCancel");
    });
    EXPECT_EQ(Bills(), bills);
}

// A chosen material's cell also shows its amount, and still has room for the whole price and balance.
TEST_F(BillJourney, AChosenMaterialsCellShowsItsWholePriceAndBalance)
{
    VisitNextClient();
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        app.SelectLanguage(language);
        ShowHome();
        WithSalesBill([&](TFBill& editor) {
            Ui::Tap(editor, "BtnAddMats");
            Ui::TapCell(Ui::Find<TTochStringGrid>(editor, "TSGClasses"), 1);
            auto& materials = Ui::Find<TTochStringGrid>(editor, "TSGMats");
            AnswerNextDialog(Ui::Keypad("6"));
            Ui::TapCell(materials, 1);

            // The cell as the grid paints it: the template, filled for the cell and laid out at its size.
            const QWidgetList all = QApplication::allWidgets();
            const auto found = std::ranges::find(all, QString("pnlMatCell"), &QObject::objectName);
            ASSERT_NE(found, all.end());
            QWidget& cell = **found;
            emit materials.InitCellPanel(1);
            cell.setFixedSize(materials.CellRect(1).size());
            for (QLayout* layout : cell.findChildren<QLayout*>())
                layout->activate();
            for (const char* name : {"btnPrice", "btnBalance", "pnlMatAmount"}) {
                const auto& shown = Ui::Find<TQVPanel>(cell, name);
                EXPECT_TRUE(shown.isVisibleTo(&cell)) << name;
                EXPECT_GE(shown.width(), shown.sizeHint().width()) << name << " " << shown.Caption().toStdString();
            }
            // The chosen cell is given up with the materials page, and the bill stays empty.
            Ui::Tap(editor, "BtnMatsCancel");
            Ui::Tap(editor, "BtnCancel");
        });
    }
}

// A material's cell shows its whole price beside or above a balance of many digits, on the small screens of field
// devices in both languages.
TEST_F(BillJourney, AMaterialsCellShowsItsWholePriceBesideALongBalance)
{
    company.NewPurchase(Demo::Supplier, {{Oil500, 1234567.25, 9.50}, {Oil1000, 1234567.25, 17.00}})->SaveData();
    Db.Execute("update units set Ut_Sell_Price = 270 where Ut_Id in (1, 3)");
    VisitNextClient();
    OnSmallScreens([&](const QString& where, QSize) {
        WithSalesBill([&](TFBill& editor) {
            Ui::Tap(editor, "BtnAddMats");
            Ui::TapCell(Ui::Find<TTochStringGrid>(editor, "TSGClasses"), 1);
            auto& materials = Ui::Find<TTochStringGrid>(editor, "TSGMats");
            const QWidgetList all = QApplication::allWidgets();
            const auto found = std::ranges::find(all, QString("pnlMatCell"), &QObject::objectName);
            ASSERT_NE(found, all.end());
            QWidget& cell = **found;
            for (const int index : {0, 1}) {
                emit materials.InitCellPanel(index);
                cell.setFixedSize(materials.CellRect(index).size());
                for (QLayout* layout : cell.findChildren<QLayout*>())
                    layout->activate();
                for (const char* name : {"btnPrice", "btnBalance"}) {
                    const auto& shown = Ui::Find<TQVPanel>(cell, name);
                    EXPECT_TRUE(shown.isVisibleTo(&cell)) << name;
                    EXPECT_GE(shown.width(), shown.sizeHint().width()) << name << " " << shown.Caption().toStdString();
                    EXPECT_TRUE(
                        cell.rect().contains(shown.geometry().translated(shown.parentWidget()->mapTo(&cell, QPoint()))))
                        << name << " outside its cell";
                }
                EXPECT_THAT(Ui::Find<TQVPanel>(cell, "btnBalance").Caption().toStdString(), testing::HasSubstr("1234"));
            }
            // The page is called by the word that its buttons use.
            EXPECT_EQ(Ui::Find<TQVToolBar>(editor, "PnlMatsToolBar").Caption(), session.Text(502_tag));
            if (where.startsWith("en")) {
                EXPECT_EQ(Ui::Find<TQVToolBar>(editor, "PnlMatsToolBar").Caption(), "Items");
            }
            Ui::Screenshot(editor, "materials-" + where);
            Ui::Tap(editor, "BtnMatsCancel");
            Ui::Tap(editor, "BtnCancel");
        });
    });
}

// With the database server gone, a bill's save says so in the user's language and the editor keeps its lines; once
// the server is back, the same button saves it once.
TEST_F(BillJourney, ABillSavedWhileTheDatabaseIsGoneKeepsItsLinesForTheNextTry)
{
    app.SelectLanguage(0);
    ShowHome();
    VisitNextClient();
    const int bills = Bills();
    WithSalesBill([&](TFBill& editor) {
        Scan(editor, LargeOil);
        RestartTestServer({.WhileDown = [&] {
            ExpectServerGone();
            AnswerNextDialog([&](QDialog& message) {
                const QString text = dynamic_cast<TFDialog&>(message).Text;
                EXPECT_TRUE(text == session.Text(7260_tag) || text == session.Text(7282_tag)) << text.toStdString();
                Ui::Tap(message, "BtnOk");
            });
            Ui::Tap(editor, "BtnSaveBill");
            Ui::Settle();
        }});
        ASSERT_TRUE(editor.isVisible());
        EXPECT_EQ(Lines(editor).DataRowsCount(), 1);
        Ui::Tap(editor, "BtnSaveBill");
    });
    EXPECT_EQ(Bills(), bills + 1);
    EXPECT_EQ(BillEvents(), 1);
    ExpectSoundBooks(Db);
}

// With the database server gone, a stored bill's deletion says so in the user's language, in the words of a change
// that did not happen, and the bill stays; once the server is back, it is deleted.
TEST_F(BillJourney, ABillDeletedWhileTheDatabaseIsGoneStaysAndSaysSoInTheUsersWords)
{
    session.user->IsAdmin = true;
    VisitNextClient();
    WithSalesBill([&](TFBill& editor) {
        Scan(editor, LargeOil);
        Ui::Tap(editor, "BtnSaveBill");
    });
    const int bill = LastBill();
    for (const int language : {0, 1}) {
        app.SelectLanguage(language);
        WithSalesBill([&](TFBill& editor) {
            RestartTestServer({.WhileDown = [&] {
                ExpectServerGone();
                // The check that nobody saved the bill meanwhile comes before the question, and meets the gone server.
                AnswerNextDialog(Ui::Message(session.Text(7282_tag)));
                Ui::Tap(editor, "BtnDelBill");
                Ui::Settle();
            }});
            ASSERT_TRUE(editor.isVisible());
            Ui::Tap(editor, "BtnCancel");
        });
        EXPECT_EQ(company.Count("bill", Sql("Bill_ID = {}", bill)), 1);
    }
    WithSalesBill([&](TFBill& editor) {
        AnswerNextDialog(Ui::Ok());
        Ui::Tap(editor, "BtnDelBill");
    });
    EXPECT_EQ(company.Count("bill", Sql("Bill_ID = {}", bill)), 0);
    ExpectSoundBooks(Db);
}

TEST_F(BillJourney, ARefusedSaveKeepsWhatWasTypedAndADoubleTapSavesOnce)
{
    VisitNextClient();
    const int billsBefore = Bills();
    WithSalesBill([&](TFBill& editor) {
        AnswerNextDialog(Ui::Message("no items"));
        Ui::Tap(editor, "BtnSaveBill");
        ASSERT_TRUE(editor.isVisible());
        EXPECT_EQ(Bills(), billsBefore);

        Scan(editor, LargeOil);
        Ui::Fill(Ui::Find<TQVMemo>(editor, "mem_Notes"), "by the back door");
        auto& save = Ui::Find<TQVButton>(editor, "BtnSaveBill");
        save.Click();
        save.Click();
    });
    EXPECT_EQ(Bills(), billsBefore + 1);
    EXPECT_EQ(BillEvents(), 1);
    EXPECT_EQ(Db.RunSelect(Sql("select Notes from bill where Bill_ID = {}", LastBill()), QString()),
              "by the back door");
    ExpectSoundBooks(Db);
}

TEST_F(BillJourney, TheVisitsBillIsReopenedEditedAndDeletedWithItsPaperNote)
{
    VisitNextClient();
    WithSalesBill([&](TFBill& editor) {
        Scan(editor, SmallOil);
        Scan(editor, LargeOil);
        Ui::Tap(editor, "btnPayPaperNote");
        // The cheque starts with the bill's total, in its currency.
        AnswerNextDialog([](QDialog& paper) {
            EXPECT_EQ(Ui::Find<TQVEdit>(paper, "edt_pn_value").FloatValue(), 40.25);
            Ui::Fill(Ui::Find<TQVEdit>(paper, "edt_pn_number"), "C-1001");
            Ui::Tap(paper, "BtnOk");
        });
        Ui::Tap(editor, "BtnSaveBill");
    });
    const int bill = LastBill();
    const int paper = Db.RunSelect(Sql("select pn_id from paper_note where pn_orginid = {}", bill), 0);
    ASSERT_NE(paper, 0);
    EXPECT_EQ(app.Visit->GetEventId(VisitEvent::PaperNote, 1), paper);

    WithSalesBill([&](TFBill& editor) {
        EXPECT_EQ(editor.Mode, TFBill::mEdit);
        ASSERT_EQ(Lines(editor).DataRowsCount(), 2);
        AnswerNextDialog(Ui::Keypad("C4"));
        AnswerNextDialog(Ui::Message("linked payments"));
        TapCell(editor, "ColMatAmount", 1);
        Ui::Tap(editor, "BtnSaveBill");
    });
    EXPECT_EQ(Quantities(bill), (QList<double>{1, 4}));
    EXPECT_EQ(BillEvents(), 1);

    WithSalesBill([&](TFBill& editor) {
        AnswerNextDialog(Ui::Message("delete it?\rSales 1: 117.88"));
        AnswerNextDialog(Ui::Message("paper notes"));
        Ui::Tap(editor, "BtnDelBill");
    });
    EXPECT_EQ(company.Count("bill", Sql("Bill_ID = {}", bill)), 0);
    EXPECT_EQ(company.Count("paper_note", Sql("pn_id = {}", paper)), 0);
    EXPECT_EQ(BillEvents(), 0);
    EXPECT_FALSE(app.Visit->HasBill());
    ExpectSoundBooks(Db);
}

TEST_F(BillJourney, AStoredBillOpensReadOnlyFromTheClientsLastBill)
{
    auto sale = company.NewSale(5, {{Oil500, 2, 12.50}});
    sale->SaveData();
    AnswerNextDialog([](QDialog& dialog) {
        auto& editor = dynamic_cast<TFBill&>(dialog);
        EXPECT_EQ(editor.Mode, TFBill::mView);
        EXPECT_TRUE(Ui::Find(editor, "BtnSaveBill").isHidden());
        EXPECT_TRUE(Ui::Find(editor, "pnlAddMat").isHidden());
        Ui::Tap(editor, "BtnCancel");
    });
    // The clients screen knows the bill, not its type.
    const BillOutcome outcome = ShowBillEditor(app, {.BillId = sale->bill_id, .TypeId = 0, .ViewOnly = true});
    EXPECT_FALSE(outcome.Saved);
    EXPECT_EQ(outcome.BillId, sale->bill_id);
}

// Items go by their Latin names on English screens and prints where they have one, and by their Arabic names on Arabic
// ones and where they have none: in the lines, on the material cells, on the printed bill and when the stored bill
// opens again, for editing or to be read.
TEST_F(BillJourney, ItemsGoByTheNamesOfTheScreensLanguage)
{
    const QString latin = "Cold pressed olive oil 500 ml";
    const QStringList arabicNames = NameTheOils(latin);
    const auto arabic = [&](int material) { return arabicNames.at(material - 1); };
    const auto lineNames = [](TFBill& editor) {
        const TQorvanStringGrid& grid = Lines(editor);
        const int name = grid.ColByName("ColMatName")->ColIndex();
        QStringList names;
        for (int row = grid.FirstDataRow(); row < grid.RowCount(); ++row)
            if (!grid.GetCells(name, row).isEmpty())
                names << grid.GetCells(name, row);
        return names;
    };
    const auto cellNames = [](TFBill& editor) {
        auto& materials = Ui::Find<TTochStringGrid>(editor, "TSGMats");
        const QWidgetList all = QApplication::allWidgets();
        const auto cell = std::ranges::find(all, QString("pnlMatCell"), &QObject::objectName);
        QStringList names;
        for (int index = 0; cell != all.end() && index < materials.Count(); ++index) {
            emit materials.InitCellPanel(index);
            names << Ui::Find<TQVPanel>(**cell, "lblMatName").Caption().trimmed();
        }
        return names;
    };
    // A reader of the PDF may give the words of an Arabic name around a figure in the order in which they stand.
    const auto printedWords = [](const QString& text) {
        static const QRegularExpression marks("[\\x{200e}\\x{200f}\\x{202a}-\\x{202e}\\x{2066}-\\x{2069}]");
        static const QRegularExpression spaces("\\s+");
        return QString(text).replace(marks, " ").split(spaces, Qt::SkipEmptyParts);
    };
    const QString printed = GetProgramDataDir("printed");
    VisitNextClient();
    int rounds = 0;  // the visit's bill, which the second language opens again, gets two lines in each
    for (const bool inArabic : {false, true}) {
        SCOPED_TRACE(inArabic ? "Arabic" : "English");
        app.SelectLanguage(inArabic ? 0 : 1);
        ShowHome();
        const QStringList names{inArabic ? arabic(1) : latin, arabic(2)};
        const auto lines = [&] {
            QStringList all;
            for (int round = 0; round < rounds; ++round)
                all << names;
            return all;
        };
        QDir(printed).removeRecursively();
        WithSalesBill([&](TFBill& editor) {
            Scan(editor, SmallOil);
            Scan(editor, LargeOil);
            ++rounds;
            EXPECT_EQ(lineNames(editor), lines());
            Ui::Screenshot(editor, QString("bill-items-%1").arg(inArabic ? "ar" : "en"));

            Ui::Tap(editor, "BtnAddMats");
            Ui::Tap(editor, "btnAllMats");
            const QStringList cells = cellNames(editor);
            for (const QString& name : names)
                EXPECT_TRUE(cells.contains(name)) << name.toStdString() << " in " << cells.join(" | ").toStdString();
            EXPECT_EQ(cells.contains(arabic(1)), inArabic);
            Ui::Screenshot(editor, QString("bill-item-cells-%1").arg(inArabic ? "ar" : "en"));
            Ui::Tap(editor, "BtnMatsCancel");

            Ui::Tap(editor, "BtnPayLater");
            EXPECT_EQ(Ui::Find<TQVButton>(editor, "BtnPrint").Caption(), inArabic ? "حفظ وطباعة" : "Save and print");
            AnswerNextDialog([](QDialog& preview) {
                Ui::Tap(preview, "btnExport");
                Ui::Tap(preview, "btnClose");
            });
            Ui::Tap(editor, "BtnPrint");
        });
        const QFileInfoList prints = QDir(printed).entryInfoList({"*.pdf"}, QDir::Files);
        ASSERT_EQ(prints.size(), 1);
        QProcess reader;
        reader.start("pdftotext", {prints.first().filePath(), "-"});
        reader.waitForFinished();
        const QString page = QString(reader.readAllStandardOutput());
        const QStringList words = printedWords(page);
        for (const QString& name : names)
            for (const QString& word : printedWords(name))
                EXPECT_TRUE(words.contains(word)) << word.toStdString() << " in " << page.toStdString();
        EXPECT_EQ(page.contains(latin), !inArabic);

        AnswerNextDialog([&](QDialog& dialog) {
            EXPECT_EQ(lineNames(dynamic_cast<TFBill&>(dialog)), lines());
            Ui::Tap(dialog, "BtnCancel");
        });
        ShowBillEditor(app, {.BillId = LastBill(), .TypeId = 0, .ViewOnly = true});
    }
}

// On the small landscape screens of field devices, every figure that the user fills or reads stays whole: on an
// everyday bill, and on one of the largest amounts that a bill can hold (its columns keep 18 digits before the point).
TEST_F(BillJourney, TheSummaryFitsSmallScreensInBothLanguages)
{
    VisitNextClient();
    const QStringList figures{"edtTotal", "edtMatsDisc", "edtBillVat",    "edtDisc",     "edtDiscPercent",
                              "edtAdds",  "edtClear",    "edtPaymentVal", "edtRemaining"};
    const auto checkWhole = [&](TFBill& editor, const QString& where) {
        Ui::Settle();
        for (const QString& name : figures + QStringList{"mem_Notes", "BtnSaveBill", "lblNetTotal", "pnl_AmountSum"}) {
            const auto& field = Ui::Find<QWidget>(editor, name);
            SCOPED_TRACE((name + u' ' + where).toStdString());
            EXPECT_TRUE(field.isVisible());
            EXPECT_EQ(field.visibleRegion().boundingRect(), field.rect()) << "cut off";
        }
        for (const char* footer : {"lblNetTotal", "pnl_AmountSum"}) {
            const auto& label = Ui::Find<QWidget>(editor, footer);
            EXPECT_GE(label.width(), label.sizeHint().width()) << footer << " is squeezed " << where.toStdString();
        }
        for (const QString& name : figures)
            EXPECT_TRUE(Ui::ShowsWholeValue(Ui::Find<TQVEdit>(editor, name)))
                << name.toStdString() << " shows only part of " << Ui::Find<TQVEdit>(editor, name).Text().toStdString()
                << ' ' << where.toStdString();
        Ui::Screenshot(editor, "bill-" + where);
    };
    for (const bool arabic : {false, true}) {
        app.SelectLanguage(arabic ? 0 : 1);
        for (const QSize size : {QSize(1280, 720), QSize(1366, 768)}) {
            ShowHome(size);
            const QString where = QString("%1-%2x%3").arg(arabic ? "ar" : "en").arg(size.width()).arg(size.height());
            WithSalesBill([&](TFBill& editor) {
                Scan(editor, SmallOil);
                Scan(editor, LargeOil);
                checkWhole(editor, where);
                AnswerNextDialog(Ui::Keypad("150"));
                AnswerNextDialog([&](QDialog& dialog) {
                    Ui::Screenshot(dialog, "bill-refused-percent-" + where);
                    Ui::Message(session.Text(3735_tag))(dialog);
                });
                Ui::Tap(editor, "edtDiscPercent");
                // Paid beyond the total of a bill on credit: refused as it is typed.
                Ui::Tap(editor, "BtnPayLater");
                AnswerNextDialog(Ui::Keypad("1000"));
                AnswerNextDialog([&](QDialog& dialog) {
                    Ui::Screenshot(dialog, "bill-overpaid-" + where);
                    Ui::Message(session.Text(4713_tag))(dialog);
                });
                Ui::Tap(editor, "edtPaymentVal");
                EXPECT_EQ(Ui::Find<TQVEdit>(editor, "edtPaymentVal").Text(), "0.00");
                Ui::Screenshot(editor, "bill-overpaid-refused-" + where);
                Ui::Tap(editor, "BtnAddMats");
                Ui::Screenshot(editor, "bill-search-" + where);
                Ui::Tap(editor, "BtnMatsCancel");
                AnswerNextDialog(Ui::Ok());
                Ui::Tap(editor, "BtnCancel");
            });
            WithSalesBill([&](TFBill& editor) {
                Scan(editor, LargeOil);
                AnswerNextDialog(Ui::Keypad("100000000000000"));
                TapCell(editor, "ColMatPrice", 0);
                AnswerNextDialog(Ui::Keypad("7000"));
                TapCell(editor, "ColMatAmount", 0);
                AnswerNextDialog(Ui::Keypad("999999999999999"));
                Ui::Tap(editor, "edtAdds");
                Ui::Tap(editor, "BtnPayLater");
                AnswerNextDialog(Ui::Keypad("123456789012345.67"));
                Ui::Tap(editor, "edtPaymentVal");
                EXPECT_EQ(Ui::Find<TQVEdit>(editor, "edtTotal").Text(), "700,000,000,000,000,000.00");
                // What the user typed comes back in the company's picture.
                EXPECT_EQ(Ui::Find<TQVEdit>(editor, "edtAdds").Text(), "999,999,999,999,999.00");
                EXPECT_EQ(Ui::Find<TQVEdit>(editor, "edtPaymentVal").Text(), "123,456,789,012,345.00");
                checkWhole(editor, where + "-largest");
                // The lines draw their figures smaller rather than run past the grid's edge.
                auto& lines = Ui::Find<TQorvanStringGrid>(editor, "SGBill");
                int right = 0;
                for (const TQorvanGridCol* col : lines.VisibleCols())
                    right = std::max(right, lines.CellRect(col->ColIndex(), lines.FirstDataRow()).right());
                EXPECT_LT(right, lines.viewport()->width()) << "the lines run past the edge " << where.toStdString();
                EXPECT_EQ(lines.horizontalScrollBar()->maximum(), 0) << where.toStdString();
                AnswerNextDialog(Ui::Ok());
                Ui::Tap(editor, "BtnCancel");
            });
        }
    }
}

// The editor in both directions and orientations, with pictures and without; with TARVO_SCREENSHOTS set, a picture of
// each.
TEST_F(BillJourney, LooksRightEverywhere)
{
    session.Options->SAveMPicInDB = true;
    for (int material = 1; material <= 18; ++material) {
        QImage picture(240, 160, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(material * 37 % 360, 90, 200));
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor::fromHsv(material * 37 % 360, 160, 120));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRect(80, 20, 80, 120), 24, 24);
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        picture.save(&buffer, "JPEG");
        Db.Execute(Sql("update material set Material_Pic = {} where Material_id = {}", bytes, material));
    }
    VisitNextClient();
    for (const bool arabic : {false, true}) {
        app.SelectLanguage(arabic ? 0 : 1);
        for (const bool pictures : {false, true}) {
            app.Settings.ShowMatPicts = pictures;
            app.Settings.MatCellHieght = pictures ? 210 : 140;
            app.Settings.MatCellWidth = pictures ? 170 : 150;
            for (const QSize size : {Landscape, Portrait}) {
                ShowHome(size);
                const QString name = QString("bill-%1-%2-%3")
                                         .arg(arabic ? "ar" : "en", size == Landscape ? "landscape" : "portrait",
                                              pictures ? "pictures" : "plain");
                WithSalesBill([&](TFBill& editor) {
                    if (!pictures)
                        Ui::Screenshot(editor, name + "-empty");
                    for (const QString& code : {SmallOil, LargeOil, SmallOil, QString("6280000000061")})
                        Scan(editor, code);
                    if (!pictures)
                        Ui::Screenshot(editor, name);
                    Ui::Tap(editor, "BtnAddMats");
                    Ui::TapCell(Ui::Find<TTochStringGrid>(editor, "TSGClasses"), 1);
                    AnswerNextDialog(Ui::Keypad("6"));
                    Ui::TapCell(Ui::Find<TTochStringGrid>(editor, "TSGMats"), 1);
                    Ui::Screenshot(editor, name + "-materials");
                    Ui::Tap(editor, "BtnMatsCancel");
                    AnswerNextDialog(Ui::Ok());
                    Ui::Tap(editor, "BtnCancel");
                });
            }
        }
    }
}

TEST_F(BillJourney, ASavedBillIsPrintedAtOnceWhenTheSettingsSaySo)
{
    session.ini_option->SetAutoPrintBill("1");
    VisitNextClient();
    WithSalesBill([&](TFBill& editor) {
        Scan(editor, LargeOil);
        AnswerNextDialog([](QDialog& preview) {
            EXPECT_EQ(preview.objectName(), "PrintPreview");
            Ui::Tap(preview, "btnClose");
        });
        Ui::Tap(editor, "BtnSaveBill");
    });
    EXPECT_EQ(BillEvents(), 1);
}

// The save button says what it does: with the settings that print every saved bill it saves and prints, and is the one
// button that does; else it saves, beside the button that saves and prints. No two buttons say the same.
TEST_F(BillJourney, TheSaveButtonSaysWhetherItPrints)
{
    VisitNextClient();
    OnSmallScreens([&](const QString& where, QSize) {
        for (const auto& [setting, save] : {std::pair{"1", 9585_tag}, std::pair{"0", 9982_tag}}) {
            session.ini_option->SetAutoPrintBill(setting);
            WithSalesBill([&](TFBill& editor) {
                const auto& button = Ui::Find<TQVButton>(editor, "BtnSaveBill");
                EXPECT_EQ(button.Caption(), session.Text(save)) << setting;
                EXPECT_GE(button.width(), button.sizeHint().width()) << "cut";
                EXPECT_EQ(Ui::Find(editor, "BtnPrint").isVisible(), setting == std::string("0")) << setting;
                QStringList captions;
                for (const TQVButton* shown : editor.findChildren<TQVButton*>())
                    if (shown->isVisible() && !shown->Caption().isEmpty())
                        captions << shown->Caption();
                EXPECT_EQ(captions.count(session.Text(9585_tag)), 1) << setting << " " << where.toStdString();
                EXPECT_EQ(captions.removeDuplicates(), 0) << setting << " " << where.toStdString();
                if (where.startsWith("en")) {
                    EXPECT_EQ(button.Caption(), setting == std::string("1") ? "Save and print" : "Save");
                }
                Ui::Screenshot(editor, QString("bill-save-%1-%2").arg(setting, where));
                Ui::Tap(editor, "BtnCancel");
            });
        }
    });
}

// Ten pieces of Basmati rice 1 kg earn one free piece, which the delegate chooses; the bill discount comes on top.
TEST_F(BillJourney, AnOffersGiftIsChosenAndABillDiscountTyped)
{
    const TestMaterial rice{19, {37, 38}};
    auto purchase = company.NewPurchase(Demo::Supplier, {{rice, 100, 6.00}});
    purchase->SaveData();
    VisitNextClient();
    WithSalesBill([&](TFBill& editor) {
        AnswerNextDialog(Ui::Keypad("10"));
        AnswerNextDialog([this](QDialog& picker) {
            auto& grid = Ui::Find<TQorvanStringGrid>(picker, "SGrid");
            AnswerNextDialog(Ui::Keypad("1"));
            Ui::Tap(grid, grid.CellRect(grid.ColByName("ColGift")->ColIndex(), grid.FirstDataRow()).center());
            // OK closes the row of buttons, as on every form.
            EXPECT_GT(Ui::Find(picker, "BtnOk").x(), Ui::Find(picker, "BtnCancel").x());
            Ui::Tap(picker, "BtnOk");
        });
        auto& barcode = Ui::Find<TQVEdit>(editor, "edtBarcode");
        Ui::Fill(barcode, "6280000000037");
        Ui::Tap(*barcode.findChild<TQVButton*>());
        AnswerNextDialog(Ui::Keypad("5"));
        Ui::Tap(editor, "edtDisc");
        EXPECT_EQ(Ui::Find<TQVEdit>(editor, "edtDiscPercent").Text(), "6.25");
        // The gift was chosen with the line: the save does not offer it again.
        Ui::Tap(editor, "BtnSaveBill");
    });
    // 10 x 8.00 less 5.00, with 15 % VAT; the free piece is a gift.
    const int bill = LastBill();
    EXPECT_AMOUNT(Stored("Total", bill), 86.25);
    EXPECT_AMOUNT(company.Stock(rice), 100 - 11);
    ExpectSoundBooks(Db);
}

// Whatever entry would take the net total below nothing, or the paid amount of a bill on credit below nothing or beyond
// its total, is taken back as it is typed: the figures on the screen stay those that the save takes.
TEST_F(BillJourney, AnEntryThatTheSaveWouldRefuseIsTakenBackAsItIsTyped)
{
    VisitNextClient();
    WithSalesBill([&](TFBill& editor) {
        const auto shown = [&](const char* name) { return Ui::Find<TQVEdit>(editor, name).Text(); };
        Scan(editor, SmallOil);
        Scan(editor, SmallOil);
        AnswerNextDialog(Ui::Keypad("20"));
        Ui::Tap(editor, "edtDisc");
        Ui::Tap(editor, "BtnPayLater");
        AnswerNextDialog(Ui::Keypad("5"));
        Ui::Tap(editor, "edtPaymentVal");
        const QString net = shown("edtClear");
        const QString remaining = shown("edtRemaining");
        ASSERT_EQ(shown("edtPaymentVal"), "5.00");
        ASSERT_NE(net.toDouble(), 0);

        const QString belowNothing = session.Text(3735_tag);
        const QString overpaid = session.Text(4713_tag);
        struct Entry
        {
            const char* What;
            std::function<void()> Tap;
            const char* Typed;
            QString Message;
        };
        const std::vector<Entry> entries{
            {"a line's quantity", [&] { TapCell(editor, "ColMatAmount", 0); }, "0", belowNothing},
            {"a line's price", [&] { TapCell(editor, "ColMatPrice", 1); }, "1", belowNothing},
            {"a line's discount", [&] { TapCell(editor, "ColMatDiscount", 1); }, "12", belowNothing},
            {"the paid amount", [&] { Ui::Tap(editor, "edtPaymentVal"); }, "1000", overpaid},
            {"a paid amount below nothing", [&] { Ui::Tap(editor, "edtPaymentVal"); }, "5-", session.Text(9541_tag)},
            {"the discount below the paid amount", [&] { Ui::Tap(editor, "edtDisc"); }, "24", overpaid},
        };
        for (const Entry& entry : entries) {
            SCOPED_TRACE(entry.What);
            AnswerNextDialog(Ui::Keypad(entry.Typed));
            AnswerNextDialog(Ui::Message(entry.Message));
            entry.Tap();
            EXPECT_EQ(shown("edtClear"), net);
            EXPECT_EQ(shown("edtRemaining"), remaining);
            EXPECT_EQ(shown("edtPaymentVal"), "5.00");
            EXPECT_EQ(shown("edtDisc"), "20.00");
        }
        EXPECT_EQ(Lines(editor).DataRowsCount(), 2);

        // Paid beyond the total as a cash bill, it does not go on credit.
        Ui::Tap(editor, "BtnPayCash");
        AnswerNextDialog(Ui::Keypad("1000"));
        Ui::Tap(editor, "edtPaymentVal");
        AnswerNextDialog(Ui::Message(overpaid));
        Ui::Tap(editor, "BtnPayLater");
        EXPECT_TRUE(Ui::Find<TQVButton>(editor, "BtnPayCash").Checked());
        AnswerNextDialog(Ui::Keypad("5"));
        Ui::Tap(editor, "edtPaymentVal");
        Ui::Tap(editor, "BtnPayLater");
        EXPECT_EQ(shown("edtRemaining"), remaining);
        Ui::Tap(editor, "BtnSaveBill");
        EXPECT_FALSE(editor.isVisible()) << "the figures shown are saved as they stand";
    });
    const auto stored = company.LoadBill(LastBill());
    EXPECT_AMOUNT(stored->Payment_Val(), 5);
    EXPECT_AMOUNT(stored->BillDiscount(), 20);
    EXPECT_AMOUNT(stored->Remain_Val(), double(stored->BillTotal() - 5));
}

// Deleting a line or changing its unit, where the bill's discount would then take the net total below nothing, is
// taken back at once with the save's words: the line stays, in its unit at its price, and the figures stand.
TEST_F(BillJourney, ALineDeletedOrPutInAnotherUnitBelowTheDiscountIsTakenBack)
{
    VisitNextClient();
    OnSmallScreens([&](const QString& where, QSize) {
        // The last one is saved; the others leave the bill unsaved, so that each begins a new one.
        const bool last = where == "ar-1366x768";
        WithSalesBill([&](TFBill& editor) {
            const auto shown = [&](const char* name) { return Ui::Find<TQVEdit>(editor, name).Text(); };
            const TQorvanStringGrid& grid = Lines(editor);
            const auto cells = [&](int line) {
                QStringList texts;
                for (int col = 0; col < grid.ColCount(); ++col) {
                    if (col != grid.RowNumCol())
                        texts << grid.GetCells(col, grid.FirstDataRow() + line);
                }
                return texts;
            };
            Scan(editor, SmallOil);
            Scan(editor, SmallOil);
            // The first line in cartons, and a discount that leaves 1.00 of the lines' total, and its VAT.
            AnswerNextDialog(Ui::Pick(1));
            TapCell(editor, "ColMatUnit", 0);
            const double total = shown("edtTotal").remove(u',').toDouble();
            ASSERT_GT(total, 30);
            AnswerNextDialog(Ui::Keypad(QString::number(total - 1, 'f', 2)));
            Ui::Tap(editor, "edtDisc");
            const QString net = shown("edtClear");
            ASSERT_GT(net.toDouble(), 0);
            ASSERT_LT(net.toDouble(), 2);
            const QStringList carton = cells(0), piece = cells(1);
            ASSERT_NE(carton, piece);

            const QString belowNothing = session.Text(3735_tag);
            AnswerNextDialog(Ui::Pick(0));
            AnswerNextDialog([&](QDialog& dialog) {
                Ui::Screenshot(dialog, "bill-refused-unit-" + where);
                Ui::Message(belowNothing)(dialog);
            });
            TapCell(editor, "ColMatUnit", 0);
            EXPECT_EQ(cells(0), carton) << "the unit, quantity and price that the line had";
            EXPECT_EQ(shown("edtClear"), net);

            for (const int line : {0, 1}) {
                SCOPED_TRACE(line);
                AnswerNextDialog(Ui::Pick(session.Text(2233_tag)));
                AnswerNextDialog(Ui::Message(belowNothing));
                TapCell(editor, "ColMatName", line);
                EXPECT_EQ(grid.DataRowsCount(), 2);
                EXPECT_EQ(cells(0), carton);
                EXPECT_EQ(cells(1), piece);
                EXPECT_EQ(shown("edtClear"), net);
            }
            Ui::Screenshot(editor, "bill-refused-delete-" + where);
            // Without the discount the line goes, and the bill is saved with the other.
            AnswerNextDialog(Ui::Keypad("0"));
            Ui::Tap(editor, "edtDisc");
            AnswerNextDialog(Ui::Pick(session.Text(2233_tag)));
            TapCell(editor, "ColMatName", 0);
            EXPECT_EQ(grid.DataRowsCount(), 1);
            EXPECT_EQ(cells(0), piece);
            if (!last) {
                AnswerNextDialog(Ui::Ok());
                Ui::Tap(editor, "BtnCancel");
                return;
            }
            Ui::Tap(editor, "BtnSaveBill");
            EXPECT_FALSE(editor.isVisible());
        });
    });
    const auto stored = company.LoadBill(LastBill());
    ASSERT_EQ(stored->bill_detailsList->Count(), 1);
    EXPECT_EQ(stored->bill_detailsList->GetItem(0).Unit_ID(), Oil500.Units[0]);
    ExpectSoundBooks(Db);
}

// A negative discount or addition is refused in the screen's language, each field shows again what the bill kept, and
// the bill is saved with the figures that the fields show.
TEST_F(BillJourney, ANegativeDiscountOrAdditionIsRefusedAndTheFieldsKeepTheirFigures)
{
    VisitNextClient();
    for (const bool arabic : {false, true}) {
        app.SelectLanguage(arabic ? 0 : 1);
        ShowHome();
        const QString language = arabic ? "ar" : "en";
        WithSalesBill([&](TFBill& editor) {
            const auto shown = [&](const char* name) { return Ui::Find<TQVEdit>(editor, name).Text(); };
            const auto refusedWith = [&](const QString& text, const QString& name = "bill-refused-discount-") {
                return [=](QDialog& dialog) {
                    Ui::Screenshot(dialog, name + language);
                    Ui::Message(text)(dialog);
                };
            };
            Scan(editor, SmallOil);
            AnswerNextDialog(Ui::Keypad("-10"));
            AnswerNextDialog(refusedWith(arabic ? "لا يمكن أن يكون الحسم سالباً" : "The discount cannot be negative"));
            Ui::Tap(editor, "edtDisc");
            EXPECT_EQ(shown("edtDisc"), "0.00");
            EXPECT_EQ(shown("edtAdds"), "0.00");

            AnswerNextDialog(Ui::Keypad("2"));
            Ui::Tap(editor, "edtDisc");
            AnswerNextDialog(Ui::Keypad("1"));
            Ui::Tap(editor, "edtAdds");
            AnswerNextDialog(Ui::Keypad("-1"));
            AnswerNextDialog(Ui::Message(arabic ? "لا يمكن أن تكون الإضافة سالبة" : "The addition cannot be negative"));
            Ui::Tap(editor, "edtAdds");
            EXPECT_EQ(shown("edtDisc"), "2.00");
            EXPECT_EQ(shown("edtAdds"), "1.00");
            const QString net = shown("edtClear");
            const QString percent = shown("edtDiscPercent");
            AnswerNextDialog(Ui::Keypad("150"));
            AnswerNextDialog(
                refusedWith(arabic ? "لا يمكن أن يكون إجمالي الفاتورة سالباً" : "The bill's total cannot be negative",
                            "bill-refused-percent-"));
            Ui::Tap(editor, "edtDiscPercent");
            EXPECT_EQ(shown("edtDisc"), "2.00");
            EXPECT_EQ(shown("edtDiscPercent"), percent);
            EXPECT_EQ(shown("edtClear"), net);
            if (!arabic) {
                AnswerNextDialog(Ui::Ok());
                Ui::Tap(editor, "BtnCancel");
                return;
            }
            Ui::Tap(editor, "BtnPayLater");
            Ui::Tap(editor, "BtnSaveBill");
            const auto stored = company.LoadBill(LastBill());
            EXPECT_AMOUNT(stored->BillDiscount(), 2);
            EXPECT_AMOUNT(stored->BillAdd(), 1);
            EXPECT_AMOUNT(stored->BillTotal(), double(stored->BillDetialsTotal() + stored->BillVat() - 2 + 1));
            EXPECT_EQ(AmountText(session, stored->BillTotal()), net);
            EXPECT_THAT(
                company.Postings(stored->Bill_Bonds_ID),
                testing::IsSupersetOf({Debit(stored->Bill_DisAcc_Acc(), 2), Credit(stored->Bill_AddAcc_Acc(), 1),
                                       Debit(app.Visit->FClient->Client_Acc_ID, stored->BillTotal())}));
        });
    }
    ExpectSoundBooks(Db);
}

// A discount typed as a percent on the keypad, refused before the first line, then a further line: the everyday bill
// keeps the discount that it will book, and its percent shows what that is of the new lines. Typing the same percent
// again takes it anew, and the bill opens again with what the fields showed, on both screen sizes. Only the last of the
// bills, the smaller Arabic one, is saved.
TEST_F(BillJourney, TheDiscountAndItsPercentAgreeWhenALineIsAdded)
{
    VisitNextClient();
    for (const auto& [arabic, size] : {std::pair(false, QSize(1366, 768)), std::pair(false, QSize(1280, 720)),
                                       std::pair(true, QSize(1366, 768)), std::pair(true, QSize(1280, 720))}) {
        app.SelectLanguage(arabic ? 0 : 1);
        ShowHome(size);
        const QString language = QString(arabic ? "ar-" : "en-") + QString::number(size.width());
        WithSalesBill([&](TFBill& editor) {
            const auto shown = [&](const char* name) { return Ui::Find<TQVEdit>(editor, name).Text(); };
            // Before any line, a percent has nothing to be a percent of.
            AnswerNextDialog(Ui::Keypad("10"));
            AnswerNextDialog([&](QDialog& dialog) {
                Ui::Screenshot(dialog, "bill-percent-before-lines-" + language);
                Ui::Message(arabic ? "الحسم: النسبة من مجموع المواد: أدخل المواد أولاً"
                                   : "Discount: A percentage is of the lines' total: enter the lines first")(dialog);
            });
            Ui::Tap(editor, "edtDiscPercent");
            EXPECT_EQ(shown("edtDiscPercent"), "0.00");
            EXPECT_EQ(shown("edtDisc"), "0.00");
            Scan(editor, LargeOil);
            Scan(editor, SmallOil);
            AnswerNextDialog(Ui::Keypad("10"));
            Ui::Tap(editor, "edtDiscPercent");
            EXPECT_EQ(shown("edtTotal"), "35.00");
            EXPECT_EQ(shown("edtDisc"), "3.50");
            EXPECT_EQ(shown("edtDiscPercent"), "10.00");

            // 3.50 of 47.50.
            Scan(editor, SmallOil);
            EXPECT_EQ(shown("edtTotal"), "47.50");
            EXPECT_EQ(shown("edtDisc"), "3.50");
            EXPECT_EQ(shown("edtDiscPercent"), "7.37");
            Ui::Screenshot(editor, "bill-percent-after-a-line-" + language);

            AnswerNextDialog(Ui::Keypad("10"));
            Ui::Tap(editor, "edtDiscPercent");
            EXPECT_EQ(shown("edtDisc"), "4.75");
            EXPECT_EQ(shown("edtDiscPercent"), "10.00");
            if (!arabic || size.width() != 1280) {
                AnswerNextDialog(Ui::Ok());
                Ui::Tap(editor, "BtnCancel");
                return;
            }
            const QString net = shown("edtClear");
            Ui::Tap(editor, "BtnPayLater");
            Ui::Tap(editor, "BtnSaveBill");
            const auto stored = company.LoadBill(LastBill());
            EXPECT_AMOUNT(stored->BillDiscount(), 4.75);
            EXPECT_AMOUNT(stored->BillDiscountPercent(), 10);
            EXPECT_EQ(AmountText(session, stored->BillTotal()), net);
            EXPECT_THAT(company.Postings(stored->Bill_Bonds_ID),
                        testing::IsSupersetOf({Debit(stored->Bill_DisAcc_Acc(), 4.75)}));
        });
    }
    ExpectSoundBooks(Db);
}

// The bill and its visit event stand or fall together, and the screen keeps what was typed for the next try.
// Three small oils and a large one, 2.50 off the small ones, a bill discount of 5 and an addition of 3, at 15 %. Where
// the prices include the VAT, every figure of the totals is as priced and typed, with its VAT: the lines' discount is
// what the discount column adds up to, and the lines, less the discounts, with the addition, are what the client pays,
// the percent being of the lines after their discounts. Where the VAT comes on top, the figures are without it and the
// VAT is added to them.
TEST_F(BillJourney, TheTotalsAddUpToWhatTheClientPaysWhetherThePricesIncludeTheVatOrNot)
{
    VisitNextClient();
    struct Shown
    {
        bool Included;
        bool Arabic;
        QSize Size;
    };
    // The bill saved last is the visit's own, which opens again.
    for (const Shown& each :
         {Shown{false, false, {1366, 768}}, Shown{true, false, {1366, 768}}, Shown{true, false, {1280, 720}},
          Shown{true, true, {1366, 768}}, Shown{true, true, {1280, 720}}}) {
        Db.Execute(Sql("update bill_type set btype_usevat = {}, btype_usettc = {} where BType_ID = {}",
                       int(!each.Included), int(each.Included), int(Template::SalesBill)));
        session.ClearCash();
        app.SelectLanguage(each.Arabic ? 0 : 1);
        ShowHome(each.Size);
        const QString where = QString(each.Included ? "included-" : "on-top-") + (each.Arabic ? "ar-" : "en-") +
                              QString::number(each.Size.width());
        SCOPED_TRACE(where.toStdString());
        WithSalesBill([&](TFBill& editor) {
            const auto shown = [&](const char* name) { return Ui::Find<TQVEdit>(editor, name).Text(); };
            const auto figure = [](QString text) { return text.remove(u',').toDouble(); };
            Scan(editor, SmallOil);
            AnswerNextDialog(Ui::Keypad("3"));
            TapCell(editor, "ColMatAmount", 0);
            Scan(editor, LargeOil);
            AnswerNextDialog(Ui::Keypad("2.5"));
            TapCell(editor, "ColMatDiscount", 0);
            AnswerNextDialog(Ui::Keypad("5"));
            Ui::Tap(editor, "edtDisc");
            AnswerNextDialog(Ui::Keypad("3"));
            Ui::Tap(editor, "edtAdds");

            TQorvanStringGrid& grid = Lines(editor);
            const int discountColumn = grid.ColByName("ColMatDiscount")->ColIndex();
            double discounts = 0;
            for (int line = 0; line < grid.DataRowsCount(); ++line)
                discounts += figure(grid.GetCells(discountColumn, grid.FirstDataRow() + line));
            EXPECT_EQ(shown("edtTotal"), "60.00");
            EXPECT_EQ(shown("edtMatsDisc"), "2.50");
            EXPECT_NEAR(discounts, 2.5, 1e-9);
            EXPECT_EQ(shown("edtDisc"), "5.00");
            EXPECT_EQ(shown("edtAdds"), "3.00");
            // The title of the discount says what its percent is of: the lines less their own discounts where the
            // prices include the VAT, which no field shows, else the lines' total.
            const QString ofWhat = Ui::Find<TQVPanel>(editor, "lblDiscBase").Caption();
            EXPECT_EQ(ofWhat,
                      session.Text(1779_tag) + " · " + session.Text(9043_tag) + (each.Included ? " 57.50" : " 60.00"));
            if (each.Included) {
                EXPECT_FALSE(Ui::Find<QWidget>(editor, "edtBillVat").isVisible());
                EXPECT_EQ(shown("edtDiscPercent"), "8.70");
                EXPECT_EQ(shown("edtClear"), "55.50");
            } else {
                EXPECT_EQ(shown("edtDiscPercent"), "8.33");
                EXPECT_TRUE(Ui::Find<QWidget>(editor, "edtBillVat").isVisible());
            }
            const double vat = each.Included ? 0 : figure(shown("edtBillVat"));
            EXPECT_NEAR(figure(shown("edtTotal")) - figure(shown("edtMatsDisc")) - figure(shown("edtDisc")) +
                            figure(shown("edtAdds")) + vat,
                        figure(shown("edtClear")), 1e-9);
            Ui::Screenshot(editor, "bill-totals-" + where);
            if (!each.Included || !each.Arabic || each.Size.width() != 1280) {
                AnswerNextDialog(Ui::Ok());
                Ui::Tap(editor, "BtnCancel");
                return;
            }
            const QString net = shown("edtClear");
            Ui::Tap(editor, "BtnPayLater");
            Ui::Tap(editor, "BtnSaveBill");
            const auto stored = company.LoadBill(LastBill());
            EXPECT_AMOUNT(stored->BillDiscount(), 5);
            EXPECT_AMOUNT(stored->BillAdd(), 3);
            EXPECT_EQ(AmountText(session, stored->BillTotal()), net);
        });
    }
    ExpectSoundBooks(Db);
}

TEST_F(BillJourney, ABillWhoseEventCannotBeWrittenIsNotSavedAndTheNextTryWorks)
{
    VisitNextClient();
    const int billsBefore = Bills();
    Db.Execute("alter table tarvo_events add column eve_must_fill int not null");
    ExpectDatabaseError(1364);
    WithSalesBill([&](TFBill& editor) {
        Scan(editor, LargeOil);
        AnswerNextDialog(Ui::Ok());
        Ui::Tap(editor, "BtnSaveBill");
        ASSERT_TRUE(editor.isVisible());
        EXPECT_EQ(Bills(), billsBefore);
        EXPECT_EQ(Lines(editor).DataRowsCount(), 1);
        EXPECT_FALSE(editor.Bill().bill_id);

        Db.Execute("alter table tarvo_events drop column eve_must_fill");
        Ui::Tap(editor, "BtnSaveBill");
    });
    EXPECT_EQ(Bills(), billsBefore + 1);
    EXPECT_EQ(BillEvents(), 1);
    EXPECT_EQ(app.Visit->Events.size(), 1);
    ExpectSoundBooks(Db);
}

// A bill of a type that is made from others takes the lines of the chosen one; the lookup keeps to recent bills.
TEST_F(BillJourney, ABillIsMadeFromARecentReference)
{
    Db.Execute(
        R"(update bill_type set BType_ref_show = 'Y', btype_refbills = '"1"', BType_refOrginvalidationDays = 30,
                                BType_refmultiref = 'N'
           where BType_ID = 1)");
    VisitNextClient();
    auto order = company.NewSale(app.Visit->FClient->Client_ID, {{Oil500, 4, 12.50}, {Oil1000, 2, 22.50}});
    order->SaveData();
    WithSalesBill([&](TFBill& editor) {
        auto& reference = Ui::Find<TQVEdit>(editor, "FindRefrense");
        ASSERT_TRUE(reference.isVisible());
        Ui::Fill(reference, QString::number(order->bill_tid()));
        Ui::Press(reference, Qt::Key_Return);
        EXPECT_EQ(Lines(editor).DataRowsCount(), 2);
        AnswerNextDialog(Ui::Ok());
        Ui::Tap(editor, "BtnCancel");
    });
}

// A bill in dollars is not taken beside one in the company's currency: the message says why in the screen's
// language, and the bill keeps the one taken before, its lines, and can still be saved from it.
TEST_F(BillJourney, ABillInAnotherCurrencyIsNotTakenBesideTheOnesTakenAndTheyStay)
{
    Db.Execute(
        R"(update bill_type set BType_ref_show = 'Y', btype_refbills = '"1"', BType_refOrginvalidationDays = 30,
                                BType_refmultiref = 'Y'
           where BType_ID = 1)");
    const int dollar = company.AddCurrency({.Name = "Dollar", .Rate = 4});
    for (const bool inArabic : {false, true}) {
        SCOPED_TRACE(inArabic ? "Arabic" : "English");
        app.SelectLanguage(inArabic ? 0 : 1);
        VisitNextClient();
        const int client = app.Visit->FClient->Client_ID;
        auto own = company.NewSale(client, {{Oil500, 4, 12.50}});
        own->SaveData();
        auto inDollars = company.NewBill(Template::SalesBill, client);
        inDollars->Setcur_id(dollar);
        company.AddLine(*inDollars, {Oil1000, 2, 6});
        inDollars->SaveData();
        int saved = 0;
        WithSalesBill([&](TFBill& editor) {
            ASSERT_EQ(editor.Bill().bill_id, 0) << "each round writes a new bill";
            auto& reference = Ui::Find<TQVEdit>(editor, "FindRefrense");
            Ui::Fill(reference, QString::number(own->bill_tid()));
            Ui::Press(reference, Qt::Key_Return);
            ASSERT_EQ(Lines(editor).DataRowsCount(), 1);
            AnswerNextDialog(Ui::Message(session.Text(7306_tag), [&](QDialog& message) {
                Ui::Screenshot(message, QString("bill-two-currencies-%1").arg(inArabic ? "ar" : "en"));
                Ui::Tap(message, "BtnOk");
            }));
            Ui::Fill(reference, QString::number(inDollars->bill_tid()));
            Ui::Press(reference, Qt::Key_Return);
            EXPECT_EQ(Lines(editor).DataRowsCount(), 1);
            EXPECT_EQ(editor.Bill().BillOriginList->BillOriginList, IntArray{own->bill_id});
            EXPECT_NE(editor.Bill().cur_id(), dollar);
            Ui::Screenshot(editor, QString("bill-two-currencies-after-%1").arg(inArabic ? "ar" : "en"));
            Ui::Tap(editor, "BtnSaveBill");
            saved = editor.Bill().bill_id;
        });
        ASSERT_NE(saved, 0);
        EXPECT_EQ(Db.RunSelect(Sql("select group_concat(billref_orginbillid) from bill_references"
                                   " where billref_subbillid = {}",
                                   saved),
                               QString()),
                  QString::number(own->bill_id));
        AnswerNextDialog(Ui::Ok());
        Ui::Tap(Home(), "BtnCloseVisit");
        ASSERT_FALSE(app.Visit->FOpened);
    }
    ExpectSoundBooks(Db);
}

// A line's unit, colour and serial number are chosen from lists, and the bill keeps what was chosen.
TEST_F(BillJourney, ALinesUnitColourAndSerialAreChosenFromTheirLists)
{
    session.Options->EnabelMultiItemSpecification = session.Options->ThereISColor = true;
    const int red = company.Insert("mat_specdef", "msd_sectionid = 0, msd_code = 'R', msd_name = 'Red'");
    company.Insert("mat_specdef", "msd_sectionid = 0, msd_code = 'B', msd_name = 'Blue'");
    Db.Execute(Sql("update material set material_forcecolor = 'Y' where Material_id = {}", Oil500.Id));
    Db.Execute(Sql("update material set material_hassn = 'Y' where Material_id = {}", Oil1000.Id));
    company
        .NewPurchase(Demo::Supplier, {{.Material = Oil1000, .Quantity = 1, .Price = 17, .Serial = "SN-7"},
                                      {.Material = Oil1000, .Quantity = 1, .Price = 17, .Serial = "SN-8"}})
        ->SaveData();
    VisitNextClient();
    WithSalesBill([&](TFBill& editor) {
        Scan(editor, SmallOil);
        Scan(editor, LargeOil);
        // Cartons of the first line.
        AnswerNextDialog(Ui::Pick(1));
        TapCell(editor, "ColMatUnit", 0);
        AnswerNextDialog(PickRow("Red"));
        TapCell(editor, "ColMatColor", 0);
        AnswerNextDialog(PickRow("SN-8"));
        TapCell(editor, "ColMatSn", 1);
        const TQorvanStringGrid& grid = Lines(editor);
        EXPECT_EQ(grid.GetCells(grid.ColByName("ColMatUnit")->ColIndex(), grid.FirstDataRow()), "كرتونة");
        EXPECT_EQ(grid.GetCells(grid.ColByName("ColMatColor")->ColIndex(), grid.FirstDataRow()), "Red");
        EXPECT_EQ(grid.GetCells(grid.ColByName("ColMatSn")->ColIndex(), grid.FirstDataRow() + 1), "SN-8");
        Ui::Tap(editor, "BtnSaveBill");
    });
    const int bill = LastBill();
    // The lines in their order.
    const auto stored = [&](const char* column, int line) {
        return Db.RunSelect(Sql("select {} from bill_detail where Bill_ID = {} order by Bill_Detail_ID limit {}, 1",
                                Sql::Trusted(column), bill, line),
                            QVariant());
    };
    EXPECT_EQ(stored("Unit_ID", 0).toInt(), Oil500.Units[1]);
    EXPECT_EQ(stored("bd_colorid", 0).toInt(), red);
    EXPECT_EQ(stored("m_sn", 1).toString(), "SN-8");
    ExpectSoundBooks(Db);
}

// An order of goods to load into the car has no prices; a stored one opens for editing, even from a view-only caller.
TEST_F(BillJourney, AnOrderForTheCarIsWrittenWithoutPricesAndReopenedForEditing)
{
    EXPECT_TRUE(Ui::Find(Home(), "btnOrderForCar").isHidden());
    // Goods loaded into the car are nobody's debt.
    Db.Execute(Sql("update bill_type set IsCashBill = 'Y' where BType_ID = {}", int(Template::StockInBill)));
    app.Settings.OrderForCarTypes = QString::number(Template::StockInBill);
    ShowHome();
    const int billsBefore = Bills();
    AnswerNextDialog([&](QDialog& dialog) {
        auto& editor = dynamic_cast<TFBill&>(dialog);
        EXPECT_TRUE(editor.isOrder4Car);
        // Without prices and custom fields there is no side panel.
        EXPECT_TRUE(Ui::Find(editor, "pnlBillResults").isHidden());
        const TQorvanStringGrid& grid = Lines(editor);
        for (const char* column : {"ColMatPrice", "ColTotalPrice", "ColMatGift", "ColMatDiscount"})
            EXPECT_FALSE(grid.ColByName(column)->Visible()) << column;
        Scan(editor, SmallOil);
        AnswerNextDialog(Ui::Keypad("C12"));
        TapCell(editor, "ColMatAmount", 0);
        Ui::Screenshot(editor, "order-for-car");
        Ui::Tap(editor, "BtnSaveBill");
    });
    TapMenu("btnOrderForCar");
    ASSERT_EQ(Bills(), billsBefore + 1);
    const int order = LastBill();
    EXPECT_EQ(Db.RunSelect(Sql("select Bill_Type_ID from bill where Bill_ID = {}", order), 0),
              int(Template::StockInBill));
    EXPECT_EQ(Quantities(order), QList<double>{12});

    AnswerNextDialog([this](QDialog& dialog) {
        auto& editor = dynamic_cast<TFBill&>(dialog);
        EXPECT_TRUE(editor.isOrder4Car);
        EXPECT_EQ(editor.Mode, TFBill::mEdit);
        EXPECT_TRUE(Ui::Find(editor, "BtnSaveBill").isVisible());
        // Left as it was, it closes without a question.
        Ui::Tap(editor, "BtnCancel");
    });
    ShowBillEditor(app, {.BillId = order, .TypeId = 0, .ViewOnly = true});
}

// A print that fails says why, and the editor stays open; so does a print without the engine.
TEST_F(BillJourney, AFailedPrintIsReported)
{
    auto sale = company.NewSale(5, {{Oil500, 2, 12.50}});
    sale->SaveData();
    TReport& report = *session.Report;
    const auto engine = report.Exports.DoReport;
    report.Exports.DoReport = [](const PrintJob&, PrintServices&) -> int { throw Exception("Out of paper"); };
    AnswerNextDialog([&](QDialog& dialog) {
        auto& editor = dynamic_cast<TFBill&>(dialog);
        // Viewed, the bill is only printed; one that may change is saved first, as the button says.
        EXPECT_EQ(Ui::Find<TQVButton>(editor, "BtnPrint").Caption(), "Print");
        AnswerNextDialog(Ui::Message("Out of paper"));
        Ui::Tap(editor, "BtnPrint");
        ASSERT_TRUE(editor.isVisible());
        report.Exports.DoReport = nullptr;
        AnswerNextDialog(Ui::Message("Printing failed"));
        Ui::Tap(editor, "BtnPrint");
        ASSERT_TRUE(editor.isVisible());
        report.Exports.DoReport = engine;
        Ui::Tap(editor, "BtnCancel");
    });
    const BillOutcome outcome = ShowBillEditor(app, {.BillId = sale->bill_id, .ViewOnly = true});
    report.Exports.DoReport = engine;
    EXPECT_FALSE(outcome.Saved);
}

// Ten pieces of rice earn a bottle of oil: the bottle is given, not sold.
TEST_F(BillJourney, AGiftOfAnotherMaterialIsGivenNotSold)
{
    const TestMaterial rice{19, {37, 38}};
    company.NewPurchase(Demo::Supplier, {{rice, 100, 6.00}})->SaveData();
    Db.Execute(Sql("update pos_conditiondiscount set pcd_gift_matlist = {} where pcd_poffer_id = 1",
                   QString::number(Oil500.Id)));
    VisitNextClient();
    WithSalesBill([&](TFBill& editor) {
        AnswerNextDialog(Ui::Keypad("10"));
        AnswerNextDialog(Ui::Ok());  // the only allowed gift, in full
        auto& barcode = Ui::Find<TQVEdit>(editor, "edtBarcode");
        Ui::Fill(barcode, "6280000000037");
        Ui::Tap(*barcode.findChild<TQVButton*>());
        ASSERT_EQ(Lines(editor).DataRowsCount(), 2);
        EXPECT_EQ(Ui::Find<TQVEdit>(editor, "edtTotal").Text(), "80.00");
        Ui::Tap(editor, "BtnSaveBill");
    });
    // 10 x 8.00 with 15 % VAT.
    EXPECT_AMOUNT(Stored("Total", LastBill()), 92);
    EXPECT_AMOUNT(company.Stock(rice), 90);
    EXPECT_AMOUNT(company.Stock(Oil500), 99);
    ExpectSoundBooks(Db);
}

// A bill in dollars is paid by a cheque in dollars, at the bill's rate.
TEST_F(BillJourney, TheChequeOfADollarBillIsInDollarsAtTheBillsRate)
{
    const int dollar = Db.RunSelect("select Cur_id from currency where Cur_Code = 'USD'", 0);
    ASSERT_NE(dollar, 0);
    VisitNextClient();
    WithSalesBill([&](TFBill& editor) {
        editor.Bill().Setcur_id(dollar);
        const double rate = double(editor.Bill().Cur_Equal());
        EXPECT_EQ(rate, 3.75);
        Scan(editor, LargeOil);
        const double total = double(editor.Bill().BillTotal());
        Ui::Tap(editor, "btnPayPaperNote");
        AnswerNextDialog([&](QDialog& paper) {
            EXPECT_EQ(Ui::Find<TFFind>(paper, "FindCurrency").Id(), dollar);
            EXPECT_EQ(Ui::Find<TQVEdit>(paper, "edtCurrEqual").FloatValue(), rate);
            EXPECT_NEAR(double(Ui::Find<TQVEdit>(paper, "edt_pn_value").FloatValue()), total, 0.005);
            Ui::Fill(Ui::Find<TQVEdit>(paper, "edt_pn_number"), "D-17");
            Ui::Tap(paper, "BtnOk");
        });
        Ui::Tap(editor, "BtnSaveBill");
    });
    const int bill = LastBill();
    EXPECT_EQ(Db.RunSelect(Sql("select pn_curid from paper_note where pn_orginid = {}", bill), 0), dollar);
    ExpectSoundBooks(Db);
}

// Leaving the editor asks first only where something would be lost: a new bill left empty and the visit's bill
// reopened and left as it was close at once, in both languages; a line, a quantity, the notes or the reference changed
// ask, and a bill whose question is answered No stays open as it was.
TEST_F(BillJourney, LeavingAsksOnlyWhereSomethingWouldBeLost)
{
    VisitNextClient();
    OnSmallScreens([&](const QString& where, QSize) {
        if (!app.Visit->HasBill()) {
            WithSalesBill([&](TFBill& editor) { Leave(editor, false); });
            WithSalesBill([&](TFBill& editor) {
                Scan(editor, SmallOil);
                AnswerNextDialog(Ui::Message(session.Text(7096_tag), Ui::Cancel()));
                Ui::Tap(editor, "BtnCancel");
                ASSERT_TRUE(editor.isVisible());
                EXPECT_EQ(Lines(editor).DataRowsCount(), 1);
                Ui::Tap(editor, "BtnSaveBill");
            });
        }
        ASSERT_TRUE(app.Visit->HasBill());
        WithSalesBill([&](TFBill& editor) {
            EXPECT_EQ(editor.Mode, TFBill::mEdit);
            Ui::Screenshot(editor, "bill-reopened-" + where);
            Leave(editor, false);
        });
        WithSalesBill([&](TFBill& editor) {
            Scan(editor, LargeOil);
            AnswerNextDialog([&](QDialog& question) {
                Ui::Screenshot(question, "bill-leave-question-" + where);
                Ui::Message(session.Text(7096_tag))(question);
            });
            Ui::Tap(editor, "BtnCancel");
            EXPECT_FALSE(editor.isVisible());
        });
        WithSalesBill([&](TFBill& editor) {
            AnswerNextDialog(Ui::Keypad("C3"));
            TapCell(editor, "ColMatAmount", 0);
            Leave(editor, true);
        });
        for (const char* input : {"mem_Notes", "edtRid"}) {
            SCOPED_TRACE(input);
            WithSalesBill([&](TFBill& editor) {
                if (auto* memo = editor.findChild<TQVMemo*>(input))
                    Ui::Fill(*memo, "at the back door");
                else
                    Ui::Fill(Ui::Find<TQVEdit>(editor, input), "R-17");
                Leave(editor, true);
            });
        }
    });
    EXPECT_EQ(Quantities(LastBill()), (QList<double>{1}));
}

// What was changed and changed back loses nothing, so it leaves at once: a quantity typed and typed back, a line added
// and deleted again, on the visit's reopened bill; a change of the price alone asks.
TEST_F(BillJourney, AChangeUndoneLeavesWithoutAQuestion)
{
    SellOneOilOnCredit();
    for (const int language : {1, 0}) {
        app.SelectLanguage(language);
        SCOPED_TRACE(language);
        WithSalesBill([&](TFBill& editor) {
            AnswerNextDialog(Ui::Keypad("C3"));
            TapCell(editor, "ColMatAmount", 0);
            AnswerNextDialog(Ui::Keypad("C1"));
            TapCell(editor, "ColMatAmount", 0);
            Leave(editor, false);
        });
        WithSalesBill([&](TFBill& editor) {
            Scan(editor, LargeOil);
            ASSERT_EQ(Lines(editor).DataRowsCount(), 2);
            AnswerNextDialog(Ui::Pick(session.Text(2233_tag)));
            TapCell(editor, "ColMatName", 1);
            ASSERT_EQ(Lines(editor).DataRowsCount(), 1);
            Leave(editor, false);
        });
        WithSalesBill([&](TFBill& editor) {
            AnswerNextDialog(Ui::Keypad("C13"));
            TapCell(editor, "ColMatPrice", 0);
            Leave(editor, true);
        });
    }
    EXPECT_EQ(Quantities(LastBill()), (QList<double>{1}));
}

// Where the prices include the VAT, a discount typed as a percent stands as it was typed: on the reopened bill a
// quantity typed and typed back shows it again as stored and leaves without a question, and one that stays asks.
TEST_F(BillJourney, APercentTypedWherePricesIncludeTheVatStandsThroughAChangeUndone)
{
    Db.Execute(
        Sql("update bill_type set btype_usevat = 0, btype_usettc = 1 where BType_ID = {}", int(Template::SalesBill)));
    session.ClearCash();
    VisitNextClient();
    WithSalesBill([&](TFBill& editor) {
        Scan(editor, SmallOil);
        AnswerNextDialog(Ui::Keypad("C2"));
        TapCell(editor, "ColMatAmount", 0);
        AnswerNextDialog(Ui::Keypad("C12.5"));
        Ui::Tap(editor, "edtDiscPercent");
        Ui::Tap(editor, "BtnPayLater");
        Ui::Tap(editor, "BtnSaveBill");
    });
    const int bill = LastBill();
    EXPECT_AMOUNT(Stored("bill_discountper", bill), 12.5);
    EXPECT_AMOUNT(company.LoadBill(bill)->BillDiscount(), 3.12);
    for (const int language : {1, 0}) {
        app.SelectLanguage(language);
        SCOPED_TRACE(language);
        WithSalesBill([&](TFBill& editor) {
            const auto shown = [&](const char* name) { return Ui::Find<TQVEdit>(editor, name).Text(); };
            AnswerNextDialog(Ui::Keypad("C7"));
            TapCell(editor, "ColMatAmount", 0);
            AnswerNextDialog(Ui::Keypad("C2"));
            TapCell(editor, "ColMatAmount", 0);
            EXPECT_EQ(shown("edtTotal"), "25.00");
            EXPECT_EQ(shown("edtDiscPercent"), "12.50");
            EXPECT_EQ(shown("edtDisc"), "3.12");
            EXPECT_EQ(shown("edtClear"), "21.88");
            Ui::Screenshot(editor, QString("bill-percent-change-undone-") + (language == 0 ? "ar" : "en"));
            Leave(editor, false);
        });
        WithSalesBill([&](TFBill& editor) {
            AnswerNextDialog(Ui::Keypad("C7"));
            TapCell(editor, "ColMatAmount", 0);
            Leave(editor, true);
        });
    }
    EXPECT_EQ(Quantities(bill), (QList<double>{2}));
    EXPECT_AMOUNT(Stored("bill_discountper", bill), 12.5);
    EXPECT_AMOUNT(company.LoadBill(bill)->BillDiscount(), 3.12);
}

// What the header alone holds is lost too: leaving the visit's reopened bill asks after a change of its date, of how it
// is paid or of the amount paid on it, though no line and no total changed.
TEST_F(BillJourney, AChangeOfTheDateOrThePaymentAloneAsks)
{
    const int bill = SellOneOilOnCredit();
    for (const int language : {1, 0}) {
        app.SelectLanguage(language);
        SCOPED_TRACE(language);
        WithSalesBill([&](TFBill& editor) {
            ASSERT_FALSE(editor.Bill().pay_type());
            Ui::Tap(editor, "BtnPayCash");
            ASSERT_TRUE(editor.Bill().pay_type());
            Leave(editor, true);
        });
        WithSalesBill([&](TFBill& editor) {
            AnswerNextDialog(Ui::Keypad("C5"));
            Ui::Tap(editor, "edtPaymentVal");
            ASSERT_EQ(Ui::Find<TQVEdit>(editor, "edtTotal").Text(), "12.50");
            Leave(editor, true);
        });
        WithSalesBill([&](TFBill& editor) {
            auto& date = Ui::Find<TQVDateTimePicker>(editor, "dtpBillDate");
            date.SetdtDate(date.dtDate().AddDays(-1));
            emit date.OndtChange();
            Leave(editor, true);
        });
    }
    EXPECT_FALSE(Db.RunSelect(Sql("select Pay_Type = 'Y' from bill where Bill_ID = {}", bill), true));
    EXPECT_EQ(Stored("Payment_Val", bill), 0);
}

// A discount of 0.125 on a line: the line's cell shows it at the even cent, as the bill's discount field does.
TEST_F(BillJourney, ALineShowsAHalfCentAsTheBillsFieldsDo)
{
    VisitNextClient();
    for (const bool english : {true, false}) {
        if (!english)
            app.SelectLanguage(0);
        WithSalesBill([&](TFBill& editor) {
            Scan(editor, SmallOil);
            AnswerNextDialog(Ui::Keypad("0.125"));
            TapCell(editor, "ColMatDiscount", 0);
            TQorvanStringGrid& grid = Lines(editor);
            const QString shown =
                grid.ColByName("ColMatDiscount")->DisplayText(*grid.GetRowObject(grid.FirstDataRow()));
            EXPECT_EQ(Ui::Find<TQVEdit>(editor, "edtMatsDisc").Text(), "0.12");
            EXPECT_EQ(shown, "0.12");
            Ui::Screenshot(editor, QString("bill-half-cent-%1").arg(english ? "en" : "ar"));
            AnswerNextDialog(Ui::Ok());
            Ui::Tap(editor, "BtnCancel");
        });
    }
}

namespace {

class HeldBill : public BillJourney
{
protected:
    // From here to the end of the test the application server refuses the program's next lock for a reason of its own,
    // as when it has no room for it: it gives a connection one lock, and the program holds one. False when the program
    // could not take that one.
    bool RefuseTheNextLock()
    {
        SetServiceSetting("MaxLocksPerConnection", "1");
        FRefusing = true;
        server.Stop();
        server.Start();
        return session.EditingList->Add(LockedRecord::Voucher, "8ca1e8c8-0574-11f2-a587-02fc00000009", &FHeldVoucher);
    }

    void TearDown() override
    {
        if (FRefusing) {
            session.EditingList->Delete(LockedRecord::Voucher, &FHeldVoucher);
            SetServiceSetting("MaxLocksPerConnection", "");
        }
        BillJourney::TearDown();
    }

    ApplicationServer server;

private:
    const int FHeldVoucher = 0;
    bool FRefusing = false;
};

}  // namespace

// A stored bill that another program is editing does not open for a change, and says who has it; it still opens to be
// read. One that another saved while it was open is not saved over: the editor says so and keeps its lines.
TEST_F(HeldBill, WhatAnotherEditsDoesNotOpenAndWhatAnotherSavedIsNotSavedOver)
{
    auto sale = company.NewSale(5, {{Oil500, 2, 12.50}});
    sale->SaveData();
    for (const bool arabic : {false, true}) {
        app.SelectLanguage(arabic ? 0 : 1);
        const QString code = arabic ? "ar" : "en";
        {
            TEditingList theirs(session);
            const int document = 0;
            theirs.Add(LockedRecord::Bill, sale->bill_uuid, &document);
            AnswerNextDialog([&](QDialog& message) {
                Ui::Screenshot(message, "held-bill-" + code);
                Ui::Message(session.Text(9168_tag) + " \"" + session.Labelled(60_tag, session.user->Name) +
                            '"')(message);
            });
            EXPECT_FALSE(ShowBillEditor(app, {.BillId = sale->bill_id}).Saved);
            AnswerNextDialog([](QDialog& editor) { Ui::Tap(editor, "BtnCancel"); });
            ShowBillEditor(app, {.BillId = sale->bill_id, .ViewOnly = true});
        }

        AnswerNextDialog([&](QDialog& dialog) {
            auto& editor = dynamic_cast<TFBill&>(dialog);
            auto elsewhere = company.LoadBill(sale->bill_id);
            elsewhere->SetNotes("saved elsewhere " + code);
            elsewhere->SaveData();
            AnswerNextDialog([&](QDialog& message) {
                Ui::Screenshot(message, "changed-bill-" + code);
                Ui::Message(session.Text(7235_tag))(message);
            });
            Ui::Tap(editor, "BtnSaveBill");
            EXPECT_TRUE(editor.isVisible());
            EXPECT_EQ(editor.Bill().bill_detailsList->Count(), 1);
            Ui::Tap(editor, "BtnCancel");
        });
        EXPECT_FALSE(ShowBillEditor(app, {.BillId = sale->bill_id}).Saved);
        EXPECT_EQ(Db.RunSelect(Sql("select Notes from bill where Bill_ID = {}", sale->bill_id), ""),
                  "saved elsewhere " + code);
    }
}

// A lock that the application server refuses for a reason of its own, as when it has no room for it: the bill does not
// open for a change, and says so in the person's words.
TEST_F(HeldBill, ALockThatTheServerRefusesIsToldInThePersonsWords)
{
    auto sale = company.NewSale(5, {{Oil500, 2, 12.50}});
    sale->SaveData();
    ASSERT_TRUE(RefuseTheNextLock());
    for (const bool arabic : {false, true}) {
        app.SelectLanguage(arabic ? 0 : 1);
        AnswerNextDialog([&](QDialog& message) {
            Ui::Screenshot(message, QString("lock-refused-bill-%1").arg(arabic ? "ar" : "en"));
            Ui::Message(session.Text(7305_tag))(message);
        });
        EXPECT_FALSE(ShowBillEditor(app, {.BillId = sale->bill_id}).Saved);
    }
}

// A delete of a bill that another saved while it was open is refused before its question, says that nothing was
// deleted, and the bill stays.
TEST_F(HeldBill, ADeleteOfWhatAnotherSavedIsRefusedBeforeItsQuestion)
{
    auto sale = company.NewSale(5, {{Oil500, 2, 12.50}});
    sale->SaveData();
    for (const bool arabic : {false, true}) {
        app.SelectLanguage(arabic ? 0 : 1);
        const QString note = QString("saved elsewhere %1").arg(arabic ? "ar" : "en");
        AnswerNextDialog([&](QDialog& dialog) {
            auto& editor = dynamic_cast<TFBill&>(dialog);
            auto elsewhere = company.LoadBill(sale->bill_id);
            elsewhere->SetNotes(note);
            elsewhere->SaveData();
            AnswerNextDialog([&](QDialog& message) {
                Ui::Screenshot(message, QString("changed-bill-delete-%1").arg(arabic ? "ar" : "en"));
                const QString text = dynamic_cast<TFDialog&>(message).Text;
                EXPECT_TRUE(text.contains(session.Text(7302_tag))) << text.toStdString();
                EXPECT_TRUE(text.contains(session.Text(7303_tag))) << text.toStdString();
                EXPECT_FALSE(text.contains(session.Text(7235_tag))) << text.toStdString();
                Ui::Ok()(message);
            });
            Ui::Tap(editor, "BtnDelBill");
            EXPECT_TRUE(editor.isVisible());
            Ui::Tap(editor, "BtnCancel");
        });
        EXPECT_FALSE(ShowBillEditor(app, {.BillId = sale->bill_id}).Saved);
        EXPECT_EQ(Db.RunSelect(Sql("select Notes from bill where Bill_ID = {}", sale->bill_id), ""), note);
    }
}

// A new bill that stays open after its first save, as when its print fails, is held as a stored one is: another program
// does not open it for a change, and a save over what another saved meanwhile is refused.
TEST_F(HeldBill, ANewBillThatStaysOpenAfterItsSaveIsHeld)
{
    VisitNextClient();
    TReport& report = *session.Report;
    const auto engine = report.Exports.DoReport;
    WithSalesBill([&](TFBill& editor) {
        Scan(editor, SmallOil);
        Ui::Tap(editor, "BtnPayLater");
        report.Exports.DoReport = [](const PrintJob&, PrintServices&) -> int { throw Exception("Out of paper"); };
        AnswerNextDialog(Ui::Message("Out of paper"));
        Ui::Tap(editor, "BtnPrint");
        report.Exports.DoReport = engine;
        ASSERT_TRUE(editor.isVisible());
        const int billId = editor.Bill().bill_id;
        ASSERT_GT(billId, 0);
        const int other = 0;
        EXPECT_REFUSED(TEditingList(session).Add(LockedRecord::Bill, editor.Bill().bill_uuid, &other), 1403);

        auto elsewhere = company.LoadBill(billId);
        elsewhere->SetNotes("saved elsewhere");
        elsewhere->SaveData();
        AnswerNextDialog(Ui::Message(session.Text(7235_tag)));
        Ui::Tap(editor, "BtnSaveBill");
        EXPECT_TRUE(editor.isVisible());
        AnswerNextDialog(Ui::Ok());
        Ui::Tap(editor, "BtnCancel");
        EXPECT_EQ(Db.RunSelect(Sql("select Notes from bill where Bill_ID = {}", billId), ""), "saved elsewhere");
    });
    report.Exports.DoReport = engine;
}

// A save of a bill that another saved while it was open is refused before the question about a far date, which would be
// asked in vain.
TEST_F(HeldBill, ASaveOfWhatAnotherSavedIsRefusedBeforeItsQuestions)
{
    auto sale = company.NewSale(5, {{Oil500, 2, 12.50}});
    sale->SaveData();
    AnswerNextDialog([&](QDialog& dialog) {
        auto& editor = dynamic_cast<TFBill&>(dialog);
        auto& date = Ui::Find<TQVDateTimePicker>(editor, "dtpBillDate");
        ASSERT_TRUE(date.isVisibleTo(&editor));
        date.SetdtDate(date.dtDate().AddYears(-(NearDateYears + 1)));
        emit date.OndtChange();
        auto elsewhere = company.LoadBill(sale->bill_id);
        elsewhere->SetNotes("saved elsewhere");
        elsewhere->SaveData();
        AnswerNextDialog(Ui::Message(session.Text(7235_tag)));
        Ui::Tap(editor, "BtnSaveBill");
        EXPECT_TRUE(editor.isVisible());
        AnswerNextDialog(Ui::Ok());
        Ui::Tap(editor, "BtnCancel");
    });
    EXPECT_FALSE(ShowBillEditor(app, {.BillId = sale->bill_id}).Saved);
    EXPECT_EQ(Db.RunSelect(Sql("select Notes from bill where Bill_ID = {}", sale->bill_id), ""), "saved elsewhere");
}

namespace {

class BillJourneyInLanguage : public BillJourney, public testing::WithParamInterface<bool>
{
};

}  // namespace

// Three small oils sold in the visit, two of them taken back. The visit's bill reopened and cut to one oil is refused
// in the screen's language with the oil named; the editor stays open with the one oil typed, the stored bill keeps
// its three, and back at two oils it saves.
TEST_P(BillJourneyInLanguage, ACutBelowWhatTheReturnTookIsRefusedAndTheEditorKeepsIt)
{
    const bool arabic = GetParam();
    app.SelectLanguage(arabic ? 0 : 1);
    const QString where = arabic ? "ar" : "en";
    VisitNextClient();
    WithSalesBill([&](TFBill& editor) {
        Scan(editor, SmallOil);
        AnswerNextDialog(Ui::Keypad("C3"));
        TapCell(editor, "ColMatAmount", 0);
        Ui::Tap(editor, "BtnPayLater");
        Ui::Tap(editor, "BtnSaveBill");
    });
    const int sale = LastBill();
    ASSERT_EQ(Quantities(sale), QList<double>{3});
    auto back = company.NewReturn(Template::SalesReturnBill, sale);
    ASSERT_EQ(back->bill_detailsList->Count(), 1);
    back->bill_detailsList->GetItem(0).SetUnitAmount(2);
    ASSERT_TRUE(back->SaveData());

    WithSalesBill([&](TFBill& editor) {
        ASSERT_EQ(editor.Mode, TFBill::mEdit);
        AnswerNextDialog(Ui::Keypad("C1"));
        AnswerNextDialog(Ui::Message(session.Text(4663_tag)));
        TapCell(editor, "ColMatAmount", 0);
        AnswerNextDialog([&](QDialog& dialog) {
            Ui::Screenshot(dialog, "bill-cut-below-return-" + where);
            Ui::Message(session.Text(10002_tag))(dialog);
        });
        Ui::Tap(editor, "BtnSaveBill");
        ASSERT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.Bill().bill_detailsList->GetItem(0).UnitAmount(), 1) << "what was typed stays";
        EXPECT_EQ(Quantities(sale), QList<double>{3});
        AnswerNextDialog(Ui::Keypad("C2"));
        AnswerNextDialog(Ui::Message(session.Text(4663_tag)));
        TapCell(editor, "ColMatAmount", 0);
        Ui::Tap(editor, "BtnSaveBill");
    });
    EXPECT_EQ(Quantities(sale), QList<double>{2});
    ExpectSoundBooks(Db);
}

INSTANTIATE_TEST_SUITE_P(Languages, BillJourneyInLanguage, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Arabic" : "English"; });

// A bill whose lock is refused, held by another person or refused by the server, opens no editor, and the screen that
// was built for it leaves no widget behind, the tiles' templates among them.
TEST_F(HeldBill, AnEditorRefusedItsLockLeavesNoWidgetBehind)
{
    auto sale = company.NewSale(5, {{Oil500, 2, 12.50}});
    sale->SaveData();
    const auto leftBehind = [&](const QString& words) {
        Ui::Settle();
        const QWidgetList before = QApplication::allWidgets();
        AnswerNextDialog(Ui::Message(words));
        EXPECT_FALSE(ShowBillEditor(app, {.BillId = sale->bill_id}).Saved);
        Ui::Settle();
        QStringList left;
        for (QWidget* widget : QApplication::allWidgets())
            if (!before.contains(widget))
                left << widget->objectName();
        return left;
    };
    {
        TEditingList theirs(session);
        const int document = 0;
        theirs.Add(LockedRecord::Bill, sale->bill_uuid, &document);
        EXPECT_EQ(leftBehind(session.Text(9168_tag) + " \"" + session.Labelled(60_tag, session.user->Name) + '"'),
                  QStringList());
    }
    ASSERT_TRUE(RefuseTheNextLock());
    EXPECT_EQ(leftBehind(session.Text(7305_tag)), QStringList());
}
