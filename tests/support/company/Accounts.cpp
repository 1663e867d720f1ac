// Accounts, clients, currencies and cost centres.
#include "support/company/TestCompany.h"

int TestCompany::AddAccount(const AccountSpec& account)
{
    const TQuery father =
        Db.Query(Sql("select acc_code, Acc_FinalAcc from acc_account where Acc_Id = {}", account.Father));
    const int id = Db.RunSelect(
        Sql(R"(call acc_insup_account(1, 0, {}, {}, {}, {}, 0, 0, 'N', 0, null, 1, 0, {}, '', 0, 0, 0, 0, 0, {}, '', {},
                                      'getnewuuid', 0, 0, 0, 0, '', @account);
               select @account)",
            father[0].AsString() + NextCode(), NameOr(account.Name, "Account"), account.Father,
            std::max<int>(father[1].AsInteger(), Template::BalanceSheet), account.Currency, account.Level,
            account.Branch),
        0);
    if (id <= 0)
        throw Exception(QString("acc_insup_account refused the account with %1").arg(id));
    Change("acc_account", "Acc_Id", id, account.Set);
    return id;
}

TestClient TestCompany::AddClient(const ClientSpec& client)
{
    const QString name = NameOr(client.Name, "Client");
    const int account = AddAccount({.Name = name,
                                    .Father = client.IsSupplier ? Template::Suppliers : Template::Clients,
                                    .Currency = client.Currency,
                                    .Branch = client.Branch,
                                    .Level = client.Level});
    const int id =
        AddRow("client", "Client_ID",
               Sql(R"(Client_Name = {}, client_uuid = uuid(), Client_Acc_ID = {}, IsSuplier = {}, Cur_Id = {},
                                 client_brid = {}, per_level = {}, ID_GROUP = {}, salesman_id = {}, User_ID = 1)",
                   name, account, client.IsSupplier, client.Currency, client.Branch, client.Level, client.Group,
                   client.Delegate),
               client.Set);
    // A supplier's account is a creditor by nature, as the client's writer makes it.
    Change("acc_account", "Acc_Id", account,
           Sql("Acc_Type = 2, Acc_R_ID = {}, Acc_direct = {}, acc_alertdirc = {}", id, int(client.IsSupplier),
               int(client.IsSupplier)));
    const int link = Insert("client_accs", Sql("Client_Id = {}, Acc_Id = {}, IsSuplier = {}, client_accs_uuid = uuid()",
                                               id, account, client.IsSupplier));
    return {id, account, link};
}

int TestCompany::AddCurrency(const CurrencySpec& currency)
{
    const QString name = NameOr(currency.Name, "Currency");
    const int id = Db.RunSelect(
        Sql(R"(call acc_insup_currency(1, 0, {}, {}, {}, 'N', 'USA', 'cents', 'cent', 'units', 'unit', 'cent', 'unit', '',
                                       '', '', 0, '', 100, @currency);
               select @currency)",
            name.right(10), name, currency.Rate),
        0);
    if (id <= 0)
        throw Exception(QString("acc_insup_currency refused the currency with %1").arg(id));
    Change("currency", "Cur_id", id, currency.Set);
    return id;
}

int TestCompany::AddCostCentre(const NodeSpec& centre)
{
    Change("acc_costcenter", "CC_Id", centre.Father, "cc_Sons = cc_Sons + 1");
    return AddRow("acc_costcenter", "CC_Id",
                  Sql("CC_Name = {}, cc_Code = {}, cc_uuid = uuid(), cc_Fatherid = {}, per_level = {}, CC_UId = 1",
                      NameOr(centre.Name, "Centre"), NextCode(), centre.Father, centre.Level),
                  centre.Set);
}

Extended TestCompany::Balance(int accountId)
{
    return Db.RunSelect(Sql("select Acc_Balance from acc_account where Acc_Id = {}", accountId), 0.0L);
}
