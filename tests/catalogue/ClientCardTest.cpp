#include "accounts/AccountChart.h"
#include "catalogue/Client.h"
#include "session/MereonRtti.h"
#include "session/options/Options.h"
#include "session/writers/ClientWriters.h"
#include "session/writers/CustomFieldWriter.h"
#include "support/SessionTest.h"

using testing::ElementsAre;

class ClientCard : public SessionTest
{
protected:
    AccountRecord Account(int id)
    {
        TBC_acc_chart account(session);
        account.SetAccInfo(id);
        return account;
    }

    int LinkedAccount(int clientId)
    {
        return Db.RunSelect(Sql("select Acc_Id from client_accs where Client_Id = {}", clientId), 0);
    }
    static TDialogMsg Answer(bool yes)
    {
        return [yes](const QString&, bool) { return yes; };
    }
};

TEST_F(ClientCard, ANewClientGetsItsAccountAddressAndCustomFields)
{
    insup_custom_fields(
        session, {.CardID = CustomCard::Client, .FieldName = "owner", .Name = "Owner", .Required = true, .Length = 20});
    company.Insert("client_address", "ca_name = 'Land', ca_lat = '0,0,20,20', ca_long = '0,20,20,0'");
    TBC_Client client(session);
    client.FromMereonJson({{"Client_Name", " Amal's shop "},
                           {"Client_DisAcc_Acc", 2.5},
                           {"Client_Latitude", "5"},
                           {"Client_Longitude", "5"}});
    client.PaymentCondition.SetPaymentConditionVal({.pc_count = 30, .pc_daycount = "|5| |10|", .pc_disper = "|2| |1|"});
    EXPECT_REFUSED(client.SaveData(), 1410);
    client.ClientCustomFieldsVal = {"Amal"};
    {
        Transaction undone(*session.Connection);
        client.SaveData();
    }
    EXPECT_EQ(client.Client_ID + client.Client_Acc_ID, 0);
    ASSERT_TRUE(client.SaveData());

    const TBC_Client stored(session, client.Client_ID, {.LoadManipulateList = true});
    EXPECT_EQ(stored.Client_Name, "Amal's shop");
    EXPECT_EQ(stored.Client_DisAcc_Acc, 2.5);
    EXPECT_EQ(stored.Client_country, "Land");
    EXPECT_THAT(stored.ClientCustomFieldsVal, ElementsAre("Amal"));
    const AccountRecord account = Account(stored.Client_Acc_ID);
    EXPECT_EQ(account.Acc_FatherAcc, Template::Clients);
    EXPECT_EQ(account.Acc_R_ID, client.Client_ID);
    EXPECT_EQ(company.Count("transactions_log",
                            Sql("tran_orgin = 7 and tran_type = 1 and tran_uuid = {}", stored.client_uuid)),
              1);

    const QJsonValue json = TMereonRtti::serialize(stored);
    EXPECT_EQ(json["Manipulate_List"][0]["acc_id"], account.Acc_Id);
    EXPECT_EQ(json["PaymentCondition"]["conditions"][1]["pc_daycount"], "10");
    EXPECT_EQ(TMereonRtti::ExtractTemplate(session, "TBC_Client")["pr_type"], -1);
    EXPECT_REFUSED(TBC_Client(session, 999), 1200);
}

TEST_F(ClientCard, EachBrokenRuleHasItsCode)
{
    company.AddClient({.Name = "Taken", .Set = "Client_Mobile = '077'"});
    company.AddClient({.Set = "ClientBarcode = '55'"});
    const QList<std::pair<int, void (*)(TBC_Client&)>> cases{
        {1500, [](TBC_Client& card) { card.Client_Name = " "; }},
        {1500, [](TBC_Client& card) { card.Client_Name = "Taken"; }},
        {1505, [](TBC_Client& card) { card.ClientBarcode = "55"; }},
        {1506, [](TBC_Client& card) { card.Client_Mobile = "077"; }},
        {1502, [](TBC_Client& card) { card.Client_DisAcc_Acc = 100.01; }},
        {1503, [](TBC_Client& card) { card.therepaytype = true; }},
        {1504, [](TBC_Client& card) { card.client_curlist = {0}; }},
        {1507, [](TBC_Client& card) { card.AutoGenerateClientAccount = false; }},
    };
    for (const auto& [code, spoil] : cases) {
        TBC_Client card(session);
        card.Client_Name = "New";
        card.payval = 150;
        spoil(card);
        EXPECT_EQ(RefusalCode([&card] { card.SaveData(); }), code);
    }
    EXPECT_EQ(company.Count("client"), 2);
}

TEST_F(ClientCard, AnEditKeepsWhatItDoesNotTouchAndRenamesTheAccount)
{
    const int dollar = company.AddCurrency({.Rate = 2});
    const TestClient old = company.AddClient(
        {.Name = "Noor",
         .Currency = dollar,
         .Set = "Client_Job = 'Grocer', Is_Active = 'N', Create_Date = '2020-05-01', client_curlist = ''"});
    company.Insert("clientspecialpr", Sql("cps_clientid = {}, cps_price = 4.5", old.Id));
    TBC_Client client(session, old, {.LoadClientSpecialPriceList = true});
    client.LoadClient(old);
    ASSERT_EQ(client.ClientSpecialPrice_List->size(), 1);
    EXPECT_EQ(client.ClientSpecialPrice_List->first().price, 4.5);
    client.Client_Name = "Noor market";
    ASSERT_TRUE(client.SaveData());

    EXPECT_EQ(company.Count("client", Sql(R"(Client_Job = 'Grocer' and Is_Active = 'N' and Create_Date = '2020-05-01'
                                             and Client_Age is null and Cur_Id = {})",
                                          dollar)),
              1);
    EXPECT_EQ(Account(old.Account).Acc_Name, "Noor market");

    insup_client(session, Myedit, {.Client_ID = old, .Client_Name = "Noor", .IsSuplier = true},
                 {.WriteAccountLink = true, .Unchanged = {"Client_Acc_ID", "IsSuplier", "client_curlist"}});
    EXPECT_EQ(company.Count("client_accs", Sql("Acc_Id = {} and IsSuplier = 'N'", old.Account)), 1);
}

TEST_F(ClientCard, AClientWithPostingsChangesAccountOnlyWhenConfirmed)
{
    const TestClient old = company.AddClient();
    company.Insert("acc_moneymoves", Sql("MM_Acc_Id = {}, Client_accid = {}", old.Account, old.AccountLink));
    TBC_Client client(session, old);
    const int declined = client.Client_Acc_ID = company.AddAccount();
    client.SaveData();
    EXPECT_EQ(LinkedAccount(old), old.Account);
    EXPECT_EQ(Account(declined).Acc_Type, AccountType::Ordinary);

    Db.Execute(Sql("update client set Client_Acc_ID = {}", old.Account));
    client.LoadClient(old);
    client.Client_Acc_ID = company.AddAccount();
    client.SetClassExternalEvents(Answer(true));
    client.SaveData();
    EXPECT_EQ(LinkedAccount(old), client.Client_Acc_ID);
    EXPECT_EQ(Account(client.Client_Acc_ID).Acc_R_ID, old.Id);
    EXPECT_EQ(Account(old.Account).Acc_Type, AccountType::Ordinary);

    Del_ClientAccount(session, client.Client_Acc_ID, false);
    Del_ClientAccount(session, declined, false);
    EXPECT_THAT(Db.SelectIds(Sql("select Acc_Id from acc_account where Acc_Id >= {}", declined)),
                ElementsAre(client.Client_Acc_ID));
}

TEST_F(ClientCard, ACustomerBecomesASupplier)
{
    TBC_Client client(session);
    client.Client_Name = "Mill";
    client.SaveData();
    client.IsSuplier = true;
    client.SetClassExternalEvents(Answer(true));
    client.SaveData();
    EXPECT_EQ(Account(client.Client_Acc_ID).Acc_FatherAcc, Template::Suppliers);
    EXPECT_EQ(Account(client.Client_Acc_ID).Acc_direct, 1);
    EXPECT_EQ(company.Count("client_accs", Sql("IsSuplier = 'Y' and Client_acc_Type = {}", session.Text(3291_tag))), 1);
}

// The kind of an account is stored in the language of whoever saved the card: an English screen shows the customer
// saved in Arabic as a customer, a kind that a person named stays, and turning the client round in English still
// turns the kind that Arabic wrote.
TEST_F(ClientCard, AnAccountKindIsShownAndTurnedInEveryLanguage)
{
    TBC_Client client(session);
    client.Client_Name = "Mill";
    client.SaveData();
    Db.Insert(Sql("insert into client_accs set Client_Id = {}, Acc_Id = {}, Client_acc_Type = 'Loans'",
                  client.Client_ID, client.Client_Acc_ID));
    const auto kinds = [&](const Sql& kind) {
        QStringList texts;
        for (const auto& row : Db.Query(
                 Sql("select {} from client_accs where Client_Id = {} order by Client_accId", kind, client.Client_ID)))
            texts << row[0].AsString();
        return texts;
    };
    const auto shown = [&] { return kinds(ClientAccountKindShown(session, "Client_acc_Type")); };
    EXPECT_EQ(shown(), (QStringList{"زبون", "Loans"}));
    UseEnglish();
    EXPECT_EQ(shown(), (QStringList{"Customer", "Loans"}));

    client.IsSuplier = true;
    client.SetClassExternalEvents(Answer(true));
    client.SaveData();
    EXPECT_EQ(kinds("Client_acc_Type"), (QStringList{"Supplier", "Loans"}));
    EXPECT_EQ(shown(), (QStringList{"Supplier", "Loans"}));
}

TEST_F(ClientCard, AnExistingAccountBringsItsHistoryUnlessItIsShared)
{
    const auto addOn = [&](const QString& name) {
        TBC_Client client(session);
        client.Client_Name = name;
        client.AutoGenerateClientAccount = false;
        client.Client_Acc_ID = company.AddAccount();
        company.Insert("acc_moneymoves", Sql("MM_Acc_Id = {}", client.Client_Acc_ID));
        company.Insert("bill", Sql("Bill_Madeen_Acc = {}, bill_uuid = uuid()", client.Client_Acc_ID));
        client.SaveData();
        return client.Client_Acc_ID;
    };
    addOn("Own");
    SetOption("UseSameAccForClients", 1);
    const int shared = addOn("First of many");
    EXPECT_EQ(company.Count("acc_moneymoves", "Client_accid <> 0"), 1);
    EXPECT_EQ(company.Count("bill", "Client_ID <> 0 and Client_AccId <> 0"), 1);
    LoginAsAdmin();
    EXPECT_EQ(TBC_Client(session).Client_Acc_ID, shared);
}

TEST_F(ClientCard, StoredPaymentConditionsLoadAndAreRenumbered)
{
    Db.Execute("insert into payment_conditions (pc_id, pc_Orgin, pc_count) values (9, 3, 90), (4, 3, 40), (12, 2, 7)");
    TDC_PaymentCondition::ResortPaymentCondition(session);
    TDC_PaymentCondition condition(session);
    condition.LoadPaymentCondition(3, 2);
    EXPECT_EQ(condition.pc_count, 90);
    condition.SetPaymentConditionVal({.pc_type = PaymentRule::CashOnly, .pc_count = 30});
    EXPECT_EQ(condition.pc_count, 0);
}
