// Calls of the HTTPS utility endpoints (the file-exchange login and form endpoint, the support mail): a form post of
// named fields and files, or a plain GET, whose reply is then checked. Every call goes over HTTPS and verifies the
// server's certificate against the system's authorities and the file of the setting TrustedCertificates; any other
// address raises.
#pragma once

#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class Tu_session;

struct HtppParam
{
    QString paramname;
    QString paramvalue;  // or the path of the file to send
    bool IsSubmiteFileParam = false;
};

class tphpfucparams
{
public:
    void AddParam(const QString& name, const QString& value, bool isFile = false)
    {
        HtppParams.append({name, value, isFile});
    }
    int count() const { return int(HtppParams.size()); }

    QList<HtppParam> HtppParams;
};

enum class ReplyCheck
{
    Plain,     // refused when the last line is "error"
    Xml,       // accepted when the reply contains "xml"
    Download,  // accepted when the last line ends with "D@NLOAD SUCCESSFUL", which is taken off
};

using TransferProgress = std::function<void(qint64 done, qint64 total)>;

// A post waits this long for the next byte; a GET, which fetches files, longer.
constexpr std::chrono::milliseconds PostTimeout{20000};
constexpr std::chrono::milliseconds GetTimeout{120000};

struct PhpCall
{
    QString Address;
    const tphpfucparams* Params = nullptr;  // none: a GET
    ReplyCheck Check = ReplyCheck::Plain;
    TransferProgress Progress = {};
    QString SaveTo = {};                                    // the reply lines go there too
    std::optional<std::chrono::milliseconds> Timeout = {};  // for the next byte; by default as below
};

// Raises EAccountException 1452 for a reply that is not accepted, and Exception for an error of the transfer
// (name, connection, time-out, status, certificate).
bool RunPhpFunction(Tu_session& session, const PhpCall& call, QStringList& reply);
// The raw body of a GET, for files.
QByteArray FetchFile(Tu_session& session, const QString& address, const TransferProgress& progress = {});

// False only when the system knows that no network is up.
bool IsInternetConnected();
// Dial-up entries are not available on this system: with one configured (CON_NAME), an offline computer raises
// 1450 with a message that says so.
bool DialUpConnect(Tu_session& session);
void DialUpDisconnect(Tu_session& session);

// Dials when offline, and hangs up when the work returned normally.
template <class Work>
auto WhileOnline(Tu_session& session, const Work& work)
{
    const bool dialled = !IsInternetConnected() && DialUpConnect(session);
    if constexpr (std::is_void_v<decltype(work())>) {
        work();
        if (dialled)
            DialUpDisconnect(session);
    } else {
        auto result = work();
        if (dialled)
            DialUpDisconnect(session);
        return result;
    }
}
