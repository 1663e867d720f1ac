// Whether the program is built with a sanitizer, and what that changes for a test.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARVO_SANITIZED
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TARVO_SANITIZED
#endif
#endif

#ifdef TARVO_SANITIZED
// The allocator keeps what was freed, and adds its own: what a process holds then says nothing of what its code holds.
#define MEMORY_UNMEASURED
// Every program runs several times slower: a test allows it as many times as long for what takes time, as the test
// programs' own timeout does (tests/CMakeLists.txt).
constexpr int SanitizerSlowdown = 3;
#else
constexpr int SanitizerSlowdown = 1;
#endif
