// Two people open one stored bill, receipt or cheque at once, each in a program of their own, and both change it. No
// edit lock stands between them (the company has them turned off, as when the application server is away): the one who
// saves second is refused, told who saved it before, and still holds what was typed; nothing of either is lost.
#include "accounts/papers/PaperNote.h"
#include "accounts/vouchers/Bond.h"
#include "documents/lines/BillDetail.h"
#include "support/Bills.h"
#include "support/SavedBillTest.h"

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
        };
    }

    Tu_session other{FreshSessionSetup()};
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
        const StampedTable& table = name == "bill" ? BillStamps : name == "receipt" ? VoucherStamps : PaperNoteStamps;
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

// A sale of 3 oils is cut to 1 in one program while the other saves a return of 2 of its oils, each opened before
// the other saved. Whichever saves first stands; the later one is refused in words, writes nothing and keeps what was
// typed. Never do a sale of 1 and a return of 2 of it both stand.
TEST_F(TwoEditors, ASaleCutWhileItsReturnIsSavedElsewhereNeverFallsBelowTheReturn)
{
    struct Outcome
    {
        int Code = -1;  // 0 where it saved
        std::string Message;
    };
    const auto attempt = [](TBC_bill& bill) {
        Outcome outcome;
        try {
            outcome.Code = bill.SaveData() ? 0 : -1;
        } catch (const EAccountException& refusal) {
            outcome.Code = refusal.ErrorCode;
            outcome.Message = refusal.Message().toStdString();
        }
        return outcome;
    };
    struct Case
    {
        bool CutFirst;
        int Code;
        const char* Refusal;
    };
    for (const Case& order :
         {Case{true, 1311, "The quantity exceeds what is left on the source bill"},
          Case{false, 1392,
               "Oil: A line of this bill cannot go below what the bills made from it, such as its returns, took of it, "
               "nor leave the bill, nor change its item or the price, serial number, expiry date or section by which "
               "they took it. Change those bills first."}}) {
        SCOPED_TRACE(order.CutFirst ? "the cut first" : "the return first");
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
        const Outcome firstOutcome = attempt(first);
        const Outcome secondOutcome = attempt(second);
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
        // The refused one still holds what was typed.
        EXPECT_EQ(second.bill_detailsList->GetItem(0).UnitAmount(), order.CutFirst ? 2 : 1);
    }
}
