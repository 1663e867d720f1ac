// A session against the real server: edit locks, channels and the central log.
#include "accounts/vouchers/Bond.h"
#include "core/ServiceSettings.h"
#include "documents/Bill.h"
#include "platform/ComputerInfo.h"
#include "platform/FileLock.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Processes.h"
#include "platform/Secrets.h"
#include "platform/remote/Wire.h"
#include "server/CallBack.h"
#include "server/EditingList.h"
#include "server/proxies/ChannelProxies.h"
#include "server/proxies/SessionProxy.h"
#include "server/proxies/UtilityProxy.h"
#include "server/sync/Ptp.h"
#include "session/Branch.h"
#include "session/Company.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "support/ApplicationServer.h"
#include "support/SessionTest.h"
#include "support/core/ScratchFiles.h"
#include "support/core/TestProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QThread>

using testing::ElementsAre;

namespace {

bool Eventually(const std::function<bool()>& condition)
{
    for (const QDeadlineTimer deadline(60'000); !deadline.hasExpired(); QThread::msleep(2)) {
        QCoreApplication::processEvents();
        if (condition())
            return true;
    }
    return false;
}

class ServerChannel : public SessionTest
{
protected:
    bool MayEdit(TEditingList& list, const QString& bill, const void* object)
    {
        return RefusalCode([&] { list.Add(LockedRecord::Bill, bill, object); }) == 0;
    }

    QString Hear(const QString& text, int number, const QString& clientId, const QString& callBackId)
    {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        Heard << QString("%1 %2").arg(number).arg(text);
        Sender = clientId;
        SenderCallBack = callBackId;
        return {};
    }

    // The proofs of the logins of the administrator, who stays logged in, and of another user of this computer.
    std::pair<QJsonObject, QJsonObject> ProofsOfTwoUsers()
    {
        LoginAs(company.AddUser({.Login = "Sami"}));
        QJsonObject others{{"company", CompanyId}, {"user", "Sami"}, {"digest", session.user->Password}};
        LoginAsAdmin();
        return {{{"company", CompanyId}, {"user", session.user->Login_Name}, {"digest", session.user->Password}},
                others};
    }

    // A socket of its own to the locks' port, from `from`, that has sent `bytes`.
    static std::unique_ptr<QTcpSocket> Open(const RemoteAddress& locks, const QString& from, const QByteArray& bytes)
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->setProxy(QNetworkProxy::NoProxy);
        EXPECT_TRUE(socket->bind(QHostAddress(from)));
        socket->connectToHost("127.0.0.1", quint16(locks.Port));
        EXPECT_TRUE(socket->waitForConnected(PatienceMs(6'000)));
        socket->write(bytes);
        return socket;
    }

    // The answers of a socket until it has given `count` of them.
    static QList<QJsonObject> Answers(QTcpSocket& socket, int count)
    {
        Wire::Reader reader;
        QList<QJsonObject> read;
        while (read.size() < count) {
            if (auto message = reader.Next(Wire::LongestMessage)) {
                read << *message;
                continue;
            }
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(PatienceMs(6'000)))
                break;
            reader.Append(socket.readAll());
        }
        return read;
    }

    // What a new connection from `from` that logs in showing `shows` is answered when it asks for the lock of `bill`
    // as its holder, once the server finds room for it.
    QJsonObject AskForLock(const RemoteAddress& locks, const QString& from, const QJsonObject& shows,
                           const QString& bill)
    {
        QJsonObject login{{"user", locks.User}, {"password", locks.Password}};
        for (const QString& key : shows.keys())
            login[key] = shows[key];
        QJsonObject answer;
        for (const QDeadlineTimer deadline(PatienceMs(6'000)); !answer.contains("result") && !deadline.hasExpired();) {
            const auto asking =
                Open(locks, from,
                     Wire::Encode(login) +
                         Wire::Encode({{"method", "TMereonEntityMethods.AddEntity"},
                                       {"arguments", QJsonArray{CompanyId, 39, bill, session.user->Name, 1}}}));
            // Of what it is told, the answer to its call: the login's comes first, and a proof is sent a token once
            // it proves someone.
            Wire::Reader reader;
            for (int results = 0; results < 2;) {
                if (auto message = reader.Next(Wire::LongestMessage)) {
                    if (message->contains("result") && ++results == 2)
                        answer = *message;
                } else if (asking->bytesAvailable() > 0 || asking->waitForReadyRead(PatienceMs(6'000))) {
                    reader.Append(asking->readAll());
                } else {
                    break;
                }
            }
        }
        return answer.value("result").toObject();
    }

    ApplicationServer server;
    TEditingList& mine = *session.EditingList;
    TEditingList theirs{session};
    const int first = 0, second = 0;  // stand for documents in memory

    TBC_CallBack channel{session, false, std::bind_front(&ServerChannel::Hear, this)};
    QStringList Heard;
    QString Sender, SenderCallBack;
};

TEST_F(ServerChannel, ASecondProgramHoldsItsLockAndTalksUntilItDies)
{
    UseEnglish();
    channel.CreateDataSnapReciver("Tests");
    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedChannels);
    other.start(QCoreApplication::applicationDirPath() + "/second-client",
                {ProgramFolder(), AdminName, AdminPassword, "b1"});
    ASSERT_TRUE(Eventually([&] { return !Heard.isEmpty(); }));
    EXPECT_THAT(Heard, ElementsAre("1 مرحباً"));
    EXPECT_EQ(Sender.section(u'#', 2), "1#" + session.user->Name + "#1#0");

    try {
        mine.Add(LockedRecord::Bill, "b1", &first);
        FAIL() << "the lock was granted twice";
    } catch (const EAccountException& refusal) {
        EXPECT_EQ(refusal.Message(), "This record is being edited by \"User: " + session.user->Name + '"');
    }
    EXPECT_REFUSED(mine.Add(LockedRecord::Bill, "b1", &first), 1403);

    channel.SendMsg(channel.ClientId(), channel.CallBackId(), "to myself", 3);
    channel.SendMsg(Sender, SenderCallBack, "you", 7);
    ASSERT_TRUE(Eventually([&] { return Heard.size() > 1; }));
    EXPECT_THAT(Heard.mid(1), ElementsAre("8 heard you"));

    const auto connection = ConnectToService(ServiceRole::Channels, session.Server());
    const TDSAdminClient admin(*connection);
    const QJsonObject question{{"type", "QorvanGlobalTypes.TDataSnapMsg"}, {"fields", QJsonObject{{"Strval", "why"}}}};
    EXPECT_TRUE(admin.NotifyObject(Sender, SenderCallBack, QJsonObject{{"type", "Other"}}).isNull());
    EXPECT_EQ(admin.NotifyObject(Sender, SenderCallBack, question)["fields"]["Strval"].toString(), "answer to why");
    EXPECT_TRUE(admin.NotifyObject("nobody", "none", question).isNull());

    other.kill();
    other.waitForFinished();
    EXPECT_TRUE(Eventually([&] { return MayEdit(mine, "b1", &first); }));
}

TEST_F(ServerChannel, ALockIsReleasedOnlyByItsHolder)
{
    EXPECT_FALSE(mine.Add(LockedRecord::Bill, "getnewuuid", &first));
    EXPECT_TRUE(mine.Add(LockedRecord::Bill, "b1", &first));
    EXPECT_TRUE(MayEdit(mine, "b1", &first));
    EXPECT_FALSE(MayEdit(mine, "b1", &second));
    EXPECT_TRUE(theirs.Add(LockedRecord::Voucher, "b1", &first));

    // The other program's object gets the same number as ours.
    TEditingList third(session);
    EXPECT_FALSE(MayEdit(third, "b1", &first));
    third.Delete(LockedRecord::Bill, &first);
    third.Delete(LockedRecord::Bill, QString("b1"));
    EXPECT_FALSE(MayEdit(theirs, "b1", &first));

    mine.Delete(LockedRecord::Bill, QString("b1"));
    EXPECT_TRUE(theirs.Add(LockedRecord::Bill, "b1", &first, 99));
    mine.DeleteUserList();
    EXPECT_FALSE(MayEdit(mine, "b1", &first));
    mine.DeleteUserList(99);
    EXPECT_FALSE(MayEdit(mine, "b1", &first));
    theirs.DeleteUserList();
    EXPECT_FALSE(MayEdit(mine, "b1", &first));
    theirs.DeleteUserList(99);
    EXPECT_TRUE(MayEdit(mine, "b1", &first));

    SetOption("DisableEditlist", 1);
    EXPECT_TRUE(MayEdit(theirs, "b1", &first));
}

TEST_F(ServerChannel, DocumentsLockInEditModeAndReleaseWhenTheyLeaveItOrEnd)
{
    const auto check = [](auto make, auto uuid) {
        auto one = make(), another = make();
        one->LockOnEdit = another->LockOnEdit = true;
        (*one).*uuid = (*another).*uuid = "u1";
        one->SetEditMode(true);
        EXPECT_REFUSED(another->SetEditMode(true), 1403);
        one->SetEditMode(false);
        another->SetEditMode(true);
        EXPECT_REFUSED(one->SetEditMode(true), 1403);
        another.reset();
        EXPECT_REFUSED(one->SetEditMode(true), 0);
    };
    check([&] { return std::make_unique<TDC_Bond>(session); }, &TDC_Bond::bn_uuid);
    check([&] { return std::make_unique<TBC_bill>(session, Template::SalesBill); }, &TBC_bill::bill_uuid);
}

TEST_F(ServerChannel, WorkGoesOnWhileTheServerIsAwayAndFindsItAgain)
{
    channel.CreateDataSnapReciver("Tests");
    mine.Add(LockedRecord::Bill, "b1", &first);
    server.Stop();

    LoginAsAdmin();
    mine.Delete(LockedRecord::Bill, &first);
    EXPECT_TRUE(mine.Add(LockedRecord::Bill, "b1", &first));
    EXPECT_TRUE(theirs.Add(LockedRecord::Bill, "b1", &first));
    EXPECT_FALSE(TBc_Ptp::CheckIfPtpSyncAlreadyRuning(CompanyId));
    session.Functions->AddExceptionLog("lost", ExceptionType::AlwaysLogged);
    channel.BroadCastMsg(1, "lost");

    server.Start();
    EXPECT_TRUE(MayEdit(mine, "b1", &first));
    EXPECT_FALSE(MayEdit(theirs, "b1", &first));
    channel.BroadCastMsg(2, "elsewhere", GeneralChannel);
    channel.BroadCastMsg(3, "back");
    ASSERT_TRUE(Eventually([&] { return !Heard.isEmpty(); }));
    EXPECT_THAT(Heard, ElementsAre("3 back"));
    EXPECT_THAT(TBC_CallBack::ChannelClients(session.Server(), "Tests"), ElementsAre(Sender));
}

// A lock whose connection was lost, as when the server closes it to make room for others or starts again, is taken
// again by the list from its new connection, so that nobody else is granted the record while it is still being edited.
TEST_F(ServerChannel, ALockWhoseConnectionWasLostIsTakenAgain)
{
    EXPECT_TRUE(mine.Add(LockedRecord::Bill, "b1", &first));
    server.Stop();
    server.Start();
    EXPECT_TRUE(MayEdit(mine, "b2", &second));
    EXPECT_FALSE(MayEdit(theirs, "b1", &first));
    mine.Delete(LockedRecord::Bill, &first);
    EXPECT_TRUE(MayEdit(theirs, "b1", &first));
}

// The server keeps no lock over its restart. The holder's list takes its locks again from a new connection, at its next
// call or by its watch, and a stranger is then refused them; one that a stranger was granted first is his, and the
// list keeps the others and is granted that one once the stranger lets it go.
TEST_F(ServerChannel, OverARestartOfTheServerALockIsItsHoldersAgainUnlessAnotherWasGrantedItFirst)
{
    ASSERT_TRUE(MayEdit(mine, "b1", &first));
    ASSERT_TRUE(MayEdit(mine, "b2", &first));
    server.Stop();
    server.Start();
    const RemoteAddress locks = ServiceAddress(ServiceRole::Locks, "127.0.0.1");
    const QByteArray login = Wire::Encode({{"user", locks.User}, {"password", locks.Password}});
    // A stranger's connection from another computer that asks for `bill` and stays: what its call is answered.
    const auto ask = [&](const QString& from, const QString& bill) {
        auto stranger = Open(locks, from,
                             login + Wire::Encode({{"method", "TMereonEntityMethods.AddEntity"},
                                                   {"arguments", QJsonArray{CompanyId, 39, bill, "Stranger", 7}}}));
        QJsonObject answer;
        for (const QJsonObject& told : Answers(*stranger, 2))
            if (told.value("result").isObject())
                answer = told.value("result").toObject();
        return std::pair(std::move(stranger), answer);
    };
    const QJsonObject granted{{"result", "success"}, {"value", ""}};
    auto [stranger, told] = ask("127.0.0.2", "b1");
    EXPECT_EQ(told, granted);
    EXPECT_TRUE(MayEdit(mine, "b3", &first));
    EXPECT_EQ(ask("127.0.0.3", "b2").second, (QJsonObject{{"result", "locked"}, {"value", session.user->Name}}));
    try {
        mine.Add(LockedRecord::Bill, "b1", &first);
        ADD_FAILURE() << "the lock was granted twice";
    } catch (const EAccountException& refusal) {
        EXPECT_TRUE(refusal.Message().contains("Stranger")) << refusal.Message().toStdString();
    }
    stranger.reset();
    EXPECT_TRUE(Eventually([&] { return MayEdit(mine, "b1", &first); }));

    // Without a call of the holder's: his list's watch takes them again, a stranger granted one meanwhile having
    // gone.
    server.Stop();
    server.Start();
    const QJsonObject locked{{"result", "locked"}, {"value", session.user->Name}};
    EXPECT_TRUE(Eventually(
        [&] { return AskForLock(ServiceAddress(ServiceRole::Locks, "127.0.0.1"), "127.0.0.2", {}, "b2") == locked; }));
}

// The locks of a list whose connection the server closed for newcomers' need of room stay its own: a stranger who
// names their holder is told that they are locked, and the list takes them again from its new connection, which shows
// this computer's token and proves its user. Another user of this computer shows the same token, but not his proof.
TEST_F(ServerChannel, LocksOfAConnectionThatGaveWayAreTakenAgainOnlyByTheirList)
{
    const auto proofs = ProofsOfTwoUsers();
    const QJsonObject &holdersProof = proofs.first, &othersProof = proofs.second;
    QJsonObject claimedProof = holdersProof;
    claimedProof["digest"] = QString(32, u'0');
    server.Stop();
    SetServiceSetting("MaxMemoryMB", "8");
    SetServiceSetting("LoginSeconds", "60");
    server.Start();
    const RemoteAddress locks = ServiceAddress(ServiceRole::Locks, "127.0.0.1");
    // Some 4 MB of locks: beyond the share of this user once another comes.
    QStringList bills;
    for (int bill = 0; bill < 950; ++bill) {
        bills << QString("bill-%1-").arg(bill).leftJustified(2000, u'x');
        ASSERT_TRUE(MayEdit(mine, bills.back(), &first));
    }
    const auto open = [&](const QString& from, const QByteArray& bytes) { return Open(locks, from, bytes); };
    // The other user's connections, from many addresses, by the token that proves him.
    const auto proving =
        open("127.0.0.3", Wire::Encode({{"user", locks.User}, {"password", locks.Password}, {"proof", othersProof}}));
    const QString othersToken = Answers(*proving, 2).value(1)["event"].toObject()["proof"].toString();
    ASSERT_FALSE(othersToken.isEmpty());
    {
        std::vector<std::unique_ptr<QTcpSocket>> newcomers;
        for (int number = 0; number < 110; ++number) {
            newcomers.push_back(
                open(QString("127.0.15.%1").arg(1 + number),
                     Wire::Encode({{"user", locks.User}, {"password", locks.Password}, {"proof", othersToken}})));
            EXPECT_EQ(Answers(*newcomers.back(), 1).value(0).value("result"), true) << number;
        }
    }
    const QJsonObject locked{{"result", "locked"}, {"value", session.user->Name}};
    const QString device = UnprotectSecret(ServiceSetting("LocksToken@127.0.0.1")).value_or("");
    ASSERT_FALSE(device.isEmpty());
    // Its answer, once the server has let the newcomers go and finds room for the stranger.
    const auto strangerAsks = [&](const QJsonObject& shows, const QString& bill) {
        return AskForLock(locks, "127.0.0.2", shows, bill);
    };
    // Nothing; this computer's token; with it the proof of another user of it; with it a claim to be the holder.
    const QJsonObject strangers[] = {{},
                                     {{"token", device}},
                                     {{"token", device}, {"proof", othersProof}},
                                     {{"token", device}, {"proof", claimedProof}}};
    for (const QJsonObject& shows : strangers)
        EXPECT_EQ(strangerAsks(shows, bills[0]), locked) << QJsonDocument(shows).toJson().toStdString();
    // The holder from a connection of his own: once its digest has been checked.
    EXPECT_EQ(strangerAsks({{"token", device}, {"proof", holdersProof}}, bills[1]),
              (QJsonObject{{"result", "success"}, {"value", ""}}));
    // Without the token that proves him at once, the list's new connection shows his digest: its calls wait for it
    // to be checked.
    SetServiceSetting(QString("Proof.%1.%2@127.0.0.1").arg(CompanyId).arg(session.user->Login_Name.toLower()), {});
    EXPECT_TRUE(Eventually([&] { return MayEdit(mine, bills[0], &first); }));
    EXPECT_TRUE(MayEdit(mine, bills[949], &first));
    EXPECT_EQ(strangerAsks({{"token", device}, {"proof", othersProof}}, bills[0]), locked);
}

// A holder whose connection showed his proof but was cut off before it proved him, as while the server pauses the
// digests guessed at his address, is still the only one who takes his locks again: another user of this computer, who
// shows its token and may have done the guessing, is refused, and the holder takes them once he proves himself.
TEST_F(ServerChannel, LocksOfAConnectionCutOffBeforeItsProofHeldAreNotAnotherUsersOfTheComputer)
{
    const auto proofs = ProofsOfTwoUsers();
    const QJsonObject &holdersProof = proofs.first, &othersProof = proofs.second;
    server.Stop();
    SetServiceSetting("MaxMemoryMB", "8");
    SetServiceSetting("LoginSeconds", "60");
    SetServiceSetting("MaxLoginPauseSeconds", "1");
    server.Start();
    ASSERT_TRUE(MayEdit(mine, "b0", &first));
    const RemoteAddress locks = ServiceAddress(ServiceRole::Locks, "127.0.0.1");
    const QString device = UnprotectSecret(ServiceSetting("LocksToken@127.0.0.1")).value_or("");
    ASSERT_FALSE(device.isEmpty());
    // Wrong digests of the holder at his address, told at the report service's login: his proof then proves no one
    // for a while.
    const auto reports = ConnectToService(ServiceRole::Reports, "127.0.0.1");
    TSessionClient guessing(*reports);
    guessing.Timeout = std::chrono::seconds(60);
    guessing.initialize(23, false);
    for (int guess = 0; guess < 5; ++guess) {
        const QJsonValue told =
            guessing.Authenticate(session.user->Login_Name, QString(32, u'0'), CompanyId, session.Branch->br_id, "");
        ASSERT_NE(told["Result"], "Success");
    }
    const auto holder = Open(
        locks, "127.0.0.1",
        Wire::Encode({{"user", locks.User}, {"password", locks.Password}, {"token", device}, {"proof", holdersProof}}));
    ASSERT_EQ(Answers(*holder, 1).value(0).value("result"), true);
    // Some 4 MB of locks.
    QStringList bills;
    for (int bill = 0; bill < 950; ++bill) {
        bills << QString("bill-%1-").arg(bill).leftJustified(2000, u'x');
        holder->write(Wire::Encode({{"method", "TMereonEntityMethods.AddEntity"},
                                    {"arguments", QJsonArray{CompanyId, 39, bills.back(), session.user->Name, 1}}}));
        const QList<QJsonObject> told = Answers(*holder, 1);
        ASSERT_EQ(told.value(0).value("result").toObject().value("result"), "success") << bill;
    }
    // The other user's connections, from many addresses, by the token that proves him: the holder gives way.
    const auto proving = Open(
        locks, "127.0.0.3", Wire::Encode({{"user", locks.User}, {"password", locks.Password}, {"proof", othersProof}}));
    const QString othersToken = Answers(*proving, 2).value(1)["event"].toObject()["proof"].toString();
    ASSERT_FALSE(othersToken.isEmpty());
    {
        std::vector<std::unique_ptr<QTcpSocket>> newcomers;
        for (int number = 0; number < 110 && holder->state() == QAbstractSocket::ConnectedState; ++number) {
            newcomers.push_back(
                Open(locks, QString("127.0.15.%1").arg(1 + number),
                     Wire::Encode({{"user", locks.User}, {"password", locks.Password}, {"proof", othersToken}})));
            Answers(*newcomers.back(), 1);
            holder->write(Wire::Encode({}));
            holder->waitForReadyRead(0);
        }
    }
    // Told why, it is closed.
    QByteArray told;
    for (const QDeadlineTimer deadline(PatienceMs(6'000));
         holder->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired();)
        if (holder->waitForReadyRead(100))
            told += holder->readAll();
    told += holder->readAll();
    ASSERT_NE(holder->state(), QAbstractSocket::ConnectedState);
    // It proved no one: it was sent no token of proof.
    EXPECT_TRUE(told.contains("make room for other clients") && !told.contains("proof")) << told.toStdString();
    const QJsonObject locked{{"result", "locked"}, {"value", session.user->Name}};
    // From another computer; this computer's token; with it the proof of another user of it.
    const QJsonObject strangers[] = {{}, {{"token", device}}, {{"token", device}, {"proof", othersProof}}};
    for (const QJsonObject& shows : strangers) {
        const QJsonObject answer = AskForLock(locks, "127.0.0.1", shows, bills[0]);
        EXPECT_EQ(answer, locked) << QJsonDocument(shows).toJson().toStdString()
                                  << QJsonDocument(answer).toJson().toStdString();
    }
    // Once the pause has passed, his proof holds.
    QJsonObject holders;
    for (const QDeadlineTimer deadline(PatienceMs(10'000));
         holders != QJsonObject{{"result", "success"}, {"value", ""}} && !deadline.hasExpired();)
        holders = AskForLock(locks, "127.0.0.1", {{"token", device}, {"proof", holdersProof}}, bills[1]);
    EXPECT_EQ(holders, (QJsonObject{{"result", "success"}, {"value", ""}}));
}

// The channel speaks for another computer. One that is listed under this computer's name but does not hold the lock
// here, such as any program with the channels' login may list, keeps nothing from starting.
TEST_F(ServerChannel, TheSyncApplicationIsFoundOnItsChannel)
{
    channel.CreateDataSnapReciver(SyncChannel);
    const QString here = GetComputerNameStr();
    std::vector<std::unique_ptr<RemoteConnection>> listings;
    for (const QString& listed :
         {QString("id##7##1#3"), QString("id#ELSEWHERE#9#admin#0#3"), "forged#" + here + "#8#admin#0#3",
          "forged# " + here.toUpper() + " #8#admin#0#3", "forged#" + here.toLower() + "#8##1#3"}) {
        listings.push_back(ConnectToService(ServiceRole::Channels, session.Server()));
        TDSAdminClient(*listings.back()).RegisterChannel(SyncChannel, listed, "");
    }

    EXPECT_TRUE(TBc_Ptp::CheckIfPtpSyncAlreadyRuning(7));
    EXPECT_TRUE(TBc_Ptp::CheckIfPtpSyncAlreadyRuning(9));
    EXPECT_FALSE(TBc_Ptp::CheckIfPtpSyncAlreadyRuning(8));
    EXPECT_FALSE(TBc_Ptp::CheckIfPtpSyncAlreadyRuning(CompanyId));

    const QString program = ScratchPath("Sync.exe");
    QFile::setPermissions(ScratchFile(ProgramFileName("Sync.exe"), "#!/bin/sh\n"), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_TRUE(TBc_Ptp::ExecuteSyncApp(program, {.CompId = 8, .AExecutAsLogenUser = false}));

    FileLock running(TBc_Ptp::GetPtpSyncMemoryName(8));
    ASSERT_TRUE(running.TryLock());
    EXPECT_TRUE(TBc_Ptp::CheckIfPtpSyncAlreadyRuning(8));
    EXPECT_FALSE(TBc_Ptp::ExecuteSyncApp(program, {.CompId = 8, .AExecutAsLogenUser = false}));
}

TEST_F(ServerChannel, UtilityCalls)
{
    session.Functions->AddException("unimportant");
    session.Functions->AddException("two\nlines", ExceptionType::AlwaysLogged);
    const QJsonDocument entry = QJsonDocument::fromJson(ReadWholeFile(GetProgramDataDir("server") + "errors.log"));
    EXPECT_EQ(entry["text"].toString(), "two\nlines");
    EXPECT_EQ(entry["company"].toString(), CompanyName);
    EXPECT_EQ(entry["user"].toString(), session.user->Name);
    // Every field is cut, so that long ones do not push the earlier lines out of the log and the one before it.
    const auto utility = ConnectToService(ServiceRole::Utility, session.Server());
    for (int count = 0; count < 5; ++count) {
        EXPECT_TRUE(TMiscfunctionsClient(*utility).AddLog(QString(20'000, u't'), QString(100'000, u'c'),
                                                          QString(5'000'000, u'p'), "u", "b", 0, 0));
    }
    const QString log = GetProgramDataDir("server") + "errors.log";
    const QByteArray lines =
        (QFile::exists(log + ".old") ? ReadWholeFile(log + ".old") : QByteArray()) + ReadWholeFile(log);
    EXPECT_TRUE(lines.contains(R"("text":"two\nlines")"));
    EXPECT_LT(lines.size(), 6 * 20'000);

    bool finished = false;
    EXPECT_FALSE(session.Functions->DataServiceServiceRestart("DataService"));
    EXPECT_FALSE(session.Functions->DataServiceServiceStart("DataService", 0, true, [&] { finished = true; }));
    EXPECT_TRUE(Eventually([&] { return finished; }));
    EXPECT_FALSE(session.Functions->CheckDataService());

    UseEnglish();
    SetServiceSetting("OnlineService", "maps.example");
    session.Options->Pocket_GpsUser = "a b";
    session.Options->Pocket_GpsPwd = "p&=+";
    EXPECT_EQ(session.Functions->GetGpsUrl("1"),
              "https://maps.example/login.php?uname=a%20b&upw=p%26%3D%2B&lang=en&agentmode=1");
}

}  // namespace

// The program's connections show whom they prove: its user, by the digest of his password, until the server has given a
// token that proves him, which the settings keep for the next connections; a wrong digest is given none.
TEST_F(ServerChannel, TheProgramsConnectionsProveItsUserAndKeepTheTokenThatProvesHim)
{
    const QString key = QString("Proof.%1.%2@%3")
                            .arg(session.company->Comp_Id)
                            .arg(session.user->Login_Name.toLower(), session.Server());
    const auto connection = ConnectToService(ServiceRole::Locks, session.Server());
    ASSERT_TRUE(connection->Connected());
    ASSERT_TRUE(Eventually([&] { return !ServiceSetting(key).isEmpty(); }));

    SetServiceSetting(key, {});
    SetServiceProof(session.company->Comp_Id, session.user->Login_Name, QString(32, u'0'));
    const auto wrong = ConnectToService(ServiceRole::Locks, session.Server());
    // Its proof is checked before this call, which waits its turn on the main thread after it.
    ASSERT_TRUE(wrong->Connected());
    const auto reports = ConnectToService(ServiceRole::Reports, session.Server());
    TSessionClient(*reports).initialize(23, false);
    EXPECT_TRUE(ServiceSetting(key).isEmpty());
}

// A logout forgets the user's proof: the program's connections prove him no more, the token kept for him is gone and
// the lock list lets its connection go, so that the next user of the computer is not proved as the last. A token kept
// by an earlier login is never shown, as it may have been given for a password since changed: the next login's locks
// are taken on a connection that shows its digest, and is given a token anew.
TEST_F(ServerChannel, ALogoutForgetsTheProofOfItsUserAndTheNextLoginProvesHimAnew)
{
    const QString key = QString("Proof.%1.%2@%3")
                            .arg(session.company->Comp_Id)
                            .arg(session.user->Login_Name.toLower(), session.Server());
    ASSERT_TRUE(MayEdit(mine, "first bill", &first));
    mine.Delete(LockedRecord::Bill, &first);
    ASSERT_TRUE(Eventually([&] { return !ServiceSetting(key).isEmpty(); }));
    const QString earlier = ServiceSetting(key);

    session.logout();
    EXPECT_TRUE(ServiceSetting(key).isEmpty());
    const auto afterwards = ConnectToService(ServiceRole::Locks, session.Server());
    ASSERT_TRUE(afterwards->Connected());
    const auto reports = ConnectToService(ServiceRole::Reports, session.Server());
    TSessionClient(*reports).initialize(23, false);
    EXPECT_TRUE(ServiceSetting(key).isEmpty());

    SetServiceSetting(key, earlier);
    LoginAsAdmin();
    ASSERT_TRUE(MayEdit(mine, "second bill", &first));
    EXPECT_TRUE(Eventually([&] { return !ServiceSetting(key).isEmpty() && ServiceSetting(key) != earlier; }));
}
