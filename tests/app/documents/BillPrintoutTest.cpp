// The lines of a bill's printout: the figures that the bill books, each under its caption.
#include "app/documents/bills/BillDocument.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "support/app/AppTest.h"

namespace {

class PrintedBill : public AppTest
{
protected:
    PrintedBill()
    {
        for (const OptionTable table : {OptionTable::Company, OptionTable::Branch})
            session.Options->SaveOption("EnableVat", "1", table);
        Login();
        UseEnglish();
    }

    // The printed value of each caption.
    QMap<QString, QString> Printed(const BillDocument& document) const
    {
        QMap<QString, QString> values;
        for (const QString& line : document.PrintVariables({})) {
            const qsizetype bar = line.indexOf(u'|');
            if (bar > 0)
                values.insert(line.left(bar), line.mid(bar + 1));
        }
        return values;
    }

    QString Amount(Extended value) const { return session.Functions->Format_price_print(value); }
    QString Caption(Tag tag) const { return session.Text(tag); }
};

}  // namespace

// Tea 3 x 35.50 with its VAT at 15 % and an addition of 720: the client pays 826.50, of which 107.80 is VAT. The lines
// are 92.61 and 13.89 of VAT, the addition 626.09 and 93.91, so that the addition is printed as 626.09, as its account
// holds it, and the lines, the addition and the VAT add up to the total. So with an addition of 100: 86.96 and 13.04.
TEST_F(PrintedBill, TheAdditionIsPrintedWithoutTheVatThatItCarries)
{
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .VatPercent = 15});
    const int type = company.AddBillType({.Like = Template::SalesBill, .Set = "btype_usevat = 0, btype_usettc = 1"});
    Login();
    UseEnglish();
    struct Case
    {
        double Addition, PrintedAddition, Lines, Vat, Total;
    };
    for (const Case& which : {Case{720, 626.09, 92.61, 107.8, 826.5}, Case{100, 86.96, 92.61, 26.93, 206.5}}) {
        SCOPED_TRACE(which.Addition);
        BillDocument document(app, type, false);
        document.Bill.SetClient(1, 0, {.CheckCLientValidation = false});
        company.AddLine(document.Bill, {tea, 3, 35.5});
        document.Bill.SetBillAdd(which.Addition);
        const QMap<QString, QString> printed = Printed(document);
        EXPECT_EQ(printed.value(Caption(2201_tag)), Amount(which.PrintedAddition));
        EXPECT_EQ(printed.value(Caption(3037_tag)), Amount(which.Lines));
        EXPECT_EQ(printed.value(Caption(370_tag)), Amount(which.Lines + which.PrintedAddition));
        EXPECT_EQ(printed.value(Caption(578_tag)), Amount(which.Vat));
        EXPECT_EQ(printed.value(Caption(7676_tag)), Amount(which.Total));
    }
}
