// Under ThreadSanitizer, a program starts its child processes with fork instead of a clone that shares the
// parent's memory: QProcess starts children with clone(CLONE_VM | CLONE_VFORK), which ThreadSanitizer does not see,
// and the child's calls then change the bookkeeping of the parent's thread, which afterwards seems to hold no lock
// and reports races that are none.
#if defined(__SANITIZE_THREAD__)

#include <cstdarg>
#include <dlfcn.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" __attribute__((visibility("default"))) int clone(int (*function)(void*), void* stack, int flags,
                                                            void* argument, ...)
{
    va_list rest;
    va_start(rest, argument);
    pid_t* const parentTid = va_arg(rest, pid_t*);
    void* const tls = va_arg(rest, void*);
    pid_t* const childTid = va_arg(rest, pid_t*);
    va_end(rest);

    constexpr int SharedChild = CLONE_VM | CLONE_VFORK;
    if ((flags & SharedChild) != SharedChild || (flags & CLONE_THREAD)) {
        using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
        static const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
        return next(function, stack, flags, argument, parentTid, tls, childTid);
    }

    const pid_t child = fork();
    if (child == 0)
        _exit(function(argument));
    if (child > 0 && (flags & CLONE_PIDFD)) {
        const long pidfd = syscall(SYS_pidfd_open, child, 0);
        if (pidfd < 0)
            return -1;
        *parentTid = pid_t(pidfd);
    }
    return child;
}

#endif
