// Under ThreadSanitizer, a program tells it that a call queued to an object runs after the code that queued it.
// Qt is not instrumented, and its event queues are guarded by mutexes that wait on futexes, which ThreadSanitizer does
// not see: without this, every member that a thread sets before it queues a call, and that the call reads on the
// object's thread, would be reported. Queuing releases the receiving object, and each event that reaches an object
// acquires it first. In the same way, the end of a thread comes before the return of a wait for it: Qt wakes the
// waiters through a lock that is not seen either. Last, the thread that frees a queued function object comes after the
// one that ran it: Qt counts the references to it in its own code, which ThreadSanitizer does not see.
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

// Stands before the function object of a call queued with QMetaObject::invokeMethod: each call releases it once the
// function has run, and freeing it acquires it first. A blocking call is freed by the thread that queued it, after its
// semaphore, so the result and all that the call wrote are seen there too.
class OrderedSlot final : public QtPrivate::QSlotObjectBase
{
public:
    explicit OrderedSlot(QtPrivate::QSlotObjectBase* inner) : QSlotObjectBase(&Impl), FInner(inner) {}

private:
    static void Impl(int which, QSlotObjectBase* base, QObject* receiver, void** arguments, bool* result)
    {
        auto* const self = static_cast<OrderedSlot*>(base);
        switch (which) {
        case Destroy:
            __tsan_acquire(self);
            self->FInner->destroyIfLastRef();
            delete self;
            break;
        case Call:
            self->FInner->call(receiver, arguments);
            __tsan_release(self);
            break;
        case Compare:
            *result = self->FInner->compare(arguments);
            break;
        default:
            break;
        }
    }

    QtPrivate::QSlotObjectBase* const FInner;
};

}  // namespace

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* result)
{
    using Function = bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*);
    static const auto next = Next<Function>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    // The receiver comes after the making of the one that stands before the function object too.
    QtPrivate::QSlotObjectBase* const ordered = slot ? new OrderedSlot(slot) : nullptr;
    if (object)
        __tsan_release(object);
    return next(object, ordered, type, result);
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
