#include "bench/LargeCompany.h"

#include "bench/Bench.h"
#include "core/DatabaseLogin.h"
#include "core/IniOption.h"
#include "platform/Files.h"
#include "session/Company.h"
#include "session/options/Options.h"

#include <QCryptographicHash>

using namespace BenchCompany;

namespace {

// Raise it when the rows below change, so that kept companies are made anew.
constexpr int RecipeVersion = 3;
const QString StampOption = "BenchCompanyStamp";
const QString AdminName = "admin";

// Rows of the company template.
constexpr int ClientsAccount = 13;
constexpr int SuppliersAccount = 35;
constexpr int PurchasesAccount = 41;
constexpr int SalesAccount = 51;
constexpr int SalesBill = 1;
constexpr int PurchaseBill = 2;

constexpr int LinesPerBill = 10;
// The bills pass over the materials again and again: one pass buys them, and the next four sell them.
constexpr int PassesPerPurchase = 5;
constexpr int RegularClientBills = 200;

struct History
{
    QString CompanyName;
    int Lines;
    int Materials;
};

History HistoryOf(CompanySize size)
{
    if (size == CompanySize::Small)
        return {"Small company", 10'000, StockedMaterialCount};
    if (size == CompanySize::Kept)
        return {"Company of kept sales", 10'000, StockedMaterialCount};
    // A pass that only sees that every measure runs has a large company of a fifth of the lines: every client and
    // every material still has a history, and a material as many lines as a measure expects.
    return OncePass() ? History{"Short large company", 200'000, MaterialCount}
                      : History{"Large company", 1'000'000, MaterialCount};
}

void AddClients(Tconnection& company)
{
    company.Execute(Sql(R"(
        insert into client (Client_ID, Client_Name, Client_EName, Client_Acc_ID, IsSuplier, ID_GROUP, client_uuid, User_ID)
        select seq, concat('عميل ', seq), concat('Client ', seq), {} + seq, if(seq > {}, 'Y', 'N'), 1, uuid(), 1
        from seq_1_to_{};

        insert into client_accs (Client_accId, Client_Id, Acc_Id, IsSuplier, client_accs_uuid)
        select Client_ID, Client_ID, Client_Acc_ID, IsSuplier, uuid() from client;

        insert into acc_account (Acc_Id, acc_code, acc_name, Acc_ename, Acc_FatherAcc, Acc_FinalAcc, Acc_Type, acc_r_id,
                                 Acc_direct, acc_alertdirc, Acc_UId, acc_uuid)
        select Client_Acc_ID, concat(acc_code, lpad(Client_ID, 5, '0')), Client_Name, Client_EName, Acc_Id, Acc_FinalAcc,
               2, Client_ID, IsSuplier = 'Y', IsSuplier = 'Y', 1, uuid()
        from client join acc_account on Acc_Id = if(IsSuplier = 'Y', {}, {}))",
                        AccountOf(0), ClientCount, ClientCount + SupplierCount, SuppliersAccount, ClientsAccount));
}

void AddMaterials(Tconnection& company)
{
    company.Execute(Sql(R"(
        insert into material_class (Material_Class_ID, Material_Class_Code, Material_Class_Name, Material_Class_EName,
                                    Material_Class_SellT, U_ID, material_class_uuid)
        select seq, seq, concat('صنف ', seq), concat('Class ', seq), 'Y', 1, uuid() from seq_2_to_{};

        insert into material (Material_id, Material_code, Material_aname, Material_ename, Material_Class_ID, material_uuid)
        select seq, lpad(seq, 6, '0'), concat('مادة ', seq), concat('Material ', seq), seq % {} + 1, uuid()
        from seq_1_to_{};

        insert into material_class_relations (material_id, class_id) select Material_id, Material_Class_ID from material;

        insert into units (Ut_Id, Ut_Mat_ID, Ut_Name, Ut_Equal, UT_Order, UT_count, Ut_Def, ut_Barcode, Ut_BuyPrice,
                           Ut_Sell_Price, ut_uuid)
        select 2 * Material_id - 2 + place, Material_id, name, factor, place, 2, if(place = 1, 3, 0),
               concat('62', place, lpad(Material_id, 10, '0')), factor * (Material_id % 90 + 2),
               factor * (Material_id % 90 + 2) * 1.25, uuid()
        from material, (select 1 as place, 'قطعة' as name, 1 as factor union all select 2, 'صندوق', 12) as kinds)",
                        ClassCount, ClassCount, MaterialCount));
}

void AddBills(Tconnection& company, const History& history)
{
    const int bills = history.Lines / LinesPerBill;
    const int sales = bills - bills / PassesPerPurchase;
    company.Execute(Sql(R"(
        insert into bill (Bill_ID, Bill_Bonds_ID, Bill_Type_ID, bill_tid, R_ID, Movement_Date, Create_Date, bill_cdatetime,
                          Client_ID, Client_AccId, Bill_Madeen_Acc, Bill_Dean_Acc, User_ID)
        with kinds as (select seq as id, (seq - 1) div {} % {} = 0 as buys,
                              makedate({}, (seq - 1) * 365 div {} + 1) as day
                       from seq_1_to_{}),
             numbered as (select *, row_number() over (partition by buys order by id) as number from kinds),
             dealt as (select *, case when buys then {} + 1 + number % {}
                                      when number % {} = 0 then {}
                                      else 2 + number * 7 % ({} - 1) end as party
                       from numbered)
        select id, id, if(buys, {}, {}), number, number, day, day, day, party, party,
               if(buys, {}, {} + party), if(buys, {} + party, {}), 1
        from dealt order by id)",
                        history.Materials / LinesPerBill, PassesPerPurchase, Year, bills, bills, ClientCount,
                        SupplierCount, sales / RegularClientBills, RegularClient, ClientCount, PurchaseBill, SalesBill,
                        PurchasesAccount, AccountOf(0), AccountOf(0), SalesAccount));
}

// A material is always bought at the price of its card, which is therefore its cost. The lines are of the first unit,
// of factor 1, and a bill has neither discount nor addition nor VAT: each line books its quantity at its price.
void AddLines(Tconnection& company, const History& history)
{
    company.Execute(Sql(R"(
        insert into bill_detail (Bill_Detail_ID, Bill_ID, Process_Material_ID, Unit_ID, Amount, Price, costprice,
                                 costBuyprice, bd_booknet, bd_bookcost, Store_From_ID, Store_To_ID, Create_Date,
                                 User_ID)
        select Bill_Detail_ID, Bill_ID, Ut_Mat_ID, Ut_Id, Amount, Price, Price, Ut_BuyPrice, Amount * Price,
               Amount * Ut_BuyPrice, Store_From_ID, Store_To_ID, Movement_Date, 1
        from (select straight_join seq + 1 as Bill_Detail_ID, Bill_ID, Ut_Mat_ID, Ut_Id,
                     if(BType_iO = 1, 1000, seq % 9 + 1) as Amount, if(BType_iO = 1, Ut_BuyPrice, Ut_Sell_Price) as Price,
                     Ut_BuyPrice, BType_iO = -1 as Store_From_ID, BType_iO = 1 as Store_To_ID, Movement_Date
              from seq_0_to_{}
        join bill on Bill_ID = seq div {} + 1
        join bill_type on BType_ID = Bill_Type_ID
        join units on Ut_Id = 2 * (seq % {}) + 1) as made;

        update bill join (select Bill_ID, sum(Amount * Price) as line_total from bill_detail group by Bill_ID) as totals
                    using (Bill_ID)
        set total = line_total;

        insert into mat_balancing (mat_id, storage_id, mat_lastcost, mat_inamount, mat_outamount, mat_intotalprice,
                                   mat_outtotalprice)
        select Process_Material_ID, 1, max(costBuyprice), sum(Amount * Store_To_ID), sum(Amount * Store_From_ID),
               sum(Amount * Price * Store_To_ID), sum(Amount * Price * Store_From_ID)
        from bill_detail group by Process_Material_ID;

        update mat_balancing
        set mat_amount = mat_inamount - mat_outamount, mat_totalprice = mat_intotalprice - mat_outtotalprice)",
                        history.Lines - 1, LinesPerBill, history.Materials));
}

// 65 is a bill as a voucher's origin, and -2 links a posting to the bill as a whole.
void AddVouchers(Tconnection& company)
{
    company.Execute(R"(
        insert into acc_bonds (Bn_Id, Bn_Origin, bn_series, Bn_Type, Bn_Orgin2, Bn_OrginId, bn_extref1, Bn_Date, Bn_CTime,
                               bond_r_id, bn_isposted, Bn_UserId, bn_uuid)
        select Bill_Bonds_ID, Bill_ID, Bill_ID, 1, 65, Bill_ID, Bill_Type_ID, Movement_Date, bill_cdatetime, R_ID, 'Y', 1,
               uuid()
        from bill;

        insert into acc_moneymoves (MM_Bn_Id, MM_Acc_Id, MM_RAcc_Id, MM_Val, mm_date, mm_r_id, MM_BD_ID, Client_accid)
        select Bill_Bonds_ID, if(side = 1, Bill_Madeen_Acc, Bill_Dean_Acc), if(side = 1, Bill_Dean_Acc, Bill_Madeen_Acc),
               side * total, Movement_Date, R_ID, -2, if(side = -BType_iO, Client_AccId, 0)
        from bill
        join bill_type on BType_ID = Bill_Type_ID
        join (select 1 as side union all select -1) as sides
        order by Bill_ID, side desc;

        call acc_checkacctree(1))");
}

void Fill(Tconnection& company, const History& history)
{
    AddClients(company);
    AddMaterials(company);
    AddBills(company, history);
    AddLines(company, history);
    AddVouchers(company);
    for (const QString& table : company.GetTablesList())
        company.Execute(Sql("analyze table {}", Identifier(table)));
}

QString StampOf(const Tu_session& session)
{
    const QByteArray companyTemplate = ReadWholeFile(session.ApplicationFilesDir() + "SrAcc.pft");
    return QString("%1 %2")
        .arg(RecipeVersion)
        .arg(QCryptographicHash::hash(companyTemplate, QCryptographicHash::Md5).toHex());
}

// Leaves the session on the company. The stamp is written last, so that a company that was cut short has none.
void OpenOrMake(Tu_session& session, const History& history, const QString& adminPassword)
{
    TBC_company company(*session.MConnection, session);
    if (const int kept = KeptCompany(session, history.CompanyName)) {
        session.ConnectToCompany(kept);
        return;
    }

    std::fprintf(stderr, "Making \"%s\"\n", qPrintable(history.CompanyName));
    company.Comp_Name = history.CompanyName;
    if (!company.Insert({.AccStartDate = DateTime::FromDate(Year, 1, 1),
                         .AccEndDate = DateTime::FromDate(Year + 50, 12, 31),
                         .AdminUserName = AdminName,
                         .AdminPwd = adminPassword,
                         .Currency = {.Preset = "SaudiaArabia",
                                      .Name = "ريال سعودي",
                                      .Code = "ر.س",
                                      .Single = "ريال",
                                      .Fraction = "هللة",
                                      .Plural = "ريالات",
                                      .FractionPlural = "هللات"}}) ||
        !session.ConnectToCompany(company.Comp_Id))
        throw Exception(QString("\"%1\" could not be made").arg(history.CompanyName));
    Tconnection connection(BenchServer(company.Comp_DataBase));
    Fill(connection, history);
    StampCompany(session, connection);
}

}  // namespace

int KeptCompany(Tu_session& session, const QString& name)
{
    TBC_company company(*session.MConnection, session);
    if (!company.SetcompanyInfoByCompName(name))
        return 0;
    Tconnection kept(BenchServer(company.Comp_DataBase));
    if (TDC_Options::GetOption_Account(kept, StampOption, {}) == StampOf(session))
        return company.Comp_Id;
    company.DeleteCompany(true);
    return 0;
}

void StampCompany(const Tu_session& session, Tconnection& company)
{
    TDC_Options::SaveOption_account(company, StampOption, StampOf(session));
}

void UseBenchServer()
{
    const ConnectionSettings server = BenchServer();
    TIni_option settings;
    settings.SetServer(server.Server);
    settings.SetMysqlCOM_Port(QString::number(server.Port));
    SaveDatabaseLogin({server.UserName, server.Password});
}

// The company is looked for in the master database, without logging in.
void RemoveBenchCompany(CompanySize size)
{
    UseBenchServer();
    Tu_session session;
    if (!session.CheckAccountServer(BenchServer().Server))
        throw Exception("The master database could not be made");
    session.ConnectToAccountM();
    TBC_company company(*session.MConnection, session);
    if (company.SetcompanyInfoByCompName(HistoryOf(size).CompanyName))
        company.DeleteCompany(true);
}

void BenchLogIn(Tu_session& session, CompanySize size)
{
    const ConnectionSettings server = BenchServer();
    if (!session.CheckAccountServer(server.Server))
        throw Exception("The master database could not be made");
    session.ConnectToAccountM();
    // Half of it, because a whole one would be taken for a digest.
    const QString adminPassword = server.Password.left(16);
    OpenOrMake(session, HistoryOf(size), adminPassword);
    if (!session.authenticate(AdminName, adminPassword))
        throw Exception("The login failed");
}

Tu_session& BenchSession(CompanySize size)
{
    // Never freed: the server is gone by the time that statics are.
    static auto& sessions = *new std::map<CompanySize, Tu_session*>;
    Tu_session*& session = sessions[size];
    if (!session) {
        UseBenchServer();
        auto made = std::make_unique<Tu_session>();
        BenchLogIn(*made, size);
        session = made.release();
    }
    return *session;
}
