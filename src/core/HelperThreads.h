// Helper threads for work that a calling thread shares out: the caller starts them, works
// itself, and joins them. The helpers come from a pool that lives as long as the process:
// they are started once and wait, parked on a condition variable, between computations,
// so that a computation pays neither for starting threads nor for their first touch of
// their stacks and allocator arenas.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zevo {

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

}  // namespace zevo
