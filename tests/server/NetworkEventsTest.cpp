#include "NetworkEvents.h"

#include <QBasicTimer>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// An object of the network thread with one timer, and what it does when that fires.
class Timed : public QObject
{
public:
    QBasicTimer Timer;
    std::function<void()> OnFire;
    std::atomic<int> Fired = 0;

protected:
    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() != Timer.timerId())
            return QObject::timerEvent(event);
        ++Fired;
        if (OnFire)
            OnFire();
    }
};

// Runs `step` on the thread of `on` and waits for it.
void On(QObject& on, const std::function<void()>& step)
{
    QMetaObject::invokeMethod(&on, step, Qt::BlockingQueuedConnection);
}

}  // namespace

// Timers that are due together fire in one round, and one that an event before it in that round started again, or a
// new one that took the number of one stopped there, waits its own interval: a connection's timer restarted by the
// handler of another's, as its watch over what it takes, does not close it at once.
TEST(NetworkEvents, ATimerStartedAgainWhileOthersFireWaitsItsInterval)
{
    enum class Case
    {
        StartedAgain,
        NewInTheNumberOfOneStopped,
    };
    for (const Case which : {Case::StartedAgain, Case::NewInTheNumberOfOneStopped}) {
        SCOPED_TRACE(int(which));
        QThread network;
        network.setEventDispatcher(new NetworkEvents);
        network.start();
        {
            Timed first, second, third;
            for (QObject* object : {&first, &second, &third})
                object->moveToThread(&network);
            first.OnFire = [&] {
                first.Timer.stop();
                if (which == Case::StartedAgain) {
                    second.Timer.start(60'000, &second);
                } else {
                    second.Timer.stop();
                    third.Timer.start(60'000, &third);
                }
            };
            On(first, [&] {
                first.Timer.start(5, &first);
                second.Timer.start(5, &second);
                // Both are due by the time the loop next looks.
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            });
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (first.Fired == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_EQ(first.Fired, 1);
            // Past the round in which the first fired.
            On(first, [] {});
            EXPECT_EQ(second.Fired, 0);
            EXPECT_EQ(third.Fired, 0);
            On(first, [&] {
                for (Timed* timed : {&first, &second, &third})
                    timed->Timer.stop();
            });
        }
        network.quit();
        network.wait();
    }
}

// Events posted from other threads, many while the loop is waking for earlier ones, each wake the loop that sleeps with
// nothing else to do: a call of the main thread that waits for the network thread is never left waiting by it.
TEST(NetworkEvents, EachEventPostedFromAnotherThreadWakesTheLoop)
{
    QThread network;
    network.setEventDispatcher(new NetworkEvents);
    network.start();
    {
        QObject target;
        target.moveToThread(&network);
        std::atomic<int> taken = 0;
        std::atomic<bool> lost = false;
        const auto post = [&] {
            for (int count = 0; count < 20'000 && !lost; ++count) {
                const int before = taken;
                QMetaObject::invokeMethod(
                    &target, [&] { ++taken; }, Qt::QueuedConnection);
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (taken <= before && !lost) {
                    if (std::chrono::steady_clock::now() > deadline)
                        lost = true;
                    std::this_thread::yield();
                }
            }
        };
        std::thread other(post);
        post();
        other.join();
        EXPECT_FALSE(lost) << taken;
    }
    network.quit();
    // A loop that no longer wakes would not end either. Polled on the steady clock: a timed wait of the thread reads
    // the clock that a test run under another date moves.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!network.isFinished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!network.isFinished()) {
        ADD_FAILURE() << "the loop did not wake to end";
        network.terminate();
    }
    network.wait();
}
