// Eight processes save bills and receipts into one company at once, each as a delegate on a device of its own.
#include "accounts/AccFunctions.h"
#include "accounts/AccountProcedures.h"
#include "accounts/vouchers/Bond.h"
#include "accounts/vouchers/Undo.h"
#include "server/sync/Ptp.h"
#include "session/Dc_Functions.h"
#include "session/records/Currency.h"
#include "support/SavedBillTest.h"
#include "support/core/ChildProcess.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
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

constexpr int DayBills = 12;

// Arguments: the bill type, the client, then oil with its base unit. Half of them save on 1 October, whose "0110" of
// ddMM# is 110 and whose numbers grow into those of 11 January's "1101", on which the other half save.
const ChildWork SaveOnTwoDays("save-on-two-days", [](const QStringList& arguments) {
    const auto number = [&](int index) { return arguments.at(index).toInt(); };
    const DateTime day =
        ChildWork::Index() % 2 == 0 ? DateTime::FromDate(2027, 10, 1) : DateTime::FromDate(2027, 1, 11);
    FixedClock clock(day.At(DateTime::FromTime(9, 0)));
    Tu_session own({.AppDir = ProgramFolder()});
    own.ConnectToCompany(SessionTest::CompanyId);
    own.authenticate(SessionTest::AdminName, SessionTest::AdminPassword);
    TestCompany company(*own.Connection);
    company.Session = &own;
    const TestMaterial oil{number(2), {number(3)}};
    for (int count = 0; count < DayBills; ++count) {
        const auto bill = company.NewBill(number(0), number(1), {{oil, 1, OilPrice}});
        bill->SetMovement_Date(day);
        if (!bill->SaveData())
            throw Exception("A bill was refused");
        // A point-of-sale bill of the type between them.
        TBC_bill served(own, number(0), {.AUsePos_bill = true});
        company.AddLine(served, {oil, 1, OilPrice});
        served.SetMovement_Date(day);
        served.banklpayinfo->AddingCashPayment({}, OilPrice);
        if (!served.SaveData({.GenerateNewRid = true}))
            throw Exception("A point-of-sale bill was refused");
    }
});

}  // namespace

// Bills of a type numbered by day, saved at once on two days whose numbers meet once the first runs out of its digit.
TEST_F(ConcurrentSaves, NoDayPrefixedBillNumberTwice)
{
    BuyStock();
    const int type = company.AddBillType({.Set = "BType_idformat = 'ddMM#', BType_startbillid = 8"});
    SaveOnTwoDays.RunAtOnce(
        4, {QString::number(type), QString::number(client.Id), QString::number(oil.Id), QString::number(oil.Unit())});
    EXPECT_EQ(company.Count("bill", Sql("Bill_Type_ID = {}", type)), 4 * DayBills);
    EXPECT_EQ(Db.RunSelect(Sql("select count(distinct bill_tid) from bill where Bill_Type_ID = {}", type), 0),
              4 * DayBills);
    EXPECT_EQ(company.Stock(oil), 100 - 4 * DayBills);
    // Each day keeps to its own numbers in whatever order the saves came: 1 October's 110 grows into 11000 to 11009
    // (11010 to 11019 are 11 January's), then 110000 on; 11 January's into 110110 on.
    const auto numbers = [&](int month) {
        return Db.SelectIds(Sql("select bill_tid from bill where Bill_Type_ID = {} and month(Movement_Date) = {} "
                                "order by bill_tid",
                                type, month));
    };
    IdList october{1108, 1109}, january{11018, 11019};
    for (int running = 0; running < 2 * DayBills - 2; ++running) {
        october << (running < 10 ? 11000 + running : 110000 + running - 10);
        january << 110110 + running;
    }
    EXPECT_EQ(numbers(10), october);
    EXPECT_EQ(numbers(1), january);
    // The point-of-sale bills of the type count on from 1 over all days, each number once.
    IdList served;
    for (int running = 1; running <= 4 * DayBills; ++running)
        served << running;
    EXPECT_EQ(Db.SelectIds(Sql("select bill_tid from pos_bill where Bill_Type_ID = {} order by bill_tid", type)),
              served);
}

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

// A save that has lost to another, as saves through the nodes of a cluster do, queues for the books: while its place
// holds, the other saves and changes wait for it, and go once it is given up; the queued save's own transaction leaves
// the queue. A place whose device is gone holds nobody up beyond its two seconds.
TEST_F(ConcurrentSaves, ASaveWaitsForTheClaimOfAnotherDevice)
{
    ExpectDatabaseError(DatabaseErrorCode::Deadlock);
    BuyStock();
    const auto claims = [&] { return Db.RunSelect("select count(*) from books_queue", 0); };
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
        const QDeadlineTimer renewed(std::chrono::milliseconds(1200));
        while (!renewed.hasExpired()) {
            other.Execute("call acc_ClaimBooks('other-device')");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(saving.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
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
        Db.Execute("delete from books_queue");
        session.Connection->Execute("call acc_ClaimBooks('this-device')");
        auto otherChange = std::async(std::launch::async, [&, settings = Db.Settings()] {
            Tconnection other(settings);
            BooksTransaction transaction(other);
            const int bills = other.RunSelect(Sql("select count(*) from bill where Bill_Type_ID = {}", SalesBill), 0);
            transaction.Commit();
            return bills;
        });
        // The other change waits for the claim while it holds.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(otherChange.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
        const auto bill = company.NewBill(SalesBill, client, {{oil, 1, OilPrice}});
        EXPECT_TRUE(bill->SaveData());
        EXPECT_EQ(claims(), 0);
        EXPECT_EQ(otherChange.get(), 3);
        session.Connection->Execute("call acc_ReleaseBooks('this-device')");
    }
    EXPECT_EQ(conflicts, 0);
    EXPECT_EQ(company.Stock(oil), 97);
}

// While another device's save is queued for the books, every change that takes their lock waits for it, also one made
// inside a transaction that is open already, and goes once the place is given up: none is refused.
TEST_F(ConcurrentSaves, EveryChangeWaitsForTheSavesQueuedBeforeIt)
{
    const int dollar = company.AddCurrency({.Name = "USD", .Rate = 100});
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"a day's rate of a currency", [&] { session.AccFunctions->UpdateCurrBulletin(dollar, 120, Today()); }},
        {"the account domains after an import", [&] { RebuildAccountDomains(*session.Connection, false); }},
        {"a key for a card of a company whose cards are replicated",
         [&] {
             session.Ptp->PtpEnabled = true;
             session.Ptp->SyncCard_count = 1;
             const auto replicatedNoMore = qScopeGuard([&] { session.Ptp->PtpEnabled = false; });
             EXPECT_GT(session.Functions->GetIdForMultiBranches({.Fieldname = "Client_ID", .tablename = "client"}), 0);
         }},
        {"a change inside an open transaction",
         [&] {
             Transaction outer(*session.Connection);
             company.Insert("currency_bulletin",
                            Sql("cb_curid = {}, cb_Sdate = '2024-01-01', cb_CurEqaul = 90", dollar));
             BooksTransaction inner(*session.Connection);
             inner.Commit();
             outer.Commit();
         }},
        {"the delete of a currency",
         [&] {
             TDC_currency currency(*session.Connection, session);
             currency.SetCurInfo(dollar);
             currency.Delete_currency();
         }},
    };
    Tconnection other(Db.Settings());
    for (const auto& [change, make] : changes) {
        SCOPED_TRACE(change);
        QElapsedTimer clock;
        clock.start();
        other.Execute("call acc_ClaimBooks('other-device')");
        qint64 renewedAt = 0, longestLapse = 0;
        auto making = std::async(std::launch::async, make);
        // Renewed over and over, as the places of many devices are between them: a renewal that comes while the change
        // reads the queue is no place from a clock that is ahead.
        for (const QDeadlineTimer renewing(std::chrono::milliseconds(900));
             !renewing.hasExpired() && making.wait_for(std::chrono::milliseconds(1)) == std::future_status::timeout;) {
            const qint64 sent = clock.elapsed();
            other.Execute("call acc_ClaimBooks('other-device')");
            longestLapse = std::max(longestLapse, clock.elapsed() - std::exchange(renewedAt, sent));
        }
        const bool waiting = making.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
        longestLapse = std::max(longestLapse, clock.elapsed() - renewedAt);
        // Unless this program stood still for as long as a place lasts, which lets it run out as a device that is gone.
        EXPECT_TRUE(waiting || longestLapse > 1800) << "the change went while the place held";
        other.Execute("call acc_ReleaseBooks('other-device')");
        EXPECT_NO_THROW(making.get());
    }
    EXPECT_EQ(Db.RunSelect(Sql("select count(*) from currency where Cur_id = {}", dollar), -1), 0);
}

// A place in the queue is reckoned by the server's clock, not by the moment a session was told to stand at, and one
// that would end later than a place taken now was written by a clock that is ahead: it holds nobody up.
TEST_F(ConcurrentSaves, AClaimFromAClockAheadHoldsNobodyUp)
{
    BuyStock();
    const auto save = [&] {
        const auto bill = company.NewBill(SalesBill, client, {{oil, 1, OilPrice}});
        EXPECT_TRUE(bill->SaveData());
    };
    Tconnection ahead(Db.Settings());
    ahead.Execute("set timestamp = unix_timestamp() + 3600; call acc_ClaimBooks('an-hour-ahead')");
    save();
    save();
    // Taken by the server's clock, and as long as any other.
    EXPECT_EQ(Db.RunSelect("select concat(round(timestampdiff(microsecond, queue_since, queue_until) / 1e6), ' ', "
                           "abs(timestampdiff(second, utc_timestamp(), queue_since)) < 60) "
                           "from books_queue where queue_ticket = 'an-hour-ahead'",
                           ""),
              "2 1");
    Db.Execute(R"(insert into books_queue (queue_ticket, queue_since, queue_until)
                  values ('a-clock-ahead', utc_timestamp(6), utc_timestamp(6) + interval 1 hour))");
    ahead.Execute("call acc_ClaimBooks('an-hour-ahead')");
    EXPECT_EQ(
        Db.RunSelect("select group_concat(queue_ticket) from books_queue where acc_BooksClaimHolds(queue_until)", ""),
        "an-hour-ahead");
    ahead.Execute("call acc_ReleaseBooks('an-hour-ahead')");
    save();
    EXPECT_EQ(company.Count("bill", Sql("Bill_Type_ID = {}", SalesBill)), 3);
}

// The saves queued for the books go in the order in which they came to wait: a save that lost waits for the place
// taken before its own, and not for one taken after it.
TEST_F(ConcurrentSaves, AQueuedSaveGoesBeforeThoseQueuedAfterIt)
{
    ExpectDatabaseError(DatabaseErrorCode::Deadlock);
    BuyStock();
    Tconnection first(Db.Settings()), later(Db.Settings());
    const auto renew = [&](Tconnection& device, const char* place) {
        device.Execute(Sql("call acc_ClaimBooks({})", QString(place)));
    };
    const auto places = [&] { return Db.RunSelect("select count(*) from books_queue", 0); };
    renew(first, "first");
    // A deadlock in one statement after another, until one strikes inside a try of the save, which then queues.
    const auto bill = company.NewBill(SalesBill, client, {{oil, 1, OilPrice}});
    auto saving = std::async(std::launch::async, [&] {
        for (int nth = 1; nth < 200; ++nth) {
            session.Connection->FailStatement(nth, Tconnection::Fault::Deadlock);
            bool saved = false;
            try {
                saved = bill->SaveData();
            } catch (const Exception&) {
            }
            const bool struck = session.Connection->FaultStruck();
            session.Connection->FailStatement(0);
            if (saved || !struck)
                return saved;
        }
        return false;
    });
    const QDeadlineTimer queued(std::chrono::seconds(30));
    while (places() < 2 && !queued.hasExpired()) {
        renew(first, "first");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(places(), 2);
    renew(later, "later");
    for (const QDeadlineTimer held(std::chrono::milliseconds(700)); !held.hasExpired();) {
        renew(first, "first");
        renew(later, "later");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(saving.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    first.Execute("call acc_ReleaseBooks('first')");
    const QDeadlineTimer done(std::chrono::seconds(4));
    while (saving.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout && !done.hasExpired())
        renew(later, "later");
    ASSERT_EQ(saving.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_TRUE(saving.get());
    EXPECT_EQ(Db.RunSelect("select group_concat(queue_ticket) from books_queue", ""), "later");
    later.Execute("call acc_ReleaseBooks('later')");
    EXPECT_EQ(company.Stock(oil), 99);
}

// A renewed place keeps its turn; one that ran out, which the others went on without, goes to the end of the queue.
TEST_F(ConcurrentSaves, APlaceThatRanOutGoesToTheEnd)
{
    Db.Execute(R"(insert into books_queue (queue_ticket, queue_since, queue_until)
                  values ('ran-out', utc_timestamp(6) - interval 10 second, utc_timestamp(6) - interval 8 second),
                         ('holds', utc_timestamp(6) - interval 10 second, utc_timestamp(6) + interval 1 second))");
    Tconnection(Db.Settings()).Execute("call acc_ClaimBooks('ran-out'); call acc_ClaimBooks('holds')");
    EXPECT_EQ(Db.RunSelect("select group_concat(queue_ticket order by queue_since) from books_queue "
                           "where acc_BooksClaimHolds(queue_until)",
                           ""),
              "holds,ran-out");
    EXPECT_EQ(
        Db.RunSelect("select count(*) from books_queue where queue_since > utc_timestamp(6) - interval 5 second", -1),
        1);
}

// A queued save whose turn comes after a wait begins its try with its place renewed: the others behind it wait through
// the try, and do not undo it.
TEST_F(ConcurrentSaves, AQueuedSaveBeginsItsTryWithItsPlaceRenewed)
{
    int tries = 0;
    bool heldThroughTheTry = false;
    Tconnection& connection = *session.Connection;
    WriteWhole(session, [&] {
        if (++tries == 1) {
            // A save ahead whose place ends a little before the second renewal of this one.
            connection.Execute(R"(insert into books_queue (queue_ticket, queue_since, queue_until)
                                  values ('ahead', acc_BooksNow() - interval 1 second,
                                          acc_BooksNow() + interval 1800000 microsecond))");
            throw EDatabaseError("Deadlock found when trying to get lock", DatabaseErrorCode::Deadlock);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1600));
        heldThroughTheTry = connection.RunSelect("select exists (select 1 from books_queue "
                                                 "where queue_ticket = @acc_books_claim "
                                                 "and acc_BooksClaimHolds(queue_until))",
                                                 false);
    });
    EXPECT_EQ(tries, 2);
    EXPECT_TRUE(heldThroughTheTry);
    EXPECT_EQ(Db.RunSelect("select count(*) from books_queue where queue_ticket <> 'ahead'", -1), 0);
}
