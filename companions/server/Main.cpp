// tarvo-server [--private]: the application, report and tracking server (docs/server.md). It prints one line when it is
// ready. With --private it serves this computer on free ports, gives passwords to the accounts that have none, enters
// both in the settings, and ends with the process that started it.
#include "AgentMapServer.h"
#include "Listener.h"
#include "NetworkEvents.h"
#include "Service.h"
#include "Tracking.h"

#include "core/GpsAccounts.h"
#include "core/IniOption.h"
#include "platform/Descriptors.h"
#include "platform/FileLock.h"
#include "platform/Files.h"
#include "platform/Secrets.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QSslKey>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sys/signalfd.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {

std::optional<QSslConfiguration> LoadTls()
{
    const QString certificate = ServiceSetting("Certificate");
    if (certificate.isEmpty())
        return {};
    const QByteArray pem = ReadWholeFile(ServiceSetting("PrivateKey"));
    const QSslKey rsa(pem, QSsl::Rsa);

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(QSslCertificate::fromData(ReadWholeFile(certificate)));
    tls.setPrivateKey(rsa.isNull() ? QSslKey(pem, QSsl::Ec) : rsa);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients prove themselves by their account
    if (tls.localCertificate().isNull() || tls.privateKey().isNull())
        throw Exception("Certificate and PrivateKey must name PEM files, the key without a pass phrase.");
    return tls;
}

QHostAddress ListeningAddress(bool hasCertificate)
{
    const QString setting = ServiceSetting("Listen");
    const QHostAddress address(setting.isEmpty() ? "127.0.0.1" : setting);
    if (address.isNull())
        throw Exception("Listen is no IP address: " + setting);
    if (!address.isLoopback() && !hasCertificate)
        throw Exception("To listen on " + setting + " the server needs the settings Certificate and PrivateKey.");
    return address;
}

// The listeners become children of `owner`.
void Listen(QObject& owner, bool isPrivate)
{
    Limits();  // a wrong setting stops the start
    const auto tls = LoadTls();
    const QHostAddress address = isPrivate ? QHostAddress::LocalHost : ListeningAddress(tls.has_value());

    QMap<int, Listener*> listeners;
    for (const ServiceRole role : ServiceRoles) {
        if (isPrivate && ServiceAddress(role).Password.isEmpty())
            SetServicePassword(role, GeneratePassword());
        const RemoteAddress account = ServiceAddress(role);
        if (account.Password.isEmpty())
            continue;
        if (!listeners.contains(account.Port))
            listeners[account.Port] = new Listener(tls, &owner);
        listeners[account.Port]->Accounts[role] = account;
    }
    if (listeners.isEmpty())
        throw Exception("No service account has a password in " + TIni_option().GetInitFilePath());

    for (const auto& [port, listener] : listeners.asKeyValueRange()) {
        if (!isPrivate && (port < 1 || port > 65535))
            throw Exception(QString("%1 is no port.").arg(port));
        listener->setListenBacklogSize(Limits().ListenBacklog);
        if (!listener->listen(address, isPrivate ? 0 : quint16(port)))
            throw Exception(QString("Cannot listen on port %1: %2").arg(port).arg(listener->errorString()));
        if (isPrivate) {
            for (const ServiceRole role : listener->Accounts.keys())
                SetServicePort(role, listener->serverPort());
        }
    }

    if (isPrivate)
        SetAgentMapPort(ServeAgentMap(owner, address, 0, {}));
    else if (!ServiceAddress(ServiceRole::Tracking).Password.isEmpty())
        ServeAgentMap(owner, address, AgentMapPort(), address.isLoopback() ? std::nullopt : tls);
}

// Those by which the server is asked to end: SIGTERM, as a service manager and the end of the process that started a
// private server send it, and SIGINT from a terminal. They are blocked in every thread and read from a descriptor by
// the main thread.
sigset_t EndingSignals()
{
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    return ending;
}

// Clients look for the application server on the database's computer.
bool DatabaseIsElsewhere()
{
    const QString host = TIni_option().Server();
    return host != "localhost" && !QHostAddress(host).isLoopback();
}

int Serve(bool isPrivate)
{
    FileLock running("application-server");
    const bool first = running.TryLock();
    if (isPrivate && (!first || DatabaseIsElsewhere())) {
        std::cout << "The settings name another server." << std::endl;
        return 0;
    }
    if (isPrivate)
        EndWithParentProcess();

    // Asked to end, it stops taking calls and then ends in order. It holds nothing unsaved, so any other signal may
    // end it too.
    const sigset_t ending = EndingSignals();
    const int asked = signalfd(-1, &ending, SFD_NONBLOCK | SFD_CLOEXEC);
    if (asked < 0)
        throw Exception("The server cannot wait for the signals that end it.");
    const auto closeAsked = qScopeGuard([asked] { close(asked); });
    const QSocketNotifier toEnd(asked, QSocketNotifier::Read);
    QObject::connect(&toEnd, &QSocketNotifier::activated, qApp, &QCoreApplication::quit);

    auto listeners = std::make_unique<QObject>();
    Listen(*listeners, isPrivate);
    OpenTrackingLog();
    QThread network;
    network.setObjectName("network");  // as the system names the thread
    network.setEventDispatcher(new NetworkEvents);
    listeners->moveToThread(&network);
    // The ports end with their connections on the network thread, once its loop has stopped and before the thread
    // ends: nothing else touches them meanwhile.
    QObject::connect(
        &network, &QThread::finished, &network, [ports = listeners.release()] { delete ports; }, Qt::DirectConnection);

    network.start();
    std::cout << "The server is ready." << std::endl;
    const int status = QCoreApplication::exec();
    network.quit();
    network.wait();
    // What the connections kept on the main thread, their report sessions among it, ends there too, before the
    // process's own objects go.
    QCoreApplication::sendPostedEvents();
    // A login whose database does not answer is not waited for: the server holds nothing unsaved, and the database
    // drops what the login had begun as when any signal ends the server. It leaves by _exit, which ThreadSanitizer
    // watches as it watches a return from main: a race that it found fails this end too. LeakSanitizer looks only at a
    // return from main or exit, so its look, which fails the end as any leak does, is taken here.
    if (!EndLogins(std::chrono::seconds(2))) {
        std::cout.flush();
        std::cerr.flush();
#ifdef __SANITIZE_ADDRESS__
        __lsan_do_leak_check();
#endif
        _exit(status);
    }
    // A login that read its databases meanwhile handed its session to the main thread, as logins do: with the network
    // thread and the logins' thread ended, nothing comes after it, and it ends here, before the process's own objects.
    QCoreApplication::sendPostedEvents();
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef __GLIBC__
    // Long messages get memory of their own, which goes back to the system as soon as they have been read or sent.
    mallopt(M_MMAP_THRESHOLD, 256 << 10);
#endif
    // Before any thread starts, so that each inherits the mask.
    const sigset_t ending = EndingSignals();
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    try {
        if (!arguments.isEmpty() && arguments != QStringList{"--private"})
            throw Exception("Usage: tarvo-server [--private]");
        return Serve(!arguments.isEmpty());
    } catch (const std::exception& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
}
