#include "platform/Heap.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HEAP_UNTOLD
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HEAP_UNTOLD
#endif
#endif

std::optional<qint64> HeapInUse()
{
#if defined(__GLIBC__) && !defined(HEAP_UNTOLD)
    const struct mallinfo2 heap = mallinfo2();
    return qint64(heap.uordblks + heap.hblkhd);
#else
    return std::nullopt;
#endif
}
