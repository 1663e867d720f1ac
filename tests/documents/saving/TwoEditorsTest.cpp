// Two people open one stored bill, return, receipt or cheque at once, each in a program of their own, and both change
// it. No edit lock stands between them (the company has them turned off, as when the application server is away): the
// one who saves second is refused, told who saved it before, and still holds what was typed; nothing of either is lost.
#include "accounts/papers/PaperNote.h"
#include "accounts/vouchers/Bond.h"
#include "documents/lines/BillDetail.h"
#include "support/Bills.h"
#include "support/SavedBillTest.h"

#include <QDeadlineTimer>
#include <future>
#include <thread>

using namespace Template;

namespace {

// One person's copy of the document, opened for a change.
struct Opened
{
    std::function<void(Extended value, const QString& note)> Change;
    std::function<void()> Save;
    std::function<Extended()> Value;  // as the copy holds it
    std::function<void()> Delete;
};

struct EditedKind
{
    const char* Name;
    // Stores one of 10 and answers its id.
    std::function<int()> Store;
    std::function<Opened(Tu_session&, int id)> Open;
    // As stored: the value and the note.
    std::function<std::pair<Extended, QString>(Tconnection&, int id)> Stored;
};

class TwoEditors : public SavedBillTest
{
protected:
    TwoEditors()
    {
        SetOption("DisableEditlist", 1);
        UseEnglish();
        const int clerk = company.AddUser({.Login = "Rana"});
        other.SetLang_Code("en");
        other.ConnectToCompany(CompanyId);
        other.authenticate("Rana", company.PasswordOf(clerk));
    }

    // Of 10, from the client.
    int StoreReceipt()
    {
        TBC_Bond receipt(session);
        receipt.Clear();
        receipt.SetBond_Type_ID(Receipt);
        receipt.Acc_moneymovesList.Add(
            {.FMM_Acc_Id = client.Account, .FMM_Val = -10, .FClient_accid = client.AccountLink});
        receipt.Acc_moneymovesList.Add({Cash, 10});
        EXPECT_TRUE(receipt.SaveData());
        return receipt.Bn_Id;
    }

    std::vector<EditedKind> Kinds()
    {
        return {
            {"bill",
             [&] {
                 const auto bill = company.NewBill(SalesBill, client, {{oil, 1, 10}});
                 EXPECT_TRUE(bill->SaveData());
                 return bill->bill_id;
             },
             [&](Tu_session& in, int id) {
                 auto bill = std::make_shared<TBC_bill>(in, SalesBill);
                 bill->LoadBill(id);
                 bill->LockOnEdit = true;
                 bill->SetEditMode(true);
                 return Opened{[bill](Extended value, const QString& note) {
                                   bill->bill_detailsList->GetItem(0).SetPrice(value);
                                   bill->SetNotes(note);
                               },
                               [bill] { bill->SaveData(); }, [bill] { return bill->BillTotal(); },
                               [bill] { bill->DelBill(); }};
             },
             [](Tconnection& db, int id) {
                 const TQuery row = db.Query(Sql("select total, Notes from bill where Bill_ID = {}", id));
                 return std::pair(row[0].AsFloat(), row[1].AsString());
             }},
            {"receipt", [&] { return StoreReceipt(); },
             [](Tu_session& in, int id) {
                 auto receipt = std::make_shared<TBC_Bond>(in);
                 receipt->LoadBond(id);
                 receipt->LockOnEdit = true;
                 receipt->SetEditMode(true);
                 return Opened{[receipt](Extended value, const QString& note) {
                                   receipt->Acc_moneymovesList.GetItem(0).FMM_Val = -value;
                                   receipt->Acc_moneymovesList.GetItem(1).FMM_Val = value;
                                   receipt->Bn_Note = note;
                               },
                               [receipt] { receipt->SaveData({.Mode = Myedit}); },
                               [receipt] { return receipt->Acc_moneymovesList.GetItem(1).FMM_Val; },
                               [receipt] { receipt->DelBond(); }};
             },
             [](Tconnection& db, int id) {
                 const TQuery row = db.Query(Sql(R"(select max(MM_Val), bn_Note from acc_bonds
                                                     join acc_moneymoves on MM_Bn_Id = Bn_Id
                                                     where Bn_Id = {} group by Bn_Id)",
                                                 id));
                 return std::pair(row[0].AsFloat(), row[1].AsString());
             }},
            {"cheque",
             [&] {
                 TBC_PaperNote cheque(session);
                 cheque.SetPaperTypeId(Cheque);
                 cheque.pn_number = "701";
                 cheque.pn_value = 10;
                 cheque.pn_fto_accid = client.Account;
                 cheque.pn_ClientId = client;
                 cheque.pn_Client_accid = client.AccountLink;
                 EXPECT_TRUE(cheque.SaveData());
                 return cheque.pn_id;
             },
             [](Tu_session& in, int id) {
                 auto cheque = std::make_shared<TBC_PaperNote>(in);
                 cheque->LoadPaper(id);
                 cheque->LockOnEdit = true;
                 cheque->SetEditMode(true);
                 return Opened{[cheque](Extended value, const QString& note) {
                                   cheque->pn_value = value;
                                   cheque->pn_note = note;
                               },
                               [cheque] { cheque->SaveData(); }, [cheque] { return cheque->pn_value; },
                               [cheque] { cheque->DeletePaperNot(); }};
             },
             [](Tconnection& db, int id) {
                 const TQuery row = db.Query(Sql("select pn_value, pn_note from paper_note where pn_id = {}", id));
                 return std::pair(row[0].AsFloat(), row[1].AsString());
             }},
            // The rest of a sale of tea, bread and cake, VAT on top, 10 % off and 5.55 added: one tea came back
            // first, then the sale went to 20 % off and the rest came back. The value is its teas.
            {"return",
             [&] {
                 const int type = company.AddBillType({.Like = SalesBill, .Set = "btype_usevat = 1, btype_usettc = 0"});
                 const int backType =
                     company.AddBillType({.Like = SalesReturnBill, .Set = "btype_usevat = 1, btype_usettc = 0"});
                 const auto sale =
                     company.NewBill(type, client, {{tea, 45, 8.875}, {bread, 7, 4.005}, {cake, 2, 1.335}});
                 sale->SetBillDiscountPercent(10);
                 sale->SetBillAdd(5.55);
                 Answers = QList<bool>(20, true);
                 EXPECT_TRUE(sale->SaveData());
                 const auto first = company.NewReturn(backType, sale->bill_id);
                 while (first->bill_detailsList->Count() > 1)
                     first->bill_detailsList->Delete(&Line(*first, 1), true);
                 Line(*first, 0).SetUnitAmount(1);
                 EXPECT_TRUE(first->SaveData());
                 const auto changed = Load(*sale);
                 changed->SetBillDiscountPercent(20);
                 EXPECT_TRUE(changed->SaveData());
                 const auto rest = company.NewReturn(backType, sale->bill_id);
                 EXPECT_TRUE(rest->SaveData());
                 return rest->bill_id;
             },
             [this](Tu_session& in, int id) {
                 auto rest = std::make_shared<TBC_bill>(in, in.StorFunctions->GetBillBillTypeId(id));
                 rest->SetClassExternalEvents({.DialogMsg = [](const QString&, bool) { return true; }});
                 rest->LoadBill(id);
                 rest->LockOnEdit = true;
                 rest->SetEditMode(true);
                 const auto teas = [rest, item = tea.Id]() -> TDc_bill_detail& {
                     for (TDc_bill_detail* line : rest->bill_detailsList->Items())
                         if (line->Material_ID == item)
                             return *line;
                     throw Exception("The rest has no tea");
                 };
                 return Opened{[rest, teas](Extended value, const QString& note) {
                                   teas().SetUnitAmount(value);
                                   rest->SetNotes(note);
                               },
                               [rest] { rest->SaveData(); }, [teas] { return teas().UnitAmount(); },
                               [rest] { rest->DelBill(); }};
             },
             [this](Tconnection& db, int id) {
                 const TQuery row = db.Query(Sql(R"(select sum(Amount), Notes from bill
                                                     join bill_detail using (Bill_ID)
                                                     where Bill_ID = {} and Process_Material_ID = {} group by Bill_ID)",
                                                 id, tea.Id));
                 return std::pair(row[0].AsFloat(), row[1].AsString());
             }},
        };
    }

    Tu_session other{FreshSessionSetup()};
    const TestMaterial tea = company.AddMaterial({.Name = "Tea", .VatPercent = 15});
    const TestMaterial bread = company.AddMaterial({.Name = "Bread", .VatPercent = 5});
    const TestMaterial cake = company.AddMaterial({.Name = "Cake", .VatPercent = 15});
};

}  // namespace

TEST_F(TwoEditors, TheSecondSaveIsRefusedWithWhoSavedFirstAndTheFirstStays)
{
    for (const EditedKind& kind : Kinds()) {
        for (const bool mineFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << kind.Name << (mineFirst ? ", mine first" : ", theirs first"));
            const int id = kind.Store();
            Opened mine = kind.Open(session, id), theirs = kind.Open(other, id);
            Opened& first = mineFirst ? mine : theirs;
            Opened& second = mineFirst ? theirs : mine;
            const QString firstSaver = mineFirst ? session.user->Name : "Rana";

            first.Change(33, "typed first");
            second.Change(44, "typed second");
            EXPECT_REFUSED(first.Save(), 0);
            try {
                second.Save();
                ADD_FAILURE() << "the second save went over the first";
            } catch (const EAccountException& refusal) {
                EXPECT_EQ(refusal.ErrorCode, 1406);
                EXPECT_THAT(refusal.Message().toStdString(),
                            testing::StartsWith("This document was changed and saved after you opened it"));
                EXPECT_THAT(refusal.Message().toStdString(),
                            testing::HasSubstr(("Saved by: \u2068" + firstSaver + "\u2069").toStdString()));
            }
            EXPECT_EQ(kind.Stored(Db, id), std::pair(Extended(33), QString("typed first")));
            EXPECT_EQ(second.Value(), 44);

            // Opened again, it shows the first change, and a save of it goes through.
            Opened again = kind.Open(mineFirst ? other : session, id);
            again.Change(44, "typed second");
            EXPECT_REFUSED(again.Save(), 0);
            EXPECT_EQ(kind.Stored(Db, id), std::pair(Extended(44), QString("typed second")));
        }
    }
}

// One that was deleted meanwhile is not written again as a new one.
TEST_F(TwoEditors, ASaveOfADeletedDocumentIsRefused)
{
    const int receipt = StoreReceipt();
    TBC_Bond mine(session), theirs(other);
    for (TBC_Bond* opened : {&mine, &theirs}) {
        opened->LoadBond(receipt);
        opened->LockOnEdit = true;
        opened->SetEditMode(true);
    }
    ASSERT_TRUE(theirs.DelBond());
    mine.Bn_Note = "typed";
    EXPECT_REFUSED(mine.SaveData({.Mode = Myedit}), 1406);
    EXPECT_EQ(company.Count("acc_bonds"), 0);
}

// A delete is a change too: one that would remove what another saved after it was opened, unseen, is refused in words
// that say that nothing was deleted, and the document stays as the other saved it. Opened again, it may be deleted;
// one that another deleted meanwhile is not deleted twice.
TEST_F(TwoEditors, ADeleteOfADocumentChangedMeanwhileIsRefused)
{
    const auto refusal = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const EAccountException& refused) {
            return std::pair(refused.ErrorCode, refused.Message());
        }
        return std::pair(0, QString());
    };
    for (const EditedKind& kind : Kinds()) {
        SCOPED_TRACE(kind.Name);
        const int id = kind.Store();
        Opened mine = kind.Open(session, id), theirs = kind.Open(other, id), late = kind.Open(session, id);
        theirs.Change(33, "typed first");
        EXPECT_REFUSED(theirs.Save(), 0);
        const auto [code, words] = refusal(mine.Delete);
        EXPECT_EQ(code, 1406);
        EXPECT_TRUE(words.startsWith(session.Text(7302_tag))) << words.toStdString();
        EXPECT_TRUE(words.endsWith(session.Text(7303_tag))) << words.toStdString();
        EXPECT_EQ(kind.Stored(Db, id), std::pair(Extended(33), QString("typed first")));

        Opened again = kind.Open(session, id);
        EXPECT_REFUSED(again.Delete(), 0);
        EXPECT_EQ(refusal(late.Delete), std::pair(1406, session.Text(7304_tag)));
        const std::string name = kind.Name;
        const StampedTable& table = name == "receipt" ? VoucherStamps : name == "cheque" ? PaperNoteStamps : BillStamps;
        EXPECT_EQ(
            Db.RunSelect(
                Sql("select count(*) from {} where {} = {}", Identifier(table.Table), Identifier(table.Key), id), -1),
            0);
    }
}

// The refusal comes before any question: what the person would answer about a cheque that another saved meanwhile would
// be answered in vain.
TEST_F(TwoEditors, TheRefusalComesBeforeAnyQuestion)
{
    const EditedKind cheque = Kinds().at(2);
    const int id = cheque.Store();
    Opened theirs = cheque.Open(other, id);
    TBC_PaperNote note(session);
    note.LoadPaper(id);
    note.LockOnEdit = true;
    note.SetEditMode(true);
    note.SetClassExternalEvents({.DialogMsg = [&](const QString& question, bool) {
        Questions << question;
        return true;
    }});
    theirs.Change(33, "typed first");
    theirs.Save();
    // A release date after today is asked about.
    note.pn_releasedate = note.pn_MaturityDate = Today().AddDays(3);
    EXPECT_REFUSED(note.SaveData(), 1406);
    EXPECT_THAT(Questions, testing::IsEmpty());
}

namespace {

struct SaveOutcome
{
    int Code = -1;  // 0 where it saved
    std::string Message;
};

SaveOutcome Attempt(TBC_bill& bill, const TProc& alsoWrite = {})
{
    SaveOutcome outcome;
    try {
        outcome.Code = bill.SaveData({.AlsoWrite = alsoWrite}) ? 0 : -1;
    } catch (const EAccountException& refusal) {
        outcome.Code = refusal.ErrorCode;
        outcome.Message = refusal.Message().toStdString();
    }
    return outcome;
}

// The held save stays inside its transaction, after it took the books' lock, until the other, started then on a thread
// of its own, is seen waiting for that lock; then it commits. The outcomes of the held one and of the other.
// `hold` runs the held one with the step that it must write last.
std::pair<SaveOutcome, SaveOutcome>
HeldWhileTheOtherWaits(Tconnection& watcher, const std::function<SaveOutcome(const TProc&)>& hold, TBC_bill& waiting)
{
    const qint64 waiter = waiting.Connection().ServerThreadId();
    std::future<SaveOutcome> waited;
    bool sawItWait = false;
    const SaveOutcome first = hold([&] {
        if (waited.valid())
            return;
        waited = std::async(std::launch::async, [&] { return Attempt(waiting); });
        // Its statement in the lock is seen in the process list. The server's table of transactions is no help here:
        // read more often than every 0.1 s, it keeps showing what it held at first, and a hold that waited for it would
        // outlast the server's lock wait (1205). The deadline stays below that wait.
        const QDeadlineTimer deadline(std::chrono::seconds(8));
        while (!(sawItWait = watcher.CheckIfQueryHaveResult(
                     Sql("select 1 from information_schema.processlist where id = {} and info like {}", waiter,
                         QString("insert into books_lock %")))) &&
               !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    EXPECT_TRUE(waited.valid());
    const SaveOutcome second = waited.valid() ? waited.get() : SaveOutcome{};
    EXPECT_TRUE(sawItWait) << "the other save was not seen waiting for the lock";
    return {first, second};
}

std::pair<SaveOutcome, SaveOutcome> HeldWhileTheOtherWaits(Tconnection& watcher, TBC_bill& held, TBC_bill& waiting)
{
    return HeldWhileTheOtherWaits(
        watcher, [&](const TProc& alsoWrite) { return Attempt(held, alsoWrite); }, waiting);
}

// The first saved, then the second; or at once, the first held while the second waits.
std::pair<SaveOutcome, SaveOutcome> SavedInTurn(Tconnection& watcher, TBC_bill& first, TBC_bill& second, bool atOnce)
{
    if (atOnce)
        return HeldWhileTheOtherWaits(watcher, first, second);
    const SaveOutcome saved = Attempt(first);
    return {saved, Attempt(second)};
}

}  // namespace

// A sale of 3 oils is cut to 1 in one program while the other saves a return of 2 of its oils, each opened before
// the other saved. They save one after the other, or at once: one is held inside its transaction, after it took the
// books' lock, while the other is started and waits for the lock; then the held one commits. Whichever saves first
// stands; the later one, held again to the stored bills once it has the lock, is refused in words, writes nothing and
// keeps what was typed, and saved again set to what the other left, goes through. Never do a sale of 1 and a return of
// 2 of it both stand, and neither waits so long that the server gives up its lock wait.
TEST_F(TwoEditors, ASaleCutWhileItsReturnIsSavedElsewhereNeverFallsBelowTheReturn)
{
    const char* const beyondWhatIsLeft = "The quantity exceeds what is left on the source bill";
    const char* const belowTheReturn =
        "Oil: A line of this bill cannot go below what the bills made from it, such as its returns, took of it, "
        "nor leave the bill, nor change its item or the price, serial number, expiry date or section by which "
        "they took it. Change those bills first.";
    struct Case
    {
        bool CutFirst;
        bool Held;
        int Code;
        const char* Refusal;
    };
    for (const Case& order : {Case{true, false, 1311, beyondWhatIsLeft}, Case{false, false, 1392, belowTheReturn},
                              Case{true, true, 1311, beyondWhatIsLeft}, Case{false, true, 1392, belowTheReturn}}) {
        SCOPED_TRACE(testing::Message() << (order.CutFirst ? "the cut first" : "the return first")
                                        << (order.Held ? ", held" : ", one after the other"));
        const auto sale = company.NewBill(SalesBill, client, {{oil, 3, 12}});
        ASSERT_TRUE(sale->SaveData());
        const auto cut = company.LoadBill(sale->bill_id);
        cut->bill_detailsList->GetItem(0).SetUnitAmount(1);
        TBC_bill back(other, SalesReturnBill);
        IntArray kept;
        ASSERT_TRUE(back.LoadRef({sale->bill_id}, kept));
        back.bill_detailsList->GetItem(0).SetUnitAmount(2);

        TBC_bill& first = order.CutFirst ? *cut : back;
        TBC_bill& second = order.CutFirst ? back : *cut;
        Answers = {true, true, true};
        const auto [firstOutcome, secondOutcome] = SavedInTurn(Db, first, second, order.Held);
        EXPECT_EQ(firstOutcome.Code, 0) << firstOutcome.Message;
        EXPECT_EQ(secondOutcome.Code, order.Code) << secondOutcome.Message;
        EXPECT_EQ(secondOutcome.Message, order.Refusal);

        const Extended soldOils =
            Db.RunSelect(Sql("select sum(Amount) from bill_detail where Bill_ID = {}", sale->bill_id), -1.0L);
        const Extended returnedOils = Db.RunSelect(
            Sql("select coalesce(sum(d.Amount), 0) from bill_detail d join bill b on b.Bill_ID = d.Bill_ID "
                "where Bill_Type_ID = {} and b.Bill_ID > {}",
                SalesReturnBill, sale->bill_id),
            -1.0L);
        EXPECT_EQ(soldOils, order.CutFirst ? 1 : 3);
        EXPECT_EQ(returnedOils, order.CutFirst ? 0 : 2);
        EXPECT_EQ(company.Count("bill", Sql("Bill_Type_ID = {} and Bill_ID > {}", SalesReturnBill, sale->bill_id)),
                  order.CutFirst ? 0 : 1);
        // The refused one still holds what was typed.
        EXPECT_EQ(second.bill_detailsList->GetItem(0).UnitAmount(), order.CutFirst ? 2 : 1);
        EXPECT_EQ(back.bill_id == 0, order.CutFirst);
        // Nothing stays half done: the next save of the refused one, set to what the other left, goes through.
        second.bill_detailsList->GetItem(0).SetUnitAmount(order.CutFirst ? 1 : 2);
        EXPECT_EQ(Attempt(second).Code, 0);
        EXPECT_EQ(Db.RunSelect(Sql("select sum(Amount) from bill_detail where Bill_ID = {}", sale->bill_id), -1.0L),
                  order.CutFirst ? 1 : 2);
    }
}

// A cut of the first sale to 1 oil is held inside its save while a return waits for the books' lock, then commits.
// The return is held to what the sales have open then: of a purchase as of a sale, of two sales together, and where a
// stored return is changed, whose own stored oils count for nothing against it. Refused, it writes nothing and keeps
// what was typed; where what is left still covers it, it saves.
TEST_F(TwoEditors, AReturnWaitingWhileItsSaleIsCutIsHeldToWhatIsLeftThen)
{
    struct Case
    {
        const char* What;
        bool Bought = false;
        double SecondSale = 0;        // oils of a second sale that the return takes of too
        std::vector<Extended> Typed;  // oils of the return's lines: of the first sale, then of the second
        Extended Stored = 0;          // oils of a return of the first sale saved before, which is then changed
        int Code = 0;
    };
    const QList<Case> cases{
        {"bought", true, 0, {2}, 0, 1311},
        {"two sales, beyond what both have left", false, 2, {2, 2}, 0, 1311},
        {"two sales, the second holding what the first no longer does", false, 2, {2, 1}, 0, 0},
        {"a stored return raised", false, 0, {2}, 1, 1311},
        {"a stored return saved again as it was", false, 0, {1}, 1, 0},
    };
    QStringList asked;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.What);
        const int saleType = item.Bought ? PurchaseBill : SalesBill;
        const int returnType = item.Bought ? PurchaseReturnBill : SalesReturnBill;
        const int party = item.Bought ? supplier.Id : client.Id;
        const auto sale = company.NewBill(saleType, party, {{oil, 3, 12}});
        ASSERT_TRUE(sale->SaveData());
        IntArray sales{sale->bill_id};
        if (item.SecondSale > 0) {
            const auto second = company.NewBill(saleType, party, {{oil, item.SecondSale, 12}});
            ASSERT_TRUE(second->SaveData());
            sales << second->bill_id;
        }
        int stored = 0;
        if (item.Stored > 0) {
            const auto earlier = From(returnType, *sale);
            Line(*earlier, 0).SetUnitAmount(item.Stored);
            Answers = {true, true, true};
            ASSERT_TRUE(earlier->SaveData());
            stored = earlier->bill_id;
        }
        const auto returned = [&] {
            return Db.RunSelect(Sql(R"(select coalesce(sum(d.Amount), 0) from bill_detail d
                                       join bill b on b.Bill_ID = d.Bill_ID
                                       where b.Bill_Type_ID = {} and b.Bill_ID > {})",
                                    returnType, sale->bill_id),
                                -1.0L);
        };
        const Extended returnedBefore = returned();

        const auto cut = company.LoadBill(sale->bill_id);
        Line(*cut, 0).SetUnitAmount(1);
        TBC_bill back(other, returnType);
        // Its person agrees to what the other program asks, one question at a time, while this one waits.
        back.SetClassExternalEvents({.DialogMsg = [&](const QString& question, bool) {
            asked << question;
            return true;
        }});
        if (stored != 0) {
            back.LoadBill(stored);
            back.SetNotes("typed");
        } else {
            IntArray kept;
            ASSERT_TRUE(back.LoadRef(sales, kept));
        }
        ASSERT_EQ(back.bill_detailsList->Count(), int(item.Typed.size()));
        for (int index = 0; index < back.bill_detailsList->Count(); ++index) {
            TDc_bill_detail& line = Line(back, index);
            line.SetUnitAmount(item.Typed.at(line.bd_Ref_uuid() == sale->bill_uuid || stored != 0 ? 0 : 1));
        }

        Answers = {true, true, true};
        const auto [cutOutcome, returnOutcome] = HeldWhileTheOtherWaits(Db, *cut, back);
        EXPECT_EQ(cutOutcome.Code, 0) << cutOutcome.Message;
        EXPECT_EQ(returnOutcome.Code, item.Code) << returnOutcome.Message << asked.join("|").toStdString();
        EXPECT_EQ(Db.RunSelect(Sql("select sum(Amount) from bill_detail where Bill_ID = {}", sale->bill_id), -1.0L), 1);
        Extended typed = 0;
        for (const Extended oils : item.Typed)
            typed += oils;
        if (item.Code != 0) {
            EXPECT_EQ(returnOutcome.Message, "The quantity exceeds what is left on the source bill");
            EXPECT_EQ(returned(), returnedBefore);
            EXPECT_EQ(back.bill_id, stored);
            Extended kept = 0;
            for (int index = 0; index < back.bill_detailsList->Count(); ++index)
                kept += Line(back, index).UnitAmount();
            EXPECT_EQ(kept, typed);
        } else {
            EXPECT_EQ(returned(), typed);
            EXPECT_EQ(company.Count("bill", Sql("Bill_ID = {} and Notes = 'typed'", back.bill_id)), stored != 0);
        }
    }
}

// Two returns of 2 of a sale of 3 oils, one held inside its save while the other waits for the books' lock: the one
// that waited finds 1 oil left and is refused in words; never are 4 oils taken back of 3.
TEST_F(TwoEditors, TwoReturnsAtOnceNeverTakeBackMoreThanWasSold)
{
    const auto sale = company.NewBill(SalesBill, client, {{oil, 3, 12}});
    ASSERT_TRUE(sale->SaveData());
    const auto mine = From(SalesReturnBill, *sale);
    Line(*mine, 0).SetUnitAmount(2);
    TBC_bill theirs(other, SalesReturnBill);
    IntArray kept;
    ASSERT_TRUE(theirs.LoadRef({sale->bill_id}, kept));
    Line(theirs, 0).SetUnitAmount(2);

    Answers = {true, true, true};
    const auto [held, waited] = HeldWhileTheOtherWaits(Db, *mine, theirs);
    EXPECT_EQ(held.Code, 0) << held.Message;
    EXPECT_EQ(waited.Code, 1311) << waited.Message;
    EXPECT_EQ(waited.Message, "The quantity exceeds what is left on the source bill");
    EXPECT_EQ(theirs.bill_id, 0);
    EXPECT_EQ(Line(theirs, 0).UnitAmount(), 2);
    EXPECT_EQ(Db.RunSelect(Sql(R"(select sum(d.Amount) from bill_detail d join bill b on b.Bill_ID = d.Bill_ID
                                  where b.Bill_Type_ID = {})",
                               SalesReturnBill),
                           -1.0L),
              2);
}

// A return of rice 2 and oil 2 of the first of two sales, whose oils the second sale holds too, waits for the books'
// lock while the first sale is cut to rice 1 and oil 1. Held to what is left then, its oil would be covered by the
// second sale and its rice refused: the refused return still holds what was typed, its lines, quantities and sales,
// and saved again with its rice set to 1, it takes 1 oil of each sale.
TEST_F(TwoEditors, AReturnRefusedOnceItHasTheLockKeepsItsLinesAsTyped)
{
    const auto first = company.NewBill(SalesBill, client, {{rice, 2, 8}, {oil, 3, 12}});
    ASSERT_TRUE(first->SaveData());
    const auto second = company.NewBill(SalesBill, client, {{oil, 3, 12}});
    ASSERT_TRUE(second->SaveData());
    const auto cut = company.LoadBill(first->bill_id);
    for (int index = 0; index < cut->bill_detailsList->Count(); ++index)
        Line(*cut, index).SetUnitAmount(1);

    TBC_bill back(other, SalesReturnBill);
    IntArray kept;
    ASSERT_TRUE(back.LoadRef({first->bill_id, second->bill_id}, kept));
    for (TDc_bill_detail* line : back.bill_detailsList->Items())
        if (line->bd_Ref_uuid() == second->bill_uuid)
            back.bill_detailsList->Delete(line);
    ASSERT_EQ(back.bill_detailsList->Count(), 2);
    // The rice first, so that the oil is held again before it.
    if (Line(back, 0).Material_ID != rice.Id)
        back.bill_detailsList->ExchangeItmesIndex(0, 1);
    ASSERT_EQ(Line(back, 0).Material_ID, rice.Id);
    Line(back, 0).SetUnitAmount(2);
    Line(back, 1).SetUnitAmount(2);
    const auto lines = [&] {
        std::vector<std::tuple<int, Extended, QString>> shown;
        for (const TDc_bill_detail* line : back.bill_detailsList->Items())
            shown.emplace_back(line->Material_ID, line->UnitAmount(), line->bd_Ref_uuid());
        return shown;
    };
    const auto typed = lines();

    Answers = {true, true, true};
    const auto [cutOutcome, returnOutcome] = HeldWhileTheOtherWaits(Db, *cut, back);
    EXPECT_EQ(cutOutcome.Code, 0) << cutOutcome.Message;
    EXPECT_EQ(returnOutcome.Code, 1311) << returnOutcome.Message;
    EXPECT_EQ(back.bill_id, 0);
    EXPECT_EQ(lines(), typed);
    EXPECT_EQ(back.BillTotal(), 2 * 8 + 2 * 12);

    Line(back, 0).SetUnitAmount(1);
    Answers = {true, true, true};
    ASSERT_EQ(Attempt(back).Code, 0);
    const auto returnedOf = [&](const TBC_bill& sale, const TestMaterial& item) {
        return Db.RunSelect(Sql("select coalesce(sum(Amount), 0) from bill_detail where Bill_ID = {} and "
                                "Process_Material_ID = {} and bd_Ref_uuid = {}",
                                back.bill_id, item.Id, sale.bill_uuid),
                            -1.0L);
    };
    EXPECT_EQ(returnedOf(*first, rice), 1);
    EXPECT_EQ(returnedOf(*first, oil), 1);
    EXPECT_EQ(returnedOf(*second, oil), 1);
    EXPECT_EQ(back.BillTotal(), 8 + 2 * 12);
}

// A stored return of 1 of a sale of 3 oils is raised to 2 in one program while the other saves a second return of the
// sale; one of the two is held inside its save while the other waits for the books' lock. Where both together take
// back more than was sold, the one that waited is refused in words, writes nothing and keeps what was typed; where
// they do not, the stored return's own oil counts for nothing against its change and both save.
TEST_F(TwoEditors, AReturnChangedWhileAnotherReturnOfItsSaleSavesNeverTakesBackMoreThanWasSold)
{
    struct Case
    {
        bool ChangeHeld;
        Extended Second;  // oils of the second return
        int Code;         // of the one that waited
    };
    for (const Case& item : {Case{true, 2, 1311}, Case{false, 2, 1311}, Case{true, 1, 0}, Case{false, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << (item.ChangeHeld ? "the change held" : "the second held") << ", "
                                        << double(item.Second));
        const auto sale = company.NewBill(SalesBill, client, {{oil, 3, 12}});
        ASSERT_TRUE(sale->SaveData());
        const auto first = From(SalesReturnBill, *sale);
        Line(*first, 0).SetUnitAmount(1);
        Answers = {true, true, true};
        ASSERT_TRUE(first->SaveData());

        TBC_bill changed(other, SalesReturnBill);
        changed.SetClassExternalEvents({.DialogMsg = [](const QString&, bool) { return true; }});
        changed.LoadBill(first->bill_id);
        Line(changed, 0).SetUnitAmount(2);
        const auto second = From(SalesReturnBill, *sale);
        Line(*second, 0).SetUnitAmount(item.Second);

        Answers = {true, true, true};
        const auto [heldOutcome, waitedOutcome] = item.ChangeHeld ? HeldWhileTheOtherWaits(Db, changed, *second)
                                                                  : HeldWhileTheOtherWaits(Db, *second, changed);
        EXPECT_EQ(heldOutcome.Code, 0) << heldOutcome.Message;
        EXPECT_EQ(waitedOutcome.Code, item.Code) << waitedOutcome.Message;
        const auto returnedBy = [&](int bill) {
            return Db.RunSelect(Sql("select coalesce(sum(Amount), 0) from bill_detail where Bill_ID = {}", bill),
                                -1.0L);
        };
        const bool changeStands = item.ChangeHeld || item.Code == 0;
        const bool secondStands = !item.ChangeHeld || item.Code == 0;
        EXPECT_EQ(returnedBy(first->bill_id), changeStands ? 2 : 1);
        EXPECT_EQ(second->bill_id != 0, secondStands);
        EXPECT_EQ(returnedBy(second->bill_id), secondStands ? item.Second : 0);
        EXPECT_EQ(Line(changed, 0).UnitAmount(), 2);
        EXPECT_EQ(Line(*second, 0).UnitAmount(), item.Second);
        EXPECT_EQ(waitedOutcome.Message, item.Code != 0 ? "The quantity exceeds what is left on the source bill" : "");
    }
}

// At the point of sale too: two returns of 2 of a sale of 3 oils made there, one held inside its save while the other
// waits for the books' lock; the one that waited is refused in words and writes nothing.
TEST_F(TwoEditors, TwoPointOfSaleReturnsAtOnceNeverTakeBackMoreThanWasSold)
{
    BuyStock();
    TBC_bill sale(session, SalesBill, {.AUsePos_bill = true});
    company.AddLine(sale, {oil, 3, 12});
    sale.banklpayinfo->AddingCashPayment({}, 36);
    ASSERT_TRUE(sale.SaveData({.GenerateNewRid = true}));
    TBC_bill mine(session, SalesReturnBill, {.AUsePos_bill = true});
    TBC_bill theirs(other, SalesReturnBill, {.AUsePos_bill = true});
    for (TBC_bill* back : {&mine, &theirs}) {
        IntArray kept;
        ASSERT_TRUE(back->LoadRef({sale.bill_id}, kept));
        Line(*back, 0).SetAmount(2);
    }

    Answers = {true, true, true};
    const auto [held, waited] = HeldWhileTheOtherWaits(Db, mine, theirs);
    EXPECT_EQ(held.Code, 0) << held.Message;
    EXPECT_EQ(waited.Code, 1311) << waited.Message;
    EXPECT_EQ(waited.Message, "The quantity exceeds what is left on the source bill");
    EXPECT_EQ(theirs.bill_id, 0);
    EXPECT_EQ(Line(theirs, 0).UnitAmount(), 2);
    EXPECT_EQ(Db.RunSelect(Sql(R"(select coalesce(sum(d.Amount), 0) from pos_bill_detail d
                                  join pos_bill b on b.Bill_ID = d.Bill_ID where b.Bill_Type_ID = {})",
                               SalesReturnBill),
                           -1.0L),
              2);
}

// A sale of 3 oils is deleted in one program, held inside its delete, while the other saves a return of 2 of them and
// waits for the books' lock: the return, held to a sale that is gone, is refused in words and writes nothing.
TEST_F(TwoEditors, AReturnWaitingWhileItsSaleIsDeletedIsRefused)
{
    const auto sale = company.NewBill(SalesBill, client, {{oil, 3, 12}});
    ASSERT_TRUE(sale->SaveData());
    const auto gone = company.LoadBill(sale->bill_id);
    TBC_bill back(other, SalesReturnBill);
    IntArray kept;
    ASSERT_TRUE(back.LoadRef({sale->bill_id}, kept));
    Line(back, 0).SetUnitAmount(2);

    Answers = {true, true, true};
    const auto [deleted, waited] = HeldWhileTheOtherWaits(
        Db,
        [&](const TProc& alsoWrite) {
            SaveOutcome outcome;
            try {
                outcome.Code = gone->DelBill({.AlsoWrite = alsoWrite}) ? 0 : -1;
            } catch (const EAccountException& refusal) {
                outcome.Code = refusal.ErrorCode;
                outcome.Message = refusal.Message().toStdString();
            }
            return outcome;
        },
        back);
    EXPECT_EQ(deleted.Code, 0) << deleted.Message;
    EXPECT_EQ(waited.Code, 1311) << waited.Message;
    EXPECT_EQ(waited.Message, "The quantity exceeds what is left on the source bill");
    EXPECT_EQ(back.bill_id, 0);
    EXPECT_EQ(Line(back, 0).UnitAmount(), 2);
    EXPECT_EQ(company.Count("bill", Sql("Bill_Type_ID = {}", SalesReturnBill)), 0);
}

// An order that reserves its goods, of oil 3 to be delivered from the main store and 2 from another, is changed to 1
// from the main store and 4 from the other in one program, while the other saves a delivery of 2 from the main store,
// of a type that takes the stores of the order. Whichever saves first stands, one after the other or at once; the later
// one is refused and writes nothing: the main store never holds less than was delivered from it.
TEST_F(TwoEditors, AnOrderCutInOneStoreWhileItsDeliveryIsSavedElsewhereNeverFallsBelowTheDelivery)
{
    const int store = company.AddStore();
    const int reserved = company.AddStore();
    Save(Template::OpeningStockBill, NoClient, {{oil, 100, 10}});
    const auto stock = company.NewBill(Template::OpeningStockBill, NoClient, {{oil, 100, 10}});
    stock->SetStorId(store);
    stock->bill_detailsList->GetItem(0).SetStor_Id(store);
    ASSERT_TRUE(stock->SaveData());
    const int orders = company.AddBillType(
        {.Set = Sql("BType_Has_Bond = 0, BType_Has_Store = 0, btype_usestockres = 'Y', btype_stockresbtypeid = {}, "
                    "btype_stockresfrmstor = {}, btype_stockrestostor = {}",
                    TransferBill, MainStore, reserved)});
    const int deliveries = company.AddBillType(
        {.Set = Sql("btype_refbills = {}, BType_ref_useorginstor = 'Y'", IdList{orders}.ToQuotedText())});
    const auto ordered = [&](int bill, int from) {
        return Db.RunSelect(
            Sql("select coalesce(sum(Amount), 0) from bill_detail where Bill_ID = {} and bd_delvstor = {}", bill, from),
            -1.0L);
    };
    const auto delivered = [&](int order) {
        return Db.RunSelect(Sql(R"(select coalesce(sum(d.Amount), 0) from bill_detail d
                                   join bill b on b.Bill_ID = d.Bill_ID
                                   where b.Bill_Type_ID = {} and d.Store_From_ID = {}
                                     and b.Bill_ID in (select billref_subbillid from bill_references
                                                       where billref_orginbillid = {}))",
                                deliveries, MainStore, order),
                            -1.0L);
    };
    struct Case
    {
        bool CutFirst;
        bool Held;
    };
    for (const Case& order : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << (order.CutFirst ? "the cut first" : "the delivery first")
                                        << (order.Held ? ", held" : ", one after the other"));
        const auto placed = company.NewBill(orders, client, {{oil, 3, 12}, {oil, 2, 12}});
        placed->bill_detailsList->GetItem(0).SetStor_Id(MainStore);
        placed->bill_detailsList->GetItem(1).SetStor_Id(store);
        Answers = {true, true, true};
        ASSERT_TRUE(placed->SaveData());
        const auto cut = company.LoadBill(placed->bill_id);
        ASSERT_EQ(cut->bill_detailsList->Count(), 2);
        cut->bill_detailsList->GetItem(0).SetUnitAmount(1);
        cut->bill_detailsList->GetItem(1).SetUnitAmount(4);
        TBC_bill delivery(other, deliveries);
        IntArray kept;
        ASSERT_TRUE(delivery.LoadRef({placed->bill_id}, kept));
        ASSERT_EQ(delivery.bill_detailsList->Count(), 2);
        ASSERT_EQ(delivery.bill_detailsList->GetItem(0).Stor_Id(), MainStore);
        delivery.bill_detailsList->Delete(&delivery.bill_detailsList->GetItem(1), true);
        delivery.bill_detailsList->GetItem(0).SetUnitAmount(2);

        TBC_bill& first = order.CutFirst ? *cut : delivery;
        TBC_bill& second = order.CutFirst ? delivery : *cut;
        Answers = {true, true, true};
        const auto [firstOutcome, secondOutcome] = SavedInTurn(Db, first, second, order.Held);
        EXPECT_EQ(firstOutcome.Code, 0) << firstOutcome.Message;
        EXPECT_EQ(secondOutcome.Code, order.CutFirst ? 1311 : 1392) << secondOutcome.Message;
        EXPECT_EQ(ordered(placed->bill_id, MainStore), order.CutFirst ? 1 : 3);
        EXPECT_EQ(ordered(placed->bill_id, store), order.CutFirst ? 4 : 2);
        EXPECT_EQ(delivered(placed->bill_id), order.CutFirst ? 0 : 2);
    }
}
