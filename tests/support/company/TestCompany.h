// Puts rows into a test's company, by plain SQL and the stored routines, so that no test depends on the code it checks:
//
//     const auto oil = company.AddMaterial({.Name = "Oil", .SellPrice = 12.5, .Units = {{"Box", 12}}});
//     const int clerk = company.AddUser({.Denied = {448}, .Stores = {north}});
//
// Whatever is left out gets a working value. `Set` holds further assignments: .Set = "mat_isfrez = 'Y'".
// The bodies are spread by subject over this folder; a new subject gets a file of its own.
#pragma once

#include "support/CompanyDatabaseTest.h"

#include <QHash>

class TBC_bill;
class TDc_bill_detail;
class Tu_session;

struct UserSpec
{
    QString Login;
    QString Password = "password";
    std::optional<IdList> Granted;  // only these privileges; without it, all that are not denied
    IdList Denied;
    int Level = 3;
    int Branch = 0;
    IdList Branches, Accounts, CostCentres, Classes, Stores;  // the card lists
    Sql Set;
};

struct BranchSpec
{
    QString Name;
    int Father = 0;
    // Without a list, all the types that there are at this moment.
    std::optional<IdList> BillTypes, BondTypes, PaperNoteTypes;
    IdList Stores, Classes, Materials;
    int CostCentre = 0;
    int CashAccount = 0;
    Sql Set;
};

struct DelegateSpec
{
    QString Name;
    int User = 0;
    int Branch = 0;
    Sql Set;
};

struct AccountSpec
{
    QString Name;
    int Father = Template::OtherDebtors;
    int Currency = 1;
    int Branch = 0;
    int Level = 0;
    Sql Set;
};

struct ClientSpec
{
    QString Name;
    bool IsSupplier = false;
    int Currency = 1;
    int Branch = 0;
    int Level = 0;
    int Group = 1;
    int Delegate = 0;
    Sql Set;
};

struct CurrencySpec
{
    QString Name;
    Extended Rate = 1;
    Sql Set;
};

// A store, a material class or a cost centre.
struct NodeSpec
{
    QString Name;
    int Father = 0;
    int Level = 0;
    Sql Set;
};

struct UnitSpec
{
    QString Name;
    Extended Factor = 1;     // in base units
    Extended SellPrice = 0;  // 0: the base unit's, times the factor
    Extended BuyPrice = 0;
    QString Barcode;
};

struct MaterialSpec
{
    QString Name;
    int Class = Template::GeneralClass;
    Extended SellPrice = 0;
    Extended BuyPrice = 0;
    QString Barcode;
    QList<UnitSpec> Units;  // after the base unit
    Extended VatPercent = 0;
    int Currency = 1;
    int Level = 0;
    Sql Set;
};

struct BillTypeSpec
{
    QString Name;
    int Like = Template::SalesBill;  // the type that it copies
    int Level = 0;
    Sql Set;
};

// The percent of an item that a cover pays.
struct CoveredItem
{
    int Material;
    double Percent;
};

struct CoverSpec
{
    QString Insurer = "Care";
    int Account = Template::OtherDebtors;  // the insurer's
    QString Name = "Gold";
    QList<CoveredItem> Items;
};

// They stand for their id where a number is wanted.
struct TestClient
{
    int Id;
    int Account;
    int AccountLink;  // its Client_accId

    operator int() const { return Id; }
};

struct TestMaterial
{
    int Id;
    IdList Units;  // the base unit first

    int Unit() const { return Units.first(); }
    operator int() const { return Id; }
};

struct TestCover
{
    int Insurer;
    int Id;

    operator int() const { return Id; }
};

// {oil, 3, 12.50}, or {.Material = oil, .Quantity = 2, .Unit = 1} for two of its second unit at the default price.
struct LineSpec
{
    TestMaterial Material;
    double Quantity = 1;
    std::optional<double> Price;
    double DiscountPercent = 0;
    double Gift = 0;
    int Unit = 0;   // a position in Material.Units
    int Store = 0;  // 0: the bill's
    QString Serial;
    DateTime Expiry;
};

// A stored posting, in its own currency. support/Books.h has the matchers.
struct TestPosting
{
    int Account;
    Extended Value;
    int CostCentre;
    int CounterAccount;
    int Link;  // MM_BD_ID
    int ClientLink;
    int Currency;
};

class TestCompany
{
public:
    explicit TestCompany(Tconnection& connection) : Db(connection) {}

    int AddUser(const UserSpec& user = {});
    // The password that AddUser gave; a login takes it, never the stored digest.
    QString PasswordOf(int userId) const { return FPasswords.value(userId, UserSpec().Password); }
    // Turns off some of a user's switches for one document type; `kind` is its per_type (1 bills, 2 bonds ...).
    void DenyDocumentRights(int userId, int kind, int typeId, const IdList& positions);
    int AddBranch(const BranchSpec& branch = {});
    int AddDelegate(const DelegateSpec& delegate = {});

    int AddAccount(const AccountSpec& account = {});
    TestClient AddClient(const ClientSpec& client = {});
    int AddCurrency(const CurrencySpec& currency = {});
    int AddCostCentre(const NodeSpec& centre = {});
    // In the account's currency; a debit balance is positive.
    Extended Balance(int accountId);
    // Those of a voucher, in the order written.
    QList<TestPosting> Postings(int bondId);

    int AddStore(const NodeSpec& store = {});
    int AddClass(const NodeSpec& materialClass = {});
    TestMaterial AddMaterial(const MaterialSpec& material = {});
    int AddBillType(const BillTypeSpec& type = {});
    // In base units; store 0 stands for all.
    Extended Stock(int materialId, int storeId = 0);

    // Bills as a person would enter them, not yet saved; support/Bills.h has their classes. One with a client is on
    // credit, and one with client 0 is paid in cash.
    using Bill = std::unique_ptr<TBC_bill>;
    Bill NewBill(int type, int client, const QList<LineSpec>& lines = {});
    Bill NewSale(int client, const QList<LineSpec>& lines = {});
    Bill NewPurchase(int supplier, const QList<LineSpec>& lines = {});
    Bill NewTransfer(int fromStore, int toStore, const QList<LineSpec>& lines = {});
    // Holds what has not been returned yet of a stored bill.
    Bill NewReturn(int type, int originBill);
    Bill LoadBill(int id);
    TDc_bill_detail& AddLine(TBC_bill& bill, const LineSpec& line);
    // An offer of a percent off a bill's total, for totals from one figure to another in the basic currency.
    void AddOfferOnTheTotal(Extended percent, Extended from, Extended to);
    // An insurer on its account and one cover of it; the cover's share of its items goes in in their order.
    TestCover AddCover(const CoverSpec& cover = {});

    // Any other row: Insert("tarvo_visits", Sql("client_id = {}", client.Id)). Answers its key.
    int Insert(const Sql& table, const Sql& assignments);
    int Count(const Sql& table, const Sql& condition = "true");

    Tconnection& Db;
    Tu_session* Session = nullptr;  // only bills need one

private:
    // The name, or one like "Client 3" when it is empty.
    QString NameOr(const QString& name, const char* kind);
    QString NextCode() { return QString::number(++FLastNumber + 9000); }
    void Change(const Sql& table, const Sql& key, int id, const Sql& assignments);
    int AddRow(const Sql& table, const Sql& key, const Sql& assignments, const Sql& more);

    int FLastNumber = 0;
    QHash<int, QString> FPasswords;
};
