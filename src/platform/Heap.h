// What the C library tells of this process's heap.
#pragma once

#include <QtGlobal>

#include <optional>

// Bytes of the heap in use, long blocks of their own included; none where the C library does not tell, or where a
// sanitizer's allocator stands in for it.
std::optional<qint64> HeapInUse();
