// The lines of a bill's printout: the figures that the bill books, each under its caption.
#include "app/Settings.h"
#include "app/documents/bills/BillDocument.h"
#include "app/documents/bills/BillEditor.h"
#include "documents/BillType.h"
#include "documents/lines/BillDetail.h"
#include "platform/Folders.h"
#include "reports/printing/QorvanRep.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "support/app/AppTest.h"
#include "support/core/PrintedPages.h"
#include "support/ui/UiTest.h"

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
// So too on a type that shows the VAT apart: its prices include it all the same.
TEST_F(PrintedBill, TheAdditionIsPrintedWithoutTheVatThatItCarries)
{
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .VatPercent = 15});
    const int included =
        company.AddBillType({.Like = Template::SalesBill, .Set = "btype_usevat = 0, btype_usettc = 1"});
    const int shownApart =
        company.AddBillType({.Like = Template::SalesBill, .Set = "btype_usevat = 1, btype_usettc = 1"});
    Login();
    UseEnglish();
    struct Case
    {
        double Addition, PrintedAddition, Lines, Vat, Total;
    };
    for (const int type : {included, shownApart})
        for (const Case& which : {Case{720, 626.09, 92.61, 107.8, 826.5}, Case{100, 86.96, 92.61, 26.93, 206.5}}) {
            SCOPED_TRACE(testing::Message() << which.Addition << (type == shownApart ? ", the VAT shown apart" : ""));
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

// Tea 3 x 35.50 at 15 % and 10 % off, cake 7 x 1.33 at 5 % and 5 % off, prices with their VAT: the lines are 101.48
// before their discounts, which are 9.71 without the 1.41 of VAT that they carry, and 12.92 of VAT on 104.69.
TEST_F(PrintedBill, ALinesOwnDiscountIsPrintedWithoutTheVatThatItCarries)
{
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .VatPercent = 15});
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const int type = company.AddBillType({.Like = Template::SalesBill, .Set = "btype_usevat = 0, btype_usettc = 1"});
    Login();
    UseEnglish();
    BillDocument document(app, type, false);
    document.Bill.SetClient(1, 0, {.CheckCLientValidation = false});
    company.AddLine(document.Bill, {.Material = tea, .Quantity = 3, .Price = 35.5, .DiscountPercent = 10});
    company.AddLine(document.Bill, {.Material = cake, .Quantity = 7, .Price = 1.33, .DiscountPercent = 5});
    const QMap<QString, QString> printed = Printed(document);
    EXPECT_EQ(printed.value(Caption(3037_tag)), Amount(101.48));
    EXPECT_EQ(printed.value(Caption(361_tag)), Amount(9.71));
    EXPECT_EQ(printed.value(Caption(5051_tag)), Amount(9.71));
    EXPECT_EQ(printed.value(Caption(370_tag)), Amount(91.77));
    EXPECT_EQ(printed.value(Caption(578_tag)), Amount(12.92));
    EXPECT_EQ(printed.value(Caption(7676_tag)), Amount(104.69));
}

namespace {

struct PrintCase
{
    const char* Name;
    const char* TypeFlags;  // none: a type without VAT
    QList<LineSpec> (*Lines)(const TestMaterial& tea, const TestMaterial& cake, const TestMaterial& bread);
    Extended Discount = 0;
    Extended DiscountPercent = 0;
    Extended Addition = 0;
    int Like = Template::SalesBill;
    // The goods are booked as their lines come to, and the discount and the addition on their own accounts.
    bool Plain = true;
    bool Dollars = false;
    // What the client pays, where the case states it.
    Extended Pays = 0;
};

void PrintTo(const PrintCase& printCase, std::ostream* out)
{
    *out << printCase.Name;
}

// What the engine was given, before it printed it.
PrintJob PrintedJob;
decltype(ReportEngineExports::DoReport) Engine = nullptr;

Extended Figure(const QString& text)
{
    return QString(text).remove(u',').toDouble();
}

// The summary of the bill last printed, each figure by its caption.
QMap<QString, QString> PrintedSummary()
{
    QMap<QString, QString> summary;
    for (const QString& line : PrintedJob.Variables)
        if (const qsizetype bar = line.indexOf(u'|'); bar > 0)
            summary.insert(line.left(bar), line.mid(bar + 1));
    return summary;
}

class PrintedBillCase : public PrintedBill, public testing::WithParamInterface<PrintCase>
{
protected:
    PrintedBillCase()
    {
        QDir(printed).removeRecursively();
        company.NewPurchase(Demo::Supplier, {{tea, 100, 20}, {cake, 100, 5}, {bread, 100, 1}})->SaveData();
    }

    // The debit that the bill's voucher put on the account, positive.
    Extended Booked(const TBC_bill& bill, int account)
    {
        Extended sum = 0;
        for (const TestPosting& posting : company.Postings(bill.Bill_Bonds_ID))
            if (posting.Account == account)
                sum += posting.Value;
        return sum;
    }

    // Prints the stored bill from its editor, as the delegate does, and keeps the job that the engine was handed.
    void Print(int billId)
    {
        TReport& report = *session.Report;
        ASSERT_TRUE(report.Loaded());
        Engine = report.Exports.DoReport;
        report.Exports.DoReport = [](const PrintJob& job, PrintServices& services) {
            PrintedJob = job;
            return Engine(job, services);
        };
        AnswerNextDialog([](QDialog& editor) { Ui::Tap(editor, "BtnPrint"); });
        ShowBillEditor(app, {.BillId = billId, .ViewOnly = true});
        report.Exports.DoReport = Engine;
    }

    const QString printed = GetProgramDataDir("printed");
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .VatPercent = 15});
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 5});
    const TestMaterial bread = company.AddMaterial({.Name = "Bread"});
};

}  // namespace

// The print of a bill adds up and says what the bill booked: each line's net, VAT and the two together, the lines
// summing to the totals; the summary's lines, discounts, addition, VAT and total as the voucher holds them; each rate
// of VAT the share of the net that it stands beside. Where the bill has no VAT, its lines print as the screen shows
// them.
TEST_P(PrintedBillCase, EveryLineAddsUpAndTheTotalsAreThePostings)
{
    const PrintCase& printCase = GetParam();
    const bool hasVat = *printCase.TypeFlags != 0;
    const int type = company.AddBillType(
        {.Like = printCase.Like,
         .Set = Sql::Trusted(hasVat ? QString(printCase.TypeFlags) : QString("btype_usevat = 0, btype_usettc = 0"))});
    Login();
    UseEnglish();
    session.Options->AutoPrintRep = true;
    // Each percent of a line stands beside its figure.
    app.Settings.Bill_ColMatDisPercent = true;
    BillDocument document(app, type, false);
    TBC_bill& bill = document.Bill;
    bill.SetClient(5, 0, {.CheckCLientValidation = false});
    if (printCase.Dollars)
        bill.Setcur_id(company.AddCurrency({.Rate = 3.75L}));
    for (const LineSpec& line : printCase.Lines(tea, cake, bread))
        company.AddLine(bill, line);
    if (printCase.Discount != 0)
        bill.SetBillDiscount(printCase.Discount);
    if (printCase.DiscountPercent != 0)
        bill.SetBillDiscountPercent(printCase.DiscountPercent);
    if (printCase.Addition != 0)
        bill.SetBillAdd(printCase.Addition);
    ASSERT_TRUE(document.Save());
    Print(bill.bill_id);

    const int toward = bill.bill_type->IsOutBill() ? 1 : -1;
    const Extended charged = toward * Booked(bill, bill.CashAcc());
    const Extended vat = -toward * Booked(bill, bill.bill_type->BType_vat_Acc);
    ASSERT_NE(charged, 0);
    EXPECT_EQ(vat != 0, hasVat);
    if (printCase.Pays != 0) {
        EXPECT_THAT(charged, IsAmount(double(printCase.Pays)));
        EXPECT_THAT(bill.BillTotal(), IsAmount(double(printCase.Pays)));
    }
    // A typed percent stands as it was typed, also opened again.
    if (printCase.DiscountPercent != 0) {
        EXPECT_EQ(bill.BillDiscountPercent(), printCase.DiscountPercent);
        const auto stored = company.LoadBill(bill.bill_id);
        EXPECT_EQ(stored->BillDiscountPercent(), printCase.DiscountPercent);
        EXPECT_THAT(stored->BillTotal(), IsAmount(double(bill.BillTotal())));
    }

    const QMap<QString, QString> summary = PrintedSummary();
    const auto printedAt = [&](Tag caption) { return Figure(summary.value(Caption(caption))); };
    EXPECT_THAT(printedAt(7676_tag), IsAmount(double(charged)));
    EXPECT_THAT(printedAt(578_tag), IsAmount(double(vat)));
    EXPECT_THAT(printedAt(370_tag), IsAmount(double(charged - vat)));
    EXPECT_THAT(printedAt(370_tag) + printedAt(578_tag), IsAmount(double(printedAt(7676_tag))));
    EXPECT_THAT(printedAt(3037_tag) - printedAt(361_tag) - printedAt(1779_tag) + printedAt(2201_tag),
                IsAmount(double(printedAt(370_tag))));
    EXPECT_THAT(printedAt(361_tag) + printedAt(1779_tag), IsAmount(double(printedAt(5051_tag))));
    EXPECT_EQ(summary.value(Caption(8604_tag)), summary.value(Caption(3037_tag)));
    if (printCase.Plain) {
        EXPECT_THAT(printedAt(3037_tag), IsAmount(double(-toward * Booked(bill, bill.PackageAcc()))));
        // The discount's account holds the lines' discounts beside the bill's own.
        EXPECT_THAT(printedAt(5051_tag), IsAmount(double(toward * Booked(bill, bill.bill_type->Bill_DisAcc_Acc))));
        EXPECT_THAT(printedAt(2201_tag), IsAmount(double(-toward * Booked(bill, bill.bill_type->Bill_AddAcc_Acc))));
    }

    ASSERT_EQ(PrintedJob.Grids.size(), 1);
    const TReportGrid& grid = PrintedJob.Grids.first();
    const auto column = [&](Tag title) {
        return std::ranges::find(grid.Columns, Caption(title), &TReportGrid::Column::Title) - grid.Columns.begin();
    };
    const qsizetype net = column(6241_tag), lineVat = column(294_tag), gross = column(9697_tag);
    ASSERT_EQ(grid.Rows.size(), bill.bill_detailsList->Count());
    if (!hasVat) {
        EXPECT_EQ(net, grid.Columns.size()) << "a bill without VAT prints its lines as the screen shows them";
        EXPECT_EQ(gross, grid.Columns.size());
        return;
    }
    ASSERT_LT(gross, grid.Columns.size());
    const qsizetype rate = column(3745_tag);
    Extended nets = 0, vats = 0, grosses = 0;
    for (qsizetype row = 0; row < grid.Rows.size(); ++row) {
        SCOPED_TRACE(row);
        const QStringList& cells = grid.Rows[row];
        const Extended lineNet = Figure(cells[net]), ofLine = Figure(cells[lineVat]), whole = Figure(cells[gross]);
        EXPECT_THAT(lineNet + ofLine, IsAmount(double(whole)));
        // A rounding of the total carries no VAT.
        if (bill.BillRoundVal() == 0) {
            EXPECT_NEAR(double(ofLine), double(lineNet * Figure(cells[rate]) / 100), 0.011)
                << cells.join(" | ").toStdString();
        }
        if (const qsizetype percent = column(6094_tag), discount = column(613_tag);
            percent < grid.Columns.size() && discount < grid.Columns.size()) {
            EXPECT_NEAR(double(Figure(cells[column(7741_tag)]) * Figure(cells[percent]) / 100),
                        double(Figure(cells[discount])), 0.005);
        }
        if (bill.bill_detailsList->GetItem(int(row)).Price() == 0) {
            EXPECT_EQ(whole, 0) << "a line given away books nothing";
        }
        nets += lineNet;
        vats += ofLine;
        grosses += whole;
    }
    EXPECT_THAT(nets, IsAmount(double(charged - vat)));
    EXPECT_THAT(vats, IsAmount(double(vat)));
    EXPECT_THAT(grosses, IsAmount(double(charged)));

    // The engine printed it so, in both languages.
    for (const bool inArabic : {false, true}) {
        SCOPED_TRACE(inArabic ? "Arabic" : "English");
        if (inArabic) {
            QDir(printed).removeRecursively();
            app.SelectLanguage(0);
            Print(bill.bill_id);
        }
        const QStringList pages = PrintedPages(printed);
        ASSERT_EQ(pages.size(), 1);
        const QString page = QString(pages.first()).remove(QChar(0x200F));
        for (const QString& title :
             {PrintedJob.Grids.first().Columns[net].Title, PrintedJob.Grids.first().Columns[gross].Title})
            EXPECT_TRUE(page.contains(title)) << title.toStdString() << " in " << page.toStdString();
        for (const QStringList& cells : PrintedJob.Grids.first().Rows)
            EXPECT_TRUE(page.contains(cells[gross])) << cells[gross].toStdString() << " in " << page.toStdString();
        if (const QString pictures = qEnvironmentVariable("TARVO_SCREENSHOTS"); !pictures.isEmpty()) {
            QDir().mkpath(pictures);
            const QString name =
                QString("%1/bill-print-%2-%3.pdf").arg(pictures, printCase.Name, inArabic ? "ar" : "en");
            QFile::remove(name);
            for (const QFileInfo& file : QDir(printed).entryInfoList({"*.pdf"}))
                QFile::copy(file.filePath(), name);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PrintedBillCase,
    testing::Values(
        PrintCase{"VatOnTopMixedRates", "btype_usevat = 1, btype_usettc = 0",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial& bread) {
                      return QList<LineSpec>{{tea, 3, 35.5}, {cake, 7, 1.33}, {bread, 2, 1.005}};
                  },
                  10.65, 0, 5},
        // Tea 3 x 35.50 at 15 %, a tenth off and an addition of 5,000, on a type that takes no offer: the lines book
        // 92.61 and 13.89 of VAT, the tenth off is of the lines' 106.50, 10.65, and the client pays
        // 106.50 - 10.65 + 5,000.
        PrintCase{"IncludedTenthOffAndAnAddition", "btype_usevat = 0, btype_usettc = 1, BType_AppliePOsDiscount = 'N'",
                  [](const TestMaterial& tea, const TestMaterial&, const TestMaterial&) {
                      return QList<LineSpec>{{tea, 3, 35.5}};
                  },
                  0, 10, 5000, Template::SalesBill, true, false, 5095.85},
        // Without the addition the lines are still 92.61 and 13.89, and the tenth off 10.65, of which 1.39 is VAT.
        PrintCase{"IncludedTenthOff", "btype_usevat = 0, btype_usettc = 1, BType_AppliePOsDiscount = 'N'",
                  [](const TestMaterial& tea, const TestMaterial&, const TestMaterial&) {
                      return QList<LineSpec>{{tea, 3, 35.5}};
                  },
                  0, 10, 0, Template::SalesBill, true, false, 95.85},
        // The same bill where the company's 2 % off bills from 3,000 to 9,999.99 applies: 2 % of 5,095.85 is 101.92,
        // beside the tenth off.
        PrintCase{"IncludedTenthOffAnAdditionAndTheOfferOnLargeBills", "btype_usevat = 0, btype_usettc = 1",
                  [](const TestMaterial& tea, const TestMaterial&, const TestMaterial&) {
                      return QList<LineSpec>{{tea, 3, 35.5}};
                  },
                  0, 10, 5000, Template::SalesBill, true, false, 4993.93},
        // A type whose prices include the VAT and that shows it apart: the client pays the prices, so the same bill
        // prints the same, 92.61 and 13.89 of the lines, 4,347.83 and 652.17 of the addition, 664.67 of VAT in all.
        PrintCase{"ShownApartTenthOffAndAnAddition",
                  "btype_usevat = 1, btype_usettc = 1, BType_AppliePOsDiscount = 'N'",
                  [](const TestMaterial& tea, const TestMaterial&, const TestMaterial&) {
                      return QList<LineSpec>{{tea, 3, 35.5}};
                  },
                  0, 10, 5000, Template::SalesBill, true, false, 5095.85},
        PrintCase{"ShownApartLineDiscountsMixedRatesAndAFreeLine", "btype_usevat = 1, btype_usettc = 1",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial& bread) {
                      return QList<LineSpec>{{.Material = tea, .Quantity = 3, .Price = 35.5, .DiscountPercent = 10},
                                             {.Material = cake, .Quantity = 7, .Price = 1.33, .DiscountPercent = 5},
                                             {bread, 2, 1.005},
                                             {cake, 1, 0}};
                  },
                  1.11, 0, 0.07},
        PrintCase{"AReturnShownApart", "btype_usevat = 1, btype_usettc = 1",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial&) {
                      return QList<LineSpec>{{tea, 1, 35.5}, {cake, 3, 10}};
                  },
                  3, 0, 0, Template::SalesReturnBill},
        PrintCase{"IncludedMixedRatesAndAFreeLine", "btype_usevat = 0, btype_usettc = 1",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial& bread) {
                      return QList<LineSpec>{{tea, 3, 35.5}, {cake, 7, 1.33}, {bread, 2, 1.005}, {cake, 1, 0}};
                  },
                  1.11, 0, 0.07},
        PrintCase{"LineDiscountsIncluded", "btype_usevat = 0, btype_usettc = 1",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial&) {
                      return QList<LineSpec>{{.Material = tea, .Quantity = 3, .Price = 35.5, .DiscountPercent = 10},
                                             {.Material = cake, .Quantity = 7, .Price = 1.33, .DiscountPercent = 5}};
                  },
                  1.11, 0, 0.07},
        PrintCase{"LineDiscountsOnTop", "btype_usevat = 1, btype_usettc = 0",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial&) {
                      return QList<LineSpec>{{.Material = tea, .Quantity = 3, .Price = 35.5, .DiscountPercent = 10},
                                             {.Material = cake, .Quantity = 7, .Price = 1.33, .DiscountPercent = 5}};
                  },
                  1.11, 0, 0.07},
        // A bill in another currency prints its own figures, which its postings hold in it.
        PrintCase{"IncludedInDollars", "btype_usevat = 0, btype_usettc = 1",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial&) {
                      return QList<LineSpec>{{tea, 3, 35.5}, {cake, 7, 1.33}};
                  },
                  1.11, 0, 0.07, Template::SalesBill, true, true},
        // In dollars with the VAT on top, lines at half cents, a tenth off and an addition; and a return in dollars of
        // each kind.
        PrintCase{"OnTopTenthOffAndAnAdditionInDollars", "btype_usevat = 1, btype_usettc = 0",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial& bread) {
                      return QList<LineSpec>{{tea, 3, 8.875}, {cake, 7, 1.335}, {bread, 2, 1.005}, {cake, 1, 0}};
                  },
                  0, 10, 400, Template::SalesBill, true, true},
        PrintCase{"AReturnOnTopInDollars", "btype_usevat = 1, btype_usettc = 0",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial&) {
                      return QList<LineSpec>{{tea, 1, 8.875}, {cake, 3, 1.335}};
                  },
                  0.5, 0, 0.25, Template::SalesReturnBill, true, true},
        PrintCase{"AReturnIncludedInDollars", "btype_usevat = 0, btype_usettc = 1",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial&) {
                      return QList<LineSpec>{{tea, 1, 8.875}, {cake, 3, 1.335}};
                  },
                  0, 10, 0.25, Template::SalesReturnBill, true, true},
        PrintCase{"AReturnShownApartInDollars", "btype_usevat = 1, btype_usettc = 1",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial&) {
                      return QList<LineSpec>{{.Material = tea, .Quantity = 1, .Price = 8.875, .DiscountPercent = 10},
                                             {cake, 3, 1.335}};
                  },
                  0.5, 0, 0.25, Template::SalesReturnBill, true, true},
        // Prices with their VAT in dollars at half cents, a free line, a tenth off and a hundred times the lines
        // added: 3 teas at 8.875 and 2 breads at 1.005 come to 28.635, and 2,863.50 is added.
        PrintCase{"IncludedInDollarsHundredTimesAddedHalfCentsAndAFreeLine", "btype_usevat = 0, btype_usettc = 1",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial& bread) {
                      return QList<LineSpec>{{tea, 3, 8.875}, {bread, 2, 1.005}, {cake, 1, 0}};
                  },
                  0, 10, 2863.5, Template::SalesBill, true, true},
        PrintCase{"IncludedAdditionHundredTimesTheLines", "btype_usevat = 0, btype_usettc = 1",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial&) {
                      return QList<LineSpec>{{tea, 3, 35.5}, {cake, 2, 10.5}};
                  },
                  0, 0, 12750},
        PrintCase{"IncludedBrief", "btype_usevat = 0, btype_usettc = 1, BType_briefbill = 1",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial&) {
                      return QList<LineSpec>{{tea, 3, 35.5}, {cake, 7, 1.33}};
                  },
                  1.11, 0, 0.07, Template::SalesBill, false},
        PrintCase{"IncludedBookedNet", "btype_usevat = 0, btype_usettc = 1, BType_tranmatnet = 1",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial& bread) {
                      return QList<LineSpec>{{tea, 3, 35.5}, {cake, 2, 10.5}, {bread, 1, 0}};
                  },
                  1.11, 0, 0.07, Template::SalesBill, false},
        PrintCase{"AReturnIncluded", "btype_usevat = 0, btype_usettc = 1",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial&) {
                      return QList<LineSpec>{{tea, 1, 35.5}, {cake, 3, 10}};
                  },
                  3, 0, 0, Template::SalesReturnBill},
        PrintCase{"AReturnOnTop", "btype_usevat = 1, btype_usettc = 0",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial&) {
                      return QList<LineSpec>{{tea, 1, 35.5}, {cake, 3, 10}};
                  },
                  3, 0, 0, Template::SalesReturnBill},
        PrintCase{"RoundedIncluded",
                  "btype_usevat = 0, btype_usettc = 1, BillRounding = 1, RoundTonearest = 1, BillRoundValue = 1",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial&) {
                      return QList<LineSpec>{{tea, 3, 35.5}, {cake, 7, 1.33}};
                  },
                  1.11, 0, 0.07},
        // Units given beside those sold book nothing of their own.
        PrintCase{"GiftsIncluded", "btype_usevat = 0, btype_usettc = 1",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial&) {
                      return QList<LineSpec>{{.Material = tea, .Quantity = 3, .Price = 35.5, .Gift = 1},
                                             {.Material = cake, .Quantity = 7, .Price = 1.33, .Gift = 2}};
                  },
                  1.11, 0, 0.07},
        PrintCase{"RoundedOnTop",
                  "btype_usevat = 1, btype_usettc = 0, BillRounding = 1, RoundTonearest = 1, BillRoundValue = 1",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial&) {
                      return QList<LineSpec>{{tea, 3, 35.5}, {cake, 7, 1.33}};
                  },
                  1.11, 0, 0.07},
        // 99.99 % off in dollars, beside a gift, a line at half a cent and one at 0: what little is left adds up.
        PrintCase{"AlmostAllOffShownApartInDollars",
                  "btype_usevat = 1, btype_usettc = 1, BType_AppliePOsDiscount = 'N'",
                  [](const TestMaterial& tea, const TestMaterial& cake, const TestMaterial& bread) {
                      return QList<LineSpec>{{tea, 3, 8.875},
                                             {.Material = cake, .Quantity = 7, .Price = 1.335, .Gift = 1},
                                             {bread, 2, 0.005},
                                             {cake, 1, 0}};
                  },
                  0, 99.99L, 0.05, Template::SalesBill, true, true},
        PrintCase{"NoVat", "",
                  [](const TestMaterial& tea, const TestMaterial& cake,
                     const TestMaterial&) { return QList<LineSpec>{{tea, 3, 35.5}, {cake, 2, 10.5}}; },
                  10.65, 0, 5}),
    [](const testing::TestParamInfo<PrintCase>& info) { return info.param.Name; });

namespace {

class PrintedReturn : public PrintedBillCase
{
protected:
    // The net and VAT that each printed line shows, each line's two adding up to the gross it shows beside them.
    QList<std::pair<Extended, Extended>> PrintedShares() const
    {
        QList<std::pair<Extended, Extended>> shares;
        if (PrintedJob.Grids.size() != 1) {
            ADD_FAILURE() << PrintedJob.Grids.size() << " grids printed";
            return shares;
        }
        const TReportGrid& grid = PrintedJob.Grids.first();
        const auto column = [&](Tag title) {
            return std::ranges::find(grid.Columns, Caption(title), &TReportGrid::Column::Title) - grid.Columns.begin();
        };
        const qsizetype net = column(6241_tag), lineVat = column(294_tag), gross = column(9697_tag);
        if (gross >= grid.Columns.size() || net >= grid.Columns.size() || lineVat >= grid.Columns.size()) {
            ADD_FAILURE() << "no net, VAT or gross column printed";
            return shares;
        }
        for (const QStringList& cells : grid.Rows) {
            EXPECT_THAT(Figure(cells[net]) + Figure(cells[lineVat]), IsAmount(double(Figure(cells[gross]))))
                << cells.join(" | ").toStdString();
            shares.append({Figure(cells[net]), Figure(cells[lineVat])});
        }
        return shares;
    }
};

}  // namespace

// A return loaded from a stored sale (10 % off, 5.55 added, lines at half cents) prints what it books: each line's net
// and VAT add up to its gross, the lines to the summary, and the summary to the voucher, whether it takes back the
// whole sale, a part of one line beside a whole line, or a part of another line; in each VAT kind, at home and in
// dollars.
TEST_F(PrintedReturn, AReturnOfAStoredSalePrintsWhatItBooks)
{
    const int dollar = company.AddCurrency({.Rate = 3.75L});
    for (const char* flags : {"btype_usevat = 1, btype_usettc = 0", "btype_usevat = 0, btype_usettc = 1",
                              "btype_usevat = 1, btype_usettc = 1"}) {
        for (const bool inDollars : {false, true}) {
            for (const int part : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message() << flags << (inDollars ? " in dollars" : "") << ", part " << part);
                const int saleType =
                    company.AddBillType({.Like = Template::SalesBill,
                                         .Set = Sql::Trusted(QString(flags) + ", BType_AppliePOsDiscount = 'N'")});
                const int returnType =
                    company.AddBillType({.Like = Template::SalesReturnBill, .Set = Sql::Trusted(flags)});
                Db.Execute(Sql("update bill_type set btype_refbills = {} where BType_ID = {}",
                               IdList{saleType}.ToQuotedText(), returnType));
                Login();
                UseEnglish();
                session.Options->AutoPrintRep = true;
                auto sale = company.NewBill(saleType, 5);
                if (inDollars)
                    sale->Setcur_id(dollar);
                for (const LineSpec& line : QList<LineSpec>{{tea, 3, 8.875}, {cake, 7, 1.335}, {bread, 2, 1.005}})
                    company.AddLine(*sale, line);
                sale->SetBillDiscountPercent(10);
                sale->SetBillAdd(5.55);
                ASSERT_TRUE(sale->SaveData());
                auto back = company.NewReturn(returnType, sale->bill_id);
                ASSERT_EQ(back->bill_detailsList->Count(), 3);
                if (part == 1) {
                    back->Delete(*back->bill_detailsList->Items().at(2));
                    back->bill_detailsList->Items().at(0)->SetAmount(1);
                } else if (part == 2) {
                    back->bill_detailsList->Items().at(1)->SetAmount(3);
                }
                ASSERT_TRUE(back->SaveData());
                const auto stored = company.LoadBill(back->bill_id);
                Print(back->bill_id);

                // A return credits the client and debits the VAT.
                const Extended charged = -Booked(*stored, stored->CashAcc());
                const Extended vat = Booked(*stored, stored->bill_type->BType_vat_Acc);
                const QMap<QString, QString> summary = PrintedSummary();
                const auto printedAt = [&](Tag caption) { return Figure(summary.value(Caption(caption))); };
                EXPECT_THAT(printedAt(7676_tag), IsAmount(double(charged)));
                EXPECT_THAT(printedAt(578_tag), IsAmount(double(vat)));
                EXPECT_THAT(printedAt(370_tag) + printedAt(578_tag), IsAmount(double(printedAt(7676_tag))));
                EXPECT_THAT(printedAt(3037_tag) - printedAt(361_tag) - printedAt(1779_tag) + printedAt(2201_tag),
                            IsAmount(double(printedAt(370_tag))));

                const QList<std::pair<Extended, Extended>> shares = PrintedShares();
                ASSERT_EQ(shares.size(), stored->bill_detailsList->Count());
                Extended nets = 0, vats = 0;
                for (const auto& share : shares) {
                    nets += share.first;
                    vats += share.second;
                }
                EXPECT_THAT(nets, IsAmount(double(printedAt(370_tag))));
                EXPECT_THAT(vats, IsAmount(double(vat)));
                EXPECT_THAT(nets + vats, IsAmount(double(charged)));
            }
        }
    }
}

namespace {

class PrintedLineTotals : public PrintedBillCase
{
protected:
    // The cells of the printed lines' Total column, one a row; none where the print has no such column.
    QStringList PrintedTotals() const
    {
        if (PrintedJob.Grids.size() != 1) {
            ADD_FAILURE() << PrintedJob.Grids.size() << " grids printed";
            return {};
        }
        const TReportGrid& grid = PrintedJob.Grids.first();
        const qsizetype total =
            std::ranges::find(grid.Columns, Caption(7741_tag), &TReportGrid::Column::Title) - grid.Columns.begin();
        if (total == grid.Columns.size()) {
            ADD_FAILURE() << "no Total column printed";
            return {};
        }
        QStringList cells;
        for (const QStringList& row : grid.Rows)
            cells << row.value(total);
        return cells;
    }
};

}  // namespace

// Tea 3 x 8.875 is 26.625 and bread 1 x 4.005, beside a cake given away: the lines come to 30.63, and each line's
// total at the cent would be 26.62 and 4.00. The printed column adds up to the lines' total all the same, the last
// priced line taking the rest, on every kind of VAT, in English and in Arabic; the line given away prints no total.
TEST_F(PrintedLineTotals, TheLinesTotalsAddUpToTheLinesTotal)
{
    const char* kinds[] = {"btype_usevat = 0, btype_usettc = 0", "btype_usevat = 1, btype_usettc = 0",
                           "btype_usevat = 0, btype_usettc = 1", "btype_usevat = 1, btype_usettc = 1"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        const int type = company.AddBillType({.Like = Template::SalesBill, .Set = Sql::Trusted(kind)});
        Login();
        UseEnglish();
        session.Options->AutoPrintRep = true;
        BillDocument document(app, type, false);
        TBC_bill& bill = document.Bill;
        bill.SetClient(5, 0, {.CheckCLientValidation = false});
        for (const LineSpec& line : QList<LineSpec>{{tea, 3, 8.875}, {bread, 1, 4.005}, {cake, 1, 0}})
            company.AddLine(bill, line);
        ASSERT_TRUE(document.Save());
        const bool included = bill.bill_type->btype_usettc;
        for (const bool inArabic : {false, true}) {
            SCOPED_TRACE(inArabic ? "Arabic" : "English");
            QDir(printed).removeRecursively();
            if (inArabic)
                app.SelectLanguage(0);
            Print(bill.bill_id);
            EXPECT_EQ(PrintedTotals(), (QStringList{Amount(26.62), Amount(4.01), QString()}));
            // Beside it, where the lines' total is before their VAT.
            if (!included)
                for (const QString& line : PrintedJob.Variables)
                    if (line.startsWith(Caption(3037_tag) + u'|')) {
                        EXPECT_EQ(line.mid(line.indexOf(u'|') + 1), Amount(30.63));
                    }
            const QStringList pages = PrintedPages(printed);
            ASSERT_EQ(pages.size(), 1);
            const QString page = QString(pages.first()).remove(QChar(0x200F));
            EXPECT_TRUE(page.contains(Amount(4.01))) << page.toStdString();
            if (const QString pictures = qEnvironmentVariable("TARVO_SCREENSHOTS"); !pictures.isEmpty()) {
                QDir().mkpath(pictures);
                const QString name = QString("%1/bill-print-line-totals-%2-%3.pdf")
                                         .arg(pictures, QString(kind).remove(u' '), inArabic ? "ar" : "en");
                QFile::remove(name);
                for (const QFileInfo& file : QDir(printed).entryInfoList({"*.pdf"}))
                    QFile::copy(file.filePath(), name);
            }
        }
    }
}

// Tea 3 x 22.265 is sold for 66.80 and comes back a unit at a time: the first return gives back 22.26, the second the
// 22.27 that the sale charged for its unit, though 22.265 alone is 22.26 at the cent. Reopened and printed, each
// return's Total column says what its lines' total says, with the VAT on top as without it.
TEST_F(PrintedLineTotals, AReturnsLineTotalsAddUpToWhatItsSaleChargedForThem)
{
    for (const char* kind : {"btype_usevat = 0, btype_usettc = 0", "btype_usevat = 1, btype_usettc = 0"}) {
        SCOPED_TRACE(kind);
        const int saleType = company.AddBillType({.Like = Template::SalesBill, .Set = Sql::Trusted(kind)});
        const int returnType = company.AddBillType({.Like = Template::SalesReturnBill, .Set = Sql::Trusted(kind)});
        Login();
        UseEnglish();
        session.Options->AutoPrintRep = true;
        BillDocument sale(app, saleType, false);
        sale.Bill.SetClient(5, 0, {.CheckCLientValidation = false});
        company.AddLine(sale.Bill, {tea, 3, 22.265});
        ASSERT_TRUE(sale.Save());
        for (const double givenBack : {22.26, 22.27}) {
            SCOPED_TRACE(givenBack);
            BillDocument back(app, returnType, false);
            IntArray kept;
            ASSERT_TRUE(back.Bill.LoadRef({sale.Bill.bill_id}, kept));
            ASSERT_EQ(back.Bill.bill_detailsList->Count(), 1);
            back.Bill.bill_detailsList->GetItem(0).SetUnitAmount(1);
            ASSERT_TRUE(back.Save());
            ASSERT_THAT(back.Bill.BillDetialsTotal(), IsAmount(givenBack));
            QDir(printed).removeRecursively();
            Print(back.Bill.bill_id);
            EXPECT_EQ(PrintedTotals(), QStringList{Amount(givenBack)});
            EXPECT_TRUE(PrintedJob.Variables.contains(Caption(3037_tag) + u'|' + Amount(givenBack)))
                << PrintedJob.Variables.join(u'\n').toStdString();
        }
    }
}

// In dollars, bread 1 x 4.005 first, then a cake given away, then tea 3 x 8.875 with a unit given beside them: the tea
// prints the rest of the 30.63 that the lines come to, whatever stands after it, and a single line prints its own.
TEST_F(PrintedLineTotals, TheLastPricedLineTakesTheRestInAnyOrderAndCurrency)
{
    struct Case
    {
        QList<LineSpec> Lines;
        QStringList Cells;
        Extended Total;
    };
    const Case cases[] = {
        {{{bread, 1, 4.005}, {cake, 1, 0}, {.Material = tea, .Quantity = 3, .Price = 8.875, .Gift = 1}},
         {Amount(4.00), QString(), Amount(26.63)},
         30.63},
        {{{bread, 1, 4.005}, {.Material = tea, .Quantity = 3, .Price = 8.875, .Gift = 1}, {cake, 1, 0}},
         {Amount(4.00), Amount(26.63), QString()},
         30.63},
        {{{tea, 3, 8.875}}, {Amount(26.62)}, 26.62},
    };
    const int type = company.AddBillType({.Like = Template::SalesBill, .Set = "btype_usevat = 1, btype_usettc = 0"});
    const int dollar = company.AddCurrency({.Rate = 3.75L});
    Login();
    UseEnglish();
    session.Options->AutoPrintRep = true;
    for (const Case& which : cases) {
        SCOPED_TRACE(which.Cells.join(u' ').toStdString());
        BillDocument document(app, type, false);
        TBC_bill& bill = document.Bill;
        bill.SetClient(5, 0, {.CheckCLientValidation = false});
        bill.Setcur_id(dollar);
        for (const LineSpec& line : which.Lines)
            company.AddLine(bill, line);
        ASSERT_TRUE(document.Save());
        ASSERT_THAT(bill.BillDetialsTotal(), IsAmount(double(which.Total)));
        QDir(printed).removeRecursively();
        Print(bill.bill_id);
        EXPECT_EQ(PrintedTotals(), which.Cells);
    }
}

// A dollar sale at 0.2667 (VAT on top, 1.50 off, 0.70 added) comes back over two dollar returns, the second taking all
// that is left: each return prints, in English and in Arabic, each line's net and VAT as it keeps them in dollars, its
// lines adding up to its summary; and the two give back in dollars all that the sale's lines charged.
TEST_F(PrintedReturn, AReturnInDollarsPrintsWhatItsLinesKeepInDollars)
{
    const char* flags = "btype_usevat = 1, btype_usettc = 0";
    const int dollar = company.AddCurrency({.Rate = 0.2667L});
    const int saleType = company.AddBillType(
        {.Like = Template::SalesBill, .Set = Sql::Trusted(QString(flags) + ", BType_AppliePOsDiscount = 'N'")});
    const int returnType = company.AddBillType({.Like = Template::SalesReturnBill, .Set = Sql::Trusted(flags)});
    Db.Execute(Sql("update bill_type set btype_refbills = {} where BType_ID = {}", IdList{saleType}.ToQuotedText(),
                   returnType));
    Login();
    UseEnglish();
    session.Options->AutoPrintRep = true;
    auto sale = company.NewBill(saleType, 5);
    sale->Setcur_id(dollar);
    for (const LineSpec& line : QList<LineSpec>{{tea, 3, 8.875}, {cake, 7, 1.335}, {bread, 2, 1.005}})
        company.AddLine(*sale, line);
    sale->SetBillDiscount(1.5);
    sale->SetBillAdd(0.7);
    ASSERT_TRUE(sale->SaveData());
    const auto keptInDollars = [&](int bill) {
        QList<std::pair<Extended, Extended>> kept;
        for (const auto& row : Db.Query(Sql("select bd_curnet, bd_curvat from bill_detail where Bill_ID = {} and "
                                            "Process_Id = 0 order by Bill_Detail_ID",
                                            bill)))
            kept.append({row[0].AsFloat(), row[1].AsFloat()});
        return kept;
    };
    std::map<int, std::pair<Extended, Extended>> left;
    for (
        const auto& row : Db.Query(Sql(
            "select Process_Material_ID, sum(bd_curnet), sum(bd_curvat) from bill_detail where Bill_ID = {} and Process_Id = 0 group by 1",
            sale->bill_id)))
        left[row[0].AsInteger()] = {row[1].AsFloat(), row[2].AsFloat()};
    for (const bool last : {false, true}) {
        SCOPED_TRACE(last ? "the rest" : "a unit of tea and the cake");
        auto back = company.NewReturn(returnType, sale->bill_id);
        if (!last) {
            ASSERT_EQ(back->bill_detailsList->Count(), 3);
            back->Delete(*back->bill_detailsList->Items().at(2));
            back->bill_detailsList->Items().at(0)->SetAmount(1);
        }
        ASSERT_TRUE(back->SaveData());
        const auto stored = company.LoadBill(back->bill_id);
        const QList<std::pair<Extended, Extended>> kept = keptInDollars(back->bill_id);
        for (
            const auto& row : Db.Query(Sql(
                "select Process_Material_ID, sum(bd_curnet), sum(bd_curvat) from bill_detail where Bill_ID = {} and Process_Id = 0 group by 1",
                back->bill_id))) {
            left[row[0].AsInteger()].first -= row[1].AsFloat();
            left[row[0].AsInteger()].second -= row[2].AsFloat();
        }
        for (const bool inArabic : {false, true}) {
            SCOPED_TRACE(inArabic ? "Arabic" : "English");
            QDir(printed).removeRecursively();
            if (inArabic)
                app.SelectLanguage(0);
            else
                UseEnglish();
            Print(back->bill_id);
            const QMap<QString, QString> summary = PrintedSummary();
            const auto printedAt = [&](Tag caption) { return Figure(summary.value(Caption(caption))); };
            const QList<std::pair<Extended, Extended>> shares = PrintedShares();
            ASSERT_EQ(shares.size(), kept.size());
            Extended nets = 0, vats = 0;
            for (qsizetype row = 0; row < shares.size(); ++row) {
                EXPECT_THAT(shares[row].first, IsAmount(double(kept[row].first))) << "line " << row;
                EXPECT_THAT(shares[row].second, IsAmount(double(kept[row].second))) << "line " << row;
                nets += shares[row].first;
                vats += shares[row].second;
            }
            EXPECT_THAT(nets, IsAmount(double(printedAt(370_tag))));
            EXPECT_THAT(vats, IsAmount(double(printedAt(578_tag))));
            EXPECT_THAT(printedAt(370_tag) + printedAt(578_tag), IsAmount(double(stored->TotalWithInsur())));
            const QStringList pages = PrintedPages(printed);
            ASSERT_EQ(pages.size(), 1);
            const QString page = QString(pages.first()).remove(QChar(0x200F));
            for (const auto& share : shares)
                EXPECT_TRUE(page.contains(Amount(share.first + share.second))) << page.toStdString();
        }
    }
    for (const auto& [item, figures] : left) {
        EXPECT_NEAR(double(figures.first), 0, 1e-9) << item;
        EXPECT_NEAR(double(figures.second), 0, 1e-9) << item;
    }
}
