// Helper threads for work that a calling thread shares out: the caller starts them, works
// itself, and joins them. The helpers come from a pool that lives as long as the process:
// they are started once and wait, parked on a condition variable, between computations,
// so that a computation pays neither for starting threads nor for their first touch of
// their stacks and allocator arenas.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zevo {

// A pause in a loop that waits for another thread.
inline void SpinPause() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

class HelperPool;

// The helpers given one computation. Join waits until every one of them has returned from
// its work; the destructor joins too, so that no helper outlives what its work refers to.
class HelperThreads {
public:
    HelperThreads() = default;
    HelperThreads(HelperThreads&& other) noexcept = default;
    HelperThreads& operator=(HelperThreads&& other) noexcept;
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;
    ~HelperThreads() { Join(); }

    void Join();
    // Helpers that were given the work (count - 1 at most).
    long long size() const { return helpers_; }

    // What one computation's helpers share: the work and the number still running it.
    struct Job {
        std::function<void(long long)> work;
        std::mutex lock;
        std::condition_variable finished;
        long long running = 0;
    };

private:
    friend class HelperPool;
    std::shared_ptr<Job> job_;
    long long helpers_ = 0;
};

// Parked helper threads. The process has one (Shared), made on first use with a helper for
// each usable CPU but the caller's; a computation that asks for more helpers than the pool
// holds adds the missing ones (up to kMostHelpers). A helper busy with another computation
// (one started from a helper, or from a second thread) is neither waited for nor replaced:
// the computation gets the parked helpers there are, and those share its work, as when the
// system gives no more threads.
class HelperPool {
public:
    static constexpr long long kMostHelpers = 256;

    // A pool of `helpers` parked helpers; below 0: one for each usable CPU but one.
    explicit HelperPool(long long helpers = -1);
    ~HelperPool();  // stops and joins every helper; none may be running work
    HelperPool(const HelperPool&) = delete;
    HelperPool& operator=(const HelperPool&) = delete;

    // The process's pool; its helpers are joined when the program ends.
    static HelperPool& Shared();

    // Helpers 1 .. count - 1, each running work(index) once.
    HelperThreads Start(long long count, std::function<void(long long)> work);

    // The helper threads the pool holds, parked or working.
    long long Threads() const;

private:
    struct Helper;
    void Run(Helper& helper);
    bool Add();  // a new parked helper; false when the system gives no thread

    mutable std::mutex lock_;
    std::vector<std::unique_ptr<Helper>> helpers_;
    std::vector<Helper*> parked_;
};

// Starts helpers 1 .. count - 1 from the process's pool, each running work(index). When the
// system gives no more threads, fewer are started and those there are share the work; the
// caller joins them.
template <class Work>
HelperThreads StartHelperThreads(long long count, Work work) {
    return HelperPool::Shared().Start(count, std::function<void(long long)>(std::move(work)));
}

inline void JoinHelperThreads(HelperThreads& helpers) { helpers.Join(); }

// Helpers for a computation made of short pieces of work that its caller takes too, each
// piece claimed by whichever thread comes first, where the caller must not wait for a
// helper to start or to come back: under load a helper may get no processor for a while.
// The threads are started when a computation first wants them and kept for the next ones.
// While a computation runs (Begin ... End), each of its helpers calls work whenever the
// caller announces new pieces, and spins for a while (kSpinTime) before it sleeps, so that
// a computation that goes on needs no system call to wake them. Work may be called after
// End by a helper that was late: it must then find nothing to claim, or claim pieces of the
// computation that runs. One caller at a time. A forked child starts helpers of its own.
class HelperCrew {
public:
    // How long a helper spins for new work before it sleeps.
    static constexpr auto kSpinTime = std::chrono::microseconds(1000);

    explicit HelperCrew(std::function<void()> work) : work_(std::move(work)) {}
    HelperCrew(const HelperCrew&) = delete;
    HelperCrew& operator=(const HelperCrew&) = delete;
    ~HelperCrew();  // stops and joins every helper

    // A computation starts with count helpers, as many as the system gives threads for;
    // returns how many. Announces work.
    int Begin(int count);
    // New pieces of work; the system wakes only helpers asleep.
    void Announce();
    // The computation has ended: the helpers call work no more once they see it.
    void End() { helpers_.store(0, std::memory_order_release); }

    // Helpers not asleep: those still spinning after a computation are among the threads
    // the system counts as runnable.
    int Awake() const;
    // The helper threads started.
    int Threads() const { return static_cast<int>(threads_.size()); }

private:
    void Run(int index);
    void ForgetThreadsAfterFork();

    std::function<void()> work_;
    std::vector<std::thread> threads_;  // only the caller starts them
    long long owner_ = 0;               // the process they run in
    std::atomic<uint32_t> wake_{0};     // a new value for every announcement
    std::atomic<int32_t> sleepers_{0};
    std::atomic<int32_t> helpers_{0};  // those taking part in the computation that runs
    std::atomic<bool> stop_{false};
};

}  // namespace zevo
