#include "Grids/QorvanStringGrid.h"
#include "app/lookup/FindFrame.h"
#include "app/lookup/LookupList.h"
#include "find/Find.h"
#include "support/app/AppTest.h"

namespace {

class LookupFrame : public AppTest
{
protected:
    TFFind& Frame(int searchTag)
    {
        auto* frame = new TFFind(app, searchTag);
        QObject::connect(frame, &TFFind::OnFind, [this] { ++finds; });
        form.setLayout(Column({frame, Spacer()}));
        Ui::Show(form, Landscape);
        return *frame;
    }

    TQVForm form;
    int finds = 0;
};

}  // namespace

TEST_F(LookupFrame, OneMatchIsTakenAtOnceAndForgottenWhenItsTextChanges)
{
    TFFind& client = Frame(SearchTag::Clients);
    Ui::Fill(client, "البركة");
    Ui::Press(client, Qt::Key_Return);
    EXPECT_EQ(client.Text(), "أسواق البركة");
    EXPECT_EQ(std::tuple(client.Id(), client.FindResults().IntVal1, client.FindResults().IntVal2),
              std::tuple(2, 2, 102));

    client.SetId(0);
    EXPECT_EQ(client.Id(), 2);
    Ui::Type(client, "x");
    EXPECT_EQ(client.Id(), 0);
    client.SetId(3);
    EXPECT_EQ(client.FindResults().IntVal2, 103);
    Ui::Tap(client, "btnEdit");
    EXPECT_EQ(std::tuple(client.Id(), client.Text(), finds), std::tuple(0, "", 4));
}

TEST_F(LookupFrame, SeveralMatchesOpenTheListOfTheDevicesClients)
{
    TFFind& client = Frame(SearchTag::Clients);
    QString tapped;
    AnswerNextDialog([&](QDialog& dialog) {
        auto& grid = Ui::Find<TQorvanStringGrid>(dialog, "SGrid");
        auto& search = Ui::Find<TQVEdit>(dialog, "edtSearch");
        EXPECT_EQ(grid.DataRowsCount(), Demo::ClientCount);  // the supplier's group is not the device's
        Ui::Fill(search, "nobody");
        Ui::Tap(dialog, "BtnOk");
        dialog.activateWindow();
        Ui::Settle();
        Ui::Fill(search, "مطعم");
        Ui::Tap(grid, grid.CellRect(0, 3).center());
        tapped = grid.GetCells(0, 3);
        Ui::Screenshot(dialog, "find");
        Ui::Tap(dialog, "BtnOk");
    });
    AnswerNextDialog(Ui::Message(session.Text(5692_tag)));
    Ui::Tap(client, "btnFind");
    EXPECT_EQ(client.Text(), tapped);
    EXPECT_EQ(client.Id(), Db.RunSelect(Sql("select Client_ID from client where Client_Name = {}", tapped), -1));
}

TEST_F(LookupFrame, ACurrencyKeepsItsRate)
{
    company.AddCurrency({.Name = "Dollar", .Rate = 3.75});
    TFFind& currency = Frame(SearchTag::Currencies);
    currency.FillDefault();
    EXPECT_EQ(currency.Id(), 1);
    currency.SetText("Dollar");
    EXPECT_TRUE(currency.DoFind());
    EXPECT_EQ(currency.FindResults().floVal, 3.75);
}

TEST_F(LookupFrame, EveryListedTagFindsItsColumnsInTheRows)
{
    Db.Execute(R"(insert into bill set Bill_Type_ID = 1, Client_ID = 2, Notes = 'urgent', movement_date = '2025-03-04';
                  insert into banks set bank_name = 'First')");
    company.AddCostCentre({.Name = "Vans"});
    const TFindParams params{.STagAllBill_Params = {.ShowClientName = true, .ShowBillNote = true},
                             .STag_MatSpecification_Params = {},
                             .STag_MatSn_Params = {}};
    for (const int tag : {0, 1, 8, 9, 11, 14, 16, 21, 23, 33, 37, 42, 53, 88, 96, 98, 119, 137, 138, 139, 140}) {
        const LookupList list = SearchRecords(app, tag, {}, params);
        ASSERT_FALSE(list.Records.isEmpty()) << tag;
        EXPECT_EQ(list.Records[0].Cells.size(), list.Columns.size()) << tag;
        EXPECT_FALSE(list.Records.last().Results.StrVal.isEmpty()) << tag;
    }
    EXPECT_EQ(SearchRecords(app, SearchTag::Bills, {}, params).Records.value(0).Cells.mid(1),
              (QStringList{"04/03/2025", "أسواق البركة urgent"}));
}

// The list of posting accounts shows a balance as the program rounds it, a half cent to the even cent.
TEST_F(LookupFrame, AnAccountsBalanceIsListedAtTheEvenCent)
{
    company.AddAccount({.Name = "Petty cash", .Set = "acc_balance = 5.785"});
    company.AddAccount({.Name = "Petty cash too", .Set = "acc_balance = -5.785"});
    const LookupList list = SearchRecords(app, SearchTag::PostingAccounts, "Petty", {});
    ASSERT_EQ(list.Records.size(), 2);
    EXPECT_EQ(list.Records[0].Cells.value(2), "5.78");
    EXPECT_EQ(list.Records[1].Cells.value(2), "-5.78");
    // The engine's own list of a client shows his balance the same way.
    Db.Execute("update acc_account join client on Client_Acc_ID = Acc_Id set acc_balance = 5.785 where Client_ID = 2");
    const LookupList clients = SearchRecords(app, SearchTag::ClientsAdvanced, "البركة", {});
    ASSERT_EQ(clients.Records.size(), 1);
    EXPECT_THAT(clients.Records[0].Cells, testing::Contains("5.78"));

    TFFind& account = Frame(SearchTag::PostingAccounts);
    for (const bool english : {false, true}) {
        if (english)
            UseEnglish();
        AnswerNextDialog([&](QDialog& dialog) {
            Ui::Screenshot(dialog, QString("find-accounts-%1").arg(english ? "en" : "ar"));
            Ui::Tap(dialog, "BtnCancel");
        });
        Ui::Fill(account, "Petty");
        Ui::Press(account, Qt::Key_Return);
    }
}
