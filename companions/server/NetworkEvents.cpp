#include "NetworkEvents.h"

#include "platform/Exception.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimerEvent>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

struct NetworkEvents::Socket
{
    QSocketNotifier* Read = nullptr;
    QSocketNotifier* Write = nullptr;
    QSocketNotifier* Error = nullptr;
    bool Watched = false;
};

struct NetworkEvents::Timer
{
    std::chrono::milliseconds Interval;
    Qt::TimerType Type;
    QObject* Object;
    std::multimap<Clock::time_point, int>::iterator Due;
};

NetworkEvents::NetworkEvents() : FEpoll(epoll_create1(EPOLL_CLOEXEC)), FWake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (FEpoll < 0 || FWake < 0)
        throw Exception("The network thread's event loop cannot be made.");
    epoll_event wake{.events = EPOLLIN, .data = {.fd = FWake}};
    epoll_ctl(FEpoll, EPOLL_CTL_ADD, FWake, &wake);
}

NetworkEvents::~NetworkEvents()
{
    // The thread that asked the loop to end may have woken it last, after the loop had seen that it was to end: the
    // loop ends only once that thread has let go of Qt's lock over its loops, which ThreadSanitizer does not see. This
    // end reads what the wakes wrote last, and so comes after them for the checker too.
    FWoken.load(std::memory_order_acquire);
    FWakes.load(std::memory_order_acquire);
    close(FWake);
    close(FEpoll);
}

void NetworkEvents::registerSocketNotifier(QSocketNotifier* notifier)
{
    Socket& socket = FSockets[int(notifier->socket())];
    (notifier->type() == QSocketNotifier::Read    ? socket.Read
     : notifier->type() == QSocketNotifier::Write ? socket.Write
                                                  : socket.Error) = notifier;
    Watch(int(notifier->socket()));
}

void NetworkEvents::unregisterSocketNotifier(QSocketNotifier* notifier)
{
    const auto socket = FSockets.find(int(notifier->socket()));
    if (socket == FSockets.end())
        return;
    for (QSocketNotifier** slot : {&socket->second.Read, &socket->second.Write, &socket->second.Error}) {
        if (*slot == notifier)
            *slot = nullptr;
    }
    Watch(socket->first);
}

void NetworkEvents::Watch(int descriptor)
{
    const auto socket = FSockets.find(descriptor);
    if (socket == FSockets.end())
        return;
    Socket& watched = socket->second;
    epoll_event event{.events = (watched.Read ? EPOLLIN : 0u) | (watched.Write ? EPOLLOUT : 0u) |
                                (watched.Error ? EPOLLPRI : 0u),
                      .data = {.fd = descriptor}};
    if (!watched.Read && !watched.Write && !watched.Error) {
        if (watched.Watched)
            epoll_ctl(FEpoll, EPOLL_CTL_DEL, descriptor, &event);
        FSockets.erase(socket);
        return;
    }
    epoll_ctl(FEpoll, watched.Watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, descriptor, &event);
    watched.Watched = true;
}

void NetworkEvents::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object)
{
    unregisterTimer(timerId);
    const std::chrono::milliseconds every(interval);
    FTimers[timerId] = {every, timerType, object, FDue.emplace(Clock::now() + every, timerId)};
}

bool NetworkEvents::unregisterTimer(int timerId)
{
    const auto timer = FTimers.find(timerId);
    if (timer == FTimers.end())
        return false;
    FDue.erase(timer->second.Due);
    FTimers.erase(timer);
    return true;
}

bool NetworkEvents::unregisterTimers(QObject* object)
{
    bool any = false;
    for (auto timer = FTimers.begin(); timer != FTimers.end();) {
        if (timer->second.Object != object) {
            ++timer;
            continue;
        }
        FDue.erase(timer->second.Due);
        timer = FTimers.erase(timer);
        any = true;
    }
    return any;
}

QList<QAbstractEventDispatcher::TimerInfo> NetworkEvents::registeredTimers(QObject* object) const
{
    QList<TimerInfo> timers;
    for (const auto& [id, timer] : FTimers) {
        if (timer.Object == object)
            timers.append({id, int(timer.Interval.count()), timer.Type});
    }
    return timers;
}

int NetworkEvents::remainingTime(int timerId)
{
    const auto timer = FTimers.find(timerId);
    if (timer == FTimers.end())
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(timer->second.Due->first - Clock::now());
    return int(std::max<qint64>(left.count(), 0));
}

void NetworkEvents::wakeUp()
{
    // Once until the loop has woken: each event posted to the thread wakes it, as hundreds that close together do.
    if (FWoken.exchange(true))
        return;
    const quint64 one = 1;
    [[maybe_unused]] const auto written = write(FWake, &one, sizeof one);
    FWakes.fetch_add(1, std::memory_order_release);
}

void NetworkEvents::interrupt()
{
    FInterrupted = true;
    wakeUp();
}

bool NetworkEvents::FireTimers()
{
    // Those due now, and not those that they start again: a timer of no interval fires once a round. An event before
    // one may have stopped it, or started it again, or stopped it and started another that took its number: only one
    // still due now fires.
    const auto now = Clock::now();
    std::vector<int> due;
    for (auto next = FDue.begin(); next != FDue.end() && next->first <= now; ++next)
        due.push_back(next->second);
    for (const int id : due) {
        const auto timer = FTimers.find(id);
        if (timer == FTimers.end() || timer->second.Due->first > now)
            continue;
        FDue.erase(timer->second.Due);
        timer->second.Due = FDue.emplace(now + timer->second.Interval, id);
        QTimerEvent event(id);
        QCoreApplication::sendEvent(timer->second.Object, &event);
    }
    return !due.empty();
}

bool NetworkEvents::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    FInterrupted = false;
    emit awake();
    QCoreApplication::sendPostedEvents();

    int wait = 0;
    if (flags.testFlag(QEventLoop::WaitForMoreEvents) && !FInterrupted) {
        wait = -1;
        if (!FDue.empty()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(FDue.begin()->first - Clock::now());
            wait = int(std::clamp<qint64>(left.count(), 0, std::numeric_limits<int>::max()));
        }
        if (wait != 0)
            emit aboutToBlock();
    }
    epoll_event events[256];
    const int count = epoll_wait(FEpoll, events, std::size(events), wait);
    emit awake();
    bool any = false;
    for (int at = 0; at < count; ++at) {
        const int descriptor = events[at].data.fd;
        if (descriptor == FWake) {
            // Reading takes every wake written so far: only after it may the next be written, or one written between
            // would be taken with the others while the loop counted itself woken still, and no later event would wake
            // it. An event posted before this runs in the next round, which comes at once.
            quint64 value = 0;
            [[maybe_unused]] const auto read = ::read(FWake, &value, sizeof value);
            // Exchanged, not stored: the loop comes after every wake that found it woken still, as the end below
            // counts on.
            FWoken.exchange(false);
            continue;
        }
        if (flags.testFlag(QEventLoop::ExcludeSocketNotifiers))
            continue;
        const bool failed = events[at].events & (EPOLLERR | EPOLLHUP);
        // Each notifier is looked for again: one that an event before it closed has gone.
        const auto notify = [&](QSocketNotifier* Socket::*which, bool ready) {
            const auto socket = FSockets.find(descriptor);
            if (!ready || socket == FSockets.end() || !(socket->second.*which))
                return;
            QEvent event(QEvent::SockAct);
            QCoreApplication::sendEvent(socket->second.*which, &event);
            any = true;
        };
        notify(&Socket::Read, failed || (events[at].events & EPOLLIN));
        notify(&Socket::Write, failed || (events[at].events & EPOLLOUT));
        notify(&Socket::Error, events[at].events & EPOLLPRI);
    }
    if (!flags.testFlag(QEventLoop::X11ExcludeTimers))
        any = FireTimers() || any;
    QCoreApplication::sendPostedEvents();
    return any;
}
