#include "find/Find.h"

#include "catalogue/stock/StorFunctions.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "support/SessionTest.h"
#include "support/StockLedger.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using testing::UnorderedElementsAreArray;

// The rows that the text finds, each as its values of the columns joined by "|".
QStringList Found(TBC_Find& finder, const QString& text, const QStringList& columns = {}, const IdList& selected = {})
{
    finder.find(text, selected);
    QStringList rows;
    for (const Row& row : finder.QFind) {
        QStringList values;
        for (const QString& column : columns.isEmpty() ? QStringList{finder.Valuefieldname} : columns)
            values << row[column].AsString();
        rows << values.join('|');
    }
    return rows;
}

class Find : public SessionTest
{
protected:
    QStringList Names(int tag, const QString& text = {}, const QStringList& columns = {})
    {
        TBC_Find finder(session, tag);
        return Found(finder, text, columns);
    }
};

TEST_F(Find, TheMatchKindShapesThePatternAndIsRememberedForItsTag)
{
    for (const char* name : {"Olive oil", "Olive green oil can", "Best olive oil", R"(Oil 1\2)"})
        company.AddMaterial({.Name = name});
    TBC_Find finder(session, SearchTag::CustomTable);
    finder.Set_STag_custom_Params({"material", "Material_id", {"Material_aname as nm"}, {"Name"}, {"Material_aname"}});

    EXPECT_EQ(Found(finder, R"( olive oil\ )", {"nm"}).size(), 3);
    EXPECT_EQ(finder.QFind.Field("nm").DisplayLabel, "Name");
    finder.SetMatchtype(MatchKind::StartsWith);
    EXPECT_THAT(Found(finder, "olive oil", {"nm"}), ElementsAre("Olive oil"));
    finder.SetMatchtype(MatchKind::EndsWith);
    EXPECT_THAT(Found(finder, "olive oil", {"nm"}), UnorderedElementsAre("Olive oil", "Best olive oil"));
    EXPECT_THAT(Found(finder, R"(1\2)", {"nm"}), ElementsAre(R"(Oil 1\2)"));

    EXPECT_EQ(TBC_Find(session, SearchTag::CustomTable).Matchtype(), MatchKind::EndsWith);
    finder.SetWhatToFind(SearchTag::Clients);
    EXPECT_EQ(finder.Matchtype(), MatchKind::Contains);
}

TEST_F(Find, ExactMatchesLeadOrNarrowAndSelectedRowsComeFirst)
{
    company.AddMaterial({.Name = "Tea bags"});
    company.AddMaterial({.Name = "Tea"});
    const int rice = company.AddMaterial({.Name = "Rice"});
    const int salt = company.AddMaterial({.Name = "Salt"});
    const int secret = company.AddMaterial({.Name = "Secret", .Level = 5});
    LoginAs(company.AddUser({.Level = 3}));

    TBC_Find finder(session, SearchTag::Materials);
    EXPECT_EQ(finder.getjson(), QJsonObject());
    EXPECT_THAT(Found(finder, "Tea", {}, {salt}), ElementsAre("Tea", "Tea bags"));
    finder.TryToMath = finder.MultiSelect = true;
    EXPECT_THAT(Found(finder, "Tea"), ElementsAre("Tea"));
    EXPECT_THAT(Found(finder, "Tea", {}, {salt, secret, rice}), ElementsAre("Salt", "Rice", "Tea", "Tea bags"));
    finder.LimitVal = 3;
    EXPECT_EQ(Found(finder, "").size(), 3);
    finder.AddLimit = false;
    EXPECT_EQ(Found(finder, "").size(), 4);

    finder.SetWhatToFind(10);
    finder.find("Tea");
    EXPECT_EQ(finder.QFind.RecordCount(), 4);
}

TEST_F(Find, AccountsGoByKindAndTheirBalancesByRight)
{
    const int father = company.AddAccount({.Name = "Zeta father"});
    company.AddAccount({.Name = "Zeta used", .Father = father, .Set = "acc_madeanBal = 12.5, acc_balance = 12.5"});
    company.AddAccount({.Name = "Zeta frozen", .Father = father, .Set = "Acc_IsFreez = 'Y'"});
    const auto client = company.AddClient({.Name = "Zeta client"});

    EXPECT_THAT(Names(SearchTag::PostingAccounts, "Zeta"),
                UnorderedElementsAre("Zeta used", "Zeta frozen", "Zeta client"));
    EXPECT_THAT(Names(SearchTag::UnusedAccounts, "Zeta"), ElementsAre("Zeta client"));
    EXPECT_THAT(Names(SearchTag::NonClientAccounts, "Zeta", {"Acc_Name"}), ElementsAre("Zeta used"));
    EXPECT_THAT(Names(SearchTag::FatherAccounts, "Zeta f"), UnorderedElementsAre("Zeta father", "Zeta frozen"));
    EXPECT_THAT(Names(SearchTag::OperatingAccounts, "", {"Acc_Code"}), ElementsAre("03"));

    TBC_Find accounts(session, SearchTag::PostingAccounts);
    accounts.find("Zeta used");
    const QJsonValue shown = accounts.getjson("id", "name", "", "bal")[0];
    EXPECT_EQ(shown["name"], "Zeta used");
    EXPECT_EQ(shown["bal"], 12.5);
    EXPECT_TRUE(shown["id"].isDouble() && shown["Acc_Code"].isString());

    LoginAs(company.AddUser({.Denied = {371}}));
    for (const auto& [tag, column] : {std::pair{0, 2}, {3, 2}, {9, 3}, {22, 3}, {64, 2}, {141, 2}}) {
        TBC_Find finder(session, tag);
        finder.Set_STag_ClientAccs_Params({client.Account});
        finder.find("");
        EXPECT_FALSE(finder.QFind.Fields[column].Visible) << tag;
        EXPECT_EQ(finder.getjson()[0][finder.QFind.Fields[column].FieldName], "") << tag;
    }
}

TEST_F(Find, ClientsByTextGroupAndCard)
{
    const int north = company.Insert("cust_group", "group_name = 'North'");
    const int harbour = company.Insert("cust_group", Sql("group_name = 'Harbour', ID_PARENT = {}", north));
    company.AddClient({.Name = "سالم", .Set = "Client_Mobile = '0555123', Client_EName = 'Salem'"});
    company.AddClient({.Name = "Nour", .Group = harbour, .Set = "ClientBarcode = '123', client_f_name = 'Ali'"});
    company.AddClient({.Name = "Gone 123", .Set = "Is_Active = 'N'"});

    TBC_Find clients(session, SearchTag::Clients);
    EXPECT_THAT(Found(clients, "123"), ElementsAre("سالم", "Nour"));
    EXPECT_THAT(Names(SearchTag::ClientsAdvanced, "123"), ElementsAre("Nour", "سالم", "Gone 123"));
    clients.Set_STag_Clients({north});
    EXPECT_THAT(Found(clients, ""), ElementsAre("Nour"));

    EXPECT_THAT(Names(SearchTag::ClientByBarcode, "%123"), ElementsAre("Nour - Ali"));
    EXPECT_THAT(Names(SearchTag::ClientByBarcode, "12"), IsEmpty());
    EXPECT_THAT(Names(SearchTag::ClientByBarcode, ""), IsEmpty());

    TBC_Find groups(session, SearchTag::ClientGroups);
    groups.Set_STag_Groups_Params({.ExceptGroupId = north});
    EXPECT_THAT(Found(groups, "", {"ID"}), ElementsAre("1"));
    UseEnglish();
    EXPECT_THAT(Names(SearchTag::Clients, "سالم"), ElementsAre("Salem"));
}

TEST_F(Find, ABarcodeFindsItsUnitAndTheStockCountsOnce)
{
    const auto oil = company.AddMaterial({.Name = "Oil",
                                          .SellPrice = 2,
                                          .Units = {{.Name = "Box", .Factor = 10, .Barcode = "777"}},
                                          .Set = "Material_BarCode = '555'"});
    company.AddMaterial({.Name = "Rice 777"});
    const int van = company.AddStore();
    for (const auto& [store, amount] : {std::pair{1, 30}, {van, 5}})
        company.Insert("mat_balancing", Sql("mat_id = {}, storage_id = {}, mat_amount = {}", oil.Id, store, amount));

    EXPECT_THAT(Names(SearchTag::Materials, "777"), ElementsAre("Oil", "Rice 777"));
    EXPECT_THAT(Names(SearchTag::MaterialsAdvanced, "555", {"Material_aname", "x"}), ElementsAre("Oil|1"));

    TBC_Find finder(session, SearchTag::MaterialsByBarcode);
    const QStringList columns{"Material_aname", "utid", "allstrbal", "Ut_Sell_Price"};
    const QString box = QString::number(oil.Units[1]);
    finder.Set_STag_MatProcBarcode_Params({.ShwoBalance = true, .ShowPrice = true, .Prindex = 1});
    EXPECT_THAT(Found(finder, "777", columns), ElementsAre("Oil|" + box + "|35|20", "Rice 777|0|0|0"));
    finder.TryToMath = true;
    EXPECT_THAT(Found(finder, "777"), ElementsAre("Oil"));
    finder.Set_STag_MatProcBarcode_Params({.ShwoBalance = true, .MatchBarcode = true, .ShowPrice = true, .Prindex = 1});
    EXPECT_THAT(Found(finder, "555", columns), ElementsAre("Oil|0|35|2"));
    EXPECT_THAT(Found(finder, "777", {"utid"}), ElementsAre(box));

    LoginAs(company.AddUser({.Stores = {van}}));
    finder.Set_STag_MatProcBarcode_Params({.ShwoBalance = true, .HideNoBalItems = true});
    EXPECT_THAT(Found(finder, "", {"Material_aname", "allstrbal"}), ElementsAre("Oil|5"));

    TBC_Find units(session, SearchTag::MaterialUnits);
    units.Set_Stag_MatUnits_Params(oil);
    units.find("");
    EXPECT_EQ(units.getjson("id", "name")[1], QJsonObject({{"id", oil.Units[1]}, {"name", "Box"}, {"UT_Equal", 10}}));
}

TEST_F(Find, SerialNumbersWithTheirStockAndLatestPrices)
{
    StockLedger ledger(company, false);
    ledger.Post({.Quantity = 12, .Price = 5, .Serial = "A", .Set = "bd_sellprice = 8"});
    ledger.Post({.Day = 2, .Quantity = 12, .Price = 6, .Serial = "A", .Set = "bd_sellprice = 9"});
    ledger.Post({.Quantity = 1, .Serial = "B"});
    const int sale = ledger.Post({.Type = Template::SalesBill, .Day = 3, .Quantity = 1, .Serial = "B"});
    ledger.Post({.Type = 8, .Day = 4, .Quantity = 4, .ToStore = ledger.Van, .Serial = "A"});
    LoginAs(company.AddUser({.Denied = {435}}));
    session.Options->SetSnPriceFromBuyBills = true;

    TBC_Find finder(session, SearchTag::SerialsOfMaterial);
    const auto serials = [&](const FindParams::Serials& options) {
        finder.Set_Stag_MaterialSn_Params(options);
        return Found(finder, "", {"m_sn", "s"});
    };
    EXPECT_THAT(serials({.Mat_ID = ledger.Oil, .getremain = 1}), ElementsAre("B|0"));
    EXPECT_THAT(serials({.Mat_ID = ledger.Oil, .exceptbillid = sale, .ExEcptSnLint = {"A"}}), ElementsAre("B|1"));
    EXPECT_THAT(serials({.Mat_ID = ledger.Oil, .SpecialStor = ledger.Main}), ElementsAre("A|20"));
    EXPECT_THAT(serials({.Mat_ID = ledger.Oil, .Ut_equal = 12}), ElementsAre("A|2"));
    EXPECT_EQ(finder.getjson()[0], QJsonObject({{"m_sn", "A"}, {"s", 2}, {"buyprice", ""}, {"sellprice", 108}}));
    EXPECT_THAT(Names(SearchTag::Serials), ElementsAre("A", "B"));
}

TEST_F(Find, BillsByNumberClientAndMaterial)
{
    StockLedger ledger(company);
    const int rice = company.AddMaterial({.Name = "Rice"}).Unit();
    ledger.Post({.Type = Template::SalesBill, .Quantity = 1, .Unit = rice, .Bill = ledger.BoxSale});
    Db.Execute(Sql(R"(update bill set bill_tid = 715, r_id = 'AB12' where Bill_ID = {};
                      update bill_type set BType_Name = 'Sale' where BType_ID = {};
                      update client set Client_Name = 'Salem' where Client_ID = {})",
                   ledger.BoxSale, Template::SalesBill, ledger.Client.Id));
    LoginAsAdmin();
    const auto id = [](int bill) { return QString::number(bill); };

    TBC_Find bills(session, SearchTag::Bills);
    EXPECT_THAT(Found(bills, "sale ab12"), ElementsAre("Sale :715 -AB12"));
    EXPECT_THAT(Found(bills, "Salem"), IsEmpty());
    bills.Set_STag_AllBills_Params(
        {.ShowClientName = true, .SortDesc = true, .SpecialCondition = "Store_From_ID <> 0"});
    EXPECT_THAT(Found(bills, "Salem", {"Bill_ID"}), ElementsAre(id(ledger.BoxSale), id(ledger.FirstSale)));

    TBC_Find ofMaterial(session, SearchTag::BillsOfMaterial);
    const QString day = session.Functions->Date2Str(StockLedger::Day(8));
    EXPECT_THAT(Found(ofMaterial, day, {"Material_aname"}), ElementsAre("Oil,Rice"));

    Db.Execute(Sql("update bill set per_level = 5 where Bill_ID = {}", ledger.BoxSale));
    LoginAs(company.AddUser({.Level = 3}));
    EXPECT_THAT(Found(bills, "Salem", {"Bill_ID"}), ElementsAre(id(ledger.FirstSale)));
}

// An insurer above a clerk's level is not offered to him, with its classes or alone, as a bill does not show it to him.
TEST_F(Find, InsurersAboveTheUsersLevelAreNotOffered)
{
    company.AddCover({.Insurer = "Care", .Name = "Gold"});
    const auto secret = company.AddCover({.Insurer = "Secure", .Name = "Silver"});
    Db.Execute(Sql("update insurance_comp set per_level = 5 where inscomp_id = {}", secret.Insurer));
    const struct
    {
        const char* Name;
        int Level;
        QStringList Classes, Insurers;
    } cases[] = {{"within his level", 5, {"Care|Gold", "Secure|Silver"}, {"Care", "Secure"}},
                 {"below it", 3, {"Care|Gold"}, {"Care"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoginAs(company.AddUser({.Level = c.Level}));
        EXPECT_THAT(Names(SearchTag::InsuranceClasses, "", {"inscomp_name", "ic_Name"}),
                    UnorderedElementsAreArray(c.Classes));
        EXPECT_THAT(Names(SearchTag::InsuranceCompanies), UnorderedElementsAreArray(c.Insurers));
    }
}

TEST_F(Find, AnOrderListsEachOfItsOpenReferences)
{
    StockLedger ledger(company, false);
    const int order = company.Insert("cust_or", Sql("client_id = {}", ledger.Client.Id));
    for (const QString reference : {"R1", "R2"}) {
        company.Insert("or_detail", Sql("Or_ID = {}, Process_Material_ID = {}, RefId = {}, Amount = 10, IS_Get = 'N'",
                                        order, ledger.Oil.Id, reference));
    }
    ledger.Post({.Quantity = 4, .Set = "RefId = 'R1'"});

    TBC_Find finder(session, SearchTag::OrderReferences);
    EXPECT_THAT(Found(finder, "", {"RefId", "mtot"}), ElementsAre("R1|4"));
    finder.Set_Stag_OrderRefMat_Params({.MatId = ledger.Oil, .OrderSource = true});
    EXPECT_THAT(Found(finder, "", {"RefId", "mtot"}), ElementsAre("R1|6", "R2|10"));
}

TEST_F(Find, PresetsOfTypesStayAndFixedEntriesLead)
{
    TBC_Find types(session, SearchTag::SaleReturnTypes);
    EXPECT_THAT(Found(types, "", {"BType_ID"}), ElementsAre("3"));
    types.SetWhatToFind(SearchTag::BillTypes);
    EXPECT_THAT(Found(types, "", {"BType_ID"}), ElementsAre("3"));

    TBC_Find vouchers(session, SearchTag::DynamicBondTypes);
    vouchers.Set_STag_DynamicBn_Params({.AddSimpleBond = true});
    EXPECT_THAT(Found(vouchers, "", {"bn_typeid"}), ElementsAre("-10", "0", "1", "2", "3", "4"));
    vouchers.GetAllFields = true;
    EXPECT_THAT(Found(vouchers, "", {"bn_typeid", "Bntype_io"}).mid(0, 2), ElementsAre("1|1", "2|2"));

    EXPECT_THAT(Names(SearchTag::PriceKinds, session.Text(395_tag), {"id"}), testing::Contains("0"));
    EXPECT_EQ(Names(SearchTag::BarcodePartKinds, "", {"1"}).join(' '), "1 2 15 3 16 21 22 5 8 9 10");
}

TEST_F(Find, AllFieldsOfAUserLeaveOutThePasswords)
{
    TBC_Find users(session, SearchTag::Users);
    users.GetAllFields = true;
    users.find("");
    EXPECT_EQ(users.QFind["User_Name"].AsString(), AdminName);
    EXPECT_FALSE(users.QFind.FindField("Password") || users.QFind.FindField("backup_password"));
}

TEST_F(Find, AddressesComeFromTheCardsOrTheTree)
{
    const int client = company.AddClient(
        {.Set = "Client_city = 'Homs', Client_street = 'Main', Client_TEL = '12', Client_Mobile = '12'"});
    company.AddClient({.Set = "Client_city = 'Homs'"});
    EXPECT_THAT(Names(SearchTag::Cities), ElementsAre("Homs"));
    EXPECT_THAT(Names(SearchTag::DeliveryStreets), ElementsAre("Main"));

    TBC_Find finder(session, SearchTag::ClientAddresses);
    finder.Set_STag_DelvClientAddress(client);
    finder.Set_STag_DelvClientTel(client);
    EXPECT_THAT(Found(finder, "", {"clientaddress"}), ElementsAre("Homs - Main"));
    finder.SetWhatToFind(SearchTag::ClientPhones);
    EXPECT_THAT(Found(finder, ""), ElementsAre("12"));

    const int country = company.Insert("client_address", "ca_name = 'Syria', ca_type = 0");
    company.Insert("client_address", Sql("ca_name = 'Hama', ca_type = 1, ca_fatherid = {}", country));
    LoginAsAdmin();
    finder.SetWhatToFind(SearchTag::Cities);
    EXPECT_THAT(Found(finder, ""), ElementsAre("Hama"));
    finder.Set_STag_ClientAddressRegion({.ShowAddressBranches = true});
    EXPECT_THAT(Found(finder, "Syr"), ElementsAre("Syria", "Syria Hama"));
    finder.Set_STag_ClientAddressRegion({.ShowAllAdress = true});
    EXPECT_THAT(Found(finder, "", {"ca_name", "CityName"}), ElementsAre("Syria Hama|Hama"));
}

TEST_F(Find, ATableIsInUseWhileItsSeatingIsOpen)
{
    const TBc_StorFunctions& stock = *session.StorFunctions;
    const int hall = company.Insert("section", "Sec_Name = 'Hall'");
    const auto seat = [&](const QString& code, bool closed) {
        const int table = company.Insert("tb", Sql("TB_Code = {}, TB_SecID = {}", code, hall));
        const int bill = company.Insert(stock.GetPOsBilltblName(true), Sql("TB_ID = {}", table));
        company.Insert(stock.GetPOsAddTbName(true),
                       Sql("Bill_id = {}, tb_Closedt = {}", bill, closed ? Sql("now()") : Sql("null")));
        return bill;
    };
    const int third = seat("3", false);
    seat("2", true);
    seat("1", false);

    TBC_Find finder(session, SearchTag::OpenTables);
    EXPECT_THAT(Found(finder, ""), ElementsAre("1", "3"));
    finder.Set_Stag_OpenTables_Params(third);
    EXPECT_THAT(Found(finder, "Hall"), ElementsAre("1"));
}

// Values that name nothing find nothing, where the same lookup with a sound value finds rows.
TEST_F(Find, OptionsOutsideTheirRangeFindNothing)
{
    const int oil = company.AddMaterial({.Name = "Oil", .Set = "Material_Color = 'Red'"});
    company.Insert("bill_detail", "mat_col = 'red~XL'");
    const std::vector<std::pair<int, std::function<void(TBC_Find&, bool)>>> cases{
        {SearchTag::FinalAccountsOfCode,
         [](TBC_Find& f, bool sound) { f.Set_STag_FinallAcc_Params(sound ? "00" : "99"); }},
        {SearchTag::AccountsAndGroups,
         [](TBC_Find& f, bool sound) { f.Set_STag_OrdSumAccs_Params(sound ? "00" : "99"); }},
        {SearchTag::Specifications,
         [](TBC_Find& f, bool sound) { f.Set_Stag_MatSpecification_Params({.SpecificType = sound ? 0 : 9}); }},
        {SearchTag::SectionTexts,
         [](TBC_Find& f, bool sound) { f.Set_STag_MatSections_Params({.SecINdex = sound ? 1 : 6}); }},
        {SearchTag::CustomTable,
         [](TBC_Find& f, bool sound) {
             f.Set_STag_custom_Params(
                 {"material", "Material_id", {"Material_aname"}, {}, QList<Sql>(sound, "Material_aname")});
         }},
        {SearchTag::MaterialUnits, [&](TBC_Find& f, bool sound) { f.Set_Stag_MatUnits_Params(sound ? oil : -1); }},
    };
    for (const auto& [tag, set] : cases) {
        SCOPED_TRACE(tag);
        TBC_Find finder(session, tag);
        set(finder, true);
        finder.find("");
        EXPECT_FALSE(finder.QFind.IsEmpty());
        set(finder, false);
        finder.find("");
        EXPECT_TRUE(finder.QFind.IsEmpty());
    }
}

TEST_F(Find, AnExactTableCodeHidesTheOthers)
{
    const int hall = company.Insert("section", "Sec_Name = 'Hall'");
    for (const QString code : {"15", "5", "25"})
        company.Insert("tb", Sql("TB_Code = {}, TB_SecID = {}, TB_IsActive = 'Y'", code, hall));
    EXPECT_THAT(Names(SearchTag::RestaurantTables, "5", {"TB_Code"}), ElementsAre("5"));
    EXPECT_THAT(Names(SearchTag::RestaurantTables, "Hall", {"TB_Code"}), ElementsAre("15", "25", "5"));
}

}  // namespace
