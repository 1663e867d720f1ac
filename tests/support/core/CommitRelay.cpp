#include "support/core/CommitRelay.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned char QueryCommand = 3;

int Connected(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(quint16(port)), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

bool SendAll(int socket, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, std::size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

}  // namespace

struct CommitRelay::State
{
    int ServerPort = 0;
    // Where the next links go before ServerPort, first one first.
    std::vector<int> NextPorts;
    int Listening = -1;
    int Port = 0;
    int Wake[2] = {-1, -1};
    std::atomic<bool> Stopping = false;
    std::mutex Mutex;
    Fault Armed = Fault::None;
    std::function<void()> Met;
    std::atomic<bool> Struck = false;
    std::atomic<int> Strikes = 0;
    int Every = 0;
    int Commits = 0;
    std::vector<std::thread> Threads;

    // The fault that this commit meets, if one is armed.
    std::pair<Fault, std::function<void()>> Take()
    {
        const std::scoped_lock lock(Mutex);
        if (Every > 0)
            return {++Commits % Every == 0 ? Armed : Fault::None, {}};
        const Fault fault = std::exchange(Armed, Fault::None);
        return {fault, fault == Fault::None ? std::function<void()>() : std::exchange(Met, {})};
    }

    void Accept()
    {
        for (;;) {
            pollfd watched[] = {{.fd = Listening, .events = POLLIN}, {.fd = Wake[0], .events = POLLIN}};
            ::poll(watched, 2, -1);
            if (Stopping)
                return;
            const int client = ::accept(Listening, nullptr, nullptr);
            if (client < 0)
                continue;
            const std::scoped_lock lock(Mutex);
            Threads.emplace_back([this, client] { Relay(client); });
        }
    }

    int NextServerPort()
    {
        const std::scoped_lock lock(Mutex);
        if (NextPorts.empty())
            return ServerPort;
        ServerPort = NextPorts.front();
        NextPorts.erase(NextPorts.begin());
        return ServerPort;
    }

    void Relay(int client)
    {
        const int server = Connected(NextServerPort());
        QByteArray fromClient;
        bool holding = false;
        char buffer[65536];
        while (server >= 0 && !Stopping) {
            pollfd watched[] = {
                {.fd = client, .events = POLLIN}, {.fd = server, .events = POLLIN}, {.fd = Wake[0], .events = POLLIN}};
            ::poll(watched, 3, -1);
            if (Stopping)
                break;
            if (watched[1].revents) {
                const ssize_t got = ::recv(server, buffer, sizeof buffer, 0);
                if (got <= 0 || (!holding && !SendAll(client, buffer, got)))
                    break;
            }
            if (!watched[0].revents)
                continue;
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            fromClient.append(buffer, got);
            if (!PassPackets(fromClient, server, holding))
                break;
        }
        if (server >= 0)
            ::close(server);
        ::close(client);
    }

    // Sends on the whole packets that have come, and meets a commit with the armed fault. False when the links are
    // to close.
    bool PassPackets(QByteArray& waiting, int server, bool& holding)
    {
        constexpr int Header = 4;
        while (waiting.size() >= Header) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(waiting.constData());
            const int length = bytes[0] | bytes[1] << 8 | bytes[2] << 16;
            if (waiting.size() < Header + length)
                return true;
            const QByteArray packet = waiting.left(Header + length);
            waiting.remove(0, Header + length);
            const bool commit = bytes[3] == 0 && length > 0 && bytes[Header] == QueryCommand &&
                                packet.mid(Header + 1).trimmed().toLower() == "commit";
            const auto [fault, met] = commit ? Take() : std::pair<Fault, std::function<void()>>();
            if (fault == Fault::CutCommit) {
                Struck = true;
                ++Strikes;
                if (met)
                    met();
                return false;
            }
            if (fault == Fault::Beforehand) {
                Struck = true;
                ++Strikes;
                if (met)
                    met();
            }
            if (!SendAll(server, packet.constData(), packet.size()))
                return false;
            if (fault == Fault::None || fault == Fault::Beforehand)
                continue;
            // The answer is read here, so that the commit is done when the client's link goes.
            char answer[4096];
            const bool answered = ::recv(server, answer, sizeof answer, 0) > 0;
            Struck = true;
            ++Strikes;
            if (met)
                met();
            if (fault == Fault::CutAnswer || !answered)
                return false;
            holding = true;
        }
        return true;
    }
};

CommitRelay::CommitRelay(int serverPort) : FState(std::make_shared<State>())
{
    State& state = *FState;
    state.ServerPort = serverPort;
    if (::pipe(state.Wake) != 0)
        throw std::runtime_error("no pipe");
    state.Listening = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t size = sizeof address;
    if (::bind(state.Listening, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(state.Listening, 64) != 0 ||
        ::getsockname(state.Listening, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("the relay cannot listen");
    state.Port = ntohs(address.sin_port);
    const std::scoped_lock lock(state.Mutex);
    state.Threads.emplace_back([&state] { state.Accept(); });
}

CommitRelay::~CommitRelay()
{
    State& state = *FState;
    state.Stopping = true;
    const char wake = 1;
    (void)!::write(state.Wake[1], &wake, 1);
    std::vector<std::thread> threads;
    {
        const std::scoped_lock lock(state.Mutex);
        threads.swap(state.Threads);
    }
    for (std::thread& thread : threads)
        thread.join();
    // A connection accepted as the relay stopped.
    const std::scoped_lock lock(state.Mutex);
    for (std::thread& thread : state.Threads)
        thread.join();
    ::close(state.Listening);
    ::close(state.Wake[0]);
    ::close(state.Wake[1]);
}

int CommitRelay::Port() const
{
    return FState->Port;
}

void CommitRelay::Arm(Fault fault, std::function<void()> met)
{
    const std::scoped_lock lock(FState->Mutex);
    FState->Armed = fault;
    FState->Met = std::move(met);
    FState->Every = 0;
    FState->Struck = false;
    FState->Strikes = 0;
}

void CommitRelay::ArmEvery(int nth, Fault fault)
{
    const std::scoped_lock lock(FState->Mutex);
    FState->Armed = fault;
    FState->Every = nth;
    FState->Commits = 0;
    FState->Struck = false;
    FState->Strikes = 0;
}

int CommitRelay::Strikes() const
{
    return FState->Strikes;
}

void CommitRelay::SendNewLinksTo(std::vector<int> serverPorts)
{
    const std::scoped_lock lock(FState->Mutex);
    FState->NextPorts = std::move(serverPorts);
}

bool CommitRelay::Struck() const
{
    return FState->Struck;
}
