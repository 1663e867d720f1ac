// The event loop of the network thread. It waits with the system's epoll, which tells only of the sockets that have
// something to say, so that an event costs the same among 10,000 connections as among ten; the usual loop asks every
// socket each time it waits.
#pragma once

#include <QAbstractEventDispatcher>

#include <map>
#include <memory>
#include <unordered_map>

class QSocketNotifier;

class NetworkEvents final : public QAbstractEventDispatcher
{
public:
    NetworkEvents();
    ~NetworkEvents() override;
    Q_DISABLE_COPY_MOVE(NetworkEvents)

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    void registerSocketNotifier(QSocketNotifier* notifier) override;
    void unregisterSocketNotifier(QSocketNotifier* notifier) override;
    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject* object) override;
    QList<TimerInfo> registeredTimers(QObject* object) const override;
    int remainingTime(int timerId) override;
    void wakeUp() override;
    void interrupt() override;

private:
    struct Socket;
    struct Timer;
    using Clock = std::chrono::steady_clock;

    // Tells epoll which of its notifiers a socket has now.
    void Watch(int descriptor);
    // Sends the timers that are due their events; whether any was.
    bool FireTimers();

    const int FEpoll;
    const int FWake;
    std::atomic<bool> FWoken = false;  // FWake has been written and not read yet
    std::atomic<unsigned> FWakes = 0;  // the writes to FWake that have ended, which the loop's end comes after
    std::atomic<bool> FInterrupted = false;
    std::map<int, Socket> FSockets;
    // By id, looked up as a timer starts and stops, each time a connection's call restarts one.
    std::unordered_map<int, Timer> FTimers;
    std::multimap<Clock::time_point, int> FDue;
};
