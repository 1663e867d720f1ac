#include "app/visits/DelegateVisit.h"
#include "app/visits/VisitDialogs.h"
#include "catalogue/Client.h"
#include "core/sql/DatabaseError.h"
#include "support/app/AppTest.h"
#include "support/core/CommitRelay.h"

#include <QScopeGuard>

namespace {

class Visit : public AppTest
{
protected:
    QString Stored(const Sql& column)
    {
        return Db.RunSelect(Sql("select {} from tarvo_visits order by vst_id desc limit 1", column), "");
    }

    TBC_DelegateVisit& visit = *app.Visit;
};

bool Ticked(QDialog& dialog, int choice)
{
    return Ui::Find<TQVButton>(dialog, QString("choice%1").arg(choice)).Checked();
}

}  // namespace

TEST_F(Visit, AReopenedVisitHasItsAccountAndItsEvents)
{
    const int second = Db.Insert("insert into client_accs set Client_Id = 3, Acc_Id = 14, Client_acc_Type = 'Loans'");
    AnswerNextDialog(Ui::Cancel());
    EXPECT_FALSE(visit.Start(3));
    AnswerNextDialog(Ui::Pick("Loans"));
    ASSERT_TRUE(visit.Start(3));
    const int bill = Db.Insert("insert into bill set Bill_Type_ID = 3");
    visit.AddEvent({.eve_type = VisitEvent::Bill, .eve_orgin_id = bill, .eve_orgin_type = 3});

    const TBC_DelegateVisit reopened(session, visit.FId);
    EXPECT_TRUE(reopened.FOpened);
    EXPECT_EQ(reopened.FClient_acc_id, second);
    EXPECT_EQ(reopened.FClient_acc_type, "Loans");
    EXPECT_EQ(reopened.GetEventId(VisitEvent::Bill, 3), bill);
    EXPECT_THROW(visit.Load(visit.FId), EAccountException);
    EXPECT_FALSE(visit.Delete());
}

TEST_F(Visit, AClientWithoutAnAccountCannotBeVisited)
{
    Db.Execute("delete from client_accs where Client_Id = 3");
    AnswerNextDialog(Ui::Message("لا يوجد نظام تعامل للعميل"));
    EXPECT_FALSE(visit.Start(3));
    EXPECT_EQ(Stored("count(*)"), "0");
}

TEST_F(Visit, EventsAreUndoneWithTheirDocument)
{
    visit.Start(1);
    visit.AddEvent({.eve_type = VisitEvent::Bond, .eve_orgin_id = 7});
    {
        const Transaction failedSave(*session.Connection);
        visit.DelEvent(VisitEvent::Bond, 7);
        visit.AddEvent({.eve_type = VisitEvent::Bill, .eve_orgin_id = 8});
    }
    EXPECT_FALSE(visit.HasBill());
    EXPECT_EQ(visit.Events.size(), 1);
    EXPECT_EQ(Db.SelectIds("select eve_orgin_Id from tarvo_events"), IdList{7});
}

TEST_F(Visit, ClosingWithoutASaleStoresReasonsAndNotes)
{
    app.NotSellingReasons = "Shop closed,No cash,Too dear";
    visit.Start(1);
    AnswerNextDialog([](QDialog& dialog) {
        Ui::Tap(dialog, "choice2");
        Ui::Tap(dialog, "choice0");
        Ui::Fill(Ui::Find<TQVMemo>(dialog, "mem_Notes"), R"(It's a\b)");
        Ui::Tap(dialog, "BtnOk");
    });
    EXPECT_TRUE(ShowCloseVisit(app));

    EXPECT_EQ(Stored("vst_notsalereasons"), "Shop closed\rToo dear\r");
    EXPECT_EQ(Stored("vst_note"), R"(It's a\b)");
    EXPECT_EQ(Stored("vst_status"), "-1");
    EXPECT_FALSE(ShowCloseVisit(app));
}

TEST_F(Visit, ActivitiesAreOneEventThatCanBeChangedAndRemoved)
{
    app.Activities = "Stock,Stock count,Display";
    const auto notes = [&] { return Db.SelectTexts("select eve_Note from tarvo_events"); };
    visit.Start(1);
    AnswerNextDialog([](QDialog& dialog) {
        Ui::Tap(dialog, "BtnOk");
        Ui::Tap(dialog, "choice1");
        Ui::Tap(dialog, "BtnOk");
    });
    EXPECT_TRUE(ShowActivities(app));
    EXPECT_EQ(notes(), QStringList{R"("Stock count"^)"});

    AnswerNextDialog([](QDialog& dialog) {
        EXPECT_FALSE(Ticked(dialog, 0));
        EXPECT_TRUE(Ticked(dialog, 1));
        Ui::Tap(dialog, "choice2");
        Ui::Fill(Ui::Find<TQVMemo>(dialog, "mem_Notes"), "a^b");
        Ui::Tap(dialog, "BtnOk");
    });
    EXPECT_TRUE(ShowActivities(app));
    EXPECT_EQ(notes(), QStringList{R"("Stock count"^Display^"a^b")"});

    AnswerNextDialog([](QDialog& dialog) { Ui::Tap(dialog, "BtnDelelte"); });
    AnswerNextDialog(Ui::Ok());
    EXPECT_FALSE(ShowActivities(app));
    EXPECT_TRUE(notes().isEmpty());
    EXPECT_TRUE(visit.Delete());
}

// A visit's own row whose commit goes unanswered is kept as what became of it: stored, it is in the visit with its id
// and saving it again changes that one row; never stored, the visit holds it no more than the books do.
TEST_F(Visit, AnEventWhoseCommitGoesUnansweredIsKeptAsWhatBecameOfIt)
{
    ExpectDatabaseError(DatabaseErrorCode::ConnectionLost);
    ExpectDatabaseError(DatabaseErrorCode::ServerGone);
    const auto rows = [&] { return Db.SelectTexts("select eve_Note from tarvo_events"); };
    ASSERT_TRUE(visit.Start(1));
    CommitRelay relay(TestServer().Port);
    session.Connection->SetPort(relay.Port());
    const auto back = qScopeGuard([&] { session.Connection->SetPort(TestServer().Port); });

    relay.Arm(CommitRelay::Fault::CutAnswer);
    EXPECT_TRUE(visit.AddEvent({.eve_type = VisitEvent::Activity, .eve_note = "Stock^"}));
    EXPECT_TRUE(relay.Struck());
    ASSERT_TRUE(visit.FindEvent(VisitEvent::Activity));
    TDelVisitEvent kept = *visit.FindEvent(VisitEvent::Activity);
    EXPECT_GT(kept.eve_id, 0);
    kept.eve_note = "Display^";
    EXPECT_TRUE(visit.AddEvent(kept));
    EXPECT_EQ(rows(), QStringList{"Display^"});

    relay.Arm(CommitRelay::Fault::CutCommit);
    int code = 0;
    try {
        visit.DelEvent(VisitEvent::Activity, 0);
    } catch (const EDatabaseError& error) {
        code = error.Code;
    }
    EXPECT_EQ(code, DatabaseErrorCode::CommitNotStored);
    EXPECT_EQ(rows(), QStringList{"Display^"});
    EXPECT_TRUE(visit.FindEvent(VisitEvent::Activity));
}
