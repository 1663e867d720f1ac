#include "core/sql/ServerLink.h"

#include "core/DatabaseLogin.h"
#include "core/sql/ResultSet.h"
#include "platform/Descriptors.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QScopeGuard>
#include <cerrno>
#include <condition_variable>
#include <errmsg.h>
#include <map>
#include <mutex>
#include <mysql.h>
#include <thread>

namespace {

constexpr unsigned ConnectSeconds = 5;
constexpr unsigned WriteSeconds = 60;
// A report over years of documents may take long, but a server that vanished must not hang the program for good.
constexpr unsigned ReadSeconds = 3600;
constexpr auto PingBound = std::chrono::seconds(5);
constexpr qint64 MillisecondsBeforePing = 30'000;
constexpr unsigned BinaryCharset = 63;
constexpr int BytesPerCharacter = 4;
constexpr int ConnectionKilled = 1927;

// Numbers are taken as "highest plus one" under a row lock, so a transaction must see what the one before it committed.
// A lock is waited for less long than a save's statement waits for its answer, so that a save that waits for another's
// lock ends with the server's refusal, which it tries again after, and leaves no session behind that still waits.
constexpr const char* SessionStatements[] = {
    "set names utf8mb4 collate utf8mb4_general_ci",
    "set session sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION', autocommit = 1,"
    " group_concat_max_len = 16777216, div_precision_increment = 14, innodb_lock_wait_timeout = 10,"
    " lock_wait_timeout = 60, wait_timeout = 86400, net_write_timeout = 600",
    "set session transaction isolation level read committed",
};

MYSQL* NewHandle()
{
    // The library's own set-up is not safe to run on two threads at once.
    [[maybe_unused]] static const int initialised = mysql_library_init(0, nullptr, nullptr);
    if (MYSQL* handle = mysql_init(nullptr))
        return handle;
    throw std::bad_alloc();
}

FieldKind KindOf(const MYSQL_FIELD& field)
{
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return FieldKind::Integer;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return FieldKind::Float;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return FieldKind::Date;
    case MYSQL_TYPE_TIME:
        return FieldKind::Time;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return FieldKind::DateTime;
    case MYSQL_TYPE_NULL:
        return FieldKind::Text;
    default:
        if (field.charsetnr == BinaryCharset)
            return FieldKind::Blob;
        return field.type >= MYSQL_TYPE_TINY_BLOB && field.type <= MYSQL_TYPE_BLOB ? FieldKind::Memo : FieldKind::Text;
    }
}

// How much of a failed statement its error carries.
constexpr std::size_t ShownOfStatement = 2000;

QList<TField> FieldsOf(MYSQL_RES* result)
{
    QList<TField> fields;
    fields.reserve(mysql_num_fields(result));
    while (const MYSQL_FIELD* field = mysql_fetch_field(result)) {
        const QString name = QString::fromUtf8(field->name, field->name_length);
        const auto characters = field->charsetnr == BinaryCharset ? field->length : field->length / BytesPerCharacter;
        const int size = int(std::min<unsigned long>(characters, std::numeric_limits<int>::max()));
        const FieldKind kind = KindOf(*field);
        fields << TField{.FieldName = name,
                         .Kind = kind,
                         .Size = size,
                         .DisplayLabel = name,
                         .DisplayWidth = kind == FieldKind::Text       ? size
                                         : kind == FieldKind::DateTime ? 18
                                                                       : 10};
    }
    return fields;
}

bool IsThisComputer(const QString& host)
{
    return host.isEmpty() || host.compare("localhost", Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

// Cuts the session of a statement whose answer has not come within its bound. The client library keeps the read
// time-out that a session opened with, and that one must allow a long report.
class AnswerWatch
{
public:
    using Clock = std::chrono::steady_clock;

    // It lives as long as the process, and so does its thread.
    static AnswerWatch& Instance()
    {
        static auto* const watch = new AnswerWatch;
        return *watch;
    }

    // Answers the ticket to give back once the answer has come.
    quint64 Arm(qintptr socket, Clock::time_point deadline)
    {
        auto kept = std::make_shared<const KeptSocket>(socket);
        const std::scoped_lock lock(FMutex);
        FWatched[++FLastTicket] = {.Socket = std::move(kept), .Deadline = deadline};
        FWake.notify_one();
        return FLastTicket;
    }
    // Whether the bound passed first, so that the session was cut.
    bool Disarm(quint64 ticket)
    {
        const std::scoped_lock lock(FMutex);
        const auto watched = FWatched.find(ticket);
        const bool cut = watched->second.Cut;
        FWatched.erase(watched);
        return cut;
    }

private:
    struct Watched
    {
        std::shared_ptr<const KeptSocket> Socket;
        Clock::time_point Deadline;
        bool Cut = false;
    };

    AnswerWatch()
    {
        std::thread([this] { Watch(); }).detach();
    }

    void Watch()
    {
        std::unique_lock lock(FMutex);
        for (;;) {
            std::optional<Clock::time_point> next;
            const auto now = Clock::now();
            for (auto& [ticket, watched] : FWatched) {
                if (watched.Cut)
                    continue;
                if (watched.Deadline <= now) {
                    watched.Socket->Cut();
                    watched.Cut = true;
                } else if (!next || watched.Deadline < *next) {
                    next = watched.Deadline;
                }
            }
            if (next)
                FWake.wait_until(lock, *next);
            else
                FWake.wait(lock);
        }
    }

    std::mutex FMutex;
    std::condition_variable FWake;
    std::map<quint64, Watched> FWatched;
    quint64 FLastTicket = 0;
};

// The private database on loopback never crosses the network, and is left as it is.
void RequireTls(MYSQL* handle, const QString& host)
{
    DatabaseTls tls;
    try {
        tls = LoadDatabaseTls();
    } catch (const Exception& error) {
        throw EDatabaseError(error.Message());
    }
    if (!tls.Required || IsThisComputer(host))
        return;
    if (!tls.Authorities.isEmpty() && !QFileInfo(tls.Authorities).isReadable())
        throw EDatabaseError("The certificate file " + tls.Authorities + " cannot be read.");
    const my_bool on = 1;
    mysql_optionsv(handle, MYSQL_OPT_SSL_ENFORCE, &on);
    mysql_optionsv(handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
    if (!tls.Authorities.isEmpty())
        mysql_optionsv(handle, MYSQL_OPT_SSL_CA, tls.Authorities.toUtf8().constData());
}

}  // namespace

LinkOpening::LinkOpening() = default;

LinkOpening::~LinkOpening() = default;

void LinkOpening::Watch(qintptr socket)
{
    auto kept = std::make_unique<KeptSocket>(socket);
    const std::lock_guard lock(FLock);
    if (FCut)
        kept->Cut();
    FSocket = std::move(kept);
}

void LinkOpening::Unwatch()
{
    const std::lock_guard lock(FLock);
    FSocket.reset();
}

void LinkOpening::Cut()
{
    const std::lock_guard lock(FLock);
    FCut = true;
    if (FSocket)
        FSocket->Cut();
}

ServerLink::ServerLink(const ConnectionSettings& settings, LinkOpening* opening) : FHandle(NewHandle(), mysql_close)
{
    MYSQL* handle = FHandle.get();
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    const unsigned localFiles = 0;
    mysql_options(handle, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_options(handle, MYSQL_OPT_LOCAL_INFILE, &localFiles);
    mysql_options(handle, MYSQL_OPT_CONNECT_TIMEOUT, &ConnectSeconds);
    mysql_options(handle, MYSQL_OPT_READ_TIMEOUT, &ReadSeconds);
    mysql_options(handle, MYSQL_OPT_WRITE_TIMEOUT, &WriteSeconds);
    mysql_options(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");

    RequireTls(handle, settings.Server);
    Connect(settings, opening);
    SetUpSession();
}

// Step by step, so that each wait on the server can be cut through `opening`. The library's own bounds hold.
void ServerLink::Connect(const ConnectionSettings& settings, LinkOpening* opening)
{
    MYSQL* handle = FHandle.get();
    mysql_options(handle, MYSQL_OPT_NONBLOCK, nullptr);
    // The library reads them again at each step.
    const QByteArray host = settings.Server.isEmpty() ? "127.0.0.1" : settings.Server.toUtf8();
    const QByteArray user = settings.UserName.toUtf8(), password = settings.Password.toUtf8(),
                     database = settings.Database.toUtf8();
    MYSQL* connected = nullptr;
    int waits = mysql_real_connect_start(&connected, handle, host, user, password, database, unsigned(settings.Port),
                                         nullptr, CLIENT_MULTI_RESULTS | CLIENT_FOUND_ROWS);
    while (waits != 0) {
        const qintptr socket = mysql_get_socket(handle);
        if (opening)
            opening->Watch(socket);
        const int bound =
            waits & MYSQL_WAIT_TIMEOUT ? int(mysql_get_timeout_value_ms(handle)) : int(ConnectSeconds * 1000);
        const SocketEvents came = WaitForSocket(socket,
                                                {.Read = bool(waits & MYSQL_WAIT_READ),
                                                 .Write = bool(waits & MYSQL_WAIT_WRITE),
                                                 .Except = bool(waits & MYSQL_WAIT_EXCEPT)},
                                                bound);
        const int events = (came.Read ? MYSQL_WAIT_READ : 0) | (came.Write ? MYSQL_WAIT_WRITE : 0) |
                           (came.Except ? MYSQL_WAIT_EXCEPT : 0);
        // The library words a wait that ran out by the last error of the system, as its blocking connect does.
        if (!events)
            errno = ETIMEDOUT;
        waits = mysql_real_connect_cont(&connected, handle, events ? events : MYSQL_WAIT_TIMEOUT);
    }
    if (!connected)
        Raise({});
    if (opening)
        opening->Watch(mysql_get_socket(handle));
}

ServerLink::~ServerLink() = default;

void ServerLink::SetUpSession()
{
    if (Run("select @@lower_case_table_names")->At(0, 0).AsInteger() == 0)
        throw EDatabaseError("The database server must be set up with lower_case_table_names=1");
    for (const char* statement : SessionStatements)
        Run(statement);
}

std::shared_ptr<const ResultSet> ServerLink::Run(std::string_view statement)
{
    std::shared_ptr<ResultSet> rows;
    Send(statement, [&](MYSQL_RES* result) {
        rows = std::make_shared<ResultSet>(FieldsOf(result));
        while (const MYSQL_ROW row = mysql_fetch_row(result))
            rows->AddRow(row, mysql_fetch_lengths(result));
    });
    return rows;
}

std::shared_ptr<const ResultSet> ServerLink::RunKept(std::string_view select)
{
    constexpr std::size_t Most = 8;
    auto kept = std::ranges::find(FKept, select, &Kept::Text);
    try {
        if (kept == FKept.end()) {
            if (FKept.size() == Most) {
                Run("deallocate prepare " + FKept.back().Name);
                FKept.pop_back();
            }
            std::string escaped(select.size() * 2 + 1, '\0');
            escaped.resize(mysql_real_escape_string(FHandle.get(), escaped.data(), select.data(), select.size()));
            Kept fresh{.Text = std::string(select), .Name = "tarvo_kept_" + std::to_string(++FKeptCount)};
            Run("prepare " + fresh.Name + " from '" + escaped + "'");
            FKept.insert(FKept.begin(), std::move(fresh));
        } else {
            std::rotate(FKept.begin(), kept, kept + 1);
        }
        return Run("execute " + FKept.front().Name);
    } catch (const EDatabaseError& error) {
        // Told of the select itself, which the caller knows.
        throw EDatabaseError(error.Message(), error.Code,
                             QString::fromUtf8(select.data(), qsizetype(std::min(select.size(), ShownOfStatement))));
    }
}

void ServerLink::Stream(std::string_view select, const std::function<void(const std::vector<DbValue>&)>& visit)
{
    Send(select, [&](MYSQL_RES* result) {
        const QList<TField> fields = FieldsOf(result);
        std::vector<DbValue> values(std::size_t(fields.size()));
        while (const MYSQL_ROW row = mysql_fetch_row(result)) {
            const unsigned long* sizes = mysql_fetch_lengths(result);
            for (std::size_t column = 0; column < values.size(); ++column)
                values[column] = DbValue(row[column], sizes[column], fields[qsizetype(column)].Kind);
            visit(values);
        }
    });
}

void ServerLink::Send(std::string_view statement, const ResultReader& read)
{
    FollowFixedClock();
    Transmit(statement, read);
}

// While a FixedClock holds the program's Now(), the session's now() and curdate() stand at the same moment, so that
// what the server dates agrees with what the program dates.
void ServerLink::FollowFixedClock()
{
    const std::optional<DateTime> fixed = FixedNow();
    if (fixed == FToldMoment)
        return;
    const QByteArray statement =
        fixed ? "set timestamp = " + QByteArray::number(double(fixed->ToQDateTime().toMSecsSinceEpoch()) / 1000, 'f', 3)
              : QByteArray("set timestamp = default");
    Transmit(statement.toStdString(), {});
    FToldMoment = fixed;
}

void ServerLink::Transmit(std::string_view statement, const ResultReader& read)
{
    if (FAnswerBound.count() <= 0) {
        TransmitUnbounded(statement, read);
        return;
    }
    AnswerWatch& watch = AnswerWatch::Instance();
    const quint64 ticket = watch.Arm(mysql_get_socket(FHandle.get()), AnswerWatch::Clock::now() + FAnswerBound);
    // Given back however the statement ends. An answer that came just as the bound passed finds the session cut all the
    // same.
    auto disarm = qScopeGuard([&] { FLost = watch.Disarm(ticket) || FLost; });
    try {
        TransmitUnbounded(statement, read);
    } catch (const EDatabaseError& error) {
        disarm.dismiss();
        if (!watch.Disarm(ticket))
            throw;
        FLost = true;
        throw EDatabaseError(
            QString("The database server did not answer within %1 seconds").arg(double(FAnswerBound.count()) / 1000),
            DatabaseErrorCode::ConnectionLost, error.Statement);
    }
}

void ServerLink::TransmitUnbounded(std::string_view statement, const ResultReader& read)
{
    MYSQL* handle = FHandle.get();
    const auto markUse = qScopeGuard([this] { FSinceLastUse.start(); });
    int status = mysql_real_query(handle, statement.data(), statement.size());
    while (status == 0) {
        const std::unique_ptr<MYSQL_RES, void (*)(MYSQL_RES*)> result(mysql_use_result(handle), mysql_free_result);
        if (result && read)
            read(result.get());
        if (mysql_errno(handle))
            Raise(statement);
        FAffectedRows = result ? 0 : qint64(mysql_affected_rows(handle));
        status = mysql_next_result(handle);
    }
    if (mysql_errno(handle))
        Raise(statement);
}

void ServerLink::Raise(std::string_view statement)
{
    const int code = int(mysql_errno(FHandle.get()));
    FLost = (code >= CR_MIN_ERROR && code <= CR_MAX_ERROR) || code == ConnectionKilled;
    throw EDatabaseError(QString::fromUtf8(mysql_error(FHandle.get())), code,
                         QString::fromUtf8(statement.data(), qsizetype(std::min(statement.size(), ShownOfStatement))));
}

bool ServerLink::IsAlive()
{
    // An idle server sends nothing but its goodbye. A network that dropped sends not even that, hence the ping.
    FLost = FLost || SocketIsReadable(mysql_get_socket(FHandle.get()));
    if (!FLost && FSinceLastUse.hasExpired(MillisecondsBeforePing)) {
        AnswerWatch& watch = AnswerWatch::Instance();
        const quint64 ticket = watch.Arm(mysql_get_socket(FHandle.get()), AnswerWatch::Clock::now() + PingBound);
        FLost = mysql_ping(FHandle.get()) != 0;
        FLost = watch.Disarm(ticket) || FLost;
        FSinceLastUse.start();
    }
    return !FLost;
}

bool ServerLink::InTransaction() const
{
    unsigned status = 0;
    mariadb_get_infov(FHandle.get(), MARIADB_CONNECTION_SERVER_STATUS, &status);
    return !FLost && (status & SERVER_STATUS_IN_TRANS);
}

qint64 ServerLink::ThreadId() const
{
    return qint64(mysql_thread_id(FHandle.get()));
}

QString ServerLink::ServerVersion() const
{
    return QString::fromUtf8(mysql_get_server_info(FHandle.get()));
}
