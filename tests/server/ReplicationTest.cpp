#include "platform/Processes.h"
#include "server/sync/Ptp.h"
#include "session/Company.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "support/SessionTest.h"
#include "support/core/ScratchFiles.h"

#include <QThread>

namespace {

class Replication : public SessionTest
{
protected:
    // Card 1 is the main server, 2 its sub-sync, and 3 the sub-sync of 2.
    void JoinAs(int card, const Sql& settings = "sync_name = 'Here'")
    {
        Db.Execute("delete from sync; insert into sync (sync_id, sync_uuid, sync_syncserverid) values "
                   "(1, 'one', 0), (2, 'two', 1), (3, 'three', 2)");
        Db.Execute(Sql("update sync set {} where sync_id = {}", settings, card));
        ptp.SetLocalSyncId(card);
        ptp.SetPtpAccount("site", "hush-hush");
    }

    // origin/origin type/operation/id/uuid
    QStringList Log()
    {
        return Db.SelectTexts("select concat_ws('/', tran_orgin, tran_orgin_type, tran_type, tran_id, tran_uuid) "
                              "from transactions_log order by trlg_id");
    }

    TBc_Ptp& ptp = *session.Ptp;
};

TEST_F(Replication, ALoginReadsTheSitesCardAndItsProtectedPassword)
{
    EXPECT_FALSE(ptp.PtpEnabled || ptp.CheckRunSync());
    const int north = company.AddBranch();
    const int town = company.AddBranch({.Father = north});
    const Sql card(R"(sync_Brid = {}, sync_plugins = '4,9', sync_syncperiod = 5, sync_syncactivity = 'Y',
                      sync_locksyncb4date = '2025-03-04 10:30:00')",
                   north);
    JoinAs(2, card);
    ptp.EmptyPtp();
    LoginAsAdmin();

    EXPECT_EQ(ptp.Pwd, "hush-hush");
    EXPECT_EQ(company.Count("branch_a_options", "OP_Value like '%hush%'"), 0);
    EXPECT_TRUE(ptp.CheckRunSync() && ptp.HaveSubSync && ptp.HaveImportByBranchFilter && ptp.Syncactivity);
    EXPECT_TRUE(ptp.CheckBranchInSyncBrList(town));
    EXPECT_EQ(ptp.SyncPluginArr, IdList({4, 9}));
    EXPECT_EQ(ptp.Syncperiod, 5);
    EXPECT_EQ(ptp.LockSyncDate, DateTime::FromDate(2025, 3, 4));
    EXPECT_EQ(ptp.GetSubSyncs()[0].AsString(), "three");
    EXPECT_EQ(ptp.GetSubSyncs(true).RecordCount(), 2);
    EXPECT_GT(session.Functions->GetIdForMultiBranches({.Fieldname = "Client_ID", .tablename = "client"}), 0);

    JoinAs(1, card);
    EXPECT_TRUE(ptp.ExportServerInfo && !ptp.Syncactivity);

    session.Options->SaveOption("web_pass", "old-clear", OptionTable::Branch);
    ptp.DisablePtp();
    ptp.GetPtpOptions();
    EXPECT_EQ(ptp.Pwd, "old-clear");
    EXPECT_FALSE(ptp.PtpEnabled || ptp.RunPtpSyncApp());
}

TEST_F(Replication, ASiteChangesOnlyWhatItOwns)
{
    EXPECT_TRUE(ptp.CheckIfTableEditable("@Bill", 37) && ptp.AllowPcToAddCard(0));

    JoinAs(2, "sync_expbills = '3,7', sync_ImpTbls = '1,21'");
    EXPECT_TRUE(ptp.CheckIfTableEditable("@Bill", 7));
    EXPECT_FALSE(ptp.CheckIfTableEditable("@Bill", 37) || ptp.CheckIfTableEditable("@Bond", 7));
    EXPECT_TRUE(ptp.CheckIfTableEditable("@Other", 37));
    EXPECT_REFUSED(session.Functions->CheckInUpCard(6), 0);
    EXPECT_REFUSED(session.Functions->CheckInUpCard(21), 1408);
    EXPECT_REFUSED(session.Functions->CheckInUpCard(21, true), 0);
    EXPECT_FALSE(ptp.AllowPcToAddCard(0));

    JoinAs(2, "sync_ImpTbls = '-'");
    EXPECT_FALSE(ptp.AllowPcToAddCard(6));
    JoinAs(1, "sync_ImpTbls = '-'");
    EXPECT_TRUE(ptp.AllowPcToAddCard(6) && ptp.CheckIfTableEditable("@Bill", 37));
}

TEST_F(Replication, DocumentsThatTravelWithAnotherAreNotLogged)
{
    ptp.AddBnToTransactions_log({MyInsert, 5, "a", 2}, 1);
    ptp.AddBnToTransactions_log({MyInsert, 6, "b", 2}, 2);
    ptp.AddBnToTransactions_log({MyInsert, 7, "c", 2, 65}, 1);
    ptp.AddBillToTransactions_log({Myedit, 8, "d", 3, 0, "given"}, true);
    ptp.AddBillToTransactions_log({Myedit, 9, "e", 3, 11});
    ptp.AddPaperToTransactions_log({MyDel, 10, "f", 1});
    ptp.AddPaperToTransactions_log({MyDel, 11, "g", 1, 4});

    EXPECT_EQ(Log(), QStringList({"0/2/1/5/a", "14/3/2/8/d", "4/1/3/10/f"}));
    EXPECT_EQ(company.Count("transactions_log", "trlg_uuid = 'given'"), 1);
    EXPECT_EQ(company.Count("transactions_log", R"(length(trlg_uuid) = 36 and tran_user_id = 1 and tran_isactive = 'Y'
                                                   and tran_datetime > '2020-01-01')"),
              2);
}

TEST_F(Replication, ABondIsLoggedThroughTheDocumentThatOwnsIt)
{
    company.Insert("bill", "Bill_ID = 20, bill_uuid = 'bill', Bill_Type_ID = 3");
    company.Insert("paper_note", "pn_id = 30, pn_uuid = 'note', pn_type = 1");
    Db.Execute(R"(insert into acc_bonds (Bn_Id, Bn_Orgin2, Bn_OrginId, Bn_Type, Bond_Type_ID, bn_uuid)
                  values (1, 3, 20, 1, 2, 'bond'), (2, 65, 20, 1, 0, ''), (3, 57, 30, 1, 0, ''), (4, 65, 99, 1, 0, ''),
                         (5, 62, 20, 1, 0, ''))");
    ptp.AddBnArrToTransactions_log({3, 1, 2, 4, 5, 6});
    EXPECT_EQ(Log(), QStringList({"4/1/2/30/note", "0/2/2/1/bond", "1/3/2/20/bill"}));
}

TEST_F(Replication, AnExportedDocumentIsLocked)
{
    JoinAs(2);
    const int exported = ptp.insup_transactions_log({ChangeOrigin::Bill, MyInsert, 10, "x"});
    ptp.insup_transactions_log({ChangeOrigin::Bill, MyInsert, 11, "y"});
    ptp.SetExportOPtionsVal({.LogEntry = exported});
    EXPECT_TRUE(ptp.CheckTrasferdEditPer(10, ChangeOrigin::Bill));

    SetOption("Export_LockDataAfterTrans", 1);
    EXPECT_REFUSED(ptp.CheckTrasferdEditPer(10, ChangeOrigin::Bill), 1405);
    EXPECT_TRUE(ptp.CheckTrasferdEditPer(11, ChangeOrigin::Bill) && ptp.CheckTrasferdEditPer(10, ChangeOrigin::Bond));
    EXPECT_FALSE(ptp.CheckTrasferdEditPer(0, ChangeOrigin::Bill));
}

TEST_F(Replication, FindsTheOtherCompanyThatUsesAnAccount)
{
    Db.Execute(R"(create database account_7;
                  create table account_7.a_options like a_options;
                  create table account_7.branch_a_options like a_options;
                  insert into account_7.branch_a_options values ('web_user', 'site'))");
    MasterDb.Execute(
        "insert into company (Comp_Name, Comp_DataBase) values ('Gone', 'no`such'), ('Other', 'account_7')");
    JoinAs(1);

    EXPECT_EQ(ptp.CheckIfPtpEnabledInOtherCompany("site"), "Other");
    EXPECT_FALSE(ptp.CheckIfPtpEnabledInOtherCompany("else"));
    Db.Execute("insert into account_7.a_options values ('trstype', '1')");
    EXPECT_FALSE(ptp.CheckIfPtpEnabledInOtherCompany("site"));
}

TEST_F(Replication, StartsTheSyncProgramUnlessItRunsOrCannot)
{
    const auto install = [](const QByteArray& script) {
        QFile::setPermissions(ScratchFile(ProgramFileName("Sync.exe"), script), QFile::ReadOwner | QFile::ExeOwner);
    };
    const QString program = ScratchPath("Sync.exe");
    EXPECT_FALSE(TBc_Ptp::ExecuteSyncApp(program, {5}));
    install("#!/no/such/interpreter\n");
    EXPECT_FALSE(TBc_Ptp::ExecuteSyncApp(program, {5}));

    install("#!/bin/sh\necho \"$@\" > \"$0.tmp\"; mv \"$0.tmp\" \"$0.args\"\n");
    ASSERT_TRUE(TBc_Ptp::ExecuteSyncApp(program, {.CompId = 5, .AExecutAsLogenUser = false, .AShowExceptions = true}));
    const QString arguments = ProgramFileName(program) + ".args";
    for (int tries = 0; tries < 3000 && !QFile::exists(arguments); ++tries)
        QThread::msleep(10);
    EXPECT_EQ(ReadWholeFile(arguments), "-companyid=5 -showexceptions=TRUE\n");

    EXPECT_FALSE(TBc_Ptp::CheckIfPtpSyncAlreadyRuning(5, "127.0.0.1", true));
    EXPECT_FALSE(TBc_Ptp::ExecuteSyncApp(program, {5}));
    session.company->Comp_Id = 5;
    EXPECT_REFUSED(session.company->BackupDB(ScratchPath("any.cfk"), BackupMode::Restore, {}), 208);
}

}  // namespace
