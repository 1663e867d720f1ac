#include "demo/DemoCompany.h"

#include "documents/Bill.h"
#include "documents/finder/MaterialFinder.h"
#include "documents/lines/BillDetail.h"
#include "documents/lines/BillDetailsList.h"
#include "platform/ComputerInfo.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Secrets.h"
#include "session/BC_Usersession.h"
#include "session/Company.h"
#include "session/DC_user_Unit.h"

#include <QFile>
#include <random>

namespace {

// Riyals: the words read "Saudi Riyal", "ريالاً سعودياً", since the origin is an adjective.
const BaseCurrency Riyal{.Preset = "SaudiaArabia",
                         .Name = "ريال سعودي",
                         .Code = "ر.س",
                         .Single = "ريال",
                         .Fraction = "هللة",
                         .Plural = "ريالات",
                         .FractionPlural = "هللات",
                         .Latin = "Riyal",
                         .LatinFraction = "Halala",
                         .Country = "سعودي",
                         .LatinCountry = "Saudi"};

void DescribeCompany(DC_company& company)
{
    company.Comp_Name = Demo::CompanyName;
    company.Comp_Work = "توزيع المواد الغذائية";
    company.Comp_Add = "الرياض، حي العليا";
    company.Comp_Tel1 = Demo::CompanyTelephone;
}

NewCompany Founding(const QString& adminPassword)
{
    // The books open in the year in which the history begins.
    return {.AccStartDate = DateTime::FromDate(Today().AddMonths(-3).Year(), 1, 1),
            .AccEndDate = DateTime::FromDate(Today().Year() + 1, 12, 31),
            .AdminUserName = Demo::AdminLogin,
            .AdminPwd = adminPassword,
            .Currency = Riyal};
}

// The bill types of the company template.
constexpr int SalesBill = 1;
constexpr int PurchaseBill = 2;
constexpr int SalesReturnBill = 3;
constexpr int OpeningStockBill = 5;

// Material m is sold by the piece in unit 2m - 1, and by the carton in unit 2m.
constexpr int PieceOf(int material)
{
    return 2 * material - 1;
}

struct Chosen
{
    int Material;
    int Pieces;
};

class HistoryWriter
{
public:
    explicit HistoryWriter(Tu_session& session) : FSession(session) {}

    void Write()
    {
        const DateTime first = Today().AddDays(-Demo::HistoryDays);
        QList<Chosen> opening;
        for (int material = 1; material <= Demo::MaterialCount; ++material)
            opening.append({material, 120 + 24 * int(FRandom() % 6)});
        Save(OpeningStockBill, 0, first, opening, {.AtCost = true});

        for (DateTime day = first.AddDays(1); day < Today(); day = day.AddDays(1)) {
            // The week's purchase comes on Sunday, and there are no visits on Friday.
            if (day.ToQDate().dayOfWeek() == Qt::Sunday)
                Save(PurchaseBill, Demo::Supplier, day, Pick(8, 48), {.AtCost = true, .Paid = FRandom() % 2 == 0});
            if (day.ToQDate().dayOfWeek() == Qt::Friday)
                continue;
            for (int visit = 0; visit < 4; ++visit) {
                const int client = 1 + int(FRandom() % Demo::ClientCount);
                const bool cash = FRandom() % 3 == 0;
                const int sale =
                    Save(SalesBill, client, day, Pick(2 + FRandom() % 5, 1 + FRandom() % 12), {.Paid = cash});
                if (FRandom() % 12 == 0)
                    ReturnPart(sale, day);
            }
        }
    }

private:
    struct Terms
    {
        bool AtCost = false;  // at the buying price, and not the selling price
        bool Paid = false;    // in cash, and not on credit
    };

    QList<Chosen> Pick(int count, int most)
    {
        QList<Chosen> chosen;
        QList<int> taken;
        while (chosen.size() < count) {
            const int material = 1 + int(FRandom() % Demo::MaterialCount);
            if (taken.contains(material))
                continue;
            taken << material;
            chosen.append({material, 1 + int(FRandom() % most)});
        }
        return chosen;
    }

    std::unique_ptr<TBC_bill> NewBill(int type, int client, DateTime day) const
    {
        auto bill = std::make_unique<TBC_bill>(FSession, type);
        bill->SetMovement_Date(day);
        if (client != 0)
            bill->SetClient(client, 0, {.CheckCLientValidation = false});
        return bill;
    }

    int Save(int type, int client, DateTime day, const QList<Chosen>& lines, Terms terms)
    {
        const auto bill = NewBill(type, client, day);
        bill->Setpay_type(terms.Paid || client == 0);
        if (client != 0 && type == SalesBill)
            bill->SetDel_id(Demo::Delegate);
        TBillMatList chosen(FSession);
        for (const Chosen& line : lines) {
            TBillMat& item = chosen.Add();
            item.Material_ID = line.Material;
            item.FUnit_ID = PieceOf(line.Material);
            item.Mat_WantedAmt = line.Pieces;
            if (terms.AtCost)
                item.Mat_totalPrice =
                    line.Pieces *
                    FSession.Connection->RunSelect(
                        Sql("select Ut_BuyPrice from units where Ut_Id = {}", 2 * line.Material - 1), 0.0L);
        }
        TFindBillMatList(*bill).LoadFromBillMatList(chosen);
        if (!bill->SaveData())
            throw Exception(QString("A bill of the demo history was not saved (type %1, %2)")
                                .arg(type)
                                .arg(day.ToQDate().toString(Qt::ISODate)));
        return bill->bill_id;
    }

    // The client sends a third of the first line back on the day of the sale.
    void ReturnPart(int saleId, DateTime day)
    {
        const auto back = NewBill(SalesReturnBill, 0, day);
        back->LoadReturn(saleId);
        back->SetMovement_Date(day);
        if (back->bill_detailsList->Count() == 0)
            return;
        while (back->bill_detailsList->Count() > 1)
            back->Delete(back->bill_detailsList->GetItem(1));
        TDc_bill_detail& line = back->bill_detailsList->GetItem(0);
        line.SetUnitAmount(std::max<Extended>(1, std::trunc(line.UnitAmount() / 3)));
        if (!back->SaveData())
            throw Exception("A return of the demo history was not saved");
    }

    Tu_session& FSession;
    std::mt19937 FRandom{1957};
};

}  // namespace

void Demo::WriteHistory(Tu_session& session)
{
    HistoryWriter(session).Write();
}

void Demo::Fill(Tconnection& company, const QString& delegatePassword)
{
    Transaction transaction(company);
    company.Execute(Sql("set @login = {}, @password_digest = {}, @computer = {}, @today = {}", DelegateLogin,
                        TBC_user::CorrectPWd(delegatePassword), GetComputerNameStr(), DateToSql(Today())));
    for (const char* script : {":/demo/catalogue.sql", ":/demo/clients.sql", ":/demo/delegate.sql"})
        company.Execute(Sql::Trusted(QString::fromUtf8(ReadWholeFile(script))));
    transaction.Commit();
}

int Demo::Create(Tu_session& session, const QString& adminPassword, const QString& delegatePassword)
{
    TBC_company company(*session.MConnection, session);
    DescribeCompany(company);
    company.Insert(Founding(adminPassword));
    try {
        session.ConnectToCompany(company.Comp_Id);
        Fill(*session.Connection, delegatePassword);
        if (!session.authenticate(AdminLogin, adminPassword))
            throw Exception("The administrator of the demo company cannot log in");
        WriteHistory(session);
    } catch (const std::exception&) {
        company.DeleteCompany(true);
        throw;
    }
    return company.Comp_Id;
}

void Demo::Dress(Tu_session& session, int companyId)
{
    TBC_company company(*session.MConnection, session);
    if (!company.SetcompanyInfo(companyId))
        throw Exception("The company to dress as the demo company is not there");
    DescribeCompany(company);
    company.SaveData();
    ConnectionSettings database = session.MConnection->Settings();
    database.Database = company.Comp_DataBase;
    Tconnection books(database);
    SaveBaseCurrency(books, session, Riyal);
}

QString Demo::AdminPassword()
{
    const QString file = GetSettingsDir() + "demo-passwords";
    if (!QFile::exists(file))
        return {};
    return UnprotectSecret(ReadWholeFile(file)).value_or(QString()).split(' ').value(0);
}

void Demo::LogIn(Tu_session& session, int company, const QString& user, const QString& password,
                 const QString& language)
{
    // What refuses the login speaks the language that the user asked for.
    session.SetLang_Code(language);
    if (!session.CheckAccountServer(session.Server()))
        session.Refuse(StartRefused, session.Text(4160_tag) + ": " + session.Server());
    session.ConnectToAccountM();
    if (company == 0)
        company = session.MConnection->RunSelect("select min(Comp_Id) from company", 0);
    if (company == 0)
        session.Refuse(StartRefused, 9963_tag);
    if (!session.ConnectToCompany(company))
        session.Refuse(StartRefused, session.Text(8146_tag) + ": " + QString::number(company));
    if (!session.authenticate(user.isEmpty() ? AdminLogin : user, user.isEmpty() ? AdminPassword() : password))
        session.Refuse(StartRefused, 2909_tag);
    session.SetLang_Code(language);
}
