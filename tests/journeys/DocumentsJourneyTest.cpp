// A delegate takes money during a visit: a receipt, a cheque, and a custom payment from the main window.
#include "Grids/QorvanStringGrid.h"
#include "accounts/papers/PaperNote.h"
#include "accounts/vouchers/Bond.h"
#include "app/documents/PaperNoteForm.h"
#include "app/documents/PaymentForm.h"
#include "app/shared/Dates.h"
#include "app/shared/Figures.h"
#include "catalogue/Client.h"
#include "core/IniOption.h"
#include "core/ServiceSettings.h"
#include "server/EditingList.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "support/ApplicationServer.h"
#include "support/Books.h"
#include "support/ReportRun.h"
#include "support/app/HomeTest.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QStyle>
#include <QWindow>

namespace {

struct Posting
{
    int Account = 0;
    double Value = 0;
    bool operator==(const Posting&) const = default;
};

void PrintTo(const Posting& posting, std::ostream* out)
{
    *out << posting.Account << ": " << posting.Value;
}

class DocumentsJourney : public HomeTest
{
protected:
    DocumentsJourney()
    {
        UseEnglish();
        session.ini_option->SetAutoPrintBill("0");
        session.Options->PosAskB4Print = false;
    }

    // Opens the form that `button` of the home screen opens, and hands it to `steps`, which must close it.
    void WithForm(const char* button, const std::function<void(QDialog&)>& steps)
    {
        AnswerNextDialog(steps);
        Ui::Tap(Home(), button);
    }

    void Key(QDialog& form, const char* edit, const QString& keys)
    {
        AnswerNextDialog(Ui::Keypad(keys));
        Ui::Tap(form, edit);
    }

    // A receipt of the visit's client, typed on its form and saved.
    void TakeReceipt(const QString& amount)
    {
        WithForm("btnBond1", [&](QDialog& form) {
            Key(form, "edtBondValue", amount);
            Ui::Tap(form, "BtnOk");
        });
    }

    int ClientAccount() const { return app.Visit->FClient->Client_Acc_ID; }
    int LastBond() { return Db.RunSelect("select ifnull(max(Bn_Id), 0) from acc_bonds", 0); }
    int Bonds() { return company.Count("acc_bonds"); }
    int Events(VisitEvent::Type type) { return company.Count("tarvo_events", Sql("eve_Type = {}", int(type))); }
    QList<Posting> Postings(int bondId)
    {
        QList<Posting> postings;
        for (const auto& row :
             Db.Query(Sql("select MM_Acc_Id, MM_Val from acc_moneymoves where MM_Bn_Id = {} order by MM_Id", bondId)))
            postings.append({row["MM_Acc_Id"].AsInteger(), double(row["MM_Val"].AsFloat())});
        return postings;
    }
};

}  // namespace

// The receipt is the visit's one of its type: the button opens it again, and its accounts stay when the amount changes.
TEST_F(DocumentsJourney, AReceiptIsTakenReopenedAndDeletedWithItsVisitEvent)
{
    VisitNextClient();
    WithForm("btnBond1", [&](QDialog& form) {
        EXPECT_TRUE(Ui::Find(form, "BtnDelelte").isHidden());
        Key(form, "edtBondValue", "150");
        Ui::Fill(Ui::Find<TQVMemo>(form, "mem_Notes"), "on account");
        Ui::Tap(form, "BtnOk");
    });
    const int bond = LastBond();
    EXPECT_EQ(Postings(bond), (QList<Posting>{{ClientAccount(), -150}, {Template::Cash, 150}}));
    EXPECT_EQ(Db.RunSelect(Sql("select bn_Note from acc_bonds where Bn_Id = {}", bond), QString()), "on account");
    EXPECT_EQ(app.Visit->GetEventId(VisitEvent::Bond, Template::Receipt), bond);

    const int bonds = Bonds();
    WithForm("btnBond1", [&](QDialog& form) {
        EXPECT_EQ(Ui::Find<TQVEdit>(form, "edtBondValue").FloatValue(), 150);
        EXPECT_TRUE(Ui::Find(form, "BtnPrint").isVisible());
        Key(form, "edtBondValue", "C200");
        // A printout shows only what is stored.
        EXPECT_TRUE(Ui::Find(form, "BtnPrint").isHidden());
        Ui::Tap(form, "BtnOk");
    });
    EXPECT_EQ(Bonds(), bonds);
    EXPECT_EQ(Postings(bond), (QList<Posting>{{ClientAccount(), -200}, {Template::Cash, 200}}));
    EXPECT_EQ(Events(VisitEvent::Bond), 1);

    WithForm("btnBond1", [&](QDialog& form) {
        AnswerNextDialog(Ui::Message("Do you really want to delete it?\rReceipt: 200.00"));
        Ui::Tap(form, "BtnDelelte");
    });
    EXPECT_EQ(company.Count("acc_bonds", Sql("Bn_Id = {}", bond)), 0);
    EXPECT_EQ(Events(VisitEvent::Bond), 0);
    EXPECT_EQ(app.Visit->GetEventId(VisitEvent::Bond, Template::Receipt), 0);
    ExpectSoundBooks(Db);
}

// Without a cash account the payment is refused and the form keeps what was typed; once there is one, a double tap
// on OK saves it once.
TEST_F(DocumentsJourney, ARefusedPaymentKeepsItsAmountAndADoubleTapSavesOnce)
{
    app.Pocket.cash_acc_id = 0;
    Db.Execute(Sql("update bond_type set bn_defacc = 0 where bn_typeid = {}", int(Template::Payment)));
    VisitNextClient();
    const int bonds = Bonds();
    WithForm("btnBond2", [&](QDialog& form) {
        Key(form, "edtBondValue", "75.5");
        AnswerNextDialog(Ui::Message("cash account"));
        Ui::Tap(form, "BtnOk");
        ASSERT_TRUE(form.isVisible());
        EXPECT_EQ(Bonds(), bonds);
        EXPECT_EQ(Ui::Find<TQVEdit>(form, "edtBondValue").FloatValue(), 75.5);

        app.Pocket.cash_acc_id = Template::Cash;
        auto& ok = Ui::Find<TQVButton>(form, "BtnOk");
        ok.Click();
        ok.Click();
    });
    EXPECT_EQ(Bonds(), bonds + 1);
    EXPECT_EQ(Postings(LastBond()), (QList<Posting>{{ClientAccount(), 75.5}, {Template::Cash, -75.5}}));
    EXPECT_EQ(Events(VisitEvent::Bond), 1);
    ExpectSoundBooks(Db);
}

// A third decimal typed by mistake is kept as the books keep every figure, at the company's two, a half to the even
// cent: the postings, the cheque, the balance that a print gives, the statement and the client balances' totals then
// all show the same cents. A receipt of 750.255 is 750.26, so that 562.35 owed leaves -187.91 everywhere, not -187.90
// on paper; a cheque of 100.005 is 100.00.
TEST_F(DocumentsJourney, AnAmountTypedWithMoreDecimalsIsKeptAtTheCompanysOwn)
{
    VisitNextClient();
    const int client = app.Visit->FClient->Client_ID;
    const int account = ClientAccount();
    // The books, the balance on a print, the statement, and the client balances' row and tiles.
    const auto expectBalance = [&](Extended balance) {
        EXPECT_EQ(company.Balance(account), balance);
        QStringList printed;
        FillClientBalanceLines(session, client, printed);
        EXPECT_THAT(printed.last().toStdString(),
                    testing::HasSubstr(session.Functions->Format_price_print(balance).toStdString()));
        EXPECT_EQ(RunReport(session, 63, {{"Frame_Acc_Client", client}}).Total("total"), double(balance));
        const ReportAnswer balances = RunReport(session, 187);
        EXPECT_EQ(*balances.Total("madean") - *balances.Total("daen"), *balances.Total("balance"));
        for (const QJsonValue& row : balances.Rows()) {
            if (row["client_id"].toVariant().toInt() == client) {
                EXPECT_EQ(row["MadeanBal"].toVariant().toDouble() - row["DaenBal"].toVariant().toDouble(),
                          double(balance));
            }
        }
    };
    // What a bill would have left him owing, here paid out to him.
    WithForm("btnBond2", [&](QDialog& form) {
        Key(form, "edtBondValue", "562.35");
        Ui::Tap(form, "BtnOk");
    });
    const Extended before = company.Balance(account);
    WithForm("btnBond1", [&](QDialog& form) {
        Key(form, "edtBondValue", "750.255");
        Ui::Tap(form, "BtnOk");
    });
    const int receipt = LastBond();
    EXPECT_EQ(Postings(receipt), (QList<Posting>{{account, -750.26}, {Template::Cash, 750.26}}));
    expectBalance(session.Functions->RoundVal(before - 750.26L));
    WithForm("btnBond1", [&](QDialog& form) {
        EXPECT_EQ(Ui::Find<TQVEdit>(form, "edtBondValue").FloatValue(), 750.26L);
        Ui::Tap(form, "BtnCancel");
    });

    WithForm("btnPaperNote1", [&](QDialog& form) {
        Ui::Fill(Ui::Find<TQVEdit>(form, "edt_pn_number"), "C-3001");
        Key(form, "edt_pn_value", "100.005");
        Ui::Tap(form, "BtnOk");
    });
    EXPECT_EQ(Db.RunSelect("select pn_value from paper_note", 0.0L), 100);
    EXPECT_EQ(
        Db.RunSelect(
            Sql("select MM_Val from acc_moneymoves where MM_Acc_Id = {} and MM_Bn_Id = {}", account, LastBond()), 0.0L),
        -100);
    expectBalance(session.Functions->RoundVal(before - 850.26L));
    ExpectSoundBooks(Db);
}

// A receipt and a cheque stored before with a third decimal are saved again as they stand when reopened unchanged:
// what they posted and what the statement shows stay. A receipt whose amount is then changed takes the company's two.
TEST_F(DocumentsJourney, AnOldAmountWithMoreDecimalsIsKeptByAnUnchangedSave)
{
    VisitNextClient();
    const int account = ClientAccount();
    WithForm("btnBond1", [&](QDialog& form) {
        Key(form, "edtBondValue", "750");
        Ui::Tap(form, "BtnOk");
    });
    const int receipt = LastBond();
    WithForm("btnPaperNote1", [&](QDialog& form) {
        Ui::Fill(Ui::Find<TQVEdit>(form, "edt_pn_number"), "C-3002");
        Key(form, "edt_pn_value", "100");
        Ui::Tap(form, "BtnOk");
    });
    const int note = Db.RunSelect("select max(pn_id) from paper_note", 0);
    const int cheque = LastBond();
    // As an earlier build stored them.
    Db.Execute(Sql("update acc_moneymoves set MM_Val = sign(MM_Val) * 750.255 where MM_Bn_Id = {}", receipt));
    Db.Execute(Sql("update acc_moneymoves set MM_Val = sign(MM_Val) * 100.005 where MM_Bn_Id = {}", cheque));
    Db.Execute(Sql("update paper_note set pn_value = 100.005 where pn_id = {}", note));

    WithForm("btnBond1", [&](QDialog& form) {
        EXPECT_EQ(Ui::Find<TQVEdit>(form, "edtBondValue").FloatValue(), 750.255L);
        Ui::Tap(form, "BtnOk");
    });
    EXPECT_EQ(Postings(receipt), (QList<Posting>{{account, -750.255}, {Template::Cash, 750.255}}));
    AnswerNextDialog(Ui::Pick(0));
    WithForm("btnPaperNote1", [&](QDialog& form) {
        EXPECT_EQ(Ui::Find<TQVEdit>(form, "edt_pn_value").FloatValue(), 100.005L);
        Ui::Tap(form, "BtnOk");
    });
    EXPECT_EQ(Db.RunSelect(Sql("select pn_value from paper_note where pn_id = {}", note), 0.0L), 100.005L);
    EXPECT_EQ(
        Db.RunSelect(Sql("select group_concat(MM_Val order by MM_Id) from acc_moneymoves where MM_Bn_Id = {}", cheque),
                     QString()),
        "-100.0050000000,100.0050000000");

    WithForm("btnBond1", [&](QDialog& form) {
        Key(form, "edtBondValue", "C700.125");
        Ui::Tap(form, "BtnOk");
    });
    EXPECT_EQ(Postings(receipt), (QList<Posting>{{account, -700.12}, {Template::Cash, 700.12}}));
    ExpectSoundBooks(Db);
}

// A visit may hold several cheques: the button offers those written and a new one.
TEST_F(DocumentsJourney, ChequesAreWrittenEditedAndDeletedWithTheirEvents)
{
    VisitNextClient();
    const int client = app.Visit->FClient->Client_ID;
    WithForm("btnPaperNote1", [&](QDialog& form) {
        Ui::Fill(Ui::Find<TQVEdit>(form, "edt_pn_number"), "C-2001");
        Key(form, "edt_pn_value", "300");
        Ui::Tap(form, "BtnOk");
    });
    const int first = Db.RunSelect("select max(pn_id) from paper_note", 0);
    EXPECT_EQ(Db.RunSelect(Sql("select pn_ClientId from paper_note where pn_id = {}", first), 0), client);
    EXPECT_EQ(Db.RunSelect(Sql("select pn_value from paper_note where pn_id = {}", first), 0.0), 300);
    ASSERT_EQ(Events(VisitEvent::PaperNote), 1);

    // The stored one, again: its event is rewritten, not doubled.
    AnswerNextDialog(Ui::Pick(0));
    WithForm("btnPaperNote1", [&](QDialog& form) {
        EXPECT_EQ(Ui::Find<TQVEdit>(form, "edt_pn_number").Text(), "C-2001");
        Key(form, "edt_pn_value", "C350");
        Ui::Tap(form, "BtnOk");
    });
    EXPECT_EQ(Db.RunSelect(Sql("select pn_value from paper_note where pn_id = {}", first), 0.0), 350);
    EXPECT_EQ(Events(VisitEvent::PaperNote), 1);
    EXPECT_EQ(app.Visit->Events.size(), 1);
    EXPECT_THAT(app.Visit->Events.value(0).eve_info.toStdString(), testing::HasSubstr("350"));

    AnswerNextDialog(Ui::Pick("New"));
    WithForm("btnPaperNote1", [&](QDialog& form) {
        Ui::Fill(Ui::Find<TQVEdit>(form, "edt_pn_number"), "C-2002");
        Key(form, "edt_pn_value", "120");
        Ui::Tap(form, "BtnOk");
    });
    EXPECT_EQ(Events(VisitEvent::PaperNote), 2);

    AnswerNextDialog(Ui::Pick(0));
    WithForm("btnPaperNote1", [&](QDialog& form) {
        // The question says which cheque goes.
        AnswerNextDialog(Ui::Message("Do you really want to delete it?\rCheque C-2001: 350.00"));
        Ui::Tap(form, "BtnDelelte");
    });
    EXPECT_EQ(company.Count("paper_note", Sql("pn_id = {}", first)), 0);
    EXPECT_EQ(Events(VisitEvent::PaperNote), 1);
    EXPECT_EQ(Caption("btnPaperNote1"), "Cheque (1)");
    ExpectSoundBooks(Db);
}

// A stored amount reads as the company's amounts read everywhere when the receipt or the cheque is reopened, in both
// languages and on the small screens.
TEST_F(DocumentsJourney, AReopenedReceiptAndChequeShowTheirAmountsInTheCompanysPicture)
{
    VisitNextClient();
    const std::pair<const char*, const char*> forms[] = {{"btnBond1", "edtBondValue"},
                                                         {"btnPaperNote1", "edt_pn_value"}};
    for (const auto& [button, edit] : forms)
        WithForm(button, [&](QDialog& form) {
            if (QString(button) == "btnPaperNote1")
                Ui::Fill(Ui::Find<TQVEdit>(form, "edt_pn_number"), "C-4001");
            Key(form, edit, "1234.5");
            Ui::Tap(form, "BtnOk");
        });
    EXPECT_EQ(Db.RunSelect("select pn_value from paper_note", 0.0), 1234.5);
    const QString shown = AmountText(session, 1234.5);
    ASSERT_NE(shown, "1234.5");
    for (const bool arabic : {false, true}) {
        app.SelectLanguage(arabic ? 0 : 1);
        for (const QSize size : {QSize(1280, 720), QSize(1366, 768)}) {
            const QString where = QString("%1-%2x%3").arg(arabic ? "ar" : "en").arg(size.width()).arg(size.height());
            ShowHome(size);
            for (const auto& [button, edit] : forms) {
                SCOPED_TRACE((where + ' ' + button).toStdString());
                if (QString(button) == "btnPaperNote1")
                    AnswerNextDialog(Ui::Pick(0));
                WithForm(button, [&](QDialog& form) {
                    EXPECT_EQ(Ui::Find<TQVEdit>(form, edit).Text(), shown);
                    // At the end of the field, where the bill's summary puts its figures.
                    const auto& line = *Ui::Find<TQVEdit>(form, edit).findChild<QLineEdit*>();
                    EXPECT_EQ(QStyle::visualAlignment(line.layoutDirection(), line.alignment()) &
                                  (Qt::AlignLeft | Qt::AlignRight),
                              arabic ? Qt::AlignLeft : Qt::AlignRight);
                    Ui::Screenshot(form, QString("reopened-%1-%2").arg(button, where));
                    Ui::Tap(form, "BtnCancel");
                });
            }
        }
    }

    // A stored amount with more places than a rounding picture writes is shown whole, so that a save of it as it
    // stands keeps it.
    session.Options->roundafet_comma = true;
    Db.Execute("update paper_note set pn_value = 1234.567");
    AnswerNextDialog(Ui::Pick(0));
    WithForm("btnPaperNote1", [&](QDialog& form) {
        EXPECT_EQ(Ui::Find<TQVEdit>(form, "edt_pn_value").FloatValue(), 1234.567L);
        Ui::Tap(form, "BtnOk");
    });
    EXPECT_EQ(Db.RunSelect("select pn_value from paper_note", 0.0), 1234.567);
}

// A voucher of nothing moves no money, and one below nothing would turn a receipt round: both are refused with a word,
// and nothing is stored.
TEST_F(DocumentsJourney, AVoucherOfNothingIsRefused)
{
    VisitNextClient();
    const int bonds = Bonds();
    const auto refused = [&](QDialog& form, const QString& keys) {
        SCOPED_TRACE(keys.toStdString());
        if (!keys.isEmpty())
            Key(form, "edtBondValue", keys);
        AnswerNextDialog(Ui::Message(session.Text(9541_tag)));
        Ui::Tap(form, "BtnOk");
        EXPECT_TRUE(form.isVisible());
    };
    WithForm("btnBond1", [&](QDialog& form) {
        Ui::Type(Ui::Find<TQVEdit>(form, "edtBondValue"), "abc");
        for (const char* keys : {"", "0", "5-", "0.001"})
            refused(form, keys);
        AnswerNextDialog(Ui::Ok());
        Ui::Tap(form, "BtnCancel");
    });
    AnswerNextDialog([&](QDialog& form) {
        refused(form, "");
        // Nothing was typed that leaving would lose.
        Ui::Tap(form, "BtnCancel");
    });
    TapMenu("btnCustomPayment1");
    EXPECT_EQ(Bonds(), bonds);
    EXPECT_EQ(Events(VisitEvent::Bond) + Events(VisitEvent::CustomPayment), 0);
}

// An amount beyond what the figures keep exactly would be stored with noise in its cents: a receipt or a cheque of it
// is refused with the largest, and a receipt of the largest itself is kept to the cent.
TEST_F(DocumentsJourney, AnAmountTooLargeToKeepIsRefusedWithTheLargest)
{
    VisitNextClient();
    const int bonds = Bonds();
    const QString refusal = "The amount is too large to keep exactly; the largest is 9,999,999,999,999.99";
    WithForm("btnBond1", [&](QDialog& form) {
        Key(form, "edtBondValue", "10000000000000");
        AnswerNextDialog(Ui::Message(refusal));
        Ui::Tap(form, "BtnOk");
        ASSERT_TRUE(form.isVisible());
        EXPECT_EQ(Bonds(), bonds);
        Key(form, "edtBondValue", "9999999999999.99");
        AnswerNextDialog(Ui::Message(session.Text(7270_tag)));
        Ui::Tap(form, "BtnOk");
    });
    EXPECT_EQ(Db.RunSelect(Sql("select MM_Val from acc_moneymoves where MM_Bn_Id = {} and MM_Acc_Id = {}", LastBond(),
                               int(Template::Cash)),
                           QString()),
              "9999999999999.99");
    WithForm("btnPaperNote1", [&](QDialog& form) {
        Ui::Fill(Ui::Find<TQVEdit>(form, "edt_pn_number"), "C-4001");
        Key(form, "edt_pn_value", "10000000000000");
        AnswerNextDialog(Ui::Message(refusal));
        Ui::Tap(form, "BtnOk");
        ASSERT_TRUE(form.isVisible());
        AnswerNextDialog(Ui::Ok());
        Ui::Tap(form, "BtnCancel");
    });
    EXPECT_EQ(company.Count("paper_note"), 0);
    ExpectSoundBooks(Db);
}

// A receipt of ten digits or more before the point asks first, naming the amount; Cancel keeps it on the form unsaved,
// OK saves it. One of nine digits is saved without a question.
TEST_F(DocumentsJourney, AnUnusuallyLargeReceiptIsSavedOnlyWhenConfirmed)
{
    VisitNextClient();
    const int bonds = Bonds();
    WithForm("btnBond1", [&](QDialog& form) {
        Key(form, "edtBondValue", "1234567890123");
        AnswerNextDialog(Ui::Message("1,234,567,890,123.00\r" + session.Text(7270_tag), Ui::Cancel()));
        Ui::Tap(form, "BtnOk");
        ASSERT_TRUE(form.isVisible());
        EXPECT_EQ(Bonds(), bonds);
        Key(form, "edtBondValue", "C999999999");
        Ui::Tap(form, "BtnOk");
    });
    EXPECT_EQ(Bonds(), bonds + 1);
    WithForm("btnBond1", [&](QDialog& form) {
        Key(form, "edtBondValue", "C1234567890123");
        AnswerNextDialog(Ui::Message(session.Text(7270_tag)));
        Ui::Tap(form, "BtnOk");
    });
    EXPECT_EQ(Postings(LastBond()),
              (QList<Posting>{{ClientAccount(), -1234567890123.0}, {Template::Cash, 1234567890123.0}}));
    ExpectSoundBooks(Db);
}

// The visit's cheques are listed by their number and value, the value as the company's amounts are shown everywhere,
// in the screen's language, on the small screens.
TEST_F(DocumentsJourney, TheVisitsChequesListTheirValuesInTheCompanysPicture)
{
    VisitNextClient();
    WithForm("btnPaperNote1", [&](QDialog& form) {
        Ui::Fill(Ui::Find<TQVEdit>(form, "edt_pn_number"), "C-5001");
        Key(form, "edt_pn_value", "6280000000005");
        AnswerNextDialog(Ui::Message(session.Text(7270_tag)));
        Ui::Tap(form, "BtnOk");
    });
    ASSERT_EQ(Db.RunSelect("select pn_value from paper_note", QString()), "6280000000005");
    for (const bool arabic : {false, true}) {
        app.SelectLanguage(arabic ? 0 : 1);
        const QString expected = session.Text(9877_tag).trimmed() + " C-5001\r" + session.Text(9878_tag).trimmed() +
                                 ' ' + AmountText(session, 6280000000005);
        for (const QSize size : {QSize(1280, 720), QSize(1366, 768)}) {
            const QString where = QString("%1-%2x%3").arg(arabic ? "ar" : "en").arg(size.width()).arg(size.height());
            SCOPED_TRACE(where.toStdString());
            ShowHome(size);
            AnswerNextDialog([&](QDialog& list) {
                const QStringList items = dynamic_cast<TFMenu&>(list).Items;
                ASSERT_EQ(items.size(), 2);
                EXPECT_EQ(items.first(), expected);
                Ui::Screenshot(list, "cheque-list-" + where);
                Ui::Cancel()(list);
            });
            Ui::Tap(Home(), "btnPaperNote1");
            // The search of paper notes shows it as its other figures.
            AnswerNextDialog([&](QDialog& form) {
                const auto& grid = Ui::Find<TQorvanStringGrid>(form, "SGrid");
                ASSERT_EQ(grid.DataRowsCount(), 1);
                const TQorvanGridCol* col = grid.ColByName("pn_value");
                ASSERT_NE(col, nullptr);
                EXPECT_EQ(col->DisplayText(*grid.GetRowObject(grid.FirstDataRow())),
                          AmountText(session, 6280000000005));
                Ui::Screenshot(form, "cheque-search-" + where);
                Ui::Tap(form, "BtnCancel");
            });
            TapMenu("BtnPaperNoteSearch");
        }
    }
}

// The cheque names what it lacks as its fields are called, and a maturity years away is stored only once it is kept.
TEST_F(DocumentsJourney, AChequeSaysWhatItLacksAndAsksAboutADistantMaturity)
{
    VisitNextClient();
    const int distant = Today().Year() + NearDateYears + 1;
    WithForm("btnPaperNote1", [&](QDialog& form) {
        AnswerNextDialog(Ui::Message("Cheque: enter the amount"));
        Ui::Tap(form, "BtnOk");
        Key(form, "edt_pn_value", "250-");
        AnswerNextDialog(Ui::Message(session.Text(9541_tag)));
        Ui::Tap(form, "BtnOk");
        Key(form, "edt_pn_value", "C250");
        AnswerNextDialog(Ui::Message("Cheque: enter the number"));
        Ui::Tap(form, "BtnOk");
        Ui::Fill(Ui::Find<TQVEdit>(form, "edt_pn_number"), "C-3001");

        AnswerNextDialog(Ui::Date(distant, 12, 29));
        Ui::Tap(form, "dtp_pn_MaturityDate");
        AnswerNextDialog(Ui::Message(session.Functions->Date2Str(DateTime::FromDate(distant, 12, 29)), Ui::Cancel()));
        Ui::Tap(form, "BtnOk");
        ASSERT_TRUE(form.isVisible());
        EXPECT_EQ(company.Count("paper_note"), 0);

        AnswerNextDialog(Ui::Message(session.Text(9547_tag)));
        Ui::Tap(form, "BtnOk");
    });
    EXPECT_EQ(Db.RunSelect("select year(pn_MaturityDate) from paper_note", 0), distant);
    EXPECT_EQ(Events(VisitEvent::PaperNote), 1);

    // Edited again, the stored maturity is not asked about; one moved further still is.
    AnswerNextDialog(Ui::Pick(0));
    WithForm("btnPaperNote1", [&](QDialog& form) {
        Key(form, "edt_pn_value", "C300");
        Ui::Tap(form, "BtnOk");
    });
    EXPECT_EQ(Db.RunSelect("select pn_value from paper_note", 0.0), 300);
    AnswerNextDialog(Ui::Pick(0));
    WithForm("btnPaperNote1", [&](QDialog& form) {
        AnswerNextDialog(Ui::Date(distant + 1, 12, 29));
        Ui::Tap(form, "dtp_pn_MaturityDate");
        AnswerNextDialog(Ui::Message(session.Text(9547_tag), Ui::Cancel()));
        Ui::Tap(form, "BtnOk");
        ASSERT_TRUE(form.isVisible());
        AnswerNextDialog(Ui::Ok());
        Ui::Tap(form, "BtnCancel");
    });
    EXPECT_EQ(Db.RunSelect("select year(pn_MaturityDate) from paper_note", 0), distant);
}

// Travel expenses are paid from the cash box, outside any visit.
TEST_F(DocumentsJourney, ACustomPaymentIsPaidFromTheCashBoxWithAnEventOfNoVisit)
{
    const int bonds = Bonds();
    AnswerNextDialog([&](QDialog& form) {
        EXPECT_TRUE(Ui::Find(form, "pnlPayType").isHidden());
        Key(form, "edtBondValue", "45");
        Ui::Fill(Ui::Find<TQVMemo>(form, "mem_Notes"), "fuel");
        auto& ok = Ui::Find<TQVButton>(form, "BtnOk");
        ok.Click();
        ok.Click();
    });
    TapMenu("btnCustomPayment1");
    ASSERT_EQ(Bonds(), bonds + 1);
    const int bond = LastBond();
    EXPECT_EQ(Postings(bond), (QList<Posting>{{Template::Cash, -45}, {63, 45}}));
    EXPECT_EQ(Db.RunSelect(Sql("select Bn_Orgin2 from acc_bonds where Bn_Id = {}", bond), 0), 67);
    EXPECT_EQ(Db.RunSelect(Sql("select Bn_OrginId from acc_bonds where Bn_Id = {}", bond), 0), 1);
    EXPECT_EQ(company.Count("tarvo_events", Sql("eve_Type = 3 and vst_id = 0 and eve_orgin_Id = {}", bond)), 1);

    // Leaving without saving asks first.
    AnswerNextDialog([&](QDialog& form) {
        Key(form, "edtBondValue", "10");
        AnswerNextDialog(Ui::Message("without saving", Ui::Cancel()));
        Ui::Tap(form, "BtnCancel");
        ASSERT_TRUE(form.isVisible());
        AnswerNextDialog(Ui::Ok());
        Ui::Tap(form, "BtnCancel");
    });
    TapMenu("btnCustomPayment1");
    EXPECT_EQ(Bonds(), bonds + 1);
    ExpectSoundBooks(Db);
}

// A custom payment typed with a third decimal is paid at the company's two, a half to the even cent.
TEST_F(DocumentsJourney, ACustomPaymentTypedWithMoreDecimalsIsKeptAtTheCompanysOwn)
{
    AnswerNextDialog([&](QDialog& form) {
        Key(form, "edtBondValue", "45.255");
        Ui::Tap(form, "BtnOk");
    });
    TapMenu("btnCustomPayment1");
    EXPECT_EQ(Postings(LastBond()), (QList<Posting>{{Template::Cash, -45.26}, {63, 45.26}}));
    ExpectSoundBooks(Db);
}

// Each form in both directions and orientations; with TARVO_SCREENSHOTS set, a picture of each.
TEST_F(DocumentsJourney, LooksRightEverywhere)
{
    VisitNextClient();
    for (const bool arabic : {false, true}) {
        app.SelectLanguage(arabic ? 0 : 1);
        for (const QSize size : {Landscape, Portrait}) {
            ShowHome(size);
            const QString name =
                QString("%1-%2").arg(arabic ? "ar" : "en", size == Landscape ? "landscape" : "portrait");
            const auto shoot = [&](const char* button, const QString& what) {
                WithForm(button, [&](QDialog& form) {
                    Ui::Screenshot(form, what + u'-' + name);
                    Ui::Tap(form, "BtnCancel");
                });
            };
            shoot("btnBond1", "receipt");
            shoot("btnPaperNote1", "cheque");
            AnswerNextDialog([&](QDialog& form) {
                Ui::Screenshot(form, "custom-payment-" + name);
                Ui::Tap(form, "BtnCancel");
            });
            TapMenu("btnCustomPayment1");
        }
    }
}

// On the small landscape screens of field devices, every field of the receipt, the cheque and the payment stays whole,
// and so does the largest amount that the keypad takes, or that a bill hands to its cheque.
TEST_F(DocumentsJourney, TheFormsFitSmallScreensInBothLanguages)
{
    VisitNextClient();
    const auto whole = [](QDialog& form, const QString& where) {
        for (const TQVPanelLabeled* field : form.findChildren<TQVPanelLabeled*>()) {
            if (!field->isVisible())
                continue;
            EXPECT_EQ(field->visibleRegion().boundingRect(), field->rect())
                << field->objectName().toStdString() << " is cut off in " << where.toStdString();
        }
        EXPECT_TRUE(Ui::Find<QWidget>(form, "BtnOk").visibleRegion().boundingRect() ==
                    Ui::Find<QWidget>(form, "BtnOk").rect())
            << where.toStdString();
    };
    const auto wholeAmount = [](QDialog& form, const char* edit, const QString& where) {
        Ui::Settle();
        const auto& amount = Ui::Find<TQVEdit>(form, edit);
        EXPECT_TRUE(Ui::ShowsWholeValue(amount)) << amount.Text().toStdString() << " is cut in " << where.toStdString();
    };
    // The keypad takes 15 digits; a keyboard types as many as the columns hold, 18 before the point.
    const QString largestTyped = "9999999999999.99", largestHeld = "999999999999999999.99";
    const auto wholeAmounts = [&](QDialog& form, const char* edit, const QString& where) {
        Key(form, edit, largestTyped);
        wholeAmount(form, edit, where);
        Ui::Fill(Ui::Find<TQVEdit>(form, edit), largestHeld);
        wholeAmount(form, edit, where + ", typed");
    };
    for (const bool arabic : {false, true}) {
        app.SelectLanguage(arabic ? 0 : 1);
        for (const QSize size : {QSize(1280, 720), QSize(1366, 768)}) {
            ShowHome(size);
            const QString where =
                QString("%1 at %2x%3").arg(arabic ? "Arabic" : "English").arg(size.width()).arg(size.height());
            for (const auto& [button, edit] :
                 {std::pair{"btnBond1", "edtBondValue"}, {"btnPaperNote1", "edt_pn_value"}}) {
                WithForm(button, [&](QDialog& form) {
                    whole(form, QString(button) + ", " + where);
                    wholeAmounts(form, edit, QString(button) + ", " + where);
                    Ui::Screenshot(
                        form,
                        QString("%1-%2-%3x%4").arg(button, arabic ? "ar" : "en").arg(size.width()).arg(size.height()));
                    AnswerNextDialog(Ui::Ok());
                    Ui::Tap(form, "BtnCancel");
                });
            }
            AnswerNextDialog([&](QDialog& form) {
                whole(form, "custom payment, " + where);
                wholeAmounts(form, "edtBondValue", "custom payment, " + where);
                AnswerNextDialog(Ui::Ok());
                Ui::Tap(form, "BtnCancel");
            });
            TapMenu("btnCustomPayment1");

            // The cheque that pays a bill of the largest total.
            AnswerNextDialog([&](QDialog& form) {
                wholeAmount(form, "edt_pn_value", "a bill's cheque, " + where);
                Ui::Screenshot(
                    form,
                    QString("bill-cheque-%1-%2x%3").arg(arabic ? "ar" : "en").arg(size.width()).arg(size.height()));
                AnswerNextDialog(Ui::Ok());
                Ui::Tap(form, "BtnCancel");
            });
            ShowPaperNote(app, {.TypeId = 1, .OriginType = PaperOrigin::BillPayment, .Value = 999999999999999999.0L});
        }
    }
}

// A payment refused for want of a client takes the client chosen afterwards, and its account.
TEST_F(DocumentsJourney, ACustomPaymentRefusedWithoutAClientIsPostedToTheOneChosenNext)
{
    Db.Execute("update tbl_custom_payments set cp_showclients = 'Y' where cp_id = 1");
    const TBC_Client client(session, 5);
    const int bonds = Bonds();
    AnswerNextDialog([&](QDialog& form) {
        Key(form, "edtBondValue", "45");
        AnswerNextDialog(Ui::Ok());  // no account
        Ui::Tap(form, "BtnOk");
        ASSERT_TRUE(form.isVisible());
        EXPECT_EQ(Bonds(), bonds);

        auto& lookup = Ui::Find<TQVEdit>(form, "FindClient");
        Ui::Fill(lookup, client.Client_Name);
        Ui::Press(lookup, Qt::Key_Return);
        Ui::Tap(form, "BtnOk");
    });
    TapMenu("btnCustomPayment1");
    ASSERT_EQ(Bonds(), bonds + 1);
    EXPECT_EQ(Postings(LastBond()), (QList<Posting>{{Template::Cash, -45}, {client.Client_Acc_ID, 45}}));
    ExpectSoundBooks(Db);
}

// The receipt and its visit event stand or fall together, and the form keeps what was typed for the next try.
TEST_F(DocumentsJourney, AReceiptWhoseEventCannotBeWrittenIsNotSavedAndTheNextTryWorks)
{
    VisitNextClient();
    const int bonds = Bonds();
    Db.Execute("alter table tarvo_events add column eve_must_fill int not null");
    ExpectDatabaseError(1364);
    WithForm("btnBond1", [&](QDialog& form) {
        Key(form, "edtBondValue", "90");
        AnswerNextDialog(Ui::Ok());
        Ui::Tap(form, "BtnOk");
        ASSERT_TRUE(form.isVisible());
        EXPECT_EQ(Bonds(), bonds);
        EXPECT_EQ(Ui::Find<TQVEdit>(form, "edtBondValue").FloatValue(), 90);

        Db.Execute("alter table tarvo_events drop column eve_must_fill");
        Ui::Tap(form, "BtnOk");
    });
    EXPECT_EQ(Bonds(), bonds + 1);
    EXPECT_EQ(Postings(LastBond()), (QList<Posting>{{ClientAccount(), -90}, {Template::Cash, 90}}));
    EXPECT_EQ(Events(VisitEvent::Bond), 1);
    ExpectSoundBooks(Db);
}

// With the database server gone, OK on a receipt says so in the user's language and the form keeps what was typed;
// once the server is back, the same OK saves it.
TEST_F(DocumentsJourney, AReceiptSavedWhileTheDatabaseIsGoneStaysOnTheFormAndIsSavedOnceItIsBack)
{
    VisitNextClient();
    const int bonds = Bonds();
    for (const bool arabic : {true, false})
        for (const QSize size : {QSize(1366, 768), QSize(1280, 720)}) {
            app.SelectLanguage(arabic ? 0 : 1);
            ShowHome(size);
            const QString where = QString("%1-%2x%3").arg(arabic ? "ar" : "en").arg(size.width()).arg(size.height());
            // One user may add, so that the save itself meets the lost server; the other meets it in the right check.
            session.user->IsAdmin = size.width() == 1366;
            WithForm("btnBond1", [&](QDialog& form) {
                Key(form, "edtBondValue", "90");
                RestartTestServer({.WhileDown = [&] {
                    ExpectServerGone();
                    AnswerNextDialog([&](QDialog& message) {
                        const QString text = dynamic_cast<TFDialog&>(message).Text;
                        EXPECT_TRUE(text.contains(app.TranslateTag(7260_tag))) << text.toStdString();
                        EXPECT_FALSE(text.contains("127.0.0.1")) << text.toStdString();
                        Ui::Screenshot(message, "receipt-server-gone-" + where);
                        Ui::Tap(message, "BtnOk");
                    });
                    Ui::Tap(form, "BtnOk");
                    Ui::Settle();
                }});
                ASSERT_TRUE(form.isVisible());
                EXPECT_EQ(Ui::Find<TQVEdit>(form, "edtBondValue").FloatValue(), 90);
                Ui::Tap(form, "BtnOk");
            });
            EXPECT_EQ(Bonds(), bonds + 1);
        }
    EXPECT_EQ(Postings(LastBond()), (QList<Posting>{{ClientAccount(), -90}, {Template::Cash, 90}}));
    EXPECT_EQ(Events(VisitEvent::Bond), 1);
    ExpectSoundBooks(Db);
}

// Every form that saves money keeps what was typed when the database server is gone, says so in the user's words, and
// saves it once the server is back: a payment, a cheque, a custom payment, and a stored receipt opened for a change.
TEST_F(DocumentsJourney, EachMoneyFormSavedWhileTheDatabaseIsGoneKeepsWhatWasTyped)
{
    VisitNextClient();
    TakeReceipt("40");
    const int receipt = LastBond();
    struct Case
    {
        const char* Name;
        std::function<void(const std::function<void(QDialog&)>&)> Open;
        const char* Amount;
        const char* Typed;
    };
    const Case cases[] = {
        {"payment", [&](const auto& steps) { WithForm("btnBond2", steps); }, "edtBondValue", "30"},
        {"cheque",
         [&](const auto& steps) {
             WithForm("btnPaperNote1", [&](QDialog& form) {
                 Ui::Fill(Ui::Find<TQVEdit>(form, "edt_pn_number"), "C-7001");
                 steps(form);
             });
         },
         "edt_pn_value", "20"},
        {"custom payment",
         [&](const auto& steps) {
             AnswerNextDialog(steps);
             TapMenu("btnCustomPayment1");
         },
         "edtBondValue", "10"},
        {"stored receipt", [&](const auto& steps) { WithForm("btnBond1", steps); }, "edtBondValue", "C55"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        const int bonds = Bonds();
        each.Open([&](QDialog& form) {
            Key(form, each.Amount, each.Typed);
            RestartTestServer({.WhileDown = [&] {
                ExpectServerGone();
                AnswerNextDialog(Ui::Message(session.Text(7260_tag)));
                Ui::Tap(form, "BtnOk");
                Ui::Settle();
            }});
            ASSERT_TRUE(form.isVisible());
            EXPECT_EQ(Ui::Find<TQVEdit>(form, each.Amount).FloatValue(), QString(each.Typed).remove(u'C').toDouble());
            Ui::Tap(form, "BtnOk");
            EXPECT_FALSE(form.isVisible());
        });
        EXPECT_EQ(Bonds(), bonds + (std::string_view(each.Name) == "stored receipt" ? 0 : 1));
    }
    EXPECT_EQ(Postings(receipt), (QList<Posting>{{ClientAccount(), -55}, {Template::Cash, 55}}));
    ExpectSoundBooks(Db);
}

// A stored receipt deleted while the database server is gone says so in the words of a change that did not happen,
// and stays; once the server is back, it is deleted.
TEST_F(DocumentsJourney, AReceiptDeletedWhileTheDatabaseIsGoneStays)
{
    VisitNextClient();
    TakeReceipt("40");
    const int bonds = Bonds();
    for (const bool admin : {true, false}) {
        session.user->IsAdmin = admin;
        WithForm("btnBond1", [&](QDialog& form) {
            RestartTestServer({.WhileDown = [&] {
                ExpectServerGone();
                std::function<void(QDialog&)> gone = [&](QDialog& message) {
                    const QString text = dynamic_cast<TFDialog&>(message).Text;
                    // The question comes first where no right is asked of the server.
                    if (text.startsWith(session.Text(4196_tag))) {
                        AnswerNextDialog(gone);
                        Ui::Tap(message, "BtnOk");
                        return;
                    }
                    EXPECT_EQ(text, session.Text(7282_tag));
                    Ui::Tap(message, "BtnOk");
                };
                AnswerNextDialog(gone);
                Ui::Tap(form, "BtnDelelte");
                Ui::Settle();
            }});
            ASSERT_TRUE(form.isVisible());
            Ui::Tap(form, "BtnCancel");
        });
        EXPECT_EQ(Bonds(), bonds);
    }
    WithForm("btnBond1", [&](QDialog& form) {
        AnswerNextDialog(Ui::Ok());
        Ui::Tap(form, "BtnDelelte");
    });
    EXPECT_EQ(Bonds(), bonds - 1);
    ExpectSoundBooks(Db);
}

// What the database server's absence stops outside a save is told in the user's words too, not in the server's.
TEST_F(DocumentsJourney, AFormThatCannotOpenWhileTheDatabaseIsGoneSaysSoInTheUsersWords)
{
    VisitNextClient();
    for (const bool arabic : {true, false}) {
        app.SelectLanguage(arabic ? 0 : 1);
        RestartTestServer({.WhileDown = [&] {
            ExpectServerGone();
            AnswerNextDialog(Ui::Message(session.Text(7282_tag)));
            Ui::Tap(Home(), "btnBond1");
            Ui::Settle();
        }});
    }
    WithForm("btnBond1", [&](QDialog& form) { Ui::Tap(form, "BtnCancel"); });
}

// The other money forms too: a payment, a cheque and a custom payment that cannot open while the database server is
// gone say so in the user's words, whether the right check or the form meets it first.
TEST_F(DocumentsJourney, EachMoneyFormThatCannotOpenWhileTheDatabaseIsGoneSaysSoInTheUsersWords)
{
    VisitNextClient();
    const std::pair<const char*, std::function<void()>> forms[] = {
        {"payment", [&] { Ui::Tap(Home(), "btnBond2"); }},
        {"cheque", [&] { Ui::Tap(Home(), "btnPaperNote1"); }},
        {"custom payment", [&] { TapMenu("btnCustomPayment1"); }},
    };
    for (const auto& [name, open] : forms)
        for (const bool arabic : {true, false}) {
            SCOPED_TRACE(name);
            app.SelectLanguage(arabic ? 0 : 1);
            // One user may add, so that the form itself meets the lost server; the other meets it in the right check.
            session.user->IsAdmin = arabic;
            RestartTestServer({.WhileDown = [&] {
                ExpectServerGone();
                AnswerNextDialog(Ui::Message(session.Text(7282_tag)));
                open();
                Ui::Settle();
            }});
        }
}

// A receipt that meets another device's locks at every try is refused in words and nothing of it is kept; when it
// meets them once, the save runs again by itself and the receipt is written once, with one visit event.
TEST_F(DocumentsJourney, AReceiptThatMeetsADeadlockIsRefusedOrSavedOnce)
{
    // One inside the transaction of the receipt, new or edited.
    constexpr int StatementInSave = 5;
    ExpectDatabaseError(DatabaseErrorCode::Deadlock);
    VisitNextClient();
    const int bonds = Bonds();
    for (const bool arabic : {false, true}) {
        app.SelectLanguage(arabic ? 0 : 1);
        const double value = arabic ? 120 : 90;
        WithForm("btnBond1", [&](QDialog& form) {
            Key(form, "edtBondValue", QString::number(value));
            const QList<Posting> before = Postings(LastBond());
            const int bondsBefore = Bonds(), eventsBefore = Events(VisitEvent::Bond);
            session.Connection->FailStatement(StatementInSave, Tconnection::Fault::Deadlock, 100);
            AnswerNextDialog(Ui::Message(session.Text(9822_tag), [&](QDialog& message) {
                Ui::Screenshot(message, arabic ? "receipt-deadlock-ar" : "receipt-deadlock-en");
                Ui::Ok()(message);
            }));
            Ui::Tap(form, "BtnOk");
            session.Connection->FailStatement(0);
            ASSERT_TRUE(form.isVisible());
            EXPECT_EQ(Bonds(), bondsBefore);
            EXPECT_EQ(Postings(LastBond()), before);
            EXPECT_EQ(Events(VisitEvent::Bond), eventsBefore);

            session.Connection->FailStatement(StatementInSave, Tconnection::Fault::Deadlock);
            Ui::Tap(form, "BtnOk");
            EXPECT_TRUE(session.Connection->FaultStruck());
            session.Connection->FailStatement(0);
        });
        EXPECT_EQ(Bonds(), bonds + 1);
        EXPECT_EQ(Postings(LastBond()), (QList<Posting>{{ClientAccount(), -value}, {Template::Cash, value}}));
        EXPECT_EQ(Events(VisitEvent::Bond), 1);
    }
    ExpectSoundBooks(Db);
}

// Leaving a form asks first only where something would be lost, in both languages: a receipt, a cheque or a custom
// payment left as it opened, new or stored, closes at once; one whose amount or note was changed asks, and so does the
// cheque that a bill opens for its payment.
TEST_F(DocumentsJourney, LeavingAsksOnlyWhereSomethingWouldBeLost)
{
    VisitNextClient();
    const auto customPayment = [&](const std::function<void(QDialog&)>& steps) {
        AnswerNextDialog(steps);
        TapMenu("btnCustomPayment1");
    };
    const auto storedCheque = [&](const std::function<void(QDialog&)>& steps) {
        AnswerNextDialog(Ui::Pick(0));
        WithForm("btnPaperNote1", steps);
    };
    OnSmallScreens([&](const QString& where, QSize) {
        customPayment([&](QDialog& form) {
            Ui::Screenshot(form, "travel-expenses-" + where);
            Leave(form, false);
        });
        customPayment([&](QDialog& form) {
            Ui::Fill(Ui::Find<TQVMemo>(form, "mem_Notes"), "fuel");
            Leave(form, true);
        });
        if (Bonds() == 0) {
            WithForm("btnBond1", [&](QDialog& form) { Leave(form, false); });
            WithForm("btnPaperNote1", [&](QDialog& form) { Leave(form, false); });
            WithForm("btnBond1", [&](QDialog& form) {
                Key(form, "edtBondValue", "150");
                Ui::Tap(form, "BtnOk");
            });
            WithForm("btnPaperNote1", [&](QDialog& form) {
                Ui::Fill(Ui::Find<TQVEdit>(form, "edt_pn_number"), "C-5001");
                Key(form, "edt_pn_value", "300");
                Ui::Tap(form, "BtnOk");
            });
        }
        WithForm("btnBond1", [&](QDialog& form) {
            Ui::Screenshot(form, "receipt-reopened-" + where);
            Leave(form, false);
        });
        WithForm("btnBond1", [&](QDialog& form) {
            Ui::Fill(Ui::Find<TQVMemo>(form, "mem_Notes"), "on account");
            Leave(form, true);
        });
        WithForm("btnBond1", [&](QDialog& form) {
            Key(form, "edtBondValue", "C175");
            Leave(form, true);
        });
        storedCheque([&](QDialog& form) {
            Ui::Screenshot(form, "cheque-reopened-" + where);
            Leave(form, false);
        });
        storedCheque([&](QDialog& form) {
            Ui::Fill(Ui::Find<TQVEdit>(form, "edt_pn_note"), "post-dated");
            Leave(form, true);
        });
        storedCheque([&](QDialog& form) {
            Key(form, "edt_pn_value", "C350");
            Leave(form, true);
        });
        // The cheque that a bill paid by cheque opens is owed, untouched as it is.
        AnswerNextDialog([&](QDialog& form) { Leave(form, true); });
        ShowPaperNote(app, {.TypeId = 1, .OriginType = PaperOrigin::BillPayment, .Value = 40.25});
    });
    EXPECT_EQ(company.Count("acc_moneymoves", Sql("MM_Acc_Id = {} and MM_Val = -150", ClientAccount())), 1);
    EXPECT_EQ(company.Count("acc_bonds", "bn_Note <> ''"), 0);
    EXPECT_EQ(Db.RunSelect("select pn_value from paper_note", 0.0), 300);
    EXPECT_EQ(Db.RunSelect("select pn_note from paper_note", QString()), "");
}

// An amount or a note typed and then put back as it was loses nothing, so the form leaves at once: a custom payment, a
// new receipt and a new cheque, in both languages; what stays changed still asks.
TEST_F(DocumentsJourney, AChangeUndoneLeavesWithoutAQuestion)
{
    VisitNextClient();
    for (const int language : {1, 0}) {
        app.SelectLanguage(language);
        SCOPED_TRACE(language);
        AnswerNextDialog([&](QDialog& form) {
            SCOPED_TRACE("custom payment");
            Key(form, "edtBondValue", "C25");
            Key(form, "edtBondValue", "C0");
            auto& notes = Ui::Find<TQVMemo>(form, "mem_Notes");
            Ui::Fill(notes, "fuel");
            Ui::Fill(notes, "");
            Ui::Press(notes, Qt::Key_Backspace);
            ASSERT_EQ(notes.Text(), "");
            Leave(form, false);
        });
        TapMenu("btnCustomPayment1");
        WithForm("btnBond1", [&](QDialog& form) {
            SCOPED_TRACE("receipt");
            Key(form, "edtBondValue", "C150");
            Key(form, "edtBondValue", "C0");
            Leave(form, false);
        });
        WithForm("btnPaperNote1", [&](QDialog& form) {
            SCOPED_TRACE("cheque");
            Key(form, "edt_pn_value", "C300");
            Key(form, "edt_pn_value", "C0");
            Leave(form, false);
        });
        WithForm("btnBond1", [&](QDialog& form) {
            Key(form, "edtBondValue", "C150");
            Leave(form, true);
        });
    }
    EXPECT_EQ(Bonds(), 0);
}

// The home's X that ends the program cannot be reached while a form is open over it: a receipt with an amount typed
// stays open with its amount, and its own close asks before the amount is given up, in both languages.
TEST_F(DocumentsJourney, TheProgramsXLeavesAnOpenFormAsItWas)
{
    VisitNextClient();
    for (const bool arabic : {false, true}) {
        app.SelectLanguage(arabic ? 0 : 1);
        ShowHome();
        WithForm("btnBond1", [&](QDialog& form) {
            Key(form, "edtBondValue", "C75");
            Ui::Tap(Home(), "BtnClose");
            EXPECT_TRUE(form.isVisible());
            EXPECT_TRUE(Home().isVisible());
            EXPECT_EQ(Ui::Find<TQVEdit>(form, "edtBondValue").FloatValue(), 75);
            // Closed as a window is, the form asks as its cancel does; declined, it keeps the amount.
            AnswerNextDialog(Ui::Message(session.Text(7096_tag), Ui::Cancel()));
            form.windowHandle()->close();
            Ui::Settle();
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(Ui::Find<TQVEdit>(form, "edtBondValue").FloatValue(), 75);
            Leave(form, true);
        });
        // With no form over it, the X asks about the open visit, and declined, the program stays.
        AnswerNextDialog(Ui::Message(session.Text(8640_tag), Ui::Cancel()));
        Ui::Tap(Home(), "BtnClose");
        EXPECT_TRUE(Home().isVisible());
    }
    EXPECT_EQ(Bonds(), 0);
}

namespace {

class HeldDocuments : public DocumentsJourney
{
protected:
    // What another program of the company is told when it opens what this one edits.
    QString HeldBy() const
    {
        return session.Text(9168_tag) + " \"" + session.Labelled(60_tag, session.user->Name) + '"';
    }

    // Of the visit: a receipt of 150 and a cheque of 300 with that number, as their ids.
    std::pair<int, int> StoreReceiptAndCheque(const QString& number)
    {
        WithForm("btnBond1", [&](QDialog& form) {
            Key(form, "edtBondValue", "150");
            Ui::Tap(form, "BtnOk");
        });
        const int bond = LastBond();
        WithForm("btnPaperNote1", [&](QDialog& form) {
            Ui::Fill(Ui::Find<TQVEdit>(form, "edt_pn_number"), number);
            Key(form, "edt_pn_value", "300");
            Ui::Tap(form, "BtnOk");
        });
        return {bond, Db.RunSelect("select max(pn_id) from paper_note", 0)};
    }

    ApplicationServer server;
};

}  // namespace

// A receipt, a cheque or a custom payment that another program is editing does not open, and says who has it. One that
// another saved while it was open is not saved over: the form says so and keeps what was typed.
TEST_F(HeldDocuments, WhatAnotherEditsDoesNotOpenAndWhatAnotherSavedIsNotSavedOver)
{
    VisitNextClient();
    const auto [bond, cheque] = StoreReceiptAndCheque("C-2001");
    AnswerNextDialog([&](QDialog& form) {
        Key(form, "edtBondValue", "45");
        Ui::Tap(form, "BtnOk");
    });
    TapMenu("btnCustomPayment1");
    const int payment = LastBond();
    const QString paymentUuid = Db.RunSelect(Sql("select bn_uuid from acc_bonds where Bn_Id = {}", payment), "");
    const QString bondUuid = Db.RunSelect(Sql("select bn_uuid from acc_bonds where Bn_Id = {}", bond), "");
    const QString chequeUuid = Db.RunSelect(Sql("select pn_uuid from paper_note where pn_id = {}", cheque), "");

    for (const bool arabic : {false, true}) {
        app.SelectLanguage(arabic ? 0 : 1);
        ShowHome();
        const QString code = arabic ? "ar" : "en";
        {
            TEditingList theirs(session);
            const int document = 0;
            EXPECT_TRUE(theirs.Add(LockedRecord::Voucher, bondUuid, &document));
            EXPECT_TRUE(theirs.Add(LockedRecord::PaperNote, chequeUuid, &document));
            AnswerNextDialog([&](QDialog& message) {
                Ui::Screenshot(message, "held-receipt-" + code);
                Ui::Message(HeldBy())(message);
            });
            Ui::Tap(Home(), "btnBond1");
            AnswerNextDialog(Ui::Pick(0));
            AnswerNextDialog(Ui::Message(HeldBy()));
            Ui::Tap(Home(), "btnPaperNote1");
            theirs.Add(LockedRecord::Voucher, paymentUuid, &document);
            AnswerNextDialog(Ui::Message(HeldBy()));
            EXPECT_FALSE(ShowCustomPayments(app, 0, payment));
        }

        const int other = 0;
        WithForm("btnBond1", [&](QDialog& form) {
            // Held while it is open.
            TEditingList theirs(session);
            EXPECT_REFUSED(theirs.Add(LockedRecord::Voucher, bondUuid, &other), 1403);
            Key(form, "edtBondValue", "C170");
            TBC_Bond elsewhere(session);
            elsewhere.LoadBond(bond);
            elsewhere.Bn_Note = "saved elsewhere " + code;
            elsewhere.SaveData({.Mode = Myedit});
            AnswerNextDialog([&](QDialog& message) {
                Ui::Screenshot(message, "changed-receipt-" + code);
                Ui::Message(session.Text(7235_tag))(message);
            });
            Ui::Tap(form, "BtnOk");
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(Ui::Find<TQVEdit>(form, "edtBondValue").FloatValue(), 170);
            AnswerNextDialog(Ui::Ok());
            Ui::Tap(form, "BtnCancel");
        });
        EXPECT_EQ(Postings(bond), (QList<Posting>{{ClientAccount(), -150}, {Template::Cash, 150}}));
        // and no longer once it has closed.
        EXPECT_TRUE(TEditingList(session).Add(LockedRecord::Voucher, bondUuid, &other));
        EXPECT_EQ(Db.RunSelect(Sql("select bn_Note from acc_bonds where Bn_Id = {}", bond), ""),
                  "saved elsewhere " + code);

        AnswerNextDialog(Ui::Pick(0));
        WithForm("btnPaperNote1", [&](QDialog& form) {
            Key(form, "edt_pn_value", "C350");
            TBC_PaperNote elsewhere(session);
            elsewhere.LoadPaper(cheque);
            elsewhere.pn_note = "saved elsewhere " + code;
            elsewhere.SaveData();
            AnswerNextDialog(Ui::Message(session.Text(7235_tag)));
            Ui::Tap(form, "BtnOk");
            EXPECT_EQ(Ui::Find<TQVEdit>(form, "edt_pn_value").FloatValue(), 350);
            AnswerNextDialog(Ui::Ok());
            Ui::Tap(form, "BtnCancel");
        });
        EXPECT_EQ(Db.RunSelect(Sql("select pn_value from paper_note where pn_id = {}", cheque), 0.0), 300);

        AnswerNextDialog([&](QDialog& form) {
            Key(form, "edtBondValue", "C55");
            TBC_Bond elsewhere(session);
            elsewhere.LoadBond(payment);
            elsewhere.Bn_Note = "saved elsewhere " + code;
            elsewhere.SaveData({.Mode = Myedit});
            AnswerNextDialog(Ui::Message(session.Text(7235_tag)));
            Ui::Tap(form, "BtnOk");
            EXPECT_EQ(Ui::Find<TQVEdit>(form, "edtBondValue").FloatValue(), 55);
            AnswerNextDialog(Ui::Ok());
            Ui::Tap(form, "BtnCancel");
        });
        EXPECT_FALSE(ShowCustomPayments(app, 0, payment));
        EXPECT_EQ(Postings(payment), (QList<Posting>{{Template::Cash, -45}, {63, 45}}));
    }
}

// The application server refuses a lock for a reason of its own, as when it has no room for it: the receipt and the
// custom payment do not open for a change, and say so in the person's words.
TEST_F(HeldDocuments, ALockThatTheServerRefusesIsToldInThePersonsWords)
{
    VisitNextClient();
    StoreReceiptAndCheque("C-2003");
    AnswerNextDialog([&](QDialog& form) {
        Key(form, "edtBondValue", "45");
        Ui::Tap(form, "BtnOk");
    });
    TapMenu("btnCustomPayment1");
    const int payment = LastBond();
    SetServiceSetting("MaxLocksPerConnection", "1");
    const auto restore = qScopeGuard([&] { SetServiceSetting("MaxLocksPerConnection", ""); });
    server.Stop();
    server.Start();
    // This program holds as many as the server gives one connection.
    const int other = 0;
    ASSERT_TRUE(session.EditingList->Add(LockedRecord::Bill, "8ca1e8c8-0574-11f2-a587-02fc00000009", &other));
    for (const bool arabic : {false, true}) {
        app.SelectLanguage(arabic ? 0 : 1);
        ShowHome();
        AnswerNextDialog([&](QDialog& message) {
            Ui::Screenshot(message, QString("lock-refused-receipt-%1").arg(arabic ? "ar" : "en"));
            Ui::Message(session.Text(7305_tag))(message);
        });
        Ui::Tap(Home(), "btnBond1");
        AnswerNextDialog(Ui::Message(session.Text(7305_tag)));
        EXPECT_FALSE(ShowCustomPayments(app, 0, payment));
    }
    session.EditingList->Delete(LockedRecord::Bill, &other);
}

// A receipt or a cheque that another saved while it was open: a delete, or a save of an amount that asks to be
// confirmed, is refused before the question, which would be asked in vain, and nothing is deleted.
TEST_F(HeldDocuments, WhatAnotherSavedIsRefusedBeforeAnyQuestion)
{
    VisitNextClient();
    const auto [bond, cheque] = StoreReceiptAndCheque("C-2002");
    const auto savedElsewhere = [&](const QString& note) {
        TBC_Bond receipt(session);
        receipt.LoadBond(bond);
        receipt.Bn_Note = note;
        receipt.SaveData({.Mode = Myedit});
        TBC_PaperNote paper(session);
        paper.LoadPaper(cheque);
        paper.pn_note = note;
        paper.SaveData();
    };

    int round = 0;
    for (const bool arabic : {false, true}) {
        app.SelectLanguage(arabic ? 0 : 1);
        ShowHome();
        for (const char* button : {"BtnDelelte", "BtnOk"}) {
            SCOPED_TRACE(testing::Message() << button << (arabic ? " in Arabic" : " in English"));
            for (const char* opener : {"btnBond1", "btnPaperNote1"}) {
                const bool isBond = opener == std::string("btnBond1");
                if (!isBond)
                    AnswerNextDialog(Ui::Pick(0));
                WithForm(opener, [&](QDialog& form) {
                    Key(form, isBond ? "edtBondValue" : "edt_pn_value", "C1234567890");
                    savedElsewhere(QString("saved elsewhere %1").arg(++round));
                    const bool deleting = button == std::string("BtnDelelte");
                    AnswerNextDialog([&](QDialog& message) {
                        if (isBond && deleting)
                            Ui::Screenshot(message, QString("changed-receipt-delete-%1").arg(arabic ? "ar" : "en"));
                        // A refused delete says that nothing was deleted, never that changes were not saved.
                        const QString text = dynamic_cast<TFDialog&>(message).Text;
                        EXPECT_EQ(text.contains(session.Text(7302_tag)), deleting) << text.toStdString();
                        EXPECT_EQ(text.contains(session.Text(7235_tag)), !deleting) << text.toStdString();
                        Ui::Ok()(message);
                    });
                    Ui::Tap(form, button);
                    EXPECT_TRUE(form.isVisible());
                    AnswerNextDialog(Ui::Ok());
                    Ui::Tap(form, "BtnCancel");
                });
            }
        }
    }
    EXPECT_EQ(Postings(bond), (QList<Posting>{{ClientAccount(), -150}, {Template::Cash, 150}}));
    EXPECT_EQ(Db.RunSelect(Sql("select pn_value from paper_note where pn_id = {}", cheque), 0.0), 300);
}

// A newer program updates the company while this one has a receipt open, and this one's save meets a table it does not
// know: the form says so in the person's words, keeps the amount, and saves once the database is one it knows again.
TEST_F(DocumentsJourney, ASaveThatANewerProgramsUpdateRefusesSaysSoAndKeepsTheAmount)
{
    ExpectDatabaseError(1054);
    VisitNextClient();
    for (const bool arabic : {false, true}) {
        app.SelectLanguage(arabic ? 0 : 1);
        ShowHome();
        const int bonds = Bonds();
        WithForm("btnBond1", [&](QDialog& form) {
            Key(form, "edtBondValue", arabic ? "C80" : "80");
            Db.Execute(R"(update installed_versions set part_version = part_version + 1 where part_name = 'Program';
                          alter table acc_bonds drop column bn_extref2)");
            AnswerNextDialog([&](QDialog& message) {
                Ui::Screenshot(message, QString("updated-meanwhile-%1").arg(arabic ? "ar" : "en"));
                Ui::Message(app.TranslateTag(7243_tag))(message);
            });
            Ui::Tap(form, "BtnOk");
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(Ui::Find<TQVEdit>(form, "edtBondValue").FloatValue(), 80);

            Db.Execute(R"(update installed_versions set part_version = part_version - 1 where part_name = 'Program';
                          alter table acc_bonds add column bn_extref2 int not null default 0 after bn_series)");
            Ui::Tap(form, "BtnOk");
        });
        EXPECT_EQ(Bonds(), arabic ? bonds : bonds + 1);
        EXPECT_EQ(Postings(LastBond()), (QList<Posting>{{ClientAccount(), -80}, {Template::Cash, 80}}));
    }
}
