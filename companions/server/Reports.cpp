// The report server. Each connection gets a session of its own, and runs reports under the rights of the user who
// logged in on it. A session holds database connections only once its user has logged in, and keeps them only while
// it runs a report and for ReportIdleSeconds after; the report service holds no more than MaxReportConnections, and
// opens none that would leave the database server less free than reports in ranges keep for the program's logins.
#include "Connection.h"
#include "DeviceTokens.h"
#include "Limits.h"
#include "Service.h"

#include "core/sql/WorkTables.h"
#include "reports/BC_Report.h"
#include "reports/ScriptParameters.h"
#include "session/AccountException.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

namespace {

using std::chrono::steady_clock;

// What a session that has logged in keeps of the server's memory: its language's texts, options, user and rights, and
// the buffers of its two database connections. Measured, some 1.6 MB.
constexpr qint64 SessionMemory = 2 << 20;
// Of the master database, and of the company's.
constexpr int ConnectionsOfASession = 2;

constexpr char NoRoom[] = "The server has no room for the call now: try again later.";
constexpr char NoConnection[] =
    "The database server has no room for another connection of the report server now: try again later.";
constexpr char AllConnectionsRun[] = "The report server's database connections all run reports now: try again later.";

struct Caller;

// The sessions that have logged in, the one used last at the end. Main thread only, as the service is.
std::list<Caller*> Sessions;

// A login, from its call until it has been answered. When its turn comes its session is made on the main thread, reads
// the databases on the thread of logins, and goes to its caller on the main thread again, unless the caller has gone.
struct LoginRun
{
    QString UserName, Password;
    int Company = 0, Branch = 0;
    QHostAddress From;
    // Of a token shown instead of a digest: it, whom it names, and whether it was given by the digest that his
    // database stores, which is checked as a digest shown would be.
    QString Token, Named;
    bool TokenHolds = false;
    bool WrongDigest = false;  // the digest shown was checked, and proved nobody
    bool Checked = false;      // the user's database answered
    std::shared_ptr<Allowance> Memory;
    RoomMaker MakeRoom;
    Sender Answer, Refuse;
    EventSender SendEvent;  // for the proof of the user who has logged in
    // Set where a connection only proves whose it is: told whom its digest or token proves, which updates nothing of
    // the company, and the run has a caller of its own, which keeps no session.
    std::function<void(const QString& who, const QString& token)> Proved;
    std::unique_ptr<Caller> OwnCaller;
    QString Who;                          // in whose turn it waits
    Caller* Of = nullptr;                 // null once the caller has gone
    std::atomic<bool> Abandoned = false;  // the same, for the thread of logins
    std::unique_ptr<Tu_session> Session;  // from its turn on
    QString Refusal;
    bool LoggedIn = false;
};

// The logins that wait, by whose they are, and their turns, as the main thread's calls take theirs: each proven
// identity (Connection::IsProven) takes one, and those who prove no one take theirs as one party, whose place among the
// turns is an empty name, each address of theirs in turn within it. And the one that reads now. Main thread only.
QHash<QString, std::deque<std::shared_ptr<LoginRun>>> WaitingLogins;
std::deque<QString> LoginTurns, UnprovenLoginTurns;
std::shared_ptr<LoginRun> ReadingLogin;
// Of connections whose token waits to be checked among the logins, whom it names: a login of theirs meanwhile waits in
// his turn, behind the check, not in that of their address.
QHash<const Allowance*, QString> TokensBeingChecked;
// The reports asked for while a login reads: a login may update the company's database, which no report reads
// meanwhile. They run, in the order asked, once it has read.
std::deque<std::function<void()>> ReportsAfterLogin;

void EnterLoginTurns(const QString& who)
{
    if (Connection::IsProven(who)) {
        LoginTurns.push_back(who);
        return;
    }
    if (UnprovenLoginTurns.empty())
        LoginTurns.push_back({});
    UnprovenLoginTurns.push_back(who);
}

void LeaveLoginTurns(const QString& who)
{
    if (Connection::IsProven(who)) {
        std::erase(LoginTurns, who);
        return;
    }
    std::erase(UnprovenLoginTurns, who);
    if (UnprovenLoginTurns.empty())
        std::erase(LoginTurns, QString());
}

// The oldest login of the identity whose turn it is, which takes its turn again after the others while it has more.
std::shared_ptr<LoginRun> NextLogin()
{
    const QString party = LoginTurns.front();
    LoginTurns.pop_front();
    std::deque<QString>& turns = party.isEmpty() ? UnprovenLoginTurns : LoginTurns;
    const QString who = party.isEmpty() ? UnprovenLoginTurns.front() : party;
    if (party.isEmpty())
        UnprovenLoginTurns.pop_front();
    std::shared_ptr<LoginRun> run;
    if (const auto waiting = WaitingLogins.find(who); waiting != WaitingLogins.end()) {
        run = waiting->front();
        waiting->pop_front();
        if (waiting->empty())
            WaitingLogins.erase(waiting);
        else
            turns.push_back(who);
    }
    if (party.isEmpty() && !UnprovenLoginTurns.empty())
        LoginTurns.push_back({});
    return run;
}

struct Caller
{
    Caller() = default;
    Q_DISABLE_COPY_MOVE(Caller)
    ~Caller()
    {
        *Alive = false;
        LogOut();
    }

    void LogOut();

    bool Initialized = false;
    int FeatureId = 0;
    int Language = 0;
    QString SessionId;
    // From the login on.
    std::unique_ptr<Tu_session> Session;
    Room Memory;
    // The connection's allowance, told whose session it holds from the login on.
    std::shared_ptr<Allowance> Of;
    bool LoggedIn = false;
    bool Running = false;
    steady_clock::time_point LastUsed;
    std::optional<std::list<Caller*>::iterator> Place;
    // From its login's call until it has been answered.
    std::shared_ptr<LoginRun> LoggingIn;
    // For what waits for it: false once it has gone.
    const std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
};

int Held(const Tu_session& session)
{
    return session.MConnection->Connected() + session.Connection->Connected();
}

// The session of the login that reads holds, or is about to hold, both of its own.
int Held(const Caller& caller)
{
    if (caller.LoggingIn)
        return caller.LoggingIn == ReadingLogin ? ConnectionsOfASession : 0;
    return caller.Session ? Held(*caller.Session) : 0;
}

int HeldByAll()
{
    // A login whose caller has gone may still hold its session's until it has read.
    const int abandoned = ReadingLogin && !ReadingLogin->Of ? ConnectionsOfASession : 0;
    return std::accumulate(Sessions.begin(), Sessions.end(), abandoned,
                           [](int sum, const Caller* caller) { return sum + Held(*caller); });
}

void CloseConnections(Caller& caller)
{
    if (caller.Session) {
        caller.Session->Connection->Close_connecttion();
        caller.Session->MConnection->Close_connecttion();
    }
}

void Caller::LogOut()
{
    // A login that waits goes; one that reads leaves its session to be ended on the main thread once it has read.
    if (const auto run = std::exchange(LoggingIn, {})) {
        run->Of = nullptr;
        run->Abandoned = true;
        if (const auto waiting = WaitingLogins.find(run->Who); waiting != WaitingLogins.end()) {
            std::erase(*waiting, run);
            if (waiting->empty()) {
                WaitingLogins.erase(waiting);
                LeaveLoginTurns(run->Who);
            }
        }
    }
    if (Place)
        Sessions.erase(*Place);
    Place.reset();
    Session.reset();
    Memory = {};
    if (Of && LoggedIn)
        Of->Identify({});
    Of.reset();
    LoggedIn = false;
}

// At least the two of one session.
int MostConnections()
{
    return std::max(Limits().ReportConnections, ConnectionsOfASession);
}

// Closes the connections of sessions that have run no report for ReportIdleSeconds; it runs while any holds some.
void WatchIdleSessions()
{
    static QTimer* const watch = [] {
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(std::chrono::milliseconds(250));
        QObject::connect(timer, &QTimer::timeout, [timer] {
            const auto idleSince = steady_clock::now() - Limits().ReportIdleTime;
            for (Caller* caller : Sessions) {
                if (!caller->Running && caller->LastUsed <= idleSince)
                    CloseConnections(*caller);
            }
            if (HeldByAll() == 0)
                timer->stop();
        });
        return timer;
    }();
    if (!watch->isActive())
        watch->start();
}

// Before the caller's session uses the database: others that run nothing give theirs up, the least recently used
// first, until the caller's fit within MaxReportConnections; then its own are opened (Connect), unless the database
// server would then keep less free than its reserve. The session is used last of all from here on, and its
// connections are kept until Unreserve.
void Reserve(Caller& caller)
{
    for (auto other = Sessions.begin();
         other != Sessions.end() && HeldByAll() - Held(caller) + ConnectionsOfASession > MostConnections(); ++other) {
        if (*other != &caller && !(*other)->Running)
            CloseConnections(**other);
    }
    if (HeldByAll() - Held(caller) + ConnectionsOfASession > MostConnections())
        throw ERemoteError(AllConnectionsRun);
    if (caller.Place)
        Sessions.erase(*caller.Place);
    caller.Place = Sessions.insert(Sessions.end(), &caller);
    caller.Running = true;
}

void Unreserve(Caller& caller)
{
    caller.Running = false;
    caller.LastUsed = steady_clock::now();
    if (Held(caller) > 0)
        WatchIdleSessions();
}

// Opens the company's connection of the session when it has none; raises when the database server has no room for
// it. On the thread that uses the session.
void Connect(Tu_session& session, const std::function<void()>& open)
{
    if (session.Connection->Connected())
        return;
    open();
    if (!RoomToSpare(*session.Connection, ConnectionsOfASession - Held(session))) {
        session.Connection->Close_connecttion();
        session.MConnection->Close_connecttion();
        throw ERemoteError(NoConnection);
    }
}

class Use
{
public:
    explicit Use(Caller& caller) : FCaller(caller) { Reserve(caller); }

    void Connect(const std::function<void()>& open) { ::Connect(*FCaller.Session, open); }

    ~Use() { Unreserve(FCaller); }

    Q_DISABLE_COPY_MOVE(Use)

private:
    Caller& FCaller;
};

Caller& Initialized(Call& call)
{
    Caller& caller = call.State<Caller>();
    if (!caller.Initialized)
        throw ERemoteError("The session has not been initialized.");
    return caller;
}

// Answers the session's id. Nothing is kept but that, the feature and the language until a user logs in.
QString Initialize(Call& call, int featureId, bool /*isMereonHost*/)
{
    Caller& caller = call.State<Caller>();
    caller.LogOut();
    caller.Initialized = true;
    caller.FeatureId = featureId;
    caller.Language = 0;
    caller.SessionId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return caller.SessionId;
}

QString ChangeLang(Call& call, int position)
{
    Caller& caller = Initialized(call);
    caller.Language = position;
    if (!caller.Session)
        return QString::number(position);
    caller.Session->SetLang_id(position);
    return QString::number(caller.Session->lang_id());
}

// The session that a login fills. It is counted in the room of the caller's connection once the login has shown whose
// it is, so that its room is found within that user's share.
Tu_session& NewSession(const std::shared_ptr<Allowance>& memory, Caller& caller)
{
    caller.Of = memory;
    // The settings file is that of the programs of this computer: a client's language is its session's alone.
    caller.Session = std::make_unique<Tu_session>(
        SessionSetup{.FeatureId = caller.FeatureId, .LoadDlls = false, .WritesSettings = false});
    caller.Session->SetLang_id(caller.Language);
    return *caller.Session;
}

// Wrong digests of a user, at the report service's login and shown as a proof, are slowed as wrong passwords are.
LoginThrottle& DigestThrottle()
{
    static LoginThrottle throttle;
    return throttle;
}

QString DigestAccount(const LoginRun& run)
{
    return UserIdentity(run.Company, run.UserName);
}

// Whether the login may be checked now; else what the caller is told.
QString DigestWait(const LoginRun& run)
{
    if (!run.Token.isEmpty())
        return {};
    const auto wait = std::chrono::ceil<std::chrono::seconds>(DigestThrottle().Wait(DigestAccount(run), run.From));
    return wait.count() > 0 ? QString("Too many wrong passwords: try again in %1 seconds.").arg(wait.count())
                            : QString();
}

// Counts the outcome of a digest that was checked, and keeps what the throttle holds in the room of all.
void CountDigest(const LoginRun& run, bool right)
{
    static Room kept{Allowance::Server(), 0};
    if (!run.Token.isEmpty())
        return;
    if (right)
        DigestThrottle().Succeeded(DigestAccount(run), run.From);
    else if (run.WrongDigest)
        DigestThrottle().Failed(DigestAccount(run), run.From);
    kept.Resize(DigestThrottle().Bytes());
}

// Of each user whose digest the server read lately, what his tokens are checked against: empty when none proves him.
// Tokens that it knows prove at once, or prove nobody, without reading his database again for ProofSeconds.
struct KnownSecret
{
    QByteArray Fingerprint;
    steady_clock::time_point Read;
    std::list<QString>::iterator Place;
};
std::mutex knownSecretsLock;
QHash<QString, KnownSecret> KnownSecrets;
std::list<QString> KnownSecretsInOrder;  // the latest last
qint64 KnownSecretsBytes = 0;

qint64 KnownSecretBytes(const QString& who)
{
    return RememberedKeyBytes(who) + 32;
}

// On the main thread, with the digest that the user's database stores, or none when it proves him no more.
void KnowSecret(const QString& who, const QString& digest)
{
    static Room kept{Allowance::Server(), 0};
    const std::lock_guard lock(knownSecretsLock);
    auto known = KnownSecrets.find(who);
    if (known == KnownSecrets.end()) {
        if (KnownSecrets.size() >= Limits().RememberedLoginFailures) {
            KnownSecretsBytes -= KnownSecretBytes(KnownSecretsInOrder.front());
            KnownSecrets.remove(KnownSecretsInOrder.front());
            KnownSecretsInOrder.pop_front();
        }
        known = KnownSecrets.insert(who, {.Place = KnownSecretsInOrder.insert(KnownSecretsInOrder.end(), who)});
        KnownSecretsBytes += KnownSecretBytes(who);
    } else {
        KnownSecretsInOrder.splice(KnownSecretsInOrder.end(), KnownSecretsInOrder, known->Place);
    }
    known->Fingerprint = digest.isEmpty() ? QByteArray() : SecretFingerprint(who, digest.toUpper());
    known->Read = steady_clock::now();
    kept.Resize(KnownSecretsBytes);
}

// Logins read the databases here, one at a time, and not on the main thread: a slow database server, or a name server
// that takes long to answer, keeps no other call waiting, only the logins after it. Those still waiting when the server
// ends are dropped.
class LoginThread
{
public:
    static LoginThread& Instance()
    {
        static LoginThread thread;
        return thread;
    }

    void Run(std::function<void()> login)
    {
        {
            const std::lock_guard lock(FLock);
            FWaiting.push_back(std::move(login));
        }
        FWake.notify_one();
    }

    // Whether the thread ended within `within`: the login that reads may wait for a database that never answers. A
    // company update that runs is waited for to its end, as breaking it off at each restart would leave it to begin
    // again from its backup.
    bool End(std::chrono::milliseconds within)
    {
        std::unique_lock lock(FLock);
        FEnds = true;
        FWake.notify_one();
        if (!FDone.wait_for(lock, within, [this] { return FEnded; })) {
            FDone.wait(lock, [this] { return FEnded || !FUpdating; });
            if (!FEnded)
                return false;
        }
        lock.unlock();
        if (FThread.joinable())
            FThread.join();
        return true;
    }

    // While the login that reads updates its company's database.
    void Updating(bool updating)
    {
        {
            const std::lock_guard lock(FLock);
            FUpdating = updating;
        }
        FDone.notify_all();
    }

    ~LoginThread()
    {
        {
            const std::lock_guard lock(FLock);
            FEnds = true;
        }
        FWake.notify_one();
        if (FThread.joinable())
            FThread.join();
    }
    Q_DISABLE_COPY_MOVE(LoginThread)

private:
    LoginThread() = default;

    void Serve()
    {
        for (;;) {
            std::function<void()> next;
            {
                std::unique_lock lock(FLock);
                FWake.wait(lock, [this] { return FEnds || !FWaiting.empty(); });
                if (FEnds) {
                    FEnded = true;
                    FDone.notify_all();
                    return;
                }
                next = std::move(FWaiting.front());
                FWaiting.pop_front();
            }
            next();
        }
    }

    std::mutex FLock;
    std::condition_variable FWake, FDone;
    std::deque<std::function<void()>> FWaiting;
    bool FEnds = false, FEnded = false, FUpdating = false;
    std::thread FThread{[this] { Serve(); }};  // last: it uses the others
};

}  // namespace

bool EndLogins(std::chrono::milliseconds within)
{
    return LoginThread::Instance().End(within);
}

namespace {

QJsonObject Refused(const QString& refusal)
{
    return {{"Result", "Error"}, {"Value", refusal}};
}

void LoggedIn(const std::shared_ptr<LoginRun>& run);

// Ends a proof's run, on the main thread: its caller goes, and whom it proved is told unless its connection has ended.
// `right` when the digest was right, `checked` when the database was read: what it read is known from then on.
void Proved(const std::shared_ptr<LoginRun>& run, bool right, bool checked = false)
{
    const QString user = right ? UserIdentity(run->Company, run->Of->Session->user->Login_Name) : QString();
    const QString digest = right ? run->Of->Session->user->Password.toUpper() : QString();
    if (checked) {
        CountDigest(*run, right);
        // So too when a token was given by another: the digest that logs him in now is known.
        if (right || !run->Token.isEmpty())
            KnowSecret(right ? user : run->Named, digest);
    }
    if (!run->Token.isEmpty())
        TokensBeingChecked.remove(run->Memory.get());
    run->Of->LoggingIn.reset();
    run->Of = nullptr;
    run->OwnCaller.reset();
    const bool proves = right && (run->Token.isEmpty() || run->TokenHolds);
    if (!run->Memory->Ended())
        run->Proved(proves ? user : QString(),
                    proves && run->Token.isEmpty() ? NewProofToken(user, digest) : QString());
}

// Of a token: the digest that the user's database stores, the one that the token was given by where there is one.
QString DigestOfToken(Tu_session& session, LoginRun& run)
{
    QString stored;
    for (const Row& row : session.Connection->Query(
             Sql("select Password from user_permissions where User_Name = {} and char_length(Password) = 32 "
                 "order by Is_Active = 'Y' desc, User_Permissions_ID",
                 run.UserName))) {
        const QString digest = row["Password"].AsString().toUpper();
        if (ProofHolds(run.Token, SecretFingerprint(run.Named, digest))) {
            run.TokenHolds = true;
            return digest;
        }
        if (stored.isEmpty())
            stored = digest;
    }
    return stored;
}

// On the thread of logins: the session's databases and its user.
void ReadLogin(const std::shared_ptr<LoginRun>& run)
{
    Tu_session& session = *run->Session;
    try {
        if (run->Abandoned)
            throw Exception(run->Refusal);
        Connect(session, [&] {
            // The update shows its progress once it backs up or runs its steps, and ends however it ends.
            const UpdateCallbacks update{
                .OnEndUpdatePro = [](Tu_session&) { LoginThread::Instance().Updating(false); },
                .ShowProgress = [](const QString&, int) { LoginThread::Instance().Updating(true); },
            };
            if (!(run->Proved ? session.ConnectToCompanyAsItIs(run->Company)
                              : session.ConnectToCompany(run->Company, update)))
                throw Exception(run->Refusal);
        });
        if (!run->Token.isEmpty())
            run->Password = DigestOfToken(session, *run);
        run->LoggedIn =
            !run->Password.isEmpty() && session.AuthenticateServedUser(run->UserName, run->Password, run->Branch);
        // A digest that is no digest proves nobody, as a wrong one.
        run->WrongDigest = !run->LoggedIn;
        run->Checked = true;
    } catch (const EAccountException& refusal) {
        run->Refusal = refusal.Message();
        run->WrongDigest = refusal.ErrorCode == 600;
        run->Checked = true;
    } catch (const Exception& failure) {
        run->Refusal = failure.Message();
    }
    // A login refused keeps no connection, nor does a proof.
    if (!run->LoggedIn || run->Proved) {
        session.Connection->Close_connecttion();
        session.MConnection->Close_connecttion();
    }
}

// The next login that waits, of each identity in turn, the oldest of each first, so that many logins of one do not
// keep another's waiting, and however many addresses those who prove no one come from, a proven user waits for one
// of theirs at a time; once the one that reads has done.
void StartNextLogin()
{
    while (!ReadingLogin && !LoginTurns.empty()) {
        const std::shared_ptr<LoginRun> run = NextLogin();
        if (!run)
            continue;

        Caller& caller = *run->Of;
        if (run->Proved && run->Memory->Ended()) {
            Proved(run, false);
            continue;
        }
        // Asked in its turn, as the failures before it have been counted by then.
        if (const QString wait = DigestWait(*run); !wait.isEmpty()) {
            if (run->Proved) {
                Proved(run, false);
                continue;
            }
            caller.LoggingIn.reset();
            caller.LogOut();
            run->Answer(Refused(wait));
            continue;
        }
        try {
            run->Refusal = NewSession(run->Memory, caller).Text(3384_tag);
            Reserve(caller);
        } catch (const std::exception& failure) {
            if (run->Proved) {
                Proved(run, false);
                continue;
            }
            caller.LoggingIn.reset();
            caller.LogOut();
            run->Answer(Refused(QString::fromUtf8(failure.what())));
            continue;
        }
        run->Session = std::move(caller.Session);
        ReadingLogin = run;
        LoginThread::Instance().Run([run]() mutable {
            ReadLogin(run);
            // The session ends on the main thread, as all others do.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [run = std::move(run)] { LoggedIn(run); });
        });
    }
}

// On the main thread, once the login has read the databases.
void LoggedIn(const std::shared_ptr<LoginRun>& run)
{
    ReadingLogin.reset();
    const auto next = qScopeGuard([] {
        while (!ReportsAfterLogin.empty()) {
            const std::function<void()> report = std::move(ReportsAfterLogin.front());
            ReportsAfterLogin.pop_front();
            report();
        }
        StartNextLogin();
    });
    Caller* const caller = run->Of;
    if (!caller)
        return;  // its connection has ended, and the session ends with the run
    caller->LoggingIn.reset();
    caller->Session = std::move(run->Session);
    Unreserve(*caller);
    if (run->Proved)
        return Proved(run, run->LoggedIn, run->Checked);
    if (run->Checked)
        CountDigest(*run, run->LoggedIn);
    if (!run->LoggedIn) {
        caller->LogOut();
        return run->Answer(Refused(run->Refusal));
    }
    caller->LoggedIn = true;
    // His own password proves the user: all his report windows share one share, wherever they come from.
    const QString who = UserIdentity(run->Company, caller->Session->user->Login_Name);
    KnowSecret(who, caller->Session->user->Password.toUpper());
    run->Memory->Identify(who);
    if (const QString proof = NewProofToken(who, caller->Session->user->Password.toUpper()); !proof.isEmpty())
        run->SendEvent(Wire::Encode({{"event", QJsonObject{{"proof", proof}}}}));
    if (!run->MakeRoom(SessionMemory)) {
        caller->LogOut();
        return run->Refuse(QString(NoRoom));
    }
    caller->Memory = Room(run->Memory, SessionMemory);
    run->Answer(QJsonObject{{"Result", "Success"}, {"session", caller->Session->SessionCashId}});
}

// The run waits for its turn among the logins.
void Wait(const std::shared_ptr<LoginRun>& run)
{
    run->Of->LoggingIn = run;
    auto& waiting = WaitingLogins[run->Who];
    if (waiting.empty())
        EnterLoginTurns(run->Who);
    waiting.push_back(run);
    StartNextLogin();
}

// Answered once the login has had its turn and read the databases.
QJsonValue Authenticate(Call& call, const QString& userName, const QString& password, int company, int branch,
                        const QString& /*sn*/)
{
    Caller& caller = Initialized(call);
    caller.LogOut();
    auto run = std::make_shared<LoginRun>();
    run->UserName = userName;
    run->Password = password;
    run->Company = company;
    run->Branch = branch;
    run->From = call.From;
    run->Memory = call.Memory;
    run->MakeRoom = call.MakeRoom;
    run->Answer = call.AnswerLater();
    run->Refuse = call.RefuseLater();
    run->SendEvent = call.SendEvent;
    if (const QString proved = call.Memory->Who(); !proved.isEmpty())
        run->Who = proved;
    else if (const auto named = TokensBeingChecked.constFind(call.Memory.get()); named != TokensBeingChecked.cend())
        run->Who = *named;
    else
        run->Who = "address " + AddressShare(call.From);
    run->Of = &caller;
    Wait(run);
    return {};
}

// The request gives only the values of the report's own form, and none of them is ever taken as SQL.
QJsonObject RunReport(Caller& caller, int reportId, const QString& parameters, int columnLevel)
{
    Tu_session& session = *caller.Session;
    Use use(caller);
    use.Connect([&] { session.Connection->open_connecttion(); });
    TBC_Report report(session, reportId, {.ColsLevel = columnLevel});
    report.get_param_search();
    ReadScriptParameters(session, parameters, report.json, reportId);
    QJsonObject result;
    if (!report.DoSearch(&result))
        throw ERemoteError(session.Text(3966_tag));
    return result;
}

QJsonValue ReportExecute(Call& call, int reportId, const QString& parameters, int customReportId, int columnLevel)
{
    Caller& caller = Initialized(call);
    if (!caller.LoggedIn)
        throw ERemoteError("Nobody has logged in.");
    if (customReportId != 0)
        throw ERemoteError("This server runs no custom reports.");
    if (!ReadingLogin)
        return RunReport(caller, reportId, parameters, columnLevel);
    ReportsAfterLogin.push_back([of = &caller, alive = caller.Alive, reportId, parameters, columnLevel,
                                 answer = call.AnswerLater(), refuse = call.RefuseLater()] {
        if (!*alive)
            return;
        try {
            answer(RunReport(*of, reportId, parameters, columnLevel));
        } catch (const std::exception& failure) {
            refuse(QString::fromUtf8(failure.what()));
        }
    });
    return {};
}

}  // namespace

void ProveUser(const UserProofShown& shown, const QHostAddress& from, const std::shared_ptr<Allowance>& memory,
               const QString& turn, std::function<void(const QString& who, const QString& token)> proved)
{
    auto run = std::make_shared<LoginRun>();
    run->UserName = shown.UserName;
    run->Password = shown.Digest;
    run->Company = shown.Company;
    run->Token = shown.Token;
    if (!shown.Token.isEmpty()) {
        // Of "user <company> <login name>".
        run->Named = ProofNames(shown.Token);
        run->Company = run->Named.section(u' ', 1, 1).toInt();
        run->UserName = run->Named.section(u' ', 2);
        if (!run->Named.startsWith(u"user ") || run->Company <= 0 || run->UserName.isEmpty())
            return proved({}, {});
    }
    run->Branch = -1;
    run->From = from;
    run->Memory = memory;
    run->Who = turn;
    run->Proved = std::move(proved);
    run->OwnCaller = std::make_unique<Caller>();
    run->Of = run->OwnCaller.get();
    if (!run->Token.isEmpty())
        TokensBeingChecked.insert(memory.get(), run->Who);
    Wait(run);
}

std::optional<bool> ProvesUserNow(const QString& token)
{
    const QString who = ProofNames(token);
    const std::lock_guard lock(knownSecretsLock);
    const auto known = KnownSecrets.constFind(who);
    if (who.isEmpty() || known == KnownSecrets.cend() || steady_clock::now() - known->Read > Limits().ProofTime)
        return std::nullopt;
    return ProofHolds(token, known->Fingerprint);
}

bool ProvedNobodyWhenLastRead(const QString& token)
{
    const QString who = ProofNames(token);
    const std::lock_guard lock(knownSecretsLock);
    const auto known = KnownSecrets.constFind(who);
    return !who.isEmpty() && known != KnownSecrets.cend() && !ProofHolds(token, known->Fingerprint);
}

namespace {

const Service ReportService(ServiceRole::Reports,
                            {{"TSession.initialize", Initialize},
                             {"TSession.ChangeLang", ChangeLang},
                             {"TSession.Authenticate", Authenticate},
                             {"TSession.ReportExecute", ReportExecute}},
                            ServiceThread::Main);

}  // namespace
