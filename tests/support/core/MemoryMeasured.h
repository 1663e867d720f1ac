// Under a sanitizer the allocator keeps what was freed, and adds its own: a process's size then says nothing of what
// its data take, and the tests that measure it leave their bounds out.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MEMORY_UNMEASURED
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MEMORY_UNMEASURED
#endif
#endif
