// Each save is tried with its first statement failing, then its second, and so on past its last, once by an error of
// the server and once by the loss of the connection; its last statements also once by the loss of their answer. The
// database then holds what it held before or what the whole save leaves, never a part of it, and saving the same object
// again leaves exactly one document. A deadlock or a lock wait at any statement is met by the save itself: it runs
// again and leaves exactly one document, or, when every try meets one, it is refused and leaves nothing.
#include "accounts/papers/PaperNote.h"
#include "accounts/vouchers/Bond.h"
#include "accounts/vouchers/BondRelations.h"
#include "support/DatabaseSnapshot.h"
#include "support/SavedBillTest.h"

using namespace Template;

namespace {

using SaveAction = std::function<bool()>;
// Makes the document anew, as the person left it before pressing save, and answers how it is saved.
using Document = std::function<SaveAction()>;
// The rows of each table that differ from the start, without the moments and uuids that every save renews.
using Changes = QMap<QString, QStringList>;

// The rows that one has and the other lacks ("-") or that the other has and the one lacks ("+"), table by table.
std::string Difference(const Changes& one, const Changes& other)
{
    QString text;
    QStringList tables = one.keys() + other.keys();
    tables.removeDuplicates();
    for (const QString& table : tables) {
        QStringList mine = one.value(table), theirs = other.value(table);
        for (const QString& row : one.value(table))
            if (theirs.removeOne(row))
                mine.removeOne(row);
        for (const QString& row : mine)
            text += table + " - " + row + u'\n';
        for (const QString& row : theirs)
            text += table + " + " + row + u'\n';
    }
    return text.toStdString();
}

class SaveFaults : public SavedBillTest
{
protected:
    SaveFaults()
    {
        // What the faults raise: a signalled error, and the session that ended under its statement.
        ExpectDatabaseError(1644);
        ExpectDatabaseError(1927);
        ExpectDatabaseError(DatabaseErrorCode::Deadlock);
        ExpectDatabaseError(DatabaseErrorCode::LockWaitTimeout);
        ExpectDatabaseError(DatabaseErrorCode::NodeNotReady);
    }

    Tconnection& Connection() { return *session.Connection; }

    void Drill(const Document& document)
    {
        Start();
        ASSERT_TRUE(document()());
        const Changes after = ChangesSinceStart(), looselyAfter = ChangesSinceStart({}, Loosely);
        ASSERT_FALSE(after.isEmpty());
        // What a save touches, and so what is put back and compared after each try. Beyond these, only the tables that
        // the failed save itself may have touched are compared.
        const QMap<QString, QString> states = States();
        QStringList touched;
        for (const QString& table : states.keys())
            if (states[table] != FStartStates[table])
                touched << table;

        using enum Tconnection::Fault;
        int statements = 0;
        // A lost answer differs from a lost connection only where the statement ends the transaction: at the end.
        for (const auto& [fault, kind] :
             {std::pair{Error, "error"}, {LostConnection, "lost connection"}, {LostAnswer, "lost answer"}}) {
            for (int nth = fault == LostAnswer ? std::max(statements - 2, 1) : 1;; ++nth) {
                FStart->RestoreRows(touched);
                const SaveAction save = document();
                Connection().FailStatement(nth, fault);
                bool saved = false;
                try {
                    saved = save();
                } catch (const Exception&) {
                }
                const bool struck = Connection().FaultStruck();
                Connection().FailStatement(0);
                const Changes changes = ChangesSinceStart();
                if (!struck) {
                    statements = nth - 1;
                    EXPECT_TRUE(saved);
                    EXPECT_EQ(Difference(changes, after), "") << "with no fault";
                    break;
                }
                SCOPED_TRACE(testing::Message() << kind << " at statement " << nth);
                if (changes.isEmpty()) {
                    EXPECT_FALSE(saved) << "a failure was reported as success";
                    // The keys that the undone save used up are given back, so that the next one takes them again.
                    FStart->RestoreRows(touched);
                    EXPECT_TRUE(save()) << "saving again";
                    ASSERT_EQ(Difference(ChangesSinceStart(touched), after), "") << "saving again";
                    continue;
                }
                ASSERT_EQ(Difference(changes, after), "") << "a part of the save was kept";
                // The save was committed, but its answer lost: saving again rewrites the same document, whose rows
                // may then take new keys, and logs that edit.
                EXPECT_TRUE(save()) << "saving again";
                ASSERT_EQ(Difference(ChangesSinceStart(touched, Loosely), looselyAfter), "") << "saving again";
            }
        }
        DrillLockConflicts(document, touched, statements, after);
    }

    void DrillLockConflicts(const Document& document, const QStringList& touched, int statements, const Changes& after)
    {
        using enum Tconnection::Fault;
        // The server undoes a deadlocked try at once. The keys that it used up are then given back, so that the try
        // that follows must leave exactly what a save without a fault leaves.
        bool struckInside = false;
        const auto logged = Connection().OnError;
        const auto restore = qScopeGuard([&] { Connection().OnError = logged; });
        Connection().OnError = [&](const EDatabaseError& error) {
            if (logged)
                logged(error);
            struckInside = Connection().InTransaction();
            if (error.Code == DatabaseErrorCode::Deadlock && struckInside)
                FStart->RestoreRows(touched);
        };
        const auto name = [](Tconnection::Fault fault) {
            return fault == Deadlock ? "deadlock" : fault == LockWaitTimeout ? "lock wait" : "node not ready";
        };
        const auto code = [](Tconnection::Fault fault) {
            return fault == Deadlock          ? DatabaseErrorCode::Deadlock
                   : fault == LockWaitTimeout ? DatabaseErrorCode::LockWaitTimeout
                                              : DatabaseErrorCode::NodeNotReady;
        };
        // A statement that runs alone, before the save's transaction, meets the conflict by itself: its error rises as
        // it is, and nothing was written.
        const auto retried = [&](Tconnection::Fault fault, int nth) {
            SCOPED_TRACE(testing::Message() << name(fault) << " at statement " << nth);
            FStart->RestoreRows(touched);
            const SaveAction save = document();
            Connection().FailStatement(nth, fault);
            bool saved = false;
            int error = 0;
            try {
                saved = save();
            } catch (const EDatabaseError& failure) {
                error = failure.Code;
            }
            EXPECT_TRUE(Connection().FaultStruck());
            Connection().FailStatement(0);
            if (error != 0 && !struckInside) {
                EXPECT_EQ(error, code(fault));
                EXPECT_FALSE(saved);
                return Difference(ChangesSinceStart(), {});
            }
            EXPECT_EQ(error, 0);
            EXPECT_TRUE(saved);
            return Difference(ChangesSinceStart(), after);
        };
        for (int nth = 1; nth <= statements; ++nth)
            ASSERT_EQ(retried(Deadlock, nth), "");
        // A lock wait, or a node that is not ready, leaves the transaction to the client, and what the try has written
        // holds its keys until it is undone: only the first statements of the transaction, before a key is taken, are
        // compared to the letter.
        for (const auto fault : {LockWaitTimeout, NodeNotReady})
            for (int nth = 1, inside = 0; nth <= statements && inside < 2; ++nth) {
                ASSERT_EQ(retried(fault, nth), "");
                inside += struckInside;
            }

        // A node that is not ready for so long is not a conflict: its own error rises.
        for (const auto fault : {Deadlock, LockWaitTimeout, NodeNotReady}) {
            SCOPED_TRACE(testing::Message() << name(fault) << " every time");
            FStart->RestoreRows(touched);
            const SaveAction save = document();
            Connection().FailStatement(std::max(statements / 2, 1), fault, 100);
            int refusedWith = 0, raisedWith = 0;
            try {
                save();
            } catch (const EAccountException& refusal) {
                refusedWith = refusal.ErrorCode;
                EXPECT_EQ(refusal.Message(), session.Text(9822_tag));
            } catch (const EDatabaseError& error) {
                raisedWith = error.Code;
            }
            Connection().FailStatement(0);
            EXPECT_EQ(fault == NodeNotReady ? raisedWith : refusedWith, code(fault));
            EXPECT_EQ(Difference(ChangesSinceStart(), {}), "") << "a refused save left rows";
        }
    }

    // The drill starts again from here.
    void Start()
    {
        FStart = std::make_unique<DatabaseSnapshot>(Db.Settings(), "drill_");
        FStartStates = States();
        FStartRows.clear();
    }

    // A checksum of each table.
    QMap<QString, QString> States(const QStringList& tables = {})
    {
        if (FTables.isEmpty())
            FTables = Db.SelectTexts("show full tables where table_type = 'BASE TABLE'");
        const QStringList chosen = tables.isEmpty() ? FTables : tables;
        QList<Sql> names;
        for (const QString& table : chosen)
            names << Sql("{}", Identifier(table));
        QMap<QString, QString> states;
        for (const Row& row : Db.Query(Sql("checksum table {}", Sql::Join(names))))
            states[row[0].AsString().section('.', 1)] = row[1].AsString();
        return states;
    }

    // Without the keys that the server numbers, the marks of an edit (who altered it, how many saves it has had) and
    // the log of changes.
    static constexpr bool Loosely = true;

    Changes ChangesSinceStart(const QStringList& tables = {}, bool loosely = false)
    {
        Changes changes;
        const QMap<QString, QString> states = States(tables);
        for (const QString& table : states.keys()) {
            if (states[table] == FStartStates.value(table))
                continue;
            if (!FStartRows.contains(table)) {
                const QString& copies = FStart->CopiesDatabase();
                FStartRows[table] =
                    Db.CheckTableIfExits(table, copies) ? Rows(table, Identifier(copies, table)) : QStringList();
            }
            if (Rows(table, Identifier(table)) == FStartRows[table])
                continue;
            if (!loosely)
                changes[table] = Rows(table, Identifier(table));
            else if (table != "transactions_log")
                changes[table] = Rows(table, Identifier(table), Loosely);
        }
        return changes;
    }

    QStringList Rows(const QString& table, const Identifier& source, bool loosely = false)
    {
        QStringList rows;
        const TQuery query = Db.Query(Sql("select {} from {}", Kept(table, loosely), source));
        for (const Row& row : query) {
            QStringList values;
            for (const TField& field : query.Fields)
                values << row[field.FieldName].AsString();
            rows << values.join(u'|');
        }
        rows.sort();
        return rows;
    }

    // The columns that say what a save meant. The books' lock counts how often it was taken, which tries also do.
    Sql Kept(const QString& table, bool loosely)
    {
        Sql& columns = FKept[table + (loosely ? "/loosely" : "")];
        if (columns.IsEmpty()) {
            QList<Sql> names;
            for (const QString& column : Db.SelectTexts(Sql(R"(select column_name from information_schema.columns
                                       where table_schema = database() and table_name = {}
                                             and data_type not in ('datetime', 'timestamp', 'time')
                                             and column_name not like '%uuid%' and column_name <> 'books_lock_writes'
                                       and not ({} and (extra like '%auto_increment%' or column_name like 'alter%'
                                                 or column_name like '%changes'))
                                       order by ordinal_position)",
                                                            table, int(loosely))))
                names << Sql("{}", Identifier(column));
            columns = Sql::Join(names);
        }
        return columns;
    }

    std::unique_ptr<DatabaseSnapshot> FStart;
    QMap<QString, QString> FStartStates;
    QMap<QString, QStringList> FStartRows;
    QStringList FTables;
    QMap<QString, Sql> FKept;
};

template <class T>
std::shared_ptr<T> Shared(std::unique_ptr<T> object)
{
    return std::shared_ptr<T>(std::move(object));
}

}  // namespace

TEST_F(SaveFaults, NewBill)
{
    BuyStock();
    Drill([&] {
        const auto bill = Shared(company.NewBill(SalesBill, client, {{oil, 3, 12.5}, {rice, 2, 8}}));
        bill->SetPayment_Val(20);
        return [bill] { return bill->SaveData(); };
    });
}

// Its lines are first tried together, and then go one by one since tea has no balance yet.
TEST_F(SaveFaults, NewBillWithALotThatHasNoBalance)
{
    BuyStock();
    const auto tea = company.AddMaterial({.Name = "Tea"});
    Drill([&] {
        const auto bill = Shared(
            company.NewBill(SalesBill, client,
                            {{oil, 3, 12.5}, {.Material = rice, .Quantity = 2, .Price = 8, .Gift = 1}, {tea, 1, 4}}));
        return [bill] { return bill->SaveData(); };
    });
}

TEST_F(SaveFaults, EditedBill)
{
    BuyStock();
    const int id = Save(SalesBill, client, {{oil, 3, 12.5}, {rice, 2, 8}})->bill_id;
    Drill([&] {
        const auto bill = Shared(company.LoadBill(id));
        Line(*bill, 0).SetUnitAmount(5);
        bill->Delete(Line(*bill, 1));
        bill->Setpay_type(true);
        return [bill] { return bill->SaveData(); };
    });
}

TEST_F(SaveFaults, DeletedBill)
{
    BuyStock();
    const int id = Save(SalesBill, client, {{oil, 3, 12.5}, {rice, 2, 8}})->bill_id;
    Drill([&] {
        const auto bill = Shared(company.LoadBill(id));
        return [bill] { return bill->DelBill(); };
    });
}

TEST_F(SaveFaults, ReceiptWithSettlements)
{
    BuyStock();
    const int first = Save(SalesBill, client, {{oil, 3, 10}})->bill_id;
    const int second = Save(SalesBill, client, {{rice, 5, 6}})->bill_id;
    Drill([&] {
        auto settlements = std::make_shared<TDC_BondReleationsList>(session);
        settlements->FillBondRealationForBillPayment({.BillId = first, .Value = 30, .AccId = client.Account});
        settlements->FillBondRealationForBillPayment({.BillId = second, .Value = 10, .AccId = client.Account});
        auto receipt = std::make_shared<TBC_Bond>(session);
        receipt->Clear();
        receipt->SetBond_Type_ID(Receipt);
        receipt->Acc_moneymovesList.Add(
            {.FMM_Acc_Id = client.Account, .FMM_Val = -40, .FClient_accid = client.AccountLink});
        receipt->Acc_moneymovesList.Add({Cash, 40});
        return [receipt, settlements] { return receipt->SaveData({.SpecialBondRelationList = settlements.get()}); };
    });
}

std::shared_ptr<TBC_PaperNote> NewCheque(Tu_session& session, const TestClient& client)
{
    auto cheque = std::make_shared<TBC_PaperNote>(session);
    cheque->SetPaperTypeId(Cheque);
    cheque->pn_number = "701";
    cheque->pn_value = 1000;
    cheque->pn_fto_accid = client.Account;
    cheque->pn_ClientId = client;
    cheque->pn_Client_accid = client.AccountLink;
    return cheque;
}

TEST_F(SaveFaults, Cheque)
{
    Drill([&] {
        auto cheque = NewCheque(session, client);
        return [cheque] { return cheque->SaveData(); };
    });
}

TEST_F(SaveFaults, DeletedCheque)
{
    auto saved = NewCheque(session, client);
    ASSERT_TRUE(saved->SaveData());
    Drill([&, id = saved->pn_id] {
        auto cheque = std::make_shared<TBC_PaperNote>(session);
        cheque->LoadPaper(id);
        return [cheque] { return cheque->DeletePaperNot(); };
    });
}

TEST_F(SaveFaults, DeletedReceipt)
{
    TBC_Bond saved(session);
    saved.Clear();
    saved.SetBond_Type_ID(Receipt);
    saved.Acc_moneymovesList.Add({.FMM_Acc_Id = client.Account, .FMM_Val = -40, .FClient_accid = client.AccountLink});
    saved.Acc_moneymovesList.Add({Cash, 40});
    ASSERT_TRUE(saved.SaveData());
    Drill([&, id = saved.Bn_Id] {
        auto receipt = std::make_shared<TBC_Bond>(session);
        EXPECT_TRUE(receipt->LoadBond(id));
        return [receipt] { return receipt->DelBond(); };
    });
}
