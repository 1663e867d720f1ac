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
#include "support/app/HomeTest.h"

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
    void AddOil(TFBill& editor, const QString& quantity, const QString& price)
    {
        auto& barcode = Ui::Find<TQVEdit>(editor, "edtBarcode");
        Ui::Fill(barcode, SmallOil);
        AnswerNextDialog(Typed(quantity));
        Ui::Press(barcode, Qt::Key_Return);
        AnswerNextDialog(Typed(price));
        TapCell(editor, "ColMatPrice", 0);
    }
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

}  // namespace
