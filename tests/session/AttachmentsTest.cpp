#include "session/records/Attachments.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "support/SessionTest.h"
#include "support/core/ScratchFiles.h"

namespace {

class Attachments : public SessionTest
{
protected:
    Attachments()
    {
        QDir(ScratchPath("attachments")).removeRecursively();
        SetOption("AttachmentsFolder", ScratchPath("attachments"));
    }

    TDC_Attachments Attach(int billId, const QString& name, const QString& file = ScratchFile("scan.PDF", "first"))
    {
        TDC_Attachments attachment(session);
        attachment.AttFileOrigin = AttachmentOrigin::Bill;
        attachment.AttFileOrginID = billId;
        attachment.AttFileName = name;
        attachment.AttFullPath = file;
        EXPECT_TRUE(attachment.SaveData());
        return attachment;
    }

    QStringList Files() { return QDir(session.Functions->GetAttachamentFolder()).entryList(QDir::Files); }
};

TEST_F(Attachments, TheFileIsStoredUnderTheRowsUuidAndCanBeReplaced)
{
    TDC_Attachments attachment = Attach(1, " Contract ");
    const QString uuid = Db.RunSelect("select att_uuid from attachments", "");
    attachment.AttFileName = "Signed";
    attachment.SaveData();
    EXPECT_EQ(Files(), QStringList({uuid + ".PDF"}));
    EXPECT_EQ(ReadWholeFile(attachment.AttFullPath), "first");

    attachment.AttFullPath = ScratchFile("photo.jpg", "second");
    attachment.SaveData();
    EXPECT_EQ(Files(), QStringList({uuid + ".jpg"}));
    EXPECT_EQ(ReadWholeFile(TDC_Attachments::GetAttachmetFileslist(session, AttachmentOrigin::Bill, 1).at(0)),
              "second");
    EXPECT_EQ(Db.SelectIds(Sql("select tran_type from transactions_log where tran_orgin = 9 and tran_uuid = {} "
                               "order by trlg_id",
                               uuid)),
              IdList({1, 2, 2}));
}

TEST_F(Attachments, ARefusedOneLeavesNothing)
{
    Attach(1, "Contract");
    Attach(2, "Contract");
    EXPECT_REFUSED(Attach(1, "Contract "), 11001);
    EXPECT_REFUSED(Attach(1, " "), 11001);
    EXPECT_REFUSED(Attach(1, "Missing", ScratchPath("missing.txt")), 11001);
    {
        Transaction undone(*session.Connection);
        Attach(3, "Undone");
    }
    session.Options->IsClosedFile = true;
    EXPECT_REFUSED(Attach(1, "Closed"), 1402);
    EXPECT_EQ(company.Count("attachments"), 2);
    EXPECT_EQ(Files().size(), 2);
}

TEST_F(Attachments, FilesAreDeletedOnlyWithTheirCommittedRows)
{
    Attach(1, "One");
    Attach(1, "Two");
    const TDC_Attachments kept = Attach(2, "One");
    EXPECT_FALSE(TDC_Attachments::Del_Attachments(session, {AttachmentOrigin::Bill}));
    {
        Transaction undone(*session.Connection);
        TDC_Attachments::Del_Attachments(session, {AttachmentOrigin::Bill, 1});
    }
    EXPECT_EQ(Files().size(), 3);

    const QString outside = ScratchFile("attachments/outside.txt", "mine");
    company.Insert("attachments", "att_fileorigin = 7, att_fileoriginid = 1, att_fileuuid = '../outside.txt'");
    EXPECT_TRUE(TDC_Attachments::Del_Attachments(session, {AttachmentOrigin::Bill, 1}));
    EXPECT_EQ(Files(), QStringList({kept.AttFileUUID}));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(company.Count("transactions_log", "tran_type = 3"), 3);
}

TEST_F(Attachments, EveryKindOfOwnerIsKnown)
{
    for (int origin = 1; origin <= 13; ++origin)
        EXPECT_EQ(TDC_Attachments::GetOriginId(session, origin, "none"), 0);
    const int client = company.AddClient({.Set = "client_uuid = 'c-1'"});
    EXPECT_EQ(TDC_Attachments::GetOriginId(session, AttachmentOrigin::Client, "c-1"), client);
    EXPECT_EQ(TDC_Attachments::GetOriginUUid(session, AttachmentOrigin::Client, client), "c-1");
    EXPECT_EQ(TDC_Attachments::GetPermid(AttachmentOrigin::Bill, Myedit), 627);
    EXPECT_EQ(TDC_Attachments::GetPermid(11, MyDel), 0);
}

}  // namespace
