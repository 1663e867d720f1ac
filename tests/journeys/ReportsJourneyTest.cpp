// A delegate looks things up: a client's statement, here or on the report server, past visits, running offers.
#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/ColumnSnap.h"
#include "Grids/view/GridPainter.h"
#include "accounts/vouchers/Bond.h"
#include "app/documents/bills/BillForm.h"
#include "app/home/HomeReports.h"
#include "app/home/Today.h"
#include "app/reports/ReportScreen.h"
#include "app/shared/Figures.h"
#include "app/shared/Theme.h"
#include "catalogue/Client.h"
#include "core/IniOption.h"
#include "session/options/Options.h"
#include "support/ApplicationServer.h"
#include "support/Bills.h"
#include "support/app/HomeTest.h"
#include "support/core/PrintedPages.h"
#include "touch/Pickers.h"
#include "touch/TochStringGrid.h"

#include "platform/Folders.h"

#include "session/options/Options.h"
#include <QListWidget>
#include <QScrollBar>

namespace {

const TestMaterial Oil500{1, {1, 2}};

class ReportsJourney : public HomeTest
{
protected:
    ReportsJourney()
    {
        UseEnglish();
        session.ini_option->SetAutoPrintBill("0");
        session.Options->PosAskB4Print = false;
    }

    // 1250 received from the visit's client, into the cash box and the bank.
    void WriteReceipt(DateTime date = Today())
    {
        TBC_Bond bond(session);
        bond.Set_acc_bonds_Variables({.Bn_Date = date}, Template::Receipt);
        bond.Acc_moneymovesList.Add({.FMM_Acc_Id = app.Visit->FClient->Client_Acc_ID, .FMM_Val = -1250});
        bond.Acc_moneymovesList.Add({.FMM_Acc_Id = Template::Cash, .FMM_Val = 1000});
        bond.Acc_moneymovesList.Add({.FMM_Acc_Id = Template::Bank, .FMM_Val = 250});
        bond.SaveData();
    }

    // Opens the statement of the visit's client from the home screen; it runs at once.
    void WithStatement(const std::function<void(QDialog&)>& steps)
    {
        AnswerNextDialog(steps);
        Ui::Tap(Home(), "btn_AccStatment");
    }

    // Visits the next client, sells him oil out of a purchase of ten, and takes 1250 from him.
    void SellAndReceive(double quantity, double price)
    {
        VisitNextClient();
        company.NewPurchase(Demo::Supplier, {{Oil500, 10, 9.50}})->SaveData();
        company.NewSale(app.Visit->FClient->Client_ID, {{Oil500, quantity, price}})->SaveData();
        WriteReceipt();
    }

    // A cheque of 300 from the visit's client.
    void TakeCheque()
    {
        AnswerNextDialog([&](QDialog& form) {
            Ui::Fill(Ui::Find<TQVEdit>(form, "edt_pn_number"), "C-1001");
            AnswerNextDialog(Ui::Keypad("300"));
            Ui::Tap(form, "edt_pn_value");
            Ui::Tap(form, "BtnOk");
        });
        Ui::Tap(Home(), "btnPaperNote1");
    }

    static TQorvanStringGrid& Result(QDialog& form) { return Ui::Find<TQorvanStringGrid>(form, "SGrid"); }
    // The tiles of the totals, caption and figure, as the strip paints them.
    static QList<std::pair<QString, QString>> Tiles(QDialog& form)
    {
        auto& totals = Ui::Find<TTochStringGrid>(form, "TSGTotals");
        const QWidgetList all = QApplication::allWidgets();
        const auto tile = std::ranges::find(all, QString("pnlTotalTile"), &QObject::objectName);
        QList<std::pair<QString, QString>> tiles;
        for (int index = 0; tile != all.end() && index < totals.Count(); ++index) {
            emit totals.InitCellPanel(index);
            tiles.append({Ui::Find<TQVPanel>(**tile, "lblTotalCaption").Caption(),
                          Ui::Find<TQVPanel>(**tile, "lblTotalValue").Caption()});
        }
        return tiles;
    }
    // Two taps on each heading, which would sort the rows one way and then the other, leave them as they were.
    static void ExpectOrderKeptAgainstTaps(QDialog& form)
    {
        TQorvanStringGrid& grid = Result(form);
        const QString before = ResultText(form);
        for (const TQorvanGridCol* col : grid.VisibleCols()) {
            for (int tap = 0; tap < 2; ++tap)
                Ui::Tap(grid, grid.CellRect(col->ColIndex(), 0).center());
            EXPECT_EQ(grid.SortedCol(), nullptr) << col->Name().toStdString();
            EXPECT_EQ(ResultText(form), before) << col->Name().toStdString();
        }
    }
    static QString ResultText(QDialog& form)
    {
        const TQorvanStringGrid& grid = Result(form);
        QStringList cells;
        for (int row = grid.FirstDataRow(); row < grid.RowCount(); ++row)
            for (int col = 0; col < grid.ColCount(); ++col)
                cells << grid.GetCells(col, row);
        return cells.join(u' ');
    }
};

}  // namespace

TEST_F(ReportsJourney, TheStatementOfTheVisitsClientShowsItsPostingsAndTotalsAndPrints)
{
    VisitNextClient();
    WriteReceipt();
    WithStatement([&](QDialog& form) {
        EXPECT_GT(Result(form).DataRowsCount(), 0);
        EXPECT_THAT(ResultText(form).toStdString(), testing::HasSubstr("1250"));
        EXPECT_TRUE(Ui::Find(form, "TSGTotals").isVisible());
        EXPECT_TRUE(Ui::Find(form, "BtnPrint").isEnabled());
        const int rows = Result(form).DataRowsCount();

        // The choice beside the panel runs the report again.
        Ui::Tap(form, "BtnSearchOptions");
        Ui::Tap(form, "btnShowBillDetails");
        EXPECT_EQ(Result(form).DataRowsCount(), rows);

        // The statement and its preview cover the program's window, which need not fill the screen.
        EXPECT_EQ(form.geometry(), Home().geometry());
        AnswerNextDialog([&](QDialog& preview) {
            EXPECT_EQ(preview.objectName(), "PrintPreview");
            EXPECT_EQ(preview.geometry(), Home().geometry());
            // A window manager would stretch a maximised preview over the whole screen.
            EXPECT_FALSE(preview.windowState() & Qt::WindowMaximized);
            Ui::Tap(preview, "btnClose");
        });
        Ui::Tap(form, "BtnPrint");
        Ui::Tap(form, "BtnCancel");
    });
}

// Without a visit there is no client to show, so nothing runs until the user asks; an empty result prints nothing.
TEST_F(ReportsJourney, AStatementWithoutAClientWaitsForTheSearch)
{
    WithStatement([&](QDialog& form) {
        EXPECT_TRUE(Result(form).IsEmpty());
        EXPECT_FALSE(Ui::Find(form, "BtnPrint").isEnabled());
        EXPECT_TRUE(Ui::Find(form, "TSGTotals").isHidden());
        // A run of no one asks for the client, and the panel stays open to choose one.
        AnswerNextDialog(Ui::Message("Please choose a client"));
        Ui::Tap(form, "BtnSearch");
        EXPECT_TRUE(Ui::Find(form, "BtnSearch").isVisible());
        EXPECT_TRUE(Ui::ToastText().isEmpty());
        Ui::Tap(form, "BtnCancel");
    });
}

// A report listed for the server runs there under the delegate's own login; a server that cannot be reached is said
// once, and the run is done here.
TEST_F(ReportsJourney, AStatementRunsOnTheReportServerAndFallsBackToTheLocalRun)
{
    app.Settings.ReportsOnline = "13,63";
    VisitNextClient();
    WriteReceipt();
    QString local;
    AnswerNextDialog(Ui::Ok());  // the server that is not there yet
    WithStatement([&](QDialog& form) {
        local = ResultText(form);
        Ui::Tap(form, "BtnCancel");
    });
    ASSERT_THAT(local.toStdString(), testing::HasSubstr("1250"));

    ApplicationServer server;
    WithStatement([&](QDialog& form) {
        EXPECT_EQ(ResultText(form), local);
        server.Stop();
        AnswerNextDialog(Ui::Message("ReportExecute error"));
        Ui::Tap(form, "BtnSearchOptions");
        Ui::Tap(form, "BtnSearch");
        EXPECT_EQ(ResultText(form), local);
        Ui::Tap(form, "BtnCancel");
    });
}

TEST_F(ReportsJourney, PastVisitsAreFoundAndTheirBillOpensReadOnly)
{
    VisitNextClient();
    const QString client = app.Visit->FClient->Client_EName;  // an English screen
    company.NewPurchase(Demo::Supplier, {{Oil500, 10, 9.50}})->SaveData();
    auto sale = company.NewSale(app.Visit->FClient->Client_ID, {{Oil500, 2, 12.50}});
    sale->SaveData();
    app.Visit->AddEvent({.eve_type = VisitEvent::Bill, .eve_orgin_id = sale->bill_id, .eve_orgin_type = 1});
    AnswerNextDialog(Ui::Ok());
    Ui::Tap(Home(), "BtnCloseVisit");

    AnswerNextDialog([&](QDialog& form) {
        auto& grid = Ui::Find<TQorvanStringGrid>(form, "SGrid");
        ASSERT_EQ(grid.DataRowsCount(), 1);
        EXPECT_EQ(grid.GetCells(grid.ColByName("Client_Name")->ColIndex(), grid.FirstDataRow()), client);
        EXPECT_THAT(grid.GetCells(grid.ColByName("period")->ColIndex(), grid.FirstDataRow()).toStdString(),
                    testing::MatchesRegex("[0-9]{2}:[0-9]{2} to [0-9]{2}:[0-9]{2}"));
        Ui::Tap(grid, grid.CellRect(grid.ColByName("Client_Name")->ColIndex(), grid.FirstDataRow()).center());
        auto& bills = Ui::Find<TQVButton>(form, "lblBills");
        ASSERT_TRUE(bills.isVisible());
        EXPECT_EQ(bills.Caption(), "\r   Sales: \r       - Total = 28.75\r");  // with its tax
        AnswerNextDialog([](QDialog& dialog) {
            auto& editor = dynamic_cast<TFBill&>(dialog);
            EXPECT_EQ(editor.Mode, TFBill::mView);
            EXPECT_EQ(Ui::Find<TQorvanStringGrid>(editor, "SGBill").DataRowsCount(), 1);
            Ui::Tap(editor, "BtnCancel");
        });
        Ui::Tap(bills);

        // A quote or a backslash in the address is only text.
        Ui::Fill(Ui::Find<TQVEdit>(form, "findCity"), R"(O'Hara\)");
        Ui::Tap(form, "BtnSearch");
        EXPECT_TRUE(grid.IsEmpty());
        Ui::Fill(Ui::Find<TQVEdit>(form, "findCity"), "");
        Ui::Tap(form, "btnCanceled");
        EXPECT_TRUE(grid.IsEmpty());
        Ui::Tap(form, "btnAll");
        EXPECT_EQ(grid.DataRowsCount(), 1);
        Ui::Tap(form, "BtnCancel");
    });
    TapMenu("btnVisitsSearch");

    // A visit still open has no end yet.
    VisitNextClient();
    AnswerNextDialog([&](QDialog& form) {
        auto& grid = Ui::Find<TQorvanStringGrid>(form, "SGrid");
        ASSERT_EQ(grid.DataRowsCount(), 2);
        QStringList periods;
        for (int row = grid.FirstDataRow(); row < grid.RowCount(); ++row)
            periods << grid.GetCells(grid.ColByName("period")->ColIndex(), row);
        EXPECT_EQ(periods.filter(QRegularExpression("^[0-9]{2}:[0-9]{2} \\(Open\\)$")).size(), 1)
            << periods.join(" | ").toStdString();
        Ui::Tap(form, "BtnCancel");
    });
    TapMenu("btnVisitsSearch");
}

TEST_F(ReportsJourney, TheRunningOffersAreBrowsedOneByOne)
{
    Db.Execute("delete from pos_offers");
    Ui::Tap(Home(), "btnOffers");
    EXPECT_FALSE(Ui::ToastText().isEmpty());

    Db.Execute("insert into pos_offers (poffer_name, poffer_typeid) values ('Spring', 0), ('Summer', 0)");
    Db.Execute("insert into posdiscount (pdis_poffer_id, pdis_per, pdis_curid, pdis_FromVal, pdis_ToVal) "
               "select poffer_id, 5, 1, 100, 500 from pos_offers where poffer_name = 'Spring'");
    // One that has ended.
    Db.Execute("insert into pos_offers (poffer_name, poffer_edate) values ('Winter', curdate() - interval 1 day)");
    AnswerNextDialog([](QDialog& form) {
        EXPECT_EQ(Ui::Find<TQVPanel>(form, "btnOfferName").Caption(), "Spring");
        EXPECT_EQ(Ui::Find<TQVPanel>(form, "pnlOfferIndex").Caption(), "1 of 2");
        EXPECT_EQ(Ui::Find<TQorvanStringGrid>(form, "SGrid").DataRowsCount(), 1);
        EXPECT_FALSE(Ui::Find(form, "btnPrev").isEnabled());
        Ui::Tap(form, "btnNext");
        EXPECT_EQ(Ui::Find<TQVPanel>(form, "btnOfferName").Caption(), "Summer");
        EXPECT_FALSE(Ui::Find(form, "btnLast").isEnabled());
        Ui::Tap(form, "btnFirst");
        EXPECT_EQ(Ui::Find<TQVPanel>(form, "pnlOfferIndex").Caption(), "1 of 2");
        Ui::Tap(form, "BtnCancel");
    });
    Ui::Tap(Home(), "btnOffers");
}

// Each screen in both directions and orientations; with TARVO_SCREENSHOTS set, a picture of each.
TEST_F(ReportsJourney, LooksRightEverywhere)
{
    VisitNextClient();
    WriteReceipt();
    for (const bool arabic : {false, true}) {
        app.SelectLanguage(arabic ? 0 : 1);
        for (const QSize size : {Landscape, Portrait}) {
            ShowHome(size);
            const QString name =
                QString("%1-%2").arg(arabic ? "ar" : "en", size == Landscape ? "landscape" : "portrait");
            WithStatement([&](QDialog& form) {
                Ui::Screenshot(form, "statement-" + name);
                Ui::Tap(form, "BtnSearchOptions");
                Ui::Screenshot(form, "statement-options-" + name);
                Ui::Tap(form, "BtnCancel");
            });
            AnswerNextDialog([&](QDialog& form) {
                Ui::Screenshot(form, "visits-" + name);
                Ui::Tap(form, "BtnCancel");
            });
            TapMenu("btnVisitsSearch");
            AnswerNextDialog([&](QDialog& form) {
                Ui::Screenshot(form, "offers-" + name);
                Ui::Tap(form, "BtnCancel");
            });
            Ui::Tap(Home(), "btnOffers");
        }
    }
}

// Items are named as the screen's language has them, the Latin name where there is one, and the texts of the
// statement and the targets show whole on the small screens, the columns that hold nothing giving them their room;
// upright the targets too, and the statement, which has too many columns for it, keeps its figures whole.
TEST_F(ReportsJourney, TheStatementAndTheTargetsNameTheirItemsWholeInTheScreensLanguage)
{
    const QString latin = "Extra virgin olive oil 500 ml";
    const QStringList arabicNames = NameTheOils(latin);
    const auto arabic = [&](int material) { return arabicNames.at(material - 1); };
    const TestMaterial Oil1000{2, {3, 4}};
    VisitNextClient();
    company.NewPurchase(Demo::Supplier, {{Oil500, 10, 9.50}, {Oil1000, 10, 17.00}})->SaveData();
    company.NewSale(app.Visit->FClient->Client_ID, {{Oil500, 2, 12.50}, {Oil1000, 1, 22.50}})->SaveData();
    WriteReceipt();

    // Upright the statement may fit only with its figures drawn smaller and its texts cut; where it scrolls even so,
    // every cell shows whole.
    const auto checkWhole = [](QDialog& form, bool mayLack) {
        Ui::Settle();
        const auto& grid = Result(form);
        const GridPainter painter(grid);
        int width = 0;
        for (const TQorvanGridCol* col : grid.VisibleCols())
            width += col->Width();
        const bool scrolls = width > grid.viewport()->width();
        if (!mayLack) {
            EXPECT_FALSE(scrolls) << "a column is past the edge";
        }
        const bool figuresOnly = mayLack && !scrolls;
        for (const TQorvanGridCol* col : grid.VisibleCols()) {
            const bool figures = col->IsNumeric() || col->IsTemporal();
            for (int row = grid.FirstDataRow(); row < grid.RowCount(); ++row) {
                if (grid.MergedRect(col->ColIndex(), row).width() > 1 || (figuresOnly && !figures) ||
                    grid.GetDisplayCell(col->ColIndex(), row).isEmpty())
                    continue;
                const QString text = col->DisplayText(*grid.GetRowObject(row));
                // A text that wraps at its spaces shows whole, word by word.
                if (!figures && col->Wraps()) {
                    EXPECT_EQ(Look::LinesOf(grid.font(), text, col->Width() - 20).join(u' '), text.simplified())
                        << col->Title().toStdString() << ": " << text.toStdString() << " is broken inside a word";
                    continue;
                }
                const double scale = figuresOnly ? GridPainter::SmallestFigureScale : 1;
                EXPECT_LE(painter.CellWidth(*col, *grid.GetRowObject(row), scale), col->Width())
                    << col->Title().toStdString() << ": " << col->DisplayText(*grid.GetRowObject(row)).toStdString()
                    << " is cut";
            }
        }
        return scrolls;
    };
    QStringList scrolled;
    for (const bool inArabic : {false, true}) {
        app.SelectLanguage(inArabic ? 0 : 1);
        const QStringList names{inArabic ? arabic(1) : latin, arabic(2)};
        for (const QSize size : {QSize(1280, 720), QSize(1366, 768), QSize(720, 1280), QSize(768, 1366)}) {
            const QString where = QString("%1-%2x%3").arg(inArabic ? "ar" : "en").arg(size.width()).arg(size.height());
            SCOPED_TRACE(where.toStdString());
            const bool upright = size.height() > size.width();
            ShowHome(size);
            WithStatement([&](QDialog& form) {
                for (const QString& name : names)
                    EXPECT_TRUE(ResultText(form).contains(name)) << name.toStdString();
                // The demo stored its kinds of dealing in Arabic; each screen says them in its own language.
                EXPECT_TRUE(ResultText(form).contains(inArabic ? "زبون" : "Customer"));
                if (!inArabic) {
                    EXPECT_FALSE(ResultText(form).contains(arabic(1)));
                    EXPECT_FALSE(ResultText(form).contains("زبون"));
                }
                if (checkWhole(form, upright))
                    scrolled << where;
                Ui::Screenshot(form, "statement-items-" + where);
                Ui::Tap(form, "BtnCancel");
            });
            for (const auto& [report, client] :
                 {std::pair{DelegateTargetsReport, 0}, {ClientTargetsReport, app.Visit->FClient->Client_ID}}) {
                AnswerNextDialog([&](QDialog& form) {
                    checkWhole(form, false);
                    Ui::Screenshot(form, QString("targets-%1-%2").arg(report).arg(where));
                    Ui::Tap(form, "BtnCancel");
                });
                ShowServerReport(app, report, client);
            }
        }
    }
    // Upright that statement has no room for the longest word of each of its texts, which a narrower column would break
    // inside ("مبيعا/ت"): it scrolls in both languages.
    EXPECT_EQ(scrolled, (QStringList{"en-720x1280", "ar-720x1280"}));
}

// A sale with a discount, an addition and VAT on top: under its lines the statement names each of them in the screen's
// language, and what it lists under the bill adds up to what the bill charged.
TEST_F(ReportsJourney, TheStatementListsABillsDiscountAdditionAndVatUnderItsLines)
{
    for (const OptionTable table : {OptionTable::Company, OptionTable::Branch})
        session.Options->SaveOption("EnableVat", "1", table);
    Db.Execute("update bill_type set btype_usevat = 1 where BType_Has_Bond = 1");
    Login();
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .SellPrice = 35.5, .BuyPrice = 20, .VatPercent = 15});
    VisitNextClient();
    company.NewPurchase(Demo::Supplier, {{tea, 10, 20}})->SaveData();
    auto sale = company.NewSale(app.Visit->FClient->Client_ID, {{tea, 3, 35.50}});
    sale->SetBillDiscount(5);
    sale->SetBillAdd(2);
    sale->SaveData();
    for (const bool inArabic : {false, true}) {
        app.SelectLanguage(inArabic ? 0 : 1);
        ShowHome();
        WithStatement([&](QDialog& form) {
            Ui::Settle();
            Ui::Screenshot(form, QString("statement-bill-%1").arg(inArabic ? "ar" : "en"));
            // Under the bill: its line at 3 x 35.50, its discount, its addition and the VAT of 15 % on 103.50.
            QStringList under;
            const TQorvanStringGrid& grid = Result(form);
            for (int row = grid.FirstDataRow(); row < grid.RowCount(); ++row) {
                const QString description = grid.GetCells(grid.ColByName("description")->ColIndex(), row);
                const QString total = grid.GetDisplayCell(grid.ColByName("total")->ColIndex(), row);
                if (!total.isEmpty())
                    under << description + " " + total;
            }
            const QStringList expected =
                inArabic ? QStringList{"Tea 106.50", "إجمالي الحسم -5.00", "إجمالي الإضافة 2.00",
                                       "ضريبة القيمة المضافة 15.52"}
                         : QStringList{"Tea 106.50", "Gross Discount -5.00", "Gross Addition 2.00", "VAT 15.52"};
            EXPECT_EQ(under, expected);
            EXPECT_THAT(ResultText(form).toStdString(), testing::HasSubstr("119.02"));
            Ui::Tap(form, "BtnCancel");
        });
    }
}

// The client balances have many columns: on the small screens, in both languages, a name that lacks room wraps at its
// spaces and never inside a word, and the figures, days and mobile numbers, which cannot wrap, show whole, the names
// giving them what their longest words leave.
TEST_F(ReportsJourney, TheClientBalancesWrapANameThatLacksRoomAndShowTheirNumbersWhole)
{
    SellAndReceive(2, 12.50);
    // Among them "Al Yasmin Restaurant" and "Al Sultan Restaurant", whose last words are long.
    for (const int client : {1, 2, 3, 4, 5, 13, 22})
        company.NewSale(client, {{Oil500, 1, 12.50}})->SaveData();
    OnSmallScreens([&](const QString& where, QSize size) {
        AnswerNextDialog([&](QDialog& form) {
            Ui::Tap(form, "BtnSearch");
            Ui::Settle();
            const TQorvanStringGrid& grid = Result(form);
            const GridPainter painter(grid);
            int wrapped = 0;
            for (const TQorvanGridCol* col : grid.VisibleCols())
                for (int row = grid.FirstDataRow(); row < grid.RowCount(); ++row) {
                    const TQorvanGridRow& cells = *grid.GetRowObject(row);
                    const QString text = col->DisplayText(cells).trimmed();
                    if (text.isEmpty() || grid.MergedRect(col->ColIndex(), row).width() > 1)
                        continue;
                    const std::string cell = col->Name().toStdString() + ": " + text.toStdString();
                    if (col->IsNumeric() || col->IsTemporal()) {
                        EXPECT_GE(col->Width(), painter.CellWidth(*col, cells, GridPainter::SmallestFigureScale))
                            << cell << " is cut";
                    } else if (std::ranges::none_of(text, [](QChar letter) { return letter.isLetter(); })) {
                        EXPECT_GE(col->Width(), painter.CellWidth(*col, cells)) << cell << " is cut";
                    } else if (col->Wraps()) {
                        wrapped += painter.CellWidth(*col, cells) > col->Width();
                        const int room = col->Width() - GridPainter::CellWidthBeyondText;
                        EXPECT_EQ(Look::LinesOf(painter.Font(), text, room).join(u' '), text.simplified())
                            << cell << " is broken inside a word";
                    } else if (col->Name() == "cname" || text.contains(u' ')) {
                        EXPECT_GE(col->Width(), painter.CellWidth(*col, cells)) << cell << " is cut";
                    }
                }
            // Where the figures at their size leave the names too little room, the grid scrolls and each name shows
            // whole on one line; else a name wraps.
            int width = 0;
            for (const TQorvanGridCol* col : grid.VisibleCols())
                width += col->Width();
            if (size.width() == 1280) {
                EXPECT_TRUE(wrapped > 0 || width > grid.viewport()->width())
                    << "nothing to wrap: the case shows nothing";
            }
            Ui::Screenshot(form, "balances-" + where);
            Ui::Tap(form, "BtnCancel");
        });
        ShowServerReport(app, HomeReport::ClientBalances, 0);
    });
}

// Balances of millions fill many narrow columns of figures: on the small screens, in both languages, each figure shows
// whole at its size and each text of one word whole, the grid scrolling sideways where they do not all fit.
TEST_F(ReportsJourney, TheClientBalancesOfMillionsKeepTheirFiguresAtTheirSize)
{
    VisitNextClient();
    company.NewPurchase(Demo::Supplier, {{Oil500, 100000, 9.50}})->SaveData();
    for (const int client : {1, 2, 3, 4, 5, 13, 22})
        company.NewSale(client, {{Oil500, 9000, 123.45}})->SaveData();
    WriteReceipt();
    OnSmallScreens([&](const QString& where, QSize) {
        AnswerNextDialog([&](QDialog& form) {
            Ui::Tap(form, "BtnSearch");
            Ui::Settle();
            const TQorvanStringGrid& grid = Result(form);
            const GridPainter painter(grid);
            int width = 0;
            for (const TQorvanGridCol* col : grid.VisibleCols()) {
                width += col->Width();
                for (int row = grid.FirstDataRow(); row < grid.RowCount(); ++row) {
                    const TQorvanGridRow& cells = *grid.GetRowObject(row);
                    const QString text = col->DisplayText(cells).trimmed();
                    if (text.isEmpty() || (text.contains(u' ') && !col->IsNumeric() && !col->IsTemporal()))
                        continue;
                    EXPECT_GE(col->Width(), painter.CellWidth(*col, cells))
                        << col->Name().toStdString() << ": " << text.toStdString() << " is drawn smaller or cut";
                }
            }
            if (width > grid.viewport()->width()) {
                EXPECT_GT(grid.horizontalScrollBar()->maximum(), 0) << "the columns past the edge cannot be reached";
            }
            Ui::Screenshot(form, "balances-millions-" + where);
            Ui::Tap(form, "BtnCancel");
        });
        ShowServerReport(app, HomeReport::ClientBalances, 0);
    });
}

// Outside a visit the balances wait for a search and say so, and their limits at 0 read as no condition. The closing
// balance of each side has one name in its column, its tile and the filter; a tile goes with its column, and the notes'
// tile says that the final balance takes them off, so that the tiles read as a sum.
TEST_F(ReportsJourney, TheClientBalancesSayWhatToDoAndNameEachFigureAsItsColumnAndFilterDo)
{
    SellAndReceive(2, 12.50);
    TakeCheque();
    for (const int client : {1, 2, 3})
        company.NewSale(client, {{Oil500, 1, 12.50}})->SaveData();
    OnSmallScreens([&](const QString& where, QSize) {
        AnswerNextDialog([&](QDialog& form) {
            Ui::Settle();
            const auto& hint = Ui::Find<TQVPanel>(form, "lblSearchHint");
            EXPECT_TRUE(hint.isVisible());
            EXPECT_EQ(hint.Caption(), app.TranslateTag(9439_tag));
            for (const char* limit : {"ED_MADVAL", "ED_DAEVAL"}) {
                const auto& edit = *Ui::Find(form, limit).findChild<QLineEdit*>();
                EXPECT_EQ(edit.text(), "") << limit;
                EXPECT_EQ(edit.placeholderText(), app.TranslateTag(9438_tag)) << limit;
            }
            EXPECT_EQ(Ui::Find<TQVComboBox>(form, "CB_MADCON").Caption(), app.TranslateTag(1328_tag));
            Ui::Screenshot(form, "balances-first-" + where);

            Ui::Tap(form, "BtnSearch");
            Ui::Settle();
            EXPECT_FALSE(hint.isVisible());
            const TQorvanStringGrid& grid = Result(form);
            ASSERT_GT(grid.DataRowsCount(), 3);
            const auto tiles = Tiles(form);
            QStringList captions;
            for (const auto& [caption, value] : tiles)
                captions << caption;
            EXPECT_THAT(captions, testing::IsSupersetOf({app.TranslateTag(1328_tag), app.TranslateTag(1329_tag),
                                                         app.TranslateTag(82_tag)}));
            EXPECT_EQ(grid.ColByName("MadeanBal")->Title(), app.TranslateTag(1328_tag));
            EXPECT_EQ(grid.ColByName("DaenBal")->Title(), app.TranslateTag(1329_tag));
            for (const TQorvanGridCol* col : grid.Cols()) {
                if (col->IsDataCol() && captions.contains(col->Title())) {
                    EXPECT_TRUE(col->Visible() && col->Width() > 0) << col->Name().toStdString() << " is not seen";
                }
            }
            Ui::Screenshot(form, "balances-tiles-" + where);
            Ui::Tap(form, "BtnCancel");
        });
        ShowServerReport(app, HomeReport::ClientBalances, 0);

        // The supplier alone has no debit balance: that column holds nothing and gives way, and so does its tile.
        AnswerNextDialog([&](QDialog& form) {
            Ui::Settle();
            ASSERT_EQ(Result(form).DataRowsCount(), 1);
            const bool gaveWay = Result(form).ColByName("MadeanBal")->Width() == 0;
            QStringList captions;
            for (const auto& [caption, value] : Tiles(form))
                captions << caption;
            EXPECT_EQ(captions.contains(app.TranslateTag(1328_tag)), !gaveWay);
            EXPECT_TRUE(captions.contains(app.TranslateTag(1329_tag)));
            if (where == "en-1280x720") {
                EXPECT_TRUE(gaveWay) << "the case shows nothing";
            }
            Ui::Screenshot(form, "balances-supplier-" + where);
            Ui::Tap(form, "BtnCancel");
        });
        ShowServerReport(app, HomeReport::ClientBalances, Demo::Supplier);
    });
}

// The column chooser offers each column of a report under a heading of its own: the item card's price and value out,
// the table log's opening and closing people, the references' two notes, the final accounts' two sides.
TEST_F(ReportsJourney, TheColumnChooserNamesEveryColumnApart)
{
    SellAndReceive(2, 12.50);
    OnSmallScreens([&](const QString& where, QSize) {
        for (const int report : {14, 28, 31, 292, 539, 731}) {
            SCOPED_TRACE(report);
            AnswerNextDialog([&](QDialog& form) {
                Ui::Tap(form, "BtnSearch");
                Ui::Settle();
                Ui::Tap(form, "btnCols");
                TQGColumnSnap* chooser = nullptr;
                for (TQGColumnSnap* open : form.window()->findChildren<TQGColumnSnap*>())
                    if (open->isVisible())
                        chooser = open;
                ASSERT_TRUE(chooser) << "the chooser opens";
                const auto& list = Ui::Find<QListWidget>(*chooser, "chkColumns");
                QStringList titles;
                for (int index = 0; index < list.count(); ++index)
                    titles << list.item(index)->text();
                EXPECT_GT(titles.size(), 3);
                QStringList distinct = titles;
                distinct.removeDuplicates();
                EXPECT_EQ(distinct, titles);
                Ui::Screenshot(*chooser, QString("chooser-%1-%2").arg(report).arg(where));
                chooser->CloseUp();
                Ui::Settle();
                Ui::Tap(form, "BtnCancel");
            });
            ShowServerReport(app, report, 0);
        }
    });
}

// A delegate who may not see the client that he sold to reads the item card with that sale in its place, and its
// quantity in the balance, but with neither the client nor the bill's number. The item statistics offer the period's
// net quantity in one column, named so.
TEST_F(ReportsJourney, TheItemCardOfADelegateWhoMayNotSeeAClientNamesNoBillOfHis)
{
    company.NewPurchase(Demo::Supplier, {{Oil500, 10, 9.50}})->SaveData();
    company.NewSale(5, {{Oil500, 2, 12.50}})->SaveData();
    const QString others = Db.RunSelect(Sql("select group_concat(Acc_Id) from acc_account where Acc_Id <> "
                                            "(select Client_acc_id from client where Client_ID = 5)"),
                                        QVariant())
                               .toString();
    Db.Execute(Sql("update user_permissions set Perm_AccCard = {} where User_Name = {}", others, Demo::DelegateLogin));
    Login();
    OnSmallScreens([&](const QString& where, QSize) {
        AnswerNextDialog([&](QDialog& form) {
            Ui::Tap(form, "BtnSearch");
            Ui::Settle();
            const TQorvanStringGrid& grid = Result(form);
            const int number = grid.ColByName("bill_tid")->ColIndex();
            const int type = grid.ColByName("BType_Name")->ColIndex();
            const int out = grid.ColByName("OutAmount")->ColIndex();
            int unnamed = 0;
            for (int row = grid.FirstDataRow(); row < grid.RowCount(); ++row) {
                // The sale of two is the only one.
                if (grid.GetCells(out, row).toDouble() == 2) {
                    ++unnamed;
                    EXPECT_EQ(grid.GetCells(number, row), "");
                    EXPECT_NE(grid.GetCells(type, row), "");
                }
            }
            EXPECT_EQ(unnamed, 1);
            Ui::Screenshot(form, "item-card-unseen-client-" + where);
            Ui::Tap(form, "BtnCancel");
        });
        ShowServerReport(app, 14, 0);

        AnswerNextDialog([&](QDialog& form) {
            Ui::Tap(form, "BtnSearch");
            Ui::Settle();
            QStringList titles;
            for (const TQorvanGridCol* col : Result(form).Cols()) {
                if (col->IsDataCol() && col->Visible())
                    titles << col->Title();
            }
            EXPECT_EQ(titles.count(app.TranslateTag(6242_tag)), 1);
            EXPECT_FALSE(titles.contains(app.TranslateTag(1306_tag)));
            Ui::Screenshot(form, "item-statistics-" + where);
            Ui::Tap(form, "BtnCancel");
        });
        ShowServerReport(app, 292, 0);
    });
}

// Asked for the uncollected notes, the client balances show them as the statement does: their tile, and the column that
// it sums, say that the final balance takes them off, so that balance, notes and final balance read as a sum.
TEST_F(ReportsJourney, TheClientBalancesWithTheNotesReadAsASum)
{
    SellAndReceive(2, 12.50);
    TakeCheque();
    OnSmallScreens([&](const QString& where, QSize) {
        AnswerNextDialog([&](QDialog& form) {
            Ui::Settle();
            // The field screen leaves the options to the form's defaults; the notes are its eleventh.
            Ui::Find<TQVCheckListBox>(form, "CH_SHOWOPTIONS").SetChecked(10, true);
            Ui::Tap(form, "BtnSearch");
            Ui::Settle();
            QHash<QString, double> tiles;
            for (const auto& [caption, value] : Tiles(form))
                tiles[caption] = QString(value).remove(u',').toDouble();
            EXPECT_FALSE(tiles.contains(app.TranslateTag(154_tag)));
            const double balance = tiles.value(app.TranslateTag(82_tag), 999);
            const double notes = tiles.value(app.TranslateTag(9437_tag), 999);
            EXPECT_EQ(notes, -300);
            EXPECT_EQ(tiles.value(app.TranslateTag(155_tag)), balance - notes);
            const TQorvanStringGrid& grid = Result(form);
            EXPECT_EQ(grid.ColByName("RemainPnVal")->Title(), app.TranslateTag(9437_tag));
            EXPECT_EQ(grid.ColByName("WithPnBal")->Title(), app.TranslateTag(155_tag));
            Ui::Screenshot(form, "balances-notes-" + where);
            Ui::Tap(form, "BtnCancel");
        });
        ShowServerReport(app, HomeReport::ClientBalances, 0);
    });
}

// The statement's final balance is its balance less the uncollected notes, and the notes' tile says so.
TEST_F(ReportsJourney, TheStatementsTilesReadAsASum)
{
    SellAndReceive(2, 12.50);
    TakeCheque();
    OnSmallScreens([&](const QString& where, QSize) {
        WithStatement([&](QDialog& form) {
            QHash<QString, double> tiles;
            for (const auto& [caption, value] : Tiles(form))
                tiles[caption] = QString(value).remove(u',').toDouble();
            const double balance = tiles.value(app.TranslateTag(82_tag));
            const double notes = tiles.value(app.TranslateTag(9437_tag), 999);
            EXPECT_EQ(notes, -300);
            EXPECT_EQ(tiles.value(app.TranslateTag(155_tag)), balance - notes);
            // A figure below nothing under a caption that takes it off would read as taken off twice.
            for (const auto& [caption, figure] : tiles.asKeyValueRange())
                EXPECT_FALSE(figure < 0 && (caption.startsWith("Less") || caption.startsWith(u"يُطرح")))
                    << caption.toStdString() << " " << figure;
            Ui::Screenshot(form, "statement-tiles-" + where);
            Ui::Tap(form, "BtnCancel");
        });
    });
}

// A search fits its result to the grid's width as it shows it, and not again when the totals that then show take
// height from the grid: the same result at the same width would only be fitted twice, and the wait doubled.
TEST_F(ReportsJourney, ASearchOfTheClientBalancesFitsItsResultOnce)
{
    SellAndReceive(2, 12.50);
    for (const int client : {1, 2, 3, 4, 5, 13, 22})
        company.NewSale(client, {{Oil500, 1, 12.50}})->SaveData();
    OnSmallScreens([&](const QString&, QSize) {
        AnswerNextDialog([&](QDialog& form) {
            Ui::Settle();
            auto& grid = Result(form);
            QStringList zooms;
            const int listening = grid.OnZoom.Add([&](double zoom) { zooms << QString::number(zoom); });
            // Clicked, not tapped, so that nothing else runs before the result has shown.
            Ui::Find<TQVButton>(form, "BtnSearch").Click();
            const QStringList shown = std::exchange(zooms, {});
            Ui::Settle();
            grid.OnZoom.Remove(listening);
            ASSERT_GT(grid.DataRowsCount(), 0);
            EXPECT_FALSE(shown.isEmpty()) << "no fit: the case shows nothing";
            EXPECT_TRUE(zooms.isEmpty()) << "fitted again: " << zooms.join(", ").toStdString();
            Ui::Tap(form, "BtnCancel");
        });
        ShowServerReport(app, HomeReport::ClientBalances, 0);
    });
}

// A sale at the largest that a bill keeps: each of the statement's totals shows its figure whole, in both languages and
// on both small screens.
TEST_F(ReportsJourney, TheTotalsOfALargeStatementShowWhole)
{
    // With its 15 % VAT, 9,999,999,999,999.98.
    SellAndReceive(1, 8695652173913.03);
    OnSmallScreens([&](const QString& where, QSize) {
        WithStatement([&](QDialog& form) {
            Ui::Settle();
            const auto& totals = Ui::Find<TTochStringGrid>(form, "TSGTotals");
            ASSERT_GE(totals.Count(), 3);
            const int figure =
                Look::TextSize(FontLook(2, {}, true).AppliedTo(form.font()), "9,999,999,999,999.98").width();
            for (int index = 0; index < totals.Count(); ++index)
                EXPECT_GT(totals.CellRect(index).width(), figure) << "total " << index;
            Ui::Screenshot(form, "statement-large-" + where);
            Ui::Tap(form, "BtnCancel");
        });
    });
}

// Printed, a bill's heading row stays on the page of its first line, wherever the page breaks and in either language:
// one receipt more before the bill moves it down by a row, until it has crossed to the second page in both.
TEST_F(ReportsJourney, APrintedStatementKeepsABillsHeadingWithItsFirstLine)
{
    session.Options->AutoPrintRep = true;
    VisitNextClient();
    NameTheOils("Extra virgin olive oil 500 ml");
    company.NewPurchase(Demo::Supplier, {{Oil500, 10, 9.50}})->SaveData();
    company.NewSale(app.Visit->FClient->Client_ID, {{Oil500, 2, 12.50}})->SaveData();
    const QString printed = GetProgramDataDir("printed");
    QSet<bool> crossed;
    for (int receipts = 0; receipts < 60 && crossed.size() < 2; ++receipts) {
        for (const bool arabic : {false, true}) {
            SCOPED_TRACE(QString("%1 receipts, %2").arg(receipts).arg(arabic ? "ar" : "en").toStdString());
            app.SelectLanguage(arabic ? 0 : 1);
            QDir(printed).removeRecursively();
            WithStatement([&](QDialog& form) {
                Ui::Tap(form, "BtnPrint");
                Ui::Tap(form, "BtnCancel");
            });
            const QStringList texts = PrintedPages(printed, true);
            EXPECT_EQ(QDir(printed).entryList({"*.pdf"}).size(), 1);
            // The bill's debit is first on its own row, the line's price only there.
            const qsizetype heading = PageOf(texts, "28.75");
            ASSERT_LT(heading, texts.size());
            EXPECT_EQ(PageOf(texts, "12.50"), heading) << texts.value(heading).toStdString();
            if (heading == 0 || crossed.contains(arabic))
                continue;
            crossed << arabic;
            // With TARVO_SCREENSHOTS set, the statement whose bill has just crossed lands there, to be looked at.
            if (const QString folder = qEnvironmentVariable("TARVO_SCREENSHOTS"); !folder.isEmpty()) {
                const QString name = folder + (arabic ? "/printed-statement-ar.pdf" : "/printed-statement-en.pdf");
                QFile::remove(name);
                QFile::copy(QDir(printed).entryInfoList({"*.pdf"}).value(0).filePath(), name);
            }
        }
        WriteReceipt(Today().AddDays(-1));
    }
    EXPECT_EQ(crossed.size(), 2) << "the bill never reached the second page: the case shows nothing";
}

// A tap on a heading of the statement leaves its rows as they are: a bill's lines stay under their bill, and the
// running balance reads down the rows as it was reckoned.
TEST_F(ReportsJourney, ATapOnAHeadingOfTheStatementKeepsItsRowsInTheirOrder)
{
    SellAndReceive(2, 12.50);
    WriteReceipt(Today().AddDays(-1));
    WithStatement([&](QDialog& form) {
        ASSERT_GT(Result(form).DataRowsCount(), 3);
        ExpectOrderKeptAgainstTaps(form);
        Ui::Tap(form, "BtnCancel");
    });
}

// The targets hold each holder's heading, each period's heading and their lines under them, and the journal its
// documents' postings: a tap on a heading leaves their rows as they are.
TEST_F(ReportsJourney, ATapOnAHeadingOfTheTargetsOrTheJournalKeepsTheirRowsInTheirOrder)
{
    SellAndReceive(2, 12.50);
    for (const auto& [report, client] : {std::pair{DelegateTargetsReport, 0},
                                         {ClientTargetsReport, app.Visit->FClient->Client_ID},
                                         {int(HomeReport::DailyJournal), 0}}) {
        SCOPED_TRACE(report);
        AnswerNextDialog([&](QDialog& form) {
            if (Result(form).IsEmpty())
                Ui::Tap(form, "BtnSearch");
            Ui::Settle();
            ASSERT_GT(Result(form).DataRowsCount(), 2);
            ExpectOrderKeptAgainstTaps(form);
            Ui::Tap(form, "BtnCancel");
        });
        ShowServerReport(app, report, client);
    }
}

// A report run while the database server is gone says so in the user's language, and runs once the server is back.
TEST_F(ReportsJourney, AReportRunWhileTheDatabaseIsGoneSaysSoInTheUsersWords)
{
    SellAndReceive(2, 12.50);
    for (const int language : {0, 1}) {
        app.SelectLanguage(language);
        AnswerNextDialog([&](QDialog& form) {
            RestartTestServer({.WhileDown = [&] {
                ExpectServerGone();
                AnswerNextDialog(Ui::Message(session.Text(7282_tag)));
                Ui::Tap(form, "BtnSearch");
                Ui::Settle();
            }});
            ASSERT_TRUE(form.isVisible());
            Ui::Tap(form, "BtnSearch");
            EXPECT_GT(Result(form).DataRowsCount(), 0);
            Ui::Tap(form, "BtnCancel");
        });
        ShowServerReport(app, HomeReport::ClientBalances, 0);
    }
}

// The bill search and the note search each show several totals of one kind: every tile says what it counts or sums, in
// both languages, and a count is a whole number.
TEST_F(ReportsJourney, EachTileOfTheSearchesSaysWhatItCountsAndACountIsWhole)
{
    SellAndReceive(2, 12.50);
    TakeCheque();
    // The search finds the sale, a bill out, among the device's types; the cheque is received and not collected.
    // The captions of the tiles, or their figures.
    const auto shown = [](const QList<std::pair<QString, QString>>& tiles, bool figures) {
        QStringList texts;
        for (const auto& [caption, figure] : tiles)
            texts << (figures ? figure : caption);
        return texts;
    };
    OnSmallScreens([&](const QString& where, QSize) {
        const bool inArabic = where.startsWith("ar");
        const auto tag = [&](int number) { return session.Text(Tag(number)); };
        AnswerNextDialog([&](QDialog& form) {
            const auto tiles = Tiles(form);
            const QStringList captions = shown(tiles, false);
            EXPECT_EQ(captions, (QStringList{tag(7267), tag(200), tag(201), tag(199), tag(198), tag(3557), tag(9240),
                                             tag(9241)}));
            if (!inArabic) {
                EXPECT_EQ(captions.first(), "Outgoing bills less incoming bills");
                EXPECT_EQ(captions.mid(4), (QStringList{"Number of bills", "Number of incoming bills",
                                                        "Number of outgoing bills", "Number of exchange bills"}));
            }
            EXPECT_EQ(shown(tiles, true).mid(4), (QStringList{"1", "0", "1", "0"}));
            Ui::Screenshot(form, "bill-search-tiles-" + where);
            Ui::Tap(form, "BtnCancel");
        });
        ShowServerReport(app, HomeReport::BillSearch, 0);
        AnswerNextDialog([&](QDialog& form) {
            const auto tiles = Tiles(form);
            const QStringList captions = shown(tiles, false);
            EXPECT_EQ(captions,
                      (QStringList{tag(9242), tag(9243), tag(2670), tag(9244), tag(9245), tag(2669), tag(123)}));
            EXPECT_EQ(QSet(captions.begin(), captions.end()).size(), captions.size())
                << captions.join(", ").toStdString();
            if (!inArabic) {
                EXPECT_EQ(captions.mid(0, 2), (QStringList{"Received, collected", "Received, not collected"}));
            }
            EXPECT_EQ(shown(tiles, true), (QStringList{"0.00", "300.00", "300.00", "0.00", "0.00", "0.00", "300.00"}));
            Ui::Screenshot(form, "note-search-tiles-" + where);
            Ui::Tap(form, "BtnCancel");
        });
        ShowServerReport(app, HomeReport::PaperNoteSearch, 0);
    });
}

// On an English screen a card that has a Latin name is called by it in every column of the screen's reports, as it is
// called by its Arabic name on an Arabic one: the account beside its code as much as the counter account, the payee of
// a cheque that is the client, whichever language the cheque was written in, and the user, whose card has no Latin
// name, as his delegate is.
TEST_F(ReportsJourney, EveryColumnCallsACardByItsNameInTheScreensLanguage)
{
    SellAndReceive(2, 12.50);
    TakeCheque();
    // The Arabic and the Latin names of every card that has both.
    QStringList arabicNames, latinNames;
    for (const char* names :
         {"select acc_name, Acc_ename from acc_account where Acc_ename <> ''",
          "select Client_Name, Client_EName from client where Client_EName <> ''",
          "select del_Name, del_EName from delegate where del_EName <> ''",
          "select BType_Name, BType_EName from bill_type where BType_EName <> ''",
          "select pnt_name, pnt_ename from paper_notetype where pnt_ename <> ''",
          "select Material_aname, Material_ename from material where Material_ename <> ''",
          "select Storage_Name, Storage_EName from storage where Storage_EName <> ''",
          "select CC_Name, CC_eName from acc_costcenter where CC_eName <> ''",
          "select br_name, br_latinname from comp_branchs where br_latinname <> ''",
          "select Name, del_EName from user_permissions join delegate on Del_UserId = User_Permissions_ID "
          "where del_EName <> ''"})
        for (const auto& row : Db.Query(Sql::Trusted(names)))
            if (const QString name = row[0].AsString().trimmed(); !name.isEmpty()) {
                arabicNames << name;
                latinNames << row[1].AsString().trimmed();
            }
    ASSERT_TRUE(arabicNames.contains("سامي الحسن"));
    const QStringList notes{"MM_Note", "note"};
    const auto nameOf = [&](const char* column) {
        return Db.RunSelect(
            Sql("select {} from client where Client_ID = {}", Identifier(column), app.Visit->FClient->Client_ID),
            QString());
    };
    OnSmallScreens([&](const QString& where, QSize) {
        const bool inArabic = where.startsWith("ar");
        const QString client = nameOf(inArabic ? "Client_Name" : "Client_EName");
        const QString user = inArabic ? "سامي الحسن" : "Sami Al Hassan";
        const int visited = app.Visit->FClient->Client_ID;
        // Each report of the main window and of the client, with the client that it is run for.
        for (const auto& [report, clientId] : {std::pair{int(HomeReport::DailyJournal), 0},
                                               {HomeReport::BillSearch, 0},
                                               {HomeReport::PaperNoteSearch, 0},
                                               {HomeReport::AccountStatement, visited},
                                               {HomeReport::ClientBalances, 0},
                                               {HomeReport::Inventory, 0},
                                               {HomeReport::MaterialList, 0},
                                               {DelegateTargetsReport, 0},
                                               {ClientTargetsReport, visited}}) {
            SCOPED_TRACE(report);
            AnswerNextDialog([&](QDialog& form) {
                if (Result(form).IsEmpty())
                    Ui::Tap(form, "BtnSearch");
                Ui::Settle();
                const TQorvanStringGrid& grid = Result(form);
                ASSERT_GT(grid.DataRowsCount(), 0);
                QStringList arabic;
                QMap<QString, QStringList> columns;
                for (const TQorvanGridCol* col : grid.VisibleCols())
                    for (int row = grid.FirstDataRow(); row < grid.RowCount(); ++row) {
                        const QString text = col->DisplayText(*grid.GetRowObject(row));
                        columns[col->Name()] << text;
                        // A note is a text written with its document, in the language of its writer.
                        if (!notes.contains(col->Name()) &&
                            std::ranges::any_of(inArabic ? latinNames : arabicNames,
                                                [&](const QString& name) { return text.contains(name); }))
                            arabic << col->Title() + ": " + text;
                    }
                arabic.removeDuplicates();
                EXPECT_EQ(arabic, QStringList()) << arabic.join(" | ").toStdString();
                if (clientId == 0 && report != HomeReport::Inventory && report != HomeReport::MaterialList &&
                    report != DelegateTargetsReport) {
                    EXPECT_TRUE(ResultText(form).contains(client)) << client.toStdString();
                }
                // The bill search calls its column of users User, the note search Name.
                for (const char* users : {"User", "Name"})
                    if (columns.contains(users)) {
                        EXPECT_TRUE(columns[users].contains(user)) << columns[users].join(", ").toStdString();
                    }
                Ui::Screenshot(form, QString("names-%1-%2").arg(report).arg(where));
                Ui::Tap(form, "BtnCancel");
            });
            ShowServerReport(app, report, clientId);
        }
    });
}

// An order of cloth, 3 red and 2 blue, where the company does not keep lines apart by colour, and a delivery of 2 red:
// the references show one row for the cloth, 5 ordered, 2 delivered and 3 left, in both languages, in no colour, as
// the row stands for both. It was named red, as if 5 red had been ordered.
TEST_F(ReportsJourney, TheReferencesOfAnItemOrderedInTwoColoursShowWhatIsLeftOfBoth)
{
    session.Options->SaveOption("EnabelMultiItemSpecification", "1", OptionTable::Company);
    const int red = company.Insert("mat_specdef", "msd_sectionid = 0, msd_code = 'R', msd_name = 'Red'");
    const int blue = company.Insert("mat_specdef", "msd_sectionid = 0, msd_code = 'B', msd_name = 'Blue'");
    const TestMaterial cloth = company.AddMaterial({.Name = "Cloth", .Set = "material_forcecolor = 'Y'"});
    const int orders = company.AddBillType({.Name = "Order", .Set = "BType_Has_Bond = 0, BType_Has_Store = 0"});
    const int deliveries = company.AddBillType({.Set = Sql("btype_refbills = {}", IdList{orders}.ToQuotedText())});
    Login();
    VisitNextClient();
    const int client = app.Visit->FClient->Client_ID;
    auto order = company.NewBill(orders, client, {{cloth, 3, 12}, {cloth, 2, 12}});
    order->bill_detailsList->GetItem(0).SetColorid(red);
    order->bill_detailsList->GetItem(1).SetColorid(blue);
    ASSERT_TRUE(order->SaveData());
    TBC_bill delivery(session, deliveries);
    IntArray kept;
    ASSERT_TRUE(delivery.LoadRef({order->bill_id}, kept));
    while (delivery.bill_detailsList->Count() > 1)
        delivery.bill_detailsList->Delete(&delivery.bill_detailsList->GetItem(1), true);
    delivery.bill_detailsList->GetItem(0).SetUnitAmount(2);
    ASSERT_TRUE(delivery.SaveData());

    for (const bool inArabic : {false, true}) {
        app.SelectLanguage(inArabic ? 0 : 1);
        ShowHome();
        AnswerNextDialog([&](QDialog& form) {
            Ui::Tap(form, "BtnSearch");
            Ui::Settle();
            Ui::Screenshot(form, QString("references-colours-%1").arg(inArabic ? "ar" : "en"));
            const TQorvanStringGrid& grid = Result(form);
            QStringList shown;
            for (int row = grid.FirstDataRow(); row < grid.RowCount(); ++row) {
                QStringList cells;
                for (const char* column : {"Col_MAt", "col_matColor", "Col_WantedAmt", "Col_Submmit", "Col_Sum"})
                    cells << (grid.ColByName(column) ? grid.GetDisplayCell(grid.ColByName(column)->ColIndex(), row)
                                                     : QString("-"));
                shown << cells.join(u' ');
            }
            EXPECT_EQ(shown, QStringList{"Cloth  5.00 2.00 3.00"});
            Ui::Tap(form, "BtnCancel");
        });
        ShowServerReport(app, 539, 0);
    }
}
