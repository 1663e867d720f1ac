#include "app/clients/ClientCard.h"
#include "app/clients/ClientGrid.h"
#include "app/clients/ClientPlan.h"
#include "app/clients/ClientsForm.h"
#include "app/clients/CustomFieldsFrame.h"
#include "app/documents/bills/BillForm.h"
#include "app/lookup/FindFrame.h"
#include "app/shared/Dates.h"
#include "app/shared/Figures.h"
#include "app/visits/DelegateVisit.h"
#include "app/visits/VisitDialogs.h"
#include "catalogue/Client.h"
#include "documents/Bill.h"
#include "platform/Pictures.h"
#include "session/Dc_Functions.h"
#include "support/app/AppTest.h"

namespace {

class ClientsJourney : public AppTest
{
protected:
    TfrmClients& Open(QSize size = Landscape)
    {
        screen.emplace(app);
        Ui::Show(*screen, size);
        return *screen;
    }
    // Without a fixed route, on all the device's clients.
    TfrmClients& OpenFreely()
    {
        app.Pocket.ForeDelway = app.Pocket.Active_schedule = false;
        return Open();
    }

    ClientGrid& Grid() { return Ui::Find<ClientGrid>(*screen, "SGrid"); }
    QString Listed(int row, const QString& column = "colName")
    {
        return Grid().GetCells(Grid().ColByName(column)->ColIndex(), row);
    }
    void TapRow(int row) { Ui::Tap(Grid(), Grid().CellRect(1, row).center()); }
    QString Caption(const QString& name) { return Ui::Find<TQVPanel>(*screen, name).Caption(); }
    void Fill(QWidget& form, const QString& name, const QString& text)
    {
        form.activateWindow();
        Ui::Settle();
        Ui::Fill(Ui::Find<TQVEdit>(form, name), text);
    }

    std::optional<TfrmClients> screen;
};

}  // namespace

TEST_F(ClientsJourney, AFixedRouteIsVisitedInItsOrder)
{
    Open();
    const QString second = Listed(2);
    EXPECT_EQ(Caption("pnlClientName"), Listed(1));
    TapRow(2);
    EXPECT_FALSE(Ui::Find(*screen, "BtnStartVisit").isEnabled());
    TapRow(1);
    Ui::Tap(*screen, "BtnStartVisit");
    EXPECT_EQ(screen->result(), QDialog::Accepted);
    EXPECT_EQ(app.Visit->FClient->Client_Name, Listed(1));
    app.Visit->Close();

    Open();
    EXPECT_EQ(Caption("pnlClientName"), second);
    TapRow(1);
    EXPECT_TRUE(Caption("btnVisitCount").endsWith(": 1"));

    const QStringList today{Listed(1), Listed(6)};
    Ui::Tap(*screen, "btnDate");
    EXPECT_NE((QStringList{Listed(1), Listed(6)}), today);
    AnswerNextDialog(Ui::Date(Today().Year() - 2, 1, 1));
    Ui::Tap(*screen, "btnDate");
    EXPECT_TRUE(Grid().IsEmpty());
}

// A route date years away is more likely a slip of the year: it is listed only once the delegate keeps it.
TEST_F(ClientsJourney, ARouteDateYearsAwayIsListedOnlyWhenKept)
{
    Open();
    Ui::Tap(*screen, "btnDate");
    const QString listed = Caption("btnDate");
    const int distant = Today().Year() + NearDateYears + 1;
    const QString day = QString("30-12-%1").arg(distant);

    AnswerNextDialog(Ui::Date(distant, 12, 30));
    AnswerNextDialog(Ui::Message(session.Functions->Date2Str(DateTime::FromDate(distant, 12, 30)), Ui::Cancel()));
    Ui::Tap(*screen, "btnDate");
    EXPECT_EQ(Caption("btnDate"), listed);

    AnswerNextDialog(Ui::Date(distant, 12, 30));
    AnswerNextDialog(Ui::Message(session.Text(9547_tag)));
    Ui::Tap(*screen, "btnDate");
    EXPECT_TRUE(Caption("btnDate").endsWith(day));
}

TEST_F(ClientsJourney, TheNearestClientsComeFirstEvenAmongMoreThanAreListed)
{
    Db.Execute(R"(insert into client (Client_Name, ID_GROUP, Client_Latitude, Client_Longitude)
                  select concat('Far ', seq), 1, '26', '46' from seq_1_to_120;
                  insert into client (Client_Name, ID_GROUP, Client_Latitude, Client_Longitude)
                  values ('Next door', 1, '24.701', '46.692'), ('Nowhere', 1, '', ''))");
    OpenFreely();
    EXPECT_EQ(Grid().DataRowsCount(), 100);
    EXPECT_EQ(Listed(1), "Next door");
    EXPECT_EQ(Listed(1, "colDistance"), "0.111");

    MoveTo(24.7003, 46.692);
    screen->RefreshDistances();
    EXPECT_EQ(Listed(1, "colDistance"), "0.111");
    MoveTo(24.6990, 46.692);
    screen->RefreshDistances();
    EXPECT_EQ(Listed(1, "colDistance"), "0.222");

    Fill(*screen, "edtDistance", "75");
    EXPECT_EQ(app.Settings.ClientsSearchDistance, 50);
    EXPECT_EQ(Grid().DataRowsCount(), Demo::ClientCount + 1);
    Fill(*screen, "edtSearch", "Nowhere");
    EXPECT_EQ(Listed(1), "Nowhere");
    Fill(*screen, "edtSearch", "' or 1=1 #");
    EXPECT_TRUE(Grid().IsEmpty());
    Ui::Tap(Ui::Find(*screen, "edtSearch"), "btnEdit");
    Fill(*screen, "findRegion", "الملز");
    EXPECT_EQ(Grid().DataRowsCount(), 5);
}

TEST_F(ClientsJourney, AScannedBarcodeStartsTheVisitOnlyAtTheClientsDoor)
{
    app.Settings.CheckLocatinForVisit = true;
    OpenFreely();
    const auto scan = [&](const QString& barcode) {
        Fill(*screen, "edtBarcode", barcode);
        Ui::Press(*screen, Qt::Key_Return);
    };
    scan("1234");
    EXPECT_TRUE(Grid().IsEmpty());
    AnswerNextDialog(Ui::Message(session.Text(9901_tag)));
    scan("9012");
    EXPECT_FALSE(app.Visit->FOpened);

    const TBC_Client client(session, 12);
    MoveTo(client.Client_Latitude.toDouble(), client.Client_Longitude.toDouble());
    scan("9012");
    EXPECT_EQ(app.Visit->FClient->Client_ID, 12);
    EXPECT_FALSE(screen->isVisible());
}

TEST_F(ClientsJourney, ThePlanWorksInTheSouthWestAndTheListWithoutAPosition)
{
    Db.Execute("update client set Client_Latitude = concat('-', Client_Latitude), "
               "Client_Longitude = concat('-', Client_Longitude)");
    MoveTo(-Demo::Latitude, -Demo::Longitude);
    OpenFreely();
    Ui::Tap(*screen, "BtnNodeview");
    auto& plan = Ui::Find<ClientPlan>(*screen, "PBClients");
    for (const std::optional<QPoint>& spot : plan.Spots())
        EXPECT_TRUE(plan.rect().contains(spot.value()));
    Ui::Tap(plan, plan.Spots().value(4).value());
    EXPECT_EQ(Caption("pnlClientName"), Listed(5));

    app.SetPosition({});
    OpenFreely();
    EXPECT_TRUE(Ui::Find(*screen, "PBClients").isVisible());
    EXPECT_EQ(Grid().DataRowsCount(), Demo::ClientCount);
    EXPECT_EQ(Caption("lblDistanceOrTime"), session.Text(9952_tag));
}

TEST_F(ClientsJourney, ANewClientNeedsAGroupAndTakesTheDevicesPosition)
{
    AnswerNextDialog([&](QDialog& card) {
        Fill(card, "edtName", " Corner shop ");
        Fill(card, "edtMobile", "0500000101");
        Ui::Tap(card, "BtnOk");
        Fill(card, "findGroup", "أسواق");
        Ui::Press(card, Qt::Key_Return);
        Ui::Tap(card, "BtnOk");
        Fill(card, "edtMobile", "0511");
        Ui::Tap(card, "BtnOk");
    });
    AnswerNextDialog(Ui::Message("الرجاء إختيار مجموعة العميل"));
    AnswerNextDialog(Ui::Message(session.Text(2899_tag)));
    const TBC_Client added(session, ShowClientCard(app, 0).value());
    EXPECT_EQ(added.Client_Name, "Corner shop");
    EXPECT_EQ(added.ID_GROUP, 2);
    EXPECT_EQ(added.Client_Latitude, "24.7000000");
    EXPECT_EQ(added.PaymentCondition.pc_type, PaymentRule::CashOnly);
    EXPECT_TRUE(app.Visit->Start(added.Client_ID));
}

// A number or an address that cannot be one is refused with its field, and a right one is kept as typed.
TEST_F(ClientsJourney, AMobileOrAnAddressThatCannotBeOneIsRefused)
{
    struct Case
    {
        QString Field, Column, Typed;
        bool Right;
    };
    const Case cases[] = {
        {"edtMobile", "Client_Mobile", "abc", false}, {"edtMobile", "Client_Mobile", "+966 (50) 000-0101", true},
        {"edtPhone1", "Client_TEL", "12a4", false},   {"edtEmail", "Client_email", "not-an-email", false},
        {"edtEmail", "Client_email", "a@b", false},   {"edtEmail", "Client_email", "sales@example.com", true},
    };
    for (const auto& [language, size] :
         {std::pair{0, QSize(1280, 720)}, {0, QSize(1366, 768)}, {1, QSize(1280, 720)}, {1, QSize(1366, 768)}}) {
        app.SelectLanguage(language);
        const QString where = QString("%1-%2x%3").arg(language == 0 ? "ar" : "en").arg(size.width()).arg(size.height());
        for (const Case& test : cases) {
            SCOPED_TRACE((where + ' ' + test.Field + ' ' + test.Typed).toStdString());
            AnswerNextDialog([=, this](QDialog& card) {
                Ui::Show(card, size);
                Fill(card, test.Field, test.Typed);
                if (!test.Right) {
                    AnswerNextDialog([=, this](QDialog& message) {
                        if (test.Typed == "abc")
                            Ui::Screenshot(message, "client-card-refused-" + where);
                        Ui::Message(session.Text(test.Field == "edtEmail" ? 7269_tag : 7268_tag))(message);
                    });
                    Ui::Tap(card, "BtnOk");
                    ASSERT_TRUE(card.isVisible());
                    EXPECT_TRUE(Ui::Find(card, test.Field).isVisible()) << "the refused field is shown";
                    AnswerNextDialog(Ui::Message(session.Text(7096_tag)));
                    Ui::Tap(card, "BtnCancel");
                    return;
                }
                Ui::Tap(card, "BtnOk");
            });
            const QString before =
                Db.RunSelect(Sql("select {} from client where Client_ID = 1", Identifier(test.Column)), QString());
            EXPECT_EQ(ShowClientCard(app, 1).has_value(), test.Right);
            EXPECT_EQ(
                Db.RunSelect(Sql("select {} from client where Client_ID = 1", Identifier(test.Column)), QString()),
                test.Right ? test.Typed : before);
        }
    }
}

TEST_F(ClientsJourney, AnEditedClientKeepsPlaceAndTerms)
{
    Open();
    const QString distance = Listed(1, "colDistance");
    AnswerNextDialog([&](QDialog& card) {
        Fill(card, "edtName", "Renamed");
        Ui::Tap(card, "BtnOk");
    });
    Ui::Tap(*screen, "btnEditClient");
    EXPECT_EQ(Listed(1), "Renamed");
    EXPECT_EQ(Caption("pnlClientName"), "Renamed");
    EXPECT_EQ(Listed(1, "colDistance"), distance);
    EXPECT_EQ(Db.RunSelect("select client_pc_type from client where Client_Name = 'Renamed'", -1), PaymentRule::Terms);
}

TEST_F(ClientsJourney, CustomFieldsGiveBackWhatTheyWereGiven)
{
    TCustomField fields(session);
    for (const int type : {0, 1, 2, 3, 5, 6, 7}) {
        CustomFielsRec& field = fields.FieldsArr.emplaceBack();
        field.FieldType = CustomFieldType(type);
        field.ENumValues = "red'green";
        field.DefVal = "4";
    }
    TfraCustomFields frame(app);
    const StrArray given{"12345678901", "text", "04/03/2025", "13:45:00", "kept", "1", "2.5"};
    StrArray values{"", "", "", "", "kept"};
    frame.SetFields(fields, given);
    frame.GetValues(values);
    EXPECT_EQ(values, given);

    frame.SetFields(fields, {});
    frame.GetValues(values);
    EXPECT_EQ(values[0] + values[1] + values[5] + values[6], "4404");
}

TEST_F(ClientsJourney, EveryScreenFitsBothWaysInBothLanguages)
{
    app.Visit->Start(1);
    app.Visit->Close();
    for (const QString language : {"ar", "en"}) {
        for (const QSize size : {Landscape, Portrait}) {
            const QString suffix = QString("-%1-%2").arg(language).arg(size.width());
            const auto look = [&](QWidget& form, const QString& name) {
                Ui::Screenshot(form, name + suffix);
                EXPECT_TRUE(QRect({}, size).contains(form.geometry())) << qPrintable(name + suffix);
            };
            app.Pocket.ForeDelway = true;
            look(Open(size), "route");
            app.Pocket.ForeDelway = false;
            Ui::Tap(Open(size), "btnAllClients");
            TapRow(3);
            look(*screen, "clients");
            Ui::Tap(*screen, "BtnNodeview");
            look(*screen, "plan");
            Ui::Tap(*screen, "BtnGridview");

            const auto lookAndLeave = [&](const QString& name) {
                AnswerNextDialog([&, name](QDialog& form) {
                    if (name == "card")
                        Ui::Show(form, size);
                    look(form, name);
                    Ui::Tap(form, "BtnCancel");
                });
            };
            lookAndLeave("card");
            ShowClientCard(app, 0);
            app.Visit->Start(2);
            lookAndLeave("close");
            ShowCloseVisit(app);
            lookAndLeave("activities");
            ShowActivities(app);
            app.Visit->Delete();
        }
        UseEnglish();
    }
}

// Leaving the card asks first only where a change would be lost: a new card or a client's, left as it opened, closes at
// once in both languages; one with a changed number asks, and keeps the client as he was.
TEST_F(ClientsJourney, LeavingTheCardAsksOnlyWhereAChangeWouldBeLost)
{
    const QString mobile = Db.RunSelect("select Client_Mobile from client where Client_ID = 1", QString());
    for (const auto& [language, size] :
         {std::pair{0, QSize(1280, 720)}, {0, QSize(1366, 768)}, {1, QSize(1280, 720)}, {1, QSize(1366, 768)}}) {
        app.SelectLanguage(language);
        const QString where = QString("%1-%2x%3").arg(language == 0 ? "ar" : "en").arg(size.width()).arg(size.height());
        SCOPED_TRACE(where.toStdString());
        for (const int client : {0, 1}) {
            AnswerNextDialog([&](QDialog& card) {
                Ui::Show(card, size);
                Ui::Screenshot(card, QString("client-card-%1-%2").arg(client).arg(where));
                Ui::Tap(card, "BtnCancel");
            });
            EXPECT_FALSE(ShowClientCard(app, client));
            AnswerNextDialog([&](QDialog& card) {
                Fill(card, "edtMobile", "0599");
                AnswerNextDialog(Ui::Message(session.Text(7096_tag)));
                Ui::Tap(card, "BtnCancel");
            });
            EXPECT_FALSE(ShowClientCard(app, client));
        }
    }
    EXPECT_EQ(Db.RunSelect("select Client_Mobile from client where Client_ID = 1", QString()), mobile);
    EXPECT_EQ(company.Count("client"), Demo::ClientCount + 1);
}

// The client's last bill is the one written last, and it says when it was written, the day and the time, as the last
// visit does: written at a quarter to eleven for a day ten days before, it is the last all the same, and opens.
TEST_F(ClientsJourney, TheLastBillSaysWhenItWasWritten)
{
    constexpr int client = 5;
    const TestMaterial oil{1, {1, 2}};
    company.NewPurchase(Demo::Supplier, {{oil, 5, 9.50}})->SaveData();
    company.NewSale(client, {{oil, 1, 12.50}})->SaveData();
    Clock.Set(TheDay().Date().At(DateTime::FromTime(10, 45)));
    auto later = company.NewSale(client, {{oil, 1, 12.50}});
    later->SetMovement_Date(TheDay().AddDays(-10));
    later->SaveData();
    const QString name = Db.RunSelect(Sql("select Client_Name from client where Client_ID = {}", client), "");

    for (const bool english : {false, true}) {
        if (english)
            UseEnglish();
        OpenFreely();
        Fill(*screen, "edtSearch", name);
        ASSERT_EQ(Grid().DataRowsCount(), 1);
        TapRow(1);
        EXPECT_EQ(Caption("btnLastBill"), session.Labelled(2335_tag, FormatDateTime("dddd dd-MM-yyyy t", Now())));
        Ui::Screenshot(*screen, QString("last-bill-%1").arg(english ? "en" : "ar"));
        AnswerNextDialog([&](QDialog& editor) {
            EXPECT_EQ(dynamic_cast<TFBill&>(editor).Bill().bill_id, later->bill_id);
            Ui::Tap(editor, "BtnCancel");
        });
        Ui::Tap(*screen, "btnLastBill");
        screen.reset();
    }
}

// On the small screens of field devices, in both languages, the client's panel says each thing whole: that the
// device's position is not known, on as many lines as it takes, and an address whose dashes never end or begin a line
// as it wraps; and each label stands before its value as the language writes it.
TEST_F(ClientsJourney, TheClientsPanelSaysEachThingWhole)
{
    app.SetPosition({});
    for (const bool english : {false, true}) {
        if (english)
            UseEnglish();
        for (const QSize size : {QSize(1366, 768), QSize(1280, 720)}) {
            const QString where = QString("%1-%2x%3").arg(english ? "en" : "ar").arg(size.width()).arg(size.height());
            SCOPED_TRACE(where.toStdString());
            OpenFreely();
            Ui::Show(*screen, size);
            TapRow(3);
            Ui::Settle();
            auto& distance = Ui::Find<TQVPanel>(*screen, "lblDistanceOrTime");
            EXPECT_EQ(distance.Caption(), session.Text(9952_tag));
            EXPECT_TRUE(distance.width() >= distance.sizeHint().width() ||
                        (distance.heightForWidth(distance.width()) > 0 &&
                         distance.heightForWidth(distance.width()) <= distance.height()))
                << "cut at " << distance.width() << " of " << distance.sizeHint().width();

            const QString address = Caption("BtnAddress");
            ASSERT_TRUE(address.contains(u'-'));
            const QFont font = Ui::Find<QWidget>(*screen, "BtnAddress").font();
            // As wide as the panel leaves the address, and narrower.
            for (int width = 200; width <= 420; width += 10)
                for (const QString& line : Look::LinesOf(font, address, width))
                    EXPECT_FALSE(line.startsWith(u'-') || line.endsWith(u'-')) << width << ": " << line.toStdString();

            EXPECT_EQ(Caption("btnVisitCount"), session.Labelled(6422_tag, "0"));
            EXPECT_EQ(Caption("btnVisitCount"), english ? "Visits: 0" : session.Text(6422_tag) + " : 0");
            Ui::Screenshot(*screen, "client-panel-" + where);
            screen.reset();
        }
    }
}

// A sale of 11.57 with its tax at a rate of 0.5, stored before a voucher in another currency came to the cent in the
// basic one, leaves the client a balance of 5.785: the list shows it at the even cent, as his card does.
TEST_F(ClientsJourney, ABalanceOfAHalfCentIsListedAsTheCardShowsIt)
{
    constexpr int client = 5;
    const TestMaterial oil{1, {1, 2}};
    company.NewPurchase(Demo::Supplier, {{oil, 1, 9.50}})->SaveData();
    auto sale = company.NewSale(client);
    sale->Setcur_id(company.AddCurrency({.Name = "Lira", .Rate = 0.5}));
    company.AddLine(*sale, {oil, 1, 10.06});
    sale->SaveData();
    Db.Execute(Sql("delete from acc_moneymoves where MM_Bn_Id = {} and mm_curdiff = 'Y'", sale->Bill_Bonds_ID));
    Db.Execute("call acc_RecountAccounts(null)");
    const Extended balance = Db.RunSelect(
        Sql("select Acc_Balance from acc_account join client on Client_Acc_ID = Acc_Id where Client_ID = {}", client),
        0.0L);
    ASSERT_EQ(double(balance), 5.785);
    const QString shown = AmountText(session, balance);

    for (const bool english : {false, true}) {
        if (english)
            UseEnglish();
        OpenFreely();
        Fill(*screen, "edtSearch",
             Db.RunSelect(Sql("select Client_Name from client where Client_ID = {}", client), ""));
        ASSERT_EQ(Grid().DataRowsCount(), 1);
        EXPECT_EQ(Grid().ColByName("colBalance")->DisplayText(*Grid().GetRowObject(1)), shown);
        TapRow(1);
        EXPECT_TRUE(Caption("btnClientAcc").endsWith(shown)) << Caption("btnClientAcc").toStdString();
        Ui::Screenshot(*screen, QString("client-balance-%1").arg(english ? "en" : "ar"));
        screen.reset();
    }
}
