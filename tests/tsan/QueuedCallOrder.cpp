// Checks what ThreadSanitizer is told about calls queued through Qt: what a thread writes before it queues a call is
// seen by the call, and what a blocking call writes is seen once it returns, the freeing of its function object
// included. "race" writes on both threads without any order between them, and must still be reported.
#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <cstring>

namespace {

int Shared = 0;

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const bool race = argc > 1 && std::strcmp(argv[1], "race") == 0;
    QThread thread;
    QObject context;
    context.moveToThread(&thread);
    thread.start();

    Shared = 1;
    int seen = 0;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            seen = Shared;
            Shared = 2;
        },
        Qt::BlockingQueuedConnection);
    const bool ordered = seen == 1 && Shared == 2;

    // A call queued without waiting, and what this thread writes after the call has run: relaxed atomics, which order
    // nothing for ThreadSanitizer, are all that tell each thread of the other, so that the two writes race for certain.
    // Left to the scheduler, the thread could end its loop before it ever ran the call. The call waits until the
    // queuing has returned, so that its thread, not this one, lets go of the function object last: the freeing
    // acquires what the call wrote (see cmake/tsan/), and would order the writes.
    std::atomic<bool> queued = false, written = false;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            while (!queued.load(std::memory_order_relaxed))
                QThread::yieldCurrentThread();
            Shared = 3;
            written.store(true, std::memory_order_relaxed);
        },
        Qt::QueuedConnection);
    queued.store(true, std::memory_order_relaxed);
    if (race) {
        while (!written.load(std::memory_order_relaxed))
            QThread::yieldCurrentThread();
        Shared = 4;
    } else {
        QMetaObject::invokeMethod(
            &context, [] {}, Qt::BlockingQueuedConnection);
    }

    thread.quit();
    thread.wait();
    return ordered ? 0 : 1;
}
