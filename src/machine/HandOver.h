// Work handed between threads by a count: one side raises it when it has handed something
// over, the other waits until it is no longer the value it saw last. The waiting side looks
// for a while (some 100 microseconds) before it sleeps: a job's threads hand over a block
// every few tens of microseconds, and waking a sleeping thread costs more than that. A raise
// makes a system call only when a thread sleeps on the count.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/HelperThreads.h"

namespace zevo {

// Raises the count and wakes the threads that sleep on it.
inline void RaiseHandOver(std::atomic<uint32_t>& count) {
    count.fetch_add(1, std::memory_order_release);
    count.notify_all();
}

// Waits until count is no longer seen; returns the value then.
inline uint32_t WaitPastHandOver(const std::atomic<uint32_t>& count, uint32_t seen) {
    constexpr int kLooks = 2000;
    for (int i = 0; i < kLooks; ++i) {
        const uint32_t now = count.load(std::memory_order_acquire);
        if (now != seen) return now;
        SpinPause();
    }
    for (;;) {
        count.wait(seen, std::memory_order_acquire);
        const uint32_t now = count.load(std::memory_order_acquire);
        if (now != seen) return now;
    }
}

}  // namespace zevo
