// A delegate types odd figures into a bill from a keyboard in Arabic-Indic digits, and the bill books what the screen
// showed: the sales analysis and the bill's voucher hold the same figures.
#include "Grids/QorvanStringGrid.h"
#include "app/documents/bills/BillForm.h"
#include "app/documents/bills/FigureTitle.h"
#include "app/shared/Figures.h"
#include "core/IniOption.h"
#include "documents/Bill.h"
#include "support/Bills.h"
#include "support/Books.h"
#include "support/ReportRun.h"
#include "support/SavedBillTest.h"
#include "support/app/HomeTest.h"
#include "touch/dialogs/Keypad.h"

namespace {

const QString SmallOil = "6280000000001";
const TestMaterial Oil500{1, {1, 2}};

class TypedFigures : public HomeTest
{
protected:
    TypedFigures()
    {
        UseEnglish();
        session.ini_option->SetAutoPrintBill("0");
        company.NewPurchase(Demo::Supplier, {{Oil500, 100, 9.50}})->SaveData();
    }

    // Types `text` on the keyboard into the keypad that opens next, and Enter.
    static Ui::Answer Typed(const QString& text)
    {
        return [=](QDialog& keypad) {
            Ui::Type(keypad, text);
            Ui::Press(keypad, Qt::Key_Return);
        };
    }

    static QString InArabicDigits(QString figure)
    {
        for (QChar& c : figure)
            c = c == u'.' ? QChar(0x066B) : c.isDigit() ? QChar(0x0660 + c.digitValue()) : c;
        return figure;
    }

    static void TapCell(TFBill& editor, const char* column, int line)
    {
        auto& grid = Ui::Find<TQorvanStringGrid>(editor, "SGBill");
        Ui::Tap(grid, grid.CellRect(grid.ColByName(column)->ColIndex(), grid.FirstDataRow() + line).center());
    }

    // The small oil by its barcode, the quantity typed as it asks, and then its price typed in the line.
    void AddOil(TFBill& editor, const QString& quantity, const QString& price, int line = 0)
    {
        auto& barcode = Ui::Find<TQVEdit>(editor, "edtBarcode");
        Ui::Fill(barcode, SmallOil);
        AnswerNextDialog(Typed(quantity));
        Ui::Press(barcode, Qt::Key_Return);
        AnswerNextDialog(Typed(price));
        TapCell(editor, "ColMatPrice", line);
    }
};

class TypedFiguresInLanguage : public TypedFigures, public testing::WithParamInterface<bool>
{
};

// 3 oils at ١٠٫٣٥٥ (10.36 at the cent, as the price field takes it: 31.06), ٣٫٣٣ off and a hundred times the lines
// added, in the Arabic screen: the bill's fields, its stored total, 509's net and VAT and its voucher are one figure.
TEST_F(TypedFigures, FiguresTypedInArabicDigitsAreWhatTheBillBooks)
{
    app.SelectLanguage(0);
    VisitNextClient();
    QString net;
    AnswerNextDialog([&](QDialog& dialog) {
        auto& editor = dynamic_cast<TFBill&>(dialog);
        const auto shown = [&](const char* name) { return Ui::Find<TQVEdit>(editor, name).Text(); };
        AddOil(editor, "٣", "١٠٫٣٥٥");
        AnswerNextDialog(Typed("٣٫٣٣"));
        Ui::Tap(editor, "edtDisc");
        const double lines = shown("edtTotal").remove(u',').toDouble();
        AnswerNextDialog(Typed(InArabicDigits(QString::number(100 * lines, 'f', 2))));
        Ui::Tap(editor, "edtAdds");
        EXPECT_EQ(shown("edtTotal"), "31.06");
        EXPECT_EQ(shown("edtAdds"), "3,106.00");
        // Beside the 3.33 typed, the company's 2 % off bills from 3,000 takes 62.67 of the rest.
        EXPECT_EQ(shown("edtDisc"), "66.00");
        // The percent beside it is the 3.33's as typed, 10.72 % of the 31.06 that its title names, and the title names
        // the offer's part as well: the two add up to the 66.00.
        const QString title = Ui::Find<TFigureTitle>(editor, "lblDiscBase").Caption();
        EXPECT_TRUE(title.contains(u"62.67") || title.contains(InArabicDigits("62.67"))) << title.toStdString();
        EXPECT_EQ(shown("edtDiscPercent"), "10.72");
        EXPECT_NEAR(shown("edtDiscPercent").toDouble() * 31.06 / 100 + 62.67, 66.00, 0.005);
        net = shown("edtClear");
        Ui::Screenshot(editor, "typed-arabic-digits");
        Ui::Tap(editor, "BtnPayLater");
        Ui::Tap(editor, "BtnSaveBill");
    });
    Ui::Tap(Home(), "btnBill1");

    const int billId = Db.RunSelect("select max(Bill_ID) from bill", 0);
    const auto stored = company.LoadBill(billId);
    EXPECT_EQ(AmountText(session, stored->BillTotal()), net);
    EXPECT_EQ(AmountText(session, stored->BillDiscount()), "66.00");
    const ReportAnswer analysis = RunReport(
        session, 509,
        {{"Frm_Bills", IdList{stored->Bill_Type_ID()}.ToText()}, {"DTP_From", 0}, {"DTP_To", 0}, {"ch_GroupBy", "27"}});
    const double charged =
        Db.RunSelect(Sql("select sum(MM_Val) from acc_moneymoves where MM_Bn_Id = {} and MM_Acc_Id = {}",
                         stored->Bill_Bonds_ID, stored->CashAcc()),
                     0.0);
    EXPECT_NEAR(*analysis.Total("total") + *analysis.Total("vat"), charged, 0.001);
    EXPECT_NEAR(charged, double(stored->BillTotal()), 0.001);
    ExpectSoundBooks(Db);
}

// 3 oils at 300,000: the company's 4 % off bills from 10,000 gives 36,000.00 of the discount. Where the title does not
// fit with the offer's part, it names the base alone, so that no figure in it is cut.
TEST_F(TypedFigures, TheDiscountsTitleNeverCutsAFigure)
{
    VisitNextClient();
    AnswerNextDialog([&](QDialog& dialog) {
        auto& editor = dynamic_cast<TFBill&>(dialog);
        AddOil(editor, "3", "300000");
        EXPECT_EQ(Ui::Find<TQVEdit>(editor, "edtDisc").Text(), "36,000.00");
        const auto& title = Ui::Find<TFigureTitle>(editor, "lblDiscBase");
        EXPECT_TRUE(title.Caption().contains("900,000.00")) << title.Caption().toStdString();
        EXPECT_LE(Look::TextSize(title.Font().AppliedTo(title.font()), title.Caption()).width() +
                      2 * title.Style().Padding,
                  title.width())
            << title.Caption().toStdString();
        Ui::Screenshot(editor, "discount-title");
        Ui::Tap(editor, "BtnPayLater");
        Ui::Tap(editor, "BtnSaveBill");
    });
    Ui::Tap(Home(), "btnBill1");
}

// 3 oils at 10.355 (31.06) and 3,106.00 added: the company's 2 % off bills from 3,000 comes beside the discount that
// is typed, as an amount or as a percent, before the offer or over it. The amount is the discount in all, as its field
// shows it and its keypad opens on it, and the percent is the bill's own part of it; the own part stands as typed while
// the offer's band moves with the lines; the bill books it, opens again with it, saves unchanged and takes a new one
// beside the offer that it got.
TEST_P(TypedFiguresInLanguage, WhatIsTypedIntoTheDiscountBesideAnOfferStandsAsTyped)
{
    const bool arabic = GetParam();
    app.SelectLanguage(arabic ? 0 : 1);
    const QString where = arabic ? "ar" : "en";
    VisitNextClient();
    struct Shown
    {
        QString Discount, Percent;
    };
    const auto expectShown = [](TFBill& editor, const Shown& expected, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Ui::Find<TQVEdit>(editor, "edtDisc").Text(), expected.Discount);
        EXPECT_EQ(Ui::Find<TQVEdit>(editor, "edtDiscPercent").Text(), expected.Percent);
    };
    const auto type = [this](TFBill& editor, const char* field, const QString& figure) {
        AnswerNextDialog(Ui::Keypad("C" + figure));
        Ui::Tap(editor, field);
    };
    QString net;
    AnswerNextDialog([&](QDialog& dialog) {
        auto& editor = dynamic_cast<TFBill&>(dialog);
        AddOil(editor, "3", "10.355");
        type(editor, "edtDiscPercent", "20");
        expectShown(editor, {"6.21", "20.00"}, "a percent typed before the offer");
        type(editor, "edtAdds", "3106");
        // 6.21 and 2 % of 3,130.85.
        expectShown(editor, {"68.83", "20.00"}, "the offer beside the percent");
        // Less than the offer gives beside nothing of the bill's own is refused, and the bill keeps what it had; the
        // refusal names the least that may be typed, 2 % of 3,137.06.
        for (const char* figure : {"0", "62.73"}) {
            AnswerNextDialog(Ui::Keypad(QString("C") + figure));
            AnswerNextDialog(Ui::Message(session.Text(10072_tag) + " 62.74", [&](QDialog& message) {
                Ui::Screenshot(message, "discount-below-offer-" + where);
                Ui::Ok()(message);
            }));
            Ui::Tap(editor, "edtDisc");
            expectShown(editor, {"68.83", "20.00"}, figure);
        }
        type(editor, "edtDisc", "62.74");
        // 2 % of 3,137.06.
        expectShown(editor, {"62.74", "0.00"}, "nothing of the bill's own beside the offer");
        type(editor, "edtDisc", "66");
        // 3.33 and 2 % of 3,133.73.
        expectShown(editor, {"66.00", "10.72"}, "an amount typed over the offer");
        Ui::Screenshot(editor, "discount-typed-over-offer-" + where);
        type(editor, "edtDiscPercent", "20");
        expectShown(editor, {"68.83", "20.00"}, "a percent typed over the offer");
        // 70 in all: 7.41 and 2 % of 3,129.65, 62.59.
        type(editor, "edtDisc", "70");
        expectShown(editor, {"70.00", "23.86"}, "70 in all");
        // The keypad opens on the figure that the field shows, and that figure typed back, there or on the keyboard,
        // moves nothing.
        AnswerNextDialog([&](QDialog& keypad) {
            EXPECT_EQ(double(dynamic_cast<TFKeyboard&>(keypad).Value()), 70.0);
            Ui::Screenshot(keypad, "discount-keypad-" + where);
            Ui::Keypad("C70")(keypad);
        });
        Ui::Tap(editor, "edtDisc");
        expectShown(editor, {"70.00", "23.86"}, "the figure shown typed back");
        auto& discount = Ui::Find<TQVEdit>(editor, "edtDisc");
        Ui::Fill(discount, "70");
        Ui::Press(discount, Qt::Key_Return);
        expectShown(editor, {"70.00", "23.86"}, "the figure shown typed back on the keyboard");
        type(editor, "edtDisc", "66");
        expectShown(editor, {"66.00", "10.72"}, "the amount typed again");

        // 3.33 and 4 % of 10,133.73: the offer's band moves with the lines, the 3.33 stays.
        AddOil(editor, "1", "7000", 1);
        expectShown(editor, {"408.68", "0.05"}, "a line that brings the bill into the next band");
        AnswerNextDialog(Ui::Pick(session.Text(2233_tag)));
        TapCell(editor, "ColMatName", 1);
        expectShown(editor, {"66.00", "10.72"}, "the line deleted");
        type(editor, "edtAdds", "0");
        expectShown(editor, {"3.33", "10.72"}, "below every band");
        type(editor, "edtAdds", "3106");
        expectShown(editor, {"66.00", "10.72"}, "back in the band");
        // One that takes the total below nothing is taken back, the offer beside it as it stood.
        for (const char* field : {"edtDisc", "edtDiscPercent"}) {
            AnswerNextDialog(Ui::Keypad("C50000"));
            AnswerNextDialog(Ui::Message(session.Text(3735_tag)));
            Ui::Tap(editor, field);
            expectShown(editor, {"66.00", "10.72"}, field);
        }
        net = Ui::Find<TQVEdit>(editor, "edtClear").Text();
        Ui::Tap(editor, "BtnPayLater");
        Ui::Tap(editor, "BtnSaveBill");
        EXPECT_FALSE(editor.isVisible());
    });
    Ui::Tap(Home(), "btnBill1");
    const int billId = Db.RunSelect("select max(Bill_ID) from bill", 0);
    EXPECT_EQ(AmountText(session, company.LoadBill(billId)->BillTotal()), net);
    EXPECT_EQ(AmountText(session, company.LoadBill(billId)->BillDiscount()), "66.00");

    // Opened again, it shows what it was saved with, and saved so it moves nothing.
    const QStringList before = BooksSnapshot(Db);
    AnswerNextDialog([&](QDialog& dialog) {
        auto& editor = dynamic_cast<TFBill&>(dialog);
        expectShown(editor, {"66.00", "10.72"}, "opened again");
        Ui::Tap(editor, "BtnSaveBill");
        EXPECT_FALSE(editor.isVisible());
    });
    Ui::Tap(Home(), "btnBill1");
    EXPECT_EQ(RowChanges(before, BooksSnapshot(Db)), "");

    // 67.67 in all: 5.00 beside the 62.67 of the offer that the bill got when it was written, which stands.
    AnswerNextDialog([&](QDialog& dialog) {
        auto& editor = dynamic_cast<TFBill&>(dialog);
        type(editor, "edtDisc", "67.67");
        expectShown(editor, {"67.67", "16.10"}, "a new amount on the bill opened again");
        Ui::Screenshot(editor, "discount-typed-again-" + where);
        Ui::Tap(editor, "BtnSaveBill");
        EXPECT_FALSE(editor.isVisible());
    });
    Ui::Tap(Home(), "btnBill1");
    const auto stored = company.LoadBill(billId);
    EXPECT_AMOUNT(stored->BillDiscount(), 67.67);
    EXPECT_AMOUNT(stored->OfferOnTheTotal(), 62.67);
    EXPECT_THAT(company.Postings(stored->Bill_Bonds_ID),
                testing::IsSupersetOf({Debit(stored->Bill_DisAcc_Acc(), 67.67)}));
    ExpectSoundBooks(Db);
}

INSTANTIATE_TEST_SUITE_P(Languages, TypedFiguresInLanguage, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Arabic" : "English"; });

}  // namespace
