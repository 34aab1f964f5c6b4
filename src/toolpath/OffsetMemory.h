// The offset engine's large lists ask for large memory pages and get their pages in a
// few big steps, each in one call, instead of one page fault for every 4 KB their writes
// reach.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/MemoryPages.h"

namespace zevo {

// A growing list is mapped this far ahead of its writes.
inline constexpr size_t kOffsetReadyStep = size_t{2} << 20;
// Storage larger than this is a mapping of its own (the C library maps blocks above
// 32 MB apart from its heap), so asking large pages for it changes no other memory.
inline constexpr size_t kOffsetLargePagesFrom = size_t{32} << 20;

// Asks large pages for the storage of a list when it is a mapping of its own.
template <class T>
void UseLargePagesFor(std::vector<T>& v) {
    const size_t bytes = v.capacity() * sizeof(T);
    if (bytes > kOffsetLargePagesFrom) platform::UseLargePages(v.data(), bytes);
}

// Room for `more` further elements of v, their pages mapped. ready counts the elements
// from the start whose pages are mapped (0 for a list that has not been through here).
// Storage that has to grow doubles, and the new storage is mapped before the elements
// move into it. The list's whole reserved room asks for large pages (when it is large
// enough) the first time it comes here and whenever it grows.
template <class T>
void MakeReadyRoom(std::vector<T>& v, size_t& ready, size_t more) {
    const size_t need = v.size() + more;
    if (need <= ready) return;
    const size_t ahead = need + std::max<size_t>(kOffsetReadyStep / sizeof(T), 1);
    if (need > v.capacity()) {
        std::vector<T> bigger;
        bigger.reserve(std::max(need, 2 * v.capacity()));
        UseLargePagesFor(bigger);
        ready = std::min(bigger.capacity(), ahead);
        platform::ReadyPagesForWriting(bigger.data(), ready * sizeof(T));
        bigger.assign(v.begin(), v.end());
        v.swap(bigger);
        return;
    }
    if (ready == 0) UseLargePagesFor(v);
    const size_t to = std::min(v.capacity(), ahead);
    platform::ReadyPagesForWriting(reinterpret_cast<char*>(v.data()) + ready * sizeof(T), (to - ready) * sizeof(T));
    ready = to;
}

// v becomes n copies of value, its storage mapped in one call before they are written.
template <class T>
void AssignReady(std::vector<T>& v, size_t n, const T& value) {
    if (n > v.capacity()) {
        std::vector<T>().swap(v);
        v.reserve(n);
        UseLargePagesFor(v);
        platform::ReadyPagesForWriting(v.data(), n * sizeof(T));
    }
    v.assign(n, value);
}

}  // namespace zevo
