// Eight processes save bills and receipts into one company at once, each as a delegate on a device of its own.
#include "accounts/vouchers/Bond.h"
#include "support/SavedBillTest.h"
#include "support/core/ChildProcess.h"

#include <QDeadlineTimer>
#include <atomic>
#include <future>
#include <thread>

using namespace Template;

namespace {

constexpr int Processes = 8, Rounds = 6;
constexpr double OilPrice = 12, RicePrice = 6, Paid = 5;

class ConcurrentSaves : public SavedBillTest
{
};

// Arguments: the client, its account and its link, then oil and rice, each with its base unit.
const ChildWork SellAndCollect("sell-and-collect", [](const QStringList& arguments) {
    const auto number = [&](int index) { return arguments.at(index).toInt(); };
    Tu_session own({.AppDir = ProgramFolder()});
    own.ConnectToCompany(SessionTest::CompanyId);
    own.authenticate(SessionTest::AdminName, SessionTest::AdminPassword);
    TestCompany company(*own.Connection);
    company.Session = &own;
    const TestMaterial oil{number(3), {number(4)}}, rice{number(5), {number(6)}};
    // Half of them take the materials in the other order, so that their locks cross if nothing orders them.
    const bool oilFirst = ChildWork::Index() % 2 == 0;
    for (int round = 0; round < Rounds; ++round) {
        const auto bill = company.NewBill(SalesBill, number(0),
                                          oilFirst ? QList<LineSpec>{{oil, 1, OilPrice}, {rice, 1, RicePrice}}
                                                   : QList<LineSpec>{{rice, 1, RicePrice}, {oil, 1, OilPrice}});
        if (!bill->SaveData())
            throw Exception("A bill was refused");
        TBC_Bond receipt(own);
        receipt.Clear();
        receipt.SetBond_Type_ID(Receipt);
        receipt.Acc_moneymovesList.Add({.FMM_Acc_Id = number(1), .FMM_Val = -Paid, .FClient_accid = number(2)});
        receipt.Acc_moneymovesList.Add({Cash, Paid});
        if (!receipt.SaveData())
            throw Exception("A receipt was refused");
    }
});

}  // namespace

TEST_F(ConcurrentSaves, NoNumberTwiceAndNoStockLost)
{
    BuyStock();
    SellAndCollect.RunAtOnce(Processes,
                             {QString::number(client.Id), QString::number(client.Account),
                              QString::number(client.AccountLink), QString::number(oil.Id), QString::number(oil.Unit()),
                              QString::number(rice.Id), QString::number(rice.Unit())});

    constexpr int Documents = Processes * Rounds;
    EXPECT_EQ(company.Count("bill", Sql("Bill_Type_ID = {}", SalesBill)), Documents);
    EXPECT_EQ(Db.RunSelect(Sql("select count(distinct bill_tid) from bill where Bill_Type_ID = {}", SalesBill), 0),
              Documents);
    EXPECT_EQ(Db.RunSelect(Sql("select count(distinct Bn_Origin) from acc_bonds where Bond_Type_ID = {}", Receipt), 0),
              Documents);
    EXPECT_EQ(company.Stock(oil), 100 - Documents);
    EXPECT_EQ(company.Stock(rice), 50 - Documents);
    EXPECT_THAT(company.Balance(client.Account), IsAmount(Documents * (OilPrice + RicePrice - Paid)));
    EXPECT_THAT(company.Balance(Cash), IsAmount(Documents * Paid));
}

// Another writer holds the client's account and then asks for the books, which the save holds while it waits for that
// account: the server gives up the lighter of the two, the save, which then runs again and is written once.
TEST_F(ConcurrentSaves, ADeadlockedSaveRunsAgain)
{
    ExpectDatabaseError(DatabaseErrorCode::Deadlock);
    BuyStock();
    Db.Execute("create table crossing_weight (weight_id int primary key)");
    const auto dropWeight = qScopeGuard([&] { Db.Execute("drop table crossing_weight"); });
    int deadlocks = 0;
    const auto logged = session.Connection->OnError;
    const auto restore = qScopeGuard([&] { session.Connection->OnError = logged; });
    session.Connection->OnError = [&](const EDatabaseError& error) {
        deadlocks += error.Code == DatabaseErrorCode::Deadlock;
    };

    const qint64 saver = session.Connection->ServerThreadId();
    std::promise<void> holdsAccount;
    auto otherWriter = std::async(std::launch::async, [&, settings = Db.Settings()] {
        bool held = false;
        const auto release = qScopeGuard([&] {
            if (!held)
                holdsAccount.set_value();
        });
        Tconnection other(settings);
        Transaction transaction(other);
        other.Execute(R"(insert into crossing_weight
                         with recursive n(i) as (select 1 union all select i + 1 from n where i < 999)
                         select i from n)");
        other.Query(Sql("select Acc_Id from acc_account where Acc_Id = {} for update", client.Account));
        held = true;
        holdsAccount.set_value();
        // Until the save waits for the account: its lock wait, or the statement that waits, is seen.
        for (int wait = 0;
             wait < 300 && !other.CheckIfQueryHaveResult(Sql(R"(select 1 from information_schema.innodb_trx
                                 where trx_mysql_thread_id = {} and trx_state = 'LOCK WAIT'
                                 union all
                                 select 1 from information_schema.processlist
                                 where id = {} and info like 'call acc_CountPostings%')",
                                                             saver, saver));
             ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        other.Execute("call acc_LockBooks()");
        transaction.Commit();
    });
    holdsAccount.get_future().wait();

    const auto bill = company.NewBill(SalesBill, client, {{oil, 3, OilPrice}});
    EXPECT_TRUE(bill->SaveData());
    otherWriter.get();

    EXPECT_EQ(deadlocks, 1);
    EXPECT_EQ(company.Count("bill", Sql("Bill_Type_ID = {}", SalesBill)), 1);
    EXPECT_EQ(company.Count("bill", Sql("Bill_ID = {} and bill_tid = {}", bill->bill_id, bill->bill_tid())), 1);
    EXPECT_EQ(company.Stock(oil), 97);
    EXPECT_THAT(company.Balance(client.Account), IsAmount(3 * OilPrice));
    EXPECT_EQ(Db.RunSelect("select count(*) from crossing_weight", 0), 999);
}

// A save that has lost to others again and again, as saves through the nodes of a cluster do, claims the books: while
// its claim holds, the other saves wait for it, and are undone before they write anything when it outlasts their
// wait; the claimant's own save goes through and ends the claim. A claim whose device is gone holds nobody up beyond
// its two seconds.
TEST_F(ConcurrentSaves, ASaveWaitsForTheClaimOfAnotherDevice)
{
    ExpectDatabaseError(DatabaseErrorCode::Deadlock);
    BuyStock();
    // A claim given back or ended by its save leaves neither of its columns behind.
    const auto claims = [&] {
        return Db.RunSelect("select count(*) from books_lock where books_claim is not null "
                            "or books_claim_until is not null",
                            0);
    };
    std::atomic<int> conflicts = 0;
    const auto logged = session.Connection->OnError;
    const auto restore = qScopeGuard([&] { session.Connection->OnError = logged; });
    session.Connection->OnError = [&](const EDatabaseError& error) {
        conflicts += error.Code == DatabaseErrorCode::Deadlock;
    };

    {
        SCOPED_TRACE("a claim that its device renews, then gives back");
        Tconnection other(Db.Settings());
        other.Execute("call acc_ClaimBooks('other-device')");
        const auto bill = company.NewBill(SalesBill, client, {{oil, 1, OilPrice}});
        auto saving = std::async(std::launch::async, [&] { return bill->SaveData(); });
        const QDeadlineTimer deadline(std::chrono::seconds(30));
        while (conflicts < 1 && !deadline.hasExpired()) {
            other.Execute("call acc_ClaimBooks('other-device')");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_GE(conflicts, 1);
        EXPECT_EQ(company.Count("bill", Sql("Bill_Type_ID = {}", SalesBill)), 0);
        other.Execute("call acc_ReleaseBooks('other-device')");
        EXPECT_TRUE(saving.get());
        EXPECT_EQ(company.Count("bill", Sql("Bill_Type_ID = {}", SalesBill)), 1);
        EXPECT_EQ(claims(), 0);
    }
    {
        SCOPED_TRACE("the claim of a device that is gone");
        Tconnection(Db.Settings()).Execute("call acc_ClaimBooks('gone-device')");
        const auto bill = company.NewBill(SalesBill, client, {{oil, 1, OilPrice}});
        EXPECT_TRUE(bill->SaveData());
        EXPECT_EQ(company.Count("bill", Sql("Bill_Type_ID = {}", SalesBill)), 2);
    }
    {
        SCOPED_TRACE("the claimant goes first, and its save ends the claim");
        session.Connection->Execute("call acc_ClaimBooks('this-device')");
        Tconnection other(Db.Settings());
        {
            Transaction transaction(other);
            EXPECT_THROW(other.Execute("call acc_LockBooks()"), EDatabaseError);
        }
        const auto bill = company.NewBill(SalesBill, client, {{oil, 1, OilPrice}});
        EXPECT_TRUE(bill->SaveData());
        EXPECT_EQ(claims(), 0);
        Transaction transaction(other);
        other.Execute("call acc_LockBooks()");
        transaction.Commit();
        session.Connection->Execute("call acc_ReleaseBooks('this-device')");
    }
    EXPECT_EQ(company.Stock(oil), 97);
}
