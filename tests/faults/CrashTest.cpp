// The program, or the database server, dies in the middle of a delegate's saves. After a restart the books are right,
// every bill has its visit event and no event lacks its bill, and the visit that was open reopens and takes more.
#include "app/documents/bills/BillDocument.h"
#include "app/home/Today.h"
#include "app/start/Login.h"
#include "app/visits/DelegateVisit.h"
#include "support/Books.h"
#include "support/app/AppTest.h"
#include "support/core/ChildProcess.h"

#include <QRandomGenerator>
#include <QThread>

namespace {

constexpr int Client = 1, Material = 1;
constexpr int EnoughBills = 400;

// Arguments: the delegate's password and how many bills to save. Each bill sells one of the material in cash.
const ChildWork SaveInAVisit("save-in-a-visit", [](const QStringList& arguments) {
    // The parent has written the settings that name its server.
    TDataModule1 app(SessionSetup{.AppDir = ProgramFolder()});
    app.SelectLanguage(0);
    OpenCompany(app, CompanyDatabaseTest::CompanyId);
    if (LoginUser(app, Demo::DelegateLogin, arguments.at(0)).Outcome != LoginOutcome::LoggedIn)
        throw Exception("The delegate could not log in");
    TBC_DelegateVisit& visit = *app.Visit;
    if (const auto open = FindUnfinishedVisit(app.Session))
        visit.Load(open->Id);
    else if (!visit.Start(Client))
        throw Exception("The visit did not start");

    TestCompany company(*app.Session.Connection);
    company.Session = &app.Session;
    const TestMaterial material{
        Material, company.Db.SelectIds(
                      Sql("select Ut_Id from units where Ut_Mat_ID = {} order by UT_Order, Ut_Id limit 1", Material))};
    for (int count = 0; count < arguments.at(1).toInt(); ++count) {
        BillDocument bill(app, Template::SalesBill, true);
        bill.Bill.SetClient(Client, 0, {.CheckCLientValidation = false});
        bill.Bill.Setpay_type(true);
        company.AddLine(bill.Bill, {material, 1, 10});
        if (!bill.Save())
            throw Exception("A bill was refused");
    }
});

class Crash : public AppTest
{
protected:
    Crash() { FStockBefore = company.Stock(Material); }

    std::unique_ptr<QProcess> StartSaving(int bills = EnoughBills)
    {
        return SaveInAVisit.Start({DelegatePassword, QString::number(bills)});
    }

    int Events() { return Db.RunSelect("select count(*) from tarvo_events", 0); }

    // Until the visit has that many bills, or a while has passed.
    void WaitForEvents(int count)
    {
        for (int wait = 0; wait < 3000 && Events() < count; ++wait)
            QThread::msleep(10);
        ASSERT_GE(Events(), count);
    }

    // The books, and every bill of the visit whole: its event, its line and its stock.
    void ExpectWholeDocuments()
    {
        ExpectSoundBooks(Db);
        const int bills =
            company.Count("bill", Sql("Bill_Type_ID = {} and Client_ID = {}", Template::SalesBill, Client));
        EXPECT_EQ(Events(), bills);
        EXPECT_EQ(Db.RunSelect(R"(select count(*) from tarvo_events
                                  where not exists (select 1 from bill where Bill_ID = eve_orgin_Id))",
                               -1),
                  0);
        EXPECT_EQ(company.Count("bill_detail", Sql("Process_Material_ID = {}", Material)) - FLinesBefore, bills);
        EXPECT_THAT(company.Stock(Material), IsAmount(FStockBefore - bills));
    }

    // A fresh start finds the open visit, and saves one more bill in it.
    void ExpectTheVisitReopens()
    {
        const auto open = FindUnfinishedVisit(session);
        ASSERT_TRUE(open.has_value());
        const int events = Events();
        EXPECT_EQ(TBC_DelegateVisit(session, open->Id).Events.size(), events);
        SaveInAVisit.RunAtOnce(1, {DelegatePassword, "1"});
        EXPECT_EQ(Events(), events + 1);
        EXPECT_EQ(FindUnfinishedVisit(session)->Id, open->Id);
        ExpectWholeDocuments();
    }

    Extended FStockBefore = 0;
    int FLinesBefore = company.Count("bill_detail", Sql("Process_Material_ID = {}", Material));
};

}  // namespace

// Each round stops it somewhere else.
constexpr int Rounds = 3;

TEST_F(Crash, TheProgramIsKilledInTheMiddleOfSaves)
{
    for (int round = 0; round < Rounds; ++round) {
        const auto saving = StartSaving();
        WaitForEvents(Events() + 3);
        QThread::msleep(QRandomGenerator::global()->bounded(1, 15));
        saving->kill();
        saving->waitForFinished();
        ExpectWholeDocuments();
    }
    ExpectTheVisitReopens();
}

TEST_F(Crash, TheServerIsKilledInTheMiddleOfSaves)
{
    ExpectDatabaseError(2006);
    ExpectDatabaseError(2013);
    for (int round = 0; round < Rounds; ++round) {
        const int before = Events();
        const auto saving = StartSaving();
        WaitForEvents(before + 3);
        QThread::msleep(QRandomGenerator::global()->bounded(1, 15));
        RestartTestServer({.Kill = true});
        ASSERT_TRUE(saving->waitForFinished(120'000)) << "the saves went on too long";
        // A save whose commit went unanswered is looked for once the server is back, and the delegate goes on saving
        // when it was stored: the saves may then end well, but only with every bill in the books.
        if (saving->exitCode() == 0) {
            EXPECT_EQ(Events(), before + EnoughBills) << "the saves ended well without all their bills";
        }
        ExpectWholeDocuments();
    }
    ExpectTheVisitReopens();
}
