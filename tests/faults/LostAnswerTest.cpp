// A save whose commit goes unanswered, because the link drops or the server hangs at that moment, is reported as what
// became of it: saved, with its number, when the server stored it, and not saved when it did not, and saving it again
// never stores it twice. A save that gets no answer at all is reported within its bound, while a long report keeps
// its own.
#include "accounts/papers/MultiPaper.h"
#include "accounts/papers/PaperNote.h"
#include "accounts/vouchers/Bond.h"
#include "accounts/vouchers/Undo.h"
#include "catalogue/Client.h"
#include "catalogue/Material.h"
#include "support/SavedBillTest.h"
#include "support/core/CommitRelay.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <csignal>
#include <future>
#include <map>
#include <thread>

using namespace Template;

namespace {

using Fault = CommitRelay::Fault;

// A document as the person left it before pressing save, and how it is found in the books.
struct Document
{
    std::function<bool()> Save;
    std::function<int()> Number;  // what the person is shown of it once it is saved
    Sql Stored;                   // counts the rows of the document itself
    Sql StoredNumber;             // its number as stored
};

class LostAnswer : public SavedBillTest
{
protected:
    LostAnswer()
    {
        // The client meets the link that the relay cut.
        ExpectDatabaseError(DatabaseErrorCode::ConnectionLost);
        ExpectDatabaseError(DatabaseErrorCode::ServerGone);
        session.Connection->SetPort(relay.Port());
    }
    ~LostAnswer() override { session.Connection->SetPort(TestServer().Port); }

    std::shared_ptr<TBC_Bond> Voucher(int type, QList<std::pair<int, double>> lines)
    {
        auto voucher = std::make_shared<TBC_Bond>(session);
        voucher->Clear();
        voucher->SetBond_Type_ID(type);
        for (const auto& [account, value] : lines)
            voucher->Acc_moneymovesList.Add({.FMM_Acc_Id = account,
                                             .FMM_Val = value,
                                             .FClient_accid = account == client.Account ? client.AccountLink : 0});
        return voucher;
    }

    Document Of(const std::shared_ptr<TBC_Bond>& voucher)
    {
        return {[voucher] { return voucher->SaveData(); }, [voucher] { return int(voucher->Bn_Origin); },
                Sql("select count(*) from acc_bonds where bn_uuid = {}", voucher->bn_uuid),
                Sql("select Bn_Origin from acc_bonds where bn_uuid = {}", voucher->bn_uuid)};
    }

    // Each kind that a device saves.
    std::vector<std::pair<const char*, std::function<Document()>>> Kinds()
    {
        return {
            {"bill",
             [this] {
                 std::shared_ptr<TBC_bill> bill = company.NewBill(SalesBill, client, {{oil, 2, 12.5}});
                 bill->SetPayment_Val(10);
                 return Document{[bill] { return bill->SaveData(); }, [bill] { return int(bill->bill_tid()); },
                                 Sql("select count(*) from bill where bill_uuid = {}", bill->bill_uuid),
                                 Sql("select bill_tid from bill where bill_uuid = {}", bill->bill_uuid)};
             }},
            {"point-of-sale bill",
             [this] {
                 auto bill = std::make_shared<TBC_bill>(session, SalesBill, BillSetup{.AUsePos_bill = true});
                 company.AddLine(*bill, {oil, 2, 12.5});
                 bill->banklpayinfo->AddingCashPayment({}, 25);
                 return Document{[bill] { return bill->SaveData({.GenerateNewRid = true}); },
                                 [bill] { return int(bill->bill_tid()); },
                                 Sql("select count(*) from pos_bill where bill_uuid = {}", bill->bill_uuid),
                                 Sql("select bill_tid from pos_bill where bill_uuid = {}", bill->bill_uuid)};
             }},
            {"receipt",
             [this] {
                 return Of(Voucher(Receipt, {{client.Account, -40}, {Cash, 40}}));
             }},
            {"payment",
             [this] {
                 return Of(Voucher(Payment, {{supplier.Account, 25}, {Cash, -25}}));
             }},
            {"journal entry",
             [this] {
                 return Of(Voucher(JournalEntry, {{Bank, 60}, {Cash, -60}}));
             }},
            {"cheque",
             [this] {
                 auto cheque = NewCheque(session, client);
                 return Document{[cheque] { return cheque->SaveData(); }, [cheque] { return int(cheque->pn_tid); },
                                 Sql("select count(*) from paper_note where pn_uuid = {}", cheque->pn_uuid()),
                                 Sql("select pn_tid from paper_note where pn_uuid = {}", cheque->pn_uuid())};
             }},
        };
    }

    int Stored(const Document& document) { return Db.RunSelect(document.Stored, -1); }

    // The commit is answered to nobody, and no server answers the question whether it was stored: the code it raised.
    int SaveNotKnown(const std::function<bool()>& save)
    {
        relay.Arm(Fault::CutAnswer, [&] { relay.SendNewLinksTo({1}); });
        int code = 0;
        try {
            code = RefusalCode([&] { save(); });
        } catch (const EDatabaseError& error) {
            code = error.Code;
        }
        relay.SendNewLinksTo({TestServer().Port});
        return code;
    }

    CommitRelay relay{TestServer().Port};
};

}  // namespace

TEST_F(LostAnswer, ASaveWhoseCommitIsCutOffIsReportedAsWhatBecameOfIt)
{
    BuyStock();
    for (const auto& [kind, make] : Kinds()) {
        SCOPED_TRACE(kind);
        // The server committed, and only its answer was lost.
        Document document = make();
        relay.Arm(Fault::CutAnswer);
        EXPECT_TRUE(document.Save());
        EXPECT_TRUE(relay.Struck());
        EXPECT_EQ(Stored(document), 1);
        EXPECT_GT(document.Number(), 0);
        const int number = document.Number();
        EXPECT_TRUE(document.Save()) << "saving again";
        EXPECT_EQ(Stored(document), 1) << "saved twice";
        EXPECT_EQ(document.Number(), number);

        // The commit never reached the server.
        document = make();
        relay.Arm(Fault::CutCommit);
        EXPECT_REFUSED(document.Save(), DatabaseErrorCode::CommitNotStored);
        EXPECT_TRUE(relay.Struck());
        EXPECT_EQ(Stored(document), 0);
        EXPECT_TRUE(document.Save()) << "saving again";
        EXPECT_EQ(Stored(document), 1);
    }
}

TEST_F(LostAnswer, ASaveThatGetsNoAnswerIsReportedWithinItsBound)
{
    constexpr int Bound = 2000, Look = 4000, Opening = 5000, Slack = 3000;
    const int before = SaveAnswerMilliseconds.exchange(Bound);
    const qint64 server = TestServerProcessId();
    const auto restore = qScopeGuard([&] {
        ContinueProcess(server);
        SaveAnswerMilliseconds = before;
    });
    BuyStock();
    const auto bill = company.NewBill(SalesBill, client, {{oil, 1, 12}});
    const Sql stored = Sql("select count(*) from bill where bill_uuid = {}", bill->bill_uuid);

    // The answer of the commit never comes: the save is looked for once its bound has passed.
    relay.Arm(Fault::HoldAnswer);
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(bill->SaveData());
    EXPECT_GE(took.elapsed(), Bound);
    EXPECT_LT(took.elapsed(), Bound + Look + Slack);
    EXPECT_EQ(Db.RunSelect(stored, -1), 1);

    // A long report on the same connection keeps the time-out that the connection opened with.
    took.start();
    EXPECT_EQ(session.Connection->RunSelect(Sql("select sleep({})", 1.5 * Bound / 1000), -1), 0);
    EXPECT_GE(took.elapsed(), 1.5 * Bound);

    // The server hangs once it has committed: whether it stored the save cannot be found out in time, and saving
    // again once it goes on stores no second bill.
    const auto another = company.NewBill(SalesBill, client, {{rice, 1, 6}});
    relay.Arm(Fault::HoldAnswer, [&] { StopProcess(server); });
    took.start();
    EXPECT_REFUSED(another->SaveData(), DatabaseErrorCode::CommitUnknown);
    EXPECT_LT(took.elapsed(), Bound + Look + Opening + Slack);
    EXPECT_EQ(another->bill_id, 0);
    ContinueProcess(server);
    EXPECT_TRUE(another->SaveData());
    EXPECT_EQ(Db.RunSelect(Sql("select count(*) from bill where bill_uuid = {}", another->bill_uuid), -1), 1);

    // The server hangs in the middle of a save: nothing is stored, and the save is reported within its bound.
    const auto third = company.NewBill(SalesBill, client, {{rice, 2, 6}});
    took.start();
    int code = 0;
    try {
        third->SaveData({.AlsoWrite = [&] { StopProcess(server); }});
    } catch (const EDatabaseError& error) {
        code = error.Code;
    }
    EXPECT_EQ(code, DatabaseErrorCode::ConnectionLost);
    EXPECT_LT(took.elapsed(), Bound + Slack);
    ContinueProcess(server);
    EXPECT_EQ(Db.RunSelect(Sql("select count(*) from bill where bill_uuid = {}", third->bill_uuid), -1), 0);
}

// A link that has been idle for half a minute is tried with a ping before it is used, and a server that hangs does not
// hold that ping longer than its own bound: the statement fails within seconds, as the opening of a new link does.
TEST_F(LostAnswer, AnIdleLinkToAServerThatHangsIsGivenUpWithinSeconds)
{
    constexpr auto Idle = std::chrono::seconds(31);
    constexpr int Ping = 5000, Opening = 5000, Slack = 3000;
    ExpectDatabaseError("handshake");
    const qint64 server = TestServerProcessId();
    const auto goOn = qScopeGuard([&] { ContinueProcess(server); });
    Tconnection& link = *session.Connection;
    ASSERT_EQ(link.RunSelect("select 1", 0), 1);
    std::this_thread::sleep_for(Idle);
    StopProcess(server);
    QElapsedTimer took;
    took.start();
    auto asked = std::async(std::launch::async, [&] { return link.RunCommand("do 1"); });
    if (asked.wait_for(std::chrono::milliseconds(Ping + Opening + Slack)) != std::future_status::ready)
        ADD_FAILURE() << "the ping waited for the server";
    ContinueProcess(server);
    EXPECT_FALSE(asked.get());
    EXPECT_LT(took.elapsed(), Ping + Opening + Slack);
}

// A save queued for the books' lock waits for its turn before its transaction opens: a server that hangs meanwhile is
// reported within the same bound.
TEST_F(LostAnswer, AQueuedSaveWhoseServerHangsIsReportedWithinItsBound)
{
    constexpr int Bound = 2000, Slack = 3000;
    ExpectDatabaseError(DatabaseErrorCode::ConnectionLost);
    const int before = SaveAnswerMilliseconds.exchange(Bound);
    const qint64 server = TestServerProcessId();
    const auto restore = qScopeGuard([&] {
        ContinueProcess(server);
        SaveAnswerMilliseconds = before;
    });
    const auto places = [&] { return Db.RunSelect("select count(*) from books_queue", 0); };
    // One connection answers one thread at a time: the count waits until the other device's place is written.
    std::atomic<bool> ahead = false;
    auto saving = std::async(std::launch::async, [&] {
        bool first = true;
        WriteWhole(session, [&] {
            if (std::exchange(first, false)) {
                // Another device's save goes first: this one waits for its turn.
                Db.Execute(R"(insert into books_queue (queue_ticket, queue_since, queue_until)
                              values ('ahead', acc_BooksNow(), acc_BooksNow() + interval 2 second))");
                ahead = true;
                throw EDatabaseError("Deadlock found when trying to get lock", DatabaseErrorCode::Deadlock);
            }
        });
    });
    const QDeadlineTimer queued(std::chrono::seconds(10));
    while (!ahead && !queued.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    while (ahead && places() < 2 && !queued.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(places(), 2);
    StopProcess(server);
    QElapsedTimer took;
    took.start();
    if (saving.wait_for(std::chrono::milliseconds(Bound + Slack)) != std::future_status::ready)
        ADD_FAILURE() << "the queued save waited for the server";
    ContinueProcess(server);
    EXPECT_THROW(saving.get(), EDatabaseError);
    EXPECT_LT(took.elapsed(), Bound + Slack);
}

// A new client's card whose save could not be found out is one card when saved again, whether the lost commit was
// stored or not; saved again after a commit that was stored, it keeps the one account that it made.
TEST_F(LostAnswer, AClientCardSavedAgainAfterItsCommitWentUnansweredIsStoredOnce)
{
    constexpr int Bound = 2000;
    const int before = SaveAnswerMilliseconds.exchange(Bound);
    const qint64 server = TestServerProcessId();
    const auto restore = qScopeGuard([&] {
        ContinueProcess(server);
        SaveAnswerMilliseconds = before;
    });
    for (const Fault fault : {Fault::HoldAnswer, Fault::CutCommit}) {
        SCOPED_TRACE(int(fault));
        TBC_Client card(session);
        card.Clear();
        card.Client_Name = fault == Fault::HoldAnswer ? "Noor market" : "Rami grocery";
        const Sql cards("select count(*) from client where client_uuid = {}", card.client_uuid);
        const Sql accounts("select count(*) from acc_account where Acc_Name = {}", card.Client_Name);
        if (fault == Fault::HoldAnswer)
            relay.Arm(fault, [&] { StopProcess(server); });
        else
            relay.Arm(fault);
        int code = 0;
        try {
            card.SaveData();
        } catch (const EDatabaseError& error) {
            code = error.Code;
        }
        ContinueProcess(server);
        EXPECT_EQ(code,
                  fault == Fault::HoldAnswer ? DatabaseErrorCode::CommitUnknown : DatabaseErrorCode::CommitNotStored);
        EXPECT_EQ(card.Client_ID, 0);
        EXPECT_EQ(Db.RunSelect(cards, -1), fault == Fault::HoldAnswer ? 1 : 0);
        card.Client_Job = "Grocer";
        ASSERT_TRUE(card.SaveData()) << "saving again";
        EXPECT_EQ(Db.RunSelect(cards, -1), 1) << "saved twice";
        EXPECT_EQ(Db.RunSelect(accounts, -1), 1);
        EXPECT_EQ(Db.RunSelect(Sql("select count(*) from client_accs where Client_Id = {}", card.Client_ID), -1), 1);
        EXPECT_EQ(Db.RunSelect(Sql("select Client_Job from client where Client_ID = {}", card.Client_ID), ""),
                  "Grocer");
        EXPECT_EQ(Db.RunSelect(Sql("select Client_Acc_ID from client where Client_ID = {}", card.Client_ID), 0),
                  card.Client_Acc_ID);
    }
}

// So is a new item's card, with its units, whether its uuid was made when the card was cleared or is left to the save.
TEST_F(LostAnswer, AnItemCardSavedAgainAfterItsCommitWentUnansweredIsStoredOnce)
{
    constexpr int Bound = 2000;
    const int before = SaveAnswerMilliseconds.exchange(Bound);
    const qint64 server = TestServerProcessId();
    const auto restore = qScopeGuard([&] {
        ContinueProcess(server);
        SaveAnswerMilliseconds = before;
    });
    struct Case
    {
        Fault Kind;
        bool UuidLeftToTheSave;
        const char* Name;
    };
    for (const Case& which : {Case{Fault::HoldAnswer, false, "Green tea"}, Case{Fault::HoldAnswer, true, "Black tea"},
                              Case{Fault::CutCommit, false, "White tea"}}) {
        SCOPED_TRACE(which.Name);
        TBC_material card(session);
        card.Material_Class_ID = GeneralClass;
        card.Material_Class_List = {GeneralClass};
        card.Clear(true);
        if (which.UuidLeftToTheSave)
            card.material_uuid.clear();
        card.Material_aname = which.Name;
        card.Funits.AddItem({{.Ut_Sell_Price = 2.5, .Ut_BuyPrice = 2}, 0, 0, "Bag"});
        card.Funits.AddItem({.Ut_Name = "Box", .Ut_Equal = 20});
        if (which.Kind == Fault::HoldAnswer)
            relay.Arm(which.Kind, [&] { StopProcess(server); });
        else
            relay.Arm(which.Kind);
        int code = 0;
        try {
            card.SaveData(MyInsert);
        } catch (const EDatabaseError& error) {
            code = error.Code;
        }
        ContinueProcess(server);
        const bool stored = which.Kind == Fault::HoldAnswer;
        EXPECT_EQ(code, stored ? DatabaseErrorCode::CommitUnknown : DatabaseErrorCode::CommitNotStored);
        EXPECT_EQ(card.Material_id, 0);
        const Sql cards("select count(*) from material where Material_aname = {}", QString(which.Name));
        EXPECT_EQ(Db.RunSelect(cards, -1), stored ? 1 : 0);
        card.Material_Note = "Loose leaves";
        ASSERT_TRUE(card.SaveData(MyInsert)) << "saving again";
        EXPECT_EQ(Db.RunSelect(cards, -1), 1) << "saved twice";
        EXPECT_EQ(Db.RunSelect(Sql("select count(*) from units where Ut_Mat_ID = {}", card.Material_id), -1), 2);
        EXPECT_EQ(Db.RunSelect(Sql("select Material_Note from material where Material_id = {}", card.Material_id), ""),
                  "Loose leaves");
        EXPECT_EQ(Db.RunSelect(Sql("select material_uuid from material where Material_id = {}", card.Material_id), ""),
                  card.material_uuid);
    }
}

// A save whose outcome could not be found out was stored all the same, and another person changed the document before
// it was saved again: the save made again is refused, naming the other's save, and what the other saved stays. A
// stored document opened for a change, whose save could not be found out either, is saved again over what that save
// stored, as its own.
TEST_F(LostAnswer, ASaveMadeAgainAfterItsOutcomeWasNotKnownKeepsWhatAnotherSavedMeanwhile)
{
    // No server answers here whether a save was stored, however long it is asked.
    const int look = CommitLookMilliseconds.exchange(300);
    const auto restore = qScopeGuard([&] { CommitLookMilliseconds = look; });
    SetOption("DisableEditlist", 1);
    UseEnglish();
    const int clerk = company.AddUser({.Login = "Rana"});
    Tu_session other{FreshSessionSetup()};
    other.SetLang_Code("en");
    other.ConnectToCompany(CompanyId);
    other.authenticate("Rana", company.PasswordOf(clerk));
    BuyStock();

    // One person's copy of the document.
    struct Copy
    {
        std::function<void(Extended)> Change;
        std::function<bool()> Save;
        std::function<bool()> Delete;
    };
    struct Kind
    {
        const char* Name;
        std::function<Copy()> New;                                 // of 10, in this program
        std::function<Copy(Tu_session&, int id)> OpenedForChange;  // as a person opens it
        Sql Last;                                                  // the id of the latest stored
        std::function<Sql(int id)> Value;                          // of the stored document
    };
    const auto bill = [](const std::shared_ptr<TBC_bill>& held) {
        return Copy{[held](Extended value) { held->bill_detailsList->GetItem(0).SetPrice(value); },
                    [held] { return held->SaveData(); }, [held] { return held->DelBill(); }};
    };
    const auto voucher = [](const std::shared_ptr<TBC_Bond>& held) {
        return Copy{[held](Extended value) {
                        held->Acc_moneymovesList.GetItem(0).FMM_Val = -value;
                        held->Acc_moneymovesList.GetItem(1).FMM_Val = value;
                    },
                    [held] { return held->SaveData({.Mode = held->Bn_Id != 0 ? Myedit : MyInsert}); },
                    [held] { return held->DelBond(); }};
    };
    const auto cheque = [](const std::shared_ptr<TBC_PaperNote>& held) {
        return Copy{[held](Extended value) { held->pn_value = value; }, [held] { return held->SaveData(); },
                    [held] { return held->DeletePaperNot(); }};
    };
    const std::vector<Kind> kinds{
        {"bill",
         [&] {
             return bill(company.NewBill(SalesBill, client, {{oil, 1, 10}}));
         },
         [&](Tu_session& in, int id) {
             auto held = std::make_shared<TBC_bill>(in, SalesBill);
             held->LoadBill(id);
             held->LockOnEdit = true;
             held->SetEditMode(true);
             return bill(held);
         },
         "select max(Bill_ID) from bill", [](int id) { return Sql("select Total from bill where Bill_ID = {}", id); }},
        {"receipt",
         [&] {
             return voucher(Voucher(Receipt, {{client.Account, -10}, {Cash, 10}}));
         },
         [&](Tu_session& in, int id) {
             auto held = std::make_shared<TBC_Bond>(in);
             held->LoadBond(id);
             held->LockOnEdit = true;
             held->SetEditMode(true);
             return voucher(held);
         },
         "select max(Bn_Id) from acc_bonds",
         [](int id) { return Sql("select max(MM_Val) from acc_moneymoves where MM_Bn_Id = {}", id); }},
        {"cheque",
         [&] {
             auto held = NewCheque(session, client);
             held->pn_value = 10;
             return cheque(held);
         },
         [&](Tu_session& in, int id) {
             auto held = std::make_shared<TBC_PaperNote>(in);
             held->LoadPaper(id);
             held->LockOnEdit = true;
             held->SetEditMode(true);
             return cheque(held);
         },
         "select max(pn_id) from paper_note",
         [](int id) { return Sql("select pn_value from paper_note where pn_id = {}", id); }},
    };
    const auto saveNotKnown = [&](const Copy& copy) { return SaveNotKnown(copy.Save); };
    enum class Act
    {
        Open,
        Save,
        Lost,  // a save whose outcome is not known
        Delete,
    };
    struct Step
    {
        char Who;  // A in this program, B in Rana's
        Act Does;
        int Value = 0;
        int Code = 0;
    };
    struct Order
    {
        const char* Name;
        std::vector<Step> Steps;
        Extended Left;  // the stored value at the end, -1 when deleted
    };
    constexpr int Unknown = DatabaseErrorCode::CommitUnknown, Refused = 1406;
    const Step openA{'A', Act::Open}, openB{'B', Act::Open}, deleteA{'A', Act::Delete}, deleteB{'B', Act::Delete};
    const std::vector<Order> orders{
        {"both open, A saves, B saves", {openA, openB, {'A', Act::Save, 21}, {'B', Act::Save, 22, Refused}}, 21},
        {"both open, A deletes, B saves", {openA, openB, deleteA, {'B', Act::Save, 22, Refused}}, -1},
        {"both open, A saves, B deletes", {openA, openB, {'A', Act::Save, 21}, {'B', Act::Delete, 0, Refused}}, 21},
        {"both open, both delete", {openA, openB, deleteA, {'B', Act::Delete, 0, Refused}}, -1},
        {"A's save not known, B deletes, A saves again",
         {openA, {'A', Act::Lost, 21, Unknown}, openB, deleteB, {'A', Act::Save, 23, Refused}},
         -1},
        {"A's save not known, B deletes, A deletes",
         {openA, {'A', Act::Lost, 21, Unknown}, openB, deleteB, {'A', Act::Delete, 0, Refused}},
         -1},
        {"B opened before A's save not known, B saves first",
         {openA, openB, {'A', Act::Lost, 21, Unknown}, {'B', Act::Save, 22, Refused}, {'A', Act::Save, 23}},
         23},
        {"A's save not known then confirmed, B saves, A saves",
         {openA,
          {'A', Act::Lost, 21, Unknown},
          {'A', Act::Save, 22},
          openB,
          {'B', Act::Save, 24},
          {'A', Act::Save, 25, Refused}},
         24},
        {"B saves, A deletes, A saves",
         {openA, openB, {'B', Act::Save, 22}, {'A', Act::Delete, 0, Refused}, {'A', Act::Save, 23, Refused}},
         22},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.Name);
        const Copy first = kind.New();
        ASSERT_EQ(saveNotKnown(first), DatabaseErrorCode::CommitUnknown);
        const int id = Db.RunSelect(kind.Last, 0);
        const auto value = [&] { return Db.RunSelect(kind.Value(id), Extended(-1)); };
        ASSERT_THAT(value(), IsAmount(10));
        const Copy others = kind.OpenedForChange(other, id);
        others.Change(20);
        ASSERT_TRUE(others.Save());
        EXPECT_REFUSED(first.Save(), 1406);
        EXPECT_THAT(value(), IsAmount(20)) << "the other's save was overwritten";

        const Copy own = kind.OpenedForChange(session, id);
        own.Change(30);
        ASSERT_EQ(saveNotKnown(own), DatabaseErrorCode::CommitUnknown);
        EXPECT_THAT(value(), IsAmount(30));
        own.Change(40);
        EXPECT_REFUSED(own.Save(), 0);
        EXPECT_THAT(value(), IsAmount(40));
        EXPECT_REFUSED(others.Save(), 1406);

        // A delete after a save that could not be found out: refused over another's save made since, as a save is,
        // and done over what that save itself stored.
        const Copy deleting = kind.OpenedForChange(session, id);
        deleting.Change(50);
        ASSERT_EQ(saveNotKnown(deleting), DatabaseErrorCode::CommitUnknown);
        const Copy rana = kind.OpenedForChange(other, id);
        rana.Change(60);
        ASSERT_TRUE(rana.Save());
        EXPECT_REFUSED(deleting.Delete(), 1406);
        EXPECT_THAT(value(), IsAmount(60)) << "deleted over the other's save";
        const Copy last = kind.OpenedForChange(session, id);
        last.Change(70);
        ASSERT_EQ(saveNotKnown(last), DatabaseErrorCode::CommitUnknown);
        EXPECT_REFUSED(last.Delete(), 0);
        EXPECT_THAT(value(), IsAmount(-1)) << "not deleted";

        // A new one whose save could not be found out was stored, and another deleted it since: the save made again
        // is refused, and what the other deleted does not come back.
        const Copy gone = kind.New();
        ASSERT_EQ(saveNotKnown(gone), DatabaseErrorCode::CommitUnknown);
        const int goneId = Db.RunSelect(kind.Last, 0);
        ASSERT_GT(goneId, id);
        ASSERT_TRUE(kind.OpenedForChange(other, goneId).Delete());
        EXPECT_REFUSED(gone.Save(), 1406);
        EXPECT_LT(Db.RunSelect(kind.Last, 0), goneId) << "stored anew";

        // Two people on one stored document in each order: whoever acts on it over a change or a delete of the other
        // made since it was opened is refused, and a save whose outcome was not known counts as its own.
        for (const Order& order : orders) {
            SCOPED_TRACE(order.Name);
            ASSERT_TRUE(kind.New().Save());
            const int stored = Db.RunSelect(kind.Last, 0);
            std::map<char, Copy> copies;
            for (const Step& step : order.Steps) {
                SCOPED_TRACE(std::string{step.Who} + " " + std::to_string(int(step.Does)));
                Copy& copy = copies[step.Who];
                switch (step.Does) {
                case Act::Open:
                    copy = kind.OpenedForChange(step.Who == 'A' ? session : other, stored);
                    continue;
                case Act::Save:
                    copy.Change(step.Value);
                    EXPECT_REFUSED(copy.Save(), step.Code);
                    continue;
                case Act::Lost:
                    copy.Change(step.Value);
                    EXPECT_EQ(saveNotKnown(copy), step.Code);
                    continue;
                case Act::Delete:
                    EXPECT_REFUSED(copy.Delete(), step.Code);
                    continue;
                }
            }
            EXPECT_THAT(Db.RunSelect(kind.Value(stored), Extended(-1)), IsAmount(order.Left));
        }
    }
}

// A new document whose save's outcome was not known, deleted by another since, stores nothing anew of what the change
// log leaves out when it is saved again: what the system makes of a bill (its voucher, the incoming half of an
// exchange, the reservation of a bill or of the order that it delivers) and the notes of a voucher follow their
// document, and a voucher of another kind than the ordinary one is refused as an ordinary one is.
TEST_F(LostAnswer, ASaveMadeAgainAfterADeleteByAnotherStoresNothingOfWhatTheChangeLogLeavesOutAnew)
{
    const int look = CommitLookMilliseconds.exchange(300);
    const auto restore = qScopeGuard([&] { CommitLookMilliseconds = look; });
    SetOption("DisableEditlist", 1);
    const int clerk = company.AddUser({.Login = "Rana"});
    Tu_session other{FreshSessionSetup()};
    other.ConnectToCompany(CompanyId);
    other.authenticate("Rana", company.PasswordOf(clerk));
    BuyStock();
    const int van = company.AddStore(), reserved = company.AddStore(), ordered = company.AddStore();
    const int exchange = company.AddBillType({.Like = StockOutBill, .Set = "BType_exchange = 1, BType_inbillid = 6"});
    const int reserving = company.AddBillType(
        {.Set = Sql("BType_Has_Bond = 0, BType_Has_Store = 0, btype_usestockres = 'Y', btype_stockresbtypeid = {}, "
                    "btype_stockresfrmstor = {}, btype_stockrestostor = {}",
                    TransferBill, MainStore, reserved)});
    const int order = company.Insert(
        "cust_or", Sql("Order_Type = {}, Client_accid = {}, Movement_Date = curdate()",
                       company.Insert("or_type", Sql("Ortype_IO = 1, or_useres = 'Y', or_resstorid = {}, "
                                                     "or_resbilltypeid = {}",
                                                     ordered, TransferBill)),
                       client.AccountLink));
    company.Insert("or_detail", Sql("Or_ID = {}, Process_Material_ID = {}, Unit_ID = {}, Amount = 10, Price = 12",
                                    order, oil.Id, oil.Unit()));

    struct Case
    {
        const char* Name;
        std::function<std::function<bool()>()> New;  // the save of a new one, as the person left it
        Sql Last;                                    // the id of the latest stored
        std::function<bool(int id)> Delete;          // by Rana
    };
    const auto bill = [&](int type, int party, std::function<void(TBC_bill&)> set) {
        return [&, type, party, set] {
            std::shared_ptr<TBC_bill> held = company.NewBill(type, party, {{oil, 4, 12}});
            set(*held);
            return std::function<bool()>([held] { return held->SaveData(); });
        };
    };
    const auto deleteBill = [&](int type) {
        return [&, type](int id) {
            TBC_bill held(other, type);
            held.LoadBill(id);
            return held.DelBill();
        };
    };
    const auto voucher = [&](int kind, int cheques) {
        return [&, kind, cheques] {
            std::shared_ptr<TBC_Bond> held = Voucher(Receipt, {{client.Account, -10}, {Cash, 10}});
            held->Bn_Type = kind;
            if (cheques > 0)
                held->MutiPaper->SetPaperTypeId(Cheque);
            for (int number = 1; number <= cheques; ++number) {
                TBC_PaperNote& cheque = held->MutiPaper->CreatePaperNote();
                cheque.pn_number = QString::number(800 + number);
                cheque.pn_value = 5;
                cheque.pn_fto_accid = client.Account;
                cheque.pn_Client_accid = client.AccountLink;
            }
            return std::function<bool()>([held] { return held->SaveData(); });
        };
    };
    const auto deleteVoucher = [&](int id) {
        TBC_Bond held(other);
        held.LoadBond(id);
        return held.DelBond();
    };
    const Sql lastBill("select max(Bill_ID) from bill where Bill_Orgin in (0, 1)"),
        lastVoucher("select max(Bn_Id) from acc_bonds");
    const std::vector<Case> cases{
        {"a sale and its voucher", bill(SalesBill, client.Id, [](TBC_bill& held) { held.SetPayment_Val(10); }),
         lastBill, deleteBill(SalesBill)},
        {"an exchange and its incoming half", bill(exchange, NoClient, [&](TBC_bill& held) { held.SetToStorId(van); }),
         lastBill, deleteBill(exchange)},
        {"a bill and its reservation", bill(reserving, client.Id, [](TBC_bill&) {}), lastBill, deleteBill(reserving)},
        {"a sale of an order and the order's reservation",
         bill(SalesBill, client.Id,
              [&](TBC_bill& held) {
                  held.Bill_Orgin = BillOrigin::CustomerOrder;
                  held.Bill_OrginId = order;
              }),
         lastBill, deleteBill(SalesBill)},
        {"a receipt and its cheques", voucher(VoucherHeader::OrdinaryKind, 2), lastVoucher, deleteVoucher},
        {"a voucher of another kind", voucher(2, 0), lastVoucher, deleteVoucher},
        {"a voucher of another kind and its cheques", voucher(2, 2), lastVoucher, deleteVoucher},
    };
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.Name);
        const std::function<bool()> save = kind.New();
        ASSERT_EQ(SaveNotKnown(save), DatabaseErrorCode::CommitUnknown);
        const int id = Db.RunSelect(kind.Last, 0);
        ASSERT_GT(id, 0);
        ASSERT_TRUE(kind.Delete(id));
        const QStringList deleted = Snapshot();
        const int notes = company.Count("paper_note");
        EXPECT_REFUSED(save(), 1406);
        EXPECT_LT(Db.RunSelect(kind.Last, 0), id) << "stored anew";
        EXPECT_EQ(ChangesSince(deleted), "");
        EXPECT_EQ(company.Count("paper_note"), notes);

        // One whose commit never reached the server is stored when saved again, the deletes kept beside it.
        const std::function<bool()> never = kind.New();
        relay.Arm(Fault::CutCommit);
        EXPECT_REFUSED(never(), DatabaseErrorCode::CommitNotStored);
        EXPECT_TRUE(relay.Struck());
        const int before = Db.RunSelect(kind.Last, 0);
        EXPECT_TRUE(never());
        EXPECT_GT(Db.RunSelect(kind.Last, 0), before);
    }
}

// A number taken by a save whose commit never reached the server is given again, once: the next save of the type,
// made the day after on a document of the same day, takes it, and the save made again takes the one after it, within
// the day's prefix. One that the server kept while nobody could find that out keeps its number when saved again the
// day after, and is stored once.
TEST_F(LostAnswer, ANumberOfASaveThatWasNotStoredIsGivenOnceOverTheNextDay)
{
    Db.Execute(Sql("update bond_type set Bntype_idformat = 'ddMM#', bn_startbnid = 8 where bn_typeid in {}",
                   IdList{Receipt, Payment}));
    Db.Execute(
        Sql("update bill_type set BType_idformat = 'ddMM#', BType_startbillid = 8 where BType_ID = {}", SalesBill));
    session.ClearCash();
    // No server answers here whether a save was stored, however long it is asked.
    const int look = CommitLookMilliseconds.exchange(300);
    const auto restore = qScopeGuard([&] { CommitLookMilliseconds = look; });
    // The company's books open on the first of this year: the two days are this year's.
    const int year = QDate::currentDate().year();
    FixedClock clock(DateTime::FromDate(year, 10, 1).At(DateTime::FromTime(17, 0)));
    BuyStock();
    // The point of sale counts on whatever the day.
    const auto dayPrefixed = [](std::string_view kind) {
        return kind == "bill" || kind == "receipt" || kind == "payment";
    };
    for (const auto& [kind, make] : Kinds()) {
        SCOPED_TRACE(kind);
        clock.Set(DateTime::FromDate(year, 10, 1).At(DateTime::FromTime(17, 0)));
        const Document first = make();
        const Document second = make();
        relay.Arm(Fault::CutCommit);
        EXPECT_REFUSED(first.Save(), DatabaseErrorCode::CommitNotStored);
        clock.Set(DateTime::FromDate(year, 10, 2).At(DateTime::FromTime(9, 0)));
        ASSERT_TRUE(second.Save());
        ASSERT_TRUE(first.Save()) << "saving again";
        EXPECT_EQ(Stored(first), 1);
        EXPECT_NE(first.Number(), second.Number());
        if (dayPrefixed(kind)) {
            EXPECT_EQ(QString::number(first.Number()).left(3), "110") << first.Number();
        }

        clock.Set(DateTime::FromDate(year, 10, 1).At(DateTime::FromTime(18, 0)));
        const Document kept = make();
        const Document next = make();
        ASSERT_EQ(SaveNotKnown(kept.Save), DatabaseErrorCode::CommitUnknown);
        ASSERT_EQ(Stored(kept), 1);
        const int number = Db.RunSelect(kept.StoredNumber, -1);
        clock.Set(DateTime::FromDate(year, 10, 2).At(DateTime::FromTime(10, 0)));
        ASSERT_TRUE(next.Save());
        ASSERT_TRUE(kept.Save()) << "saving again";
        EXPECT_EQ(Stored(kept), 1) << "saved twice";
        EXPECT_EQ(Db.RunSelect(kept.StoredNumber, -1), number);
        EXPECT_EQ(kept.Number(), number);
        EXPECT_NE(number, next.Number());
        if (dayPrefixed(kind)) {
            EXPECT_EQ(QString::number(kept.Number()).left(3), "110") << kept.Number();
        }
    }
}
