#include "accounts/papers/GetPaper.h"
#include "accounts/papers/MultiPaper.h"
#include "core/IniOption.h"
#include "core/RepVariables.h"
#include "session/MereonRtti.h"
#include "session/writers/VoucherDeletes.h"
#include "support/VoucherTest.h"

using namespace Template;
using testing::ElementsAre;

namespace {

class PaperNote : public VoucherTest
{
protected:
    TBC_PaperNote& Fill(TBC_PaperNote& note, Extended value)
    {
        note.SetPaperTypeId(Cheque);
        note.pn_number = QString::number(++FLastNumber);
        note.pn_value = value;
        note.pn_fto_accid = client.Account;
        note.pn_ClientId = client;
        note.pn_Client_accid = client.AccountLink;
        return note;
    }

    // Answers the operation's voucher.
    int Collect(int noteId, Extended value)
    {
        TDC_GetPaper collection(session, {.NoteId = noteId});
        collection.SetPaymentVal(value);
        collection.Save();
        return collection.LastInsertedBN();
    }

    // Remaining value and status.
    IdList State(int noteId)
    {
        const TQuery row = Db.Query(Sql("select pn_remainVal, pn_stat from paper_note where pn_id = {}", noteId));
        return {row[0].AsInteger(), row[1].AsInteger()};
    }

    void BeginGroup(TDc_MutiPaper& group, const FloatArray& values)
    {
        group.InitForInsert();
        group.SetPaperTypeId(Cheque);
        for (const Extended value : values)
            Fill(group.CreatePaperNote(), value);
    }

    TBC_PaperNote cheque{session};
    int FLastNumber = 700;
};

TEST_F(PaperNote, AChequeGoesFromIssueToCollectionAndBack)
{
    Fill(cheque, 1000).SaveData();
    EXPECT_THAT(company.Postings(cheque.pb_bnid), ElementsAre(Credit(client, 1000), Debit(NotesReceivable, 1000)));

    EXPECT_THAT(company.Postings(Collect(cheque.pn_id, 400)),
                ElementsAre(Debit(Cash, 400), Credit(NotesReceivable, 400)));
    EXPECT_EQ(State(cheque.pn_id), IdList({600, 0}));
    EXPECT_REFUSED(Collect(cheque.pn_id, 601), 1307);

    TDC_GetPaper rest(session, {.NoteNumber = cheque.pn_number}), otherDevice(session, {.NoteId = cheque.pn_id});
    rest.Save();
    EXPECT_EQ(State(cheque.pn_id), IdList({0, 1}));
    EXPECT_REFUSED(otherDevice.Save(), 1307);
    EXPECT_REFUSED(TDC_GetPaper(session, {.NoteNumber = cheque.pn_number}), 1296);

    // From where the collection put the money, back onto the papers account, at a fee.
    const int bounce =
        company.Insert("paper_operationtype", Sql(R"(Pnop_direction = 1, Pnop_FAccType = 1, Pnop_FAccId = {},
        Pnop_SAccType = 0, Pnop_Calccommision = 'Y')",
                                                  Cash));
    TDC_GetPaper back(session, {.NoteId = cheque.pn_id, .OperationTypeId = bounce});
    back.SetPaymentVal(1);
    back.SetCommVal(5);
    back.Save();
    EXPECT_THAT(company.Postings(back.LastInsertedBN()),
                ElementsAre(Debit(NotesReceivable, 1000), Credit(Cash, 1000), Debit(65, 5), Credit(Cash, 5)));
    EXPECT_EQ(State(cheque.pn_id), IdList({1000, bounce}));

    Del_BondById(session, back.LastInsertedBN());
    Del_BondById(session, rest.LastInsertedBN());
    EXPECT_EQ(State(cheque.pn_id), IdList({600, 0}));

    cheque.SetClassExternalEvents({.DialogMsg = [](const QString&, bool) { return true; }});
    EXPECT_FALSE(cheque.DeletePaperNot());
    EXPECT_TRUE(cheque.DeletePaperNot({.ForecDelete = true}));
    EXPECT_EQ(company.Count("acc_bonds") + company.Count("paper_note"), 0);
}

TEST_F(PaperNote, AnEditKeepsTheValueAtLeastAtWhatWasCollected)
{
    Fill(cheque, 1000).SaveData();
    Collect(cheque.pn_id, 400);
    cheque.pn_value = 399.99;
    EXPECT_REFUSED(cheque.SaveData(), 2009);
    EXPECT_EQ(State(cheque.pn_id), IdList({600, 0}));
    EXPECT_EQ(company.Balance(NotesReceivable), 600);

    for (const auto& [value, remains] : {std::pair{400, 0}, {1200, 800}}) {
        cheque.pn_value = value;
        ASSERT_TRUE(cheque.SaveData());
        EXPECT_EQ(State(cheque.pn_id)[0], remains);
        EXPECT_EQ(company.Balance(NotesReceivable), remains);
    }
}

TEST_F(PaperNote, OneVoucherMayCollectSeveralNotes)
{
    SetOption("ReleasePnIds", 1);
    TBC_PaperNote second(session);
    Fill(cheque, 100).SaveData();
    Fill(second, 50).pn_tid = cheque.pn_tid;
    second.SaveData();
    EXPECT_EQ(second.pn_tid, 2) << "its number was taken";

    const int voucher = Collect(cheque.pn_id, 30);
    TDC_GetPaper(session, {.NoteId = second.pn_id, .AddDetToBnId = voucher}).Save();
    EXPECT_EQ(company.Postings(voucher).size(), 4);
    EXPECT_EQ(State(cheque.pn_id) + State(second.pn_id), IdList({70, 0, 0, 1}));
    Del_BondById(session, voucher);
    EXPECT_EQ(State(cheque.pn_id) + State(second.pn_id), IdList({100, 0, 50, 0}));
}

TEST_F(PaperNote, ADeclinedLaterDateWritesNothing)
{
    Fill(cheque, 100).SaveData();
    TDC_GetPaper collection(session, {.NoteId = cheque.pn_id});
    collection.MaturityDate = Today().AddDays(2);
    collection.SetClassExternalEvents([](const QString&, bool) { return false; });
    EXPECT_FALSE(collection.Save());
    EXPECT_EQ(company.Count("acc_bonds"), 1);
}

TEST_F(PaperNote, APaidNoteIsPaidOutOfItsBankInAnyCurrency)
{
    const int dollar = company.AddCurrency({.Rate = 4});
    Db.Execute("update paper_operationtype set Pnop_SAccType = 2");
    Fill(cheque, 1000).pn_InOut = PaperNoteRecord::Paid;
    cheque.pnt_bankid = company.Insert("banks", Sql("bank_accid = {}", Bank));
    cheque.SaveData();

    TDC_GetPaper payment(session, {.NoteId = cheque.pn_id});
    payment.Cur_id = dollar;
    payment.Cur_Equal = 4;
    payment.SetPaymentVal(100);
    EXPECT_THAT(payment.CalcRemain(), IsAmount(150));
    payment.Save();
    EXPECT_THAT(company.Balance(NotesPayable), IsAmount(-600));
    EXPECT_THAT(company.Balance(Bank), IsAmount(-400));
    EXPECT_EQ(State(cheque.pn_id), IdList({600, 0}));
}

TEST_F(PaperNote, SettlesItsBillAndAnEditRewritesTheSameVoucher)
{
    Db.Execute(Sql("update paper_notetype set pnt_bntypeid = {}", Receipt));
    const auto bill = Saved(NewBillVoucher(300));
    Fill(cheque, 200).pn_orgin = PaperOrigin::BillPayment;
    cheque.pn_orginid = bill->Bn_OrginId;
    cheque.SaveData();
    EXPECT_THAT(OpenValue(*bill), IsAmount(100));

    TBC_PaperNote loaded(session);
    ASSERT_TRUE(loaded.LoadPaperByPnNummber(cheque.pn_number));
    loaded.pn_value = 250;
    loaded.SaveData();
    EXPECT_EQ(Loaded(cheque.pb_bnid)->Bn_Origin, 1);
    EXPECT_THAT(OpenValue(*bill), IsAmount(50));
    EXPECT_THAT(loaded.pn_remainVal, IsAmount(250));

    Db.Execute("update paper_notetype set pnt_genbn = 'N'");
    TBC_PaperNote unbooked(session);
    unbooked.LoadPaper(cheque.pn_id);
    unbooked.SaveData();
    EXPECT_EQ(unbooked.pb_bnid, 0);
    EXPECT_THAT(OpenValue(*bill), IsAmount(300));
}

TEST_F(PaperNote, AFailedVoucherTakesTheNoteWithIt)
{
    TPaperAccs accounts;
    accounts.AddRecord({Rent, 0, 30});
    accounts.AddRecord({Commissions, 0, 60});
    Fill(cheque, 100).pn_InOut = PaperNoteRecord::Paid;
    EXPECT_REFUSED(cheque.SaveData({.AMultiAccs_Arr = &accounts}), 1008);
    EXPECT_EQ(company.Count("paper_note"), 0);
    EXPECT_EQ(cheque.pn_id + cheque.pn_tid, 0);

    accounts[1].Acc_Val = 70;
    cheque.SaveData({.AMultiAccs_Arr = &accounts});
    EXPECT_THAT(company.Postings(cheque.pb_bnid),
                ElementsAre(Debit(Rent, 30), Debit(Commissions, 70), Credit(NotesPayable, 100)));
    accounts.LoadPaperAccs(session, cheque.pb_bnid);
    EXPECT_EQ(accounts.size(), 2);
}

TEST_F(PaperNote, CashAndUnbookedNotes)
{
    Fill(cheque, 100).pn_iscache = true;
    cheque.pn_orgin = PaperOrigin::NoVoucher;
    cheque.SaveData();
    EXPECT_EQ(company.Count("paper_note", "pn_MaturityDate is null and pn_stat = 1 and pn_remainVal = 0"), 1);
    EXPECT_EQ(company.Count("acc_bonds"), 0);
    EXPECT_FALSE(cheque.HaveOPerations());
}

TEST_F(PaperNote, Rules)
{
    Db.Execute("update client set client_pc_PaperNoteDayslimit = 30");
    const TestClient refusing = company.AddClient({.Set = "client_pc_AllowPaperNote = 'N'"});
    const struct
    {
        std::function<void(TBC_PaperNote&)> Change;
        int Alone, InGroup;
    } cases[] = {
        {[](auto& note) { note.pn_MaturityDate = Today().AddDays(30); }, 0, 0},
        {[](auto& note) { note.pn_MaturityDate = Today().AddDays(31); }, 2007, 6009},
        {[](auto& note) { note.pn_MaturityDate = {}; }, 0, 6009},
        {[](auto& note) { note.pn_releasedate = Today().AddYears(-2); }, 2001, 6003},
        {[](auto& note) { note.pn_fto_accid = 0; }, 2002, 6001},
        {[](auto& note) { note.pn_value = 0; }, 2003, 6004},
        {[](auto& note) { note.pn_number = " "; }, 2004, 6007},
        {[&](auto& note) { note.pn_ClientId = refusing; }, 2006, 6006},
        {[](auto& note) { note.pn_InOut = 1, note.pn_MaturityDate = Today().AddDays(-1); }, 2007, 0},
    };
    for (const auto& rule : cases) {
        TDc_MutiPaper group(session);
        BeginGroup(group, {100});
        rule.Change(group.GetItem(0));
        EXPECT_REFUSED(group.GetItem(0).CheckData(), rule.Alone);
        EXPECT_REFUSED(group.CheckData(true), rule.InGroup);
    }
    EXPECT_REFUSED(cheque.LoadPaper(99), 2000);

    const int clerk = company.AddUser();
    company.DenyDocumentRights(clerk, 5, Cheque, {2});
    LoginAs(clerk);
    TDc_MutiPaper group(session);
    BeginGroup(group, {100});
    EXPECT_REFUSED(group.CheckAdd(), 1403);
    EXPECT_TRUE(group.CheckEdit());
}

TEST_F(PaperNote, AGroupKeepsItsCollectedNotesThroughAnEdit)
{
    for (const int grouped : {0, 1}) {
        SetOption("BuildGroupedBnForMultPn", grouped);
        const Extended before = company.Balance(NotesReceivable);
        TDc_MutiPaper group(session);
        BeginGroup(group, {0, 100, 200, 300});
        group.SaveData();
        const Sql ofGroup("from paper_note where pn_orginid = {}", group.pn_orginid);
        EXPECT_EQ(Db.RunSelect(Sql("select count(distinct pb_bnid) {}", ofGroup), 0), grouped ? 1 : 3);

        const int partly = group.GetItem(2).pn_id;
        EXPECT_THAT(company.Postings(Collect(partly, 50)), ElementsAre(Debit(Cash, 50), Credit(NotesReceivable, 50)));
        group.LoadMultiPn(PaperOrigin::Group, group.pn_orginid);
        EXPECT_REFUSED(group.Checkdelete(), 1403);
        EXPECT_REFUSED(group.GetItem(0).SaveData(), grouped ? 2008 : 0);
        if (grouped) {
            TDc_MutiPaper dropping(session);
            dropping.LoadMultiPn(PaperOrigin::Group, group.pn_orginid);
            dropping.DeleteItem(1);
            EXPECT_REFUSED(dropping.SaveData({.Mode = Myedit}), 1403) << "its voucher would no longer book it";
        }

        group.GetItem(0).pn_value = 110;
        group.GetItem(1).pn_value = 0;  // kept as it is stored
        group.DeleteItem(2);
        group.SaveData({.Mode = Myedit});
        EXPECT_EQ(Db.SelectIds(Sql("select pn_value {} order by 1", ofGroup)), IdList({110, 200}));
        EXPECT_EQ(State(partly), IdList({150, 0}));
        EXPECT_THAT(company.Balance(NotesReceivable) - before, IsAmount(260));
    }
}

TEST_F(PaperNote, AGroupSharesItsCounterAccounts)
{
    TDc_MutiPaper group(session);
    BeginGroup(group, {100, 200});
    group.PaperAccs.AddRecord({OtherRevenues, 0, 50});
    group.PaperAccs.AddRecord({Sales, 0, 250});
    group.SaveData();
    group.LoadMultiPn(PaperOrigin::Group, group.pn_orginid);
    group.SaveData({.Mode = Myedit});
    EXPECT_THAT(company.Postings(group.GetItem(1).pb_bnid),
                ElementsAre(Credit(OtherRevenues, 50), Credit(Sales, 250), Debit(NotesReceivable, 100),
                            Debit(NotesReceivable, 200)));
    EXPECT_TRUE(Del_OriginPaperNotes(session, {PaperOrigin::Group, group.pn_orginid}));
    EXPECT_EQ(company.Count("acc_bonds"), 0);
}

TEST_F(PaperNote, TheNotesOfAVoucherLiveAndDieWithIt)
{
    auto receipt = NewReceipt(30);
    BeginGroup(*receipt->MutiPaper, {100, 200});
    {
        const Transaction undone(*session.Connection);
        receipt->SaveData();
    }
    receipt->SaveData();
    EXPECT_THAT(company.Balance(client.Account), IsAmount(-330));
    const int collected = receipt->MutiPaper->GetItem(1).pn_id;
    Collect(collected, 20);

    const auto dropping = Loaded(receipt->Bn_Id);
    dropping->MutiPaper->DeleteItem(1);
    EXPECT_REFUSED(dropping->SaveData({.Mode = Myedit}), 1403) << "the voucher would no longer book a held note";
    EXPECT_THAT(company.Balance(NotesReceivable), IsAmount(280));

    const auto loaded = Loaded(receipt->Bn_Id);
    loaded->MutiPaper->GetItem(0).pn_value = 150;
    loaded->SaveData({.Mode = Myedit});
    EXPECT_THAT(company.Balance(client.Account), IsAmount(-380));
    EXPECT_THAT(company.Balance(NotesReceivable), IsAmount(330));
    EXPECT_EQ(State(collected), IdList({180, 0}));

    const int second = Collect(collected, 20);
    EXPECT_REFUSED(loaded->DelBond(), 1403);
    EXPECT_EQ(company.Count("paper_note"), 2);
    Del_BondById(session, second);
    EXPECT_TRUE(loaded->DelBond());
    EXPECT_EQ(company.Count("paper_note") + company.Count("acc_bonds"), 0);
}

TEST_F(PaperNote, TheNotesOfAVoucherKeepTheirOwnClientsThroughEdits)
{
    const TestClient other = company.AddClient({.Name = "Rami"});
    auto receipt = NewReceipt(30);
    BeginGroup(*receipt->MutiPaper, {100, 200});
    TBC_PaperNote& collected = receipt->MutiPaper->GetItem(1);
    collected.pn_fto_accid = other.Account;
    collected.pn_ClientId = other;
    collected.pn_Client_accid = other.AccountLink;
    receipt->SaveData();
    Collect(collected.pn_id, 20);

    // The note written anew comes first in the voucher and last by its id.
    for (const Extended value : {150, 160}) {
        const auto loaded = Loaded(receipt->Bn_Id);
        EXPECT_TRUE(loaded->MutiPaper->PaperAccs.isEmpty());
        for (int index = 0; index < loaded->MutiPaper->Count(); ++index) {
            if (loaded->MutiPaper->GetItem(index).pn_id != collected.pn_id)
                loaded->MutiPaper->GetItem(index).pn_value = value;
        }
        loaded->SaveData({.Mode = Myedit});
    }
    for (const TestPosting& posting : company.Postings(receipt->Bn_Id)) {
        const int link = posting.Account == other.Account    ? other.AccountLink
                         : posting.Account == client.Account ? client.AccountLink
                                                             : 0;
        EXPECT_EQ(posting.ClientLink, link);
    }
    EXPECT_THAT(company.Balance(client.Account), IsAmount(-190));
}

TEST_F(PaperNote, RenumberingGoesOnFromTheNotesOutsideThePeriod)
{
    for (const int month : {2, 5, 4}) {
        cheque.Clear();
        Fill(cheque, 10).pn_releasedate = Day(month, 1);
        cheque.SaveData({.CheckDataVaildation = false});
    }
    TDC_PaperNote::ResortPaper(session, Day(3, 1), {});
    EXPECT_EQ(Db.SelectIds("select pn_tid from paper_note order by pn_id"), IdList({1, 3, 2}));
}

TEST_F(PaperNote, IsPrintedAndExchanged)
{
    Fill(cheque, 1250.5).pnt_enternalnum = "R9";
    cheque.pnt_bankid = company.Insert("banks", "bank_name = 'Levant'");
    cheque.pn_MaturityDate = Day(6, 30);
    QStringList lines;
    cheque.AddPrintPaperInfo(lines);
    EXPECT_EQ(lines.size(), 15);
    TQorvanRepVariables variables;
    cheque.AddPrintPaperInfo(variables);
    EXPECT_EQ(variables.GetVarByName("PaperNoteInfo.PaperNoteInfo_Bankename")->Value.Text, "Levant");

    QJsonObject json = TMereonRtti::serialize(cheque, true).toObject();
    json["pn_fto_accid"] = 0;
    TBC_PaperNote copy(session);
    copy.FromMereonJson(json);
    cheque.pn_uid = 1;
    EXPECT_EQ(copy.AsMereonJson(), cheque.AsMereonJson());
    json.remove("dateDay");
    EXPECT_THROW(copy.FromMereonJson(json), EConvertError);
}

TEST_F(PaperNote, TakesAGivenUuidOnlyWithThePassCodeOfTheSettings)
{
    cheque.SetPn_uuid("given", "");
    session.ini_option->SetPaperUuidPassCode("4711");
    cheque.SetPn_uuid("given", "0000");
    EXPECT_NE(cheque.pn_uuid(), "given");
    cheque.SetPn_uuid("given", "4711");
    EXPECT_EQ(cheque.pn_uuid(), "given");
}

}  // namespace
