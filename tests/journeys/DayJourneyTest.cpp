// A delegate's whole day on the demo company, through the screens, once in Arabic and once in English. With
// TARVO_SCREENSHOTS set it leaves there a picture of every screen on the way and the PDF of every print; `./run --tour`
// plays it so.
#include "Grids/QorvanStringGrid.h"
#include "app/start/LoginForm.h"
#include "catalogue/Client.h"
#include "core/IniOption.h"
#include "documents/lines/BillDetail.h"
#include "platform/Folders.h"
#include "support/Bills.h"
#include "support/Books.h"
#include "support/app/HomeTest.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

// Basmati rice 1 kg at 8.00 a piece: ten earn one free piece.
const TestMaterial Rice{19, {37, 38}};
const QString RiceCode = "6280000000037";

class DayJourney : public HomeTest
{
protected:
    DayJourney()
    {
        // Prints open the preview, where the tour saves each as a PDF.
        session.ini_option->SetAutoPrintBill("1");
        // The company that ./run makes: its name, address, telephone and riyals.
        Demo::Dress(session, CompanyId);
        Login();
        auto purchase = company.NewPurchase(Demo::Supplier, {{Rice, 100, 6.00}});
        purchase->SaveData();
        QDir(Printed()).removeRecursively();
    }

    void Play(int language);

    // Screenshots are numbered in the order of the day, and named by language.
    void Look(QWidget& widget, const QString& name)
    {
        Ui::Screenshot(widget, QString("%1-%2-%3").arg(FLanguage).arg(++FShot, 2, 10, QChar('0')).arg(name));
    }
    Ui::Answer Looked(const QString& name, Ui::Answer then)
    {
        return [=, this](QDialog& dialog) {
            Look(dialog, name);
            then(dialog);
        };
    }

    // The preview of a print: the tour keeps its PDF.
    Ui::Answer Preview(const QString& name)
    {
        return [=, this](QDialog& preview) {
            EXPECT_EQ(preview.objectName(), "PrintPreview");
            // It is maximised on a device, which the offscreen screen does not do.
            preview.setGeometry({{}, Landscape});
            Ui::Tap(preview, "btnExport");
            Look(preview, name);
            Ui::Tap(preview, "btnClose");
        };
    }

    static QString Printed() { return GetProgramDataDir("printed"); }
    void KeepPrints()
    {
        const QString folder = qEnvironmentVariable("TARVO_SCREENSHOTS");
        const QFileInfoList files = QDir(Printed()).entryInfoList({"*.pdf"}, QDir::Files, QDir::Time | QDir::Reversed);
        FPrints = int(files.size());
        if (folder.isEmpty())
            return;
        for (int number = 0; const QFileInfo& file : files) {
            const QString target =
                QString("%1/%2-print-%3-%4").arg(folder, FLanguage).arg(++number).arg(file.fileName());
            QFile::remove(target);
            EXPECT_TRUE(QFile::copy(file.filePath(), target));
        }
    }

    // The prints of the day in their order, each as the text of its pages, line by line.
    static QList<QStringList> PrintedLines()
    {
        QList<QStringList> prints;
        for (const QFileInfo& file :
             QDir(Printed()).entryInfoList({"*.pdf"}, QDir::Files, QDir::Time | QDir::Reversed)) {
            QProcess reader;
            reader.start("pdftotext", {"-layout", file.filePath(), "-"});
            reader.waitForFinished();
            QStringList& lines = prints.emplace_back();
            for (const QString& line : QString(reader.readAllStandardOutput()).split('\n'))
                lines << line.simplified();
        }
        return prints;
    }

    // Each print is headed by the demo company's telephone and the name of its document, and writes its amounts with
    // the company's two decimals.
    static void ExpectPrintedDocuments()
    {
        const QString receipt = "Receipt " + Today().ToQDate().toString("dd/MM/yyyy") + " 50.00 42.00";
        const QList<QStringList> prints = PrintedLines();
        ASSERT_EQ(prints.size(), 4);
        const std::pair<const char*, QStringList> expected[] = {
            {"Sales",
             {"Total 80.00", "VAT 12.00", "Net total 92.00", "Amount in words Only Ninety Two Saudi Riyal",
              "Remaining 92.00", "Balance 92.00"}},
            {"Receipt", {"Amount 50.00", "Balance 42.00"}},
            {"Cheque", {"Amount 30.00", "Balance 12.00"}},
            {"Account statement", {receipt, "Of which uncollected notes -30.00", "Final balance 42.00"}}};
        for (int index = 0; const auto& [heading, figures] : expected) {
            const QStringList& lines = prints[index++];
            SCOPED_TRACE(heading);
            EXPECT_TRUE(lines.contains(heading)) << lines.join('\n').toStdString();
            EXPECT_TRUE(lines.contains(Demo::CompanyTelephone));
            for (const QString& figure : figures)
                EXPECT_FALSE(lines.filter(figure).isEmpty()) << figure.toStdString();
        }
    }

    // The bill, the vouchers and the statement read as typed: the company's name is found in each, and no joined form
    // of a letter is left in any.
    static void ExpectArabicThatCanBeSearched()
    {
        for (const QStringList& lines : PrintedLines()) {
            const QString text = lines.join('\n');
            EXPECT_TRUE(text.contains(Demo::CompanyName)) << text.toStdString();
            EXPECT_FALSE(std::ranges::any_of(text, [](QChar letter) {
                return letter.decompositionTag() >= QChar::Initial && letter.decompositionTag() <= QChar::Isolated;
            })) << text.toStdString();
        }
    }

    Extended ClientBalance(int clientId)
    {
        return company.Balance(Db.RunSelect(Sql("select Client_Acc_ID from client where Client_ID = {}", clientId), 0));
    }

    QString FLanguage;
    int FShot = 0;
    int FPrints = 0;
};

void DayJourney::Play(int language)
{
    FLanguage = language == 0 ? "ar" : "en";
    app.SelectLanguage(language);

    // The morning's login.
    AnswerNextDialog([this](QDialog& form) {
        Look(form, "login");
        Ui::Fill(Ui::Find<TQVEdit>(form, "edtUser"), Demo::DelegateLogin);
        Ui::Fill(Ui::Find<TQVEdit>(form, "edtPassword"), DelegatePassword);
        Look(form, "login-typed");
        Ui::Press(form, Qt::Key_Return);
    });
    {
        TfrmLogin login(app);
        login.setGeometry({{}, Landscape});
        ASSERT_TRUE(login.ShowModal());
    }
    ASSERT_TRUE(app.LoggedIn);

    // The route of the day.
    TFrmMain& home = ShowHome();
    Look(home, "day");
    Ui::Tap(home, "BtnMenu");
    Look(home, "menu");
    // A tap beside the menu closes it.
    Ui::Tap(home, {home.isRightToLeft() ? 40 : home.width() - 40, home.height() / 2});
    AnswerNextDialog(Looked("clients", Ui::Cancel()));
    Ui::Tap(home, "btn_Clients");

    // The first visit: a credit sale under the rice offer, printed.
    VisitNextClient();
    const int firstClient = app.Visit->FClient->Client_ID;
    Look(home, "visit");
    const Extended owedBefore = ClientBalance(firstClient);
    const int billsBefore = company.Count("bill");
    AnswerNextDialog([this](QDialog& editor) {
        Look(editor, "bill-empty");
        AnswerNextDialog(Ui::Keypad("10"));
        AnswerNextDialog([this](QDialog& picker) {
            auto& grid = Ui::Find<TQorvanStringGrid>(picker, "SGrid");
            AnswerNextDialog(Ui::Keypad("1"));
            Ui::Tap(grid, grid.CellRect(grid.ColByName("ColGift")->ColIndex(), grid.FirstDataRow()).center());
            Look(picker, "offer-gift");
            Ui::Tap(picker, "BtnOk");
        });
        auto& barcode = Ui::Find<TQVEdit>(editor, "edtBarcode");
        Ui::Fill(barcode, RiceCode);
        Ui::Tap(*barcode.findChild<TQVButton*>());
        Ui::Tap(editor, "BtnPayLater");
        Look(editor, "bill");
        // The gift is given already, so the save asks nothing more and prints.
        AnswerNextDialog(Preview("bill-print"));
        Ui::Tap(editor, "BtnSaveBill");
    });
    Ui::Tap(home, "btnBill1");
    ASSERT_EQ(company.Count("bill"), billsBefore + 1);
    // 10 x 8.00 with 15 % VAT, on credit; the free piece is a gift.
    EXPECT_AMOUNT(ClientBalance(firstClient) - owedBefore, 92);
    EXPECT_AMOUNT(company.Stock(Rice), 100 - 11);

    // A receipt of 50 and a cheque of 30 against it.
    AnswerNextDialog([this](QDialog& form) {
        Ui::Fill(Ui::Find<TQVEdit>(form, "edtBondValue"), "50");
        Look(form, "receipt");
        AnswerNextDialog(Preview("receipt-print"));
        Ui::Tap(form, "BtnOk");
    });
    Ui::Tap(home, "btnBond1");
    AnswerNextDialog([this](QDialog& form) {
        Ui::Fill(Ui::Find<TQVEdit>(form, "edt_pn_number"), "C-2207");
        Ui::Fill(Ui::Find<TQVEdit>(form, "edt_pn_value"), "30");
        Look(form, "cheque");
        AnswerNextDialog(Preview("cheque-print"));
        Ui::Tap(form, "BtnOk");
    });
    Ui::Tap(home, "btnPaperNote1");
    Look(home, "visit-documents");
    EXPECT_AMOUNT(ClientBalance(firstClient) - owedBefore, 12);

    // The client's statement, printed.
    AnswerNextDialog([this](QDialog& report) {
        Look(report, "statement");
        AnswerNextDialog(Preview("statement-print"));
        Ui::Tap(report, "BtnPrint");
        Ui::Tap(report, "BtnCancel");
    });
    Ui::Tap(home, "btn_AccStatment");

    Clock.Advance(20 * 60'000);
    AnswerNextDialog(Looked("close-visit", Ui::Ok()));
    Ui::Tap(home, "BtnCloseVisit");
    EXPECT_FALSE(app.Visit->FOpened);
    Look(home, "day-after-visit");

    // The second visit: nothing sold.
    Clock.Advance(30 * 60'000);
    VisitNextClient();
    const int secondClient = app.Visit->FClient->Client_ID;
    EXPECT_NE(secondClient, firstClient);
    const Extended secondOwed = ClientBalance(secondClient);
    Look(home, "visit-no-sale");
    Clock.Advance(10 * 60'000);
    AnswerNextDialog(Ui::Ok());
    Ui::Tap(home, "BtnCloseVisit");
    EXPECT_EQ(ClientBalance(secondClient), secondOwed);
    Look(home, "day-two-visits");

    // The goals.
    if (Ui::Find(home, "ChartGoals").isVisible()) {
        AnswerNextDialog(Looked("goals", Ui::Cancel()));
        Ui::Tap(home, "ChartGoals");
        Ui::Show(home, Portrait);
        AnswerNextDialog(Looked("goals-portrait", Ui::Cancel()));
        Ui::Tap(home, "ChartGoals");
        Ui::Show(home, Landscape);
    } else {
        ADD_FAILURE() << "The demo delegate has no goals to show";
    }

    // The evening's backup, and its restore.
    const QTemporaryDir folder;
    AnswerNextDialog(Looked("backup-password", Ui::Text(AdminPassword)));
    AnswerNextDialog([&](QDialog& dialog) {
        Look(dialog, "backup-folder");
        Ui::Find<QLineEdit>(dialog, "fileNameEdit").setText(folder.path());
        dialog.accept();
    });
    Ui::Tap(home, "BtnMenu");
    Ui::Tap(home, "btnBackup");
    // It says where the file went.
    EXPECT_TRUE(Ui::ToastText().startsWith(app.TranslateTag(9922_tag) + u'\n')) << Ui::ToastText().toStdString();
    const QFileInfoList backups = QDir(folder.path()).entryInfoList({"*.cfk"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(backups.size(), 1);

    AnswerNextDialog(Ui::Text(AdminPassword));
    AnswerNextDialog([&](QDialog& dialog) {
        Ui::Find<QLineEdit>(dialog, "fileNameEdit").setText(backups[0].filePath());
        Look(dialog, "restore-file");
        dialog.accept();
    });
    AnswerNextDialog([this](QDialog& login) {
        Look(login, "login-after-restore");
        Ui::Type(login, DelegatePassword);
        Ui::Tap(login, "BtnEnter");
    });
    Ui::Tap(home, "BtnMenu");
    Ui::Tap(home, "btnRestore");
    ASSERT_TRUE(app.LoggedIn);
    Look(ShowHome(), "day-restored");

    // The books after the restore: the day is all there, and sound.
    EXPECT_EQ(company.Count("bill"), billsBefore + 1);
    EXPECT_AMOUNT(ClientBalance(firstClient) - owedBefore, 12);
    EXPECT_AMOUNT(company.Stock(Rice), 100 - 11);
    EXPECT_EQ(Db.RunSelect("select count(*) from tarvo_visits", 0), 2);
    ExpectSoundBooks(Db);

    KeepPrints();
    EXPECT_EQ(FPrints, 4);
    if (FLanguage == "en")
        ExpectPrintedDocuments();
    else
        ExpectArabicThatCanBeSearched();
}

}  // namespace

TEST_F(DayJourney, InArabic)
{
    Play(0);
}

TEST_F(DayJourney, InEnglish)
{
    Play(1);
}
