// Under ThreadSanitizer, a program tells it that a call queued to an object runs after the code that queued it.
// Qt is not instrumented, and its event queues are guarded by mutexes that wait on futexes, which ThreadSanitizer does
// not see: without this, every member that a thread sets before it queues a call, and that the call reads on the
// object's thread, would be reported. Queuing releases the receiving object, and each event that reaches an object
// acquires it first. In the same way, the end of a thread comes before the return of a wait for it: Qt wakes the
// waiters through a lock that is not seen either.
#if defined(__SANITIZE_THREAD__)

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

namespace {

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlvsym(RTLD_NEXT, name, "Qt_6"));
}

bool AcquireReceiver(void** data)
{
    if (data[0])
        __tsan_acquire(data[0]);
    return false;
}

const bool Registered = QInternal::registerCallback(QInternal::EventNotifyCallback, AcquireReceiver);

}  // namespace

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* result)
{
    using Function = bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*);
    static const auto next = Next<Function>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    if (object)
        __tsan_release(object);
    return next(object, slot, type, result);
}

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority)
{
    using Function = void (*)(QObject*, QEvent*, int);
    static const auto next = Next<Function>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    if (receiver)
        __tsan_release(receiver);
    next(receiver, event, priority);
}

void QThread::start(Priority priority)
{
    using Function = void (*)(QThread*, Priority);
    static const auto next = Next<Function>("_ZN7QThread5startENS_8PriorityE");
    // The signal comes on the ending thread, before Qt wakes those that wait.
    connect(
        this, &QThread::finished, this, [this] { __tsan_release(this); }, Qt::DirectConnection);
    next(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    using Function = bool (*)(QThread*, QDeadlineTimer);
    static const auto next = Next<Function>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = next(this, deadline);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

#endif
